// Push buttons and check boxes: the state table walked through the event
// queue, the firing rule, keys, focus loss, sizes and the drawn look.
#include "WidgetTestSupport.h"

#include "toolkit/Button.h"

using namespace tk;

namespace {

// The buttons sit on a probe form at the screen origin, so client and screen coordinates agree.
class ButtonTest : public WidgetTest {
 protected:
  ProbeWindow* form = nullptr;
  SignalProbe probe{"b"};

  void SetUp() override {
    WidgetTest::SetUp();
    // The form is focusable so that "blur" can move the focus off the button onto it.
    form = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "form");
    form->setBounds(0, 0, 400, 300);
  }
  // A button at (10, 10), 80 x 30 (screen 10..90, 10..40), id 7, watched by probe.
  Button* make(bool toggle) {
    Button* b = toggle ? new CheckBox(form, 7) : new Button(form, 7);
    b->setText("Go");
    b->setBounds(10, 10, 80, 30);
    b->clickedId.connect(&probe, &SignalProbe::onId);
    b->clicked.connect(&probe, &SignalProbe::onClicked);
    // Drops the log entries made while building, so each test sees only its own.
    TakeLog();
    return b;
  }
};

// One input step of a script and what it must leave behind.
struct Step {
  const char* input;  // see run()
  // This is the state after the step. As the table uses it, 0 is off, 1 is on (only toggles rest
  // there), 3 is held from off and 2 is held from on.
  int state;
  // These are the "b:" signal lines this step alone must produce, in order.
  std::vector<std::string> log;
};

// One script: the button kind, its starting state and its steps.
struct Row {
  const char* what;
  bool toggle;
  int initial;
  std::vector<Step> steps;
};

TEST_F(ButtonTest, MouseAndKeyScriptsWalkTheStateTable) {
  const std::vector<std::string> none;
  const std::vector<std::string> fired = {"b:id 7", "b:clicked"};
  // The points (50, 25) and (60, 20) lie inside the 10..90 by 10..40 button; (200, 200) and (210,
  // 200) lie outside. A toggle fires on every move outside, with the state then 0, while a push
  // button fires only on a release inside.
  const Row rows[] = {
      {"push: press and release inside fires once", false, 0,
       {{"press", 3, none}, {"release", 0, fired}}},
      {"push: press, move out, release never fires", false, 0,
       {{"press", 3, none}, {"out", 0, none}, {"in", 3, none}, {"out", 0, none}, {"release", 0, none}}},
      {"push: the right button works like the left", false, 0,
       {{"rpress", 3, none}, {"rrelease", 0, fired}}},
      {"toggle off: release inside turns it on and fires once", true, 0,
       {{"press", 3, none}, {"in", 3, none}, {"release", 1, fired}}},
      {"toggle off: every move outside and the release outside fire with 0", true, 0,
       {{"press", 3, none}, {"out", 0, fired}, {"out2", 0, fired}, {"release", 0, fired}}},
      {"toggle on: release inside turns it off", true, 1,
       {{"press", 2, none}, {"release", 0, fired}}},
      {"push: Space shows pressed, release fires", false, 0,
       {{"space", 3, none}, {"space up", 0, fired}}},
      {"push: another key before Space is released cancels", false, 0,
       {{"space", 3, none}, {"A", 0, none}, {"space up", 0, none}}},
      {"push: Enter works as Space", false, 0, {{"enter", 3, none}, {"enter up", 0, fired}}},
      {"toggle: Space on an unchecked box checks it", true, 0, {{"space", 3, none}, {"space up", 1, fired}}},
      {"toggle: Space on a checked box unchecks it", true, 1, {{"space", 2, none}, {"space up", 0, fired}}},
      {"toggle: another key is ignored", true, 0, {{"space", 3, none}, {"A", 3, none}, {"space up", 1, fired}}},
      {"push: focus lost while held cancels", false, 0, {{"space", 3, none}, {"blur", 0, none}}},
      {"toggle: focus lost while held from on fires with 1", true, 1, {{"space", 2, none}, {"blur", 1, fired}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    idle(1.0);  // no double clicks across rows
    Button* b = make(row.toggle);
    // The second argument 1 sets the starting state without a signal, and TakeLog below clears any
    // other output.
    b->setState(row.initial, 1);
    b->setFocus();
    TakeLog();
    for (const Step& s : row.steps) {
      SCOPED_TRACE(s.input);
      const std::string in = s.input;
      // Each input is only posted to the queue here; step() delivers it before the checks.
      if (in == "press") move(50, 25), press(0);
      else if (in == "rpress") move(50, 25), press(1);
      else if (in == "release") release(0);
      else if (in == "rrelease") release(1);
      else if (in == "out") move(200, 200);
      else if (in == "out2") move(210, 200);
      else if (in == "in") move(60, 20);
      else if (in == "space") key(kKeySpace, 1);
      else if (in == "space up") key(kKeySpace, 0);
      else if (in == "enter") key(kKeyEnter, 1);
      else if (in == "enter up") key(kKeyEnter, 0);
      else if (in == "A") key('A', 1), key('A', 0);
      else if (in == "blur") form->setFocus();
      step();
      EXPECT_EQ(b->state, s.state);
      std::vector<std::string> log;
      for (const std::string& l : TakeLog())
        if (l.rfind("b:", 0) == 0) log.push_back(l);
      EXPECT_EQ(log, s.log);
    }
    // No script may leave the mouse captured, wherever the release happened.
    EXPECT_EQ(GetCaptureWindow(), nullptr);
    // Deleted so that the next row's button, at the same place, is the only one hit.
    delete b;
  }
}

TEST_F(ButtonTest, SetStateFiresByTheRule) {
  Button* push = make(false);
  // Setting 1 on a push button fires and drops straight back to 0.
  push->setState(1, 0);
  EXPECT_EQ(push->state, 0);  // a push button never rests on
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"b:id 7", "b:clicked"}));
  // The held state 3 and a return to 0 are both silent.
  push->setState(3, 0);
  push->setState(0, 0);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
  delete push;

  Button* box = make(true);
  box->setState(1, 0);
  box->setState(1, 0);  // already on: fires again
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"b:id 7", "b:clicked", "b:id 7", "b:clicked"}));
  // The second argument 1 sets the state without firing; this call and the next two are covered by
  // the empty log check.
  box->setState(0, 1);
  EXPECT_EQ(box->state, 0);
  box->setState(3, 0);
  box->setState(2, 0);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
}

