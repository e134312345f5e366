# What each library links of ours: one row per library,
# "library:linked,linked,...", the table of the README's Layout section. A
# library may use what its row names and what their rows name in turn.
# link_layers checks every library against it by what the build links,
# include_layers by what its compilations read (CheckLinkLayers.cmake,
# CheckIncludeLayers.cmake). A built library without a row, a row or list
# entry that names nothing built and an executable in none of the lists below
# fail link_layers.
set(VARN_LAYERS
  "core:"
  "platform:core"
  "toolkitdata:core"
  "toolkit:toolkitdata,platform,core"
  "codex:core"
  "codexui:codex,toolkit"
  "tagdata:codex,core"
  "tagedit:tagdata,codex,toolkit,platform,core"
  "images:codex,core"
  "imageui:images,toolkit,platform,codex,core"
  "collectiondata:images,codex,core"
  "collections:collectiondata,tagedit,imageui,images,codexui,toolkit,codex,platform,core"
  "terrain:images,codex,core"
  "terrainui:terrain,tagedit,imageui,images,toolkit,platform,codex,core"
  "models:images,codex,core"
  "modelui:models,tagedit,imageui,images,toolkit,platform,codex,core"
  "app:modelui,models,terrainui,terrain,collections,imageui,images,tagedit,codexui,toolkit,platform,codex,core"
)

# The data libraries: they draw nothing, ask nobody and link no window
# system. Fuzz targets and the data tests and programs link only these and
# the third-party libraries below, by the name the linker gets (libNAME.so,
# libNAME.a, -lNAME).
set(VARN_DATA_LIBS core toolkitdata codex tagdata images collectiondata terrain models)
set(VARN_DATA_THIRD_PARTY z png tiff tinyxml pthread gtest gtest_main gmock fuzz_main freetype)
# Every executable is in one of these lists; a data test or program is
# checked as the data libraries are, and so is every fuzz target (fuzz_* of
# tests/fuzz).
set(VARN_DATA_TESTS test_core test_toolkitdata test_codex test_tagdata test_images test_collectiondata test_terrain test_models
    dynamic_tls_check)
set(VARN_DATA_PROGRAMS varn-demo-game varn-codex make_fuzz_seeds mkfont mkskin mksplash codex-bench-game
    codex-bench-baseline codex-bench-ratio make_mesh_game read_collection bench_codex bench_detail hold_replacement)
# The other tests and programs: they test, show or drive windows.
set(VARN_WINDOW_TESTS test_platform test_toolkit test_codexui test_structedit test_tageditors test_imageui
    test_collections test_collections_dialogs test_x256edit test_x256_desktop test_sequence_desktop test_terrainedit
    test_terrain_memory test_modelui test_app test_app_dialogedit test_app_pixels test_app_startup process_globals)
set(VARN_WINDOW_PROGRAMS Varn64 toolkit-demo skin_sheet font_sheet close_window settle_window next_frame auto_repeat
    bench_reload bench_text bench_index bench_builders bench_modelview bench_mesh bench_mesh_waits)
# What an option leaves out of some builds (VARN_BENCH, VARN_SANITIZE): not
# stale when it is not built.
set(VARN_OPTIONAL_PROGRAMS dynamic_tls_check bench_codex bench_detail bench_reload bench_text bench_index
    bench_builders bench_modelview bench_mesh bench_mesh_waits)

# Sets out to the libraries that lib may use (empty when it has no row) and
# found to whether it has a row.
function(varn_layer_row lib out found)
  set(${out} "" PARENT_SCOPE)
  set(${found} FALSE PARENT_SCOPE)
  foreach(row ${VARN_LAYERS})
    string(REPLACE ":" ";" parts "${row}")
    list(GET parts 0 name)
    if(name STREQUAL lib)
      string(REGEX REPLACE "^[^:]*:" "" used "${row}")
      string(REPLACE "," ";" used "${used}")
      set(${out} "${used}" PARENT_SCOPE)
      set(${found} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()
