/*
 * Tests the local folder layer. SetLocalFolder scans the group folders under a root and makes each
 * valid tag file the local source of a tag. PollLocalFolder then turns watcher changes into
 * TagAdded, TagChanged and TagRemoved events, looking at files only when forced or when sources
 * were marked changed. The fixture requires an empty index before and after each test, and log
 * messages and events are taken step by step. Tests hold kRefEditor references so a Tag object
 * outlives its removal and can be compared with the events.
 */
#include "codex/LocalFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "CodexTestSupport.h"
#include "TagFixture.h"
#include "codex/Archive.h"
#include "codex/CodexIndex.h"
#include "codex/TagOperations.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::FourCC;

namespace {

// k256 files belong in the folder logged as 'Collections'. kDtex files are logged as 'Detail
// Textures' files.
const uint32_t k256 = FourCC(".256");
const uint32_t kDtex = FourCC("dtex");

class LocalFolderTest : public ::testing::Test {
 protected:
  // local ends in "/", so each path below is built by plain concatenation.
  void SetUp() override {
    ASSERT_EQ(IndexedTagCount(), 0u);
    local = temp.path() + "local/";
    fs::create_directories(local + "collections");
  }
  // Sources are dropped and the watcher cleared before the counts are checked. A test that keeps a
  // reference leaves its tag behind and fails here.
  void TearDown() override {
    DropLocalSources();
    ClearLocalWatcher();
    EXPECT_EQ(IndexedTagCount(), 0u);
    EXPECT_EQ(LocalTagCount(), 0u);
    ClearSourcesChanged();
  }
  // Writes a current-layout tag file into a group folder of the local folder.
  void writeTag(const std::string& folder, const std::string& file, uint32_t group, const char* id,
                const std::string& body = "body", const std::string& name = "") {
    fixture::TagFields f;
    // An empty name means the header carries the file's own name.
    f.name = name.empty() ? file : name;
    f.group = group;
    f.tagId = FourCC(id);
    fs::create_directories(local + folder);
    ASSERT_TRUE(fixture::WriteFile(local + folder + "/" + file, fixture::CurrentTagFile(f, fixture::Text(body))));
  }
  TempFolder temp;
  std::string local;
  LogRecorder log;
};

}  // namespace

// A current-layout file and an old-layout one are both registered, and the 5-byte file is logged
// as shorter than a header. TagAdded events come in name order, Ancient before Marble, and a scan
// leaves SourcesChanged unset.
TEST_F(LocalFolderTest, ScanRegistersValidFilesOfEitherLayout) {
  writeTag("collections", "Marble", k256, "Marb");
  fixture::OldTagFields old;
  old.name = "Ancient";
  old.group = k256;
  old.tagId = FourCC("anc1");
  old.versionWord = 0x00010002;
  ASSERT_TRUE(fixture::WriteFile(local + "collections/Ancient", fixture::OldTagFile(old, fixture::Text("xyz"))));
  ASSERT_TRUE(fixture::WriteFile(local + "collections/notatag", fixture::Text("short")));
  EventRecorder events;
  SetLocalFolder(local);
  Tag* marble = FindTag(k256, FourCC("Marb"));
  Tag* ancient = FindTag(k256, FourCC("anc1"));
  ASSERT_NE(marble, nullptr);
  ASSERT_NE(ancient, nullptr);
  EXPECT_EQ(events.take(), (std::vector<RecordedEvent>{{TagAdded, nullptr, ancient}, {TagAdded, nullptr, marble}}));
  EXPECT_EQ(marble->localSource->fileName, "Marble");
  // The header size is the body length: "body" is 4 bytes.
  EXPECT_EQ(marble->localSource->localHeader.size, 4u);
  EXPECT_EQ(ancient->localSource->localHeader.version, 2);
  EXPECT_EQ(ancient->localSource->localHeader.signature, kOldTagSignature);
  EXPECT_EQ(log.take(), std::vector<std::string>{"1: the tag file '" + local +
                                                 "collections/notatag' was skipped: it is shorter than a tag header "
                                                 "(5 bytes).\n"});
  EXPECT_FALSE(SourcesChanged());
}

