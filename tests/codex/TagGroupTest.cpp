/*
 * Checks the global tag group table and the lookups built on it. It verifies that the table holds
 * the expected 53 rows in order, and that code lookups, names and local folder paths agree with
 * each row. It also checks how codes outside the table are named and turned into folder names, and
 * how editor factories are stored per group. The table is process-wide state, so the factory test
 * puts the registration it changed back to null before it ends.
 */
#include "codex/TagGroup.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "codex/Tag.h"

namespace {

// One expected row: the four-character code as text, the plural and singular display names, and
// the folder name LocalGroupFolder appends to the local root; every folder here is the plural name
// in lower case.
struct GroupRow {
  const char* code;
  const char* plural;
  const char* singular;
  const char* folder;
};

// The documented table, in watch order.
const GroupRow kExpected[] = {
    {"amso", "Ambient Sounds", "Ambient Sound", "ambient sounds"},
    {"anim", "Model Animations", "Model Animation", "model animations"},
    {"arti", "Artifacts", "Artifact", "artifacts"},
    {"core", "Collection References", "Collection Reference", "collection references"},
    {".256", "Collections", "Collection", "collections"},
    {"conn", "Connectors", "Connector", "connectors"},
    {"ditl", "Dialog String Lists", "Dialog String List", "dialog string lists"},
    {"dmap", "Detail Maps", "Detail Map", "detail maps"},
    {"dtex", "Detail Textures", "Detail Texture", "detail textures"},
    {"bina", "Dialogs", "Dialog", "dialogs"},
    {"font", "Fonts", "Font", "fonts"},
    {"form", "Formations", "Formations", "formations"},
    {"geom", "Geometries", "Geometry", "geometries"},
    {"inte", "Interface", "Interface", "interface"},
    {"ligh", "Lightning", "Lightning", "lightning"},
    {"phys", "Local Physics", "Local Physics", "local physics"},
    {"lpgr", "Local Projectile Groups", "Local Projectile Group", "local projectile groups"},
    {"medi", "Media Types", "Media Type", "media types"},
    {"meef", "Mesh Effect", "Mesh Effect", "mesh effect"},
    {"meli", "Mesh Lighting", "Mesh Lighting", "mesh lighting"},
    {"mesh", "Meshes", "Mesh", "meshes"},
    {"mode", "Models", "Model", "models"},
    {"mons", "Monsters", "Monster", "monsters"},
    {"obje", "Objects", "Object", "objects"},
    {"obpc", "Observer Constants", "Observer Constants", "observer constants"},
    {"part", "Particle Systems", "Particle Systems", "particle systems"},
    {"pref", "Preferences", "Preferences", "preferences"},
    {"prel", "Preloaded Data", "Preloaded Data", "preloaded data"},
    {"prgr", "Projectile Groups", "Projectile Group", "projectile groups"},
    {"proj", "Projectiles", "Projectile", "projectiles"},
    {"reco", "Recordings", "Recording", "recordings"},
    {"save", "Saved Games", "Save", "saved games"},
    {"scen", "Scenery", "Scenery", "scenery"},
    {"scri", "Scripts", "Script", "scripts"},
    {"soli", "Sound Lists", "Sound List", "sound lists"},
    {"soun", "Sounds", "Sound", "sounds"},
    {"stli", "String Lists", "String List", "string lists"},
    {"temp", "Templates", "Template", "templates"},
    {"text", "Text", "Text", "text"},
    {"unit", "Units", "Unit", "units"},
    {"wind", "Wind", "Wind", "wind"},
    {"txst", "Texture Stacks", "Texture Stack", "texture stacks"},
    {"skmd", "Skeletal Models", "Skeletal Model", "skeletal models"},
    {"skan", "Skeletal Animation", "Skeletal Animation", "skeletal animation"},
    {"canm", "Camera Animations", "Camera Animation", "camera animations"},
    {"loli", "Local Lights", "Local Light", "local lights"},
    {"glli", "Global Lights", "Global Light", "global lights"},
    {"grsp", "Ground Sprites", "Ground Sprites", "ground sprites"},
    {"spri", "Sprite Definitions", "Sprite Definition", "sprite definitions"},
    {"game", "Game Parameters", "Game Parameters", "game parameters"},
    {"rawd", "Raw Files", "Raw File", "raw files"},
    {"jpeg", "JPEG Files", "JPEG File", "jpeg files"},
    {"quik", "Quicktime/MP3", "Quicktime/MP3", "quicktime/mp3"},
};

// Packs four characters big-endian, first character in the top byte, the same packing as
// fixture::FourCC; each byte passes through uint8_t first so a char above 0x7F cannot sign-extend
// into the upper bits.
uint32_t Code(const char* s) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint8_t(s[3]);
}

// Fake editor pointers, only compared and never dereferenced, so each factory's result can be told
// apart without building a TagEdit.
TagEdit* const kEditorA = reinterpret_cast<TagEdit*>(0x1000);
TagEdit* const kEditorB = reinterpret_cast<TagEdit*>(0x2000);
// Set by both factories to the tag they were called with, so a test can check that CreateTagEditor
// passes its own argument through.
Tag* lastFactoryTag = nullptr;
TagEdit* FactoryA(Tag* t) {
  lastFactoryTag = t;
  return kEditorA;
}
TagEdit* FactoryB(Tag* t) {
  lastFactoryTag = t;
  return kEditorB;
}

}  // namespace

