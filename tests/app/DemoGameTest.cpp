// The demo game of tools/make-demo-game holds a tag of every group that has
// an editor or viewer, as `varn-codex list` shows it.
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "GameFolderFixture.h"
#include "codex/TagGroup.h"

namespace {

std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
  pclose(p);
  return out;
}

class DemoGame : public GameFolderTest {};

TEST_F(DemoGame, ListsATagOfEveryGroupThatHasAnEditor) {
  // The groups with an editor, as start-up registers them (the fixture's
  // RegisterEditors): the built-in table and the structure definitions.
  std::set<std::string> edited;
  for (const TagGroup& group : TagGroupTable)
    if (group.factory) edited.insert(FourCCToText(group.code).text);
  for (const char* code : {"ditl", "scri", "stli", "temp", "text", "mesh", "geom", ".256", "dtex", "soun", "dmap",
                           "bina", "core", "medi"})
    EXPECT_EQ(edited.count(code), 1u) << code << " has no editor";

  // Named relative to the working folder, as tools/run-varn.sh names it.
  const std::string root = MakeDemoGame(), folder = root + "demo/";
  ASSERT_EQ(std::system(("cd '" + root + "' && '" VARN_SOURCE_DIR "/tools/make-demo-game' demo '" VARN_DEMO_GAME_TOOL
                         "' >/dev/null")
                            .c_str()),
            0);
  const std::string list = Capture("'" VARN_CODEX_TOOL "' list '" + folder + "'");
  // group -> the sources of its tags ("local" or an archive's name).
  std::map<std::string, std::set<std::string>> sources;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    const size_t size = line.rfind('\t');
    ASSERT_NE(size, std::string::npos) << line;
    sources[line.substr(0, 4)].insert(line.substr(size + 1));
  }
  for (const std::string& code : edited) EXPECT_EQ(sources.count(code), 1u) << "no '" << code << "' tag:\n" << list;
  // The archives and the local folder both take part.
  EXPECT_EQ(sources[".256"].count("foundation.vdat"), 1u) << list;
  EXPECT_EQ(sources["temp"].count("local"), 1u) << list;
  EXPECT_EQ(sources["ditl"].count("local"), 1u) << list;
}

}  // namespace
