// The structure editor: the control made for every member type, the values
// shown (scaled, rounded, relative to a lower bound) and the bytes stored
// when a control changes, nested editors and pages.
#include <gtest/gtest.h>

#include <cmath>

#include "StructEditorSupport.h"
#include "tagedit/SubStructArrayEdit.h"
#include "tagedit/Table.h"
#include "toolkit/Button.h"
#include "toolkit/ComboBox.h"
#include "toolkit/ListItem.h"
#include "toolkit/ListWindow.h"
#include "toolkit/TextBox.h"

namespace {

// Gives the class name the tests compare with, or "none" when a member was laid out without a
// control, so a missing control is checked like any other kind.
std::string ClassOf(const Window* w) { return w ? w->className() : "none"; }

// Collects the entry texts of the combo box's list in list order, using an empty string for an
// entry without text, so a whole choice list can be compared in one expectation.
std::vector<std::string> ComboTexts(ComboBox* combo) {
  std::vector<std::string> out;
  for (ListItem* i = combo->list()->firstItem(); i; i = i->next) out.push_back(i->text ? i->text : "");
  return out;
}

// Finds the first entry whose text matches exactly; the tests then emit the combo's selection
// signal with that entry to act as a user pick.
ListItem* ComboEntry(ComboBox* combo, const char* text) {
  for (ListItem* i = combo->list()->firstItem(); i; i = i->next)
    if (i->text && std::string(i->text) == text) return i;
  return nullptr;
}

// Lays out the 'every' definition and checks the control class each listener got. 'color' and
// 'pad' get listeners but no control, and 'triple' gets a text box for element 2 but none for
// element 3.
TEST_F(StructEditorTest, EveryMemberTypeGetsItsControl) {
  StructEditor* e = open("every");
  struct Case {
    const char* member;
    int32_t index;
    const char* control;
  } cases[] = {
      {"real", 0, "TextBox"},          {"tag", 0, "ComboBox"},
      {"long", 0, "TextBox"},          {"ulong", 0, "TextBox"},
      {"long_time", 0, "TextBox"},     {"long_world", 0, "TextBox"},
      {"fixed", 0, "TextBox"},         {"short", 0, "TextBox"},
      {"word", 0, "TextBox"},          {"short_time", 0, "TextBox"},
      {"short_world", 0, "TextBox"},   {"short_enum", 0, "ComboBox"},
      {"sequence", 0, "ComboBox"},         {"fixed_fraction", 0, "TextBox"},
      {"short_fixed", 0, "TextBox"},   {"angular_velocity", 0, "TextBox"},
      {"angle", 0, "TextBox"},         {"char", 0, "TextBox"},
      {"byte", 0, "TextBox"},          {"byte_enum", 0, "ComboBox"},
      {"short_fixed_fraction", 0, "TextBox"}, {"color", 0, "none"},
      {"pad", 0, "none"},              {"relative", 0, "TextBox"},
      {"flags", 0, "CheckBox"},        {"entries", 0, "SubStructArrayEdit"},
      {"main", 0, "Button"},           {"fixed_list", 0, "SubStructArrayEdit"},
      {"triple", 2, "TextBox"},        {"triple", 3, "none"},
      {"loose", 0, "TextBox"},         {"collection", 0, "ComboBox"},
      {"reference", 0, "ComboBox"},    {"ref_sequence", 0, "ComboBox"},
      {"seqs", 0, "SubStructArrayEdit"},
  };
  // The trace names the member, so a failing row says which one; the ASSERT ends this test at the
  // first member without a listener.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    MemberChangeListener* l = listener(e, c.member, c.index);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(ClassOf(l->control), c.control);
    if (l->control) {
      EXPECT_EQ(l->control->parent(), e->table()) << "moved into the outermost table";
    }
  }
  // One listener per item, the page's included; the unknown target has one
  // without a member or control.
  EXPECT_EQ(e->listeners().size(), 38u);
  // Counts the listeners that carry no member; only the item whose target names no member should
  // have one.
  int withoutMember = 0;
  for (const auto& l : e->listeners()) withoutMember += l->member == nullptr;
  EXPECT_EQ(withoutMember, 1);
  // The 'every' layout has one page, whose item adds one of the listeners counted above.
  EXPECT_EQ(e->pages().size(), 1u);
  // Numeric fields are 64 wide and one line high.
  EXPECT_EQ(control<TextBox>(e, "long")->frameWidth(), 64);
  EXPECT_EQ(control<TextBox>(e, "long")->frameHeight(), control<TextBox>(e, "long")->lineHeight());
}

