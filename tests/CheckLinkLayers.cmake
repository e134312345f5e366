# Fails when a target links a library it may not use. CHECKS holds entries
# "target:may use:links", separated by '|', the lists inside separated by
# ','; a '?' for "may use" marks a library without a row in the table.
# LIBRARIES names our libraries (',' between them): only they and the window
# system (WINDOW_SYSTEM, a regular expression over the lower-case name) are
# judged. A target that may use platform may link the window system; no
# other may. '!' for "may use" marks a test binary in neither list of tests;
# STALE names the entries of the table that name nothing built.
cmake_minimum_required(VERSION 3.18)
string(REPLACE "," ";" libraries "${LIBRARIES}")
string(REPLACE "|" ";" checks "${CHECKS}")
set(failed FALSE)
string(REPLACE "," ";" stale "${STALE}")
foreach(name ${stale})
  message("tests/LibraryLayers.cmake names ${name}, which is not built")
  set(failed TRUE)
endforeach()
foreach(check ${checks})
  string(REGEX MATCH "^([^:]*):([^:]*):(.*)$" parts "${check}")
  set(target "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" allowed "${CMAKE_MATCH_2}")
  string(REPLACE "," ";" linked "${CMAKE_MATCH_3}")
  if(allowed STREQUAL "?")
    message("${target} has no row in the table of tests/LibraryLayers.cmake")
    set(failed TRUE)
    continue()
  endif()
  if(allowed STREQUAL "!")
    message("${target} is neither a data test nor a window test in tests/LibraryLayers.cmake")
    set(failed TRUE)
    continue()
  endif()
  foreach(lib ${linked})
    # The window system by any spelling: an imported target, a plain name
    # (glfw, GL, X11) or a path.
    string(TOLOWER "${lib}" lower)
    if(lib IN_LIST libraries AND NOT lib IN_LIST allowed)
      message("${target} links ${lib}")
      set(failed TRUE)
    elseif(lower MATCHES "${WINDOW_SYSTEM}" AND NOT "platform" IN_LIST allowed AND NOT target STREQUAL "platform")
      message("${target} links the window system (${lib})")
      set(failed TRUE)
    endif()
  endforeach()
  message(STATUS "${target}: ${linked}")
endforeach()
if(failed)
  message(FATAL_ERROR "A library, fuzz target, test or tool links a library it may not use.")
endif()
