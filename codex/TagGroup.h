// The fixed table of the tag groups the program knows: codes, display names,
// group folder names and the editor factory of each group.
#pragma once

#include <cstdint>
#include <string>

struct Tag;
class TagEdit;

// Makes the editor window of a tag (null tag: an editor that will create one).
using TagEditorFactory = TagEdit* (*)(Tag* tag);

struct TagGroup {
  uint32_t code;             // four-character group code
  const char* pluralName;    // display name; lower-cased, the group folder
  const char* singularName;  // used in prompts for a new tag
  TagEditorFactory factory;  // null until registered
};

constexpr int kTagGroupCount = 53;

// The table, in watch order. Factories are filled in by RegisterTagEditor.
extern TagGroup TagGroupTable[kTagGroupCount];

// The row of a code, or null.
TagGroup* FindTagGroup(uint32_t code);

// The plural name; for an unknown code its four characters in a static
// buffer that the next call for an unknown code reuses.
const char* TagGroupName(uint32_t code);

// out = folder + the group's folder name (plural name in lower case). An
// unknown code gives its four characters in lower case, with bytes that are
// unsafe in a file name ('/', '\\', NUL, control bytes, a leading "..")
// replaced by '_'. No separator is added.
void LocalGroupFolder(std::string* out, const std::string& folder, uint32_t code);

// The group folder name alone (see LocalGroupFolder).
std::string GroupFolderName(uint32_t code);

// Stores the factory in the row of the code; unknown codes are ignored.
void RegisterTagEditor(uint32_t code, TagEditorFactory factory);

// The editor made by the factory of the tag's group, or null.
TagEdit* CreateTagEditor(Tag* tag);

// Four-character code as text (always four bytes and a NUL).
struct FourCCText {
  char text[5];
  const char* c_str() const { return text; }
};
FourCCText FourCCToText(uint32_t code);
// The same with each zero byte shown as a space, so that no byte of the code
// ends the text early.
FourCCText FourCCToSpacedText(uint32_t code);

// Builds a code from a four-character literal at compile time.
constexpr uint32_t MakeFourCC(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}