// The bytes are written before the controls are built, so each box shows what it read at layout
// time.
TEST_F(StructEditorTest, ScaledValuesAreShownRoundedAtTheirDigits) {
  StructEditor* e = open("every", [](StructEditor* ed) {
    // Worked: 2.345 at two digits shows 2.35, since halves round away from zero. The rest: 45 / 30
    // = 1.5, 1536 / 512 = 3, 98304 / 65536 = 1.5, -15 / 30 = -0.5, -256 / 512 = -0.5, 0xC000 =
    // 49152 / 65536 = 0.75, -384 / 256 = -1.5, 192 / 256 = 0.75, and 16384 × 360 / 65536 = 90
    // degrees.
    put<float>(ed, "real", 2.345f);                 // digits 2
    put<int32_t>(ed, "long_time", 45);              // 1/30
    put<int32_t>(ed, "long_world", 1536);           // 1/512
    put<int32_t>(ed, "fixed", 98304);               // 1/65536
    put<int16_t>(ed, "short_time", -15);
    put<int16_t>(ed, "short_world", -256);
    put<uint16_t>(ed, "fixed_fraction", 0xC000);    // unsigned
    put<int16_t>(ed, "short_fixed", -384);          // 1/256
    put<int16_t>(ed, "angular_velocity", 100);      // no decimals
    put<int16_t>(ed, "angle", 16384);               // no decimals
    put<uint8_t>(ed, "short_fixed_fraction", 192);
  });
  struct Case {
    const char* member;
    float shown;
  } cases[] = {
      {"real", 2.35f},       {"long_time", 1.5f},       {"long_world", 3.0f},
      {"fixed", 1.5f},       {"short_time", -0.5f},     {"short_world", -0.5f},
      {"fixed_fraction", 0.75f}, {"short_fixed", -1.5f}, {"angular_velocity", 16.0f},
      {"angle", 90.0f},      {"short_fixed_fraction", 0.75f},
  };
  // The 1e-4 tolerance absorbs the float error of the shown value.
  for (const Case& c : cases) EXPECT_NEAR(Shown(e, c.member), c.shown, 1e-4) << c.member;
}

// ScaledDisplayValue takes the member type, the digits, the raw value and the scale, multiplies
// raw by scale and rounds in single precision.
TEST_F(StructEditorTest, RoundingIsHalfAwayFromZeroInSinglePrecision) {
  // 0.25 at one digit lies on a half and goes up to 0.3; the negative mirror goes down to -0.3,
  // not -0.2.
  EXPECT_FLOAT_EQ(ScaledDisplayValue(kMemberLong, 1, 0.25f, 1.0), 0.3f);
  EXPECT_FLOAT_EQ(ScaledDisplayValue(kMemberLong, 1, -0.25f, 1.0), -0.3f);
  // Angles round to whole degrees whatever the digits: 1 × 360 / 65536 ≈ 0.0055 shows 0, not
  // 0.005.
  EXPECT_FLOAT_EQ(ScaledDisplayValue(kMemberAngle, 3, 1.0f, 360.0 / 65536.0), 0.0f);
  EXPECT_FLOAT_EQ(ScaledDisplayValue(kMemberAngle, 3, 91.0f, 360.0 / 65536.0), 0.0f);  // 0.49987
  // 92 × 360 / 65536 is just past half a degree, so it becomes 1.
  EXPECT_FLOAT_EQ(ScaledDisplayValue(kMemberAngle, 3, 92.0f, 360.0 / 65536.0), 1.0f);  // 0.50537
  // Huge reals and absurd digits neither overflow nor turn into garbage.
  EXPECT_FLOAT_EQ(ScaledDisplayValue(kMemberReal, 40, 3.0e30f, 1.0), 3.0e30f);
  // Negative digits act as zero digits, so 2.5 rounds half away from zero to 3.
  EXPECT_FLOAT_EQ(ScaledDisplayValue(kMemberReal, -3, 2.5f, 1.0), 3.0f);
}