// A known group in the wrong folder is logged by its group's name, while an unknown group code is
// logged as skipped. Neither one is registered.
TEST_F(LocalFolderTest, FileInTheWrongGroupFolderIsLoggedAndIgnored) {
  writeTag("collections", "Foo", kDtex, "dfoo");
  writeTag("collections", "Odd", FourCC("xyzw"), "xfoo");
  SetLocalFolder(local);
  EXPECT_EQ(FindTag(kDtex, FourCC("dfoo")), nullptr);
  EXPECT_EQ(FindTag(FourCC("xyzw"), FourCC("xfoo")), nullptr);
  EXPECT_EQ(log.take(), (std::vector<std::string>{
                           "1: 'Foo', a 'Detail Textures' file, was found in the 'Collections' folder.\n",
                           "1: the tag file '" + local +
                               "collections/Odd' was skipped: its group 'xyzw' is not a known tag group.\n"}));
  EXPECT_EQ(IndexedTagCount(), 0u);
}

// B is written first, but A wins because it comes first in name order. The log names the losing
// file before the winning one.
TEST_F(LocalFolderTest, DuplicateIdsKeepTheFirstFileAndLogTheLaterOne) {
  writeTag("collections", "B", k256, "same");
  writeTag("collections", "A", k256, "same");
  SetLocalFolder(local);
  Tag* tag = FindTag(k256, FourCC("same"));
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->localSource->fileName, "A");
  EXPECT_EQ(log.take(), std::vector<std::string>{
                            "1: duplicate tagids detected: in the 'Collections' folder, 'B' and 'A' have the same tagids.\n"});
  // Removing the winner does not hand the tag to the loser until it changes.
  EventRecorder events;
  fs::remove(local + "collections/A");
  PollLocalFolder(1);
  // One event only, and the id has no source left, so this poll does not register B in A's place.
  EXPECT_EQ(events.take().size(), 1u);
  EXPECT_EQ(FindTag(k256, FourCC("same")), nullptr);
}

// The same file with a new id moves its source: the old Tag is removed, and a different Tag is
// added for the new id.
TEST_F(LocalFolderTest, RewritingAFileWithANewIdMovesItsSource) {
  writeTag("collections", "Fox", k256, "old1");
  SetLocalFolder(local);
  Tag* oldTag = FindTag(k256, FourCC("old1"));
  ASSERT_NE(oldTag, nullptr);
  int ref;
  AddTagReference(oldTag, kRefEditor, &ref);  // keeps the object alive to compare
  EventRecorder events;
  writeTag("collections", "Fox", k256, "new1");
  PollLocalFolder(1);
  Tag* newTag = FindTag(k256, FourCC("new1"));
  ASSERT_NE(newTag, nullptr);
  EXPECT_EQ(FindTag(k256, FourCC("old1")), nullptr);
  EXPECT_EQ(events.take(), (std::vector<RecordedEvent>{{TagRemoved, nullptr, oldTag}, {TagAdded, nullptr, newTag}}));
  ReleaseTagReference(oldTag, kRefEditor, &ref);
}

// An enabled archive entry with priority 2 already supplies the tag. The local copy becomes active
// at scan time, and once it is removed the archive entry is active again. Because the tag exists
// throughout, both steps arrive as TagChanged, not TagAdded or TagRemoved.
TEST_F(LocalFolderTest, EnabledArchiveCopyTurnsAddsAndRemovalsIntoChanges) {
  Archive archive;
  archive.fileName = "p.arc";
  archive.enabled = 1;
  archive.entries.resize(1);
  Tag* tag = GetOrCreateTag(k256, FourCC("arch"));
  archive.entries[0].setArchive(&archive);
  archive.entries[0].priority = 2;
  AttachTagSource(tag, &archive.entries[0]);
  writeTag("collections", "Local copy", k256, "arch");
  EventRecorder events;
  SetLocalFolder(local);
  EXPECT_EQ(ActiveSource(tag), tag->localSource);
  fs::remove(local + "collections/Local copy");
  PollLocalFolder(1);
  EXPECT_EQ(events.take(), (std::vector<RecordedEvent>{{TagChanged, nullptr, tag}, {TagChanged, nullptr, tag}}));
  EXPECT_EQ(ActiveSource(tag), &archive.entries[0]) << "listeners saw the archive copy active";
  // The archive lives on the stack, so its entry is detached before it goes out of scope.
  DetachTagSourceQuietly(&archive.entries[0]);
}

