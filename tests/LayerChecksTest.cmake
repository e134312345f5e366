# The layer checks against planted faults: every spelling of a forbidden
# include, the window system linked by any name, a library's source counted
# as that library, a test binary in neither list and a stale entry each fail
# CheckIncludeLayers.cmake or CheckLinkLayers.cmake; the same trees without
# the fault pass. WORK is a scratch folder of the test's own.
cmake_minimum_required(VERSION 3.18)
set(here ${CMAKE_CURRENT_LIST_DIR})
include(${here}/LibraryLayers.cmake)
set(failures)

# Runs the include check over a tree of three libraries whose images/I.cpp
# holds the given line.
function(include_check line expect_fail)
  set(src ${WORK}/src)
  file(REMOVE_RECURSE ${src})
  file(WRITE ${src}/core/C.h "#pragma once\n")
  file(WRITE ${src}/core/C.cpp "#include \"core/C.h\"\n")
  file(WRITE ${src}/toolkit/T.h "#pragma once\n")
  file(WRITE ${src}/toolkit/T.cpp "#include \"toolkit/T.h\"\n#include <GL/gl.h>\n")
  file(WRITE ${src}/images/I.h "#pragma once\n#include \"core/C.h\"\n")
  file(WRITE ${src}/images/I.cpp "#include \"images/I.h\"\n#include <vector>\n${line}\n")
  file(WRITE ${WORK}/files.txt "core|core|C.cpp\ntoolkit|toolkit|T.cpp\nimages|images|I.cpp\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${src} -DLIBRARY_FILES=${WORK}/files.txt
                          -P ${here}/CheckIncludeLayers.cmake
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE out)
  if(expect_fail AND rc EQUAL 0)
    set(failures ${failures} "include check passed: ${line}" PARENT_SCOPE)
  elseif(NOT expect_fail AND NOT rc EQUAL 0)
    set(failures ${failures} "include check failed: ${line}: ${out}" PARENT_SCOPE)
  endif()
endfunction()

include_check("#include \"core/C.h\"" FALSE)
include_check("#include \"I.h\"" FALSE)
include_check("#include \"toolkit/T.h\"" TRUE)
include_check("#include <toolkit/T.h>" TRUE)
include_check("#include \"../toolkit/T.h\"" TRUE)
include_check("#  include  \"../images/../toolkit/T.h\"" TRUE)
include_check("#include <GLFW/glfw3.h>" TRUE)
include_check("#include <X11/Xlib.h>" TRUE)
include_check("#include <GL/gl.h>" TRUE)

# Runs the link check on one target's entry "target:may use:links".
function(link_check check stale expect_fail)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DCHECKS=${check}" "-DLIBRARIES=core,codex,images,toolkit,platform"
                          "-DSTALE=${stale}" "-DWINDOW_SYSTEM=${VARN_WINDOW_SYSTEM_REGEX}"
                          -P ${here}/CheckLinkLayers.cmake
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE out)
  if(expect_fail AND rc EQUAL 0)
    set(failures ${failures} "link check passed: ${check} ${stale}" PARENT_SCOPE)
  elseif(NOT expect_fail AND NOT rc EQUAL 0)
    set(failures ${failures} "link check failed: ${check} ${stale}: ${out}" PARENT_SCOPE)
  endif()
endfunction()

link_check("images:codex,core:codex,core,ZLIB::ZLIB,PNG::PNG,TIFF::TIFF,m" "" FALSE)
link_check("toolkit:platform,core:platform,core,OpenGL::GL,glfw,X11" "" FALSE)
link_check("images:codex,core:toolkit" "" TRUE)
foreach(window OpenGL::GL glfw GLFW PkgConfig::GLFW GL GLU X11 -lX11 Xext /usr/lib/x86_64-linux-gnu/libGL.so
               /usr/lib/i386-linux-gnu/libglfw.so.3 PkgConfig::GTK3)
  link_check("fuzz_x:codex,core:core,${window}" "" TRUE)
endforeach()
link_check("test_new:!:" "" TRUE)
link_check("images:codex,core:core" "fuzz_gone" TRUE)

if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "every planted fault fails its check")
