// Times the terrain editor's frame in the real window: a mesh of 16 x 16
// chunks (hills, shaded colour maps, detail textures and a detail map) at the
// editor's default camera, drawn with and without the detail-texture pass,
// against the frame of an empty window of the same frame, all in one run.
// Prints min / median / max of each kind, the cells drawn and the ratios of
// the frames to the empty window's. Run it under X:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build-bench/tests/terrain/bench_mesh [RUNS]
#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "MeshGame.h"
#include "codex/Archive.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/TagEdit.h"
#include "tagedit/TagEditorRegistry.h"
#include "terrainui/DtexEdit.h"
#include "terrainui/MeshEdit.h"
#include "toolkit/Render.h"
#include "toolkit/ShellLoop.h"
#include "toolkit/WindowSystem.h"
#include "tools/FrameTiming.h"

namespace {

// Full redraws of the screen.
FrameTiming TimeFullFrames(int runs) {
  return TimeFrames([] { RequestFullRedraw(); }, runs);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  const std::string root = (std::filesystem::temp_directory_path() / "varn-bench-mesh").string();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  std::filesystem::create_directories(root + "/res", ec);
  if (!meshfixture::WriteMeshGame(root + "/game", 16, 16, "detail")) {
    std::fprintf(stderr, "bench_mesh: cannot write the game folder\n");
    return 1;
  }
  // The editor keeps its highlight palette in res/ of the working folder.
  if (chdir(root.c_str()) != 0) return 1;

  const int width = 1024, height = 768;
  BenchWindow window;
  if (!window.open("bench_mesh", width, height)) return 1;

  SetLocalFolder(root + "/game/local/");
  PollLocalFolder(1);
  RegisterTagEditors();
  RegisterTerrainEditors();
  Tag* tag = FindTag(MakeFourCC("mesh"), MakeFourCC("tmsh"));
  const auto t0 = std::chrono::steady_clock::now();
  MeshEdit* editor = tag ? dynamic_cast<MeshEdit*>(OpenTagEditor(tag)) : nullptr;
  const double loadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (!editor) {
    std::fprintf(stderr, "bench_mesh: the mesh did not open\n");
    return 1;
  }
  TimeFullFrames(3);  // textures made, caches warm
  const FrameTiming detail = TimeFullFrames(runs);
  const int cells = editor->cellsRendered();
  const std::string info = editor->infoText();
  MeshViewSwitches switches = editor->view();
  switches.detailTextures = false;
  editor->setView(switches);
  const FrameTiming plain = TimeFullFrames(runs);
  const Rect frame = editor->frameRect();
  editor->close();
  FlushDeferredDeletions();

  Window* empty = new Window(kWinEditorStyle | kWinVisible, nullptr);
  empty->setText("Empty");
  empty->setRect(&frame);
  TimeFullFrames(3);
  const FrameTiming blank = TimeFullFrames(runs);

  std::printf("mesh of 16 x 16 chunks (512 x 512 vertices), editor frame %d x %d, default camera\n",
              frame.right - frame.left, frame.bottom - frame.top);
  std::printf("%s", info.substr(0, info.find("Wireframe")).c_str());
  std::printf("load (mesh, colour map of 512 bitmaps, detail map; no chunk texture, each is made when its chunk is "
              "first drawn): %.1f ms\n",
              loadMs);
  auto line = [runs](const char* what, const FrameTiming& t) {
    std::printf("%-32s min %8.3f  median %8.3f  max %8.3f ms (%d runs), drawing thread %8.3f ms\n", what, t.min,
                t.median, t.max, runs, t.threadMedian);
  };
  line("frame with detail textures:", detail);
  line("frame with the colour map only:", plain);
  line("frame of an empty window:", blank);
  std::printf("%d cells drawn\n", cells);
  std::printf("detail frame / empty window:    min %.2f  median %.2f  max %.2f\n", detail.min / blank.min,
              detail.median / blank.median, detail.max / blank.max);
  std::printf("colour-map frame / empty window: min %.2f  median %.2f  max %.2f\n", plain.min / blank.min,
              plain.median / blank.median, plain.max / blank.max);
  empty->close();
  FlushDeferredDeletions();
  window.close();
  std::filesystem::remove_all(root, ec);
  return 0;
}
