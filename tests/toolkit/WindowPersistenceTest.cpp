// Window placements and dialog field values kept in the preferences.
#include "toolkit/WindowPersistence.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "WidgetTestSupport.h"
#include "core/Prefs.h"
#include "core/StringUtil.h"
#include "toolkit/Button.h"
#include "toolkit/ComboBox.h"
#include "toolkit/TextBox.h"

using namespace tk;

namespace {

// Clears the global preference store before and after each test, so no test sees another's keys.
// Widgets are made as children of a 400 x 300 ProbeWindow.
class WindowPersistenceTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    GlobalPrefStore().clear();
    form = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "form");
    form->setBounds(0, 0, 400, 300);
  }
  void TearDown() override {
    GlobalPrefStore().clear();
    WidgetTest::TearDown();
  }
  // Each call makes a new check box with id 7 at the same bounds and connects its clicked signal
  // to the probe. Any click emitted during a restore therefore shows up in the log.
  CheckBox* checkBox() {
    CheckBox* b = new CheckBox(form, 7);
    b->setBounds(10, 10, 80, 20);
    b->clicked.connect(&probe, &SignalProbe::onClicked);
    return b;
  }
  TextBox* textBox() {
    TextBox* t = new TextBox(kTextEditable, form);
    t->setBounds(10, 40, 200, 20);
    return t;
  }
  static std::string text(TextBox* t) {
    std::string s;
    t->getContents(&s);
    return s;
  }
  ProbeWindow* form = nullptr;
  SignalProbe probe{"box"};
};

// The stored text is "state left top right bottom". A 400 x 300 frame stored at 900,700 is moved
// to 624,468 so that it ends at 1024,768. The 1490-wide frame is first moved to left 0 and then
// cut at the screen's right edge, giving width 1024. The window starts at 1,2 so that a restore
// that did nothing would fail the checks.
TEST_F(WindowPersistenceTest, KeepOnScreenMovesTheFrameInsideWithoutResizingIt) {
  ResizeScreen(1024, 768);
  struct Case {
    const char* stored;
    Rect expect;
  } cases[] = {
      {"0 900 700 1300 1000", {624, 468, 1024, 768}},  // past the right and bottom edges
      {"0 -50 -20 150 80", {0, 0, 200, 100}},         // past the left and top edges
      {"0 100 100 400 300", {100, 100, 400, 300}},     // inside: unchanged
      {"0 10 10 1500 100", {0, 10, 1024, 100}},       // wider than the screen: at 0, then held to it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    SetPrefString("TestPlacement", c.stored);
    Window* w = new Window(kTestResizableFrame, nullptr);
    w->setBounds(1, 2, 50, 50);
    ASSERT_TRUE(RestoreWindowPlacement(w, "TestPlacement", true));
    EXPECT_EQ(w->rect(), c.expect);
    EXPECT_EQ(w->state(), kStateNormal);
    delete w;
  }
}

// Only bounds are checked here: the top-left corner must lie within the screen and the rectangle
// must not be inverted.
TEST_F(WindowPersistenceTest, ExtremeStoredCoordinatesStayOnScreenWithoutOverflow) {
  // Values at and beyond the ends of an int: the window still lands inside
  // the screen (UBSan aborts on any overflow on the way).
  ResizeScreen(1024, 768);
  const char* stored[] = {
      "0 -2147483648 -2147483648 2147483647 2147483647",
      "0 2147483000 2147483000 2147483647 2147483647",
      "0 -2147483648 0 -2147483000 100",
      "0 -99999999999 -5 99999999999 5",
  };
  for (const char* text : stored) {
    SCOPED_TRACE(text);
    SetPrefString("TestPlacement", text);
    Window* w = new Window(kTestResizableFrame, nullptr);
    w->setBounds(1, 2, 50, 50);
    ASSERT_TRUE(RestoreWindowPlacement(w, "TestPlacement", true));
    const Rect r = w->rect();
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.left, 1024);
    EXPECT_LE(r.top, 768);
    EXPECT_LE(r.left, r.right);
    EXPECT_LE(r.top, r.bottom);
    delete w;
  }
}

