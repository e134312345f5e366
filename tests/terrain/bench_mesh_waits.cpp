// Times waits a user feels in the terrain editor, in the real window, each
// against an anchor from the same run (brush and open alternate the sides):
//   brush  moving the brush over the terrain of a mesh of 16 x 16 chunks
//          (nothing painted): the frame the editor asks for against a full
//          redraw of the same move;
//   open   opening a mesh of 32 x 32 chunks against one of 8 x 8 chunks (the
//          same hills, colour maps and detail map), each up to its first
//          frame drawn, at the editor's default camera;
//   scan   the frames of a mesh of 32 x 32 chunks seen from 256 camera
//          places over it, each a little above the ground, looking round
//          and slightly down (RUNS frames timed at each, 3 by default, and
//          their median kept): the slowest place against the median one.
// Prints min / median / max of each side and the ratio of the medians (for
// scan: the slowest frame's to the median's) on one line. Run it under X:
//   xvfb-run -a -s "-screen 0 1280x1024x24" BUILD/tests/terrain/bench_mesh_waits [brush|open|scan] [RUNS]
#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
#include "core/LargeHeap.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/TagEdit.h"
#include "tagedit/TagEditorRegistry.h"
#include "terrainui/DtexEdit.h"
#include "terrainui/MeshEdit.h"
#include "toolkit/Render.h"
#include "toolkit/ShellLoop.h"
#include "toolkit/WindowSystem.h"

