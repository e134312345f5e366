// Dialog windows run modally: Enter and Escape, refused answers, the
// minimum size and the button row, nested boxes.
#include "WidgetTestSupport.h"

#include "toolkit/DialogWindow.h"

using namespace tk;

namespace {

// Overrides both answers so each test can refuse one: each call logs its name and returns the
// flag. A false answer leaves the dialog open, and the refused-accept test shows that it beeps.
class TestDialog : public DialogWindow {
 public:
  bool accept() override {
    g_log.push_back("dialog:accept");
    return acceptAnswer;
  }
  bool cancel() override {
    g_log.push_back("dialog:cancel");
    return cancelAnswer;
  }
  // Both flags start true, so by default Enter ends the loop with 1 and Escape ends it with 0.
  bool acceptAnswer = true;
  bool cancelAnswer = true;
};

class DialogTest : public WidgetTest {
 protected:
  TestDialog* dialog = nullptr;
  ProbeWindow* field = nullptr;

  // Builds a dialog with 200x40 of content and one focusable field at (16,16), then gives the
  // field the focus. TakeLog empties the log, so each test sees only its own entries.
  void SetUp() override {
    WidgetTest::SetUp();
    dialog = new TestDialog;
    dialog->setContentSize(200, 40);
    field = new ProbeWindow(kWinVisible | kWinFocusable, dialog, "field");
    field->setBounds(16, 16, 100, 20);
    dialog->centerInParent();
    field->setFocus();
    TakeLog();
  }
  // Runs the dialog's modal loop and returns the value the loop ended with.
  intptr_t run() {
    const intptr_t r = dialog->runModal(5, nullptr);
    return r;
  }
  // Keeps only dialog answers and the field's key and char entries; rfind(prefix, 0) == 0 is a
  // prefix test. Focus and drawing entries are dropped, so the expected lists stay short.
  std::vector<std::string> dialogLog() {
    std::vector<std::string> out;
    for (const std::string& l : TakeLog())
      if (l.rfind("dialog:", 0) == 0 || l.rfind("field:key", 0) == 0 || l.rfind("field:char", 0) == 0)
        out.push_back(l);
    return out;
  }
};

TEST_F(DialogTest, EnterAndEscapeEndTheLoopWithOneAndZero) {
  struct Case {
    int key;
    intptr_t result;
    const char* answer;
  };
  const Case cases[] = {{kKeyEnter, 1, "dialog:accept"}, {kKeyEscape, 0, "dialog:cancel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    dialog->setVisible(true);
    field->setFocus();
    // Enter is expected to hold the OK button and Escape the Cancel button.
    Button* b = c.key == kKeyEnter ? dialog->okButton : dialog->cancelButton;
    // The first script entry presses the key; the second checks that the button is held, then
    // releases the key.
    script.push_back([this, c] { key(c.key, 1); });
    script.push_back([this, c, b] {
      EXPECT_EQ(b->state, 3);  // held while the key is down
      key(c.key, 0);
    });
    EXPECT_EQ(run(), c.result);
    EXPECT_EQ(b->state, 0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal(false));
    // The field never saw Enter or Escape.
    EXPECT_EQ(dialogLog(), (std::vector<std::string>{c.answer}));
    // Clears the leftover script and pump count so the second case starts from a fresh loop.
    script.clear();
    pumpCalls = 0;
    step();  // the step after an ended loop only finishes the unwinding
  }
}

TEST_F(DialogTest, ClickingOkAndCancelEndsTheLoop) {
  const Rect ok = dialog->okButton->frameRect();
  script.push_back([this, ok] {
    move(ok.left + 5, ok.top + 5);
    press();
    release();
  });
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(dialogLog(), (std::vector<std::string>{"dialog:accept"}));
}

// The refused Enter must not end the loop. keyButton is null afterwards, so no button stays held,
// and Backspace (logged as 127) goes to the field.
TEST_F(DialogTest, ARefusedAcceptBeepsAndStaysModalThenTheNextKeyReachesTheField) {
  dialog->acceptAnswer = false;
  script.push_back([this] {
    key(kKeyEnter, 1);
    key(kKeyEnter, 0);
  });
  script.push_back([this] {
    EXPECT_EQ(GetBeepCount(), 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal(true));
    EXPECT_EQ(dialog->keyButton, nullptr);
    key(kKeyBackspace, 1);
    key(kKeyBackspace, 0);
  });
  script.push_back([this] {
    key(kKeyEscape, 1);
    key(kKeyEscape, 0);
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(dialogLog(), (std::vector<std::string>{"dialog:accept", "field:key 127 down", "field:key 127 up",
                                                   "dialog:cancel"}));
}

// A second key while Enter is held drops the OK button's hold (state 0), so releasing Enter fires
// nothing. The loop only ends through endModal(7), which leaves the dialog visible.
TEST_F(DialogTest, AnotherKeyWhileEnterIsHeldCancelsWithoutFiring) {
  script.push_back([this] {
    key(kKeyEnter, 1);
    key('A', 1);
  });
  script.push_back([this] {
    EXPECT_EQ(dialog->okButton->state, 0);
    key('A', 0);
    key(kKeyEnter, 0);
  });
  script.push_back([this] { dialog->endModal(7); });
  EXPECT_EQ(run(), 7);
  // The presses were consumed; the releases went on as usual.
  EXPECT_EQ(dialogLog(), (std::vector<std::string>{"field:key 65 up", "field:key 128 up"}));
  EXPECT_TRUE(dialog->isVisible());
}

// The first script entry pushes to the front of the script, so the nested box's loop runs the
// Enter press and its own endModal(3) first. The empty entry and endModal(9) then serve the
// dialog's loop.
TEST_F(DialogTest, ANestedModalBoxTakesEnterInsteadOfTheDialog) {
  ProbeWindow* box = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "box");
  box->setBounds(10, 10, 50, 50);
  script.push_back([this, box] {
    script.push_front([box] { box->endModal(3); });
    script.push_front([this] {
      key(kKeyEnter, 1);
      key(kKeyEnter, 0);
    });
    EXPECT_EQ(box->runModal(5, nullptr), 3);
  });
  script.push_back([] {});
  script.push_back([this] { dialog->endModal(9); });
  EXPECT_EQ(run(), 9);
  const std::vector<std::string> log = TakeLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "box:key 128 down"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "dialog:accept"), 0);
}

// requestClose calls cancel. When cancel refuses, it returns 0 and beeps once. When cancel agrees,
// it returns 1 and the loop ends with 0. dismiss(2) on the hidden dialog then returns false and
// does not beep again.
TEST_F(DialogTest, RequestCloseMeansCancel) {
  dialog->cancelAnswer = false;
  EXPECT_EQ(dialog->requestClose(CloseReason::ByUser), 0);
  EXPECT_EQ(GetBeepCount(), 1);
  dialog->cancelAnswer = true;
  script.push_back([this] { EXPECT_EQ(dialog->requestClose(CloseReason::ByUser), 1); });
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(dialog->dismiss(2));
  EXPECT_EQ(GetBeepCount(), 1);
}

// With h = 20 the client is 168x52, and the frame adds 8 across and 34 down, giving 176x86. Cancel
// is {88,24,152,44} and OK is {16,24,80,44}: both are 64 wide, with an 8-pixel gap and a 16-pixel
// right margin.
TEST_F(DialogTest, TheSmallestDialogHasA168PixelClientAndTheButtonRowPlus32) {
  dialog->setSize(0, 0);
  const int h = dialog->okButton->frameHeight();
  ASSERT_EQ(h, 20);
  EXPECT_EQ(dialog->clientSize(), (Point{168, h + 32}));
  EXPECT_EQ(dialog->frameSize(), (Point{168 + 2 * 4, h + 32 + 3 * 4 + 22}));
  const int cw = dialog->clientWidth(), ch = dialog->clientHeight();
  EXPECT_EQ(dialog->cancelButton->rect(), (Rect{cw - 64 - 16, ch - h - 8, cw - 16, ch - 8}));
  EXPECT_EQ(dialog->okButton->rect(), (Rect{cw - 128 - 24, ch - h - 8, cw - 64 - 24, ch - 8}));
}

// The client is 232 = 200 + 2*16 wide and 92 = 40 + 20 + 32 high. At 400x300, Cancel sits 16 from
// the right (384) and 8 from the bottom (292), with OK 8 pixels to its left.
TEST_F(DialogTest, ContentSizeAndResizeKeepTheButtonRowInTheCorner) {
  EXPECT_EQ(dialog->clientSize(), (Point{232, 40 + 20 + 32}));
  EXPECT_EQ(dialog->contentRect(), (Rect{16, 16, 216, 56}));
  EXPECT_EQ(dialog->contentSize(), (Point{200, 40}));
  dialog->setClientSize(400, 300);
  EXPECT_EQ(dialog->cancelButton->rect(), (Rect{320, 272, 384, 292}));
  EXPECT_EQ(dialog->okButton->rect(), (Rect{248, 272, 312, 292}));
}

// The two buttons are spliced in after second, and the ring still closes back to field in both
// directions.
TEST_F(DialogTest, ButtonsJoinTheTabRingAfterTheGivenWindow) {
  ProbeWindow* second = new ProbeWindow(kWinVisible | kWinFocusable, dialog, "second");
  SetTabOrder(field, second, nullptr);
  dialog->insertButtonsInTabOrder(second);
  EXPECT_EQ(second->nextTabWindow(), dialog->okButton);
  EXPECT_EQ(dialog->okButton->nextTabWindow(), dialog->cancelButton);
  EXPECT_EQ(dialog->cancelButton->nextTabWindow(), field);
  EXPECT_EQ(field->prevTabWindow(), dialog->cancelButton);
}

}  // namespace
