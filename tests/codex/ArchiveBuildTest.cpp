/*
 * Builds archives from local tags with BuildArchive, checks the written bytes at fixed offsets,
 * and extracts archives back with ExtractArchive. The layout the tests read is a 128-byte header,
 * then 112 bytes per mesh record, then one 64-byte row per entry, then the bodies packed one after
 * another. The ArchiveBuilding fixture points the game folder at the test folder, creates local
 * tags by writing files and polling, and unloads every archive after each test. Some tests fork a
 * child under a file-size limit to show that a failed or killed build leaves the previous archive
 * unchanged. Others load hand-made archives with hostile names or symbolic links to show that
 * extraction stays inside its target folder.
 */
#include "codex/ArchiveBuild.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "ArchiveFixture.h"
#include "CodexFolderFixture.h"
#include "codex/TagOperations.h"
#include "core/GameFolder.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::FourCC;

namespace {

class ArchiveBuilding : public CodexFolderTest {
 protected:
  // The base SetUp has to run first because it provides the folder held in game, and every build
  // then writes under game + "plugins/".
  void SetUp() override {
    CodexFolderTest::SetUp();
    SetGameFolder(game);
  }
  void TearDown() override {
    // Builds load what they write, so the archives are unloaded and the result checked before the
    // base teardown removes the folder.
    EXPECT_TRUE(UnloadArchives());
    CodexFolderTest::TearDown();
  }
  // Writes a tag file named file into the local subfolder folder and polls the local folder once
  // so the tag gets indexed. It returns the tag found by group and id, which is nullptr if the
  // poll did not pick the file up.
  Tag* localTag(const char* folder, const std::string& file, uint32_t group, const char* id, const std::string& body,
                uint32_t user = 0) {
    writeLocal(folder, file, group, FourCC(id), body, user, 2);
    PollLocalFolder(1);
    return FindTag(group, FourCC(id));
  }
  // Every regular file under a folder, relative, sorted.
  static std::vector<std::string> Tree(const std::string& root) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error_code constructor a missing root gives the end iterator, so the result is an
    // empty list and nothing is thrown.
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
      if (it->is_regular_file()) out.push_back(fs::relative(it->path(), root).string());
    // Sorting makes the comparison with the expected lists independent of directory order.
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace

TEST_F(ArchiveBuilding, TagsAreWrittenInGroupNameIdOrderWithMeshRecordsFirst) {
  std::vector<Tag*> tags = {localTag("collection references", "X", FourCC("core"), "xxxx", "core body"),
                            localTag("collections", "B", FourCC(".256"), "bbbb", "bee"),
                            localTag("collections", "A", FourCC(".256"), "aaaa", "ay", 0x100),
                            localTag("meshes", "Hill", FourCC("mesh"), "hill", "mesh body")};
  // The version word passed here (100) is checked at offset 2 of the header below.
  ASSERT_TRUE(BuildArchive(&tags, kArchiveAddOn, "built.arc", "http://u", 100, 0));
  Bytes file = fixture::ReadFile(game + "plugins/built.arc");
  // With m = 1 mesh record and n = 4 entries, the rows start at 128 + 112 = 240 and the bodies at
  // 240 + 4 * 64 = 496.
  const size_t n = 4, m = 1;
  ASSERT_GE(file.size(), 128 + 112 * m + 64 * n);
  EXPECT_EQ(fixture::GetU16(file, 0), kArchiveAddOn);
  EXPECT_EQ(fixture::GetU16(file, 2), 100);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[4])), "built.arc");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[36])), "http://u");
  EXPECT_EQ(fixture::GetU16(file, 100), m);
  EXPECT_EQ(fixture::GetU16(file, 102), n);
  EXPECT_EQ(fixture::GetU32(file, 112), file.size()) << "total size";
  EXPECT_EQ(fixture::GetU32(file, 120), 0u) << "stored table offset";
  EXPECT_EQ(fixture::GetU32(file, 124), FourCC("dng2"));
  // The CRC is taken over a copy of the header with bytes 116 to 123 zeroed, which covers both the
  // CRC field and the stored table offset, and the result is complemented.
  Bytes header(file.begin(), file.begin() + 128);
  std::memset(&header[116], 0, 8);
  EXPECT_EQ(fixture::GetU32(file, 116), ~uint32_t(crc32(0, header.data(), 128))) << "header CRC";
  // Mesh record.
  EXPECT_EQ(fixture::GetU32(file, 128), FourCC("hill"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[128 + 16])), "Hill");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[128 + 48])), "Hill");
  // Entry table order: '.256' A, '.256' B, 'core' X, 'mesh' Hill.
  const size_t table = 128 + 112 * m;
  const char* ids[] = {"aaaa", "bbbb", "xxxx", "hill"};
  const char* bodies[] = {"ay", "bee", "core body", "mesh body"};
  // The bodies lie back to back in row order: "ay" at 496, "bee" at 498, "core body" at 501 and
  // "mesh body" at 510.
  uint32_t expectedOffset = uint32_t(table + 64 * n);
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(ids[i]);
    size_t row = table + 64 * i;
    EXPECT_EQ(fixture::GetU32(file, row + 40), FourCC(ids[i]));
    EXPECT_EQ(fixture::GetU32(file, row + 44), expectedOffset);
    uint32_t size = fixture::GetU32(file, row + 48);
    EXPECT_EQ(std::string(file.begin() + expectedOffset, file.begin() + expectedOffset + size), bodies[i]);
    expectedOffset += size;
  }
  // Row 0 is tag A, so its user word 0x100 must appear in the row at offset 52.
  EXPECT_EQ(fixture::GetU32(file, table + 52), 0x100u) << "user kept";
  EXPECT_EQ(filesIn(game + "plugins"), std::vector<std::string>{"built.arc"}) << "no temporary file left";
  Archive* loaded = FindLoadedArchive((game + "plugins/built.arc").c_str());
  ASSERT_NE(loaded, nullptr);
  // A newly built archive is loaded disabled, so the first tag still reads from its local source.
  EXPECT_FALSE(loaded->enabled) << "loaded disabled";
  EXPECT_EQ(ActiveSource(tags[0]), tags[0]->localSource);
}

