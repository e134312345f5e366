/*
 * Tests creating, writing, reading, copying, duplicating, renaming and deleting tags in a local
 * folder and in in-memory archives. Most tests use the CodexFolderTest fixture: they write tag
 * files with writeLocal and let PollLocalFolder register them before acting. Results are checked
 * on disk, in the tag index, in the log lines and in the recorded events. Writing goes through
 * OpenTagForWriting, then the body bytes, then CommitTagWrite, which Save wraps. Reading goes
 * through OpenTag and then CloseTag, which ReadBody wraps.
 */
#include "codex/TagOperations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "ArchiveFixture.h"
#include "CodexFolderFixture.h"
#include "codex/Archive.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::FourCC;
using fixture::kText;

namespace {

// Code of the collections group, whose local folder is 'collections'.
const uint32_t k256 = FourCC(".256");

// Reads the tag's active body through OpenTag: the header it fills gives the size, the string is
// cut to the bytes actually read, and the stream is closed with CloseTag. Returns '<no stream>'
// when opening fails, leaving *header untouched.
std::string ReadBody(Tag* tag, TagHeader* header = nullptr) {
  FILE* in = nullptr;
  TagHeader h;
  OpenTag(&in, tag, &h);
  if (!in) return "<no stream>";
  std::string body(h.size, '\0');
  size_t n = std::fread(body.data(), 1, body.size(), in);
  body.resize(n);
  CloseTag(tag);
  if (header) *header = h;
  return body;
}

// Writes a tag through the tag operations; returns whether the commit succeeded.
bool Save(Tag* tag, TagHeader* header, const std::string& body, bool ok = true, const char* fileName = nullptr) {
  FILE* out = nullptr;
  OpenTagForWriting(&out, tag, header, fileName);
  // No stream means nothing to commit, so this counts as a failed save.
  if (!out) return false;
  // An empty body writes nothing, which leaves a header-only file.
  if (!body.empty()) std::fwrite(body.data(), 1, body.size(), out);
  // With ok false the commit is told the write did not succeed; the tests that pass false expect
  // false back and the earlier file untouched.
  return CommitTagWrite(tag, header, ok).done();
}

// An archive file made by the fixture writer, held in memory as an Archive
// whose entries are attached to their tags.
struct ManualArchive {
  Archive archive;
  ManualArchive(const std::string& path, const std::vector<fixture::ArchiveEntry>& entries, bool enabled) {
    // The archive bytes come from the fixture writer and are saved to path; the loop below mirrors
    // each entry in memory.
    Bytes bytes = fixture::CurrentArchive({}, {}, entries);
    EXPECT_TRUE(fixture::WriteFile(path, bytes));
    archive.path = path;
    archive.fileName = fs::path(path).filename().string();
    archive.enabled = enabled;
    // Entries are sized before the loop so the source addresses handed to AttachTagSource stay
    // put; growing the vector later could move them.
    archive.entries.resize(entries.size());
    ArchiveEntryMaker maker(&archive, entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      TagSource& s = archive.entries[i];
      TagHeader h{};
      h.group = entries[i].fields.group;
      h.tagId = entries[i].fields.tagId;
      // The data offset is read back from the written bytes: the 64-byte entry headers start at
      // byte 128, and 44 is the data offset field within a row.
      h.dataOffset = fixture::GetU32(bytes, 128 + 64 * i + 44);
      h.size = uint32_t(entries[i].body.size());
      h.user = entries[i].fields.user;
      h.version = entries[i].fields.version;
      h.flags = entries[i].fields.flags;
      h.signature = kTagSignature;
      SetTagHeaderName(&h, entries[i].fields.name.c_str());
      maker.set(&s, h, 2);
      // Each source is attached to the tag of its group and id, and that tag is made if it does
      // not exist yet.
      AttachTagSource(GetOrCreateTag(h.group, h.tagId), &s);
    }
  }
  // Sources that are still owned are detached, so no tag is left pointing at entries freed with
  // this archive.
  ~ManualArchive() {
    for (TagSource& s : archive.entries)
      if (s.owner) DetachTagSourceQuietly(&s);
  }
};

// User 0x1234, version 7 and flags 3 differ from the header defaults, so copies can show that
// these values were kept.
fixture::ArchiveEntry Entry(uint32_t group, const char* id, const std::string& name, const std::string& body) {
  fixture::ArchiveEntry e;
  e.fields.name = name;
  e.fields.group = group;
  e.fields.tagId = FourCC(id);
  e.fields.user = 0x1234;
  e.fields.version = 7;
  e.fields.flags = 3;
  e.body = fixture::Text(body);
  return e;
}

// Runs on the CodexFolderTest fixture, which supplies local, game, log, writeLocal and filesIn.
class TagOperations : public CodexFolderTest {};

}  // namespace

