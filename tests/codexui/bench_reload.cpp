// Tools > Reload Local Folder after many new local tags, with the archive
// browser's group of those tags expanded and collapsed: the wall-clock time
// of the poll that adds their rows (min / median / max of each), then the
// ratio of the medians on one line. The browser runs on the headless window
// system of the toolkit tests; the tags are made fresh for every run.
//
//   bench_reload [RUNS [TAGS]]     (defaults 21 runs, 3000 tags)
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../toolkit/WidgetTestFont.h"
#include "../codex/TagFixture.h"
#include "codexui/ArchiveBrowser.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagGroup.h"
#include "codexui/TagTreeGroup.h"
#include "toolkit/ListWindow.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/Render.h"
#include "toolkit/Window.h"
#include "toolkit/WindowSystem.h"

namespace fs = std::filesystem;

namespace {

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

TagEdit* NoEditor(Tag*) { return nullptr; }

// One reload of tags new text tags into a browser whose text group holds one
// row, expanded or collapsed; seconds.
double TimeReload(const std::string& root, int tags, bool expanded) {
  const uint32_t text = fixture::FourCC("text");
  const std::string local = root + "local/";
  fs::remove_all(root);
  fixture::WriteLocalTag(local + "text", "First", text, fixture::FourCC("0000"), "first");
  SetLocalFolder(local);
  OpenArchiveBrowser();
  ArchiveBrowser* browser = ArchiveBrowser::instance();
  TagTreeGroup* group = browser->findGroup(text);
  if (!group) {
    std::fprintf(stderr, "no text group in the browser\n");
    std::exit(1);
  }
  if (expanded) browser->tagTree()->expandItem(group->row);
  else browser->tagTree()->collapseItem(group->row);
  // Names in an order the sort has to change.
  for (int i = 0; i < tags; ++i) {
    const int n = int((uint64_t(i) * 7919) % uint64_t(tags));
    char name[32], id[5];
    std::snprintf(name, sizeof name, "Tag %05d", n);
    std::snprintf(id, sizeof id, "%c%03d", char('a' + n / 1000 % 26), n % 1000);
    fixture::WriteLocalTag(local + "text", name, text, fixture::FourCC(id), "body");
  }
  const double start = Now();
  PollLocalFolder(1);  // Tools > Reload Local Folder
  const double took = Now() - start;
  if (browser->findGroup(text)->row->childCount != uint32_t(tags) + 1) {
    std::fprintf(stderr, "the group holds %u rows, not %d\n", browser->findGroup(text)->row->childCount, tags + 1);
    std::exit(1);
  }
  CloseArchiveBrowser();
  FlushDeferredDeletions();
  DropLocalSources();
  ClearLocalWatcher();
  return took;
}

void Print(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-10s min %8.1f ms  median %8.1f ms  max %8.1f ms\n", what, times.front() * 1e3,
              times[times.size() / 2] * 1e3, times.back() * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const int tags = argc > 2 ? std::min(26000, std::max(1, std::atoi(argv[2]))) : 3000;
  // As the toolkit tests set the headless window system up.
  BitmapFont* font = tk::InstallWidgetTestFont();
  SetHeadlessRendering(true);
  SetFrameMetrics(FrameMetrics{4, 1, Point{14, 14}});
  InitWindowSystem();
  ResizeScreen(1280, 1024);
  TheWindowSystem().running = true;
  RegisterTagEditor(fixture::FourCC("text"), NoEditor);
  ConnectArchiveBrowser(1);

  const std::string root = (fs::temp_directory_path() / ("varn-bench-reload-" + std::to_string(getpid()))).string() + "/";
  std::vector<double> expanded, collapsed;
  for (int r = 0; r < runs; ++r) {  // alternating, so both see the same machine
    expanded.push_back(TimeReload(root, tags, true));
    collapsed.push_back(TimeReload(root, tags, false));
  }
  fs::remove_all(root);
  std::printf("%d new local tags, %d runs each\n", tags, runs);
  Print("expanded", expanded);
  Print("collapsed", collapsed);
  std::sort(expanded.begin(), expanded.end());
  std::sort(collapsed.begin(), collapsed.end());
  std::printf("reload expanded / collapsed: %.2fx\n", expanded[runs / 2] / collapsed[runs / 2]);

  ConnectArchiveBrowser(0);
  RegisterTagEditor(fixture::FourCC("text"), nullptr);
  tk::RemoveWidgetTestFont(font);
  ShutdownWindowSystem();
  return 0;
}