TEST_F(ArchiveBuilding, BuildExtractAndBuildAgainGiveIdenticalBytes) {
  // The 70000-byte body makes one entry larger than 64 KiB.
  std::vector<Tag*> tags = {localTag("text", "Hello", FourCC("text"), "hell", "hello body", 7),
                            localTag("collections", "Rocks", FourCC(".256"), "rock", std::string(70000, 'r')),
                            localTag("meshes", "Hill", FourCC("mesh"), "hill", "mesh body")};
  ASSERT_TRUE(BuildArchive(&tags, kArchivePlugin, "round.arc", "", 3, 0xCAFE));
  Bytes first = fixture::ReadFile(game + "plugins/round.arc");
  ASSERT_GE(first.size(), 128u);
  Bytes header(first.begin(), first.begin() + 128);
  std::memset(&header[116], 0, 8);
  EXPECT_EQ(fixture::GetU32(first, 116), ~uint32_t(crc32(0, header.data(), 128))) << "header CRC";
  Archive* archive = ReadArchiveFile((game + "plugins/round.arc").c_str());
  ASSERT_NE(archive, nullptr);
  ASSERT_EQ(archive->entries.size(), 3u);
  // ReadArchiveFile returns an object owned by the caller, separate from the loaded archive that
  // is found below.
  delete archive;

  // Extract into a second game folder's local folder and build there.
  TempFolder second;
  std::string local2 = second.path() + "local/";
  Archive* loaded = FindLoadedArchive((game + "plugins/round.arc").c_str());
  ASSERT_TRUE(ExtractArchive(loaded, local2));
  EXPECT_EQ(Tree(local2), (std::vector<std::string>{"collections/Rocks", "meshes/Hill", "text/Hello"}));
  TagHeader h;
  Bytes extracted = fixture::ReadFile(local2 + "text/Hello");
  EXPECT_TRUE(CheckTagHeader(&h, extracted.data(), uint32_t(extracted.size())));
  EXPECT_TRUE(UnloadArchives());
  // The first folder's archives and local sources are released before the switch, so the rebuild
  // lists only the three extracted files.
  DropLocalSources();

  SetGameFolder(second.path());
  SetLocalFolder(local2);
  std::vector<Tag*> again;
  ListLocalTags(&again);
  ASSERT_EQ(again.size(), 3u);
  ASSERT_TRUE(BuildArchive(&again, kArchivePlugin, "round.arc", "", 3, 0xCAFE));
  // Extracting and rebuilding with the same arguments must reproduce the first archive byte for
  // byte.
  EXPECT_EQ(fixture::ReadFile(second.path() + "plugins/round.arc"), first);
  EXPECT_TRUE(UnloadArchives());
  // The fixture's own local folder is restored so that teardown works on it.
  SetLocalFolder(local);
}

