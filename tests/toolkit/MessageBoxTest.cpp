// Message boxes: layout, answers through the modal loop (mouse, Tab and
// Space, Enter), the quit question, and the answer hook.
#include "WidgetTestSupport.h"

#include <cstring>

#include "core/Log.h"

#include "toolkit/Menu.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ShellLoop.h"

using namespace tk;

namespace {

// A null ends every variadic button list, so each ShowMessageBox call below passes it last.
const char* const kNoMoreButtons = nullptr;

class MessageBoxTest : public WidgetTest {
 protected:
  // Clears any answer hook so a hook set in one test cannot answer the boxes of the next.
  void TearDown() override {
    SetMessageBoxAnswerHook(nullptr);
    WidgetTest::TearDown();
  }
  // The open box (the front window of the floating layer).
  static MessageBoxWindow* openBox() {
    // Boxes are found by class name among the floating layer's children. The first match is
    // returned, or null when none is open.
    for (Window* w = TheWindowSystem().layer1->firstChild(); w; w = w->nextSibling())
      if (std::strcmp(w->className(), "MessageBoxWindow") == 0) return static_cast<MessageBoxWindow*>(w);
    return nullptr;
  }
  static Button* button(const char* text) { return static_cast<Button*>(FindWindowByText(text, "Button")); }
  // What an open box shows: its frame, its OK button and its text.
  struct Shown {
    Rect frame = {}, ok = {}, label = {};
    int rows = 0, line = 0;
    std::string text;
  };
  // The ASSERTs can only return from this helper, not from the test that called it. If the box
  // holds several TextBoxes, the last one is read.
  static void readOpenBox(Shown* shown) {
    MessageBoxWindow* box = openBox();
    ASSERT_NE(box, nullptr);
    shown->frame = box->frameRect();
    shown->ok = button("OK")->frameRect();
    TextBox* t = nullptr;
    for (Window* w = box->firstChild(); w; w = w->nextSibling())
      if (std::strcmp(w->className(), "TextBox") == 0) t = static_cast<TextBox*>(w);
    ASSERT_NE(t, nullptr);
    shown->label = t->frameRect();
    shown->rows = t->rowCount();
    shown->line = t->lineHeight();
    t->getContents(&shown->text);
  }
  // Clicks 4 px inside the button's top-left corner, then releases, so the button fires.
  void clickButton(const char* text) {
    Button* b = button(text);
    ASSERT_NE(b, nullptr) << text;
    const Rect r = b->frameRect();
    move(r.left + 4, r.top + 4);
    press();
    release();
  }
};

// The client is the 96 px button plus 32 px on each side, by the 20 px button plus 32 above and
// below. The box is titled "Message", focuses OK and is modal; the click answers 0, and one more
// step removes the box.
TEST_F(MessageBoxTest, OneOkButtonWithoutTextMakesA160PixelClient) {
  Rect okRect = {};
  Point client = {};
  script.push_back([&] {
    MessageBoxWindow* box = openBox();
    ASSERT_NE(box, nullptr);
    client = box->clientSize();
    okRect = button("OK")->rect();
    EXPECT_STREQ(box->getText(), "Message");
    EXPECT_TRUE(button("OK")->hasFocus());
    EXPECT_TRUE(box->isModal(true));
    clickButton("OK");
  });
  EXPECT_EQ(ShowMessageBox("Message", nullptr, "OK", kNoMoreButtons), 0);
  EXPECT_EQ(client, (Point{96 + 64, 20 + 64}));
  EXPECT_EQ(okRect, (Rect{32, 32, 128, 52}));
  step();
  EXPECT_EQ(openBox(), nullptr);  // closed and deleted
}

// Each button is max(96, 6 x characters + 32) wide, with 24 px between buttons. "A much longer
// answer" has 20 characters, so it is 152 wide, running 272..424. Buttons past the fourth are not
// made, so "Fifth" is absent, and Cancel, the fourth, answers 3.
TEST_F(MessageBoxTest, ButtonsAreAtLeast96WideWith24PixelGapsAndOnlyFourAreMade) {
  std::vector<Rect> rects;
  script.push_back([&] {
    for (const char* t : {"Yes", "No", "A much longer answer", "Cancel"}) rects.push_back(button(t)->rect());
    EXPECT_EQ(button("Fifth"), nullptr);
    clickButton("Cancel");
  });
  EXPECT_EQ(ShowMessageBox("Question", nullptr, "Yes", "No", "A much longer answer", "Cancel", "Fifth", kNoMoreButtons), 3);
  // Widths 96, 96, 20 * 6 + 32 = 152, 96; B = 440 + 3 * 24 = 512.
  ASSERT_EQ(rects.size(), 4u);
  EXPECT_EQ(rects[0], (Rect{32, 32, 128, 52}));
  EXPECT_EQ(rects[1], (Rect{152, 32, 248, 52}));
  EXPECT_EQ(rects[2], (Rect{272, 32, 424, 52}));
  EXPECT_EQ(rects[3], (Rect{448, 32, 544, 52}));
}

// Content width is the wider of the text and the button row, capped at 512, and the client adds
// 64. Height is 64 + text + 24 + 20. A single 96 px button is centred at (content - 96 + 64) / 2;
// for 30 x's (180 px) that gives 74.
TEST_F(MessageBoxTest, TextIsPlacedAboveTheCentredButtonRow) {
  struct Case {
    const char* what;
    std::string text;
    int contentWidth, textHeight;
  };
  const Case cases[] = {
      {"narrow text: the button row's width", "Hi", 96, 12},
      {"two lines", "first line\nsecond", 96, 24},
      {"wide text: its width", std::string(30, 'x'), 180, 12},
      {"very wide text: cut at 512", std::string(100, 'x'), 512, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Point client = {};
    Rect ok = {};
    script.push_back([&] {
      client = openBox()->clientSize();
      ok = button("OK")->rect();
      clickButton("OK");
    });
    EXPECT_EQ(ShowMessageBox("Message", c.text.c_str(), "OK", kNoMoreButtons), 0);
    EXPECT_EQ(client.x, c.contentWidth + 64);
    const int h = client.y - 24 - 20 - 64;
    if (c.textHeight >= 0) EXPECT_EQ(h, c.textHeight);
    else EXPECT_GT(h, 12);
    EXPECT_EQ(ok.top, 32 + h + 24);
    EXPECT_EQ(ok.left, (c.contentWidth - 96 + 64) / 2);
    // Two steps remove the closed box, and the clock moves on a second so clicks in successive
    // cases stay apart.
    script.clear();
    step();
    step();
    g_now += 1.0;
  }
}

// A box is never taller than the program's window below its menu bar: a
// many-file failure list names the failures whose rows all fit (however
// many that is) and counts the rest; a long text shows the rows that fit.
// OK stays on screen, and Escape answers the box.
TEST_F(MessageBoxTest, ABoxFitsTheWindowBelowTheMenuBarAndAFailureListNamesTheFailuresThatFit) {
  // A 20 px bar window installed as the menu bar pushes layer 0 down to start at y 20, which the
  // box must stay below.
  Window* bar = new Window(kWinVisible, nullptr);
  bar->setBounds(0, 0, 800, 20);
  bar->setAsMenuBar();
  const Rect desk = GetLayer(0)->frameRect();
  ASSERT_EQ(desk, (Rect{0, 20, 800, 600}));
  // 150 characters: 900 pixels, two rows at the 512 the text wraps at.
  auto longPath = [](size_t i) {
    std::string path = "'/home/someone/exports of the sounds/";
    while (path.size() < 120) path += "folder " + std::to_string(path.size()) + "/";
    path += "sound #" + std::to_string(i) + ".wav': ";
    path.resize(150, 'x');
    return path;
  };
  // A short path fits on one row, so many failures fit; the test expects more than 20.
  auto shortPath = [](size_t i) { return "'/tmp/out/" + std::to_string(i) + ".wav': No space left"; };
  struct Case {
    const char* what;
    size_t failures;
    std::function<std::string(size_t)> failure;
    int rowsEach;  // 0: a plain text of 200 lines, not a list
  };
  const Case cases[] = {
      {"25 failures with long paths", 25, longPath, 2},
      {"60 failures with short paths: more than 20 fit", 60, shortPath, 1},
      {"a plain text of 200 lines", 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> failures;
    for (size_t i = 0; i < c.failures; ++i) failures.push_back(c.failure(i));
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
    Shown box;
    // Escape is pressed in one step and released in the next, because the box answers on the
    // release.
    script.push_back([&] {
      readOpenBox(&box);
      key(kKeyEscape, 1);
    });
    script.push_back([this] { key(kKeyEscape, 0); });
    const int answer = c.failures ? ShowFailureListBox("Some sound files could not be written:", failures)
                                  : ShowMessageBox("Message", text.c_str(), "OK", kNoMoreButtons);
    EXPECT_EQ(answer, 0) << "Escape answered the box";
    EXPECT_GE(box.frame.top, desk.top) << "the box leaves the menu bar free";
    EXPECT_LE(box.frame.bottom, desk.bottom);
    EXPECT_LE(box.ok.bottom, box.frame.bottom) << "OK is on screen";
    EXPECT_GE(box.ok.top, box.label.bottom);
    // Free is how much of layer 0 the box leaves unused. When it is smaller than one more
    // failure's rows, the list is as long as it can be.
    const int free = desk.bottom - desk.top - (box.frame.bottom - box.frame.top);
    if (c.rowsEach) {
      EXPECT_EQ(box.rows * box.line, box.label.bottom - box.label.top) << "every row of the list is shown";
      EXPECT_LT(free, c.rowsEach * box.line) << "one more failure would not fit";
      size_t named = 0;
      while (named < failures.size() && box.text.find(failures[named]) != std::string::npos) ++named;
      std::string expected = "Some sound files could not be written:";
      for (size_t i = 0; i < named; ++i) expected += "\n" + failures[i];
      // The text is the heading, one line per named failure, then "and N more." for the rest.
      EXPECT_EQ(box.text, expected + "\nand " + std::to_string(failures.size() - named) + " more.");
      if (c.rowsEach == 1) {
        EXPECT_GT(named, 20u);
      }
    } else {
      // A plain text gets no "and N more." line. Its label is simply shorter than all its rows,
      // and less than one row of space is left.
      EXPECT_LT(box.label.bottom - box.label.top, box.rows * box.line) << "the text is cut to the rows that fit";
      EXPECT_LT(free, box.line);
    }
    script.clear();
    step();
    step();
    g_now += 1.0;
  }
}

// A failure whose path is too long for the window names its file all the
// same: the path is shortened in its middle (its start, "...", its end with
// the file's name), as little as lets the box fit, so the reason and OK
// show; a failure list names at least that first failure. A box open when
// the window shrinks is fitted to it again.
TEST_F(MessageBoxTest, APathTooLongForTheWindowIsShortenedInItsMiddleAndItsNameAndReasonShow) {
  Window* bar = new Window(kWinVisible, nullptr);
  bar->setBounds(0, 0, 800, 20);
  bar->setAsMenuBar();
  // 3,000 characters: 36 rows at the 512 pixels the text wraps at.
  auto longPath = [](const std::string& name) {
    std::string path = "/home/someone/exports of the sounds/";
    for (int i = 0; path.size() + name.size() < 3000; ++i) path += "folder " + std::to_string(i) + "/";
    path.resize(3000 - name.size(), 'x');
    return path + name;
  };
  // Both paths are exactly 3,000 characters and end with the file's name, so shortening must keep
  // the end to keep the name.
  const std::string first = longPath("/sound #7.wav"), colours = longPath("/knight.act");
  ASSERT_EQ(first.size(), 3000u);
  struct Case {
    const char* what;
    int height, shrinkTo;  // the screen's height when the box opens, and after (0: as it was)
    std::function<int()> show;
    std::vector<std::string> shows;  // each is in the box's text
  };
  const Case cases[] = {
      {"a single failure", 400, 0,
       [&] { return ShowMessageBox("Error", ("'" + first + "': No space left on device").c_str(), "OK", kNoMoreButtons); },
       {"'/home/someone/exports of the sounds/", "/sound #7.wav': No space left on device"}},
      {"a failure list whose first path is long", 400, 0,
       [&] {
         return ShowFailureListBox("Some sound files could not be written:",
                                   {"'" + first + "': No space left on device", "'/tmp/b.wav': Permission denied"});
       },
       {"Some sound files could not be written:\n'/home/someone/exports of the sounds/",
        "/sound #7.wav': No space left on device\n"}},
      {"a colour table's failure", 400, 0,
       [&] {
         const std::string text = "The color table could not be saved.\n'" + colours + "': it is not a regular file";
         return ShowMessageBox("Error", text.c_str(), "OK", kNoMoreButtons);
       },
       {"The color table could not be saved.\n'/home/someone/", "/knight.act': it is not a regular file"}},
      {"a box open when the window shrinks", 600, 300,
       [&] { return ShowMessageBox("Error", ("'" + first + "': No space left on device").c_str(), "OK", kNoMoreButtons); },
       {"'/home/someone/exports of the sounds/", "/sound #7.wav': No space left on device"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from its own screen height. The shrink case resizes again while the box is
    // open, and the box must be fitted to the new height.
    ResizeScreen(800, c.height);
    Rect desk = {};
    Shown box;
    if (c.shrinkTo) script.push_back([&] { ResizeScreen(800, c.shrinkTo); });
    script.push_back([&] {
      desk = GetLayer(0)->frameRect();
      readOpenBox(&box);
      key(kKeyEscape, 1);
    });
    script.push_back([this] { key(kKeyEscape, 0); });
    EXPECT_EQ(c.show(), 0);
    EXPECT_EQ(desk.bottom, c.shrinkTo ? c.shrinkTo : c.height);
    EXPECT_GE(box.frame.top, desk.top);
    EXPECT_LE(box.frame.bottom, desk.bottom) << "the box fits the window";
    EXPECT_LE(box.ok.bottom, box.frame.bottom) << "OK is on screen";
    EXPECT_GE(box.ok.top, box.label.bottom);
    EXPECT_EQ(box.rows * box.line, box.label.bottom - box.label.top) << "every row of the text is shown";
    for (const std::string& part : c.shows) EXPECT_NE(box.text.find(part), std::string::npos) << part << "\nnot in\n" << box.text;
    // The "..." shows the middle of the path was cut.
    EXPECT_NE(box.text.find("..."), std::string::npos) << "the path is shortened";
    script.clear();
    step();
    step();
    g_now += 1.0;
  }
}

// Escape answers a box whose one button is OK, on the release of an Escape
// pressed in the box; it means nothing in a box with a choice.
TEST_F(MessageBoxTest, EscapeAnswersABoxWhoseOneButtonIsOk) {
  // A lone release of Escape pressed before the box opened does not answer it; a full tap does. In
  // a Save/Discard box Escape chooses nothing, so Discard has to be clicked to answer 1.
  script.push_back([this] { key(kKeyEscape, 0); });  // the release of an Escape pressed before the box
  script.push_back([this] {
    ASSERT_NE(openBox(), nullptr) << "a release alone does not answer";
    tap(kKeyEscape);
  });
  EXPECT_EQ(ShowMessageBox("Message", "Done.", "OK", kNoMoreButtons), 0);
  script.clear();
  step();
  step();
  script.push_back([this] { tap(kKeyEscape); });
  script.push_back([this] {
    ASSERT_NE(openBox(), nullptr) << "Escape chose nothing";
    clickButton("Discard");
  });
  EXPECT_EQ(ShowMessageBox("Save?", "Save the changes?", "Save", "Discard", kNoMoreButtons), 1);
}

// Focus starts on the first button and each Tab moves it one button on, wrapping. One Tab answers
// Discard (1), two Cancel (2), none Save (0), and three wrap back to Save (0). Space or Enter is
// pressed in one step and released in the next.
TEST_F(MessageBoxTest, TabMovesAlongTheButtonsAndSpaceOrEnterPressesTheFocusedOne) {
  struct Case {
    int key;
    int tabs;
    int answer;
  };
  const Case cases[] = {{kKeySpace, 1, 1}, {kKeyEnter, 2, 2}, {kKeySpace, 0, 0}, {kKeyEnter, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tabs);
    for (int i = 0; i < c.tabs; ++i) script.push_back([this] { tap(kKeyTab); });
    script.push_back([this, c] { key(c.key, 1); });
    script.push_back([this, c] { key(c.key, 0); });
    EXPECT_EQ(ShowMessageBox("Save?", "Save the changes?", "Save", "Discard", "Cancel", kNoMoreButtons), c.answer);
    script.clear();
    step();
    step();
  }
}

// The quit question has no text, so its client is as high as a bare button row: 20 + 64. Quit
// answers 0, and "Don't Quit" answers 1.
TEST_F(MessageBoxTest, ConfirmQuitAnswersZeroForQuitAndOneForDontQuit) {
  for (const char* choice : {"Quit", "Don't Quit"}) {
    SCOPED_TRACE(choice);
    std::string title;
    script.push_back([&, choice] {
      title = openBox()->getText();
      EXPECT_EQ(openBox()->clientSize().y, 20 + 64);  // no text
      clickButton(choice);
    });
    EXPECT_EQ(ConfirmQuit(), std::strcmp(choice, "Quit") == 0 ? 0 : 1);
    EXPECT_EQ(title, "Really Quit Varn?");
    script.clear();
    step();
    step();
    g_now += 1.0;
  }
}

// A quit request while a box is up only beeps. A click at (5, 5), outside the box, beeps a second
// time. The box stays open and the window system keeps running.
TEST_F(MessageBoxTest, AQuitRequestWhileABoxIsOpenOnlyBeepsAndOutsideClicksBeep) {
  script.push_back([] { PostQuitEvent(); });
  script.push_back([this] {
    EXPECT_EQ(GetBeepCount(), 1);
    move(5, 5);
    press();
    release();
  });
  script.push_back([this] {
    EXPECT_EQ(GetBeepCount(), 2);
    EXPECT_NE(openBox(), nullptr);
    clickButton("OK");
  });
  EXPECT_EQ(ShowMessageBox("Message", "Busy", "OK", kNoMoreButtons), 0);
  EXPECT_TRUE(IsWindowSystemRunning());
}

// When no button is given, an OK button is supplied and answers 0.
TEST_F(MessageBoxTest, ABoxWithoutButtonsGetsOk) {
  script.push_back([this] {
    EXPECT_NE(button("OK"), nullptr);
    clickButton("OK");
  });
  EXPECT_EQ(ShowMessageBox("Message", "Nothing to press?", kNoMoreButtons), 0);
}

// The pump cap ends the loop after three calls with no answer. The box returns -1, is deleted
// after the flush, and leaves one modal entry.
TEST_F(MessageBoxTest, ABoxWhoseLoopEndsWithoutAnAnswerReturnsMinusOneAndIsClosed) {
  pumpCap = 3;
  EXPECT_EQ(ShowMessageBox("Message", "Nobody answers", "OK", kNoMoreButtons), -1);
  FlushDeferredDeletions();
  EXPECT_EQ(openBox(), nullptr);
  EXPECT_EQ(TheWindowSystem().modalStack.size(), 1u);
}

// Closing the box from inside its own loop ends it with -1 and restores the modal stack, as it
// does for pop-up menus.
TEST_F(MessageBoxTest, ABoxClosedFromOutsideWhileItRunsEndsWithMinusOne) {
  script.push_back([&] {
    MessageBoxWindow* box = openBox();
    ASSERT_NE(box, nullptr);
    box->close();  // deleted after this step, inside the box's own loop
  });
  script.push_back([] { g_log.push_back("still running"); });
  EXPECT_EQ(ShowMessageBox("Message", "Closed by someone else", "OK", kNoMoreButtons), -1);
  FlushDeferredDeletions();
  EXPECT_EQ(openBox(), nullptr);
  EXPECT_EQ(TheWindowSystem().modalStack.size(), 1u);
}

// The hook answers 1 when a box has more than one button and 0 otherwise, and no box is shown or
// pumped. ShowErrorBox formats printf style under the title "Error", and five buttons are cut to
// four.
TEST_F(MessageBoxTest, TheAnswerHookAnswersWithoutShowingAnything) {
  std::vector<MessageBoxRequest> asked;
  SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
    asked.push_back(r);
    return r.buttons.size() > 1 ? 1 : 0;
  });
  EXPECT_EQ(ConfirmQuit(), 1);
  EXPECT_EQ(ShowErrorBox("%d%% of %s", 50, "it"), 0);
  EXPECT_EQ(ShowMessageBox("Many", nullptr, "a", "b", "c", "d", "e", kNoMoreButtons), 1);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].title, "Really Quit Varn?");
  EXPECT_EQ(asked[0].buttons, (std::vector<std::string>{"Quit", "Don't Quit"}));
  EXPECT_EQ(asked[1].title, "Error");
  EXPECT_EQ(asked[1].text, "50% of it");
  EXPECT_EQ(asked[1].buttons, (std::vector<std::string>{"OK"}));
  EXPECT_EQ(asked[2].buttons.size(), 4u);
  EXPECT_EQ(pumpCalls, 0);
  EXPECT_EQ(openBox(), nullptr);
}

// Formatted error text is cut to 1023 characters, and "%%" becomes a single "%".
TEST_F(MessageBoxTest, ErrorTextIsCutAt1023Characters) {
  std::string seen;
  SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
    seen = r.text;
    return 0;
  });
  const std::string longText(3000, 'e');
  ShowErrorBox("%s", longText.c_str());
  EXPECT_EQ(seen, std::string(1023, 'e'));
  ShowErrorBox("100%%");
  EXPECT_EQ(seen, "100%");
}

