// The log viewer fed through LogToChannel: creation, channel matching and
// order, which channel is shown and selected, hiding on close, and the
// window being forgotten when it goes away.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "ToolkitTestSupport.h"
#include "WidgetTestFont.h"
#include "core/Log.h"
#include "toolkit/ListWindow.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/MessageLogWindow.h"
#include "toolkit/TextBox.h"
#include "toolkitdata/BitmapFont.h"

using namespace tk;

namespace {

class MessageLogTest : public ToolkitTest {
 protected:
  BitmapFont* font = nullptr;
  void SetUp() override {
    ToolkitTest::SetUp();
    font = InstallWidgetTestFont();
    InstallMessageLogSink();
  }
  void TearDown() override {
    SetLogSink(nullptr);
    ToolkitTest::TearDown();
    RemoveWidgetTestFont(font);
  }
  static std::string Text(TextBox* box) {
    std::string s;
    if (box) box->getContents(&s);
    return s;
  }
  static std::vector<std::string> Channels(MessageLogWindow* w) {
    std::vector<std::string> out;
    for (ListItem* r = w->channelList()->firstItem(); r; r = r->next) out.push_back(r->text);
    return out;
  }
  // True when a key typed now reaches the probe window named "text".
  bool TypedKeyReachesText() {
    TakeLog();
    tap('Q');
    step();
    const std::vector<std::string> log = TakeLog();
    return std::find(log.begin(), log.end(), "text:key 81 down") != log.end();
  }
  static std::string Selected(MessageLogWindow* w) {
    ListItem* r = w->channelList()->selectedItem();
    return r ? r->text : "none";
  }
};

TEST_F(MessageLogTest, TheFirstInformationLineMakesTheWindowHiddenWithItsChannelShown) {
  EXPECT_EQ(FindLogWindow(), nullptr);
  LogToChannel(kLogInfo, "Codex", "loaded %d tags\n", 12);
  MessageLogWindow* w = FindLogWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->isVisible());
  EXPECT_STREQ(w->getText(), "Log Viewer");
  EXPECT_EQ(w->frameWidth(), 600);
  EXPECT_EQ(w->frameHeight(), 256);
  EXPECT_EQ(Channels(w), (std::vector<std::string>{"Codex"}));
  EXPECT_EQ(Selected(w), "Codex");
  EXPECT_EQ(Text(w->shownPane()), "loaded 12 tags\n");
  EXPECT_TRUE(w->shownPane()->isVisible());
}

TEST_F(MessageLogTest, ChannelNamesMatchWithoutRegardToCaseAndAreKeptInOrder) {
  LogToChannel(kLogInfo, "Codex", "a\n");
  LogToChannel(kLogInfo, "codex", "b\n");
  LogToChannel(kLogInfo, "UpRes 10 (x)", "c\n");
  LogToChannel(kLogInfo, "UpRes 9 (x)", "d\n");
  LogToChannel(kLogInfo, "AllTextSearch", "e\n");
  MessageLogWindow* w = FindLogWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Channels(w), (std::vector<std::string>{"AllTextSearch", "Codex", "UpRes 9 (x)", "UpRes 10 (x)"}));
  EXPECT_EQ(Text(w->findChannel("CODEX")->pane), "a\nb\n");
}

TEST_F(MessageLogTest, InformationShowsTheChannelWrittenLastWhileWarningsAlsoSelectAndRaise) {
  LogToChannel(kLogInfo, "A", "one\n");
  LogToChannel(kLogInfo, "B", "two\n");
  MessageLogWindow* w = FindLogWindow();
  ASSERT_NE(w, nullptr);
  ProbeWindow* editor = new ProbeWindow(kWinVisible, nullptr, "editor");
  w->channelList()->selectItem(w->findChannel("A")->row, 0);
  ASSERT_EQ(w->shownPane(), w->findChannel("A")->pane);
  LogToChannel(kLogInfo, "B", "three\n");
  EXPECT_EQ(w->shownPane(), w->findChannel("B")->pane);
  EXPECT_EQ(Text(w->shownPane()), "two\nthree\n");
  EXPECT_EQ(Selected(w), "A");
  EXPECT_FALSE(w->isVisible());
  EXPECT_NE(GetLayer(0)->firstChild(), w);
  LogToChannel(kLogWarning, "B", "careful\n");
  EXPECT_EQ(Selected(w), "B");
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(GetLayer(0)->firstChild(), w);
  (void)editor;
}

