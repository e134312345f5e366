// The archive tools: the popup's field checks and modes, the overwrite
// question, the three building commands with their result boxes, a failed
// build that keeps the previous archive, and the tags of the dtex add-on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameFolderFixture.h"
#include "app/ArchiveCommands.h"
#include "app/ArchivePopup.h"
#include "codex/TagGroup.h"
#include "terrain/DetailMap.h"
#include "toolkit/TextBox.h"

namespace {

constexpr uint32_t kDmap = MakeFourCC("dmap");
constexpr uint32_t kDtex = MakeFourCC("dtex");

// Returns an empty string when the file cannot be opened, which ReadArchiveBytes then treats as
// too short.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads n bytes as a big-endian number, for example bytes 0x02 0x01 read with n = 2 give 513; at()
// throws if the bytes run past the end.
uint32_t U(const std::string& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | uint8_t(b.at(at + size_t(i)));
  return v;
}

// What an archive file says, read from the bytes of its layout.
struct ArchiveBytes {
  // Stays zero, and the strings and entries stay empty, when the file is shorter than the 128-byte
  // header.
  uint32_t type = 0, version = 0, checksum = 0;
  std::string name, url;
  // Each entry is the 4-byte group code, a space, and the entry's name cut at its first zero byte.
  std::vector<std::string> entries;  // "group name"
};

// The header is 128 bytes: type and version as 16-bit values, a 32-byte name at 4, a 64-byte url
// at 36, the counts at 100 and 102 and the checksum at 104. The entry table follows after 112
// bytes per mesh. With 0 meshes and 4 entries it starts at 128 and ends at 384.
ArchiveBytes ReadArchiveBytes(const std::string& path) {
  const std::string b = ReadAll(path);
  ArchiveBytes a;
  if (b.size() < 128) return a;
  a.type = U(b, 0, 2);
  a.version = U(b, 2, 2);
  // c_str() cuts the fixed-size field at its first zero byte.
  a.name = b.substr(4, 32).c_str();
  a.url = b.substr(36, 64).c_str();
  const uint32_t meshes = U(b, 100, 2), count = U(b, 102, 2);
  a.checksum = U(b, 104, 4);
  const size_t table = 128 + size_t(meshes) * 112;
  // Stops at the first 64-byte entry that would run past the end of the file, so a truncated file
  // yields fewer entries instead of a throw.
  for (uint32_t i = 0; i < count && table + (i + 1) * 64 <= b.size(); ++i) {
    const size_t at = table + i * 64;
    // Each entry keeps its group code at +36 and its name in 32 bytes at +4.
    a.entries.push_back(b.substr(at + 36, 4) + " " + b.substr(at + 4, 32).c_str());
  }
  return a;
}

// ---- the field checks --------------------------------------------------------------

struct FieldCase {
  const char* name;
  ArchiveFieldTexts fields;
  // The expected result: each invalid field's name with a leading space, in the fixed order name,
  // url, type, version, checksum, or "" when all are valid.
  const char* invalid;
};

TEST(ArchiveFields, InvalidFieldsAreListedInOrder) {
  // Type 6 limits the version, here called a priority, to 2 through 32767, while other types
  // accept any 16-bit value. The checksum is up to 8 hex digits with or without "0x", in either
  // case. A name fails on a slash, a backslash, "." or "..", but two dots inside a longer name are
  // accepted.
  const FieldCase cases[] = {
      {"add-on defaults", {"<addon name>", "<addon url>", "100", "6", "0x00000000"}, ""},
      {"priority 1", {"a", "u", "1", "6", "0"}, " version"},
      {"priority 2", {"a", "u", "2", "6", "0"}, ""},
      {"priority 32767", {"a", "u", "32767", "6", "0"}, ""},
      {"priority 32768", {"a", "u", "32768", "6", "0"}, " version"},
      {"generic version 0", {"a", "u", "0", "1", "0"}, ""},
      {"generic version 40000", {"a", "u", "40000", "2", "0"}, ""},
      {"generic version beyond 16 bits", {"a", "u", "65536", "1", "0"}, " version"},
      {"negative version", {"a", "u", "-1", "1", "0"}, " version"},
      {"empty version", {"a", "u", "", "1", "0"}, " version"},
      {"type 0", {"a", "u", "1", "0", "0"}, " type"},
      {"type 7", {"a", "u", "1", "7", "0"}, ""},
      {"type 8", {"a", "u", "1", "8", "0"}, " type"},
      {"empty type", {"a", "u", "1", "", "0"}, " type"},
      {"checksum without prefix", {"a", "u", "1", "2", "c0dfcc8d"}, ""},
      {"checksum with prefix", {"a", "u", "1", "2", "0xC0DFCC8D"}, ""},
      {"checksum zero", {"a", "u", "1", "2", "0x00000000"}, ""},
      {"bad hex digit", {"a", "u", "1", "2", "0x12G4"}, " checksum"},
      {"empty checksum", {"a", "u", "1", "2", ""}, " checksum"},
      {"prefix alone", {"a", "u", "1", "2", "0x"}, " checksum"},
      {"nine digits", {"a", "u", "1", "2", "0x123456789"}, " checksum"},
      {"empty name and url", {"", "", "1", "1", "0"}, " name url"},
      {"name with a folder", {"../evil.vdat", "u", "1", "1", "0"}, " name"},
      {"name with a slash", {"sub/x.vdat", "u", "1", "1", "0"}, " name"},
      {"name with a backslash", {"sub\\x.vdat", "u", "1", "1", "0"}, " name"},
      {"name of this folder", {".", "u", "1", "1", "0"}, " name"},
      {"name of the folder above", {"..", "u", "1", "1", "0"}, " name"},
      {"two dots inside a name", {"my..addon", "u", "1", "1", "0"}, ""},
      {"two dots around a name", {"..addon..", "u", "1", "1", "0"}, ""},
      {"everything", {"", "", "x", "x", "x"}, " name url type version checksum"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveBuildRequest request;
    EXPECT_EQ(CheckArchiveFields(c.fields, &request), c.invalid);
  }
  ArchiveBuildRequest request;
  // A valid set also fills the request, parsing the hex checksum regardless of letter case.
  ASSERT_EQ(CheckArchiveFields({"n.vdat", "http://x", "300", "2", "0xc0dfcc8d"}, &request), "");
  EXPECT_EQ(request.name, "n.vdat");
  EXPECT_EQ(request.url, "http://x");
  EXPECT_EQ(request.version, 300);
  EXPECT_EQ(request.type, 2);
  EXPECT_EQ(request.checksum, 0xC0DFCC8Du);
}

// ---- the popup and the commands -----------------------------------------------------------

class ArchiveBuilding : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    InitCodex();
    RecordBoxes();
  }
  // The popup reports its class as "DialogWindow", which is how the lookup by title finds it.
  static ArchivePopup* FindPopup(const char* title) {
    return static_cast<ArchivePopup*>(FindWindowByText(title, "DialogWindow"));
  }
  // Disabled boxes, type and checksum in add-on mode, are left untouched, so their fixed contents
  // stay and the texts given for them are ignored.
  static void Fill(ArchivePopup* p, const ArchiveFieldTexts& f) {
    p->nameBox->setContents(f.name.c_str());
    p->urlBox->setContents(f.url.c_str());
    p->versionBox->setContents(f.version.c_str());
    if (p->typeBox->isEnabled()) p->typeBox->setContents(f.type.c_str());
    if (p->checksumBox->isEnabled()) p->checksumBox->setContents(f.checksum.c_str());
  }
  // The next dialog run: fills the popup of that title and presses OK.
  void AnswerPopup(const char* title, const ArchiveFieldTexts& fields) {
    // Captures title and fields by value, because the lambda runs later, when the command opens
    // its dialog.
    script.push_back([this, title, fields] {
      ArchivePopup* p = FindPopup(title);
      ASSERT_NE(p, nullptr) << title;
      Fill(p, fields);
      // Recorded after filling and before OK, so a test can compare what the popup held.
      seenFields = p->fieldTexts();
      // Button 0 is OK; dismiss runs the field checks and any overwrite question.
      p->dismiss(0);
    });
  }
  ArchiveFieldTexts seenFields;
};

