// Benchmarks of the local-folder scan, the poll after one change, loading a
// game folder of archives, and extraction and building throughput. Each is
// measured against a baseline of plain calls doing the same reading in the
// same run. Not a test: it prints figures.
//   bench_codex [scale]   (scale 1 = the full sizes; 0.1 for a quick run)
// BENCH_LOCAL_ONLY runs the local-folder part alone.
// For profiling: BENCH_PHASES prints phase times, BENCH_SCAN_ONLY repeats the
// local-folder scan, BENCH_LOAD_ONLY the game folder load, BENCH_ARCHIVES_ONLY
// times reading and indexing the archives alone.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveFixture.h"
#include "CodexTestSupport.h"
#include "TagFixture.h"
#include "codex/Archive.h"
#include "codex/ArchiveBuild.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "core/GameFolder.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Elapsed time since the given point, in seconds.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Tag i goes to group i % 10, so every group folder gets a tenth of the files.
const char* kGroups[] = {"text", "scri", "stli", "core", "soun", "unit", "obje", "mons", "proj", "scen"};

std::string GroupFolder(const char* code) { return GroupFolderName(fixture::FourCC(code)); }

// Writes count tag files spread over the ten groups.
void MakeLocalTags(const std::string& local, int count, int bodySize) {
  // Creates every group folder before writing, so no file write meets a missing folder.
  for (const char* g : kGroups) fs::create_directories(local + GroupFolder(g));
  std::string body(bodySize, 'b');
  for (int i = 0; i < count; ++i) {
    const char* g = kGroups[i % 10];
    fixture::TagFields f;
    char name[32];
    // Six zero-padded digits make the first file "tag 000000", the name the poll benchmark
    // rewrites.
    std::snprintf(name, sizeof name, "tag %06d", i);
    f.name = name;
    f.group = fixture::FourCC(g);
    // Each file gets its own id, so no two local tags collide.
    f.tagId = 0x10000000u + uint32_t(i);
    fixture::WriteFile(local + GroupFolder(g) + "/" + name, fixture::CurrentTagFile(f, fixture::Text(body)));
  }
}

// Baseline: list each group folder and read every file's 64-byte header.
double BaselineScan(const std::string& local) {
  auto start = Clock::now();
  size_t headers = 0;
  for (const char* g : kGroups) {
    std::string folder = local + GroupFolder(g) + "/";
    DIR* d = opendir(folder.c_str());
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      // Skips ".", ".." and any other name starting with a dot.
      if (e->d_name[0] == '.') continue;
      int fd = open((folder + e->d_name).c_str(), O_RDONLY);
      char h[64];
      if (fd >= 0 && read(fd, h, 64) == 64) ++headers;
      if (fd >= 0) close(fd);
    }
    closedir(d);
  }
  return Seconds(start);
}

// Times only SetLocalFolder. Dropping the sources and the watcher afterwards makes the next call
// scan from scratch.
double CodexScan(const std::string& local) {
  auto start = Clock::now();
  SetLocalFolder(local);
  double t = Seconds(start);
  DropLocalSources();
  ClearLocalWatcher();
  return t;
}

// Polls after one rewritten file each, with the local folder set once:
// the mean time of one poll, and the examinations (listings plus single
// entries looked at) of the last one.
double PollAfterOneChange(const std::string& local, int polls, uint64_t* examined) {
  // The folder is set once, so every timed poll has to find a single change rather than rescan
  // everything.
  SetLocalFolder(local);
  std::string path = local + GroupFolder("text") + "/tag 000000";
  fixture::Bytes bytes = fixture::ReadFile(path);
  double total = 0;
  for (int i = 0; i < polls; ++i) {
    // Appending a byte each time makes the file differ from its state at the previous poll.
    bytes.push_back('x');
    fixture::WriteFile(path, bytes);
    // The watcher's counter is cumulative, so the count for one poll is the difference; only the
    // last poll's count is reported.
    uint64_t before = LocalWatcher().examinations();
    auto start = Clock::now();
    PollLocalFolder(1);
    total += Seconds(start);
    *examined = LocalWatcher().examinations() - before;
  }
  DropLocalSources();
  ClearLocalWatcher();
  return total / polls;
}

