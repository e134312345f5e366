/*
 * Exercises FolderWatcher through its poll callback, once with change notifications and once with
 * them turned off, so both ways of spotting changes must give the same report. Record turns each
 * callback into a text line so a test can compare one poll with a literal list. The codes the
 * tests expect are: 0 for a folder found present, 1 for a folder with changes, 2 for a folder
 * gone, 3 and 4 for an added file or subfolder, 5 for a changed file, and 7 and 8 for a removed
 * file or subfolder. The cost tests read examinations() and held allocations to bound the work a
 * poll does.
 */
#include "codex/FolderWatcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../fuzz/AllocationWatch.h"
#include "CodexTestSupport.h"
#include "core/StringUtil.h"
#include "TagFixture.h"

namespace fs = std::filesystem;

namespace {

// Gathers one line per callback. onEntry lets a test act on an entry while it is being reported,
// for example to set its user value.
struct Recorder {
  std::vector<std::string> lines;
  // userValue to give to entries reported added, by name (0: none).
  std::function<void(int32_t, FolderEntry*)> onEntry;
};

// Callback handed to poll, and context must be a Recorder. An entry gives "code name", plus "
// #value" only when hasUserValue is set, as in "5 a #41". A folder gives "code [leaf]", so the
// fixture's folder prints as "0 [watched]". onEntry runs after the line is stored, and only for
// entries.
void Record(FolderWatcher*, int32_t code, void* context, WatchedFolder* folder, FolderEntry* entry) {
  auto* r = static_cast<Recorder*>(context);
  std::string line = std::to_string(code);
  if (entry) {
    line += " " + entry->name;
    if (entry->hasUserValue) line += " #" + std::to_string(entry->userValue);
  } else {
    line += " [" + fs::path(folder->path).filename().string() + "]";
  }
  r->lines.push_back(line);
  if (r->onEntry && entry) r->onEntry(code, entry);
}

// ASSERT_TRUE in a void helper returns from this helper alone, so a failed write is recorded but
// the test goes on.
void Write(const std::string& path, const std::string& text) { ASSERT_TRUE(fixture::WriteFile(path, fixture::Text(text))); }

// Sets access and modification time to one exact second, which gives a file a new time while its
// content and size stay the same.
void SetModifyTime(const std::string& path, time_t seconds) {
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

enum class Mode { Notify, Polling };

// Parameterised fixture. In Polling mode, notifications are turned off in SetUp, before any test
// adds a folder.
class FolderWatcherTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    if (GetParam() == Mode::Polling) watcher.disableNotifications();
    dir = temp.path() + "watched";
    fs::create_directory(dir);
  }
  // Clears the recorder first, so the result holds only what this one poll reported.
  std::vector<std::string> poll() {
    rec.lines.clear();
    watcher.poll(Record, &rec);
    return rec.lines;
  }
  TempFolder temp;
  std::string dir;
  FolderWatcher watcher;
  Recorder rec;
};

using Lines = std::vector<std::string>;

}  // namespace

// Entries come in case-insensitive natural order: "a" before "B", and "file7" before "file10".
// Thumbs.db is expected to be left out. A second poll with nothing changed reports nothing at all.
TEST_P(FolderWatcherTest, ReportExistingGivesTheFolderThenEveryEntryInNaturalOrder) {
  Write(dir + "/B", "1");
  Write(dir + "/a", "2");
  Write(dir + "/file10", "3");
  Write(dir + "/file7", "4");
  Write(dir + "/Thumbs.db", "5");
  watcher.add(dir, nullptr, true);
  EXPECT_EQ(poll(), (Lines{"0 [watched]", "3 a", "3 B", "3 file7", "3 file10"}));
  EXPECT_EQ(poll(), Lines{}) << "nothing changed";
}