// Each row types text into the member's box and reads back the stored integer. Scaled members
// clamp to their type's range, while plain integer members keep only their low bits.
TEST_F(StructEditorTest, TypedValuesAreStoredScaledRoundedAndClamped) {
  StructEditor* e = open("every");
  ChangeCounter changes;
  e->changed.connect(&changes, &ChangeCounter::onChanged);
  struct Case {
    const char* member;
    const char* typed;
    int64_t stored;
  } cases[] = {
      {"long_time", "2", 60},           {"long_time", "2.01", 60},
      {"angle", "45", 8192},            {"angle", "-90", -16384},
      {"short_fixed_fraction", "1.5", 255}, {"short_fixed_fraction", "-1", 0},
      {"fixed_fraction", "-1", 0},      {"fixed_fraction", "0.5", 32768},
      {"short_fixed", "200", 32767},    {"short_world", "-0.5", -256},
      {"fixed", "1.5", 98304},          {"long_world", "5000000", 2147483647},
      {"byte", "300", 44},              {"char", "-5", -5},
      {"word", "65537", 1},             {"short", "40000", -25536},
      {"long", "-123456", -123456},     {"ulong", "7", 7},
      {"angular_velocity", "16.5", 100}, {"short_time", "-0.5", -15},
      {"long_time", "-0.5", -15},       {"fixed_fraction", "2", 65535},
  };
  // The counter must rise by exactly one per typed value, so each write-back emits 'changed' once.
  int expectedChanges = 0;
  // Worked: long_time "2" × 30 = 60, and "2.01" gives 60.3, rounded to 60; angle 45 × 65536 / 360
  // = 8192; short_fixed_fraction 1.5 × 256 = 384 clamps to 255; long_world 5000000 × 512 clamps to
  // 2147483647; byte 300 keeps 300 − 256 = 44 and short 40000 becomes 40000 − 65536 = -25536.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " <- " + c.typed);
    Type(e, c.member, c.typed);
    ++expectedChanges;
    EXPECT_EQ(changes.count, expectedChanges) << "changed before every write-back";
    // Rows run in order on one editor, so each read sees the value just typed, not an earlier
    // row's.
    EXPECT_EQ(e->readMember(e->findMember(c.member), 0), c.stored);
  }
  // A real stores the typed value itself, with no scaling.
  Type(e, "real", "1.25");
  EXPECT_FLOAT_EQ(get<float>(e, "real"), 1.25f);
}