TEST_F(ArchiveBuilding, ThePopupShowsTheFieldsOfItsMode) {
  struct Mode {
    bool addOn;
    const char *title, *name, *url, *versionLabel, *version, *type, *help;
  };
  const Mode modes[] = {
      {false, "Build Archive", "<archive name>", "<archive url>", "Version", "0", "1", ArchivePopup::kArchiveHelp},
      {true, "Build Add-on plugin", "<addon name>", "<addon url>", "Priority:", "100", "6", ArchivePopup::kAddOnHelp},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.title);
    ArchiveBuildRequest request;
    // Starting from a nonzero value shows the constructor resets accepted to 0.
    request.accepted = 7;
    ArchivePopup* p = new ArchivePopup(&request, m.addOn);
    EXPECT_EQ(request.accepted, 0);
    EXPECT_STREQ(p->getText(), m.title);
    EXPECT_STREQ(p->className(), "DialogWindow");
    const uint32_t style = kWinVisible | kWinEnabled | kWinTitleBar | kWinShadow | kWinThickBorder |
                           kWinBackground | kWinDialogFrame | kWinFloating;
    // Only the low 20 bits of the flags are compared.
    EXPECT_EQ(p->flags() & 0xFFFFFu, style);
    const ArchiveFieldTexts f = p->fieldTexts();
    EXPECT_EQ(f.name, m.name);
    EXPECT_EQ(f.url, m.url);
    EXPECT_EQ(f.version, m.version);
    EXPECT_EQ(f.type, m.type);
    EXPECT_EQ(f.checksum, "0x00000000");
    std::string text;
    p->versionLabel->getContents(&text);
    EXPECT_EQ(text, m.versionLabel);
    p->helpBox->getContents(&text);
    EXPECT_EQ(text, m.help);
    EXPECT_EQ(p->typeBox->isEnabled(), !m.addOn);
    EXPECT_EQ(p->checksumBox->isEnabled(), !m.addOn);
    // One less than the 32- and 64-byte name and url fields ReadArchiveBytes reads.
    EXPECT_EQ(p->nameBox->maxLength(), 31);
    EXPECT_EQ(p->urlBox->maxLength(), 63);
    // Six rows, the help box eight rows high, all inside the content.
    const Rect content = p->contentRect();
    EXPECT_GE(p->helpBox->rect().top, p->checksumBox->rect().bottom);
    EXPECT_LE(p->helpBox->rect().bottom, content.bottom);
    EXPECT_GE(p->nameBox->rect().left, content.left + 72);
    EXPECT_EQ(p->checksumBox->rect().left, p->nameBox->rect().left);
    EXPECT_EQ(p->nameBox->rect().right, content.right - 76);
    p->close();
  }
}