TEST(TagIds, AreMadeFromTheWordsOfTheName) {
  struct Case {
    const char* name;
    const char* id;
  } cases[] = {
      {"Red Fox Scout", "ReFS"}, {"Marble", "Marb"},     {"Sea Gull", "SeGu"}, {"A B", "A B "},
      {"x", "x   "},             {"(big)-[cat]", "bica"}, {"One Two Three Four", "OnTT"},
      {"", "    "},              {"ab:c;d", "abcd"},
  };
  // As the cases show, one word gives its first four characters, two words two each, and three or
  // more words give two from the first and one from each of the next two. Short parts are padded
  // with spaces, and brackets, dashes, colons and semicolons are dropped: 'Red Fox Scout' gives
  // 'Re'+'F'+'S', 'A B' gives 'A '+'B '.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TagIdFromName(c.name), FourCC(c.id));
  }
}

TEST_F(TagOperations, CreateTagCountsUpPastTakenIdsAndReusesAnUnheldSourcelessOne) {
  // The file takes 'Marb', so later names that also start from 'Marb' must count up.
  writeLocal("collections", "Marble", k256, FourCC("Marb"), "m");
  PollLocalFolder(1);
  TagHeader h;
  // 'Marble Two' makes 'MaTw', which is free.
  Tag* two = CreateTag(k256, kNoTagId, "Marble Two", &h, false);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(h.tagId, FourCC("MaTw"));
  FreeTag(two);
  // 'Marbles' makes 'Marb', which the file holds, so the last byte is counted up to 'Marc'.
  Tag* tag = CreateTag(k256, kNoTagId, "Marbles", &h, false);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->tagId, FourCC("Marc"));
  EXPECT_EQ(h.tagId, FourCC("Marc")) << "the header holds the id";
  EXPECT_STREQ(h.name, "Marbles");
  EXPECT_EQ(h.group, k256);
  // A new header has version 1, owner index 0xFF and the current signature.
  EXPECT_EQ(h.version, 1);
  EXPECT_EQ(h.ownerIndex, 0xFF);
  EXPECT_EQ(h.signature, kTagSignature);
  EXPECT_EQ(CreateTag(k256, kNoTagId, "Marbled", &h, false), tag) << "a sourceless unheld 'Marc' is used again";

  int editor;
  AddTagReference(tag, kRefEditor, &editor);  // an unsaved new tag held by its editor
  // With 'Marc' held, counting up from 'Marb' passes it and reaches 'Mard'.
  Tag* next = CreateTag(k256, kNoTagId, "Marbling", &h, false);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->tagId, FourCC("Mard"));
  EXPECT_EQ(CreateTag(k256, FourCC("Marc"), "Explicit", &h, false), nullptr) << "held by an unsaved tag";
  ReleaseTagReference(tag, kRefEditor, &editor);  // frees the sourceless tag
  EXPECT_EQ(FindTagAny(k256, FourCC("Marc")), nullptr);
  FreeTag(next);
  // The refused explicit id is logged with the given name, the group's plural name and the
  // overwrite flag.
  EXPECT_TRUE(std::find(log.lines.begin(), log.lines.end(),
                        "2: CreateTag(name='Explicit', tagid='Marc', type='Collections', allow_overwrite='False') "
                        "failed because 'A file with the same tagid already exists'.\n") != log.lines.end());
}

TEST_F(TagOperations, CreateTagSanitisesTheNameAndMakesTheIdFromTheSafeName) {
  struct Case {
    const char* given;
    const char* name;
    const char* id;
  } cases[] = {
      {"Big: Red/Fox. .", "Big_ Red_Fox", "BiRe"},
      {"a:b/c", "a_b_c", "a_b_"},
      {"../up", "___up", "___u"},
      {"A name longer than thirty-one characters", "A name longer than thirty-one c", "A nl"},
  };
  // Colons and slashes become underscores, trailing dots and spaces are dropped, a leading '../'
  // becomes '___', and names longer than 31 characters are cut to 31.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    TagHeader h;
    Tag* tag = CreateTag(kText, kNoTagId, c.given, &h, false);
    ASSERT_NE(tag, nullptr);
    EXPECT_STREQ(h.name, c.name);
    // Byte 31 of the 32-byte name stays zero, even for the cut name.
    EXPECT_EQ(std::string(h.name, 32).back(), '\0');
    // The id comes from the sanitised name: 'a_b_c' is one word, so it gives 'a_b_'.
    EXPECT_EQ(h.tagId, FourCC(c.id));
    ASSERT_TRUE(Save(tag, &h, "b"));
    // The file carries the sanitised name.
    EXPECT_TRUE(fs::exists(local + "text/" + c.name));
    // Deleting removes the file, so each case starts with an empty group folder.
    EXPECT_TRUE(DeleteTag(tag));
  }
}

