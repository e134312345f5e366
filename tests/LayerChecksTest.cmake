# The layer checks against planted faults. A copy of the small tree of
# layer_faults/ is configured and built as ours is (LayerCheckInputs.cmake
# writes what the checks read) and passes both checks; then each fault is
# planted into it alone, as lines added to its CMakeLists or its sources (or
# a folder linked in), the tree is built again (what changed; a build that
# fails, as some faults make it, is judged as far as it went) and the checks
# must fail naming every breach the fault makes. WORK is a scratch folder of
# the test's own; GENERATOR, MAKE_PROGRAM, CXX_COMPILER and TOOLCHAIN_FILE
# those of our build.
cmake_minimum_required(VERSION 3.20)
set(here ${CMAKE_CURRENT_LIST_DIR})
set(src ${WORK}/src)
set(build ${WORK}/build)
file(REMOVE_RECURSE ${src} ${build})
file(COPY ${here}/layer_faults/ DESTINATION ${src})
set(failures)
set(configure_options -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_BUILD_TYPE=Debug
    -DCMAKE_CONFIGURATION_TYPES=Debug -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DVARN_TESTS_DIR=${here})
if(TOOLCHAIN_FILE)
  list(APPEND configure_options -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
endif()

# Configures the tree (when reconfigure is set), builds it, runs both checks
# and sets built (whether the build passed), rc (0: both checks pass) and
# out (what the build's failure and the checks said).
function(build_and_check reconfigure)
  if(reconfigure)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${src} -B ${build} ${configure_options}
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "The tree of planted faults does not configure: ${out}")
    endif()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} -- -k 0 RESULT_VARIABLE build_rc
                  OUTPUT_VARIABLE build_out ERROR_VARIABLE build_out)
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
  if(build_rc EQUAL 0)
    set(built TRUE PARENT_SCOPE)
  else()
    set(built FALSE PARENT_SCOPE)
  endif()
  set(rc ${all_rc} PARENT_SCOPE)
  set(out "${all_out}" PARENT_SCOPE)
  set(build_out "${build_out}" PARENT_SCOPE)
endfunction()

build_and_check(TRUE)
if(NOT built)
  message(FATAL_ERROR "The tree without faults does not build:\n${build_out}")
elseif(NOT rc EQUAL 0)
  message(FATAL_ERROR "The checks fail the tree without faults:\n${out}")
endif()

# plant("<said>;<said>..." <file> <text> [<file> <text>...]) adds the text to
# the files of the tree (a file that is not there is made; a text
# "SYMLINK <to>" makes the file a symbolic link to <to> instead; "%%" stands
# for a semicolon, which would split the list of arguments), builds and
# checks, which must fail with a line matching each <said> (a regular
# expression, matched from the start of a line), and takes the text out
# again.
function(plant said)
  set(planted ${ARGN})
  set(touched)
  set(reconfigure FALSE)
  while(planted)
    list(POP_FRONT planted file text)
    set(path ${src}/${file})
    if(EXISTS ${path})
      file(READ ${path} before)
      set(before_${file} "${before}")
    endif()
    list(APPEND touched ${file})
    string(REPLACE "%%" ";" text "${text}")
    if(text MATCHES "^SYMLINK (.*)$")
      file(CREATE_LINK "${CMAKE_MATCH_1}" ${path} SYMBOLIC)
    else()
      file(APPEND ${path} "${text}\n")
    endif()
    if(file MATCHES "(CMakeLists.txt|[.]cmake)$")
      set(reconfigure TRUE)
    endif()
  endwhile()
  build_and_check(${reconfigure})
  foreach(file ${touched})
    if(DEFINED before_${file})
      file(WRITE ${src}/${file} "${before_${file}}")
    else()
      file(REMOVE ${src}/${file})
    endif()
  endforeach()
  if(reconfigure)
    # The next build sees the CMake files as they were again.
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${src} -B ${build} ${configure_options} OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(rc EQUAL 0)
    list(APPEND failures "Passed: ${ARGN}")
  endif()
  foreach(message ${said})
    if(NOT "\n${out}" MATCHES "\n${message}")
      list(APPEND failures "Not said: ${message}, for ${ARGN}:\n${out}")
    endif()
  endforeach()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

# The seven that reached the build past the checks that read CMake's
# properties and the source text.
plant("terrain: terrain/Terrain\\.cpp reads toolkit/GLTexture\\.h \\(toolkit\\)"
      terrain/view "SYMLINK ../toolkit"
      terrain/CMakeLists.txt "target_include_directories(terrain PRIVATE \${CMAKE_CURRENT_SOURCE_DIR}/view)"
      terrain/Terrain.cpp "#include \"GLTexture.h\"")
plant("terrain: terrain/Terrain\\.cpp reads [^\n]*/GLFW/glfw3\\.h \\(the window system\\)"
      terrain/CMakeLists.txt "target_compile_options(terrain PRIVATE \"SHELL:-include GLFW/glfw3.h\")")