// An answer past the last button becomes the last button's index (9 to 1). A negative answer shows
// the box after all, so the click decides.
TEST_F(MessageBoxTest, AHookAnswerPastTheLastButtonIsTheLastButton) {
  SetMessageBoxAnswerHook([](const MessageBoxRequest&) { return 9; });
  EXPECT_EQ(ShowMessageBox("Q", nullptr, "a", "b", kNoMoreButtons), 1);
  SetMessageBoxAnswerHook([](const MessageBoxRequest&) { return -1; });  // show it after all
  script.push_back([this] { clickButton("b"); });
  EXPECT_EQ(ShowMessageBox("Q", nullptr, "a", "b", kNoMoreButtons), 1);
}

}  // namespace

namespace {

// Opens a message box from a button's click, as editors do.
class Asker : public has_slots<> {
 public:
  // The box runs inside the button's clicked slot, so its loop is nested in the loop that
  // delivered the click.
  void ask() { answers.push_back(ShowMessageBox("Save?", "Save it?", "Save", "Discard", kNoMoreButtons)); }
  std::vector<int> answers;
};

// Tab and Space are queued behind the click before one step. The box's nested loop takes them: Tab
// moves focus to Discard and Space answers 1. No event is left over, and the Open button's state
// is back to 0 once the box is gone.
TEST_F(MessageBoxTest, EventsQueuedBehindTheClickThatOpensABoxReachTheBoxOnceInOrder) {
  ProbeWindow* form = new ProbeWindow(kWinVisible, nullptr, "form");
  form->setBounds(0, 0, 300, 200);
  Button* save = new Button(form, 0);
  save->setText("Open");
  save->setBounds(10, 10, 96, 20);
  Asker asker;
  save->clicked.connect(&asker, &Asker::ask);
  // One drain: the click fires the button, whose box runs a nested loop
  // that drains the Tab and Space behind it.
  move(20, 15);
  press();
  release();
  tap(kKeyTab);
  key(kKeySpace, 1);
  key(kKeySpace, 0);
  step();
  EXPECT_EQ(asker.answers, (std::vector<int>{1}));
  EXPECT_EQ(PendingEventCount(), 0);
  EXPECT_EQ(save->state, 0);
}

TEST_F(MessageBoxTest, ReturnsTypedAheadAnswerAQuestionAndTheBoxItsAnswerOpensAndReachNothingBehind) {
  // A command run by a click asks a question and, when it is answered,
  // reports in a second box. Two Returns read in one poll, whether they
  // came behind the click or while the question was up, answer both boxes.
  for (const bool behindTheClick : {true, false}) {
    SCOPED_TRACE(behindTheClick ? "queued behind the click" : "typed while the question is up");
    pumpCalls = 0;  // a box left unanswered ends by the cap, not the next case
    ProbeWindow* behind = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "behind");
    behind->setBounds(0, 0, 300, 200);
    std::vector<int> answers;
    // The press handler runs both boxes. The first answer, Crop (0), opens the second box, so two
    // Enters answer both.
    behind->onPress = [&](ProbeWindow*) {
      if (!behindTheClick) script.push_back([this] {
          ASSERT_NE(openBox(), nullptr);
          tap(kKeyEnter);
          tap(kKeyEnter);
        });
      answers.push_back(ShowMessageBox("", "Crop it?", "Crop", "Cancel", kNoMoreButtons));
      if (answers.back() == 0) answers.push_back(ShowMessageBox("", "Cropped.", "OK", kNoMoreButtons));
    };
    move(20, 20);
    press();
    release();
    if (behindTheClick) {
      tap(kKeyEnter);
      tap(kKeyEnter);
    }
    step();
    EXPECT_EQ(answers, (std::vector<int>{0, 0}));
    // Extra steps finish unwinding both boxes before the log is checked for keys that reached the
    // window behind.
    for (int i = 0; i < 3; ++i) step();
    EXPECT_EQ(openBox(), nullptr);
    EXPECT_EQ(PendingEventCount(), 0);
    std::vector<std::string> keysBehind;
    for (const std::string& line : TakeLog())
      if (line.rfind("behind:key", 0) == 0) keysBehind.push_back(line);
    EXPECT_EQ(keysBehind, std::vector<std::string>{}) << "a Return reached the window behind the boxes";
    behind->close();
    idle(1);  // the next click is not a double click
  }
}