TEST_F(ArchiveBuilding, FailedBuildsLeaveThePreviousArchiveByteIdentical) {
  Tag* good = localTag("text", "Good", FourCC("text"), "good", "good body");
  std::vector<Tag*> tags = {good};
  ASSERT_TRUE(BuildArchive(&tags, kArchivePlugin, "keep.arc", "", 1, 0));
  std::string path = game + "plugins/keep.arc";
  Bytes before = fixture::ReadFile(path);
  Archive* loaded = FindLoadedArchive(path.c_str());
  // The working set enables the loaded archive, so its tags become reachable in the last case
  // below.
  ApplyWorkingSet({loaded});

  // A tag without any active source.
  TagHeader h;
  // A new, unsaved tag has no active source, so the build has no body for it and must refuse
  // before touching keep.arc.
  Tag* unsaved = CreateTag(FourCC("text"), kNoTagId, "Unsaved", &h, false);
  tags = {good, unsaved};
  EXPECT_FALSE(BuildArchive(&tags, kArchivePlugin, "keep.arc", "", 2, 0));
  FreeTag(unsaved);
  EXPECT_EQ(fixture::ReadFile(path), before);

  // The loaded archive is in use.
  Archive* other = ReadArchiveFile(path.c_str());
  delete other;
  Tag* inArchive = nullptr;
  // ListArchiveTags appends the archive's tags to tags, so the last element is a tag that comes
  // from the loaded archive.
  ListArchiveTags(&tags, loaded);
  inArchive = tags.back();
  int editor;
  // An editor reference on one of its tags keeps the loaded archive in use, and a build that would
  // replace its file must fail and leave the same Archive loaded.
  AddTagReference(inArchive, kRefEditor, &editor);
  tags = {good};
  EXPECT_FALSE(BuildArchive(&tags, kArchivePlugin, "keep.arc", "", 2, 0));
  EXPECT_EQ(fixture::ReadFile(path), before);
  EXPECT_EQ(FindLoadedArchive(path.c_str()), loaded);
  ReleaseTagReference(inArchive, kRefEditor, &editor);
  EXPECT_EQ(filesIn(game + "plugins"), std::vector<std::string>{"keep.arc"}) << "no temporary file left";

  // Replacing a loaded, enabled archive that supplies the bodies itself.
  ASSERT_TRUE(DeleteTag(good));
  Tag* fromArchive = FindTag(FourCC("text"), FourCC("good"));
  ASSERT_NE(fromArchive, nullptr);
  tags = {fromArchive};
  EXPECT_TRUE(BuildArchive(&tags, kArchivePlugin, "keep.arc", "", 5, 0));
  Bytes after = fixture::ReadFile(path);
  // The body is unchanged, so the size stays the same while the version word becomes 5.
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(fixture::GetU16(after, 2), 5);
}

