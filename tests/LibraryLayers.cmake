# What each library may use: one row per library, "library:used,used,...",
# the table of the README's Layout section. link_layers checks every library
# against it by what it links, include_layers by what its files include. A
# row for a library that is not built is skipped; a built library without a
# row fails both checks.
set(VARN_LAYERS
  "core:"
  "platform:core"
  "toolkitdata:core"
  "toolkit:toolkitdata,platform,core"
  "codex:core"
  "codex_windows:codex,toolkit,toolkitdata,platform,core"
  "tagdata:codex,core"
  "tagedit:tagdata,codex,toolkit,toolkitdata,platform,core"
  "images:codex,core"
  "imageui:images,toolkit,toolkitdata,platform,codex,core"
  "collectiondata:images,codex,core"
  "collections:collectiondata,tagedit,tagdata,imageui,images,codex_windows,toolkit,toolkitdata,codex,platform,core"
  "terrain:images,codex,core"
  "terrainui:terrain,collections,collectiondata,tagedit,tagdata,imageui,images,codex_windows,toolkit,toolkitdata,codex,platform,core"
  "models:images,codex,core"
  "modelui:models,terrainui,terrain,collections,collectiondata,tagedit,tagdata,imageui,images,codex_windows,toolkit,toolkitdata,codex,platform,core"
  "app:modelui,models,terrainui,terrain,collections,collectiondata,tagedit,tagdata,imageui,images,codex_windows,toolkit,toolkitdata,codex,platform,core"
)

# The data libraries: they draw nothing, ask nobody and link no window
# system. Fuzz targets and the data libraries' own tests link only these.
set(VARN_DATA_LIBS core toolkitdata codex tagdata images collectiondata terrain models)
set(VARN_DATA_TESTS test_core test_codex test_tagdata test_images test_collectiondata test_terrain test_models)
# The other test binaries: they test windows, on the toolkit's headless
# window system or in the real program.
set(VARN_WINDOW_TESTS test_platform test_toolkit test_codex_windows test_structedit test_tageditors test_imageui
    test_collections test_collections_dialogs test_x256edit test_x256_desktop test_sequence_desktop test_terrainedit
    test_terrain_memory test_modelui test_app test_app_dialogedit test_app_pixels test_app_startup)
# Programs that link the data libraries alone.
set(VARN_DATA_PROGRAMS varn-demo-game varn-codex make_fuzz_seeds)

# Only libraries that may use platform link the window system (GL, GLFW,
# GTK, X11): targets whose lower-case names match this, however they are
# spelled (OpenGL::GL, glfw, GL, -lX11, /usr/lib/.../libGLU.so).
set(VARN_WINDOW_SYSTEM_REGEX
    "^(opengl::.*|x11::.*|.*glfw.*|.*gtk.*|.*gdk.*|.*x11.*|(.*/)?(-l)?(lib)?(gl|glu|glx|egl|opengl|xext|xi|xrandr|xcursor|xinerama|xxf86vm|xdamage|xfixes)([.](so|a).*)?)$")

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
