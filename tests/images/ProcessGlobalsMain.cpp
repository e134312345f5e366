// The process-wide objects as a process sees them: empty at the first line of
// main, filled by start-up, and released after main returns without any of
// them needing another. Run once touching them in their start-up order and
// once in the reverse order, so that either order of destruction is checked
// (AddressSanitizer reports a destructor that uses a released object, and
// LeakSanitizer what is never freed).
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "codex/Archive.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "core/Prefs.h"
#include "core/WorkingFolder.h"
#include "imageui/FileChooser.h"
#include "tagdata/StructRegistry.h"
#include "tagdata/XmlDefinitions.h"
#include "toolkit/RegionList.h"
#include "toolkit/WindowSystem.h"

namespace {

int g_failures = 0;

void Expect(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "FAILED: %s\n", what);
    ++g_failures;
  }
}

void Listener(void*, Archive*, Tag*, int32_t) {}

}  // namespace

int main(int argc, char** argv) {
  // As the first line of main finds them.
  int32_t anyInt = 0;
  Expect(!GetPrefInt("ShowSplash", &anyInt), "the preferences start empty");
  Expect(GlobalPrefStore().entries().empty(), "no preference entries");
  Expect(XmlDefinitionCount() == 0, "no definition roots");
  Expect(FindStructEditLayout("anything") == nullptr, "no editor layouts");
  Expect(StructEditLayoutCount() == 0, "layout list empty");
  Expect(WorkingFolderDepth() <= 1, "working-folder stack holds at most the start folder");
  Expect(IndexedTagCount() == 0, "Codex index empty");
  Expect(CodexArchives().empty(), "archive list empty");
  Expect(GetLocalFolderPath() == "local", "the local folder is \"local\" until start-up names one");
  Expect(TheWindowSystem().layer0 == nullptr, "window system not started");

  std::string scratch = (std::filesystem::temp_directory_path() / "varn_globals_XXXXXX").string();
  Expect(mkdtemp(scratch.data()) != nullptr, "scratch folder");
  const std::string folder = scratch;

  // Start-up fills each of them.
  std::vector<std::function<void()>> fill = {
      [] { SetPrefInt("ShowSplash", 1); SetPrefString("VyrmPath", "."); },
      [&] { PushAndChangeFolder(folder); PushCurrentFolder(); },
      [] { GetOrCreateTag(0x636F7265, 0x41424344); },
      [] { CodexArchives().reserve(4); SetCodexListener(Listener, nullptr, true); },
      [&] { SetLocalFolder(folder); PollLocalFolder(1); },
      [] { Expect(GetFileKindEntry(5) && GetFileKindEntry(5)->filters.length == 3, "image filters"); },
      [] { Rect r = {0, 0, 100, 100}, visible; RegionSubtract(&r, &visible, false); },
      [] { (void)GetStructRegistry(); },
      [] { (void)TheWindowSystem(); },
  };
  bool reverse = argc > 1 && std::strcmp(argv[1], "reverse") == 0;
  if (reverse)
    for (size_t i = fill.size(); i-- > 0;) fill[i]();
  else
    for (auto& f : fill) f();

  Expect(GetPrefInt("ShowSplash", &anyInt) && anyInt == 1, "a preference set");
  Expect(FindTagAny(0x636F7265, 0x41424344) != nullptr, "a tag indexed");
  PopFolder();
  PopFolder();
  // The shut-down that main runs before it returns: the Codex's tags are
  // freed by unloading it; what stays is released by the objects themselves.
  UnloadCodex();
  rmdir(folder.c_str());
  if (g_failures) return 1;
  std::printf("process globals: 1 passed, 0 failed\n");
  return 0;
}
