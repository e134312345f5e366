// How long a long operation took, for its log: seconds since the stopwatch
// was made, on the steady clock.
#pragma once

#include <chrono>

class Stopwatch {
 public:
  double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
