// Benchmark of the model view's frame work at the most triangles a geometry
// holds (32,767): projecting the vertices and building the depth-sorted
// draw list, against the same frame with the list built by insertion (the
// former way) in the same run. Not a test: it prints figures.
//   bench_modelview [frames]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "modelui/ModelView.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kTriangles = 32767;
const int kViewport[4] = {0, 0, 800, 600};

// Triangles scattered through a cube, three vertices each.
void MakeMesh(TexturedMesh* mesh) {
  std::mt19937 random(1);
  std::uniform_real_distribution<float> where(-10.0f, 10.0f);
  for (uint32_t i = 0; i < kTriangles; ++i) {
    const float x = where(random), y = where(random), z = where(random);
    const float corners[3][3] = {{x, y, z}, {x + 0.3f, y, z + 0.1f}, {x, y + 0.3f, z - 0.1f}};
    MeshTriangle t = {};
    t.owner = mesh;
    for (int k = 0; k < 3; ++k) {
      MeshVertex v = {};
      for (int a = 0; a < 3; ++a) v.position[a] = corners[k][a];
      t.corners[k].vertexIndex = static_cast<int32_t>(mesh->vertices.length);
      mesh->vertices.append(v);
    }
    mesh->triangles.append(t);
  }
}

// The list built the former way: each triangle inserted before the first
// listed one of smaller depth.
void InsertionDrawList(ModelView& view, TexturedMesh& mesh) {
  view.firstDrawn = view.lastDrawn = nullptr;
  for (MeshTriangle& t : mesh.triangles) {
    MeshTriangle* at = view.firstDrawn;
    while (at && !(at->depth < t.depth)) at = at->drawNext;
    t.drawNext = at;
    t.drawPrev = at ? at->drawPrev : view.lastDrawn;
    if (t.drawPrev) t.drawPrev->drawNext = &t;
    else view.firstDrawn = &t;
    if (at) at->drawPrev = &t;
    else view.lastDrawn = &t;
  }
}

template <class Build>
double FrameSeconds(ModelView& view, int frames, Build build) {
  const auto start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    view.setRotation(0.01f * i, 0.3f, 0);  // a drag: every frame from another angle
    view.setupCameraFor(kViewport, 600);
    build();
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  TexturedMesh mesh;
  MakeMesh(&mesh);
  ModelView view(nullptr);
  view.addMesh(&mesh);
  view.setDistance(40);
  view.farPlane = 200;
  const double sorted = FrameSeconds(view, frames, [&] { view.buildDrawList(); });
  const MeshTriangle* sortedFirst = view.firstDrawn;
  const double inserted = FrameSeconds(view, frames, [&] { InsertionDrawList(view, mesh); });
  const bool same = sortedFirst == view.firstDrawn;
  std::printf("model view frame, %u triangles, %d frames each\n", kTriangles, frames);
  std::printf("  insertion (before): %9.3f ms per frame\n", inserted * 1000);
  std::printf("  stable sort (now):  %9.3f ms per frame\n", sorted * 1000);
  std::printf("  ratio:              %9.1f x faster%s\n", inserted / sorted, same ? "" : "  (orders differ!)");
  return same ? 0 : 1;
}
