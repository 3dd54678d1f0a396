# Nothing left behind: every native test runs through tests/no_leftovers.py, which gives it a temporary
# folder, a home folder and a working folder of its own and, where the system allows, a private view of
# / and /tmp, and fails it, naming them, on the entries it leaves there; other programs' entries are
# never seen. The working folder holds the build's data/ (a link), as the programs' folders do, and
# nothing of the source tree, which may be another user's. Included from the top CMakeLists.txt once
# QUILLON_SYSTEM_PYTHON is looked for; without python3 the tests run as they are, in the build folder.
if(QUILLON_SYSTEM_PYTHON)
  set(QUILLON_TEST_LAUNCHER ${QUILLON_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/tests/no_leftovers.py run
                            ${CMAKE_BINARY_DIR}/test-temp --link ${CMAKE_BINARY_DIR}/data)
endif()
set(QUILLON_LAUNCHED_TESTS "")

# quillon_add_test(NAME name COMMAND command [arguments...]): add_test through the check.
function(quillon_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "NAME" "COMMAND")
  add_test(NAME ${ARG_NAME} COMMAND ${QUILLON_TEST_LAUNCHER} ${ARG_COMMAND})
  set(QUILLON_LAUNCHED_TESTS ${QUILLON_LAUNCHED_TESTS} ${ARG_NAME} PARENT_SCOPE)
endfunction()

# The tests that gtest_discover_tests finds in `target` run through the check too (and so does their
# listing at build time). Before CMake 3.29 its executor is the target's emulator.
function(quillon_launch_tests_of target)
  if(NOT QUILLON_TEST_LAUNCHER)
    return()
  endif()
  if(CMAKE_VERSION VERSION_LESS 3.29)
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${QUILLON_TEST_LAUNCHER})
  else()
    set_property(TARGET ${target} PROPERTY TEST_LAUNCHER ${QUILLON_TEST_LAUNCHER})
  endif()
endfunction()

# After the last add_test: a test added past the check is refused.
function(quillon_check_tests_launched)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests AND QUILLON_LAUNCHED_TESTS)
    list(REMOVE_ITEM tests ${QUILLON_LAUNCHED_TESTS})
  endif()
  if(tests)
    message(FATAL_ERROR "Tests added with add_test instead of quillon_add_test (cmake/NoLeftovers.cmake), "
                        "which the check of leftovers would not see: ${tests}")
  endif()
endfunction()
