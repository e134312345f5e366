/*
 * Checks that registering the built-in editors replaces an earlier factory for the five text
 * groups and for dialogs, leaves other groups alone, and fills exactly seven rows of a cleared
 * table. Each check builds an editor from the row's factory with a null tag, inspects it, closes
 * it and flushes.
 */
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/DialogEdit.h"
#include "tagedit/TagEdit.h"

namespace {

// The earlier registration; the test compares the row's factory against this function's address,
// so its identity matters.
TagEdit* MakeGenericEdit(Tag* tag) { return new TagEdit(tag); }

using BuiltInEditorsTest = EditorTest;

TEST_F(BuiltInEditorsTest, TheTextGroupsGetTheTextEditorOverAnEarlierRegistration) {
  // As at start-up: a generic editor registered first for a group that also
  // has a built-in one.
  RegisterTagEditor(MakeFourCC("text"), MakeGenericEdit);
  // "mons" gets no built-in editor, so its row shows whether untouched groups keep their factory.
  RegisterTagEditor(MakeFourCC("mons"), MakeGenericEdit);
  RegisterTagEditors();
  for (const char* code : {"ditl", "scri", "stli", "temp", "text"}) {
    SCOPED_TRACE(code);
    // Packs the four characters first-to-last into the high-to-low bytes, so "text" becomes 't' <<
    // 24 | 'e' << 16 | 'x' << 8 | 't'.
    uint32_t group = (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
                     (uint32_t(uint8_t(code[2])) << 8) | uint8_t(code[3]);
    TagGroup* row = FindTagGroup(group);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->factory, nullptr);
    TagEdit* editor = row->factory(nullptr);
    EXPECT_STREQ(editor->className(), "TextEdit");
    editor->close();
  }
  EXPECT_EQ(FindTagGroup(MakeFourCC("mons"))->factory, MakeGenericEdit) << "other groups keep theirs";
  flush();
}

TEST_F(BuiltInEditorsTest, DialogsGetTheDialogEditorOverAnEarlierRegistration) {
  RegisterTagEditor(MakeFourCC("bina"), MakeGenericEdit);
  RegisterTagEditors();
  TagGroup* row = FindTagGroup(MakeFourCC("bina"));
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->factory, nullptr);
  TagEdit* editor = row->factory(nullptr);
  EXPECT_NE(dynamic_cast<DialogEdit*>(editor), nullptr);
  // The dialog editor reports the base class name, so only the dynamic_cast proves the factory's
  // type.
  EXPECT_STREQ(editor->className(), "TagEdit");
  editor->close();
  flush();
}

TEST_F(BuiltInEditorsTest, GroupsWithoutABuiltInEditorKeepANullFactory) {
  // Clearing every row first makes the count below see only what RegisterTagEditors sets.
  for (int i = 0; i < kTagGroupCount; ++i) TagGroupTable[i].factory = nullptr;
  RegisterTagEditors();
  int registered = 0;
  for (int i = 0; i < kTagGroupCount; ++i) registered += TagGroupTable[i].factory != nullptr;
  EXPECT_EQ(registered, 7) << "five text groups, sounds and dialogs";
  EXPECT_EQ(FindTagGroup(MakeFourCC("core"))->factory, nullptr);
}

}  // namespace
