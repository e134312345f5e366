// Files of a game folder that the Codex refuses: every refusal leaves one
// warning naming the file and why, and nothing in a folder (a named pipe
// above all) can make the scan wait.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>

#include "ArchiveFixture.h"
#include "CodexFolderFixture.h"
#include "codex/Archive.h"
#include "codex/TagOperations.h"
#include "core/FileReplacement.h"
#include "core/GameFolder.h"
#include "tests/ChildProcess.h"
#include "tests/LockedFile.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::FourCC;

namespace {

// Runs work on a thread; when it has not finished within a minute, it is
// taken to be blocked on the pipe: a writer is opened on the pipe to let
// it go, and the test fails.
template <typename Work>
auto WithinDeadline(const std::string& pipe, Work work) {
  auto result = std::async(std::launch::async, work);
  if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "blocked on the named pipe " << pipe;
    int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    result.wait();
    if (fd >= 0) ::close(fd);
  }
  return result.get();
}

bool HasLineWith(const std::vector<std::string>& lines, const std::string& a, const std::string& b) {
  for (const std::string& l : lines)
    if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
  return false;
}

fixture::ArchiveEntry TextEntry(const char* id, const std::string& name, const std::string& body) {
  fixture::ArchiveEntry e;
  e.fields.group = FourCC("text");
  e.fields.tagId = FourCC(id);
  e.fields.name = name;
  e.body = fixture::Text(body);
  return e;
}

class SkippedFiles : public CodexFolderTest {
 protected:
  void TearDown() override {
    EXPECT_TRUE(UnloadArchives());
    CodexFolderTest::TearDown();
  }
};

}  // namespace

TEST_F(SkippedFiles, EveryArchiveThatIsNotLoadedIsLoggedWithItsPathAndWhy) {
  Bytes good = fixture::CurrentArchive({}, {}, {TextEntry("note", "Note", "some text")});
  fixture::ArchiveFields cacheFields;
  cacheFields.type = 4;
  Bytes cut(good.begin(), good.end() - 3);
  Bytes badHeader(256, 'x');
  struct Case {
    std::string file;
    Bytes bytes;
    std::string why;
  } const cases[] = {
      {"truncated.arc", cut, "not an archive"},
      {"bad header.arc", badHeader, "not an archive"},
      {"short.arc", Bytes(100, 0), "shorter than an archive header (100 bytes)"},
      {"cache.arc", fixture::CurrentArchive(cacheFields, {}, {TextEntry("note", "Note", "x")}), "type 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = game + c.file;
    ASSERT_TRUE(fixture::WriteFile(path, c.bytes));
    EXPECT_EQ(LoadArchive(path.c_str()), nullptr);
    std::vector<std::string> lines = log.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].compare(0, 3, "1: "), 0) << "a warning: " << lines[0];
    EXPECT_TRUE(HasLineWith(lines, "'" + path + "'", c.why)) << lines[0];
  }
  // A file that cannot be opened says the system's reason; root may open
  // anything, so only a non-root run sees the refusal.
  std::string locked = game + "locked.arc";
  ASSERT_TRUE(fixture::WriteFile(locked, good));
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  if (geteuid() != 0) {
    EXPECT_EQ(LoadArchive(locked.c_str()), nullptr);
    EXPECT_TRUE(HasLineWith(log.take(), locked, "Permission denied"));
  }
  ASSERT_EQ(chmod(locked.c_str(), 0644), 0);
  EXPECT_NE(LoadArchive(locked.c_str()), nullptr) << "the same bytes readable load";
  EXPECT_EQ(log.take(), std::vector<std::string>{});
}

TEST_F(SkippedFiles, ANamedPipeInTagsOrPluginsIsSkippedWithoutWaiting) {
  SetGameFolder(game);
  fs::create_directories(game + "tags");
  fs::create_directories(game + "plugins");
  std::string pipe = game + "tags/stuck.arc";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((game + "plugins/also").c_str(), 0644), 0);
  ASSERT_TRUE(fixture::WriteFile(game + "plugins/fine.arc",
                                 fixture::CurrentArchive({}, {}, {TextEntry("note", "Note", "text")})));
  std::vector<std::string> loaded = WithinDeadline(pipe, [&] {
    std::vector<std::string> names;
    for (const std::string& path : {pipe, game + "plugins/also", game + "plugins/fine.arc"})
      if (Archive* a = LoadArchive(path.c_str())) names.push_back(a->fileName);
    return names;
  });
  EXPECT_EQ(loaded, std::vector<std::string>{"fine.arc"});
  std::vector<std::string> lines = log.take();
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_TRUE(HasLineWith(lines, "'" + pipe + "'", "it is a named pipe"));
  EXPECT_TRUE(HasLineWith(lines, "plugins/also'", "it is a named pipe"));
}