// A rename is invisible to an unforced poll. A forced poll removes and then re-adds the same Tag
// object, now under the file name "After".
TEST_F(LocalFolderTest, ExternalRenameDropsTheOldNameThenRegistersTheNewOnTheSameTag) {
  writeTag("collections", "Before", k256, "ren1");
  SetLocalFolder(local);
  Tag* tag = FindTag(k256, FourCC("ren1"));
  ASSERT_NE(tag, nullptr);
  int ref;
  AddTagReference(tag, kRefEditor, &ref);
  EventRecorder events;
  fs::rename(local + "collections/Before", local + "collections/After");
  PollLocalFolder(0);
  EXPECT_TRUE(events.take().empty()) << "an unforced poll with no own change touches nothing";
  PollLocalFolder(1);
  EXPECT_EQ(events.take(), (std::vector<RecordedEvent>{{TagRemoved, nullptr, tag}, {TagAdded, nullptr, tag}}));
  EXPECT_EQ(tag->localSource->fileName, "After");
  ReleaseTagReference(tag, kRefEditor, &ref);
}

// Same id, new body (4 bytes become 9) and new inner name. A single TagChanged follows, and the
// header is read again.
TEST_F(LocalFolderTest, ChangedFileKeepingItsIdUpdatesTheHeaderAndSaysChanged) {
  writeTag("collections", "Keep", k256, "keep", "1234");
  SetLocalFolder(local);
  Tag* tag = FindTag(k256, FourCC("keep"));
  ASSERT_NE(tag, nullptr);
  EventRecorder events;
  writeTag("collections", "Keep", k256, "keep", "123456789", "Renamed inside");
  PollLocalFolder(1);
  EXPECT_EQ(events.take(), (std::vector<RecordedEvent>{{TagChanged, nullptr, tag}}));
  EXPECT_EQ(tag->localSource->localHeader.size, 9u);
  EXPECT_STREQ(tag->localSource->localHeader.name, "Renamed inside");
}

// The header claims 1000 bytes, but "twelve bytes" is 12. The size held in memory becomes 12,
// while the file's bytes stay untouched.
TEST_F(LocalFolderTest, WrongSizeFieldIsCorrectedInMemoryOnly) {
  fixture::TagFields f;
  f.name = "Sized";
  f.group = k256;
  f.tagId = FourCC("size");
  f.size = 1000;
  Bytes bytes = fixture::CurrentTagFile(f, fixture::Text("twelve bytes"));
  ASSERT_TRUE(fixture::WriteFile(local + "collections/Sized", bytes));
  SetLocalFolder(local);
  Tag* tag = FindTag(k256, FourCC("size"));
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->localSource->localHeader.size, 12u);
  EXPECT_EQ(fixture::ReadFile(local + "collections/Sized"), bytes);
}

// A name ending in NameMarker is replaced by the file name, cut to 31 characters: "Real file name
// that is rather l".
TEST_F(LocalFolderTest, PlaceholderNameBecomesTheFileName) {
  writeTag("collections", "Real file name that is rather long", k256, "plac", "b", std::string("x") + NameMarker);
  SetLocalFolder(local);
  Tag* tag = FindTag(k256, FourCC("plac"));
  ASSERT_NE(tag, nullptr);
  EXPECT_STREQ(tag->localSource->localHeader.name, "Real file name that is rather l");
}

// Neither the file with tagId 0xFFFFFFFF nor the file named with kReplaceTempPrefix is registered.
TEST_F(LocalFolderTest, TagIdMinusOneAndSaveTemporariesAreNeverRegistered) {
  fixture::TagFields f;
  f.name = "Invisible";
  f.group = k256;
  f.tagId = 0xFFFFFFFFu;
  ASSERT_TRUE(fixture::WriteFile(local + "collections/Invisible", fixture::CurrentTagFile(f, {})));
  writeTag("collections", std::string(kReplaceTempPrefix) + "123-1", k256, "temp");
  SetLocalFolder(local);
  EXPECT_EQ(IndexedTagCount(), 0u);
}

// Removing collections drops its two tags and keeps the detail texture. Once the folder is
// recreated, a forced poll registers its file again.
TEST_F(LocalFolderTest, DeletingAGroupFolderDropsItsSourcesAndRecreatingItRegistersThemAgain) {
  writeTag("collections", "One", k256, "one1");
  writeTag("collections", "Two", k256, "two2");
  writeTag("detail textures", "Tex", kDtex, "tex1");
  SetLocalFolder(local);
  ASSERT_EQ(IndexedTagCount(), 3u);
  EventRecorder events;
  fs::remove_all(local + "collections");
  PollLocalFolder(1);
  auto removed = events.take();
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[0].event, TagRemoved);
  EXPECT_EQ(removed[1].event, TagRemoved);
  EXPECT_EQ(IndexedTagCount(), 1u);
  writeTag("collections", "One", k256, "one1");
  PollLocalFolder(1);
  EXPECT_EQ(events.take(), (std::vector<RecordedEvent>{{TagAdded, nullptr, FindTag(k256, FourCC("one1"))}}));
}