// Runs body in a child process under a small file-size limit; returns the
// child's wait status.
template <typename F>
int InChildWithFileLimit(rlim_t limit, bool ignoreSignal, F body) {
  // Flushing before fork keeps buffered output from being written twice, once by each process.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // With SIGXFSZ ignored, a write past the limit fails with an error, so the build can report
    // it. Left at its default, the signal kills the process instead.
    if (ignoreSignal) signal(SIGXFSZ, SIG_IGN);
    struct rlimit r = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    body();
    // _exit ends the child without running the test framework's or the parent's cleanup a second
    // time.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST_F(ArchiveBuilding, BuildThatCannotWriteOrIsKilledLeavesThePreviousArchive) {
  Tag* small = localTag("text", "Small", FourCC("text"), "smal", "small body");
  // The 300 KiB body cannot fit under the 64 KiB limit, so the writes must fail partway.
  Tag* big = localTag("text", "Big", FourCC("text"), "bigg", std::string(300 * 1024, 'B'));
  std::vector<Tag*> tags = {small};
  ASSERT_TRUE(BuildArchive(&tags, kArchivePlugin, "keep.arc", "", 1, 0));
  std::string path = game + "plugins/keep.arc";
  Bytes before = fixture::ReadFile(path);
  Archive* loaded = FindLoadedArchive(path.c_str());
  ApplyWorkingSet({loaded});

  // The writes fail once the file reaches 64 KiB: the build reports it.
  int status = InChildWithFileLimit(64 * 1024, true, [&] {
    std::vector<Tag*> list = {small, big};
    // The exit code is inverted: 0 means the build returned failure, and 5 means it wrongly
    // claimed success.
    _exit(BuildArchive(&list, kArchivePlugin, "keep.arc", "", 2, 0) ? 5 : 0);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed build reported failure";
  EXPECT_EQ(fixture::ReadFile(path), before);
  EXPECT_EQ(filesIn(game + "plugins"), std::vector<std::string>{"keep.arc"}) << "the temporary file is removed";

  // The building process is killed halfway.
  status = InChildWithFileLimit(64 * 1024, false, [&] {
    std::vector<Tag*> list = {small, big};
    BuildArchive(&list, kArchivePlugin, "keep.arc", "", 2, 0);
    _exit(4);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(fixture::ReadFile(path), before);
  std::vector<std::string> left = filesIn(game + "plugins");
  ASSERT_EQ(left.size(), 2u) << "the dead build's temporary file remains";
  // The leftover temporary file is refused by LoadArchive, so a dead build never produces a
  // loadable archive.
  EXPECT_EQ(LoadArchive((game + "plugins/" + left[0]).c_str()), nullptr) << "and is never an archive";
  EXPECT_EQ(FindLoadedArchive(path.c_str()), loaded);
  // The total-size field at offset 112 still matches the old file, so the header was not
  // rewritten.
  EXPECT_EQ(fixture::GetU32(fixture::ReadFile(path), 112), before.size());

  // The next build clears what a dead build left.
  tags = {small};
  ASSERT_TRUE(BuildArchive(&tags, kArchivePlugin, "other.arc", "", 1, 0));
  EXPECT_EQ(filesIn(game + "plugins"), (std::vector<std::string>{"keep.arc", "other.arc"}));
}

TEST_F(ArchiveBuilding, ExtractionMakesHostileNamesSafeAndNeverLeavesTheFolder) {
  std::vector<fixture::ArchiveEntry> entries;
  auto add = [&](uint32_t group, const char* id, const std::string& name) {
    fixture::ArchiveEntry e;
    e.fields.group = group;
    e.fields.tagId = FourCC(id);
    e.fields.name = name;
    e.body = fixture::Text("body of " + std::string(id));
    entries.push_back(e);
  };
  add(FourCC("text"), "up01", "../../../../escaped");
  add(FourCC("text"), "sl01", "a/b");
  add(FourCC("text"), "dot1", ".");
  add(FourCC("text"), "dot2", "..");
  // The fifth row's place, 5, appears in the log message, because the entry has no name that could
  // identify it.
  add(FourCC("text"), "empt", "");  // the fifth row of the entry table
  const int emptyPlace = 5;
  add(FourCC("text"), "ok01", "Fine");
  add(FourCC("text"), "ctl1", "bell\x07");
  add(0x2E2E2F78u, "grp1", "from ../x group");  // group code "../x"
  add(0x61002F62u, "grp2", "from NUL group");   // group code "a\0/b"
  std::string arc = game + "hostile.arc";
  ASSERT_TRUE(fixture::WriteFile(arc, fixture::CurrentArchive({}, {}, entries)));
  Archive* archive = LoadArchive(arc.c_str());
  ASSERT_NE(archive, nullptr);
  std::string target = game + "out/inner/";
  fs::create_directories(target);
  // The count starts at 99 to show that ExtractArchive overwrites it rather than adding to it.
  uint32_t notWritten = 99;
  const OpResult extracted = ExtractArchive(archive, target, &notWritten);
  EXPECT_TRUE(extracted.failed()) << "two entries could not be written";
  EXPECT_EQ(extracted.message(), "'.': not a usable file name\nand 1 more entry could not be written.");
  EXPECT_EQ(notWritten, 2u);
  // Slashes, NUL and control characters become underscores, dots that would climb out are replaced
  // as well, and "." and the empty name are refused. Of nine entries, seven files are written and
  // two are counted as not written.
  EXPECT_EQ(Tree(game + "out"),
            (std::vector<std::string>{"inner/___x/from .._x group", "inner/a__b/from NUL group", "inner/text/Fine",
                                      "inner/text/__", "inner/text/___.._.._.._escaped", "inner/text/a_b",
                                      "inner/text/bell_"}));
  EXPECT_FALSE(fs::exists(game + "escaped"));
  // Nothing appears outside the target folder next to the archive, including the "escaped" file.
  EXPECT_EQ(filesIn(game), (std::vector<std::string>{"hostile.arc", "local", "out"}));
  EXPECT_EQ(log.take(), (std::vector<std::string>{"0: couldn't open tag file '.' for writing: not a usable file name\n",
                                                  "1: couldn't extract '.' from 'hostile.arc': '.': not a usable file name\n",
                                                  "1: couldn't extract entry " + std::to_string(emptyPlace) +
                                                      " from 'hostile.arc': an empty name is not a usable file name\n"}))
      << "the two names that can never be files are skipped, the empty one named by its place";
}

// Links already inside the chosen folder: one that stays inside is followed,
// one that leads out, to nothing or round in a loop (a group folder or a tag
// file) is not written through, its entry counts among those not written,
// and the log says which it was.
TEST_F(ArchiveBuilding, ExtractionNeverWritesThroughALinkThatLeavesTheFolder) {
  std::vector<fixture::ArchiveEntry> entries;
  auto add = [&](const char* group, const char* id, const std::string& name) {
    fixture::ArchiveEntry e;
    e.fields.group = FourCC(group);
    e.fields.tagId = FourCC(id);
    e.fields.name = name;
    e.body = fixture::Text("body of " + std::string(id));
    entries.push_back(e);
  };
  add("text", "out1", "Through Folder");
  add("scri", "in01", "Inside Link");
  add("stli", "out2", "Victim");
  add("stli", "ok01", "Plain");
  add("stli", "dan1", "Dangling");
  add("stli", "loo1", "Looped");
  add("tmpl", "dan2", "In Dangling Folder");
  add("mmap", "loo2", "In Looped Folder");
  std::string arc = game + "links.arc";
  ASSERT_TRUE(fixture::WriteFile(arc, fixture::CurrentArchive({}, {}, entries)));
  Archive* archive = LoadArchive(arc.c_str());
  ASSERT_NE(archive, nullptr);
  const std::string target = game + "out/", outside = game + "elsewhere/";
  fs::create_directories(target + "real scripts");
  fs::create_directories(target + "string lists");
  fs::create_directories(outside);
  ASSERT_TRUE(fixture::WriteFile(outside + "victim", fixture::Text("kept")));
  fs::create_directory_symlink(outside, target + "text");
  // A relative link that stays inside the target is followed, which is why Inside Link lands in
  // "real scripts".
  fs::create_directory_symlink("real scripts", target + "scripts");
  fs::create_symlink(outside + "victim", target + "string lists/Victim");
  fs::create_symlink(target + "string lists/nowhere", target + "string lists/Dangling");
  fs::create_symlink("Looped", target + "string lists/Looped");
  const std::string danglingFolder = GroupFolderIn(target, FourCC("tmpl"));
  const std::string loopedFolder = GroupFolderIn(target, FourCC("mmap"));
  fs::create_directory_symlink(target + "nowhere", danglingFolder);
  // The group folder is a link to itself, which forms a loop.
  fs::create_directory_symlink(loopedFolder, loopedFolder);
  // Earlier log lines are discarded so that only extraction messages are compared.
  log.take();
  uint32_t notWritten = 0;
  EXPECT_FALSE(ExtractArchive(archive, target, &notWritten));
  // Six of the eight entries are refused; only Inside Link and Plain are written.
  EXPECT_EQ(notWritten, 6u);
  EXPECT_EQ(Tree(outside), (std::vector<std::string>{"victim"}));
  EXPECT_EQ(fixture::ReadFile(outside + "victim"), fixture::Text("kept"));
  EXPECT_TRUE(fs::is_symlink(target + "string lists/Victim"));
  EXPECT_EQ(filesIn(target + "real scripts"), std::vector<std::string>{"Inside Link"});
  // The links, kept.
  EXPECT_EQ(filesIn(target + "string lists"), (std::vector<std::string>{"Dangling", "Looped", "Plain", "Victim"}));
  EXPECT_TRUE(fs::is_symlink(danglingFolder));
  EXPECT_TRUE(fs::is_symlink(loopedFolder));
  EXPECT_FALSE(fs::exists(target + "nowhere"));
  EXPECT_FALSE(fs::exists(target + "string lists/nowhere"));
  // The file holds a 64-byte header plus the 12 bytes of "body of in01".
  EXPECT_EQ(fixture::ReadFile(target + "real scripts/Inside Link").size(), 64u + 12);
  std::vector<std::string> lines = log.take();
  // Sorting removes any dependence on the order in which the entries were extracted.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "1: couldn't extract 'Dangling' from 'links.arc': '" + target +
                    "string lists/Dangling': it is a symbolic link to nothing\n",
                "1: couldn't extract 'In Dangling Folder' from 'links.arc': '" + danglingFolder +
                    "/In Dangling Folder' leads through a symbolic link to nothing\n",
                "1: couldn't extract 'In Looped Folder' from 'links.arc': '" + loopedFolder +
                    "/In Looped Folder' leads through a symbolic link in a loop\n",
                "1: couldn't extract 'Looped' from 'links.arc': '" + target +
                    "string lists/Looped': it is a symbolic link in a loop\n",
                "1: couldn't extract 'Through Folder' from 'links.arc': '" + target + "text/Through Folder' leads out of '" +
                    target + "' through a link\n",
                "1: couldn't extract 'Victim' from 'links.arc': '" + target + "string lists/Victim' leads out of '" +
                    target + "' through a link\n"}));
}

TEST_F(ArchiveBuilding, AHeaderOnlyTagPacksAsAnEntryOfNoBytes) {
  Tag* hollow = localTag("text", "Hollow", FourCC("text"), "holo", "");
  Tag* full = localTag("text", "Full", FourCC("text"), "full", "abc");
  ASSERT_NE(hollow, nullptr);
  ASSERT_NE(full, nullptr);
  std::vector<Tag*> tags{hollow, full};
  ASSERT_TRUE(BuildArchive(&tags, kArchivePlugin, "hollow.arc", "", 1, 0));
  Bytes bytes = fixture::ReadFile(game + "plugins/hollow.arc");
  // Rows in name order (Full, Hollow) at 128; bodies from 256.
  ASSERT_EQ(bytes.size(), 128u + 2 * 64 + 3);
  EXPECT_EQ(fixture::GetU32(bytes, 128 + 40), FourCC("full"));
  EXPECT_EQ(fixture::GetU32(bytes, 128 + 48), 3u);
  EXPECT_EQ(fixture::GetU32(bytes, 192 + 40), FourCC("holo"));
  EXPECT_EQ(fixture::GetU32(bytes, 192 + 44), 259u) << "its offset is the end of the bodies";
  EXPECT_EQ(fixture::GetU32(bytes, 192 + 48), 0u);
  Archive* archive = FindLoadedArchive((game + "plugins/hollow.arc").c_str());
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->entries.size(), 2u);
  std::string target = game + "again/";
  EXPECT_TRUE(ExtractArchive(archive, target));
  // An entry of no bytes is extracted as a header-only file of 64 bytes.
  EXPECT_EQ(fixture::ReadFile(target + "text/Hollow").size(), 64u);
}