TEST_F(MessageLogTest, TheCloseBoxHidesAndShowLogWindowBringsItBackWithItsTexts) {
  LogToChannel(kLogError, "Model Import", "bad file\n");
  MessageLogWindow* w = FindLogWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->tryClose(CloseReason::ByUser), 0);
  step();
  EXPECT_EQ(FindLogWindow(), w);
  EXPECT_FALSE(w->isVisible());
  LogToChannel(kLogInfo, "Model Import", "more\n");
  EXPECT_FALSE(w->isVisible());
  ShowLogWindow();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(Text(w->findChannel("Model Import")->pane), "bad file\nmore\n");
}

TEST_F(MessageLogTest, AWindowClosedForQuittingIsForgottenAndTheNextLineMakesANewOne) {
  LogToChannel(kLogInfo, "Codex", "first\n");
  MessageLogWindow* w = FindLogWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->tryClose(CloseReason::Quitting), 1);
  step();  // deleted here
  EXPECT_EQ(FindLogWindow(), nullptr);
  LogToChannel(kLogInfo, "Codex", "second\n");
  MessageLogWindow* again = FindLogWindow();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Text(again->shownPane()), "second\n");
}

TEST_F(MessageLogTest, LinesWrittenWhileTheWindowSystemIsDownGoToStandardError) {
  LogToChannel(kLogInfo, "Codex", "up\n");
  ASSERT_NE(FindLogWindow(), nullptr);
  ShutdownWindowSystem();
  EXPECT_EQ(FindLogWindow(), nullptr);
  testing::internal::CaptureStderr();
  LogToChannel(kLogWarning, "Codex", "after %s\n", "shutdown");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Codex warning] after shutdown\n");
  EXPECT_EQ(FindLogWindow(), nullptr);
  InitWindowSystem();
  ResizeScreen(800, 600);
  TheWindowSystem().running = true;
}

// Lines logged while the window is hidden (a failed save's reason, the
// first line of each channel making the window and its panes) leave the
// keyboard with the window the user types in, and that window in front,
// before and after the box that reports the failure.
TEST_F(MessageLogTest, LinesLoggedWhileTheWindowIsHiddenLeaveTheKeyboardWhereItIs) {
  ProbeWindow* editor = new ProbeWindow(kWinVisible | kWinTitleBar, nullptr, "editor");
  editor->setBounds(10, 40, 300, 200);
  ProbeWindow* text = new ProbeWindow(kWinVisible | kWinFocusable, editor, "text");
  text->setBounds(0, 0, 100, 100);
  text->setFocus();
  LogToChannel(kLogInfo, "Codex", "couldn't write tag file\n");
  LogToChannel(kLogInfo, "Image Conversion", "one\n");
  LogToChannel(kLogInfo, "Codex", "again\n");
  ASSERT_NE(FindLogWindow(), nullptr);
  ASSERT_FALSE(FindLogWindow()->isVisible());
  EXPECT_EQ(TheWindowSystem().focus, text);
  EXPECT_EQ(GetLayer(0)->firstChild(), editor) << "the editor stays the active window";
  script.push_back([this] {
    key(kKeyEnter, 1);
    key(kKeyEnter, 0);
  });
  EXPECT_EQ(ShowMessageBox("Error", "The save operation could not be completed.", "OK", nullptr), 0);
  script.clear();
  step();  // the box is deleted
  EXPECT_EQ(TheWindowSystem().focus, text);
  EXPECT_TRUE(TypedKeyReachesText()) << "the key reached the editor";
}