// Without reportExisting, "old" enters the snapshot silently. Only the later file is reported,
// under a code 1 line for the folder.
TEST_P(FolderWatcherTest, FolderAddedWithoutReportExistingReportsOnlyLaterChanges) {
  Write(dir + "/old", "1");
  watcher.add(dir, nullptr, false);
  EXPECT_EQ(poll(), Lines{});
  Write(dir + "/new", "2");
  EXPECT_EQ(poll(), (Lines{"1 [watched]", "3 new"}));
}

// A rename has no code of its own. It shows as removal of the old name and addition of the new
// one.
TEST_P(FolderWatcherTest, RenameReportsTheOldNameRemovedThenTheNewAdded) {
  Write(dir + "/a", "1");
  watcher.add(dir, nullptr, true);
  poll();
  fs::rename(dir + "/a", dir + "/c");
  EXPECT_EQ(poll(), (Lines{"1 [watched]", "7 a", "3 c"}));
}

// "abc" becomes "ABC", so the size stays 3 and the time may stay in the same second, yet a change
// is expected. Then b gets only a new time. Both entries keep the values 41 and 42 that were set
// when they were added.
TEST_P(FolderWatcherTest, RewriteWithTheSameLengthIsAChangeThatKeepsTheUserValue) {
  Write(dir + "/a", "abc");
  Write(dir + "/b", "xyz");
  watcher.add(dir, nullptr, true);
  // Set only while the first poll reports the additions and cleared afterwards, so the later "#41"
  // and "#42" are values kept from the add.
  rec.onEntry = [](int32_t code, FolderEntry* e) {
    if (code == FileAdded) {
      e->hasUserValue = true;
      e->userValue = e->name == "a" ? 41 : 42;
    }
  };
  poll();
  rec.onEntry = nullptr;
  Write(dir + "/a", "ABC");  // same length, very likely within the same second
  EXPECT_EQ(poll(), (Lines{"1 [watched]", "5 a #41"}));
  SetModifyTime(dir + "/b", 1000000000);
  EXPECT_EQ(poll(), (Lines{"1 [watched]", "5 b #42"}));
  EXPECT_EQ(poll(), Lines{});
}

// Removing the folder reports each entry removed before the folder's code 2. The vanished folder
// stays watched, and once remade it is reported as 0 with its new entries in order.
TEST_P(FolderWatcherTest, DeletedFolderReportsEveryEntryRemovedThenVanishedAndComesBack) {
  Write(dir + "/a", "1");
  Write(dir + "/b", "2");
  fs::create_directory(dir + "/sub");
  watcher.add(dir, nullptr, true);
  EXPECT_EQ(poll(), (Lines{"0 [watched]", "3 a", "3 b", "4 sub"}));
  fs::remove_all(dir);
  EXPECT_EQ(poll(), (Lines{"7 a", "7 b", "8 sub", "2 [watched]"}));
  EXPECT_EQ(poll(), Lines{});
  fs::create_directory(dir);
  Write(dir + "/c", "3");
  Write(dir + "/a", "4");
  EXPECT_EQ(poll(), (Lines{"0 [watched]", "3 a", "3 c"}));
  Write(dir + "/d", "5");
  EXPECT_EQ(poll(), (Lines{"1 [watched]", "3 d"})) << "the new folder is watched again";
}

// The folder is replaced between two polls, so the new contents are compared with the old snapshot
// under code 1. "gone" is removed, "a" (same text, new file) is changed, and "b" is added, with no
// 2 then 0.
TEST_P(FolderWatcherTest, FolderRemadeBetweenTwoPollsIsComparedWithTheOldSnapshot) {
  Write(dir + "/a", "1");
  Write(dir + "/gone", "2");
  watcher.add(dir, nullptr, true);
  poll();
  fs::remove_all(dir);
  fs::create_directory(dir);
  Write(dir + "/a", "1");
  Write(dir + "/b", "3");
  EXPECT_EQ(poll(), (Lines{"1 [watched]", "7 gone", "5 a", "3 b"})) << "a is another file now";
  Write(dir + "/c", "4");
  EXPECT_EQ(poll(), (Lines{"1 [watched]", "3 c"})) << "the new folder is watched";
}