// Worked with base 10: stored 0 and stored 1 both show 10, and stored 5 shows 10 + 5 − 1 = 14.
TEST_F(StructEditorTest, LowerBoundMembersAreShownAndStoredRelativeToTheirBase) {
  struct Case {
    int16_t stored;
    int shown;
  } cases[] = {{0, 10}, {1, 10}, {5, 14}};
  for (const Case& c : cases) {
    // The lambda captures the case by reference, so each editor starts from its row's stored
    // value.
    StructEditor* e = open("every", [&](StructEditor* ed) {
      put<int16_t>(ed, "base", 10);
      put<int16_t>(ed, "relative", c.stored);
    });
    EXPECT_EQ(ShownInt(e, "relative"), c.shown) << c.stored;
    e->close();
  }
  StructEditor* e = open("every", [](StructEditor* ed) { put<int16_t>(ed, "base", 10); });
  // Typing the base itself stores 0, and typing 12 stores 12 − 10 + 1 = 3, the inverse of the
  // display rule.
  Type(e, "relative", "10");
  EXPECT_EQ(get<int16_t>(e, "relative"), 0);
  Type(e, "relative", "12");
  EXPECT_EQ(get<int16_t>(e, "relative"), 3);
  // A base that names no member counts as 0.
  put<int16_t>(e, "loose", 5);
  EXPECT_EQ(e->readMember(e->findMember("loose"), 0), 4);
  put<int16_t>(e, "loose", 0);
  EXPECT_EQ(e->readMember(e->findMember("loose"), 0), 0);
  // writeMember takes the member, then the value, then the element index.
  e->writeMember(e->findMember("loose"), 0, 0);
  EXPECT_EQ(get<int16_t>(e, "loose"), 0);
  e->writeMember(e->findMember("loose"), 6, 0);
  EXPECT_EQ(get<int16_t>(e, "loose"), 7);
}

// 'triple' has elements 0 to 2, so index 3 and index -1 yield no address.
TEST_F(StructEditorTest, ElementsOutsideTheMemberAreNeitherReadNorWritten) {
  StructEditor* e = open("every");
  const StructMember* triple = e->findMember("triple");
  // 'loose' gets a marker value, so a stray write through an out-of-range index would show up in
  // it.
  put<int16_t>(e, "loose", 0x1234);
  EXPECT_EQ(e->memberAddress(triple, 3), nullptr);
  EXPECT_EQ(e->memberAddress(triple, -1), nullptr);
  // The value -1 aimed at index 3 must be dropped; reading index 3 then gives 0.
  e->writeMember(triple, -1, 3);
  EXPECT_EQ(e->readMember(triple, 3), 0);
  EXPECT_EQ(get<int16_t>(e, "loose"), 0x1234);
  // put's last argument is the element index; element 2 is the last one inside the member.
  put<int32_t>(e, "triple", 99, 2);
  EXPECT_EQ(e->readMember(triple, 2), 99);
  // A member of another definition is in no editor's chain.
  EXPECT_EQ(e->memberAddress(member("entry", "amount"), 0), nullptr);
}

// 0x0009 has bits 0 and 3 set. The "Flag three" box is bit 3 (value 8), so clearing it leaves
// 0x0001 and setting it again gives 0x0009, with bit 0 untouched.
TEST_F(StructEditorTest, CheckBoxesSetAndClearOneBit) {
  StructEditor* e = open("every", [](StructEditor* ed) { put<uint16_t>(ed, "flags", 0x0009); });
  auto* box = control<CheckBox>(e, "flags");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->state, 1);
  EXPECT_STREQ(box->getText(), "Flag three");
  box->setState(0, 0);
  EXPECT_EQ(get<uint16_t>(e, "flags"), 0x0001);
  box->setState(1, 0);
  EXPECT_EQ(get<uint16_t>(e, "flags"), 0x0009);
}

TEST_F(StructEditorTest, EnumerationsListTheirChoicesAndStoreTheChosenValue) {
  StructEditor* e = open("every", [](StructEditor* ed) {
    put<int16_t>(ed, "short_enum", 7);
    put<uint8_t>(ed, "byte_enum", 0xFF);  // -1, not a choice: shown as 0
  });
  auto* kind = control<ComboBox>(e, "short_enum");
  auto* onOff = control<ComboBox>(e, "byte_enum");
  ASSERT_NE(kind, nullptr);
  ASSERT_NE(onOff, nullptr);
  EXPECT_EQ(ComboTexts(kind), (std::vector<std::string>{"Small", "Large", "Huge"}));
  // The combo reports the stored 7 as its selected value, even though it lists only three choices.
  EXPECT_EQ(reinterpret_cast<intptr_t>(kind->selectedUserData()), 7);
  EXPECT_EQ(reinterpret_cast<intptr_t>(onOff->selectedUserData()), 0);
  EXPECT_EQ(get<uint8_t>(e, "byte_enum"), 0xFF) << "showing changes nothing";
  ListItem* large = ComboEntry(kind, "Large");
  ASSERT_NE(large, nullptr);
  // Emitting selectionChanged with the entry and its user data stands in for a user pick; "Large"
  // stores 1.
  kind->selectionChanged.emit(large, large->userData);
  EXPECT_EQ(get<int16_t>(e, "short_enum"), 1);
  ListItem* on = ComboEntry(onOff, "On");
  onOff->selectionChanged.emit(on, on->userData);
  EXPECT_EQ(get<uint8_t>(e, "byte_enum"), 1);
}