TEST_F(TagOperations, CreateTagCountingUpStopsBeforeTheNoIdValue) {
  // The file takes id 0xFFFFFFFE, and the name below yields that same id, so counting up would
  // next reach the no-id value, which the log prints as four 0xFF bytes.
  writeLocal("text", "Last", kText, 0xFFFFFFFEu, "l");
  PollLocalFolder(1);
  // Drains the earlier log lines so only this call's failure is counted.
  log.take();
  TagHeader h;
  EXPECT_EQ(CreateTag(kText, kNoTagId, "\xFF\xFF\xFF\xFE", &h, false), nullptr) << "never wraps to 0";
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("failed because 'No free tagid is left'"), std::string::npos);
  // Neither a wrapped 0 nor the no-id value went to a new tag.
  EXPECT_EQ(FindTagAny(kText, 0), nullptr);
  EXPECT_EQ(FindTagAny(kText, kNoTagId), nullptr);
}

TEST_F(TagOperations, CreateTagConflictsAreLoggedWithTheirReasons) {
  writeLocal("collections", "Marble", k256, FourCC("Marb"), "m");
  PollLocalFolder(1);
  // An enabled archive holds 'arch', which the overwrite case must fail to replace.
  ManualArchive plugin(game + "p.arc", {Entry(k256, "arch", "Arch", "a")}, true);
  log.take();
  struct Case {
    uint32_t id;
    const char* name;
    bool overwrite;
    const char* expected;
  } cases[] = {
      {FourCC("Marb"), "Other", false,
       "2: CreateTag(name='Other', tagid='Marb', type='Collections', allow_overwrite='False') failed because 'A file "
       "with the same tagid already exists'.\n"},
      {kNoTagId, "Marble", false,
       "2: CreateTag(name='Marble', tagid='\xFF\xFF\xFF\xFF', type='Collections', allow_overwrite='False') failed "
       "because 'A file with the same name already exists'.\n"},
      {kNoTagId, "Marble", false, nullptr},
      {FourCC("arch"), "Arch", true,
       "2: CreateTag(name='Arch', tagid='arch', type='Collections', allow_overwrite='True') failed because 'An "
       "existing file could not be overwritten'.\n"},
  };
  // Each listed case must fail and log exactly its one expected line; a case with no expected line
  // is passed over.
  for (const Case& c : cases) {
    if (!c.expected) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CreateTag(k256, c.id, c.name, nullptr, c.overwrite), nullptr);
    EXPECT_EQ(log.take(), std::vector<std::string>{c.expected});
  }
  // After all the refusals, the local file is still there.
  EXPECT_TRUE(fs::exists(local + "collections/Marble"));
}