TEST_F(ArchiveBuilding, InvalidFieldsKeepTheDialogOpenWithTheirNames) {
  ArchiveBuildRequest request;
  ArchivePopup* p = new ArchivePopup(&request, false);
  Fill(p, {"", "", "0", "1", "0x12G4"});
  // A failed check makes dismiss return false, so the dialog stays open and accepted stays 0.
  EXPECT_FALSE(p->dismiss(0));
  // The message's own ": " and the list's leading space give the two spaces before "name".
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error: The following fields are invalid:  name url checksum"}));
  EXPECT_EQ(request.accepted, 0);
  EXPECT_TRUE(p->isVisible());
  p->close();
}

TEST_F(ArchiveBuilding, TheOverwriteQuestionKeepsTheFieldsWhenDeclined) {
  ArchiveBuildRequest request;
  ArchivePopup* p = new ArchivePopup(&request, true);
  // In add-on mode the empty type and checksum texts are skipped by Fill.
  Fill(p, {"addon.vdat", "http://mine", "250", "", ""});
  boxAnswer = 1;  // "Don't Overwrite"
  // The question appears before accepted is set, and declining leaves every field as typed.
  EXPECT_FALSE(p->dismiss(0));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Overwrite Archive?: Another archive with the same name exists in the "
                                             "plugins folder. Do you want to replace it?"}));
  EXPECT_EQ(request.accepted, 0);
  EXPECT_TRUE(p->isVisible());
  const ArchiveFieldTexts kept = p->fieldTexts();
  EXPECT_EQ(kept.name, "addon.vdat");
  EXPECT_EQ(kept.url, "http://mine");
  EXPECT_EQ(kept.version, "250");
  boxAnswer = 0;  // "Overwrite"
  EXPECT_TRUE(p->dismiss(0));
  EXPECT_EQ(request.accepted, 1);
  EXPECT_EQ(request.version, 250);
  p->close();
}

