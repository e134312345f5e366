// Fuzzes the tag file reader: header decoding of both layouts, validation of
// a local tag file, and the names made from what it holds.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codex/LocalFolder.h"
#include "codex/TagGroup.h"
#include "codex/TagHeader.h"
#include "codex/TagOperations.h"
#include "core/Log.h"

static void Require(bool condition) {
  if (!condition) std::abort();
}

// Copies the bytes into an anonymous memory file and returns a read stream at its start, or null
// on failure; after fdopen succeeds, fclose also closes the descriptor.
static FILE* StreamOf(const uint8_t* data, size_t size) {
  int fd = memfd_create("tag", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (size && write(fd, data, size) != ssize_t(size)) {
    close(fd);
    return nullptr;
  }
  lseek(fd, 0, SEEK_SET);
  FILE* f = fdopen(fd, "rb");
  if (!f) close(fd);
  return f;
}

// The name stops at the first NUL or at the end of the field, so an unterminated name stays
// bounded.
static void CheckNames(const TagHeader& h) {
  std::string name(h.name, strnlen(h.name, sizeof h.name));
  std::string safe = SafeFileName(name);
  Require(safe.find('/') == std::string::npos && safe.compare(0, 2, "..") != 0 && safe != ".");
  TagHeader sanitised;
  SanitizeTagName(&sanitised, name.c_str());
  Require(std::strchr(sanitised.name, '/') == nullptr && sanitised.name[31] == 0);
  std::string folder = GroupFolderName(h.group);
  // Only group codes that FindTagGroup does not know are checked, since their folder name is built
  // from the raw code.
  if (!FindTagGroup(h.group)) Require(folder.find('/') == std::string::npos && folder.compare(0, 2, "..") != 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static initialiser silences the log once per process, not once per input.
  static bool quiet = [] {
    SetLogSink([](int, const std::string&, const std::string&) {});
    return true;
  }();
  (void)quiet;
  TagHeader h;
  // An accepted header must account for the whole input: a 100-byte input needs a size of 36.
  if (size >= 64 && CheckTagHeader(&h, data, uint32_t(size))) Require(uint64_t(h.size) + 64 == size);

  FILE* f = StreamOf(data, size);
  if (!f) return 0;
  TagHeader two[2];
  if (ReadTagHeaders(two, f, 2) != 0) {
    CheckNames(two[0]);
    CheckNames(two[1]);
  }
  std::rewind(f);
  // A file accepted for the '.256' group leaves the stream just past the 64-byte header.
  if (ValidateTagFile("fuzzed file", f, FindTagGroup(MakeFourCC(".256")), &h)) {
    Require(h.size + uint64_t(64) == size && h.tagId != kNoTagId);
    Require(std::ftell(f) == 64);
    CheckNames(h);
  }
  std::rewind(f);
  if (ValidateTagFile("fuzzed file", f, nullptr, &h)) CheckNames(h);
  std::fclose(f);
  return 0;
}