// Overwriting removes nothing before the new file is written: a write that
// fails leaves the earlier file byte-identical and still the tag's source;
// one that succeeds replaces it (under the new name, when the earlier tag of
// that id had another one).
TEST_F(TagOperations, CreateTagWithOverwriteReplacesTheEarlierFileOnlyWhenTheNewOneIsWritten) {
  struct Case {
    uint32_t id;
    const char* name;
    std::vector<std::string> after;  // the files once the new one is written
  } const cases[] = {
      {kNoTagId, "Marble", {"Marble"}},
      {FourCC("XXXX"), "Marble", {"Marble"}},
      {FourCC("XXXX"), "Granite", {"Granite"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The earlier file is written again on each pass, because the pass before deleted it.
    const std::string earlier = writeLocal("collections", "Marble", k256, FourCC("XXXX"), "earlier body");
    PollLocalFolder(1);
    const Bytes before = fixture::ReadFile(earlier);
    TagHeader h;
    // With overwrite allowed, the new tag takes over the earlier tag's id 'XXXX', whether the
    // earlier tag is matched by name or by id.
    Tag* tag = CreateTag(k256, c.id, c.name, &h, true);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(h.tagId, FourCC("XXXX")) << "the earlier tag's id";
    EXPECT_EQ(fixture::ReadFile(earlier), before) << "nothing removed yet";
    EXPECT_EQ(Save(tag, &h, "half a body", false), false);
    EXPECT_EQ(fixture::ReadFile(earlier), before) << "a failed write leaves the earlier file";
    // Only the earlier file remains; no file under a temporary or new name is left.
    EXPECT_EQ(filesIn(local + "collections"), std::vector<std::string>{"Marble"});
    // The same tag object is still indexed under the id, and it still reads the earlier body.
    ASSERT_EQ(FindTag(k256, FourCC("XXXX")), tag);
    EXPECT_EQ(ReadBody(tag), "earlier body");

    // The second attempt completes; in the 'Granite' case the 'Marble' file is replaced by one
    // under the new name.
    tag = CreateTag(k256, c.id, c.name, &h, true);
    ASSERT_NE(tag, nullptr);
    EXPECT_TRUE(Save(tag, &h, "new body"));
    EXPECT_EQ(filesIn(local + "collections"), c.after);
    PollLocalFolder(1);
    ASSERT_EQ(FindTag(k256, FourCC("XXXX")), tag);
    // The local source now names the file from the expected list.
    EXPECT_EQ(tag->localSource->fileName, c.after[0]);
    EXPECT_EQ(ReadBody(tag), "new body");
    EXPECT_EQ(log.take(), std::vector<std::string>{}) << "no duplicate id, nothing refused";
    // Deleting empties the folder for the next case.
    EXPECT_TRUE(DeleteTag(tag));
  }
}

// An earlier tag that is open cannot be overwritten; its file stays.
TEST_F(TagOperations, CreateTagWithOverwriteRefusesAnEarlierTagThatIsOpen) {
  const std::string earlier = writeLocal("collections", "Marble", k256, FourCC("XXXX"), "earlier body");
  PollLocalFolder(1);
  Tag* held = FindTag(k256, FourCC("XXXX"));
  ASSERT_NE(held, nullptr);
  int holder = 0;
  // An 'edit' reference counts as the tag being open.
  AddTagReference(held, FourCC("edit"), &holder);
  log.take();
  // Overwriting is refused whether the earlier tag is matched by name or by its id, and each
  // refusal logs a line, so two in all.
  for (uint32_t id : {kNoTagId, FourCC("XXXX")}) EXPECT_EQ(CreateTag(k256, id, "Marble", nullptr, true), nullptr);
  EXPECT_EQ(log.take().size(), 2u);
  EXPECT_EQ(ReadBody(held), "earlier body");
  ReleaseTagReference(held, FourCC("edit"), &holder);
}

// A group folder renamed to another letter case while one of its tags is
// open (before any poll saw it): the save goes into the folder that exists
// now, never into the old name made again, and the tag has one file.
TEST_F(TagOperations, ASaveAfterTheGroupFolderWasRenamedInCaseGoesIntoTheRenamedFolder) {
  // Each pass starts from a folder named 'Text', renamed once to 'TEXT' and once to 'text', a name
  // differing only in case.
  for (const char* renamed : {"TEXT", "text"}) {
    SCOPED_TRACE(renamed);
    writeLocal("Text", "Note", kText, FourCC("note"), "old body");
    PollLocalFolder(1);
    Tag* tag = FindTag(kText, FourCC("note"));
    ASSERT_NE(tag, nullptr);
    int holder = 0;
    AddTagReference(tag, FourCC("edit"), &holder);
    // Saves with the header the local source already holds.
    TagHeader h = tag->localSource->localHeader;
    // The rename comes after the last poll, so the watcher has not seen it when the save runs.
    fs::rename(local + "Text", local + renamed);
    EXPECT_TRUE(Save(tag, &h, "new body"));
    EXPECT_EQ(filesIn(local), std::vector<std::string>{renamed}) << "the old folder is not made again";
    EXPECT_EQ(filesIn(local + renamed), std::vector<std::string>{"Note"});
    PollLocalFolder(1);
    ASSERT_EQ(FindTag(kText, FourCC("note")), tag);
    EXPECT_EQ(LocalSourcePath(tag->localSource), local + renamed + "/Note");
    EXPECT_EQ(ReadBody(tag), "new body");
    EXPECT_EQ(log.take(), std::vector<std::string>{}) << "one file for the tag id";
    ReleaseTagReference(tag, FourCC("edit"), &holder);
    EXPECT_TRUE(DeleteTag(tag));
    // The folder is removed and polled away so the next pass starts from an empty local root.
    fs::remove_all(local + renamed);
    PollLocalFolder(1);
  }
}

TEST_F(TagOperations, WriteAndCommitProduceAHeaderOfNewLocalValuesAndRegisterTheFile) {
  TagHeader h;
  Tag* tag = CreateTag(kText, kNoTagId, "Hello world", &h, false);
  ASSERT_NE(tag, nullptr);
  // Flags are kept from this header, but identifier and foundation index are set here to show that
  // the commit writes its own values for them.
  h.flags = 9;
  h.user = 0xABCD;
  h.identifier = 5;
  h.foundationIndex = 1;
  EventRecorder events;
  FILE* out = nullptr;
  OpenTagForWriting(&out, tag, &h, nullptr);
  ASSERT_NE(out, nullptr);
  std::fputs("0123456789", out);
  h.version = 42;  // the body writer may set user and version
  h.user = 0x5555;
  ASSERT_TRUE(CommitTagWrite(tag, &h, true));
  EXPECT_EQ(filesIn(local + "text"), std::vector<std::string>{"Hello world"}) << "no temporary file is left";
  Bytes file = fixture::ReadFile(local + "text/Hello world");
  // 64 header bytes plus the 10 body bytes.
  ASSERT_EQ(file.size(), 74u);
  // Identifier, type, foundation index and owner index come out as 0xFFFF, 0, 0xFF and 0xFF,
  // whatever the header held.
  EXPECT_EQ(fixture::GetU16(file, 0), 0xFFFF);
  EXPECT_EQ(file[2], 9);
  EXPECT_EQ(file[3], 0);
  EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 15), "Hello world");
  EXPECT_EQ(fixture::GetU32(file, 36), kText);
  // 'Hello world' makes 'He'+'wo'.
  EXPECT_EQ(fixture::GetU32(file, 40), FourCC("Hewo"));
  EXPECT_EQ(fixture::GetU32(file, 44), 64u);
  // The size field is the body length the commit counted.
  EXPECT_EQ(fixture::GetU32(file, 48), 10u);
  // User and version are the values set after the body was written.
  EXPECT_EQ(fixture::GetU32(file, 52), 0x5555u);
  EXPECT_EQ(fixture::GetU16(file, 56), 42);
  EXPECT_EQ(file[58], 0xFF);
  EXPECT_EQ(file[59], 0xFF);
  EXPECT_EQ(fixture::GetU32(file, 60), FourCC("vyr2"));
  // The tag is found by its id straight after the commit, before any poll.
  EXPECT_EQ(FindTag(kText, FourCC("Hewo")), tag);
  EXPECT_TRUE(events.take().empty()) << "listeners hear of it at the next poll";
  PollLocalFolder(0);
  // The next poll sends one TagAdded event for the tag.
  EXPECT_EQ(events.take(), (std::vector<RecordedEvent>{{TagAdded, nullptr, tag}}));
  EXPECT_EQ(ReadBody(tag), "0123456789");
}

