# What the layer checks read besides the build itself: the table and the
# lists of LibraryLayers.cmake (or a project's own, as the self-test's), the
# kind, folders and file of every target, and where the build keeps its
# record (Ninja) and the tool that lists what an object file needs (nm).
# What a target really compiles and links the checks take from the build:
# the compiler's dependency record and the link commands, as Ninja keeps
# them (LayerBuildRecord.cmake).
#
#   varn_layer_check_inputs(<facts> <fuzz folder>)
# reads VARN_LIBS (the library folders), VARN_LAYERS, VARN_DATA_LIBS,
# VARN_DATA_THIRD_PARTY, VARN_DATA_TESTS, VARN_WINDOW_TESTS,
# VARN_DATA_PROGRAMS, VARN_WINDOW_PROGRAMS and VARN_OPTIONAL_PROGRAMS of the
# caller. <facts> should hold $<CONFIG>, as a multi-configuration build writes
# one file a configuration. Call it after the last target is defined.

# Every target of a folder and of the folders under it.
function(varn_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    varn_targets_under(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(varn_layer_check_inputs facts fuzz_dir)
  # A value as a bracket argument, which the checks read back literally.
  macro(fact name value)
    string(APPEND content "set(${name} [==[${value}]==])\n")
  endmacro()
  set(content "")
  fact(source_dir "${CMAKE_SOURCE_DIR}")
  fact(binary_dir "${CMAKE_BINARY_DIR}")
  fact(generator "${CMAKE_GENERATOR}")
  fact(ninja "${CMAKE_MAKE_PROGRAM}")
  fact(nm "${CMAKE_NM}")

  # Our libraries: the library targets of the library folders, each with its
  # row of the table (or none).
  set(libraries)
  set(no_row)
  foreach(dir ${VARN_LIBS})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
      continue()
    endif()
    get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR}/${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "_LIBRARY$")
        continue()
      endif()
      list(APPEND libraries ${target})
      varn_layer_row(${target} allowed found)
      if(NOT found)
        list(APPEND no_row ${target})
      endif()
      fact(row_${target} "${allowed}")
    endforeach()
  endforeach()
  fact(libraries "${libraries}")
  fact(no_row "${no_row}")
  fact(data_libraries "${VARN_DATA_LIBS}")
  fact(third_party "${VARN_DATA_THIRD_PARTY}")

  # Every executable is a fuzz target (fuzz_* of the fuzz folder), a data
  # test or program, or a window test or program; one in no list is
  # unlisted, a listed one that is not built stale (unless an option leaves
  # it out).
  varn_targets_under(${CMAKE_SOURCE_DIR} all_targets)
  set(targets)
  set(executables)
  foreach(target ${all_targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      list(APPEND targets ${target})
      get_target_property(dir ${target} SOURCE_DIR)
      fact(type_${target} "${type}")
      fact(dir_${target} "${dir}")
      fact(file_${target} "$<TARGET_FILE:${target}>")
    endif()
    if(type STREQUAL "EXECUTABLE")
      list(APPEND executables ${target})
    endif()
  endforeach()
  fact(targets "${targets}")
  get_property(fuzz_targets DIRECTORY ${fuzz_dir} PROPERTY BUILDSYSTEM_TARGETS)
  list(FILTER fuzz_targets INCLUDE REGEX "^fuzz_")
  set(data_executables)
  set(data_programs)
  set(unlisted)
  foreach(target ${executables})
    if(target IN_LIST fuzz_targets OR target IN_LIST VARN_DATA_TESTS OR target IN_LIST VARN_DATA_PROGRAMS)
      list(APPEND data_executables ${target})
    elseif(NOT target IN_LIST VARN_WINDOW_TESTS AND NOT target IN_LIST VARN_WINDOW_PROGRAMS)
      list(APPEND unlisted ${target})
    endif()
    if(target IN_LIST VARN_DATA_PROGRAMS)
      list(APPEND data_programs ${target})
    endif()
  endforeach()
  set(stale)
  foreach(row ${VARN_LAYERS})
    string(REGEX REPLACE ":.*$" "" lib "${row}")
    if(NOT lib IN_LIST libraries)
      list(APPEND stale ${lib})
    endif()
  endforeach()
  foreach(target ${VARN_DATA_TESTS} ${VARN_WINDOW_TESTS} ${VARN_DATA_PROGRAMS} ${VARN_WINDOW_PROGRAMS})
    if(NOT target IN_LIST executables AND NOT target IN_LIST VARN_OPTIONAL_PROGRAMS)
      list(APPEND stale ${target})
    endif()
  endforeach()
  fact(data_executables "${data_executables}")
  fact(data_programs "${data_programs}")
  fact(unlisted "${unlisted}")
  fact(stale "${stale}")
  file(GENERATE OUTPUT ${facts} CONTENT "${content}")
endfunction()
