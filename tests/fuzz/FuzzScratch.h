// A scratch file for fuzz targets whose reader or writer wants a path:
// made once per process in the temporary folder (TMPDIR: the test's own
// folder in the build tree when CTest runs the corpus; point it at /dev/shm
// for long fuzzing runs) and removed at exit. Nothing is ever written to a
// fixed path of the system.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& FuzzScratchFile() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "varn-fuzz-XXXXXX").string();
    int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    return pattern;
  }();
  static const bool removedAtExit = std::atexit([] { std::remove(path.c_str()); }) == 0;
  (void)removedAtExit;
  return path;
}