// An unforced poll with no mark reads nothing, so examinations() is unchanged and Two stays
// unknown. After SetSourcesChanged the same unforced poll finds Two and clears the mark.
TEST_F(LocalFolderTest, UnforcedPollWithNothingChangedTouchesNoFile) {
  writeTag("collections", "One", k256, "one1");
  SetLocalFolder(local);
  uint64_t before = LocalWatcher().examinations();
  writeTag("collections", "Two", k256, "two2");
  PollLocalFolder(0);
  EXPECT_EQ(LocalWatcher().examinations(), before);
  EXPECT_EQ(FindTag(k256, FourCC("two2")), nullptr);
  SetSourcesChanged();
  PollLocalFolder(0);
  EXPECT_NE(FindTag(k256, FourCC("two2")), nullptr);
  EXPECT_FALSE(SourcesChanged());
}

// Group folders are matched regardless of case, including the nested QuickTime/MP3. Paths use the
// folder's real spelling, and GroupFolderIn falls back to the lower-case name only when no folder
// exists.
TEST_F(LocalFolderTest, GroupFolderInAnotherLetterCaseIsFoundAndUsed) {
  fs::remove_all(local + "collections");
  writeTag("Collections", "Upper", k256, "upp1");
  writeTag("QuickTime/MP3", "Song", FourCC("quik"), "song");
  SetLocalFolder(local);
  Tag* upper = FindTag(k256, FourCC("upp1"));
  ASSERT_NE(upper, nullptr);
  ASSERT_NE(FindTag(FourCC("quik"), FourCC("song")), nullptr);
  std::string path;
  LocalTagPath(&upper->localSource->localHeader, nullptr, &path);
  EXPECT_EQ(path, local + "Collections/Upper");
  EXPECT_EQ(GroupFolderIn(local, FourCC("quik")), local + "QuickTime/MP3");
  EXPECT_EQ(GroupFolderIn(local, FourCC("soun")), local + "sounds") << "a missing folder keeps the lower-case name";
  EXPECT_TRUE(LocalTagFileExists(k256, "Upper"));
  EXPECT_FALSE(LocalTagFileExists(k256, "Lower"));
  EXPECT_FALSE(LocalTagFileExists(FourCC("xyzw"), "Upper"));
  FILE* stream = nullptr;
  TagHeader h = upper->localSource->localHeader;
  ASSERT_TRUE(OpenLocalTagFile(&h, nullptr, &stream));
  // The header takes 64 bytes, so an opened file is left at the start of its body.
  EXPECT_EQ(std::ftell(stream), 64);
  char body[5] = {};
  EXPECT_EQ(std::fread(body, 1, 4, stream), 4u);
  EXPECT_STREQ(body, "body");
  std::fclose(stream);

  // A new tag is written into the same folder, and the next poll sees it.
  TagHeader created;
  Tag* fresh = CreateTag(k256, FourCC("new1"), "Written", &created, false);
  ASSERT_NE(fresh, nullptr);
  FILE* out = nullptr;
  OpenTagForWriting(&out, fresh, &created, nullptr);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite("data", 1, 4, out), 4u);
  ASSERT_TRUE(CommitTagWrite(fresh, &created, true));
  EXPECT_TRUE(fs::is_regular_file(local + "Collections/Written"));
  EXPECT_FALSE(fs::exists(local + "collections"));
  EventRecorder events;
  // The poll is unforced, yet the program's own save counts as a change, so the new file is
  // reported.
  PollLocalFolder(0);
  EXPECT_EQ(events.take(), (std::vector<RecordedEvent>{{TagAdded, nullptr, fresh}}));
}