// Three tags are made, two in group kMons and one in another group. Only the kMons tags are
// offered, sorted by name, after "<no tag>".
TEST_F(StructEditorTest, TagChoicesOfferTheGroupSortedAfterNoTag) {
  addTag(kMons, 0x61616161, "Zebra");
  addTag(kMons, 0x62626262, "Ant");
  addTag(0x756E6974, 0x63636363, "Other group");
  StructEditor* e = open("every", [](StructEditor* ed) { put<int32_t>(ed, "tag", 0x61616161); });
  auto* combo = control<ComboBox>(e, "tag");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(ComboTexts(combo), (std::vector<std::string>{"<no tag>", "Ant", "Zebra"}));
  // The selected user data is the tag id stored in the bytes.
  EXPECT_EQ(reinterpret_cast<intptr_t>(combo->selectedUserData()), 0x61616161);
  ListItem* none = ComboEntry(combo, "<no tag>");
  combo->selectionChanged.emit(none, none->userData);
  // Choosing "<no tag>" stores -1.
  EXPECT_EQ(get<int32_t>(e, "tag"), -1);
  // A stored id without a tag leaves "<no tag>" selected.
  StructEditor* other = open("every", [](StructEditor* ed) { put<int32_t>(ed, "tag", 0x7A7A7A7A); });
  // -1 is the user data of the "<no tag>" entry.
  EXPECT_EQ(reinterpret_cast<intptr_t>(control<ComboBox>(other, "tag")->selectedUserData()), -1);
}

TEST_F(StructEditorTest, OkAndCancelSitBelowTheTable) {
  StructEditor* e = open("every");
  Table* t = e->table();
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(e->className(), "StructEditor");
  EXPECT_STREQ(t->className(), "Table");
  EXPECT_EQ(t->userTag(), int32_t(0x7461626C)) << "'tabl'";
  EXPECT_EQ(t->parent(), e);
  // The editor's client area is exactly the table's, and the buttons are placed inside that area.
  EXPECT_EQ(e->clientSize(), t->clientSize());
  const int w = t->clientWidth(), h = t->clientHeight();
  EXPECT_EQ(e->okButton()->frameWidth(), 96);
  EXPECT_EQ(e->cancelButton()->frameWidth(), 96);
  // Both buttons sit 32 above the bottom edge. Cancel ends 8 from the right (w − 104 + 96), and OK
  // ends 8 left of Cancel (w − 208 + 96 = w − 112).
  EXPECT_EQ(e->okButton()->position(), (Point{w - 208, h - 32}));
  EXPECT_EQ(e->cancelButton()->position(), (Point{w - 104, h - 32}));
  EXPECT_STREQ(e->okButton()->getText(), "OK");
  EXPECT_STREQ(e->cancelButton()->getText(), "Cancel");
  // After layout, OK holds the focus.
  EXPECT_TRUE(e->okButton()->hasFocus());
  // A top-level editor's own OK and Cancel leave the bytes and the window alone.
  put<int32_t>(e, "long", 5);
  e->okButton()->clicked.emit();
  e->cancelButton()->clicked.emit();
  EXPECT_EQ(get<int32_t>(e, "long"), 5);
  EXPECT_NE(e->state(), kStateClosing);
}

