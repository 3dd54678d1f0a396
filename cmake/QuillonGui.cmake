# quillon_gui and its tests, for the Windows tree (included from the top CMakeLists.txt).
#
# Every object of the program but WinMain goes into one object library, resources included, so that
# the program and the test executables link the very same compiled code and dialogs. The manifest
# (the UTF-8 code page) is linked by the program and its GUI tests, not by the code-page tests.
enable_language(RC)

add_library(quillon_gui_flags INTERFACE)
# ANSI entry points throughout: UNICODE stays undefined.
target_compile_definitions(quillon_gui_flags INTERFACE NOMINMAX STRICT WINVER=0x0601 _WIN32_WINNT=0x0601)
target_include_directories(quillon_gui_flags INTERFACE ${PROJECT_SOURCE_DIR}/src)
# Without -static the program needs the MinGW runtime DLLs next to it, and under Wine it ends at once
# without a message.
target_link_options(quillon_gui_flags INTERFACE -static)
target_link_libraries(quillon_gui_flags INTERFACE comctl32 comdlg32 gdi32 user32)

file(GLOB QUILLON_GUI_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/framework/*.cpp ${PROJECT_SOURCE_DIR}/src/dialogs/*.cpp
     ${PROJECT_SOURCE_DIR}/Quillon/*.cpp ${PROJECT_SOURCE_DIR}/Quillon/*.rc)
list(FILTER QUILLON_GUI_SOURCES EXCLUDE REGEX "/Quillon/(WinMain\\.cpp|manifest\\.rc)$")
add_library(quillon_gui_objects OBJECT ${QUILLON_GUI_SOURCES})
target_link_libraries(quillon_gui_objects PUBLIC quillon_viewlogic quillon_gui_flags PRIVATE quillon_warnings)
set(QUILLON_MANIFEST ${PROJECT_SOURCE_DIR}/Quillon/manifest.rc)

add_executable(quillon_gui WIN32 ${PROJECT_SOURCE_DIR}/Quillon/WinMain.cpp ${QUILLON_MANIFEST})
target_link_libraries(quillon_gui PRIVATE quillon_gui_objects quillon_warnings)
add_dependencies(quillon_gui quillon_data)

# GoogleTest from the sources that Debian's googletest package installs (there is no MinGW build of
# it on Debian).
set(QUILLON_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source folder for the Windows tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QUILLON_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The GUI tests: a console program that drives the windows by messages under Wine. Test-only dialogs
# come from the .rc files beside the tests. The tests of the views' logic run here too, on the code as
# MinGW compiled it for the program.
file(GLOB QUILLON_GUI_TEST_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/tests/framework/*.cpp ${PROJECT_SOURCE_DIR}/tests/framework/*.rc
     ${PROJECT_SOURCE_DIR}/tests/dialogs/*.cpp ${PROJECT_SOURCE_DIR}/tests/dialogs/*.rc
     ${PROJECT_SOURCE_DIR}/tests/viewlogic/*.cpp
     ${PROJECT_SOURCE_DIR}/tests/Quillon/*.cpp)
add_executable(quillon_gui_tests ${QUILLON_GUI_TEST_SOURCES} ${QUILLON_MANIFEST})
target_include_directories(quillon_gui_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
target_link_libraries(quillon_gui_tests PRIVATE quillon_gui_objects gtest quillon_warnings)
add_dependencies(quillon_gui_tests quillon_data)

# Where a shown control of a running program is on the screen, for the scripts that click it with
# xdotool (tests/Quillon/program_checks.sh, tools/gui-screenshot.sh).
add_executable(window_probe ${PROJECT_SOURCE_DIR}/tests/Quillon/probe/window_probe.cpp)
target_link_libraries(window_probe PRIVATE quillon_gui_flags quillon_warnings)

# The engine's names and the settings' cells where the system ignores the graphical program's
# manifest (Windows 10 before version 1903): quillon_codepage_tests.exe has no manifest, so that it
# runs in its locale's code page, and tests/run_gui_tests.sh runs it under code pages 1252, 932 and
# 1251. The program's objects without the manifest, with the helpers of the GUI tests that drive a
# settings dialog.
file(GLOB QUILLON_CODEPAGE_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/codepage/*.cpp)
add_executable(quillon_codepage_tests ${QUILLON_CODEPAGE_TEST_SOURCES}
               ${PROJECT_SOURCE_DIR}/tests/framework/GuiTestSupport.cpp
               ${PROJECT_SOURCE_DIR}/tests/framework/FrameworkTestSupport.cpp
               ${PROJECT_SOURCE_DIR}/tests/dialogs/SettingsDialogTestSupport.cpp)
target_include_directories(quillon_codepage_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
target_link_libraries(quillon_codepage_tests PRIVATE quillon_gui_objects gtest_main quillon_warnings)
