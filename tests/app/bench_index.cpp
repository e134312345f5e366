// Indexing a large game folder at start-up, timed against its anchors in one
// run. Not a test: it prints figures.
//   bench_index [RUNS [GAMEFOLDER]]   (21 runs; the folder made once in the build tree)
//
// The start-up side is a child forked from this process that does what
// Varn64 does before it opens its windows: it reserves the heap and builds
// the index of the game folder through IndexGameFolder. Its anchors are
// whole processes on the same folder:
//   1. start-up indexing against `varn-codex list`;
//   2. start-up indexing with transparent huge pages off
//      (prctl(PR_SET_THP_DISABLE)) against the plain reader of the headers
//      and tables (codex-bench-baseline), which is given the same setting.
// The sides alternate, each run starting with the other side, so that the
// load of the machine weighs on both alike. Figures are wall-clock times;
// the processor times and the page faults (minor: each a fresh page, or a
// page mapped from the page cache) follow.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <string>
#include <vector>

#include "app/Shell.h"
#include "core/GameFolder.h"
#include "core/LargeHeap.h"
#include "core/PathUtil.h"

namespace {

struct Sample {
  double wall = 0;  // milliseconds
  double cpu = 0;
  double faults = 0;  // minor page faults
};

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Runs child() in a new process (output to /dev/null) and times it.
template <typename F>
Sample Time(bool thpOff, F child) {
  double start = Now();
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    if (thpOff && prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) _exit(126);
    _exit(child());
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_index: a measured process failed\n");
    std::exit(1);
  }
  Sample s;
  s.wall = Now() - start;
  s.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
  s.faults = double(usage.ru_minflt);
  return s;
}

int Exec(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  return 127;
}

// As RunVarn and InitCodex: the heap first, then the index.
int StartupIndex(const std::string& game) {
  ReserveLargeHeap(size_t(64) << 20);
  SetGameFolder(game);
  IndexGameFolder();
  return 0;
}

struct Figures {
  double min, median, max;
};

Figures Summarize(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {v.front(), median, v.back()};
}

template <typename A, typename B>
void Compare(const char* title, int runs, bool thpOff, const char* nameA, A a, const char* nameB, B b) {
  std::vector<double> wall[2], cpu[2], faults[2];
  Time(thpOff, a);  // fills the page cache
  Time(thpOff, b);
  for (int i = 0; i < runs; ++i)
    for (int k = 0; k < 2; ++k) {
      int side = (i + k) % 2;
      Sample s = side == 0 ? Time(thpOff, a) : Time(thpOff, b);
      wall[side].push_back(s.wall);
      cpu[side].push_back(s.cpu);
      faults[side].push_back(s.faults);
    }
  std::printf("%s (%d alternated runs)\n", title, runs);
  const char* names[2] = {nameA, nameB};
  for (int side = 0; side < 2; ++side) {
    Figures w = Summarize(wall[side]), c = Summarize(cpu[side]), f = Summarize(faults[side]);
    std::printf("  %-34s wall min %7.1f  median %7.1f  max %7.1f ms   processor median %7.1f ms   faults median %6.0f\n",
                names[side], w.min, w.median, w.max, c.median, f.median);
  }
  std::printf("  ratio of the medians: wall %.2f   processor %.2f\n", Summarize(wall[0]).median / Summarize(wall[1]).median,
              Summarize(cpu[0]).median / Summarize(cpu[1]).median);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 21;
  if (runs < 1) {
    std::fprintf(stderr, "usage: bench_index [RUNS [GAMEFOLDER]]\n");
    return 2;
  }
  std::string game = argc > 2 ? argv[2] : VARN_BENCH_GAME;
  if (argc <= 2 && access((game + "/.complete").c_str(), F_OK) != 0) {
    std::printf("making the game folder %s\n", game.c_str());
    std::fflush(stdout);
    std::string command = "rm -rf '" + game + "' && '" VARN_BENCH_GAME_TOOL "' '" + game + "' && touch '" + game +
                          "/.complete'";
    if (std::system(command.c_str()) != 0) return 1;
  }
  if (game[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) game = std::string(cwd) + "/" + game;
  }
  NormalizeFolderPath(game);
  // An empty working folder: no res/prefs.txt brings a stored working set.
  std::string work = (std::filesystem::temp_directory_path() / "bench_index.XXXXXX").string();
  if (!mkdtemp(work.data()) || chdir(work.c_str()) != 0) return 1;
  std::printf("game folder: %s\n", game.c_str());

  auto startup = [&] { return StartupIndex(game); };
  auto list = [&] { return Exec({VARN_CODEX_TOOL, "list", game}); };
  auto baseline = [&] { return Exec({VARN_BASELINE_TOOL, game}); };
  Compare("1. start-up indexing against varn-codex list", runs, false, "start-up indexing (Varn64)", startup,
          "varn-codex list", list);
  Compare("2. transparent huge pages off: start-up indexing against the plain reader", runs, true,
          "start-up indexing (Varn64)", startup, "codex-bench-baseline", baseline);
  rmdir(work.c_str());
  return 0;
}
