/*
 * Sets up the text-box fixture on top of the toolkit fixture. SetUp swaps the platform's clipboard
 * entries for two functions backed by a pair of globals, builds the synthetic font and makes it
 * the default; TearDown then undoes the toolkit set-up before dropping and destroying the font.
 * The helpers push input through the event queue and step the window system so that each call
 * returns with its input handled.
 */
#include "TextBoxTestSupport.h"

namespace tk {

std::string g_clipboard;
bool g_clipboardHolds = false;

namespace {
int FakeGetClipboard(std::string* out) {
  // Returns 0 until something has been set, so a test can tell an empty clipboard apart from one
  // holding an empty string.
  if (!g_clipboardHolds) return 0;
  *out = g_clipboard;
  return 1;
}
int FakeSetClipboard(const std::string& text) {
  g_clipboard = text;
  g_clipboardHolds = true;
  return 1;
}
}  // namespace

void TextBoxTest::SetUp() {
  ToolkitTest::SetUp();
  // Starts from the table ToolkitTest::SetUp installed, so the fake clock stays and only the two
  // clipboard entries change.
  ToolkitPlatform hooks = GetToolkitPlatform();
  hooks.getClipboardText = FakeGetClipboard;
  hooks.setClipboardText = FakeSetClipboard;
  SetToolkitPlatform(hooks);
  // The globals outlive each test, so they are cleared here.
  g_clipboard.clear();
  g_clipboardHolds = false;
  const std::vector<uint8_t> bytes = SyntheticFont().build();
  font = BitmapFont::readBytes(bytes.data(), bytes.size());
  ASSERT_NE(font, nullptr);
  SetDefaultFont(font);
}

void TextBoxTest::TearDown() {
  ToolkitTest::TearDown();
  SetDefaultFont(nullptr);
  BitmapFont::destroy(font);
}

TextBox* TextBoxTest::make(TextBoxType type, int w, int h) {
  TextBox* box = new TextBox(type, nullptr);
  // An h of 0 or less falls back to the box's own frame height.
  box->setBounds(100, 100, w, h > 0 ? h : box->frameHeight());
  if (box->testFlags(kWinFocusable)) box->setFocus();
  recorder.watch(box);
  // The step and TakeLog drop whatever creation and focusing logged, so a test sees only its own
  // signals.
  step();
  TakeLog();
  return box;
}

void TextBoxTest::typeText(const char* s) {
  int queued = 0;
  for (const char* c = s; *c; ++c) {
    PostCharEvent(static_cast<unsigned char>(*c), 1);
    // Steps after every 16 characters so the posted events never pile up in the queue.
    if (++queued == 16) {  // well inside the event ring
      step();
      queued = 0;
    }
  }
  step();
}

void TextBoxTest::pressKey(int code, bool ctrl, bool shift) {
  // The modifiers go down before the key and come up after it, in reverse order.
  if (ctrl) key(kKeyCtrlCode, 1);
  if (shift) key(kKeyShiftCode, 1);
  key(code, 1);
  key(code, 0);
  if (shift) key(kKeyShiftCode, 0);
  if (ctrl) key(kKeyCtrlCode, 0);
  step();
}

}  // namespace tk
