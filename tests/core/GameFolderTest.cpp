/*
 * Tests how the game folder and its tags, plugins and local subfolders come from the VyrmPath
 * preference set by SetGameFolder. TearDown clears the global pref store, so no test sees
 * another's path.
 */
#include "core/GameFolder.h"

#include <gtest/gtest.h>

#include "TempTree.h"
#include "core/Prefs.h"

namespace {

class GameFolderTest : public TempTree {
 protected:
  void TearDown() override {
    GlobalPrefStore().clear();
    TempTree::TearDown();
  }
};

// The preference keeps the value exactly as given, while GetGameFolder adds a slash only when one
// is missing. With no such subfolders on disk, their names come out lowercase, and a cleared store
// gives an empty game folder.
TEST_F(GameFolderTest, FoldersFollowTheVyrmPathPreference) {
  struct Case {
    const char* vyrmPath;  // null: unset
    std::string game, local;
  };
  // Paths inside the test's own folder, though none of these is ever made.
  const std::string weird = path("we|rd\\*?<>"), vyrm = path("vyrm/"), missing = path("no/such/game");
  const Case cases[] = {
      {weird.c_str(), weird + "/", weird + "/local/"},  // used as given
      {vyrm.c_str(), vyrm, vyrm + "local/"},
      {missing.c_str(), missing + "/", missing + "/local/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vyrmPath);
    SetGameFolder(c.vyrmPath);
    std::string stored;
    EXPECT_TRUE(GetPrefString("VyrmPath", &stored));
    EXPECT_EQ(stored, c.vyrmPath);  // kept as given
    EXPECT_EQ(GetGameFolder(), c.game);
    EXPECT_EQ(GetLocalFolder(), c.local);
    EXPECT_EQ(GetTagsFolder(), c.game + "tags/");
    EXPECT_EQ(GetPluginsFolder(), c.game + "plugins/");
  }
  SetGameFolder(".");
  EXPECT_EQ(GetGameFolder(), "./");
  GlobalPrefStore().clear();
  EXPECT_EQ(GetGameFolder(), "");
}

// Subfolders are used in their on-disk case. Once "local" also exists, the exact-case match is
// returned at once, so the lookup runs on each call.
TEST_F(GameFolderTest, SubFoldersAreFoundWhateverTheirCase) {
  folder("Tags");
  folder("PlugIns");
  folder("LOCAL");
  SetGameFolder(root);
  EXPECT_EQ(GetTagsFolder(), root + "Tags/");
  EXPECT_EQ(GetPluginsFolder(), root + "PlugIns/");
  EXPECT_EQ(GetLocalFolder(), root + "LOCAL/");
  folder("local");
  EXPECT_EQ(GetLocalFolder(), root + "local/");
}

}  // namespace