// Within one poll, removals come first, then changes, then additions. Additions keep name order,
// so file "a" comes before subfolder "c".
TEST_P(FolderWatcherTest, RemovalsComeBeforeChangesBeforeAdditions) {
  Write(dir + "/b", "1");
  Write(dir + "/d", "2");
  watcher.add(dir, nullptr, true);
  poll();
  Write(dir + "/a", "new");
  Write(dir + "/d", "longer");
  fs::remove(dir + "/b");
  fs::create_directory(dir + "/c");
  EXPECT_EQ(poll(), (Lines{"1 [watched]", "7 b", "5 d", "3 a", "4 c"}));
}

// "foo" and "a01" are new entries even though natural order ranks them equal to "Foo" and "a1".
// The last report shows that Foo and a1 kept their own values 1 and 2.
TEST_P(FolderWatcherTest, NamesThatDifferOnlyInCaseOrLeadingZerosStayDistinct) {
  Write(dir + "/Foo", "1");
  Write(dir + "/a1", "2");
  watcher.add(dir, nullptr, true);
  rec.onEntry = [](int32_t code, FolderEntry* e) {
    if (code == FileAdded) {
      e->hasUserValue = true;
      e->userValue = e->name == "Foo" ? 1 : 2;
    }
  };
  poll();
  rec.onEntry = nullptr;
  Write(dir + "/foo", "3");
  Write(dir + "/a01", "4");
  EXPECT_EQ(poll(), (Lines{"1 [watched]", "3 a01", "3 foo"}));
  fs::remove(dir + "/Foo");
  Write(dir + "/a1", "22");
  EXPECT_EQ(poll(), (Lines{"1 [watched]", "7 Foo #1", "5 a1 #2"}));
}

// Folders are reported in the order they were added. A missing folder reports nothing until it
// exists, and then gives a single 0 with no entries.
TEST_P(FolderWatcherTest, FoldersArePolledInTheOrderTheyWereAdded) {
  std::string other = temp.path() + "other";
  fs::create_directory(other);
  Write(other + "/x", "1");
  Write(dir + "/y", "1");
  watcher.add(other, nullptr, true);
  watcher.add(dir, nullptr, true);
  watcher.add(temp.path() + "missing", nullptr, true);
  EXPECT_EQ(poll(), (Lines{"0 [other]", "3 x", "0 [watched]", "3 y"}));
  fs::create_directory(temp.path() + "missing");
  EXPECT_EQ(poll(), (Lines{"0 [missing]"}));
}

// "dir" and "dir/" are two separate watches, and each reports every change on its own.
TEST_P(FolderWatcherTest, SameFolderWatchedTwiceReportsInBoth) {
  watcher.add(dir, nullptr, true);
  watcher.add(dir + "/", nullptr, true);
  EXPECT_EQ(poll(), (Lines{"0 [watched]", "0 [watched]"}));
  Write(dir + "/n", "1");
  EXPECT_EQ(poll(), (Lines{"1 [watched]", "3 n", "1 [watched]", "3 n"}));
}

// rescanAll forces a full listing. Entries that match the snapshot stay silent, while "b",
// rewritten to the same length, still counts as changed.
TEST_P(FolderWatcherTest, RescanAfterAnOverflowReportsOnlyRealDifferences) {
  Write(dir + "/a", "1");
  Write(dir + "/b", "22");
  Write(dir + "/c", "333");
  watcher.add(dir, nullptr, true);
  poll();
  watcher.rescanAll();
  EXPECT_EQ(poll(), Lines{}) << "nothing differs";
  fs::remove(dir + "/a");
  Write(dir + "/b", "xx");
  watcher.rescanAll();
  EXPECT_EQ(poll(), (Lines{"1 [watched]", "7 a", "5 b"}));
}