namespace {

struct Figures {
  std::vector<double> ms;
  double min() const { return *std::min_element(ms.begin(), ms.end()); }
  double max() const { return *std::max_element(ms.begin(), ms.end()); }
  double median() const {
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
};

void PrintLine(const char* what, const Figures& f) {
  std::printf("%-34s min %9.3f  median %9.3f  max %9.3f ms (%zu runs)\n", what, f.min(), f.median(), f.max(),
              f.ms.size());
}

double Since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

MeshEdit* OpenMesh() {
  Tag* tag = FindTag(MakeFourCC("mesh"), MakeFourCC("tmsh"));
  return tag ? dynamic_cast<MeshEdit*>(OpenTagEditor(tag)) : nullptr;
}

void Close(MeshEdit* editor) {
  editor->close();
  FlushDeferredDeletions();
}

// One step of the main loop for the editor alone, a tick after the last so
// that the editor's redraw request is due, then the frame drawn.
double DrawnStep(MeshEdit* editor, bool full) {
  usleep(17000);
  editor->onFrame();
  if (full) RequestFullRedraw();
  glFinish();
  const auto t0 = std::chrono::steady_clock::now();
  RenderFrame();
  glFinish();
  const double ms = Since(t0);
  PresentFrame();
  return ms;
}

int BrushBench(const std::string& root, int runs) {
  if (!meshfixture::WriteMeshGame(root + "/brush", 16, 16, "detail")) return 1;
  SetLocalFolder(root + "/brush/local/");
  MeshEdit* editor = OpenMesh();
  if (!editor || editor->tool() != MeshTool::DetailMap) {
    std::fprintf(stderr, "bench_mesh_waits: the mesh did not open with its detail map\n");
    return 1;
  }
  WindowSystem& ws = TheWindowSystem();
  const Rect client = editor->clientRect();
  const int cx = (client.left + client.right) / 2 - 40, cy = (client.top + client.bottom) / 2 + 40;
  ws.hover = editor;
  Figures partial, whole;
  for (int i = -3; i < 2 * runs; ++i) {
    // Small steps round a circle over the terrain, as a hand moves the mouse.
    const double angle = i * 0.1;
    ws.mouse = Point{cx + static_cast<int>(std::lround(60 * std::cos(angle))),
                     cy + static_cast<int>(std::lround(40 * std::sin(angle)))};
    const bool full = (i & 1) != 0;
    const double ms = DrawnStep(editor, full);
    if (i >= 0) (full ? whole : partial).ms.push_back(ms);
  }
  const TerrainBrush& brush = editor->model().brush();
  if (brush.x < 0 || brush.z < 0) std::printf("warning: the brush ended off the terrain\n");
  std::printf("mesh of 16 x 16 chunks, editor client %d x %d, brush radius %.1f, default camera\n",
              client.right - client.left, client.bottom - client.top, brush.radius);
  PrintLine("brush move, the frame it asks for:", partial);
  PrintLine("brush move, full frame:", whole);
  std::printf("brush move / full frame: %.2fx\n", partial.median() / whole.median());
  Close(editor);
  return 0;
}

int OpenBench(const std::string& root, int runs) {
  const int sides[2] = {8, 32};
  std::string folders[2];
  for (int k = 0; k < 2; ++k) {
    folders[k] = root + "/open" + std::to_string(sides[k]);
    if (!meshfixture::WriteMeshGame(folders[k], sides[k], sides[k], "detail")) return 1;
  }
  Figures open[2];
  int chunks[2][3] = {};
  for (int i = -1; i < runs; ++i) {
    for (int k = 0; k < 2; ++k) {
      SetLocalFolder(folders[k] + "/local/");
      const auto t0 = std::chrono::steady_clock::now();
      MeshEdit* editor = OpenMesh();
      if (!editor) {
        std::fprintf(stderr, "bench_mesh_waits: the mesh of %d x %d chunks did not open\n", sides[k], sides[k]);
        return 1;
      }
      RequestFullRedraw();
      RenderFrame();
      glFinish();
      const double ms = Since(t0);
      PresentFrame();
      if (i >= 0) open[k].ms.push_back(ms);
      for (const auto& chunk : editor->model().chunks()) ++chunks[k][static_cast<int>(chunk->visibility)];
      Close(editor);
    }
  }
  std::printf("meshes of 8 x 8 and 32 x 32 chunks, default camera; chunks drawn: %d and %d partly, %d and %d whole\n",
              chunks[0][1] / (runs + 1), chunks[1][1] / (runs + 1), chunks[0][2] / (runs + 1),
              chunks[1][2] / (runs + 1));
  PrintLine("open 8 x 8 up to its first frame:", open[0]);
  PrintLine("open 32 x 32 up to its first frame:", open[1]);
  std::printf("open 32x32 / open 8x8: %.2fx\n", open[1].median() / open[0].median());
  return 0;
}

int ScanBench(const std::string& root, int runs) {
  if (!meshfixture::WriteMeshGame(root + "/scan", 32, 32, "detail")) return 1;
  SetLocalFolder(root + "/scan/local/");
  MeshEdit* editor = OpenMesh();
  if (!editor || !editor->model().hasDetailMap()) {
    std::fprintf(stderr, "bench_mesh_waits: the mesh of 32 x 32 chunks did not open with its detail map\n");
    return 1;
  }
  const TerrainMesh& mesh = *editor->model().mesh();
  MeshCamera& camera = editor->camera();
  Figures frames;
  int worst = 0;
  const int side = 16;  // places a row and a column
  for (int i = 0; i < side * side; ++i) {
    const float column = (static_cast<float>(i % side) + 0.5f) * static_cast<float>(mesh.vertexColumns) / side;
    const float row = (static_cast<float>(i / side) + 0.5f) * static_cast<float>(mesh.vertexRows) / side;
    camera.x = -column;
    camera.z = row;
    camera.y = mesh.heightAt(column, row) / 512 + 12;
    camera.yaw = static_cast<float>((i * 67) % 360);
    camera.pitch = -12;
    // A first frame makes the chunk textures the place shows; the next are timed.
    RequestFullRedraw();
    RenderFrame();
    glFinish();
    PresentFrame();
    Figures place;
    for (int r = 0; r < runs; ++r) {
      RequestFullRedraw();
      glFinish();
      const auto t0 = std::chrono::steady_clock::now();
      RenderFrame();
      glFinish();
      place.ms.push_back(Since(t0));
      PresentFrame();
    }
    frames.ms.push_back(place.median());
    if (frames.ms.back() >= frames.ms[static_cast<size_t>(worst)]) worst = i;
  }
  std::printf("mesh of 32 x 32 chunks, %d camera places 12 units above the ground, %d frame%s timed at each\n",
              side * side, runs, runs == 1 ? "" : "s");
  std::printf("slowest at place %d (column %d, row %d, yaw %d)\n", worst,
              static_cast<int>((static_cast<float>(worst % side) + 0.5f) * mesh.vertexColumns / side),
              static_cast<int>((static_cast<float>(worst / side) + 0.5f) * mesh.vertexRows / side), (worst * 67) % 360);
  PrintLine("frame over the places:", frames);
  std::printf("worst frame / median frame: %.2fx\n", frames.max() / frames.median());
  Close(editor);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The heap as Varn64 reserves it at start: where page faults are dear,
  // they would otherwise weigh on the large mesh far more than in the program.
  ReserveLargeHeap(size_t(64) << 20);
  const std::string which = argc > 1 ? argv[1] : "";
  if (which != "" && which != "brush" && which != "open" && which != "scan") {
    std::fprintf(stderr, "usage: bench_mesh_waits [brush|open|scan] [RUNS]\n");
    return 2;
  }
  const int given = argc > 2 ? std::max(1, std::atoi(argv[2])) : 0;
  const std::string root = (std::filesystem::temp_directory_path() / "varn-bench-mesh-waits").string();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  std::filesystem::create_directories(root + "/res", ec);
  // The editor keeps its highlight palette in res/ of the working folder.
  if (chdir(root.c_str()) != 0) return 1;

  const int width = 1024, height = 768;
  BenchWindow window;
  if (!window.open("bench_mesh_waits", width, height)) return 1;
  RegisterTagEditors();
  RegisterTerrainEditors();

  int result = 0;
  if (which == "" || which == "brush") result = BrushBench(root, given ? given : 30);
  if (result == 0 && (which == "" || which == "open")) result = OpenBench(root, given ? given : 5);
  if (result == 0 && (which == "" || which == "scan")) result = ScanBench(root, given ? given : 3);

  window.close();
  std::filesystem::remove_all(root, ec);
  return result;
}