// A command that runs out of memory logs an error, which the Log Viewer
// (already on screen from an earlier warning) shows in its own pane, and
// then reports it in a box. Once the box is answered the keyboard is back
// with the window the user typed in, not with the Log Viewer, and that window
// is in front of the Log Viewer again. Also when the command had made a
// window and given it the keyboard before memory ran out: an editor that
// could not open, closed half-made and deleted while the box is up.
TEST_F(MessageLogTest, AfterTheOutOfMemoryBoxTheKeyboardGoesBackToTheWindowTheUserWasIn) {
  struct Case {
    const char* what;
    bool opensAnEditor;
  };
  const Case cases[] = {
      {"the window pressed in fails", false},
      {"an editor made and focused, then out of memory", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogToChannel(kLogWarning, "Codex", "an earlier warning\n");
    ASSERT_TRUE(FindLogWindow()->isVisible());
    ProbeWindow* editor = new ProbeWindow(kWinVisible | kWinTitleBar, nullptr, "editor");
    editor->setBounds(100, 320, 300, 200);
    ProbeWindow* text = new ProbeWindow(kWinVisible | kWinFocusable, editor, "text");
    text->setBounds(0, 0, 100, 100);
    text->setFocus();
    text->onPress = [&c](ProbeWindow*) {
      if (c.opensAnEditor) {
        // Made hidden and given the keyboard as a tag editor is while it
        // loads; closed when the load throws, as the editor registry does.
        ProbeWindow* opening = new ProbeWindow(kWinTitleBar, nullptr, "opening");
        opening->setBounds(150, 100, 300, 200);
        ProbeWindow* field = new ProbeWindow(kWinVisible | kWinFocusable, opening, "field");
        field->setBounds(0, 0, 100, 100);
        field->setFocus();
        opening->close();
      }
      throw std::bad_alloc();
    };
    std::string focusInBox = "none";
    script.push_back([] {});
    script.push_back([&] {
      if (Window* f = TheWindowSystem().focus) focusInBox = f->getText() ? f->getText() : "?";
      tap(kKeyEnter);
    });
    const Rect r = text->clientRect();
    move(0, 0);  // the pointer comes in anew: the window under it is new
    move(r.left + 10, r.top + 10);
    press();
    release();
    step();
    script.clear();
    step();  // the box is deleted
    ASSERT_NE(FindLogWindow(), nullptr);
    EXPECT_TRUE(FindLogWindow()->isVisible()) << "the error showed the Log Viewer";
    EXPECT_EQ(FindWindowByText("opening", "ProbeWindow"), nullptr) << "the half-made editor is gone";
    EXPECT_EQ(focusInBox, "OK");
    EXPECT_EQ(TheWindowSystem().focus, text);
    EXPECT_EQ(GetLayer(0)->firstChild(), editor) << "the window the user types in is the front one";
    EXPECT_TRUE(TypedKeyReachesText()) << "the key reached the editor";
    editor->close();
    idle(1.0);  // the next press is no double click
  }
}

TEST_F(MessageLogTest, SelectingAChannelInTheListShowsItsPane) {
  LogToChannel(kLogInfo, "A", "a\n");
  LogToChannel(kLogInfo, "B", "b\n");
  MessageLogWindow* w = FindLogWindow();
  ASSERT_NE(w, nullptr);
  w->channelList()->selectItem(w->findChannel("A")->row, 0);
  EXPECT_EQ(Text(w->shownPane()), "a\n");
  EXPECT_FALSE(w->findChannel("B")->pane->isVisible());
  // Both panes stay in the window tree whichever is shown.
  EXPECT_TRUE(w->isAncestorOf(w->findChannel("B")->pane));
  EXPECT_TRUE(w->isAncestorOf(w->findChannel("A")->pane));
}

}  // namespace