// After clear no folder remains, so later writes produce no callbacks.
TEST_P(FolderWatcherTest, ClearForgetsEverything) {
  watcher.add(dir, nullptr, true);
  poll();
  watcher.clear();
  Write(dir + "/n", "1");
  EXPECT_EQ(poll(), Lines{});
  EXPECT_TRUE(watcher.folders().empty());
}

// Names each instance after its mode, so a failure shows which way of detecting changes produced
// it.
INSTANTIATE_TEST_SUITE_P(BothModes, FolderWatcherTest, ::testing::Values(Mode::Notify, Mode::Polling),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                           return info.param == Mode::Notify ? std::string("Notify") : std::string("Polling");
                         });

// 300 files give 301 lines: the folder plus each file. A quiet poll must not raise examinations(),
// and rewriting one file must raise it by exactly one, so the changed name is looked at alone.
TEST(FolderWatcherCost, QuietPollListsNothingAndOneChangeExaminesOneName) {
  TempFolder temp;
  std::string dir = temp.path() + "many";
  fs::create_directory(dir);
  for (int i = 0; i < 300; ++i) Write(dir + "/f" + std::to_string(i), "x");
  FolderWatcher watcher;
  Recorder rec;
  watcher.add(dir, nullptr, true);
  watcher.poll(Record, &rec);
  ASSERT_EQ(rec.lines.size(), 301u);
  uint64_t before = watcher.examinations();
  watcher.poll(Record, &rec);
  EXPECT_EQ(watcher.examinations(), before) << "a quiet poll lists no folder";
  Write(dir + "/f150", "yy");
  rec.lines.clear();
  watcher.poll(Record, &rec);
  EXPECT_EQ(rec.lines, (Lines{"1 [many]", "5 f150"}));
  EXPECT_EQ(watcher.examinations(), before + 1) << "only the named entry is looked at";
}

// A local folder holds thousands of tag files, and each entry of the
// snapshot is memory the first poll touches: an entry holds its short name,
// not another copy of its folder's (long) path.
TEST(FolderWatcherCost, SnapshotEntriesHoldTheirNamesNotTheFolderPath) {
  TempFolder temp;
  std::string dir = temp.path() + std::string(200, 'p');
  fs::create_directory(dir);
  constexpr size_t kFiles = 200;
  for (size_t i = 0; i < kFiles; ++i) Write(dir + "/f" + std::to_string(i), "x");
  // Checked before any work is done. Without allocation tracking the test still runs, but the
  // per-entry bound is skipped.
  const bool watched = allocation_watch::available();
  // Counts the files reported, allocating nothing itself.
  static size_t added;
  // A lambda without captures converts to the plain callback pointer, which is why the counter is
  // a static rather than a capture.
  auto count = [](FolderWatcher*, int32_t code, void*, WatchedFolder*, FolderEntry*) {
    if (code == FileAdded) ++added;
  };
  FolderWatcher watcher;
  watcher.add(dir, nullptr, true);
  added = 0;
  watcher.poll(count, nullptr);  // the first poll also makes what a watcher keeps once
  ASSERT_EQ(added, kFiles);
  watcher.clear();
  // Measured after clear, so the growth covers only the second add and poll.
  const size_t before = allocation_watch::held();
  watcher.add(dir, nullptr, true);
  added = 0;
  watcher.poll(count, nullptr);
  // With a 200-character folder name, a copy of the path in each entry would by itself pass the
  // 100-byte allowance beyond sizeof(FolderEntry).
  const size_t grown = allocation_watch::held() - before;
  ASSERT_EQ(added, kFiles);
  ASSERT_EQ(watcher.folders().at(0)->entries.size(), kFiles);
  if (watched) {
    // Per entry: the record, its slot in the snapshot and the allocator's
    // overhead, far less than the 200-byte path.
    EXPECT_LT(grown / kFiles, sizeof(FolderEntry) + 100) << "bytes held per entry";
  }
}

