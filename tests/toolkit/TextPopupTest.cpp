// In-place editing: the popup hosts an existing box over a screen
// rectangle, commits on an Enter press or an outside press (which then
// reaches the window under the mouse), and hands the box back.
#include "TextBoxTestSupport.h"

#include <algorithm>

#include "toolkit/TextPopup.h"

using namespace tk;

namespace {

class TextPopupRun : public TextBoxTest {
 protected:
  ProbeWindow* list = nullptr;
  ProbeWindow* beneath = nullptr;
  TextBox* box = nullptr;
  void SetUp() override {
    TextBoxTest::SetUp();
    list = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "list");
    list->setBounds(0, 0, 400, 300);
    beneath = new ProbeWindow(kWinVisible, nullptr, "beneath");
    beneath->setBounds(500, 0, 100, 100);
    box = new TextBox(kTextOneLine, nullptr);
    box->setContents("old");
    recorder.watch(box);
    step();
    TakeLog();
  }
  void TearDown() override {
    if (box) box->close();
    TextBoxTest::TearDown();
  }
  void run() {
    const Rect cell = {50, 60, 150, 72};
    RunTextPopup(list, &cell, box);
  }
};

TEST_F(TextPopupRun, EnterCommitsOnThePressAndTheBoxComesBackDetached) {
  Rect shownAt = {};
  std::string selectedAtStart;
  script.push_back([&] {
    shownAt = box->parent()->frameRect();
    selectedAtStart = box->selectedText();
    PostCharEvent('n', 1);
    PostCharEvent('w', 1);
  });
  script.push_back([&] { key(kKeyEnterCode, 1); });
  script.push_back([&] { g_log.push_back("still running"); });
  run();
  EXPECT_EQ(shownAt, (Rect{50, 60, 150, 72}));
  EXPECT_EQ(selectedAtStart, "old");
  EXPECT_EQ(text(box), "nw");
  EXPECT_EQ(box->parent(), nullptr);
  EXPECT_EQ(TheWindowSystem().focus, list);
  EXPECT_EQ(TopModalEntry().window, nullptr);
  const std::vector<std::string> log = TakeLog();
  EXPECT_EQ(std::find(log.begin(), log.end(), "still running"), log.end());
  key(kKeyEnterCode, 0);
  step();
  EXPECT_EQ(box->frameRect(), (Rect{50, 60, 150, 72}));  // the box keeps the cell's frame
}

TEST_F(TextPopupRun, AnEnterReleaseDoesNotCommit) {
  script.push_back([&] { key(kKeyEnterCode, 0); });  // the release of the key that began the edit
  script.push_back([&] { PostCharEvent('q', 1); });
  script.push_back([&] { g_log.push_back("after release"); key(kKeyEnterCode, 1); });
  run();
  EXPECT_EQ(text(box), "q");
  const std::vector<std::string> log = TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "after release"), log.end());
}

TEST_F(TextPopupRun, APressOutsideCommitsAndThenReachesTheWindowUnderTheMouse) {
  script.push_back([&] { PostCharEvent('z', 1); });
  script.push_back([&] {
    move(550, 50);
    press();
  });
  script.push_back([&] { g_log.push_back("still running"); });
  run();
  EXPECT_EQ(text(box), "z");
  EXPECT_EQ(box->parent(), nullptr);
  release();
  step();  // the step after an ended modal loop only finishes the unwinding
  step();
  std::vector<std::string> presses;
  for (const std::string& e : TakeLog()) {
    if (e.find("press") != std::string::npos || e.find("release") != std::string::npos || e == "still running")
      presses.push_back(e);
  }
  EXPECT_EQ(presses, (std::vector<std::string>{"beneath:press0", "beneath:release0"}));
}

TEST_F(TextPopupRun, APressInsideTheBoxEditsWithoutCommitting) {
  script.push_back([&] {
    move(50 + 12, 65);  // after "ol"
    press();
    release();
  });
  script.push_back([&] { PostCharEvent('X', 1); });
  script.push_back([&] { key(kKeyEnterCode, 1); });
  run();
  EXPECT_EQ(text(box), "olXd");
}

TEST_F(TextPopupRun, ThePopupDeletedWithItsParentLeavesTheBoxToTheCaller) {
  script.push_back([&] { list->close(); });
  run();
  step();
  EXPECT_EQ(box->parent(), nullptr);
  EXPECT_EQ(text(box), "old");
  EXPECT_EQ(TopModalEntry().window, nullptr);
}

TEST_F(TextPopupRun, TheBoxClosedBySomeoneElseEndsThePopupSafely) {
  script.push_back([&] {
    box->close();
    box = nullptr;  // deleted after this event; the caller has nothing left to read
  });
  script.push_back([&] { g_log.push_back("still running"); });
  script.push_back([&] { g_log.push_back("still running"); });
  run();
  step();
  EXPECT_EQ(TopModalEntry().window, nullptr);
  const std::vector<std::string> log = TakeLog();
  EXPECT_LE(std::count(log.begin(), log.end(), "still running"), 1);
  // The list is usable afterwards.
  EXPECT_EQ(list->firstChild(), nullptr);
}

}  // namespace