TEST_F(ArchiveBuilding, AGenericArchivePacksEveryLocalTag) {
  // Version "513" and type "2" come back as the 16-bit values 513 and 2 in the file header, and
  // the checksum as typed.
  AnswerPopup("Build Archive", {"mine.vdat", "http://example.org/mine", "513", "2", "0xc0dfcc8d"});
  BuildGenericArchive();
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Success: The archive has been written to the plugins folder as 'mine.vdat'"}));
  const ArchiveBytes a = ReadArchiveBytes(game + "plugins/mine.vdat");
  EXPECT_EQ(a.type, 2u);
  EXPECT_EQ(a.version, 513u);
  EXPECT_EQ(a.checksum, 0xC0DFCC8Du);
  EXPECT_EQ(a.url, "http://example.org/mine");
  std::vector<std::string> entries = a.entries;
  // Sorted because the test does not depend on the order the builder packs entries.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"core Local Reference", "scri Local Script", "text My Notes",
                                               "text Welcome"}));
}

TEST_F(ArchiveBuilding, ARegularAddOnPacksOnlyTheGroupsAddOnsMayCarry) {
  AnswerPopup("Build Add-on plugin", {"regular.vdat", "http://example.org/r", "300", "", ""});
  BuildRegularAddOn();
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Success: The addon has been written to the plugins folder as 'regular.vdat'"}));
  const ArchiveBytes a = ReadArchiveBytes(game + "plugins/regular.vdat");
  // Type 6 and checksum 0 come from the disabled add-on fields, not from the texts given.
  EXPECT_EQ(a.type, 6u);
  EXPECT_EQ(a.version, 300u);
  EXPECT_EQ(a.checksum, 0u);
  std::vector<std::string> entries = a.entries;
  std::sort(entries.begin(), entries.end());
  // 'core' and 'scri' are not add-on groups.
  EXPECT_EQ(entries, (std::vector<std::string>{"text My Notes", "text Welcome"}));
}

TEST_F(ArchiveBuilding, NothingToPackIsSaidAndNothingIsAsked) {
  // PollLocalFolder rescans the local folder, so the codex forgets the removed tags.
  for (const char* file : {"text/Welcome", "text/My Notes"}) ASSERT_EQ(std::remove((game + "local/" + file).c_str()), 0);
  PollLocalFolder(1);
  BuildRegularAddOn();
  // Each command finds nothing before its popup would open; with no scripted answer and only these
  // three boxes, none of them asked anything.
  BuildDtexAddOn();
  ASSERT_EQ(std::system(("find '" + game + "local' -type f -delete").c_str()), 0);
  PollLocalFolder(1);
  BuildGenericArchive();
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Message: No addon-allowed files were found in the local folder - Nothing to do!",
                       "Message: No dmaps detected in the local folder - nothing to do!",
                       "Message: No files were found in the local folder - Nothing to do!"}));
}

