// The archive browser drawn with real pixels (Mesa under Xvfb) from the
// generated skin and font: local tags orange, archive tags white, the
// dimmed rows of a hidden group grey.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>

#include "../toolkit/GLTestContext.h"
#include "../toolkit/PixelTestSupport.h"
#include "../codex/ArchiveFixture.h"
#include "../codex/CodexTestSupport.h"
#include "codex/Archive.h"
#include "codexui/ArchiveBrowser.h"
#include "codex/LocalFolder.h"
#include "codex/TagGroup.h"
#include "codexui/TagTreeEntry.h"
#include "codexui/TagTreeGroup.h"
#include "core/Prefs.h"
#include "toolkit/ListWindow.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/WindowSystem.h"
#include "toolkitdata/BitmapFont.h"

using fixture::FourCC;
using fixture::kSound;
using fixture::kText;

namespace {

// Registered for the text group only, so that group counts as having an editor while the sound
// group has none; it returns no editor because no tag is opened here.
TagEdit* FakeFactory(Tag*) { return nullptr; }

class BrowserPixels : public pixeltest::PixelTest {
 protected:
  void SetUp() override {
    PixelTest::SetUp();
    // When the pixel environment skips the test, nothing below runs, so no global state is
    // changed.
    if (IsSkipped()) return;
    GlobalPrefStore().clear();
    local = temp.path() + "local/";
    std::filesystem::create_directories(local);
    SetLocalFolder(local);
    RegisterTagEditor(kText, FakeFactory);
    ConnectArchiveBrowser(1);
  }
  void TearDown() override {
    // Clean-up runs only when both the skin and the font exist. The browser is closed and
    // disconnected before the base tear-down, and the text editor is unregistered before the
    // archives and local sources are dropped.
    if (!skin || !font) return;
    CloseArchiveBrowser();
    ConnectArchiveBrowser(0);
    PixelTest::TearDown();
    RegisterTagEditor(kText, nullptr);
    EXPECT_TRUE(UnloadArchives());
    DropLocalSources();
    ClearLocalWatcher();
    GlobalPrefStore().clear();
  }
  // Writes the tag file straight into the group's folder with no poll following. The test opens
  // the browser only after every file and the archive exist.
  void writeLocal(uint32_t group, const std::string& name, const char* id) {
    fixture::TagFields f;
    f.name = name;
    f.group = group;
    f.tagId = FourCC(id);
    const std::string folder = local + GroupFolderName(group);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(fixture::WriteFile(folder + "/" + name, fixture::CurrentTagFile(f, fixture::Text("body"))));
  }
  // Counts of the lit pixels of the rectangle that are orange, white or grey.
  struct Tally {
    int orange = 0, white = 0, grey = 0;
  };
  // Each pixel falls into at most one class, tested in order. Orange needs red above 200, green
  // 101 to 189 and blue under 60, e.g. (255,150,0). White needs all three above 200, e.g.
  // (230,230,230). Grey needs red 91 to 149 with green and blue within 11 of it, e.g.
  // (120,118,125). Other pixels, such as a dark background, are not counted.
  static Tally tally(const Rect& r) {
    Tally t;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint32_t c = rgb(x, y);
        const int red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
        if (red > 200 && green > 100 && green < 190 && blue < 60) ++t.orange;
        else if (red > 200 && green > 200 && blue > 200) ++t.white;
        else if (red > 90 && red < 150 && std::abs(red - green) < 12 && std::abs(red - blue) < 12) ++t.grey;
      }
    return t;
  }
  // Screen rectangle of a row's Name cell.
  static Rect nameCell(ListWindow* tree, ListItem* row) {
    Rect r{};
    // Column 3 is taken as the Name cell. The rectangle is turned into screen coordinates, the
    // ones tally passes to rgb.
    EXPECT_TRUE(tree->cellRect(row, 3, -1, &r));
    tree->clientToScreenRects(&r, 1);
    return r;
  }

  TempFolder temp;
  std::string local;
};

TEST_F(BrowserPixels, LocalTagsAreOrangeArchiveTagsWhiteAndHiddenGroupsGrey) {
  writeLocal(kText, "Local Note", "lnot");
  writeLocal(kSound, "Beep", "beep");
  fixture::ArchiveFields a;
  a.type = kArchivePatch;
  a.name = "patch.arc";
  fixture::ArchiveEntry e;
  e.fields.name = "Patch Note";
  e.fields.group = kText;
  e.fields.tagId = FourCC("ptch");
  e.body = fixture::Text("p");
  ASSERT_TRUE(fixture::WriteFile(temp.path() + "patch.arc", fixture::CurrentArchive(a, {}, {e})));
  ASSERT_NE(LoadArchive((temp.path() + "patch.arc").c_str()), nullptr);
  OpenArchiveBrowser();
  ArchiveBrowser* b = ArchiveBrowser::instance();
  ASSERT_NE(b, nullptr);
  // Shows hidden groups, so the sound group, which has no registered editor, gets rows to measure.
  b->runTagCommand(ArchiveBrowser::kToggleHidden);
  ListWindow* tree = b->tagTree();
  tree->expandItem(b->findGroup(kText)->row);
  tree->expandItem(b->findGroup(kSound)->row);
  // Expanding changes the row count, so the scroll range is updated before a full frame is
  // rendered. glFinish waits for the drawing to end before pixels are read back.
  tree->updateScrollRange();
  RequestFullRedraw();
  ASSERT_TRUE(RenderFrame());
  glFinish();

  const Tally localRow = tally(nameCell(tree, b->findEntry(kText, FourCC("lnot"))->row));
  const Tally archiveRow = tally(nameCell(tree, b->findEntry(kText, FourCC("ptch"))->row));
  // The group row's text: the row above its first child, one indent less (past the triangle).
  Rect beep = nameCell(tree, b->findEntry(kSound, FourCC("beep"))->row);
  // Example: a beep cell at left 60, top 40, with an indent of 16 and a row height of 18, gives
  // the group rectangle {44, 22, right, 40}.
  Rect groupRect = {beep.left - tree->indent(), beep.top - tree->rowHeight(), beep.right, beep.top};
  const Tally groupRow = tally(groupRect);
  // Setting VARN_SHOT to a path saves the whole frame as a PNG for inspection.
  if (const char* shot = std::getenv("VARN_SHOT"))
    gltest::WritePng(shot, gltest::kWidth, gltest::kHeight, gltest::ReadPixels(0, 0, gltest::kWidth, gltest::kHeight));
  EXPECT_GT(localRow.orange, 10);
  EXPECT_EQ(localRow.white, 0);
  EXPECT_GT(archiveRow.white, 10);
  EXPECT_EQ(archiveRow.orange, 0);
  EXPECT_GT(groupRow.grey, 10) << "a group without an editor is drawn grey";
  EXPECT_EQ(groupRow.white, 0);
}

}  // namespace
