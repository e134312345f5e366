// The real window of the terrain editor's benchmarks: the window opened, the
// program's font and skin loaded and the window system started as the
// program does, and all of it shut down again.
#pragma once

#include <cstdio>

#include "codex/Archive.h"
#include "platform/Platform.h"
#include "platform/VarnGL.h"
#include "toolkit/FontDrawing.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/WindowSystem.h"
#include "toolkitdata/BitmapFont.h"

struct BenchWindow {
  BitmapFont* font = nullptr;
  SkinPainter* skin = nullptr;

  // False, with a line naming program on standard error, when the window
  // cannot be opened or the font is missing.
  bool open(const char* program, int width, int height) {
    OsInit();
    if (!OsSetWindow(width, height, "Varn mesh benchmark", 0, 0)) {
      std::fprintf(stderr, "%s: cannot open the window\n", program);
      OsTerminate();
      return false;
    }
    VarnGL_Init();
    font = LoadBitmapFont(VARN_RES_DIR "/tessel.varnfont");
    if (!font) {
      std::fprintf(stderr, "%s: no font in %s\n", program, VARN_RES_DIR);
      OsTerminate();
      return false;
    }
    skin = new SkinPainter(VARN_RES_DIR "/texturepack");
    SetDefaultFont(font);
    SetSkinPainter(skin);
    SetPartialRedraw(true);
    InitWindowSystem();
    ResizeScreen(width, height);
    TheWindowSystem().running = true;
    return true;
  }

  // Unloads the tag database and closes the window.
  void close() {
    UnloadCodex();
    ShutdownWindowSystem();
    BitmapFont::destroy(font);
    delete skin;
    OsTerminate();
  }
};
