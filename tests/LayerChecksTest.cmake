# The layer checks against planted faults. A copy of the small tree of
# layer_faults/ is configured as ours is (LayerCheckInputs.cmake writes what
# the checks read) and passes both checks; then each fault is planted into
# it alone, as lines added to its CMakeLists or its sources, and the checks
# must fail naming every breach the fault makes. WORK is a scratch folder of
# the test's own; GENERATOR and CXX_COMPILER those of our build.
cmake_minimum_required(VERSION 3.20)
set(here ${CMAKE_CURRENT_LIST_DIR})
set(src ${WORK}/src)
set(build ${WORK}/build)
file(REMOVE_RECURSE ${src} ${build})
file(COPY ${here}/layer_faults/ DESTINATION ${src})
set(failures)
set(reconfigure TRUE)

# Configures the tree when its CMake files changed since the last run, runs
# both checks and sets rc (0: both pass) and out (what they said).
function(run_checks)
  if(reconfigure)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${src} -B ${build} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Debug
                            -DCMAKE_CONFIGURATION_TYPES=Debug -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
                            -DVARN_TESTS_DIR=${here}
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "The tree of planted faults does not configure: ${out}")
    endif()
  endif()
  set(all_rc 0)
  set(all_out "")
  foreach(check Link Include)
    execute_process(COMMAND ${CMAKE_COMMAND} -DFACTS=${build}/facts-Debug.cmake -P ${here}/Check${check}Layers.cmake
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      set(all_rc 1)
    endif()
    string(APPEND all_out "${out}")
  endforeach()
  set(rc ${all_rc} PARENT_SCOPE)
  set(out "${all_out}" PARENT_SCOPE)
endfunction()

run_checks()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The checks fail the tree without faults:\n${out}")
endif()
set(reconfigure FALSE)

# plant("<said>;<said>..." <file> <lines> [<file> <lines>...]) adds the lines
# to the files of the tree (a file that is not there is made), runs the
# checks, which must fail saying each <said>, and takes the lines out again.
function(plant said)
  set(planted ${ARGN})
  set(touched)
  set(cmake_touched FALSE)
  while(planted)
    list(POP_FRONT planted file text)
    set(path ${src}/${file})
    if(EXISTS ${path})
      file(READ ${path} before)
      set(before_${file} "${before}")
    endif()
    list(APPEND touched ${file})
    file(APPEND ${path} "${text}\n")
    if(file MATCHES "(CMakeLists.txt|[.]cmake)$")
      set(reconfigure TRUE)
      set(cmake_touched TRUE)
    endif()
  endwhile()
  run_checks()
  foreach(file ${touched})
    if(DEFINED before_${file})
      file(WRITE ${src}/${file} "${before_${file}}")
    else()
      file(REMOVE ${src}/${file})
    endif()
  endforeach()
  if(rc EQUAL 0)
    list(APPEND failures "Passed: ${ARGN}")
  endif()
  # Each said as a line or its start.
  foreach(message ${said})
    string(FIND "\n${out}" "\n${message}\n" at)
    string(FIND "\n${out}" "\n${message} " at_start)
    if(at EQUAL -1 AND at_start EQUAL -1)
      list(APPEND failures "Not said: ${message}, for ${ARGN}:\n${out}")
    endif()
  endforeach()
  set(failures ${failures} PARENT_SCOPE)
  # The next run sees the CMake files as they were again.
  set(reconfigure ${cmake_touched} PARENT_SCOPE)
endfunction()

# What the build links, by the spellings that hide it from the properties.
plant("terrain links toolkit" terrain/CMakeLists.txt "target_link_libraries(terrain PUBLIC $<BUILD_INTERFACE:toolkit>)")
plant("terrain links glfw" terrain/CMakeLists.txt "target_link_libraries(terrain PRIVATE $<$<PLATFORM_ID:Linux>:glfw>)")
plant("terrain links toolkit;fuzz_terrain links toolkit"
      terrain/CMakeLists.txt "target_link_libraries(terrain PRIVATE $<$<CONFIG:Debug>:toolkit>)")
plant("fuzz_terrain links glfw;demo links X11;images links Xext"
      tests/fuzz/CMakeLists.txt "target_link_options(fuzz_terrain PRIVATE -lglfw)"
      tools/demo/CMakeLists.txt "target_link_options(demo PRIVATE LINKER:--push-state,-lX11,--pop-state)"
      images/CMakeLists.txt "target_link_options(images INTERFACE $<$<CONFIG:Debug>:-Wl,-lXext>)")
plant("demo links through $<LINK_LIBRARY:...>, $<LINK_GROUP:...> or $<LINK_LANGUAGE:...>, which the check does not read"
      tools/demo/CMakeLists.txt "target_link_libraries(demo PRIVATE $<$<LINK_LANGUAGE:CXX>:glfw>)")
plant("fuzz_terrain links window_objects"
      tests/fuzz/CMakeLists.txt "add_library(window_objects OBJECT ../../toolkit/GLTexture.cpp)
target_sources(fuzz_terrain PRIVATE $<TARGET_OBJECTS:window_objects>)")
plant("test_terrain links toolkit"
      tests/CMakeLists.txt "target_sources(test_terrain PRIVATE \${CMAKE_SOURCE_DIR}/toolkit/GLTexture.cpp)")
# Of the third-party libraries a data target links only those it uses, by
# any spelling of any other; a window library links of ours only its row.
plant("terrain links xcb;terrain links glut;terrain links GLESv2;terrain links wayland-client;terrain links Xrender;terrain links OpenGL::GL;terrain links PkgConfig::GTK3;terrain links GL;terrain links glfw"
      terrain/CMakeLists.txt "target_link_libraries(terrain PRIVATE xcb -lglut /usr/lib/x86_64-linux-gnu/libGLESv2.so
                      wayland-client -Wl,-lXrender OpenGL::GL PkgConfig::GTK3 \"-l:libGL.so.1\" /usr/lib/libglfw.so.3)")
plant("toolkit links images" toolkit/CMakeLists.txt "target_link_libraries(toolkit PRIVATE images)")
# Every executable in a list, every library in the table, every entry built.
plant("test_new is in no list of executables;make_mesh_game is in no list of executables;new_tool is in no list of executables"
      tests/CMakeLists.txt "add_executable(test_new TerrainTest.cpp)
add_test(NAME test_new COMMAND test_new)
add_executable(make_mesh_game TerrainTest.cpp)
target_link_libraries(make_mesh_game PRIVATE terrain)"
      tools/new_tool/CMakeLists.txt "add_executable(new_tool ../demo/Demo.cpp)")
plant("toolkit_parts has no row" toolkit/CMakeLists.txt "add_library(toolkit_parts STATIC GLTexture.cpp)")
plant("tests/LibraryLayers.cmake names gone, which is not built" layers.cmake "list(APPEND VARN_DATA_PROGRAMS gone)")

# What a file includes, as the compiler finds it.
# (Each line is judged alone, so that one plant of several lines shows
# each line caught.)
set(lines)
set(said)
foreach(written "\"terrain/../toolkit/GLTexture.h\"" "\"../toolkit/GLTexture.h\"" "\"../images/../toolkit/GLTexture.h\""
                "<toolkit/GLTexture.h>")
  string(APPEND lines "#  include  ${written}\n")
  string(REGEX REPLACE "^.(.*).$" "\\1" written "${written}")
  list(APPEND said "terrain/Terrain.cpp (terrain) includes ${written} (toolkit)")
endforeach()
plant("${said}" terrain/Terrain.cpp "${lines}")
plant("terrain/Terrain.cpp (terrain) includes GLTexture.h (toolkit)"
      terrain/CMakeLists.txt "target_include_directories(terrain PRIVATE \${CMAKE_CURRENT_SOURCE_DIR}/../toolkit)"
      terrain/Terrain.cpp "#include \"GLTexture.h\"")
plant("terrain/Terrain.inl (terrain) includes" terrain/Terrain.inl "#include \"toolkit/GLTexture.h\"")
plant("terrain/Mesh.cc (terrain) includes" terrain/Mesh.cc "#include \"toolkit/GLTexture.h\"")
plant("terrain/Grid.hpp (terrain) includes" terrain/Grid.hpp "#include \"toolkit/GLTexture.h\"")
plant("tools/demo/DemoContent.h (demo) includes" tools/demo/DemoContent.h "#include \"toolkit/GLTexture.h\"")
plant("tests/fuzz/FuzzInput.h (fuzz_terrain) includes" tests/fuzz/FuzzInput.h "#include <toolkit/GLTexture.h>")
plant("tests/fuzz/fuzz_terrain.cpp (fuzz_terrain) includes the window system's"
      tests/fuzz/fuzz_terrain.cpp "#include <GLFW/glfw3.h>")
plant("images/Images.cpp (images) includes test support" images/Images.cpp "#include \"../tests/support/Support.h\"")
plant("toolkit/GLTexture.cpp (toolkit) includes test support" toolkit/GLTexture.cpp "#include \"tests/support/Support.h\"")
foreach(file terrain/Terrain.h toolkit/GLTexture.h)
  string(REGEX REPLACE "/.*" "" lib ${file})
  set(lines)
  set(said)
  foreach(header EGL/egl.h GLES2/gl2.h xcb/xcb.h wayland-client.h GLFW/glfw3.h X11/Xlib.h gtk/gtk.h)
    string(APPEND lines "#include <${header}>\n")
    list(APPEND said "${file} (${lib}) includes the window system's ${header}")
  endforeach()
  plant("${said}" ${file} "${lines}")
endforeach()
plant("terrain/Terrain.h (terrain) includes OpenGL's" terrain/Terrain.h "#include <GL/gl.h>")

if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "every planted fault fails the checks")