// With keep-on-screen off, only the stored size of 200 x 100 is checked.
TEST_F(WindowPersistenceTest, WithoutKeepOnScreenTheStoredFrameIsApplied) {
  ResizeScreen(1024, 768);
  SetPrefString("TestPlacement", "0 -50 -20 150 80");
  Window* w = new Window(kTestResizableFrame, nullptr);
  ASSERT_TRUE(RestoreWindowPlacement(w, "TestPlacement", false));
  EXPECT_EQ(w->rect().right - w->rect().left, 200);
  EXPECT_EQ(w->rect().bottom - w->rect().top, 100);
  delete w;
}

// setBounds takes a width and a height, so 5,6,70,80 gives the rectangle 5,6,75,86. A missing key,
// an integer stored under the key, and each malformed text all return false and leave that
// rectangle and the normal state unchanged.
TEST_F(WindowPersistenceTest, BadPlacementsLeaveTheWindowWhereItWas) {
  const char* bad[] = {
      "",                     // no numbers
      "0 1 2 3",              // four numbers
      "zero 1 2 3 4",
      "3 10 10 100 100",      // no such state
      "-1 10 10 100 100",
      "0 100 10 50 100",      // right left of left
      "0 10 100 100 50",      // bottom above top
  };
  Window* w = new Window(kTestResizableFrame, nullptr);
  w->setBounds(5, 6, 70, 80);
  EXPECT_FALSE(RestoreWindowPlacement(w, "Absent", true));
  SetPrefInt("IntPlacement", 3);
  EXPECT_FALSE(RestoreWindowPlacement(w, "IntPlacement", true));
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    SetPrefString("TestPlacement", text);
    EXPECT_FALSE(RestoreWindowPlacement(w, "TestPlacement", true));
    EXPECT_EQ(w->rect(), (Rect{5, 6, 75, 86}));
    EXPECT_EQ(w->state(), kStateNormal);
  }
  delete w;
}

// Saves a collapsed window as state 1 together with its normal frame, 40,30,340,230, not the
// collapsed one. Restoring brings back both the collapsed state and that normal frame.
TEST_F(WindowPersistenceTest, SavedPlacementRestoresStateAndNormalFrame) {
  Window* w = new Window(kTestResizableFrame, nullptr);
  w->setBounds(40, 30, 300, 200);
  w->collapse(StateChange::Set);
  SaveWindowPlacement(w, "TestPlacement");
  std::string stored;
  ASSERT_TRUE(GetPrefString("TestPlacement", &stored));
  EXPECT_EQ(stored, "1 40 30 340 230");
  delete w;

  Window* again = new Window(kTestResizableFrame, nullptr);
  ASSERT_TRUE(RestoreWindowPlacement(again, "TestPlacement", true));
  EXPECT_EQ(again->state(), kStateCollapsed);
  WindowPlacement p;
  again->getPlacement(&p);
  EXPECT_EQ(p.rect, (Rect{40, 30, 340, 230}));
  delete again;
}

// Stored values 0 to 3 are applied and any other value leaves the state as it was: 5 and -1 keep
// the 0 set before them, and 4 keeps the 2. A string stored under the key is not read as an
// integer.
TEST_F(WindowPersistenceTest, CheckBoxStateIsRestoredSilentlyAndOnlyInRange) {
  CheckBox* b = checkBox();
  b->setState(1, 1);
  PersistWidget("Dlg.On", b, true);
  int32_t stored = -1;
  ASSERT_TRUE(GetPrefInt("Dlg.On", &stored));
  EXPECT_EQ(stored, 1);

  CheckBox* fresh = checkBox();
  TakeLog();
  PersistWidget("Dlg.On", fresh, false);
  EXPECT_EQ(fresh->state, 1);
  struct Case {
    int value;
    int expect;
  } cases[] = {{3, 3}, {0, 0}, {5, 0}, {-1, 0}, {2, 2}, {4, 2}};
  for (const Case& c : cases) {
    SetPrefInt("Dlg.On", c.value);
    PersistWidget("Dlg.On", fresh, false);
    EXPECT_EQ(fresh->state, c.expect) << c.value;
  }
  SetPrefString("Dlg.On", "1");
  PersistWidget("Dlg.On", fresh, false);
  EXPECT_EQ(fresh->state, 2) << "a String is not an Int";
  EXPECT_TRUE(TakeLog().empty()) << "restoring emits nothing";
}