// A definition built from only a name has no layout, so buildLayout returns false and creates no
// table or buttons.
TEST_F(StructEditorTest, ADefinitionWithoutLayoutBuildsNothing) {
  // 'entry' has a layout in the fixture; a definition named differently does not.
  StructDefinition lonely("lonely");
  StructEditor* e = new StructEditor(lonely, nullptr, nullptr);
  EXPECT_FALSE(e->buildLayout());
  EXPECT_EQ(e->table(), nullptr);
  EXPECT_EQ(e->okButton(), nullptr);
}

// The nested editor opened by the button of a single sub-structure.
class NestedEditorTest : public StructEditorTest {
 protected:
  // Returns the window on top of the modal stack, or null when that window is not a structure
  // editor.
  static StructEditor* TopEditor() { return dynamic_cast<StructEditor*>(TopModalEntry().window); }
};

TEST_F(NestedEditorTest, CancelRestoresTheBytesAndOkKeepsThemAndReportsTheChange) {
  StructEditor* e = open("every", [](StructEditor* ed) {
    const StructMember* main = ed->findMember("main");
    int16_t amount = 5;
    // The 2-byte amount lies 4 bytes into the 'main' element; the amount lambda below reads the
    // same 2 bytes back.
    std::memcpy(ed->memberAddress(main, 0) + 4, &amount, 2);
  });
  ChangeCounter changes;
  e->changed.connect(&changes, &ChangeCounter::onChanged);
  auto* button = control<Button>(e, "main");
  ASSERT_NE(button, nullptr);
  auto amount = [&] {
    int16_t v;
    std::memcpy(&v, e->memberAddress(e->findMember("main"), 0) + 4, 2);
    return v;
  };
  std::string title;
  // The queued step runs once the click has opened the nested editor modally. It checks that
  // window, types into it, then cancels, which ends the showing.
  script.push_back([&] {
    StructEditor* nested = TopEditor();
    ASSERT_NE(nested, nullptr);
    // The title is taken inside the step, while the nested editor still exists.
    title = nested->getText();
    EXPECT_EQ(nested->parentEditor(), e);
    // The nested editor is a visible, floating dialog with a title bar, thick border and shadow.
    const uint32_t style = kWinVisible | kWinEnabled | kWinTitleBar | kWinShadow | kWinThickBorder |
                           kWinBackground | kWinDialogFrame | kWinFloating;
    EXPECT_EQ(nested->flags() & style, style);
    EXPECT_EQ(ShownInt(nested, "amount"), 5);
    Type(nested, "amount", "9");
    EXPECT_EQ(amount(), 9) << "the nested editor works on the parent's bytes";
    nested->cancelButton()->clicked.emit();
  });
  button->clicked.emit();
  EXPECT_EQ(title, "Main entry...");
  // Cancel put back the 5, even though the typing had already written 9 into the parent's bytes.
  EXPECT_EQ(amount(), 5);
  // An empty script shows the queued step ran.
  EXPECT_TRUE(script.empty());

  // The counter is reset so that only this round's changes count.
  changes.count = 0;
  script.push_back([&] {
    StructEditor* nested = TopEditor();
    ASSERT_NE(nested, nullptr);
    Type(nested, "amount", "11");
    nested->okButton()->clicked.emit();
  });
  button->clicked.emit();
  EXPECT_EQ(amount(), 11);
  EXPECT_GE(changes.count, 2) << "the edit and the OK reach the enclosing editor";
  // After OK no modal window remains.
  EXPECT_EQ(TopModalEntry().window, nullptr);
}