TEST_F(TagOperations, EmptyBodyCommitsA64ByteFileOfSizeZero) {
  TagHeader h;
  Tag* tag = CreateTag(kText, kNoTagId, "Empty", &h, false);
  ASSERT_TRUE(Save(tag, &h, ""));
  Bytes file = fixture::ReadFile(local + "text/Empty");
  // Only the header is written: no body bytes, and a size field of zero.
  ASSERT_EQ(file.size(), 64u);
  EXPECT_EQ(fixture::GetU32(file, 48), 0u);
  PollLocalFolder(0);
}

TEST_F(TagOperations, PlaceholderNameIsReplacedByTheFileNameAtCommit) {
  TagHeader h;
  Tag* tag = CreateTag(kText, FourCC("plac"), "x", &h, false);
  // The name marker in the header makes the name replaceable.
  SetTagHeaderName(&h, NameMarker);
  // The file name given to OpenTagForWriting becomes the file's name, and at commit it also
  // becomes the header name in memory and on disk.
  ASSERT_TRUE(Save(tag, &h, "b", true, "Chosen name"));
  EXPECT_STREQ(tag->localSource->localHeader.name, "Chosen name");
  Bytes file = fixture::ReadFile(local + "text/Chosen name");
  EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 15), "Chosen name");
  PollLocalFolder(0);
}

TEST_F(TagOperations, OpenTagReadsLocalFilesAndArchiveEntries) {
  // Two archive entries and one local file, all in the text group.
  ManualArchive plugin(game + "p.arc", {Entry(kText, "arc1", "In archive", "archive body"),
                                        Entry(kText, "arc2", "Second", "second body")},
                       true);
  writeLocal("text", "Local", kText, FourCC("loc1"), "local body");
  PollLocalFolder(1);
  Tag* a1 = FindTag(kText, FourCC("arc1"));
  Tag* a2 = FindTag(kText, FourCC("arc2"));
  Tag* l1 = FindTag(kText, FourCC("loc1"));
  TagHeader h;
  EXPECT_EQ(ReadBody(a2, &h), "second body");
  // The header filled by OpenTag comes from the archive entry, name included.
  EXPECT_STREQ(h.name, "Second");
  EXPECT_EQ(ReadBody(a1), "archive body");
  EXPECT_EQ(ReadBody(l1, &h), "local body");
  EXPECT_EQ(h.size, 10u);
  EXPECT_EQ(l1->readFile, nullptr) << "closed by CloseTag";
  FILE* in = nullptr;
  // A source that belongs to another tag is refused, and the stream stays null.
  OpenTagSource(&in, a1, l1->localSource, &h);
  EXPECT_EQ(in, nullptr) << "a source of another tag";
  // With the file removed before any poll, opening the tag fails, leaves the stream null and logs
  // one line.
  fs::remove(local + "text/Local");
  OpenTag(&in, l1, &h);
  EXPECT_EQ(in, nullptr);
  EXPECT_EQ(log.take(), std::vector<std::string>{"0: couldn't open local file 'Local' for reading\n"});
  PollLocalFolder(1);
}

