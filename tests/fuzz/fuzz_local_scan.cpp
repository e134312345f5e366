// The local-folder scan over one file of arbitrary bytes in a group folder:
// the header decoder of both layouts and the checks that register a tag.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagGroup.h"
#include "core/Log.h"

namespace {

std::string& Root() {
  static std::string root;
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (Root().empty()) {
    SetLogSink([](int, const std::string&, const std::string&) {});
    std::string pattern = (std::filesystem::temp_directory_path() / "varn-fuzz-scan-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    Root() = pattern + "/local/";
    std::filesystem::create_directories(Root() + GroupFolderName(MakeFourCC("text")));
    std::atexit([] { std::filesystem::remove_all(std::filesystem::path(Root()).parent_path().parent_path()); });
  }
  const std::string file = Root() + GroupFolderName(MakeFourCC("text")) + "/fuzzed";
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  SetLocalFolder(Root());
  PollLocalFolder(1);
  if (IndexedTagCount() > 1) std::abort();
  DropLocalSources();
  ClearLocalWatcher();
  ClearSourcesChanged();
  if (IndexedTagCount() != 0) std::abort();
  return 0;
}
