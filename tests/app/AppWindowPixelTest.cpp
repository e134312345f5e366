// The shell's own windows drawn with real pixels (Mesa under Xvfb) from the
// generated font and skin: the archive popup's labels stand clear of their
// fields, and the Window Spy shows every digit of a window's address. Each
// state is kept as a PNG under shots/test_app_pixels.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "../toolkit/GLTestContext.h"
#include "../toolkit/PixelTestSupport.h"
#include "app/ArchivePopup.h"
#include "app/WindowView.h"
#include "core/Prefs.h"
#include "toolkit/ListItem.h"
#include "toolkit/ListWindow.h"
#include "toolkit/Render.h"
#include "toolkit/TextBox.h"
#include "toolkit/WindowSystem.h"

namespace {

class AppPixels : public pixeltest::PixelTest {
 protected:
  void SetUp() override {
    displayRequired = true;
    PixelTest::SetUp();
    GlobalPrefStore().clear();
  }
  void TearDown() override {
    PixelTest::TearDown();
    GlobalPrefStore().clear();
  }
  static void draw(const char* shot) {
    full();
    const std::string folder = VARN_SHOTS_DIR;
    std::filesystem::create_directories(folder);
    gltest::WritePng(folder + "/" + shot + ".png", gltest::kWidth, gltest::kHeight,
                     gltest::ReadPixels(0, 0, gltest::kWidth, gltest::kHeight));
  }
  // Frame and client rectangles are kept in screen coordinates.
  static Rect onScreen(const Window* w) { return w->frameRect(); }
  static Rect clientOnScreen(const Window* w) { return w->clientRect(); }
  // Columns of the rectangle holding a pixel brighter than the dark
  // backgrounds (text is drawn near white): the leftmost and the rightmost.
  static void textColumns(const Rect& r, int* first, int* last) {
    *first = r.right, *last = r.left - 1;
    for (int x = r.left; x < r.right; ++x)
      for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t c = rgb(x, y);
        if (red(c) + green(c) + blue(c) <= 3 * 150) continue;
        if (x < *first) *first = x;
        if (x > *last) *last = x;
      }
  }
};

TEST_F(AppPixels, EveryArchivePopupLabelIsDrawnWholeAndClearOfItsField) {
  for (bool addOn : {false, true}) {
    SCOPED_TRACE(addOn ? "add-on" : "archive");
    ArchiveBuildRequest request;
    ArchivePopup* p = new ArchivePopup(&request, addOn);
    p->centerInParent();
    draw(addOn ? "addon_popup" : "archive_popup");
    TextBox* fields[5] = {p->nameBox, p->urlBox, p->versionBox, p->typeBox, p->checksumBox};
    for (TextBox* field : fields) {
      const Rect box = onScreen(field);
      // The label shares the field's row, from the popup's content edge.
      const Rect content = clientOnScreen(p);
      const Rect left = {content.left, box.top, box.left, box.bottom};
      int first, last;
      textColumns(left, &first, &last);
      ASSERT_LE(first, last) << "a label is drawn left of the field at y " << box.top;
      // The layout leaves 4 pixels between a label and its field.
      EXPECT_LT(last, box.left - 4) << "the label's text keeps 4 clear pixels before the field";
    }
    // "Checksum:" is the widest label; every pixel of its text is drawn.
    const Rect checksum = onScreen(p->checksumBox);
    int first, last;
    textColumns(Rect{clientOnScreen(p).left, checksum.top, checksum.left, checksum.bottom}, &first, &last);
    EXPECT_GT(last - first + 1, p->textWidth(0, "Checksum")) << "the colon is drawn too";
    p->close();
    RenderFrame();
  }
}

TEST_F(AppPixels, TheWindowSpyShowsTheWholeAddressOfAWindow) {
  // At the size the spy opens with.
  WindowView* spy = OpenWindowSpy();
  ASSERT_NE(spy, nullptr);
  draw("window_spy");
  const ListColumn* address = spy->list->column(2);
  ASSERT_STREQ(address->title, "Address");
  // The widest address there can be: every hex digit at its widest.
  int widestDigit = 0;
  for (const char* digit : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e", "f"})
    widestDigit = std::max(widestDigit, spy->list->textWidth(0, digit));
  const int widest = spy->list->textWidth(0, "0x") + widestDigit * 2 * static_cast<int>(sizeof(uintptr_t));
  ListItem* first = spy->list->topRow();
  ASSERT_NE(first, nullptr);
  Rect cell{};
  ASSERT_TRUE(spy->list->cellRect(first, 2, -1, &cell));
  // The text starts past the tree's expander room, inside the column.
  const int textOffset = cell.left - address->x;
  EXPECT_LE(textOffset + widest, address->width) << "the column holds the widest address of this build's pointers";
  // The row's address as drawn: from the cell's left to its last digit.
  spy->list->clientToScreenRects(&cell, 1);
  const int columnRight = cell.left - textOffset + address->width;
  const Rect client = clientOnScreen(spy->list);
  EXPECT_LE(columnRight, client.right) << "the column shows whole in the window";
  int from, to;
  textColumns(Rect{cell.left, cell.top, client.right, cell.bottom}, &from, &to);
  ASSERT_LE(from, to);
  const std::string shown = spy->list->formatCell(first, 2);
  ASSERT_GE(shown.size(), 3u);
  EXPECT_GT(to - from + 1, spy->list->textWidth(0, shown.substr(0, shown.size() - 1).c_str()))
      << shown << ": its last digit is drawn too";
  EXPECT_LT(to, columnRight) << "inside its column";
}

}  // namespace