TEST_F(TagOperations, CopyTagToLocalWritesTheArchiveCopyWhichThenWins) {
  ManualArchive plugin(game + "p.arc", {Entry(kText, "arc1", "In archive", "archive body")}, true);
  Tag* tag = FindTag(kText, FourCC("arc1"));
  // Copying writes the archive body, under the entry's name, into the local group folder.
  ASSERT_TRUE(CopyTagToLocal(tag));
  EXPECT_FALSE(CopyTagToLocal(tag)) << "it has a local file now";
  // The local source now takes precedence over the archive entry.
  EXPECT_EQ(ActiveSource(tag), tag->localSource);
  Bytes file = fixture::ReadFile(local + "text/In archive");
  // 64 header bytes plus the 12 bytes of 'archive body'.
  ASSERT_EQ(file.size(), 64u + 12u);
  EXPECT_EQ(std::string(file.begin() + 64, file.end()), "archive body");
  // The copy holds identifier 0xFFFF and foundation index 0xFF, while flags, user and version come
  // from the entry.
  EXPECT_EQ(fixture::GetU16(file, 0), 0xFFFF);
  EXPECT_EQ(file[2], 3) << "flags kept";
  EXPECT_EQ(fixture::GetU32(file, 44), 64u);
  EXPECT_EQ(fixture::GetU32(file, 52), 0x1234u) << "user kept";
  EXPECT_EQ(fixture::GetU16(file, 56), 7) << "version kept";
  EXPECT_EQ(file[58], 0xFF);
  EXPECT_TRUE(DeleteTag(tag));
  // With the local file deleted, the archive entry is the active source again.
  EXPECT_EQ(ActiveSource(tag), &plugin.archive.entries[0]);
}

TEST_F(TagOperations, DeleteTagIsRefusedWhileReferencedAndOtherwiseRemovesTheFile) {
  std::string path = writeLocal("text", "Doomed", kText, FourCC("doom"), "d");
  PollLocalFolder(1);
  Tag* tag = FindTag(kText, FourCC("doom"));
  int editor;
  // An editor reference makes DeleteTag refuse, and the file stays.
  AddTagReference(tag, kRefEditor, &editor);
  EXPECT_FALSE(DeleteTag(tag));
  EXPECT_TRUE(fs::exists(path));
  ReleaseTagReference(tag, kRefEditor, &editor);
  EventRecorder events;
  // Once the reference is released, deletion removes the file, sends one TagRemoved event, drops
  // the tag from the index and leaves no pending source change.
  EXPECT_TRUE(DeleteTag(tag));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(events.take(), (std::vector<RecordedEvent>{{TagRemoved, nullptr, tag}}));
  EXPECT_EQ(FindTagAny(kText, FourCC("doom")), nullptr);
  EXPECT_FALSE(SourcesChanged());
}

TEST_F(TagOperations, DeleteTagRightAfterItsFirstSaveStillDropsTheSource) {
  TagHeader h;
  Tag* tag = CreateTag(kText, kNoTagId, "Short lived", &h, false);
  // The save registers the local source without a poll, and deletion must still find and drop it.
  ASSERT_TRUE(Save(tag, &h, "x"));
  EventRecorder events;
  EXPECT_TRUE(DeleteTag(tag));
  EXPECT_EQ(events.take().size(), 1u);
  // 'Short lived' gave the id 'Shli'.
  EXPECT_EQ(FindTagAny(kText, FourCC("Shli")), nullptr);
}

TEST_F(TagOperations, DuplicatesAreNamedCopyThenCopyOneToCopyHundred) {
  writeLocal("text", "Foo", kText, FourCC("Foo "), "foo body", 0x77, 3);
  PollLocalFolder(1);
  Tag* foo = FindTag(kText, FourCC("Foo "));
  // The first copy is named with ' copy' after the base name, and keeps the body, user and
  // version.
  Tag* first = DuplicateTag(foo, nullptr);
  ASSERT_NE(first, nullptr);
  TagHeader h;
  EXPECT_EQ(ReadBody(first, &h), "foo body");
  EXPECT_STREQ(h.name, "Foo copy");
  EXPECT_EQ(h.user, 0x77u);
  EXPECT_EQ(h.version, 3);
  // Further copies take ' copy 1' through ' copy 100'.
  for (int i = 1; i <= 100; ++i) {
    Tag* next = DuplicateTag(foo, nullptr);
    ASSERT_NE(next, nullptr) << i;
    EXPECT_STREQ(next->localSource->localHeader.name, ("Foo copy " + std::to_string(i)).c_str());
  }
  log.take();
  // With 'Foo copy' and all hundred numbered names taken, the 102nd attempt fails.
  EXPECT_EQ(DuplicateTag(foo, nullptr), nullptr) << "the 102nd duplicate";
  // The 101 names tried, ' copy' and ' copy 1' to ' copy 100', each fail in CreateTag and each log
  // a line.
  EXPECT_EQ(log.take().size(), 101u) << "every taken name logs the CreateTag failure";
  // The original plus 101 copies makes 102 files.
  EXPECT_EQ(filesIn(local + "text").size(), 102u);
  PollLocalFolder(0);
}