plant("terrain: terrain/Terrain\\.cpp reads [^\n]*/X11/[^\n]* \\(the window system\\)"
      terrain/Terrain.cpp "#include <cairo/cairo-xlib.h>")
plant("terrain needs dlopen \\(loads code at run time\\)"
      terrain/Terrain.cpp "#include <dlfcn.h>\nvoid* opened() { return dlopen(\"libglfw.so.3\", RTLD_NOW)%% }")
plant("terrain needs glfwGetTime \\(the window system\\)"
      terrain/Terrain.cpp "extern \"C\" double glfwGetTime()%%\ndouble now() { return glfwGetTime()%% }")
plant("test_terrain links glfw\n"
      tests/CMakeLists.txt "set_target_properties(test_terrain PROPERTIES LINK_FLAGS_DEBUG \"-lglfw\")")
plant("test_terrain links glfw\n;fuzz_terrain links glfw\n;demo links glfw\n"
      terrain/CMakeLists.txt "set_property(TARGET terrain PROPERTY INTERFACE_LINK_LIBRARIES_DIRECT glfw)")

# Links spelled through generator expressions, options and objects.
plant("test_terrain links toolkit\n" terrain/CMakeLists.txt "target_link_libraries(terrain PUBLIC $<BUILD_INTERFACE:toolkit>)")
plant("test_terrain links glfw\n"
      terrain/CMakeLists.txt "target_link_libraries(terrain PRIVATE $<$<PLATFORM_ID:Linux>:glfw>)")
plant("fuzz_terrain links toolkit\n"
      terrain/CMakeLists.txt "target_link_libraries(terrain PRIVATE $<$<CONFIG:Debug>:toolkit>)")
plant("fuzz_terrain links glfw\n;demo links X11\n;test_terrain links Xext\n"
      tests/fuzz/CMakeLists.txt "target_link_options(fuzz_terrain PRIVATE -lglfw)"
      tools/demo/CMakeLists.txt "target_link_options(demo PRIVATE LINKER:--push-state,-lX11,--pop-state)"
      images/CMakeLists.txt "target_link_options(images INTERFACE $<$<CONFIG:Debug>:-Wl,-lXext>)")
plant("demo links glfw\n" tools/demo/CMakeLists.txt "target_link_libraries(demo PRIVATE $<$<LINK_LANGUAGE:CXX>:glfw>)")
plant("fuzz_terrain links window_objects\n;images links window_objects\n"
      tests/fuzz/CMakeLists.txt "add_library(window_objects OBJECT ../../toolkit/GLTexture.cpp)
target_sources(fuzz_terrain PRIVATE $<TARGET_OBJECTS:window_objects>)"
      images/CMakeLists.txt "target_sources(images PRIVATE $<TARGET_OBJECTS:window_objects>)")
plant("test_terrain: compiles toolkit/GLTexture\\.cpp \\(toolkit\\)"
      tests/CMakeLists.txt "target_sources(test_terrain PRIVATE \${CMAKE_SOURCE_DIR}/toolkit/GLTexture.cpp)")
# Of the third-party libraries a data target links only those it uses, by
# any spelling; an allowed one made to carry another is judged by what it
# carries, and so is a link folder.
set(said)
foreach(name xcb glut GLESv2 wayland-client Xrender GL glfw)
  list(APPEND said "test_terrain links ${name}\n")
endforeach()
plant("${said}" terrain/CMakeLists.txt "target_link_libraries(terrain PRIVATE xcb -lglut /usr/lib/libGLESv2.so
                      wayland-client -Wl,-lXrender OpenGL::GL \"-l:libglfw.so.3\")")
plant("demo links GL\n"
      CMakeLists.txt "set_property(TARGET ZLIB::ZLIB APPEND PROPERTY INTERFACE_LINK_LIBRARIES $<$<CONFIG:Debug>:GL>)")
plant("test_terrain links from the folder /usr/lib/fake\n"
      tests/CMakeLists.txt "target_link_directories(test_terrain PRIVATE /usr/lib/fake)")
