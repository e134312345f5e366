// Timing of whole frames in the real window, for the benchmarks: each run
// prepares (e.g. requests a redraw), draws one frame between two glFinish
// calls and presents it.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

#include "toolkit/Render.h"
#include "toolkit/ShellLoop.h"

// Fastest, median, mean and slowest of the runs, in milliseconds, and the
// median processor time of the calling (drawing) thread, which leaves out
// what the driver's own threads do.
struct FrameTiming {
  double min = 0, median = 0, mean = 0, max = 0;
  double threadMedian = 0;
};

inline double ThreadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline FrameTiming TimeFrames(const std::function<void()>& prepare, int runs) {
  std::vector<double> ms, thread;
  for (int i = 0; i < runs; ++i) {
    prepare();
    glFinish();
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadMilliseconds();
    RenderFrame();
    glFinish();
    thread.push_back(ThreadMilliseconds() - c0);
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
  std::sort(thread.begin(), thread.end());
  t.threadMedian = thread[thread.size() / 2];
  return t;
}