TEST_F(TagOperations, DuplicatesOfA31CharacterNameShortenTheBaseSoTheSuffixFits) {
  // ' copy' needs 5 characters, so the 31-character base is cut to 26; ' copy 1' needs 7, so the
  // base is cut to 24, and each name stays at 31.
  std::string name31 = "abcdefghijklmnopqrstuvwxyz01234";
  writeLocal("text", name31, kText, FourCC("long"), "b");
  PollLocalFolder(1);
  Tag* tag = FindTag(kText, FourCC("long"));
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    Tag* copy = DuplicateTag(tag, nullptr);
    ASSERT_NE(copy, nullptr) << i;
    names.push_back(copy->localSource->localHeader.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"abcdefghijklmnopqrstuvwxyz copy", "abcdefghijklmnopqrstuvwx copy 1",
                                             "abcdefghijklmnopqrstuvwx copy 2"}));
  PollLocalFolder(0);
}

TEST_F(TagOperations, DuplicateWithAGivenNameAndOfAnEmptyBody) {
  writeLocal("text", "Src", kText, FourCC("srce"), "body");
  writeLocal("text", "Hollow", kText, FourCC("holl"), "");
  PollLocalFolder(1);
  Tag* copy = DuplicateTag(FindTag(kText, FourCC("srce")), "Chosen");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->localSource->localHeader.name, "Chosen");
  // A source with an empty body gives no copy and no file.
  EXPECT_EQ(DuplicateTag(FindTag(kText, FourCC("holl")), nullptr), nullptr) << "an empty body is not copied";
  EXPECT_FALSE(fs::exists(local + "text/Hollow copy"));
  PollLocalFolder(0);
}

TEST_F(TagOperations, ChangeTagInfoRenamesTheFileAndKeepsTheTag) {
  writeLocal("text", "Old name", kText, FourCC("chng"), "b");
  PollLocalFolder(1);
  Tag* tag = FindTag(kText, FourCC("chng"));
  // With no new id and no name there is nothing to change, and the same tag comes back.
  EXPECT_EQ(ChangeTagInfo(tag, kNoTagId, nullptr), tag) << "nothing to change";
  // The new name is sanitised ('New: name' becomes 'New_ name') and the file renamed, while the
  // tag object stays the same.
  EXPECT_EQ(ChangeTagInfo(tag, kNoTagId, "New: name"), tag);
  EXPECT_EQ(filesIn(local + "text"), std::vector<std::string>{"New_ name"});
  EXPECT_EQ(tag->localSource->fileName, "New_ name");
  Bytes file = fixture::ReadFile(local + "text/New_ name");
  // The name inside the file's header is rewritten as well.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[4])), "New_ name");
}

TEST_F(TagOperations, ChangeTagInfoWithANewIdMovesTheSourceToTheTagOfThatId) {
  writeLocal("text", "Mover", kText, FourCC("idol"), "b");
  PollLocalFolder(1);
  Tag* tag = FindTag(kText, FourCC("idol"));
  int info;
  // The info window reference keeps the old tag object alive after its source moves, so its fields
  // can still be checked.
  AddTagReference(tag, kRefInfoWindow, &info);
  Tag* moved = ChangeTagInfo(tag, FourCC("idnw"), nullptr);
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, tag);
  EXPECT_EQ(moved->tagId, FourCC("idnw"));
  EXPECT_EQ(tag->localSource, nullptr) << "the old id's object lost its local source";
  // The id in the file's header, bytes 40-43, is rewritten.
  EXPECT_EQ(fixture::GetU32(fixture::ReadFile(local + "text/Mover"), 40), FourCC("idnw"));
  ReleaseTagReference(tag, kRefInfoWindow, &info);
}

TEST_F(TagOperations, ChangeTagInfoWithANewIdAndANewNameLeavesNoStaleSource) {
  writeLocal("text", "Before", kText, FourCC("idol"), "b");
  PollLocalFolder(1);
  Tag* tag = FindTag(kText, FourCC("idol"));
  int info;
  AddTagReference(tag, kRefInfoWindow, &info);
  // Changing the id and the name in one call must leave one file, under the new name, and no tag
  // of the old id.
  Tag* moved = ChangeTagInfo(tag, FourCC("idnw"), "After");
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->localSource->fileName, "After");
  EXPECT_EQ(tag->localSource, nullptr) << "the old id's object lost its local source";
  EXPECT_EQ(FindTag(kText, FourCC("idol")), nullptr);
  EXPECT_EQ(filesIn(local + "text"), std::vector<std::string>{"After"});
  ReleaseTagReference(tag, kRefInfoWindow, &info);
}

