// Replays fuzz inputs without libFuzzer: each argument is a file or a folder
// of files, and every file is fed once to LLVMFuzzerTestOneInput.
//
// Each input runs under the limits the fuzzers run with, so that an input
// that costs far too much fails the suite although it does not crash: 10 s
// of processor time per input, no single allocation over 256 MiB (watched
// under AddressSanitizer), and no more than 256 MiB of memory newly touched.
// The time is the process's own (ITIMER_PROF: user and system time), not the
// clock's: the suite runs with every core busy, where an input that costs
// 3 s may take well over 10 s of the clock. (An input that waits instead of
// computing is stopped by the test's own timeout.)
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "AllocationWatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr unsigned kSecondsPerInput = 10;
constexpr size_t kMaxAllocation = size_t(256) << 20;
constexpr long kMaxNewResidentKiB = 256L << 10;

char g_current[4096];

void OnTimeUp(int) {
  const char text[] = "input took longer than the limit: ";
  (void)!write(2, text, sizeof text - 1);
  (void)!write(2, g_current, strnlen(g_current, sizeof g_current));
  (void)!write(2, "\n", 1);
  _exit(1);
}

// Arms (or with 0 stops) the processor-time timer; it fires once.
void SetTimer(unsigned seconds) {
  itimerval timer{};
  timer.it_value.tv_sec = static_cast<time_t>(seconds);
  setitimer(ITIMER_PROF, &timer, nullptr);
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int RunFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::snprintf(g_current, sizeof g_current, "%s", path.c_str());
  const long peakBefore = PeakResidentKiB();
  allocation_watch::reset();
  SetTimer(kSecondsPerInput);
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  SetTimer(0);
  int failures = 0;
  if (allocation_watch::largest() > kMaxAllocation) {
    std::fprintf(stderr, "%s: one allocation of %zu bytes\n", path.c_str(), allocation_watch::largest());
    ++failures;
  }
  if (PeakResidentKiB() - peakBefore > kMaxNewResidentKiB) {
    std::fprintf(stderr, "%s: memory grew by %ld KiB\n", path.c_str(), PeakResidentKiB() - peakBefore);
    ++failures;
  }
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPROF, OnTimeUp);
  allocation_watch::available();
  int failures = 0, files = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path arg(argv[i]);
    if (std::filesystem::is_directory(arg)) {
      std::vector<std::filesystem::path> paths;
      for (const auto& entry : std::filesystem::directory_iterator(arg))
        if (entry.is_regular_file()) paths.push_back(entry.path());
      std::sort(paths.begin(), paths.end());
      for (const auto& p : paths) { failures += RunFile(p); ++files; }
    } else {
      failures += RunFile(arg);
      ++files;
    }
  }
  std::printf("replayed %d inputs\n", files);
  if (files == 0) std::fprintf(stderr, "no inputs to replay\n");  // an empty corpus proves nothing
  return failures || files == 0 ? 1 : 0;
}