// A ComboBox and a Button have no persister, so saving writes no entries and restoring changes
// neither the button's state nor its text.
TEST_F(WindowPersistenceTest, OtherClassesAreNeitherSavedNorRestored) {
  ComboBox* combo = new ComboBox(form, 0);
  Button* button = new Button(form, 3);
  button->setText("Go");
  PersistWidget("Dlg.Combo", combo, true);
  PersistWidget("Dlg.Button", button, true);
  EXPECT_EQ(GlobalPrefStore().entries().size(), 0u);
  SetPrefInt("Dlg.Button", 1);
  SetPrefString("Dlg.Combo", "x");
  PersistWidget("Dlg.Button", button, false);
  PersistWidget("Dlg.Combo", combo, false);
  EXPECT_EQ(button->state, 0);
  EXPECT_STREQ(button->getText(), "Go");
}

// Persisters are looked up by class name. PersistWidgets joins its prefix with each name to form
// the key, as in "Dlg.Form", and reads name and widget pairs until nullptr. After the persister is
// removed with nullptr, the last save does not call the function. The vector is static so the
// capture-less lambda can reach it.
TEST_F(WindowPersistenceTest, RegisteredClassesUseTheirOwnFunction) {
  static std::vector<std::string> calls;
  calls.clear();
  SetWidgetPersister("ProbeWindow", [](const char* key, Window* w, bool save) {
    calls.push_back(std::string(key) + (save ? " save " : " restore ") + w->getText());
  });
  PersistWidgets("Dlg", true, "Form", form, nullptr);
  PersistWidget("Dlg.Form", form, false);
  SetWidgetPersister("ProbeWindow", nullptr);
  PersistWidget("Dlg.Form", form, true);
  EXPECT_EQ(calls, (std::vector<std::string>{"Dlg.Form save form", "Dlg.Form restore form"}));
}

// Works in a fresh temporary directory with a res subdirectory. It changes back and removes the
// directory before any expectation runs.
TEST_F(WindowPersistenceTest, DialogFieldsRoundTripThroughThePreferencesFile) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  std::string dir = testing::TempDir() + "varn_persist_XXXXXX";
  ASSERT_NE(mkdtemp(&dir[0]), nullptr);
  ASSERT_EQ(mkdir((dir + "/res").c_str(), 0755), 0);
  ASSERT_EQ(chdir(dir.c_str()), 0);

  // A quote, a backslash and game characters above 0x7F must not stop the
  // reading of the keys after them.
  const std::string name = "say \"hi\" \\ caf\x8E \x01 end";
  CheckBox* on = checkBox();
  on->setState(1, 1);
  TextBox* field = textBox();
  field->setContents(name.c_str());
  PersistWidgets("AutoCollectionDialog", true, "Name", field, "Shadows", on, nullptr);
  // Set after the dialog's keys and read back at the end, to show that reading continued past the
  // unusual bytes in the name.
  SetPrefString("Zz", "last");
  bool saved = SavePrefs().done();
  // Clears the store so that every value read afterwards can only have come from the file.
  GlobalPrefStore().clear();
  bool loaded = LoadPrefs();
  ASSERT_EQ(chdir(old), 0);
  std::system(("rm -rf '" + dir + "'").c_str());
  EXPECT_TRUE(saved);
  EXPECT_TRUE(loaded);

  CheckBox* on2 = checkBox();
  TextBox* field2 = textBox();
  PersistWidgets("AutoCollectionDialog", false, "Name", field2, "Shadows", on2, nullptr);
  EXPECT_EQ(text(field2), name);
  EXPECT_EQ(on2->state, 1);
  std::string last;
  EXPECT_TRUE(GetPrefString("Zz", &last));
  EXPECT_EQ(last, "last");
}

// TagIdPrefText always produces four bytes, high byte first, and keeps zero bytes inside the
// string. ParseFourCC reverses it, even when the leading byte is zero, as with 0x00010203.
TEST(TagIdPrefText, AllFourBytesHighFirstZeroBytesIncluded) {
  EXPECT_EQ(TagIdPrefText(0x636F7265), "core");
  EXPECT_EQ(TagIdPrefText(0x41420000), std::string("AB\0\0", 4));
  EXPECT_EQ(TagIdPrefText(0x41004300), std::string("A\0C\0", 4));
  EXPECT_EQ(TagIdPrefText(0), std::string(4, '\0'));
  EXPECT_EQ(TagIdPrefText(0xFFFFFFFF), std::string(4, '\xFF'));
  EXPECT_EQ(ParseFourCC(TagIdPrefText(0x636F7265)), 0x636F7265u);
  EXPECT_EQ(ParseFourCC(TagIdPrefText(0x00010203)), 0x00010203u);
}

}  // namespace
