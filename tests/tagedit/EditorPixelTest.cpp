// The text editor and the sound viewer drawn with real pixels (Mesa under
// Xvfb) from the generated skin and font. VARN_EDITOR_SHOT=<folder> also
// saves the frames as PNG files there.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>

#include "../codex/TagFixture.h"
#include "../tagdata/DialogFixture.h"
#include "EditorPixelSupport.h"
#include "GLTestContext.h"
#include "../tagdata/SoundFixture.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/DialogEdit.h"
#include "tagedit/DialogView.h"
#include "tagedit/SoundEdit.h"
#include "tagedit/TagEditorRegistry.h"
#include "tagedit/TextEdit.h"
#include "toolkit/Button.h"
#include "toolkit/ListWindow.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/TextBox.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/WindowSystem.h"
#include "toolkitdata/BitmapFont.h"

namespace {

class EditorPixels : public EditorPixelTest {
 protected:
  EditorPixels() : EditorPixelTest("varn-editorpixels", "") {}
  void registerEditors() override { RegisterTagEditors(); }
  Tag* writeTag(const std::string& folder, const std::string& name, uint32_t group, const fixture::Bytes& body) {
    fixture::TagFields f;
    f.name = name;
    f.group = group;
    f.tagId = MakeFourCC("pix1");
    std::filesystem::create_directories(root + "/local/" + folder);
    EXPECT_TRUE(fixture::WriteFile(root + "/local/" + folder + "/" + name, fixture::CurrentTagFile(f, body)));
    PollLocalFolder(1);
    return FindTag(group, f.tagId);
  }
  static void shot(const char* name) {
    const char* folder = std::getenv("VARN_EDITOR_SHOT");
    if (!folder) return;
    gltest::WritePng(std::string(folder) + "/" + name, gltest::kWidth, gltest::kHeight,
                     gltest::ReadPixels(0, 0, gltest::kWidth, gltest::kHeight));
  }

};

TEST_F(EditorPixels, TheTextEditorShowsItsLinesInsideTheWindow) {
  Tag* tag = writeTag("text", "Pixel Note", MakeFourCC("text"), fixture::Text("First line\rSecond line"));
  ASSERT_NE(tag, nullptr);
  TagEdit* editor = OpenTagEditor(tag);
  ASSERT_NE(editor, nullptr);
  full();
  shot("text-edit.png");
  TextBox* box = static_cast<TextEdit*>(editor)->textBox();
  Rect client = box->clientRect();
  const int line = box->lineHeight();
  // Two lines of light text at the top of the box, nothing below them.
  EXPECT_GT(bright(Rect{client.left, client.top, client.left + 120, client.top + line}), 20);
  EXPECT_GT(bright(Rect{client.left, client.top + line, client.left + 120, client.top + 2 * line}), 20);
  EXPECT_EQ(bright(Rect{client.left, client.top + 3 * line, client.left + 300, client.top + 6 * line}), 0);
  // The title carries the tag's name.
  Rect frame = editor->frameRect();
  EXPECT_GT(bright(Rect{frame.left + 4, frame.top + 2, frame.left + 200, frame.top + 20}), 20);
}

TEST_F(EditorPixels, TheSoundViewerShowsItsRowsAndButtons) {
  soundfixture::Sound s;
  s.name = "Roar";
  s.packets = soundfixture::Flat(3, 0);
  Tag* tag = writeTag("sounds", "Pixel Sound", MakeFourCC("soun"), soundfixture::Body({s, s}));
  ASSERT_NE(tag, nullptr);
  SoundEdit* editor = static_cast<SoundEdit*>(OpenTagEditor(tag));
  ASSERT_NE(editor, nullptr);
  full();
  shot("sound-edit.png");
  for (Button* b : {editor->exportSelectedButton(), editor->exportAllButton()}) {
    const Rect r = b->frameRect();
    EXPECT_GT(bright(r), 10) << b->getText();
    EXPECT_LE(r.bottom, editor->clientRect().bottom);
    EXPECT_GE(r.top, editor->list()->frameRect().bottom);
  }
  // Header and two rows of text in the list's first column.
  const Rect list = editor->list()->clientRect();
  const int row = editor->list()->rowHeight();
  for (int i = 0; i < 3; ++i)
    EXPECT_GT(bright(Rect{list.left, list.top + i * row, list.left + 120, list.top + (i + 1) * row}), 10) << i;
  EXPECT_EQ(bright(Rect{list.left, list.top + 4 * row, list.left + 120, list.top + 5 * row}), 0);
}

// The selected control in orange with its position box beside it, the
// other control in white, inside the dialog's skin frame.
TEST_F(EditorPixels, TheDialogEditorDrawsTheSelectedControlInOrange) {
  Tag* tag = writeTag("dialogs", "Pixel Dialog", MakeFourCC("bina"),
                      dialogfixture::Body(1, 0, 0, 200, 260,
                                          {{"butt", 3, 20, 20, 60, 120, "OK"}, {"stat", 4, 120, 20, 160, 200, "Hi"}}));
  ASSERT_NE(tag, nullptr);
  DialogEdit* editor = dynamic_cast<DialogEdit*>(OpenTagEditor(tag));
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->selectControlRow(0));
  full();
  shot("dialog-edit.png");
  auto at = [&](int x, int y) {
    const Point p = editor->view()->screenPoint(Point{x, y});
    return rgb(p.x, p.y);
  };
  // The outlines: the selected button's top and left edges in orange, the
  // other control's in white.
  for (Point p : {Point{70, 20}, Point{20, 40}, Point{100, 20}}) {
    const uint32_t c = at(p.x, p.y);
    EXPECT_EQ(red(c), 255) << p.x << "," << p.y;
    EXPECT_NEAR(green(c), 127, 2) << p.x << "," << p.y;
    EXPECT_EQ(blue(c), 0) << p.x << "," << p.y;
  }
  for (Point p : {Point{100, 120}, Point{20, 140}}) EXPECT_EQ(at(p.x, p.y), 0xFFFFFFu) << p.x << "," << p.y;
  // The information box right of the button: dark, with light text in it.
  const Point box = editor->view()->screenPoint(Point{121, (20 + 60 - 2 * editor->lineHeight()) / 2});
  int dark = 0, light = 0;
  for (int y = box.y + 2; y < box.y + 2 * editor->lineHeight() - 2; ++y)
    for (int x = box.x + 2; x < box.x + 30; ++x) (red(rgb(x, y)) < 80 ? dark : light) += 1;
  EXPECT_GT(dark, light) << "a dark box";
  EXPECT_GT(light, 20) << "with text";
  // Inside the controls, away from their labels, the dialog's skin shows.
  EXPECT_NE(at(30, 30), 0xFFFFFFu);
  EXPECT_NE(at(30, 30), at(300, 100)) << "the dialog's background differs from the view's";
}

