# The longest native tests first (tests/native_test_times.txt): read at configure time for the tests
# that add_test defines, and by ctest, through TEST_INCLUDE_FILES, for those that GoogleTest's
# discovery defines only then. ctest orders by its own record of the times (Testing/Temporary/
# CTestCostData.txt) only the tests that have none given here, and a fresh tree has no record: the
# table, made from such a record (tests/native_test_times.py), is what orders a first run.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../tests/native_test_times.txt" quillon_long_tests REGEX "^[0-9]+ [^ ]+$")
foreach(quillon_line IN LISTS quillon_long_tests)
  string(REGEX MATCH "^([0-9]+) (.+)$" quillon_match "${quillon_line}")
  if(NOT QUILLON_CONFIGURING)
    # ctest ignores a name that no test has.
    set_tests_properties("${CMAKE_MATCH_2}" PROPERTIES COST ${CMAKE_MATCH_1})
  elseif(TEST "${CMAKE_MATCH_2}")
    set_tests_properties("${CMAKE_MATCH_2}" PROPERTIES COST ${CMAKE_MATCH_1})
  endif()
endforeach()