# Every executable in a list, every library in the table, every entry built.
plant("test_new is in no list of executables;make_mesh_game is in no list of executables;new_tool is in no list of executables"
      tests/CMakeLists.txt "add_executable(test_new TerrainTest.cpp)
add_test(NAME test_new COMMAND test_new)
add_executable(make_mesh_game TerrainTest.cpp)
target_link_libraries(make_mesh_game PRIVATE terrain)"
      tools/new_tool/CMakeLists.txt "add_executable(new_tool ../demo/Demo.cpp)
target_include_directories(new_tool PRIVATE ..)")
plant("toolkit_parts has no row" toolkit/CMakeLists.txt "add_library(toolkit_parts STATIC GLTexture.cpp)
target_link_libraries(toolkit_parts PRIVATE platform)")
plant("tests/LibraryLayers\\.cmake names gone, which is not built" layers.cmake "list(APPEND VARN_DATA_PROGRAMS gone)")

# What a compilation reads, wherever it is written.
plant("terrain: terrain/Terrain\\.cpp reads toolkit/GLTexture\\.h \\(toolkit\\);terrain: terrain/Terrain\\.cpp reads [^\n]*/GL/gl\\.h \\(OpenGL\\)"
      terrain/Terrain.cpp "#  include  \"terrain/../toolkit/GLTexture.h\"")
plant("terrain: terrain/Mesh\\.cc reads toolkit/GLTexture\\.h \\(toolkit\\)"
      terrain/Mesh.cc "#define WINDOW <toolkit/GLTexture.h>\n#include WINDOW")
plant("terrain: terrain/Terrain\\.cpp reads toolkit/GLTexture\\.h;terrain: terrain/Mesh\\.cc reads toolkit/GLTexture\\.h;test_terrain: tests/TerrainTest\\.cpp reads toolkit/GLTexture\\.h"
      terrain/Terrain.inl "%:include \"toolkit/GLTexture.h\"")
plant("demo: tools/demo/Demo\\.cpp reads toolkit/GLTexture\\.h \\(toolkit\\)" tools/demo/DemoContent.h "#include \\\n\"toolkit/GLTexture.h\"")
plant("fuzz_terrain: tests/fuzz/fuzz_terrain\\.cpp reads toolkit/GLTexture\\.h \\(toolkit\\)"
      tests/fuzz/FuzzInput.h "#include_next <toolkit/GLTexture.h>")
plant("fuzz_terrain: tests/fuzz/fuzz_terrain\\.cpp reads [^\n]*/GLFW/glfw3\\.h \\(the window system\\)"
      tests/fuzz/fuzz_terrain.cpp "# /* a comment */ include <GLFW/glfw3.h>")
plant("images: images/Images\\.cpp reads tests/support/Support\\.h \\(test support\\)"
      images/Images.cpp "#include \"../tests/support/Support.h\"")
plant("toolkit: toolkit/GLTexture\\.cpp reads tests/support/Support\\.h \\(test support\\);toolkit: toolkit/GLTexture\\.cpp reads images/Images\\.h \\(images\\)"
      toolkit/GLTexture.cpp "#include \"tests/support/Support.h\"\n#include \"images/Images.h\"")
plant("terrain: terrain/Terrain\\.cpp reads <build>/toolkit/generated/Window\\.h \\(toolkit\\)"
      toolkit/CMakeLists.txt "file(WRITE \${CMAKE_CURRENT_BINARY_DIR}/generated/Window.h \"#define WINDOW 1\")"
      terrain/CMakeLists.txt "target_include_directories(terrain PRIVATE \${CMAKE_BINARY_DIR}/toolkit/generated)"
      terrain/Terrain.cpp "#include \"Window.h\"")
set(said)
foreach(header EGL/egl.h GLES2/gl2.h xcb/xcb.h wayland-client.h X11/Xlib.h)
  plant("terrain: terrain/Terrain\\.cpp reads [^\n]*/${header} \\(the window system\\)"
        terrain/Terrain.cpp "#include <${header}>")
endforeach()
plant("terrain: terrain/Terrain\\.cpp reads [^\n]*/GL/gl\\.h \\(OpenGL\\)" terrain/Terrain.h "#include <GL/gl.h>")
plant("terrain: terrain/Terrain\\.cpp reads [^\n]*/epoxy/gl\\.h \\(OpenGL\\)" terrain/Terrain.cpp "#include <epoxy/gl.h>")
plant("terrain: terrain/Terrain\\.cpp reads [^\n]*/xkbcommon/xkbcommon\\.h \\(the window system\\)"
      terrain/Terrain.cpp "#include <xkbcommon/xkbcommon.h>")
plant("terrain: [^\n]*cmake_pch[^\n]* reads [^\n]*/GLFW/glfw3\\.h \\(the window system\\)"
      terrain/CMakeLists.txt "target_precompile_headers(terrain PRIVATE <GLFW/glfw3.h>)")
plant("terrain: terrain/Terrain\\.cpp reads toolkit/GLTexture\\.h \\(toolkit\\)"
      terrain/CMakeLists.txt "target_compile_options(terrain PRIVATE -I\${CMAKE_SOURCE_DIR}/toolkit)"
      terrain/Terrain.cpp "#include \"GLTexture.h\"")
plant("test_terrain links X11\n;test_terrain links dl\n"
      tests/CMakeLists.txt "string(APPEND CMAKE_EXE_LINKER_FLAGS_DEBUG \" -lX11\")
target_link_libraries(test_terrain PRIVATE dl)")

if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "every planted fault fails the checks")