void LocalFolderBenchmark(const std::string& root, double scale) {
  // 20000 files at scale 1, and never fewer than 100.
  int files = std::max(100, int(20000 * scale));
  std::string local = root + "local/";
  MakeLocalTags(local, files, 200);
  // For profiling: three rounds of baseline, a bare watcher listing and a full scan, then the
  // program exits.
  if (std::getenv("BENCH_PHASES") && !std::getenv("BENCH_LOAD_ONLY")) {
    for (int round = 0; round < 3; ++round) {
      double base = BaselineScan(local);
      auto start = Clock::now();
      {
        // The watcher is destroyed at the end of the block, inside the timed span.
        FolderWatcher w;
        for (const char* g : kGroups) w.add(local + GroupFolder(g), nullptr, true);
        // The callback ignores every entry, so this measures listing alone.
        w.poll([](FolderWatcher*, int32_t, void*, WatchedFolder*, FolderEntry*) {}, nullptr);
      }
      double watch = Seconds(start);
      double scan = CodexScan(local);
      std::printf("baseline %.1f ms, watcher listing only %.1f ms, full scan %.1f ms\n", base * 1e3, watch * 1e3,
                  scan * 1e3);
    }
    std::exit(0);
  }
  // Repeats the scan 200 times for a profiler, prints nothing and exits.
  if (std::getenv("BENCH_SCAN_ONLY")) {
    for (int i = 0; i < 200; ++i) CodexScan(local);
    std::exit(0);
  }
  // Interleaved and best of seven, so that load from other processes
  // weighs on both sides alike.
  double base = 1e9, scan = 1e9;
  for (int i = 0; i < 7; ++i) {
    base = std::min(base, BaselineScan(local));
    scan = std::min(scan, CodexScan(local));
  }
  std::printf("local folder, %d files in 10 groups: first scan %.1f ms, baseline %.1f ms, ratio %.2f\n", files,
              scan * 1e3, base * 1e3, scan / base);

  // One poll after one change, at three folder sizes: the cost must not
  // follow the number of files.
  struct Size {
    std::string folder;
    int files;
  };
  std::vector<Size> sizes = {{local, files}};
  // Folders with a tenth and a hundredth of the files, at least 10 each, show whether poll cost
  // grows with folder size.
  for (int divisor : {10, 100}) {
    Size s{root + "small" + std::to_string(divisor) + "/", std::max(10, files / divisor)};
    MakeLocalTags(s.folder, s.files, 200);
    sizes.push_back(s);
  }
  std::printf("one poll after one change (mean of 1000):");
  for (const Size& s : sizes) {
    uint64_t examined = 0;
    // Each size is set up, polled 1000 times and torn down before the next.
    double mean = PollAfterOneChange(s.folder, 1000, &examined);
    std::printf(" %.3f ms with %d files (%llu examined);", mean * 1e3, s.files, (unsigned long long)examined);
  }
  std::printf("\n");
}

// Baseline: open each archive, read its header and tables, and each local header.
struct GameBaseline {
  // Reads each archive's 128-byte header, takes the entry count from bytes 102–103 and the mesh
  // count from 100–101 as big-endian words, and reads the entry table at 128 + 112 × meshes.
  static double Run(const std::string& game) {
    auto start = Clock::now();
    for (const char* sub : {"tags/", "plugins/"}) {
      std::vector<std::string> names;
      DIR* d = opendir((game + sub).c_str());
      if (!d) continue;
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(game + sub + e->d_name);
      closedir(d);
      for (const std::string& p : names) {
        int fd = open(p.c_str(), O_RDONLY);
        uint8_t h[128];
        // A file shorter than 128 bytes has its header skipped, and its table is not read.
        if (read(fd, h, 128) == 128) {
          uint32_t count = (uint32_t(h[102]) << 8) | h[103];
          uint32_t meshes = (uint32_t(h[100]) << 8) | h[101];
          std::vector<uint8_t> table(size_t(count) * 64);
          if (pread(fd, table.data(), table.size(), 128 + 112 * meshes) < 0) std::abort();
        }
        close(fd);
      }
    }
    double tables = Seconds(start);
    // Adds the same local-folder header scan that the codex load also performs.
    double local = BaselineScan(game + "local/");
    if (std::getenv("BENCH_PHASES")) std::printf("  baseline: tables %.1f ms, local %.1f ms\n", tables * 1e3, local * 1e3);
    return tables + local;
  }
};