// In these cases, each of :/\|"<>*? and tab becomes "_", and a leading ".." becomes "__". Names
// are cut to 31 characters before trailing dots and spaces are trimmed: the 33-character case ends
// in "." after the cut and loses it. A name made only of dots shrinks to "." and a lone space
// stays. Filling with 0x55 first lets the loop prove that each byte after the name is zeroed.
TEST(SanitizeTagName, MakesNamesSafeForFiles) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a:b/c", "a_b_c"},
      {"x\\y|z\"<>*?", "x_y_z_____"},
      {"Name. .", "Name"},
      {"Name . ", "Name"},
      {".", "."},
      {"...", "."},
      {" ", " "},
      {"a", "a"},
      {"..secret", "__secret"},
      {"tab\there", "tab_here"},
      {"0123456789012345678901234567890123456789", "0123456789012345678901234567890"},
      {"012345678901234567890123456789. x", "012345678901234567890123456789"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    TagHeader h;
    std::memset(&h, 0x55, sizeof h);
    SanitizeTagName(&h, c.in);
    EXPECT_STREQ(h.name, c.out);
    for (size_t i = std::strlen(c.out); i < sizeof h.name; ++i) EXPECT_EQ(h.name[i], 0) << i;
  }
}

// Overwriting the file with plain text removes the tag's local source and sends TagRemoved.
TEST_F(LocalFolderTest, FileThatStopsBeingATagFileLosesItsSource) {
  writeTag("collections", "Fragile", k256, "frag");
  SetLocalFolder(local);
  Tag* tag = FindTag(k256, FourCC("frag"));
  ASSERT_NE(tag, nullptr);
  int ref;
  AddTagReference(tag, kRefEditor, &ref);
  EventRecorder events;
  ASSERT_TRUE(fixture::WriteFile(local + "collections/Fragile", fixture::Text("no longer a tag")));
  PollLocalFolder(1);
  EXPECT_EQ(events.take(), (std::vector<RecordedEvent>{{TagRemoved, nullptr, tag}}));
  EXPECT_EQ(tag->localSource, nullptr);
  ReleaseTagReference(tag, kRefEditor, &ref);
}

// While the tag is referenced, DropLocalSources returns 0 and keeps the source. Once the reference
// is released it returns 1 and the index empties.
TEST_F(LocalFolderTest, DroppingLocalSourcesStopsAtAReferencedTag) {
  writeTag("collections", "One", k256, "one1");
  SetLocalFolder(local);
  Tag* tag = FindTag(k256, FourCC("one1"));
  int ref;
  AddTagReference(tag, kRefEditor, &ref);
  EXPECT_EQ(DropLocalSources(), 0);
  EXPECT_NE(tag->localSource, nullptr);
  ReleaseTagReference(tag, kRefEditor, &ref);
  EXPECT_EQ(DropLocalSources(), 1);
  EXPECT_EQ(IndexedTagCount(), 0u);
}

// Each pair is tried twice: once found by the first scan, once found by a poll after start. Both
// must pick the same winner. "x9" beats "x10" in natural order, and "Dup" beats "dup" and "a01"
// beats "a1" on their bytes.
TEST_F(LocalFolderTest, DuplicateIdsAreSettledByTheScanOrderWhetherScannedOrPolled) {
  // Names equal in natural order (case, leading zeros) are ordered by their bytes.
  struct Case {
    const char* a;
    const char* b;
    const char* winner;
  } cases[] = {
      {"B", "A", "A"},
      {"dup", "Dup", "Dup"},
      {"a1", "a01", "a01"},
      {"x10", "x9", "x9"},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (bool scanned : {true, false}) {
      SCOPED_TRACE(std::string(c.a) + " " + c.b + (scanned ? " scanned" : " polled"));
      // A fresh root for each run, so the files of one run never meet those of another.
      local = temp.path() + "case" + std::to_string(n++) + "/";
      fs::create_directories(local + "collections");
      if (scanned) {
        writeTag("collections", c.a, k256, "dupl");
        writeTag("collections", c.b, k256, "dupl");
        SetLocalFolder(local);
      } else {
        SetLocalFolder(local);
        writeTag("collections", c.a, k256, "dupl");
        writeTag("collections", c.b, k256, "dupl");
        PollLocalFolder(1);
      }
      Tag* tag = FindTag(k256, FourCC("dupl"));
      ASSERT_NE(tag, nullptr);
      EXPECT_EQ(tag->localSource->fileName, c.winner);
      std::string loser = std::string(c.winner) == c.a ? c.b : c.a;
      EXPECT_EQ(log.take(), std::vector<std::string>{"1: duplicate tagids detected: in the 'Collections' folder, '" +
                                                     loser + "' and '" + c.winner + "' have the same tagids.\n"});
      DropLocalSources();
    }
  }
}

