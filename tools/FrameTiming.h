// Timing of whole frames in the real window, for the benchmarks: each run
// prepares (e.g. requests a redraw), draws one frame between two glFinish
// calls and presents it.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "toolkit/Render.h"
#include "toolkit/ShellLoop.h"

// Fastest, median, mean and slowest of the runs, in milliseconds.
struct FrameTiming {
  double min = 0, median = 0, mean = 0, max = 0;
};

inline FrameTiming TimeFrames(const std::function<void()>& prepare, int runs) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    prepare();
    glFinish();
    const auto t0 = std::chrono::steady_clock::now();
    RenderFrame();
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    PresentFrame();
  }
  FrameTiming t;
  if (ms.empty()) return t;
  for (double v : ms) t.mean += v / runs;
  std::sort(ms.begin(), ms.end());
  t.min = ms.front();
  t.median = ms[ms.size() / 2];
  t.max = ms.back();
  return t;
}