// Loads the archives of each subfolder in sorted path order, sets the local folder and applies the
// default working set, then unloads so the next run starts empty; the returned time excludes the
// unload.
double LoadGame(const std::string& game) {
  auto start = Clock::now();
  for (const char* sub : {"tags/", "plugins/"}) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(game + sub)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    for (const std::string& p : names) LoadArchive(p.c_str());
  }
  double archives = Seconds(start);
  SetLocalFolder(game + "local/");
  double local = Seconds(start) - archives;
  ApplyDefaultWorkingSet();
  double t = Seconds(start);
  if (std::getenv("BENCH_PHASES")) std::printf("  archives %.1f ms, local folder %.1f ms, working set %.1f ms\n", archives * 1e3, local * 1e3, (t - archives - local) * 1e3);
  UnloadCodex();
  return t;
}

void ArchiveBenchmark(const std::string& root, double scale) {
  // 40 archives of 2000 tags and 5000 local tags at scale 1, with floors of 20 and 50.
  int archives = 40, perArchive = std::max(20, int(2000 * scale)), locals = std::max(50, int(5000 * scale));
  std::string game = root + "game/";
  fs::create_directories(game + "tags");
  fs::create_directories(game + "plugins");
  for (int a = 0; a < archives; ++a) {
    std::vector<fixture::ArchiveEntry> entries(perArchive);
    for (int i = 0; i < perArchive; ++i) {
      fixture::ArchiveEntry& e = entries[i];
      char name[32];
      std::snprintf(name, sizeof name, "a%02d tag %05d", a, i);
      e.fields.name = name;
      e.fields.group = fixture::FourCC(kGroups[i % 10]);
      // Ids repeat across archives: a = 0 and a = 5 both give 0x20000000 for i = 0.
      e.fields.tagId = 0x20000000u + uint32_t(i * 7 + a % 5);
      // 1000-byte bodies filled with the low byte of i.
      e.body = fixture::Bytes(1000, uint8_t(i));
    }
    fixture::ArchiveFields f;
    // Archives 0–9 are Foundation, 10–19 Patch, 20–29 add-ons and 30–39 plugins; the first 20 go
    // in tags/, the rest in plugins/.
    f.type = a < 10 ? kArchiveFoundation : a < 20 ? kArchivePatch : a < 30 ? kArchiveAddOn : kArchivePlugin;
    f.version = uint16_t(a);
    char name[32];
    std::snprintf(name, sizeof name, "archive%02d.dat", a);
    fixture::WriteFile(game + (a < 20 ? "tags/" : "plugins/") + name, fixture::CurrentArchive(f, {}, entries));
  }
  MakeLocalTags(game + "local/", locals, 200);
  // Times reading alone (ReadArchiveFile, deleted at once), then loading against the table
  // baseline. BENCH_REPEAT sets the number of rounds, 15 by default; the program exits afterwards.
  if (std::getenv("BENCH_ARCHIVES_ONLY")) {
    double bestRead = 1e9;
    for (int i = 0; i < 15; ++i) {
      auto start = Clock::now();
      for (const char* sub : {"tags/", "plugins/"})
        for (const auto& e : fs::directory_iterator(game + sub)) delete ReadArchiveFile(e.path().c_str());
      bestRead = std::min(bestRead, Seconds(start));
    }
    std::printf("reading the archives without indexing: %.2f ms\n", bestRead * 1e3);
    double best = 1e9, bestTables = 1e9;
    int repeat = std::getenv("BENCH_REPEAT") ? std::atoi(std::getenv("BENCH_REPEAT")) : 15;
    for (int i = 0; i < repeat; ++i) {
      auto start = Clock::now();
      for (const char* sub : {"tags/", "plugins/"}) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(game + sub)) names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        for (const std::string& p : names) LoadArchive(p.c_str());
      }
      best = std::min(best, Seconds(start));
      UnloadCodex();
      start = Clock::now();
      GameBaseline::Run(game);
      bestTables = std::min(bestTables, Seconds(start));
    }
    std::printf("archives only: %.2f ms (baseline with local headers %.2f ms)\n", best * 1e3, bestTables * 1e3);
    std::exit(0);
  }
  // Repeats baseline and load, 40 times, or 3 with BENCH_PHASES, for a profiler, then exits.
  if (std::getenv("BENCH_LOAD_ONLY")) {
    for (int i = 0; i < (std::getenv("BENCH_PHASES") ? 3 : 40); ++i) {
      GameBaseline::Run(game);
      LoadGame(game);
    }
    std::exit(0);
  }
  // The best of four baseline runs and three loads.
  double base = GameBaseline::Run(game), load = 1e9;
  for (int i = 0; i < 3; ++i) {
    base = std::min(base, GameBaseline::Run(game));
    load = std::min(load, LoadGame(game));
  }
  std::printf("game folder, %d archives x %d tags + %d local tags: load %.1f ms, baseline %.1f ms, ratio %.2f\n",
              archives, perArchive, locals, load * 1e3, base * 1e3, load / base);

  // Extraction and building against cp of the same bytes, best of three
  // runs each into fresh folders.
  SetGameFolder(game);
  // archive39 is a plugin; its file size is the byte count for both throughput figures.
  Archive* archive = LoadArchive((game + "plugins/archive39.dat").c_str());
  uint64_t bytes = fs::file_size(game + "plugins/archive39.dat");
  std::string out = root + "extracted/";
  double extract = 1e9, cp = 1e9;
  for (int run = 0; run < 3; ++run) {
    std::string target = root + "extracted" + std::to_string(run) + "/";
    auto start = Clock::now();
    // Each run extracts into a new folder, and cp then copies exactly those files.
    ExtractArchive(archive, target);
    extract = std::min(extract, Seconds(start));
    start = Clock::now();
    std::string cmd = "cp -r '" + target + "' '" + root + "copied" + std::to_string(run) + "'";
    if (std::system(cmd.c_str()) != 0) std::abort();
    cp = std::min(cp, Seconds(start));
  }
  UnloadCodex();
  // The first run's extraction becomes the local folder that the build reads from.
  fs::rename(root + "extracted0/", out);
  std::printf("extraction: %.1f MB/s, cp of the extracted files %.1f MB/s, ratio %.2f\n", bytes / extract / 1e6,
              bytes / cp / 1e6, cp / extract);

  std::string game2 = root + "game2/";
  fs::create_directories(game2);
  fs::rename(out, game2 + "local");
  SetGameFolder(game2);
  SetLocalFolder(game2 + "local/");
  double build = 1e9, cpSources = 1e9;
  for (int run = 0; run < 3; ++run) {
    std::vector<Tag*> tags;
    // The tags are listed afresh for each build run.
    ListLocalTags(&tags);
    auto start = Clock::now();
    // Each run builds a plugin archive under a new name; any failure aborts the benchmark.
    if (!BuildArchive(&tags, kArchivePlugin, ("rebuilt" + std::to_string(run) + ".dat").c_str(), "", 1, 0))
      std::abort();
    build = std::min(build, Seconds(start));
    // The same files: the tag files the archive is built from.
    start = Clock::now();
    std::string cmd = "cp -r '" + game2 + "local' '" + root + "copiedsources" + std::to_string(run) + "'";
    if (std::system(cmd.c_str()) != 0) std::abort();
    cpSources = std::min(cpSources, Seconds(start));
  }
  UnloadCodex();
  // Build throughput is measured against the size of the original archive.
  std::printf("building: %.1f MB/s, cp of the source tag files %.1f MB/s, ratio %.2f\n", bytes / build / 1e6,
              bytes / cpSources / 1e6, cpSources / build);
}

}  // namespace

int main(int argc, char** argv) {
  // atof gives 0 for text that is not a number, and the sizes then fall to their floors.
  double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
  // Discards every log message, so log output is not timed.
  SetLogSink([](int, const std::string&, const std::string&) {});
  TempFolder temp;
  // BENCH_LOAD_ONLY skips the local-folder part, and BENCH_LOCAL_ONLY skips the archive part.
  if (!std::getenv("BENCH_LOAD_ONLY")) LocalFolderBenchmark(temp.path(), scale);
  if (!std::getenv("BENCH_LOCAL_ONLY")) ArchiveBenchmark(temp.path(), scale);
  return 0;
}