// Opening a named pipe for reading would block until a writer appears. The scan must skip it and
// still register Real, and both ways of opening a file by name must fail at once and leave the
// stream null.
TEST_F(LocalFolderTest, NamedPipeInAGroupFolderIsSkippedWithoutBlocking) {
  ASSERT_EQ(mkfifo((local + "collections/Pipe").c_str(), 0644), 0);
  writeTag("collections", "Real", k256, "real");
  SetLocalFolder(local);
  EXPECT_NE(FindTag(k256, FourCC("real")), nullptr);
  EXPECT_EQ(IndexedTagCount(), 1u);
  // Reading a tag whose file was replaced by a pipe fails at once as well.
  TagHeader h = FindTag(k256, FourCC("real"))->localSource->localHeader;
  FILE* stream = nullptr;
  EXPECT_FALSE(OpenLocalTagFile(&h, "Pipe", &stream));
  EXPECT_EQ(stream, nullptr);
  FILE* watched = nullptr;
  EXPECT_FALSE(OpenWatchedTagFile(FindTagGroup(k256), "Pipe", &watched, &h));
  EXPECT_EQ(watched, nullptr);
}

// The folder is removed and remade before one forced poll. Two is removed, One (same id, new file)
// is changed and Three is added, in that order, and the new folder stays watched.
TEST_F(LocalFolderTest, GroupFolderRemadeBetweenTwoPollsIsFollowed) {
  writeTag("collections", "One", k256, "one1");
  writeTag("collections", "Two", k256, "two2");
  SetLocalFolder(local);
  Tag* one = FindTag(k256, FourCC("one1"));
  ASSERT_NE(one, nullptr);
  EventRecorder events;
  fs::remove_all(local + "collections");
  writeTag("collections", "One", k256, "one1");
  writeTag("collections", "Three", k256, "thr3");
  PollLocalFolder(1);
  Tag* three = FindTag(k256, FourCC("thr3"));
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(FindTag(k256, FourCC("two2")), nullptr);
  auto seen = events.take();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].event, TagRemoved);
  EXPECT_EQ(seen[1], (RecordedEvent{TagChanged, nullptr, one}));
  EXPECT_EQ(seen[2], (RecordedEvent{TagAdded, nullptr, three}));
  // Later changes in the new folder are seen too.
  writeTag("collections", "Four", k256, "fou4");
  PollLocalFolder(1);
  EXPECT_NE(FindTag(k256, FourCC("fou4")), nullptr);
}

namespace {

// Saves a body through the tag operations.
bool SaveThroughCodex(Tag* tag, TagHeader* header, const std::string& body) {
  FILE* out = nullptr;
  OpenTagForWriting(&out, tag, header, nullptr);
  if (!out) return false;
  std::fwrite(body.data(), 1, body.size(), out);
  return CommitTagWrite(tag, header, true).done();
}

const uint32_t kSoundsGroup = FourCC("soun");
const uint32_t kTemplatesGroup = FourCC("temp");
const uint32_t kScriptsGroup = FourCC("scri");

}  // namespace