TEST_F(ButtonTest, ADisabledButtonIgnoresMouseAndKeys) {
  Button* b = make(false);
  b->setEnabled(false);
  b->setFocus();
  move(50, 25);
  press();
  step();
  EXPECT_EQ(b->state, 0);
  // A disabled button takes no capture either.
  EXPECT_EQ(GetCaptureWindow(), nullptr);
  release();
  key(kKeySpace, 1);
  key(kKeySpace, 0);
  step();
  EXPECT_EQ(b->state, 0);
  // Nothing may come from the button, while the form's own entries are allowed.
  for (const std::string& l : TakeLog()) EXPECT_NE(l.rfind("b:", 0), 0u) << l;
}

TEST_F(ButtonTest, APressDuringAnotherCaptureIsIgnored) {
  Button* b = make(false);
  // The form takes the capture first, so the button's press arrives during another capture.
  ASSERT_TRUE(form->captureMouse(nullptr));
  Event e = Event::mouseButton(0, 1);
  // The handler is called directly, skipping the queue; the press must neither hold the button nor
  // take over the capture.
  b->onMouseButton(&e);
  EXPECT_EQ(b->state, 0);
  EXPECT_EQ(GetCaptureWindow(), form);
}

TEST_F(ButtonTest, KeysGoOnToTheParents) {
  Button* b = make(false);
  b->setFocus();
  TakeLog();
  key(kKeySpace, 1);
  step();
  // Space still reaches the form, and since that is the only log line, the button fires nothing on
  // a key press.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"form:key 32 down"}));
}

TEST_F(ButtonTest, PressKeyCancelsWithAnyOtherValue) {
  Button* b = make(false);
  // pressKey(1) holds the button (state 3) without a signal.
  b->pressKey(1);
  EXPECT_EQ(b->state, 3);
  // The value -1 cancels: the state returns to 0 with no fire.
  b->pressKey(-1);
  EXPECT_EQ(b->state, 0);
  // With nothing held, 0 fires nothing either; the empty log covers all three calls.
  b->pressKey(0);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
}