TEST_F(SkippedFiles, LocalTagFilesThatAreSkippedAreLoggedAtTheScanAndOnARescan) {
  std::string text = local + "text/";
  writeLocal("text", "Good", FourCC("text"), FourCC("good"), "kept");
  ASSERT_TRUE(fixture::WriteFile(text + "short", Bytes(30, 'a')));
  fixture::TagFields unsigned_;
  unsigned_.group = FourCC("text");
  unsigned_.tagId = FourCC("nsig");
  unsigned_.signature = FourCC("junk");
  ASSERT_TRUE(fixture::WriteFile(text + "unsigned", fixture::CurrentTagFile(unsigned_, fixture::Text("x"))));
  fixture::TagFields stranger = unsigned_;
  stranger.signature = FourCC("vyr2");
  stranger.group = FourCC("zzzz");
  ASSERT_TRUE(fixture::WriteFile(text + "stranger", fixture::CurrentTagFile(stranger, fixture::Text("x"))));
  ASSERT_EQ(mkfifo((text + "pipe").c_str(), 0644), 0);
  WithinDeadline(text + "pipe", [&] {
    SetLocalFolder(local);
    return 0;
  });
  EXPECT_NE(FindTag(FourCC("text"), FourCC("good")), nullptr);
  std::vector<std::string> lines = log.take();
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_TRUE(HasLineWith(lines, text + "short'", "shorter than a tag header (30 bytes)"));
  EXPECT_TRUE(HasLineWith(lines, text + "unsigned'", "no tag signature"));
  EXPECT_TRUE(HasLineWith(lines, text + "stranger'", "'zzzz' is not a known tag group"));
  EXPECT_TRUE(HasLineWith(lines, text + "pipe'", "it is a named pipe"));

  // A registered file cut short: the next poll drops its tag and says why.
  ASSERT_TRUE(fixture::WriteFile(text + "Good", Bytes(12, 'c')));
  PollLocalFolder(1);
  EXPECT_EQ(FindTag(FourCC("text"), FourCC("good")), nullptr);
  EXPECT_EQ(log.take(), std::vector<std::string>{"1: the tag file '" + text +
                                                 "Good' was skipped: it is shorter than a tag header (12 bytes).\n"});
  PollLocalFolder(1);
  EXPECT_EQ(log.take(), std::vector<std::string>{}) << "an unchanged file is not reported again";
}

TEST_F(SkippedFiles, AGameFolderNamedWithWindowsReservedCharactersIsUsedAsGiven) {
  // '|', '?', '*', '<', '>' and '\\' are ordinary characters on Linux.
  std::string weird = game + "we|rd\\x?*<>/";
  fs::create_directories(weird + "local/text");
  SetGameFolder(weird);
  EXPECT_EQ(GetLocalFolder(), weird + "local/");
  SetLocalFolder(GetLocalFolder());
  TagHeader header;
  Tag* tag = CreateTag(FourCC("text"), FourCC("wrd1"), "Saved", &header, false);
  ASSERT_NE(tag, nullptr);
  FILE* out = nullptr;
  OpenTagForWriting(&out, tag, &header, nullptr);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite("body", 1, 4, out), 4u);
  ASSERT_TRUE(CommitTagWrite(tag, &header, true));
  EXPECT_TRUE(fs::is_regular_file(weird + "local/text/Saved"));
  std::vector<std::string> top = filesIn(game);
  EXPECT_EQ(top, (std::vector<std::string>{"local", "we|rd\\x?*<>"})) << "no folder of another name";
  PollLocalFolder(1);
  ASSERT_NE(FindTag(FourCC("text"), FourCC("wrd1")), nullptr);
  EXPECT_NE(FindTag(FourCC("text"), FourCC("wrd1"))->localSource, nullptr);
  ASSERT_TRUE(DeleteTag(FindTag(FourCC("text"), FourCC("wrd1"))));
  SetLocalFolder(local);
}

