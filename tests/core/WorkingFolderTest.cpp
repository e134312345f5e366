/*
 * Tests the working-folder stack. Each pop restores the folder recorded by its matching push,
 * whatever the current folder has become. A failed change still leaves an entry for its pop.
 */
#include "core/WorkingFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "TempTree.h"

namespace {

// Returns an empty string when getcwd fails.
std::string Cwd() {
  char* c = getcwd(nullptr, 0);
  std::string s = c ? c : "";
  std::free(c);
  return s;
}

class WorkingFolderTest : public TempTree {};

TEST_F(WorkingFolderTest, PushesAndPopsRelativeFoldersBackToWhereTheyStarted) {
  folder("a");
  folder("a/b");
  std::string start = Cwd();
  // Drops root's final character so the paths compare equal to getcwd's output, as the later
  // checks against real + "/a/b" require.
  std::string real = root.substr(0, root.size() - 1);
  ASSERT_EQ(PushAndChangeFolder(real), 0);
  size_t base = WorkingFolderDepth();
  ASSERT_EQ(PushAndChangeFolder("a"), 0);  // relative to the folder pushed before
  ASSERT_EQ(PushAndChangeFolder("b"), 0);
  EXPECT_EQ(Cwd(), real + "/a/b");
  PushCurrentFolder();  // the dialog bracket
  ASSERT_EQ(chdir("/"), 0);  // the user browsed elsewhere
  // The chdir to "/" above is undone here: the pop goes back to the folder pushed by
  // PushCurrentFolder.
  EXPECT_EQ(PopFolder(), 0);
  EXPECT_EQ(Cwd(), real + "/a/b");
  EXPECT_EQ(PopFolder(), 0);
  EXPECT_EQ(Cwd(), real + "/a");
  EXPECT_EQ(PopFolder(), 0);
  EXPECT_EQ(Cwd(), real);
  EXPECT_EQ(WorkingFolderDepth(), base);  // back to the entry pushed first
  EXPECT_EQ(PopFolder(), 0);
  EXPECT_EQ(Cwd(), start);
  EXPECT_EQ(WorkingFolderDepth(), 1u);
  EXPECT_EQ(PopFolder(), 0);  // the bottom entry is never popped
  EXPECT_EQ(WorkingFolderDepth(), 1u);
  EXPECT_EQ(Cwd(), start);
}

TEST_F(WorkingFolderTest, FailedChangeStillPairsWithItsPop) {
  std::string start = Cwd();
  size_t depth = WorkingFolderDepth();
  EXPECT_NE(PushAndChangeFolder(path("missing")), 0);
  EXPECT_EQ(Cwd(), start);
  EXPECT_EQ(PopFolder(), 0);
  EXPECT_EQ(Cwd(), start);
  // A stack that was empty before the push-pop pair may be left holding one bottom entry.
  EXPECT_EQ(WorkingFolderDepth(), depth == 0 ? 1u : depth);
}

}  // namespace
