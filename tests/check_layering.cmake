cmake_minimum_required(VERSION 3.18)
# Fails when a source file includes a header it must not see (run with -DROOT=<source folder>).
#
# The engine is a chain in which a folder includes only itself and the folders before it:
#   (top) -> options -> models -> geometry -> results -> simulation -> console
# and it includes nothing of the graphical program. The graphical program is a chain of its own:
#   viewlogic -> framework -> dialogs -> Quillon
# where viewlogic (what the result views keep and compute) includes the engine below the console and
# itself, and never Win32; the framework is a Win32 library that knows neither the engine, viewlogic
# nor the dialogs; the dialogs may include all three; and Quillon/ (the entry point) may include
# anything.
# Within the dialogs, only the main window's own files (QuillonDialog*.cpp) include its header: the
# main window includes its views, never the reverse.
set(ENGINE_LAYERS "" options models geometry results simulation console)
set(GUI_LAYERS viewlogic framework dialogs)

file(GLOB_RECURSE files ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
set(bad "")
foreach(f ${files})
  file(RELATIVE_PATH rel ${ROOT}/src ${f})
  get_filename_component(folder ${f} DIRECTORY)
  string(REGEX MATCH "^[^/]+/" top "${rel}")
  string(REPLACE "/" "" top "${top}")
  file(STRINGS ${f} incs REGEX "^#include \"")
  if(top STREQUAL "viewlogic")
    file(STRINGS ${f} system_incs REGEX "^#include <(windows|winuser|wingdi|commctrl|commdlg)\\.h>")
    foreach(inc ${system_incs})
      string(APPEND bad "${rel}: ${inc} (viewlogic is plain C++ without Win32)\n")
    endforeach()
  endif()
  foreach(inc ${incs})
    string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" path "${inc}")
    if(path MATCHES "/")
      string(REGEX REPLACE "/.*" "" dir "${path}")
    elseif(EXISTS ${folder}/${path} AND NOT folder STREQUAL "${ROOT}/src")
      set(dir "${top}")  # a header of the including file's own folder
    else()
      set(dir "")        # a header of src/ itself
    endif()
    if(dir STREQUAL "xray")
      continue()
    endif()
    if(dir STREQUAL "Quillon")
      string(APPEND bad "${rel}: ${inc} (nothing includes the entry point)\n")
    elseif(top STREQUAL "framework")
      if(NOT dir STREQUAL "framework")
        string(APPEND bad "${rel}: ${inc} (the framework includes only itself)\n")
      endif()
    elseif(top STREQUAL "viewlogic")
      list(FIND ENGINE_LAYERS "${dir}" theirs)
      if(NOT dir STREQUAL "viewlogic" AND (theirs EQUAL -1 OR dir STREQUAL "console"))
        string(APPEND bad "${rel}: ${inc} (viewlogic includes only the engine and itself)\n")
      endif()
    elseif(top STREQUAL "dialogs")
      # The dialogs may include the engine, the framework and themselves, but only the main window's
      # own sources include its header: the main window includes its views, never the reverse.
      get_filename_component(name ${f} NAME)
      if(path MATCHES "(^|/)QuillonDialog\\.h$" AND NOT name MATCHES "^QuillonDialog[A-Za-z]*\\.(h|cpp)$")
        string(APPEND bad "${rel}: ${inc} (only the main window includes its own header)\n")
      endif()
    else()
      list(FIND GUI_LAYERS "${dir}" gui)
      list(FIND ENGINE_LAYERS "${top}" mine)
      if(mine EQUAL -1)
        set(mine 0)
      endif()
      list(FIND ENGINE_LAYERS "${dir}" theirs)
      if(NOT gui EQUAL -1)
        string(APPEND bad "${rel}: ${inc} (the engine includes nothing of the graphical program)\n")
      elseif(theirs GREATER mine)
        string(APPEND bad "${rel}: ${inc}\n")
      endif()
    endif()
  endforeach()
endforeach()

# The entry point may include anything of src/; it only has to find it there.
file(GLOB quillon_files ${ROOT}/Quillon/*.h ${ROOT}/Quillon/*.cpp ${ROOT}/Quillon/*.rc)
foreach(f ${quillon_files})
  file(RELATIVE_PATH rel ${ROOT} ${f})
  file(STRINGS ${f} incs REGEX "^#include \"[a-z]+/")
  foreach(inc ${incs})
    string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" path "${inc}")
    if(NOT EXISTS ${ROOT}/src/${path})
      string(APPEND bad "${rel}: ${inc} (not a header of src/)\n")
    endif()
  endforeach()
endforeach()

if(bad)
  message(FATAL_ERROR "Includes across the layers:\n${bad}")
endif()
