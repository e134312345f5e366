/*
 * Tests the folder walker and the path, file-info, read and folder-making helpers against a
 * scratch tree from TempTree, whose root ends in a slash and which each test fills through file(),
 * folder() and path(). WalkTest seeds a fixed tree and walks it with OnFile and OnFolder. These
 * append one text line per call to a Recorder passed as the user pointer, and each test compares
 * that event list in order. A callback returns 0 on the name in stopAt, which lets the tests check
 * that one zero ends the walk and makes it return false.
 */
#include "core/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TempTree.h"
#include "tests/ChildProcess.h"

namespace {

struct Recorder {
  std::string root;
  std::vector<std::string> events;
  std::string stopAt;  // name whose callback returns 0
};

// Strips root from the front of folder, so root "/tmp/x/" and folder "/tmp/x/sub/" give "sub/". A
// folder outside root gets a leading '?', so a wrong path shows up in the compared events.
std::string Relative(const Recorder* r, const std::string& folder) {
  return folder.compare(0, r->root.size(), r->root) == 0 ? folder.substr(r->root.size()) : "?" + folder;
}

int OnFile(const FileInfo* info, const std::string& folder, const std::string& name, void* user) {
  auto* r = static_cast<Recorder*>(user);
  // The size is part of each event, so the expected lists also check the reported size, e.g. "file
  // sub/b.png 5".
  r->events.push_back("file " + Relative(r, folder) + name + " " + std::to_string(info->size));
  return name == r->stopAt ? 0 : 1;
}

int OnFolder(const FileInfo* info, const std::string& folder, const std::string& name, void* user) {
  auto* r = static_cast<Recorder*>(user);
  // A folder whose info lacks kFileFolder is marked with a trailing " ?", which no expected list
  // contains.
  r->events.push_back("dir " + Relative(r, folder) + name + ((info->flags & kFileFolder) ? "" : " ?"));
  return name == r->stopAt ? 0 : 1;
}

using V = std::vector<std::string>;

class WalkTest : public TempTree {
 protected:
  // Thumbs.db, .DS_Store, DESKTOP.INI and the .varn-save- files never appear in any expected list.
  // b.png and B.png differ only in case, which pins the sort order on ties.
  void SetUp() override {
    TempTree::SetUp();
    file("Thumbs.db");
    file(".DS_Store");
    file("DESKTOP.INI");
    file(".varn-save-12-1", "a write under way or killed");
    file("a.png", "aa");
    file("b.png", "b");
    file("B.png", "BBB");
    file("c10.png");
    folder("sub");
    file("sub/b.png", "12345");
    file("sub/.varn-save-12-2");
    folder("Alpha");
    file("Alpha/z.txt");
  }
  // Stores WalkFolder's return in result and returns a fresh Recorder, so each call starts with no
  // events.
  Recorder walk(bool recursive, const std::string& stopAt = "") {
    Recorder r{root, {}, stopAt};
    result = WalkFolder(root, recursive, OnFile, OnFolder, &r);
    return r;
  }
  bool result = false;
};

// Names sort ignoring case with files and folders mixed: "a.png" comes before "Alpha" since '.'
// sorts before 'l', and B.png comes before b.png on a tie. Each folder's contents follow right
// after its own dir event.
TEST_F(WalkTest, RecursiveWalkIsSortedAndSkipsSystemAndTemporaryFiles) {
  Recorder r = walk(true);
  EXPECT_TRUE(result);
  EXPECT_EQ(r.events, (V{"file a.png 2", "dir Alpha", "file Alpha/z.txt 0", "file B.png 3", "file b.png 1",
                         "file c10.png 0", "dir sub", "file sub/b.png 5"}));
}

TEST_F(WalkTest, FlatWalkReportsFoldersWithoutEnteringThem) {
  Recorder r = walk(false);
  EXPECT_TRUE(result);
  EXPECT_EQ(r.events, (V{"file a.png 2", "dir Alpha", "file B.png 3", "file b.png 1", "file c10.png 0", "dir sub"}));
}

// Stopping at z.txt, inside Alpha, still ends the outer walk: nothing after Alpha/z.txt is
// reported.
TEST_F(WalkTest, CallbackReturningZeroStopsTheWholeWalk) {
  const std::pair<std::string, V> cases[] = {
      {"a.png", {"file a.png 2"}},
      {"Alpha", {"file a.png 2", "dir Alpha"}},
      {"z.txt", {"file a.png 2", "dir Alpha", "file Alpha/z.txt 0"}},
  };
  for (const auto& [stop, expected] : cases) {
    SCOPED_TRACE(stop);
    Recorder r = walk(true, stop);
    EXPECT_FALSE(result);
    EXPECT_EQ(r.events, expected);
  }
}

TEST_F(WalkTest, NullCallbacksAreAllowed) {
  EXPECT_TRUE(WalkFolder(root, true, nullptr, nullptr, nullptr));
}

// A missing path, an empty path and a path to a plain file each count as a finished walk that
// returns true with no callbacks.
TEST_F(WalkTest, MissingOrEmptyFolderWalksToTheEndCallingNothing) {
  for (const std::string& folder : {path("missing"), std::string(), path("a.png")}) {
    SCOPED_TRACE(folder);
    Recorder r{root, {}, ""};
    EXPECT_TRUE(WalkFolder(folder, true, OnFile, OnFolder, &r));
    EXPECT_TRUE(r.events.empty());
  }
}

// sub/up points back at root. It is reported as a folder but not entered, so the tree is listed
// once and the walk ends.
TEST_F(WalkTest, LinkBackUpTheTreeIsNotWalkedAgain) {
  ASSERT_EQ(symlink("..", path("sub/up").c_str()), 0);
  Recorder r = walk(true);
  EXPECT_TRUE(result);
  EXPECT_EQ(r.events, (V{"file a.png 2", "dir Alpha", "file Alpha/z.txt 0", "file B.png 3", "file b.png 1",
                         "file c10.png 0", "dir sub", "file sub/b.png 5", "dir sub/up"}));
}

// ListFolderFiles appends to out and returns its new length: "kept" plus the four top-level files
// gives 5, with no folders listed. With both flags set, the root given without its final slash
// still yields six full paths joined by one slash, in walk order.
TEST_F(WalkTest, ListFolderFilesAppendsNamesOrFullPaths) {
  StringArray out;
  out.append("kept");
  EXPECT_EQ(ListFolderFiles(root, &out, false, false), 4u + 1u);
  std::vector<std::string> names(out.begin(), out.end());
  EXPECT_EQ(names, (V{"kept", "a.png", "B.png", "b.png", "c10.png"}));

  StringArray full;
  std::string noSlash = root.substr(0, root.size() - 1);
  EXPECT_EQ(ListFolderFiles(noSlash, &full, true, true), 6u);
  EXPECT_EQ(std::string(full[1]), root + "Alpha/z.txt");
  EXPECT_EQ(std::string(full[5]), root + "sub/b.png");
}

class FileSystemTest : public TempTree {};

// Kind 0 accepts the file but not the folder and kind 1 the reverse, while kinds 2 and 7 accept
// what they are given here. An empty path is false, and both "/" and a trailing slash count as
// folders.
TEST_F(FileSystemTest, PathExistsKinds) {
  folder("dir");
  file("f.txt", "x");
  struct Case {
    std::string path;
    int kind;
    bool expected;
  };
  const Case cases[] = {
      {path("dir"), 0, false},  {path("dir"), 1, true},   {path("dir"), 2, true},   {path("dir/"), 1, true},
      {path("f.txt"), 0, true}, {path("f.txt"), 1, false}, {path("f.txt"), 7, true}, {path("none"), 2, false},
      {"", 2, false},           {"/", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " kind " + std::to_string(c.kind));
    EXPECT_EQ(PathExists(c.path, c.kind), c.expected);
  }
}

// "d\\" names no entry, unlike "d/". After a failed lookup, flags are 0 rather than left over from
// the earlier call. After chmod 0444 the file reports no kFileWritable.
TEST_F(FileSystemTest, GetFileInfoOfFilesFoldersAndMissingPaths) {
  file("f.bin", std::string(1234, 'x'));
  folder("d");
  FileInfo info;
  ASSERT_TRUE(GetFileInfo(&info, path("f.bin")));
  EXPECT_EQ(info.size, 1234u);
  EXPECT_EQ(info.flags & kFileFolder, 0u);
  EXPECT_NE(info.flags & kFileReadable, 0u);
  EXPECT_NE(info.flags & kFileWritable, 0u);
  EXPECT_GT(info.modifyTime, 1500000000);
  EXPECT_FALSE(GetFileInfo(&info, path("d\\")));  // a '\\' is part of the name, not a separator
  ASSERT_TRUE(GetFileInfo(&info, path("d/")));
  EXPECT_EQ(info.flags & kFileFolder, kFileFolder);
  EXPECT_FALSE(GetFileInfo(&info, path("missing")));
  EXPECT_EQ(info.flags, 0u);
  ASSERT_EQ(chmod(path("f.bin").c_str(), 0444), 0);
  ASSERT_TRUE(GetFileInfo(&info, path("f.bin")));
  EXPECT_EQ(info.flags & kFileWritable, 0u);
}

// From an open stream only size and flags are filled: modifyTime stays 0, and flags read both
// readable and writable though the stream was opened "rb".
TEST_F(FileSystemTest, GetOpenFileInfoGivesFlagsAndSizeOnly) {
  file("f.bin", "hello");
  FILE* f = std::fopen(path("f.bin").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  FileInfo info;
  ASSERT_TRUE(GetOpenFileInfo(&info, f));
  std::fclose(f);
  EXPECT_EQ(info.size, 5u);
  EXPECT_EQ(info.flags, kFileReadable | kFileWritable);
  EXPECT_EQ(info.modifyTime, 0);
}

// Counts from the current position to the end, e.g. 11 bytes at position 6 leave 5, and the
// position is still 6 afterwards.
TEST_F(FileSystemTest, StreamBytesLeftCountsFromThePositionAndKeepsIt) {
  file("f.bin", "hello world");
  FILE* f = std::fopen(path("f.bin").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(StreamBytesLeft(f), 11);
  ASSERT_EQ(std::fseek(f, 6, SEEK_SET), 0);
  EXPECT_EQ(StreamBytesLeft(f), 5);
  EXPECT_EQ(std::ftell(f), 6);
  ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
  EXPECT_EQ(StreamBytesLeft(f), 0);
  std::fclose(f);
}

// Dots and doubled slashes fold as text, so "/a/b/../c" gives "/a/c" though /a/b does not exist,
// and ".." above root stays "/". A relative path is joined to the working folder without a doubled
// slash when that folder is "/". The 5000-character component checks that a very long path still
// folds.
TEST_F(FileSystemTest, GetFullPathFoldsDotsWithoutTouchingTheDisk) {
  const std::pair<std::string, std::string> cases[] = {
      {"/a/b/../c", "/a/c"}, {"/a/./b/", "/a/b/"}, {"/..", "/"},   {"/a//b", "/a/b"},
      {"/a/b/..", "/a/"},    {"/", "/"},           {"", ""},
  };
  for (const auto& [in, expected] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(GetFullPath(in), expected);
  }
  char* cwd = getcwd(nullptr, 0);
  std::string here(cwd);
  std::free(cwd);
  EXPECT_EQ(GetFullPath("no/such/x/../y"), (here == "/" ? "" : here) + "/no/such/y");
  EXPECT_EQ(GetFullPath("."), here == "/" ? "/" : here + "/");
  std::string longPath = "/" + std::string(5000, 'p') + "/q";
  EXPECT_EQ(GetFullPath(longPath + "/../r"), "/" + std::string(5000, 'p') + "/r");
}

// With the flag set, a 0 byte is appended: an empty file gives length 1, and the 4-byte data gives
// 5 with out[4] == 0. The NUL inside "ab\0c" is kept either way.
TEST_F(FileSystemTest, ReadWholeFileWithAndWithoutNul) {
  file("empty");
  file("data", std::string("ab\0c", 4));
  DynArrayOf<uint8_t> out;
  ASSERT_TRUE(ReadWholeFile(path("empty"), &out, true));
  ASSERT_EQ(out.length, 1u);
  EXPECT_EQ(out[0], 0);
  ASSERT_TRUE(ReadWholeFile(path("empty"), &out, false));
  EXPECT_EQ(out.length, 0u);
  ASSERT_TRUE(ReadWholeFile(path("data"), &out, false));
  ASSERT_EQ(out.length, 4u);
  EXPECT_EQ(std::string(out.begin(), out.end()), std::string("ab\0c", 4));
  ASSERT_TRUE(ReadWholeFile(path("data"), &out, true));
  ASSERT_EQ(out.length, 5u);
  EXPECT_EQ(out[4], 0);
  EXPECT_FALSE(ReadWholeFile(path("missing"), &out, true));
  EXPECT_FALSE(ReadWholeFile(root, &out, true));  // a folder opens but cannot be read
}

TEST_F(FileSystemTest, ReadWholeFileRefusesANamedPipeWithoutWaiting) {
  // Nothing ever writes to this FIFO, so opening it for reading would block.
  ASSERT_EQ(mkfifo(path("script.txt").c_str(), 0600), 0);
  // Read in a child process: one that waits on the pipe past the deadline
  // is killed and the test fails.
  const int result = RunInChildWithin(60, [&] {
    DynArrayOf<uint8_t> out;
    return ReadWholeFile(path("script.txt"), &out, true) ? 1 : 0;
  });
  // -1 means the child did not finish within the deadline.
  ASSERT_NE(result, -1) << "the read waits on the pipe";
  EXPECT_EQ(result, 0) << "the pipe was read as a file";
}

// Parents of the last component are made, never the component itself. A path with no folder part,
// or only "/", gives false. The 40-level chain checks MakeFolders on a long path, and a plain file
// in the way makes it fail. MakeFolder succeeds on an existing folder but does not create a
// missing parent.
TEST_F(FileSystemTest, MakeParentFoldersCreatesEveryMissingLevel) {
  folder("out");
  EXPECT_TRUE(MakeParentFolders(path("out/a/b/c.png")));
  EXPECT_TRUE(isFolder("out/a"));
  EXPECT_TRUE(isFolder("out/a/b"));
  EXPECT_FALSE(isFolder("out/a/b/c.png"));
  EXPECT_TRUE(MakeParentFolders(path("out/a/b/c.png")));  // already there
  EXPECT_FALSE(MakeParentFolders("c.png"));
  EXPECT_FALSE(MakeParentFolders("/c.png"));

  std::string deep = "deep";
  for (int i = 0; i < 40; ++i) deep += "/level" + std::to_string(i) + std::string(10, 'x');
  EXPECT_TRUE(MakeFolders(path(deep), true));
  EXPECT_TRUE(isFolder(deep));

  file("plain");
  EXPECT_FALSE(MakeFolders(path("plain/inner/x"), true));
  EXPECT_TRUE(MakeFolder(path("one")));
  EXPECT_TRUE(MakeFolder(path("one")));
  EXPECT_FALSE(MakeFolder(path("two/three")));
}

// An exact-case folder wins, so "exact" beats "EXACT". Otherwise the first folder in walker order
// is used, where LOCAL sorts before Local and the file "local" is skipped. A name with no match,
// or a missing parent folder, comes back unchanged.
TEST_F(FileSystemTest, FindFolderNoCasePrefersExactThenWalkerOrder) {
  folder("Tags");
  folder("PLUGINS");
  folder("plugins_old");
  folder("LOCAL");
  folder("Local");
  file("local");  // a file is never the folder
  folder("exact");
  folder("EXACT");
  const std::pair<std::string, std::string> cases[] = {
      {"tags", "Tags"}, {"plugins", "PLUGINS"}, {"local", "LOCAL"}, {"exact", "exact"}, {"none", "none"},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FindFolderNoCase(root, name), expected);
  }
  EXPECT_EQ(FindFolderNoCase(path("missing"), "tags"), "tags");
}

}  // namespace