TEST_F(ButtonTest, SizeToFitRoundsDownToSixteenAndKeepsTheSkinMinimum) {
  struct Case {
    const char* label;
    int width, height;
  };
  // Minimum button 32 x 20 (ends 4 + 4 + 24); 6 px a character; line height 12.
  const Case cases[] = {
      {"", 48, 20},             // (32 + 28) & ~15
      {"OK", 48, 20},           // 12 < 32
      {"0123456789", 80, 20},   // (60 + 28) & ~15
      {"0123456789ab", 96, 20}, // (72 + 28) & ~15
  };
  Button* b = make(false);
  // Width is the label at 6 px a character, raised to the 32 px minimum, plus 28, then rounded
  // down to a multiple of 16. For example, "0123456789" gives 60 + 28 = 88, rounded to 80.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    b->setText(c.label);
    b->sizeToFit();
    EXPECT_EQ(b->frameWidth(), c.width);
    EXPECT_EQ(b->frameHeight(), c.height);
  }
  // A size below the minimum is clamped to 32 x 20.
  b->setSize(10, 5);
  EXPECT_EQ(b->frameSize(), (Point{32, 20}));
  // standardHeight never goes under 20: 12 gives 20, while 25 stays 25.
  EXPECT_EQ(Button::standardHeight(12), 20);
  EXPECT_EQ(Button::standardHeight(25), 25);
}

TEST_F(ButtonTest, CheckBoxSizeToFitMakesRoomForTheBoxAndTheLabel) {
  Button* b = make(true);
  b->setText("Flag");
  b->sizeToFit();
  // The width is a 13 px box, an 8 px gap and "Flag" at 4 x 6 = 24 px; the height is the box's 13.
  EXPECT_EQ(b->frameSize(), (Point{13 + 8 + 24, 13}));
  EXPECT_STREQ(b->className(), "CheckBox");
}

TEST_F(ButtonTest, ButtonLookFollowsStateFocusAndEnable) {
  Button* b = make(false);
  ButtonLook k = b->look();
  // The body is the full 80 px width but 24 px tall inside the 30 px frame, at the button's screen
  // place.
  EXPECT_EQ(k.body, (Rect{10, 10, 90, 34}));
  EXPECT_FALSE(k.pressed);
  EXPECT_FALSE(k.grey);
  EXPECT_FALSE(k.focusFrame);
  EXPECT_EQ(k.textFlags, 0x156);
  b->setState(3, 0);
  b->setFocus();
  k = b->look();
  EXPECT_TRUE(k.pressed);
  EXPECT_TRUE(k.focusFrame);
  // The focus rect matches the body but ends 2 px short on the right.
  EXPECT_EQ(k.focus, (Rect{10, 10, 88, 34}));
  b->setEnabled(false);
  EXPECT_TRUE(b->look().grey);

  // Records the skin calls that draw() makes, so they can be compared as strings.
  recordSkin(true);
  // The middle piece fills 80 - 4 - 4 = 72 px between the two 4 px ends. The focus outline follows
  // in its own colour, and the colour is then set back to white.
  b->draw();
  recordSkin(false);
  // Pressed body: left end 7, middle 5, right end 9 at the body's top.
  EXPECT_EQ(takeSkin(), (std::vector<std::string>{"img 7 10,10 4x20", "img 5 14,10 72x20", "img 9 86,10 4x20",
                                                  "color 0,64,192,192", "outline 10,10,88,34 2",
                                                  "color 255,255,255,255"}));
}

TEST_F(ButtonTest, CheckBoxLookPlacesTheBoxLabelAndFocusBar) {
  Button* b = make(true);
  b->setText("Flag");
  b->sizeToFit();  // 45 x 13
  b->setState(1, 1);
  b->setFocus();
  const CheckBoxLook k = static_cast<CheckBox*>(b)->look();
  EXPECT_EQ(k.box, (Rect{0, -1, 13, 12}));  // (13 - 13 - 2) / 2 truncates to -1
  EXPECT_EQ(k.state, 1);
  // The label starts after the box and the gap, at 13 + 8 = 21, and runs to the frame's 45.
  EXPECT_EQ(k.label, (Rect{21, 0, 45, 13}));
  EXPECT_TRUE(k.focusBar);
  // The bar covers the label's last two rows, 11..13.
  EXPECT_EQ(k.bar, (Rect{21, 11, 45, 13}));
}

}  // namespace