// Folders named Sounds and TEMPLATES, made after start, are found by a forced poll and watched
// from then on. Saves go into the existing spelling and never create a lower-case twin, and the
// edited Beep holds a 64-byte header plus "edited". A restart then finds all five tags with no
// warning.
TEST_F(LocalFolderTest, GroupFoldersMadeWhileRunningInAnotherCaseAreWatchedAndSavedInto) {
  SetLocalFolder(local);
  writeTag("Sounds", "Beep", kSoundsGroup, "beep", "beep body");
  writeTag("TEMPLATES", "Form", kTemplatesGroup, "form", "form body");
  PollLocalFolder(1);  // Reload Local Folder
  Tag* beep = FindTag(kSoundsGroup, FourCC("beep"));
  ASSERT_NE(beep, nullptr);
  ASSERT_NE(FindTag(kTemplatesGroup, FourCC("form")), nullptr);
  EXPECT_EQ(TagBodyOf(beep), "beep body");
  // Later files in those folders are seen too.
  writeTag("Sounds", "Chime", kSoundsGroup, "chim");
  PollLocalFolder(1);
  EXPECT_NE(FindTag(kSoundsGroup, FourCC("chim")), nullptr);

  // A new tag goes into the folder there is, and an edit stays in place.
  TagHeader header;
  Tag* fresh = CreateTag(kSoundsGroup, FourCC("new1"), "Written", &header, false);
  ASSERT_NE(fresh, nullptr);
  ASSERT_TRUE(SaveThroughCodex(fresh, &header, "new body"));
  header = beep->localSource->localHeader;
  ASSERT_TRUE(SaveThroughCodex(beep, &header, "edited"));
  // A folder made since the last poll is found by the save itself.
  fs::create_directories(local + "SCRIPTS");
  Tag* script = CreateTag(kScriptsGroup, FourCC("scr1"), "Script", &header, false);
  ASSERT_NE(script, nullptr);
  ASSERT_TRUE(SaveThroughCodex(script, &header, "print"));
  EXPECT_TRUE(fs::is_regular_file(local + "Sounds/Written"));
  EXPECT_TRUE(fs::is_regular_file(local + "SCRIPTS/Script"));
  EXPECT_FALSE(fs::exists(local + "sounds")) << "no lower-case twin";
  EXPECT_FALSE(fs::exists(local + "scripts")) << "no lower-case twin";
  EXPECT_EQ(fixture::ReadFile(local + "Sounds/Beep").size(), 64u + 6u);
  PollLocalFolder(1);

  // The next start sees every tag, without a warning.
  log.take();
  SetLocalFolder(local);
  for (auto [group, id] : {std::pair<uint32_t, const char*>{kSoundsGroup, "beep"}, {kSoundsGroup, "chim"}, {kSoundsGroup, "new1"},
                           {kTemplatesGroup, "form"}, {kScriptsGroup, "scr1"}}) {
    SCOPED_TRACE(id);
    EXPECT_NE(FindTag(group, FourCC(id)), nullptr);
  }
  EXPECT_EQ(TagBodyOf(FindTag(kSoundsGroup, FourCC("beep"))), "edited");
  EXPECT_EQ(log.take(), std::vector<std::string>{});
}

// Sounds and sounds side by side: the forced poll warns once, both tags are read, and each file is
// saved where it lies, so Upper holds 64 bytes plus the 10 of "upper edit". A restart warns again,
// and removing Sounds drops only its own tag.
TEST_F(LocalFolderTest, TwoFoldersOfOneGroupThatDifferInCaseAreBothReadWithAWarning) {
  writeTag("Sounds", "Upper", kSoundsGroup, "upp1", "upper body");
  SetLocalFolder(local);
  EXPECT_EQ(log.take(), std::vector<std::string>{});
  writeTag("sounds", "Lower", kSoundsGroup, "low1", "lower body");
  PollLocalFolder(1);
  const std::string warning = "1: the folders '" + local + "Sounds', '" + local +
                              "sounds' of the 'Sounds' group differ only in letter case: the tags of each are read, "
                              "and new tags are saved into '" + local + "sounds'.\n";
  EXPECT_EQ(log.take(), std::vector<std::string>{warning});
  Tag* upper = FindTag(kSoundsGroup, FourCC("upp1"));
  Tag* lower = FindTag(kSoundsGroup, FourCC("low1"));
  ASSERT_NE(upper, nullptr);
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(TagBodyOf(upper), "upper body");
  EXPECT_EQ(TagBodyOf(lower), "lower body");
  // Each file is saved where it lies.
  TagHeader header = upper->localSource->localHeader;
  ASSERT_TRUE(SaveThroughCodex(upper, &header, "upper edit"));
  EXPECT_EQ(fs::file_size(local + "Sounds/Upper"), 64u + 10u);
  EXPECT_FALSE(fs::exists(local + "sounds/Upper"));
  PollLocalFolder(1);
  EXPECT_EQ(log.take(), std::vector<std::string>{}) << "said once";

  // The next start reads both, and says so again.
  SetLocalFolder(local);
  EXPECT_EQ(TagBodyOf(FindTag(kSoundsGroup, FourCC("upp1"))), "upper edit");
  EXPECT_NE(FindTag(kSoundsGroup, FourCC("low1")), nullptr);
  EXPECT_EQ(log.take(), std::vector<std::string>{warning});
  // Removing one folder drops its tags only.
  fs::remove_all(local + "Sounds");
  PollLocalFolder(1);
  EXPECT_EQ(FindTag(kSoundsGroup, FourCC("upp1")), nullptr);
  EXPECT_NE(FindTag(kSoundsGroup, FourCC("low1")), nullptr);
}