TEST(TagGroups, TableHoldsTheFiftyThreeGroupsInOrderWithTheirNamesAndFolders) {
  // The expected table must have exactly kTagGroupCount rows; ASSERT stops the test here so the
  // loop below never reads past either array.
  ASSERT_EQ(sizeof kExpected / sizeof kExpected[0], size_t(kTagGroupCount));
  std::set<uint32_t> codes;
  for (int i = 0; i < kTagGroupCount; ++i) {
    const GroupRow& row = kExpected[i];
    SCOPED_TRACE(row.code);
    // Row i must match by position as well as by code, so the order of the table matters, not only
    // its content.
    EXPECT_EQ(TagGroupTable[i].code, Code(row.code));
    EXPECT_STREQ(TagGroupTable[i].pluralName, row.plural);
    EXPECT_STREQ(TagGroupTable[i].singularName, row.singular);
    // FindTagGroup must return the address of the table row itself.
    EXPECT_EQ(FindTagGroup(Code(row.code)), &TagGroupTable[i]);
    EXPECT_STREQ(TagGroupName(Code(row.code)), row.plural);
    std::string folder;
    // The folder is the root string followed directly by the folder name, which is why the root is
    // given with its trailing slash.
    LocalGroupFolder(&folder, "/data/game/local/", Code(row.code));
    EXPECT_EQ(folder, std::string("/data/game/local/") + row.folder);
    codes.insert(TagGroupTable[i].code);
  }
  // The set rejects a code that appears twice: only 53 distinct codes pass.
  EXPECT_EQ(codes.size(), size_t(kTagGroupCount));
}

TEST(TagGroups, UnknownCodesAreNamedByTheirFourCharacters) {
  EXPECT_EQ(FindTagGroup(Code("xyzw")), nullptr);
  // TagGroupName keeps one buffer for all unknown codes, so the later call below rewrites the text
  // that name still points to.
  const char* name = TagGroupName(Code("xyzw"));
  EXPECT_STREQ(name, "xyzw");
  TagGroupName(Code("abcd"));
  EXPECT_STREQ(name, "abcd") << "the buffer is shared by unknown codes";
  // A known code still gets its plural name after the shared buffer was used.
  EXPECT_STREQ(TagGroupName(Code("soun")), "Sounds");
}

TEST(TagGroups, CodesAsTextStopAtAZeroByteUnlessItIsShownAsASpace) {
  // The zero byte ends the plain text and drops what follows, while the spaced form prints it as a
  // space and keeps the rest.
  EXPECT_STREQ(FourCCToText(0x61620063u).c_str(), "ab");
  EXPECT_STREQ(FourCCToSpacedText(0x61620063u).c_str(), "ab c");
  // A code of all zero bytes gives four spaces, not an empty string.
  EXPECT_STREQ(FourCCToSpacedText(0).c_str(), "    ");
  EXPECT_STREQ(FourCCToSpacedText(Code("gras")).c_str(), "gras");
}

TEST(TagGroups, UnknownGroupFoldersAreLowerCaseAndSafe) {
  struct Case {
    uint32_t code;
    const char* folder;
  } cases[] = {
      {Code("xyzw"), "xyzw"},
      {Code("XyZw"), "xyzw"},
      {Code("a/b\\"), "a_b_"},
      {Code("..ab"), "__ab"},
      {Code("../."), "___."},
      {0x61000162u, "a__b"},  // NUL and a control byte
      {0xE9414243u, "\xE9" "abc"},
  };
  // As the cases require, letters are lowered; slashes, backslashes, leading dots, NUL and control
  // bytes each become an underscore; a byte above 0x7F is kept; the final dot of '../.' stays.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    std::string out;
    LocalGroupFolder(&out, "/g/local/", c.code);
    EXPECT_EQ(out, std::string("/g/local/") + c.folder);
  }
}

// This group's plural name holds a slash, so its folder path has two levels, the second inside the
// first.
TEST(TagGroups, QuicktimeFolderIsNestedInsideAnother) {
  std::string out;
  LocalGroupFolder(&out, "/data/game/local/", Code("quik"));
  EXPECT_EQ(out, "/data/game/local/quicktime/mp3");
}

TEST(TagGroups, EditorFactoriesAreRegisteredReplacedAndCalledWithTheTag) {
  Tag tag;
  tag.group = Code("soun");
  // With nothing registered for the group, the creator gives null.
  EXPECT_EQ(CreateTagEditor(&tag), nullptr) << "no factory yet";
  RegisterTagEditor(Code("soun"), FactoryA);
  EXPECT_EQ(CreateTagEditor(&tag), kEditorA);
  EXPECT_EQ(lastFactoryTag, &tag);
  RegisterTagEditor(Code("soun"), FactoryB);
  EXPECT_EQ(CreateTagEditor(&tag), kEditorB) << "a later registration replaces the earlier one";

  // Registering for a code outside the table must change no row; the loop checks that every row
  // except the sound group still has no factory.
  RegisterTagEditor(Code("xyzw"), FactoryA);
  for (const TagGroup& row : TagGroupTable) {
    if (row.code == Code("soun")) continue;
    EXPECT_EQ(row.factory, nullptr) << TagGroupName(row.code);
  }
  Tag unknown;
  unknown.group = Code("xyzw");
  // An unknown group has no row to keep a factory in, so creation still gives null.
  EXPECT_EQ(CreateTagEditor(&unknown), nullptr);
  // Clears the registration so the shared table is left with no factory for any group.
  RegisterTagEditor(Code("soun"), nullptr);
}