TEST_F(ArchiveBuilding, AFailedBuildKeepsThePreviousArchiveByteForByte) {
  AnswerPopup("Build Archive", {"mine.vdat", "http://example.org/mine", "1", "1", "0"});
  BuildGenericArchive();
  const std::string before = ReadAll(game + "plugins/mine.vdat");
  ASSERT_GT(before.size(), 128u);
  boxes.clear();
  // A local tag that cannot be read any more: the build fails.
  ASSERT_EQ(std::remove((game + "local/text/My Notes").c_str()), 0);
  // Yes to the overwrite question, which comes first as the 2-box count shows.
  boxAnswer = 0;  // "Overwrite"
  AnswerPopup("Build Archive", {"mine.vdat", "http://example.org/other", "2", "1", "0"});
  BuildGenericArchive();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].rfind("Overwrite Archive?: ", 0), 0u);
  const std::string failed =
      "Error: The archive could not be created. Possible reasons include:\n\xA5Tags from the destination file "
      "are open in Varn.\n\xA5The destination file is open in another program.\n\xA5Some tags from the local "
      "folder were corrupt or unreadable.\n'" + game + "plugins/mine.vdat': ";
  // The reason the builder recorded follows the message.
  EXPECT_EQ(boxes[1], failed + "a tag cannot be read: '" + game +
                          "local/text/My Notes': it cannot be opened or is no longer a tag file");
  // The failed build leaves the old file in place unchanged.
  EXPECT_EQ(ReadAll(game + "plugins/mine.vdat"), before);

  // A full disk (a file-size limit here) gives the system's reason.
  PollLocalFolder(1);
  boxes.clear();
  AnswerPopup("Build Archive", {"mine.vdat", "http://example.org/other", "2", "1", "0"});
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // SIGXFSZ is ignored because its default action would end the test process; the write then fails
  // with EFBIG.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit drops to 100 bytes, less than the 128-byte header, and the hard limit is
  // kept so the old limit can be restored.
  struct rlimit small = {100, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  BuildGenericArchive();
  // Restored before the assertions, so a failed assertion cannot leave the limit or the handler in
  // place for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], failed + std::strerror(EFBIG));
  EXPECT_EQ(ReadAll(game + "plugins/mine.vdat"), before);
}

// ---- the dtex add-on ---------------------------------------------------------------------

class DtexAddOn : public ArchiveBuilding {
 protected:
  // A local detail map of 2 x 2 cells whose layers use the given slots.
  Tag* SaveMap(const char* name, uint32_t id, uint8_t vertexSlot, uint8_t triangleSlot,
               const std::vector<std::pair<int, uint32_t>>& slots) {
    DetailMap map;
    EXPECT_TRUE(map.resize(2, 2));
    // Every slot starts empty, so only the listed slots name a texture.
    for (DetailMapEntry& e : map.entries) e.tagId = kNoTagId;
    for (auto& [slot, texture] : slots) map.entries[slot].tagId = texture;
    std::fill(map.vertexLayer.begin(), map.vertexLayer.end(), vertexSlot);
    // Both layers start as vertexSlot, and one triangle then takes triangleSlot, so a map uses
    // exactly those two slots.
    std::fill(map.triangleLayer.begin(), map.triangleLayer.end(), vertexSlot);
    map.triangle(1, 1, 1) = triangleSlot;
    // Returns the saved tag, or null when saving fails, which the callers assert against.
    return SaveLocalTagWith(kDmap, id, name, [&map](FILE* out, TagHeader* header) { return map.write(out, header); });
  }
  static std::vector<std::string> Keys(const std::vector<Tag*>& tags) {
    std::vector<std::string> out;
    // Keys use tag ids, while archive entries use tag names, so "mapA" here becomes "Plains" in
    // the archive.
    for (Tag* t : tags) out.push_back(std::string(FourCCToText(t->group).c_str()) + " " + FourCCToText(t->tagId).c_str());
    return out;
  }
};