namespace {
// Records the callback, then calls poll on the same watcher from inside it.
void NestedPoll(FolderWatcher* watcher, int32_t code, void* context, WatchedFolder* folder, FolderEntry* entry) {
  Record(watcher, code, context, folder, entry);
  watcher->poll(Record, context);  // ignored while a poll runs
}
}  // namespace

// Only the outer poll's two lines may appear. Any line from the inner poll would lengthen the
// list.
TEST(FolderWatcherCost, PollFromInsideACallbackDoesNothing) {
  TempFolder temp;
  std::string dir = temp.path() + "w";
  fs::create_directory(dir);
  Write(dir + "/a", "1");
  FolderWatcher watcher;
  Recorder rec;
  watcher.add(dir, nullptr, true);
  watcher.poll(NestedPoll, &rec);
  EXPECT_EQ(rec.lines, (Lines{"0 [w]", "3 a"}));
}

// CompareNames is a strict less-than. Natural comparison decides first, and byte order decides
// only when it calls two names equal, so "file7"/"File7" and "a1"/"a01" still get a fixed order.
// All 400 ordered pairs are checked, including each name with itself (expected false), the empty
// name and a non-ASCII byte.
TEST(FolderWatcherOrder, SortKeysFollowTheNaturalOrderThenTheBytes) {
  std::vector<std::string> names = {"file10", "file7", "File7", "file007", "a_b", "aB", "ab", "a1", "a01", "",
                                    "\xC3" "a", "Z", "img2.png", "img10.png", "x9y", "x10", "abc", "ab c", "0", "00"};
  for (const std::string& a : names)
    for (const std::string& b : names) {
      SCOPED_TRACE(a + " | " + b);
      int natural = CompareNatural(a.c_str(), b.c_str());
      bool expected = natural != 0 ? natural < 0 : a < b;
      EXPECT_EQ(FolderWatcher::CompareNames(a, b), expected);
    }
}

// Skips when the inotify queue limit can't be read, or when it is above 60000, which keeps the
// file count bounded. Overflowing the queue must lead to one full listing: examinations rise by
// one, and every file is reported in natural order.
TEST(FolderWatcherCost, OverflowOfTheKernelQueueLeadsToOneFullListing) {
  long queueLimit = 0;
  if (FILE* f = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
    if (std::fscanf(f, "%ld", &queueLimit) != 1) queueLimit = 0;
    std::fclose(f);
  }
  if (queueLimit <= 0 || queueLimit > 60000) GTEST_SKIP() << "queue limit " << queueLimit;
  TempFolder temp;
  std::string dir = temp.path() + "flood";
  fs::create_directory(dir);
  FolderWatcher watcher;
  Recorder rec;
  watcher.add(dir, nullptr, true);
  watcher.poll(Record, &rec);
  ASSERT_EQ(rec.lines, (Lines{"0 [flood]"}));
  // Each new file queues a creation, a modification and a close.
  int files = int(queueLimit / 2) + 100;
  for (int i = 0; i < files; ++i) Write(dir + "/f" + std::to_string(i), "x");
  rec.lines.clear();
  uint64_t before = watcher.examinations();
  watcher.poll(Record, &rec);
  EXPECT_EQ(watcher.examinations(), before + 1) << "one listing, not one look per name";
  ASSERT_EQ(rec.lines.size(), size_t(files) + 1);
  EXPECT_EQ(rec.lines[0], "1 [flood]");
  EXPECT_EQ(rec.lines[1], "3 f0");
  // Natural order puts the highest number last, for example f8291, where byte order would put f999
  // last.
  EXPECT_EQ(rec.lines.back(), "3 f" + std::to_string(files - 1));
  rec.lines.clear();
  watcher.poll(Record, &rec);
  EXPECT_EQ(rec.lines, Lines{}) << "the queue is empty again";
}