TEST_F(TagOperations, ChangeTagInfoRefusesToRenameOntoAnExistingFile) {
  std::string a = writeLocal("text", "A", kText, FourCC("aaaa"), "first");
  std::string b = writeLocal("text", "B", kText, FourCC("bbbb"), "second");
  PollLocalFolder(1);
  Bytes before = fixture::ReadFile(b);
  // Renaming onto an existing file fails, logs both rename paths and changes neither file.
  EXPECT_EQ(ChangeTagInfo(FindTag(kText, FourCC("aaaa")), kNoTagId, "B"), nullptr);
  EXPECT_EQ(log.take(), std::vector<std::string>{"0: ChangeTagInfo: rename('" + a + "','" + b + "') failed.\n"});
  EXPECT_EQ(fixture::ReadFile(b), before);
  EXPECT_TRUE(fs::exists(a));
  // The tag keeps its old file name.
  EXPECT_EQ(FindTag(kText, FourCC("aaaa"))->localSource->fileName, "A");
}

TEST_F(TagOperations, ChangeTagInfoOfAnArchiveTagWorksOnALocalDuplicate) {
  ManualArchive plugin(game + "p.arc", {Entry(kText, "arc1", "Packed", "packed body")}, true);
  Tag* tag = FindTag(kText, FourCC("arc1"));
  // An archive tag has no local file to rename, so a local copy under the new name is made and
  // returned as a different tag.
  Tag* result = ChangeTagInfo(tag, kNoTagId, "Unpacked");
  ASSERT_NE(result, nullptr);
  EXPECT_NE(result, tag);
  EXPECT_EQ(filesIn(local + "text"), std::vector<std::string>{"Unpacked"});
  EXPECT_EQ(ReadBody(result), "packed body");
  EXPECT_EQ(tag->localSource, nullptr);
}

TEST(CopyBytes, CopiesInChunksAndFailsOnShortInput) {
  // 300 KiB plus 17 bytes of a pattern from i * 7, long enough to need many reads and ending on a
  // part chunk.
  std::string big(300 * 1024 + 17, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7);
  FILE* from = std::tmpfile();
  std::fwrite(big.data(), 1, big.size(), from);
  std::rewind(from);
  FILE* to = std::tmpfile();
  // CopyBytes returns the number of bytes it copied.
  EXPECT_EQ(CopyBytes(to, from, uint32_t(big.size())), big.size());
  std::rewind(to);
  std::string back(big.size(), '\0');
  EXPECT_EQ(std::fread(back.data(), 1, back.size(), to), big.size());
  EXPECT_EQ(back, big);
  std::rewind(from);
  // A count of zero copies nothing and returns zero.
  EXPECT_EQ(CopyBytes(to, from, 0), 0u);
  // Asking for more bytes than the source holds gives 0, not the number that was available.
  EXPECT_EQ(CopyBytes(to, from, 0xFFFFFFFFu), 0u) << "the source ends long before";
  std::fclose(from);
  std::fclose(to);
}

TEST(TagWritingWithoutLocalFolder, FailsAndWritesNothing) {
  // An empty local folder leaves nowhere to write.
  SetLocalFolder("");
  TagHeader h;
  Tag* tag = CreateTag(kText, kNoTagId, "Nowhere", &h, false);
  ASSERT_NE(tag, nullptr);
  FILE* out = nullptr;
  OpenTagForWriting(&out, tag, &h, nullptr);
  EXPECT_EQ(out, nullptr);
  // No group folder is made relative to the working directory.
  EXPECT_FALSE(fs::exists("text"));
  EXPECT_EQ(IndexedTagCount(), 0u) << "the unheld new tag is forgotten";
  // Resets the global watcher state, since this test runs without the fixture.
  ClearLocalWatcher();
}

// A file found in the folder is saved under its own name, whatever bytes
// that name holds: only names made from tag names are made safe.
TEST_F(TagOperations, ASavedLocalFileKeepsItsOwnNameWhateverItHolds) {
  // Names holding a newline, a tab, an escape byte and a backslash.
  const std::string names[] = {"new\nline", "tab\there", "esc\x1b" "ape", "back\\slash"};
  uint32_t id = FourCC("nam0");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Each name gets its own id, so the passes do not clash.
    ++id;
    writeLocal("text", name, kText, id, "before");
    PollLocalFolder(1);
    Tag* tag = FindTag(kText, id);
    ASSERT_NE(tag, nullptr);
    TagHeader header = tag->localSource->localHeader;
    ASSERT_TRUE(Save(tag, &header, "edited"));
    EXPECT_EQ(filesIn(local + "text"), std::vector<std::string>{name}) << "no second file";
    Bytes after = fixture::ReadFile(local + "text/" + name);
    // 64 header bytes plus the 6 bytes of 'edited'.
    ASSERT_EQ(after.size(), 70u);
    EXPECT_EQ(std::string(after.begin() + 64, after.end()), "edited");
    EXPECT_EQ(fixture::GetU32(after, 40), id);
    PollLocalFolder(1);
    // The next start finds the edit, once.
    SetLocalFolder(local);
    tag = FindTag(kText, id);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(ReadBody(tag), "edited");
    EXPECT_EQ(log.take(), std::vector<std::string>{}) << "no duplicate id";
    ASSERT_TRUE(DeleteTag(tag));
  }
}