// Entries the folder walker passes over (they cannot be described) are
// still refused one by one, each with a line. The large files are sparse.
TEST_F(SkippedFiles, LinksToNothingLinkLoopsAndFilesOf2GiBAreLoggedToo) {
  for (const char* folder : {"tags/", "plugins/"}) {
    SCOPED_TRACE(folder);
    std::string dir = game + folder;
    fs::create_directories(dir);
    ASSERT_TRUE(fixture::WriteFile(dir + "fine.arc", fixture::CurrentArchive({}, {}, {TextEntry("note", "Note", "t")})));
    fs::create_symlink(dir + "missing.arc", dir + "dangling.arc");
    fs::create_symlink(dir + "loop-b.arc", dir + "loop-a.arc");
    fs::create_symlink(dir + "loop-a.arc", dir + "loop-b.arc");
    ASSERT_TRUE(fixture::WriteFile(dir + "huge.arc", fixture::CurrentArchive({}, {}, {TextEntry("huge", "H", "t")})));
    ASSERT_EQ(truncate((dir + "huge.arc").c_str(), off_t(0x80000000LL)), 0);
    LoadArchivesIn(dir);
    std::vector<std::string> lines = log.take();
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_TRUE(HasLineWith(lines, "'" + dir + "dangling.arc'", "symbolic link")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(HasLineWith(lines, "'" + dir + "loop-a.arc'", "symbolic link"));
    EXPECT_TRUE(HasLineWith(lines, "'" + dir + "loop-b.arc'", "symbolic link"));
    EXPECT_TRUE(HasLineWith(lines, "'" + dir + "huge.arc'", "2 GiB or larger"));
    EXPECT_NE(FindArchiveByFileName("fine.arc"), nullptr);
    EXPECT_TRUE(UnloadArchives());
  }
}

// The safe replacement's temporary files are no archives, whatever they
// hold: one that a build killed after its last write left whole, and one cut
// short, are neither loaded nor reported, and go as no process holds them;
// that of a build still under way (held locked by its writer) stays.
TEST_F(SkippedFiles, TheReplacementsTemporaryFilesAreNeverLoadedAndStaleOnesAreRemoved) {
  const std::string stale = kReplaceTempPrefix + std::to_string(getpid()) + "-";
  const std::string live = kReplaceTempPrefix + std::string("1-1");
  const Bytes whole = fixture::CurrentArchive({}, {}, {TextEntry("kild", "Killed", "packed")});
  const Bytes cut(whole.begin(), whole.end() - 3);
  for (const char* folder : {"tags/", "plugins/"}) {
    SCOPED_TRACE(folder);
    const std::string dir = game + folder;
    fs::create_directories(dir);
    ASSERT_TRUE(fixture::WriteFile(dir + stale + "1", whole));
    ASSERT_TRUE(fixture::WriteFile(dir + stale + "2", cut));
    ASSERT_TRUE(fixture::WriteFile(dir + live, whole));
    LockedFile underWay(dir + live);
    ASSERT_TRUE(underWay.locked());
    ASSERT_TRUE(fixture::WriteFile(dir + "fine.arc", fixture::CurrentArchive({}, {}, {TextEntry("note", "Note", "t")})));
    LoadArchivesIn(dir);
    EXPECT_EQ(log.take(), std::vector<std::string>{});
    ASSERT_EQ(CodexArchives().size(), 1u);
    EXPECT_EQ(CodexArchives()[0]->fileName, "fine.arc");
    EXPECT_EQ(FindTag(FourCC("text"), FourCC("kild")), nullptr);
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{live, "fine.arc"}));
    EXPECT_TRUE(UnloadArchives());
  }
}

TEST_F(SkippedFiles, ALocalTagFileOf2GiBThatAppearsLaterIsLogged) {
  std::string path = writeLocal("text", "Huge", FourCC("text"), FourCC("huge"), "body");
  ASSERT_EQ(truncate(path.c_str(), off_t(0x80000000LL)), 0);
  SetLocalFolder(local);
  const std::string line = "1: the tag file '" + local + "text/Huge' was skipped: it is 2 GiB or larger.\n";
  EXPECT_EQ(log.take(), std::vector<std::string>{line}) << "at the scan";
  std::string later = writeLocal("text", "Later", FourCC("text"), FourCC("late"), "body");
  ASSERT_EQ(truncate(later.c_str(), off_t(0x80000000LL) + 10), 0);
  PollLocalFolder(1);
  EXPECT_EQ(log.take(), std::vector<std::string>{"1: the tag file '" + local +
                                                 "text/Later' was skipped: it is 2 GiB or larger.\n"});
  EXPECT_EQ(FindTag(FourCC("text"), FourCC("late")), nullptr);
  // Cut back below 2 GiB, it is a tag file like any other.
  ASSERT_EQ(truncate(later.c_str(), 64 + 4), 0);
  PollLocalFolder(1);
  EXPECT_NE(FindTag(FourCC("text"), FourCC("late")), nullptr);
  EXPECT_EQ(log.take(), std::vector<std::string>{});
}

// A link to nothing and a link loop in a local group folder are named with
// the reason, at the scan and when they appear later; each once.
TEST_F(SkippedFiles, LinksToNothingAndLinkLoopsInALocalGroupFolderAreLogged) {
  const std::string text = local + "text/";
  writeLocal("text", "Good", FourCC("text"), FourCC("good"), "kept");
  fs::create_symlink(text + "missing", text + "dangling");
  SetLocalFolder(local);
  EXPECT_NE(FindTag(FourCC("text"), FourCC("good")), nullptr);
  const std::string reason = "it is a symbolic link that cannot be followed (";
  EXPECT_EQ(log.take(), std::vector<std::string>{"1: the tag file '" + text + "dangling' was skipped: " + reason +
                                                 std::strerror(ENOENT) + ").\n"})
      << "at the scan";
  fs::create_symlink(text + "loop-b", text + "loop-a");
  fs::create_symlink(text + "loop-a", text + "loop-b");
  PollLocalFolder(1);
  EXPECT_EQ(log.take(), (std::vector<std::string>{
                            "1: the tag file '" + text + "loop-a' was skipped: " + reason + std::strerror(ELOOP) + ").\n",
                            "1: the tag file '" + text + "loop-b' was skipped: " + reason + std::strerror(ELOOP) + ").\n"}))
      << "when they appear";
  PollLocalFolder(1);
  EXPECT_EQ(log.take(), std::vector<std::string>{}) << "an unchanged link is not reported again";
}