// Controls sharing the selected control's id are drawn selected too.
TEST_F(EditorPixels, ControlsWithTheSelectedIdAreAllOrange) {
  Tag* tag = writeTag("dialogs", "Twin Dialog", MakeFourCC("bina"),
                      dialogfixture::Body(1, 0, 0, 200, 260,
                                          {{"butt", 5, 20, 20, 60, 120, "A"},
                                           {"butt", 5, 120, 20, 160, 120, "B"},
                                           {"butt", 6, 120, 140, 160, 240, "C"}}));
  ASSERT_NE(tag, nullptr);
  DialogEdit* editor = dynamic_cast<DialogEdit*>(OpenTagEditor(tag));
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->selectControlRow(1));
  full();
  shot("dialog-edit-twins.png");
  auto at = [&](int x, int y) {
    const Point p = editor->view()->screenPoint(Point{x, y});
    return rgb(p.x, p.y);
  };
  for (Point p : {Point{70, 20}, Point{70, 120}}) {
    EXPECT_EQ(red(at(p.x, p.y)), 255) << p.x << "," << p.y;
    EXPECT_EQ(blue(at(p.x, p.y)), 0) << p.x << "," << p.y;
  }
  EXPECT_EQ(at(190, 120), 0xFFFFFFu);
}

}  // namespace