TEST_F(ArchiveBuilding, MoreEntriesThanTheTableCanCountAreRefused) {
  Tag* tag = localTag("text", "Many", FourCC("text"), "many", "m");
  // The entry count is a 16-bit field at offset 102, so 65536 rows cannot be counted and the build
  // is refused without creating a file.
  std::vector<Tag*> tags(65536, tag);
  EXPECT_FALSE(BuildArchive(&tags, kArchivePlugin, "many.arc", "", 1, 0));
  EXPECT_FALSE(fs::exists(game + "plugins/many.arc"));
  tags.assign(1, tag);
  EXPECT_FALSE(BuildArchive(&tags, kArchivePlugin, "", "", 1, 0)) << "an empty name";
  EXPECT_FALSE(PluginArchiveExists("many.arc"));
  ASSERT_TRUE(BuildArchive(&tags, kArchivePlugin, "one.arc", "", 1, 0));
  EXPECT_TRUE(PluginArchiveExists("one.arc"));
}

// An old-layout ('vyrm') local tag is read converted; whatever writes its
// header again writes the current layout, signature 'vyr2'.
TEST_F(ArchiveBuilding, AnOldLayoutTagIsPackedAndRenamedWithTheCurrentSignature) {
  fixture::OldTagFields old;
  old.name = "Ancient";
  old.group = FourCC("text");
  old.tagId = FourCC("anc1");
  old.versionWord = 3;
  fs::create_directories(local + "text");
  ASSERT_TRUE(fixture::WriteFile(local + "text/Ancient", fixture::OldTagFile(old, fixture::Text("old body"))));
  PollLocalFolder(1);
  Tag* tag = FindTag(FourCC("text"), FourCC("anc1"));
  ASSERT_NE(tag, nullptr);

  std::vector<Tag*> tags = {tag};
  ASSERT_TRUE(BuildArchive(&tags, kArchiveAddOn, "old.arc", "", 1, 0));
  Bytes file = fixture::ReadFile(game + "plugins/old.arc");
  // With no mesh records the first row starts right after the 128-byte header.
  const size_t row = 128;  // no mesh records
  ASSERT_GE(file.size(), row + 64);
  EXPECT_EQ(fixture::GetU32(file, row + 40), FourCC("anc1"));
  // The version word 3 from the old header is carried into the row's offset 56.
  EXPECT_EQ(fixture::GetU16(file, row + 56), 3) << "version kept";
  EXPECT_EQ(fixture::GetU32(file, row + 60), FourCC("vyr2"));

  Tag* renamed = ChangeTagInfo(tag, kNoTagId, "Renewed");
  ASSERT_EQ(renamed, tag);
  Bytes renamedFile = fixture::ReadFile(local + "text/Renewed");
  // The renamed file is rewritten in the current layout: a 64-byte header plus the 8 bytes of "old
  // body".
  ASSERT_EQ(renamedFile.size(), 64u + 8u);
  EXPECT_EQ(fixture::GetU32(renamedFile, 60), FourCC("vyr2"));
  EXPECT_EQ(fixture::GetU32(renamedFile, 40), FourCC("anc1")) << "the current layout's id offset";
  PollLocalFolder(1);
  // After the next poll, the renamed file still maps to the same Tag object, found by group and
  // id.
  ASSERT_EQ(FindTag(FourCC("text"), FourCC("anc1")), tag) << "still read as the same tag";
  EXPECT_STREQ(tag->localSource->localHeader.name, "Renewed");
}