int g_quitAnswers = 0;

// The quit request asks the quit question. "Don't Quit" keeps the window system running and "Quit"
// stops it. Both hooks are cleared afterwards so other tests quit without asking.
TEST_F(MessageBoxTest, TheQuitFlowAsksConfirmQuitAndQuitsOnlyOnQuit) {
  SetQuitQuestion(ConfirmQuit);
  SetQuitConfirmation(AskQuit);
  for (const char* choice : {"Don't Quit", "Quit"}) {
    SCOPED_TRACE(choice);
    g_now += 1.0;
    script.push_back([this, choice] { clickButton(choice); });
    PostQuitEvent();
    step();
    ++g_quitAnswers;
    EXPECT_EQ(IsWindowSystemRunning(), std::strcmp(choice, "Quit") != 0);
    script.clear();
    step();
  }
  SetQuitQuestion(nullptr);
  SetQuitConfirmation(nullptr);
}

}  // namespace

namespace {


class PromptTest : public MessageBoxTest {
 protected:
  void type(const char* s) {
    // Each byte is cast to unsigned char so characters above 127 are posted as positive codes.
    for (const char* c = s; *c; ++c) PostCharEvent(static_cast<unsigned char>(*c), 1);
  }
};

// The field opens focused with its whole text selected. Typing replaces it and Backspace empties
// it. Whatever the field holds is written back to the string for any button, Cancel included.
TEST_F(PromptTest, TheFieldStartsSelectedAndItsTextIsWrittenBackForAnyButton) {
  struct Case {
    const char* what;
    std::function<void()> edit;
    const char* button;
    int answer;
    const char* result;
  };
  const Case cases[] = {
      {"typing replaces the selected text", [this] { type("abc"); }, "OK", 0, "abc"},
      {"an emptied field gives the empty string", [this] { tap(kKeyBackspace); }, "Cancel", 1, ""},
      {"untouched", [] {}, "Cancel", 1, "Old name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_now += 1.0;
    std::string name = "Old name";
    script.push_back([this, &c] {
      MessageBoxWindow* box = openBox();
      ASSERT_NE(box, nullptr);
      ASSERT_NE(box->promptBox, nullptr);
      EXPECT_TRUE(box->promptBox->hasFocus());
      EXPECT_EQ(box->promptBox->selectedText(), "Old name");
      c.edit();
    });
    script.push_back([this, &c] { clickButton(c.button); });
    EXPECT_EQ(ShowPromptBox("Enter Name for Duplicate Tag", &name, "OK", "Cancel", kNoMoreButtons), c.answer);
    EXPECT_EQ(name, c.result);
    script.clear();
    step();
    step();
  }
}

// While Enter is down, the first button's state is checked to be 3. Only the release answers, with
// the first button (0), and the text is left unchanged.
TEST_F(PromptTest, EnterInTheFieldHoldsThenFiresTheFirstButton) {
  std::string text = "needle";
  script.push_back([this] { key(kKeyEnter, 1); });
  script.push_back([this] {
    EXPECT_EQ(openBox()->firstButton->state, 3);
    key(kKeyEnter, 0);
  });
  EXPECT_EQ(ShowPromptBox("Input text string to search", &text, "Search", "Search (case sensitive)", "Cancel", kNoMoreButtons),
            0);
  EXPECT_EQ(text, "needle");
}

// A release whose press came before the prompt opened leaves the first button's state at 0, so the
// prompt stays open until Cancel is clicked.
TEST_F(PromptTest, AnEnterReleaseWithoutItsPressDoesNotAcceptThePrompt) {
  std::string text = "keep";
  script.push_back([this] { key(kKeyEnter, 0); });  // the release of the Enter that opened the prompt
  script.push_back([this] {
    ASSERT_NE(openBox(), nullptr);
    EXPECT_EQ(openBox()->firstButton->state, 0);
    clickButton("Cancel");
  });
  EXPECT_EQ(ShowPromptBox("Name", &text, "OK", "Cancel", kNoMoreButtons), 1);
}

// Tab in the field beeps and keeps the focus there. OK then writes back the empty text.
TEST_F(PromptTest, TabInTheFieldBeeps) {
  std::string text;
  script.push_back([this] { tap(kKeyTab); });
  script.push_back([this] {
    EXPECT_EQ(GetBeepCount(), 1);
    EXPECT_TRUE(openBox()->promptBox->hasFocus());
    clickButton("OK");
  });
  EXPECT_EQ(ShowPromptBox("Name", &text, "OK", kNoMoreButtons), 0);
  EXPECT_EQ(text, "");
}

// The field is 128 wide and 14 high: 12 plus 2 for the thin border. The client is 128 + 64 by 14 +
// 24 + 20 + 64 = 122. The 96 px OK button is centred at (128 - 96) / 2 + 32 = 48.
TEST_F(PromptTest, APromptIsAtLeast128WideAndAsHighAsItsField) {
  std::string text = "x";
  Point client = {};
  Rect field = {}, ok = {};
  script.push_back([&] {
    MessageBoxWindow* box = openBox();
    client = box->clientSize();
    field = box->promptBox->rect();
    ok = button("OK")->rect();
    EXPECT_EQ(box->promptBox->alignment(), TextAlign::Centre);
    EXPECT_TRUE(box->promptBox->testFlags(kWinThinBorder | kWinDarkBackground) == (kWinThinBorder | kWinDarkBackground));
    clickButton("OK");
  });
  EXPECT_EQ(ShowPromptBox("Name", &text, "OK", kNoMoreButtons), 0);
  // The field's frame: line height 12 plus the thin border.
  EXPECT_EQ(field, (Rect{32, 32, 32 + 128, 32 + 14}));
  EXPECT_EQ(client, (Point{128 + 64, 14 + 24 + 20 + 64}));
  EXPECT_EQ(ok, (Rect{48, 32 + 14 + 24, 48 + 96, 32 + 14 + 24 + 20}));
}

TEST_F(PromptTest, TheHookMayAnswerAPromptWithAText) {
  SetMessageBoxAnswerHook([](const MessageBoxRequest& r) {
    // The hook sees the current text through r.prompt and may replace it; the caller's string
    // receives the hook's text.
    EXPECT_EQ(*r.prompt, "before");
    *r.prompt = "after";
    return 0;
  });
  std::string text = "before";
  EXPECT_EQ(ShowPromptBox("Name", &text, "OK", "Cancel", kNoMoreButtons), 0);
  EXPECT_EQ(text, "after");
}

}  // namespace

namespace {

// The menu's Enter is only pressed when the prompt opens, so its release arrives in the prompt and
// must not accept it. Typing then replaces the selected "old", and a full Enter answers OK with
// "new".
TEST_F(PromptTest, APromptOpenedByAMenuEntryChosenWithEnterWaitsForItsOwnEnter) {
  Menu* menu = new Menu(false);
  menu->addItem("Rename", nullptr, 4, true);
  script.push_back([this] { tap(136); });     // Down: highlights "Rename"
  script.push_back([this] { key(kKeyEnter, 1); });  // chooses it; the release is still to come
  ASSERT_EQ(menu->popup(Point{100, 100}), 4);
  menu->close();
  std::string name = "old";
  script.clear();
  script.push_back([this] { key(kKeyEnter, 0); });
  script.push_back([this] {
    ASSERT_NE(openBox(), nullptr);
    type("new");
    tap(kKeyEnter);
  });
  EXPECT_EQ(ShowPromptBox("Rename", &name, "OK", "Cancel", kNoMoreButtons), 0);
  EXPECT_EQ(name, "new");
}

}  // namespace

namespace {

// With the window system not running, the box is not shown. A level 2 "Toolkit" line naming the
// title and formatted text is logged instead, and -1 comes back without pumping. The old sink and
// the running flag are restored afterwards.
TEST_F(MessageBoxTest, ABoxAskedWhileTheWindowSystemIsNotRunningIsLoggedAndAnswersMinusOne) {
  std::vector<std::string> lines;
  LogSink old = SetLogSink([&](int level, const std::string& channel, const std::string& text) {
    lines.push_back(std::to_string(level) + " " + channel + " " + text);
  });
  TheWindowSystem().running = false;
  EXPECT_EQ(ShowErrorBox("Cannot open %s", "x.tag"), -1);
  SetLogSink(old);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "2 Toolkit Message box \"Error\" not shown, the window system is not running: Cannot open x.tag\n"}));
  EXPECT_EQ(pumpCalls, 0);
  FlushDeferredDeletions();
  EXPECT_EQ(openBox(), nullptr);
  TheWindowSystem().running = true;
}

}  // namespace
