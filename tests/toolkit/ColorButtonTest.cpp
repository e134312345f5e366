// Colour button with a scripted chooser: opening by mouse and keys,
// confirm and cancel, the alpha byte, and the swatch colour.
#include "WidgetTestSupport.h"

#include "toolkit/ColorButton.h"

#include <cstdio>
#include <cstdlib>

#include "platform/NativeDialogs.h"

using namespace tk;

namespace {

// One swatch at (10, 10) on a plain form, with a scripted chooser installed through
// SetColorChooser.
class ColorButtonTest : public WidgetTest {
 protected:
  ColorButton* button = nullptr;
  SignalProbe probe{"swatch"};
  // Each chooser call takes the next answer: a colour, or nothing (cancel).
  std::vector<std::vector<uint8_t>> answers;
  // Holds the rgb that each chooser call was opened on, in call order.
  std::vector<std::vector<uint8_t>> openedOn;

  void SetUp() override {
    WidgetTest::SetUp();
    ProbeWindow* form = new ProbeWindow(kWinVisible, nullptr, "form");
    form->setBounds(0, 0, 300, 200);
    button = new ColorButton(form);
    button->moveTo(10, 10);
    button->changed.connect(&probe, &SignalProbe::onColor);
    // The stub records the rgb passed in. An empty queue or an empty answer cancels; otherwise the
    // answer's three bytes are copied back.
    SetColorChooser([this](uint8_t rgb[3]) {
      openedOn.push_back({rgb[0], rgb[1], rgb[2]});
      if (answers.empty()) return false;
      std::vector<uint8_t> a = answers.front();
      answers.erase(answers.begin());
      if (a.empty()) {
        rgb[0] = 1;  // a cancelled chooser may scribble; nothing is taken
        return false;
      }
      std::copy(a.begin(), a.end(), rgb);
      return true;
    });
    TakeLog();
  }
  void TearDown() override {
    // Puts the default chooser back, so the stub, which captures this fixture, does not outlive
    // it.
    SetColorChooser(nullptr);
    WidgetTest::TearDown();
  }
  std::vector<uint8_t> color() {
    uint8_t c[4];
    // getColor fills four bytes: rgb, then alpha.
    button->getColor(c);
    return {c[0], c[1], c[2], c[3]};
  }
};

TEST_F(ColorButtonTest, ANewButtonIsAnOpaqueWhite42By20Swatch) {
  EXPECT_EQ(color(), (std::vector<uint8_t>{255, 255, 255, 255}));
  EXPECT_EQ(button->frameSize(), (Point{42, 20}));
  // The client area is 4 px smaller on every side: 34 x 12.
  EXPECT_EQ(button->clientSize(), (Point{42 - 8, 20 - 8}));
  EXPECT_EQ(button->fillColor(), 0xFFFFFFFFu);
}

TEST_F(ColorButtonTest, ConfirmEmitsOnceWithTheNewRgbAndTheOldAlphaCancelEmitsNothing) {
  const uint8_t half[4] = {10, 20, 30, 128};
  button->setColor(half);
  // setColor itself emits nothing.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
  answers = {{200, 100, 50}, {}};
  // The chooser opens on 10, 20, 30 and answers 200, 100, 50; the alpha of 128 is kept.
  EXPECT_EQ(button->chooseColor(), 1);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"swatch:color 200,100,50,128"}));
  // The second answer is empty, so this is a cancel: it returns 0 and leaves the colour as it was,
  // even though the stub wrote rgb[0].
  EXPECT_EQ(button->chooseColor(), 0);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
  EXPECT_EQ(color(), (std::vector<uint8_t>{200, 100, 50, 128}));
  EXPECT_EQ(openedOn, (std::vector<std::vector<uint8_t>>{{10, 20, 30}, {200, 100, 50}}));
  // Alpha 128 is 0x80, blue 50 is 0x32, green 100 is 0x64 and red 200 is 0xC8.
  EXPECT_EQ(button->fillColor(), 0x803264C8u);  // 0xAABBGGRR
}

TEST_F(ColorButtonTest, PressesOfAnyMouseButtonAndEnterOrSpaceOpenTheChooserReleasesDoNot) {
  struct Case {
    const char* what;
    std::function<void()> input;
    size_t opened;
  };
  const Case cases[] = {
      {"left press and release", [this] { click(20, 20, 0); }, 1},
      {"right press", [this] { click(20, 20, 1); }, 1},
      {"Enter press and release", [this] { tap(kKeyEnter); }, 1},
      {"Space press", [this] { key(kKeySpace, 1); }, 1},
      {"Space release", [this] { key(kKeySpace, 0); }, 0},
      {"another key", [this] { tap('A'); }, 0},
  };
  button->setFocus();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Moves the shared clock on by a second per case and clears the record, so each case counts
    // only its own openings.
    g_now += 1.0;
    openedOn.clear();
    c.input();
    step();
    // A press opens the chooser once even when a release follows; a release on its own, or another
    // key, opens it never.
    EXPECT_EQ(openedOn.size(), c.opened);
  }
}

TEST_F(ColorButtonTest, TheDefaultChooserIsThePlatformDialogSwitch) {
  const std::string path = testing::TempDir() + "color_button_script.txt";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("#10ff80\ncancel\nnot a colour\n", f);
  std::fclose(f);
  const char* old = std::getenv("VARN_DIALOGS");
  const std::string saved = old ? old : "";
  // Points the platform dialogs at the script file. OsResetDialogScript makes the script be read
  // again, and SetColorChooser(nullptr) selects that default chooser.
  setenv("VARN_DIALOGS", ("script:" + path).c_str(), 1);
  OsResetDialogScript();
  SetColorChooser(nullptr);
  const uint8_t half[4] = {1, 2, 3, 99};
  button->setColor(half);
  // The first script line gives 0x10, 0xFF, 0x80, and the alpha of 99 stays.
  EXPECT_EQ(button->chooseColor(), 1);
  EXPECT_EQ(color(), (std::vector<uint8_t>{0x10, 0xFF, 0x80, 99}));
  EXPECT_EQ(button->chooseColor(), 0);  // cancel
  EXPECT_EQ(button->chooseColor(), 0);  // a failed dialog is no choice
  EXPECT_EQ(color(), (std::vector<uint8_t>{0x10, 0xFF, 0x80, 99}));
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"swatch:color 16,255,128,99"}));
  // Restores the variable as it was, including unset, and resets the script again.
  if (old) setenv("VARN_DIALOGS", saved.c_str(), 1);
  else unsetenv("VARN_DIALOGS");
  OsResetDialogScript();
}

TEST_F(ColorButtonTest, TheFocusFrameIsDrawnOverTheSwatch) {
  button->setFocus();
  recordSkin(true);
  // The outline covers the 34 x 12 client area in client coordinates, between a colour change and
  // a reset to white.
  button->draw();
  recordSkin(false);
  EXPECT_EQ(takeSkin(), (std::vector<std::string>{"color 0,64,192,192", "outline 0,0,34,12 2",
                                                  "color 255,255,255,255"}));
}

}  // namespace