// OpenStructEditor opens 'entry' over bytes inside the enclosing editor. The nested editor's
// findMember also finds the enclosing editor's members.
TEST_F(NestedEditorTest, OpenStructEditorReturnsOneForOkAndZeroForTheCloseBox) {
  StructEditor* e = open("every");
  uint8_t* bytes = e->memberAddress(e->findMember("main"), 0);
  script.push_back([&] {
    StructEditor* nested = TopEditor();
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->findMember("base"), e->findMember("base")) << "members of the enclosing editor";
    Type(nested, "amount", "3");
    // tryClose with Quitting stands in for the close box.
    nested->tryClose(CloseReason::Quitting);
  });
  // The close box gives 0, yet the typed 3 stays in the bytes.
  EXPECT_EQ(OpenStructEditor(def("entry"), e, bytes, "Entry"), 0);
  int16_t v;
  std::memcpy(&v, bytes + 4, 2);
  EXPECT_EQ(v, 3) << "the close box keeps the edits";
  script.push_back([&] { TopEditor()->okButton()->clicked.emit(); });
  // OK gives 1.
  EXPECT_EQ(OpenStructEditor(def("entry"), e, bytes, "Entry"), 1);
}

TEST_F(NestedEditorTest, APageOpensModallyAndItsCloseBoxOnlyEndsTheShowing) {
  // base starts at 4, so the page's write of 8 is easy to see.
  StructEditor* e = open("every", [](StructEditor* ed) { put<int16_t>(ed, "base", 4); });
  ASSERT_EQ(e->pages().size(), 1u);
  // The page is a Table child of the editor and stays hidden until opened.
  auto* page = dynamic_cast<Table*>(e->pages()[0]);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->isVisible());
  EXPECT_EQ(page->parent(), e);
  EXPECT_STREQ(page->getText(), "More");
  const uint32_t style = kWinTitleBar | kWinShadow | kWinThickBorder | kWinBackground | kWinCloseBox;
  EXPECT_EQ(page->flags() & style, style);
  // The page's item is the second "base" listener.
  MemberChangeListener* inPage = listener(e, "base", 0, 1);
  ASSERT_NE(inPage, nullptr);
  EXPECT_EQ(inPage->control->parent(), page);
  Button* opener = nullptr;
  // The opener is the table child whose text is "More", found by walking the siblings.
  for (Window* w = e->table()->firstChild(); w; w = w->nextSibling())
    if (w->getText() && std::string(w->getText()) == "More") opener = dynamic_cast<Button*>(w);
  ASSERT_NE(opener, nullptr);
  bool shown = false;
  // The step runs while the page is the top modal window. Typing 8 into the page's field writes
  // base through the editor's bytes.
  script.push_back([&] {
    shown = page->isVisible() && TopModalEntry().window == page;
    static_cast<TextBox*>(inPage->control)->setContents("8");
    // requestClose refuses with 0, yet the showing still ends: the page is hidden afterwards and
    // is still a child of the editor.
    EXPECT_EQ(page->requestClose(CloseReason::Quitting), 0) << "the page refuses to close";
  });
  // Switching the opener on shows the page modally; the call returns when that showing ends.
  opener->setState(kButtonOn, 0);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(page->isVisible());
  EXPECT_EQ(page->parent(), e);
  EXPECT_EQ(get<int16_t>(e, "base"), 8);
}

// The editor closed while one of its pages runs: the page goes with it, the
// loop ends and nothing of either is touched afterwards.
TEST_F(NestedEditorTest, AnEditorClosedWhileItsPageRunsTakesThePageAlong) {
  StructEditor* e = open("every");
  ASSERT_EQ(e->pages().size(), 1u);
  Window* page = e->pages()[0];
  // The guard reports whether the page window still exists after the editor is closed.
  WindowGuard pageGuard(page);
  script.push_back([&] {
    ASSERT_EQ(TopModalEntry().window, page);
    e->close();  // deleted after this step, inside the page's loop
  });
  // This second step would write to the log, so an empty log shows the loop stopped before
  // reaching it.
  script.push_back([] { tk::g_log.push_back("still running"); });
  // showPage(0) runs the page's modal loop, with the first step closing its editor from inside.
  e->showPage(0);
  EXPECT_FALSE(pageGuard.alive()) << "the page went with its editor";
  // The modal stack is back to a single entry.
  EXPECT_EQ(TheWindowSystem().modalStack.size(), 1u);
  EXPECT_TRUE(tk::TakeLog().empty()) << "the loop ended at once";
}

}  // namespace