TEST_F(DtexAddOn, TheMapsComeWithTheTexturesOfTheirUsedSlotsInIdOrder) {
  for (const char* id : {"dt02", "dt01", "dt03", "dt09"}) ASSERT_NE(SaveLocalTag(kDtex, ParseFourCC(id), id, "pixels"), nullptr);
  // Slot 0 (vertices) and 3 (a triangle) are used; slot 5 names a texture but
  // no cell uses it; slot 1 is used but empty (-1).
  ASSERT_NE(SaveMap("Plains", MakeFourCC("mapA"), 0, 3, {{0, MakeFourCC("dt02")}, {3, MakeFourCC("dt01")},
                                                          {5, MakeFourCC("dt03")}}),
            nullptr);
  ASSERT_NE(SaveMap("Desert", MakeFourCC("mapB"), 1, 1, {{0, MakeFourCC("dt09")}}), nullptr);
  std::vector<Tag*> tags;
  std::string error;
  ASSERT_TRUE(CollectDtexAddOnTags(&tags, &error)) << error;
  std::vector<std::string> keys = Keys(tags);
  ASSERT_EQ(keys.size(), 4u);
  // The relative order of the two maps is not checked, but the textures must come after them in id
  // order, dt01 before dt02, even though dt02 was saved first.
  std::sort(keys.begin(), keys.begin() + 2);
  EXPECT_EQ(keys, (std::vector<std::string>{"dmap mapA", "dmap mapB", "dtex dt01", "dtex dt02"}))
      << "a map that uses only empty slots adds no texture";

  AnswerPopup("Build Add-on plugin", {"terrain.vdat", "http://example.org/t", "120", "", ""});
  BuildDtexAddOn();
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Success: The addon has been written to the plugins folder as 'terrain.vdat'"}));
  const ArchiveBytes a = ReadArchiveBytes(game + "plugins/terrain.vdat");
  EXPECT_EQ(a.type, 6u);
  EXPECT_EQ(a.version, 120u);
  std::vector<std::string> entries = a.entries;
  std::sort(entries.begin(), entries.end());
  // dt03 sits only in an unused slot, and dt09 belongs to a map whose cells use slot 1, so neither
  // is packed.
  EXPECT_EQ(entries, (std::vector<std::string>{"dmap Desert", "dmap Plains", "dtex dt01", "dtex dt02"}));
}

TEST_F(DtexAddOn, AMissingTextureAbortsTheWholeCommand) {
  ASSERT_NE(SaveLocalTag(kDtex, MakeFourCC("dt01"), "dt01", "pixels"), nullptr);
  ASSERT_NE(SaveMap("Plains", MakeFourCC("mapA"), 0, 3, {{0, MakeFourCC("dt01")}, {3, MakeFourCC("gone")}}),
            nullptr);
  std::vector<Tag*> tags;
  std::string error;
  EXPECT_FALSE(CollectDtexAddOnTags(&tags, &error));
  // The failure leaves nothing collected: no map goes in without its textures.
  EXPECT_TRUE(tags.empty());
  const std::string text =
      "The detail map 'Plains' (mapA) referenced a detail texture ('gone') which could not be found. Aborting.";
  EXPECT_EQ(error, text);
  // No AnswerPopup is queued, and the single error box shows the popup never opened.
  BuildDtexAddOn();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error: " + text})) << "no popup, no build";
}

TEST_F(DtexAddOn, AnUnreadableMapAbortsTheWholeCommand) {
  // A dmap tag whose body is plain text, which the detail map reader rejects.
  ASSERT_NE(SaveLocalTag(kDmap, MakeFourCC("mapC"), "Broken", "not a detail map body"), nullptr);
  std::vector<Tag*> tags;
  std::string error;
  EXPECT_FALSE(CollectDtexAddOnTags(&tags, &error));
  EXPECT_EQ(error, "The detail map 'Broken' ('mapC') could not be read. Aborting.");
}

}  // namespace
