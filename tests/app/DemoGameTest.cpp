// The demo game of tools/make-demo-game holds a tag of every group that has
// an editor or viewer, as `varn-codex list` shows it, and tags as the
// editors read them.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameFolderFixture.h"
#include "codex/TagGroup.h"
#include "models/Geometry.h"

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

// The body bytes of a tag, empty when it cannot be read.
std::vector<uint8_t> BodyOf(Tag* tag) {
  FILE* in = nullptr;
  TagHeader header;
  OpenTag(&in, tag, &header);
  if (!in) return {};
  std::vector<uint8_t> body(header.size);
  const bool read = std::fseek(in, long(header.dataOffset), SEEK_SET) == 0 &&
                    std::fread(body.data(), 1, body.size(), in) == body.size();
  CloseTag(tag);
  return read ? body : std::vector<uint8_t>{};
}

int BigEndian16(const std::vector<uint8_t>& b, size_t at) { return int16_t(b[at] << 8 | b[at + 1]); }
uint32_t BigEndian32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

class DemoGame : public GameFolderTest {
 protected:
  // A new demo game made by tools/make-demo-game; its folder, ending with '/'.
  std::string MakeFullDemoGame() {
    // Named relative to the working folder, as tools/run-varn.sh names it.
    const std::string root = MakeDemoGame();
    EXPECT_EQ(std::system(("cd '" + root + "' && '" VARN_SOURCE_DIR "/tools/make-demo-game' demo '" VARN_DEMO_GAME_TOOL
                           "' >/dev/null")
                              .c_str()),
              0);
    return root + "demo/";
  }
};

TEST_F(DemoGame, ListsATagOfEveryGroupThatHasAnEditor) {
  // The groups with an editor, as start-up registers them (the fixture's
  // RegisterEditors): the built-in table and the structure definitions.
  std::set<std::string> edited;
  for (const TagGroup& group : TagGroupTable)
    if (group.factory) edited.insert(FourCCToText(group.code).text);
  for (const char* code : {"ditl", "scri", "stli", "temp", "text", "mesh", "geom", ".256", "dtex", "soun", "dmap",
                           "bina", "core", "medi"})
    EXPECT_EQ(edited.count(code), 1u) << code << " has no editor";

  const std::string folder = MakeFullDemoGame();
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

TEST_F(DemoGame, TheHutStandsOnTheMapWithItsHeightUp) {
  game = MakeFullDemoGame();
  SetGameFolder(game);
  InitCodex();
  // The hut is 2.6 high on a 2.4 x 2.4 footprint (walls 2 x 2) round the
  // origin: the geometry's up axis is Z, its ground plane X and Y.
  Tag* geometryTag = FindTag(MakeFourCC("geom"), TagIdFromName("Hut"));
  ASSERT_NE(geometryTag, nullptr);
  const std::vector<uint8_t> body = BodyOf(geometryTag);
  Geometry geometry;
  ASSERT_TRUE(geometry.readBytes(body.data(), body.size()));
  const GeometryHeader& h = geometry.header;
  EXPECT_EQ(h.boundsMin[0], -614);
  EXPECT_EQ(h.boundsMax[0], 614);
  EXPECT_EQ(h.boundsMin[1], -614);
  EXPECT_EQ(h.boundsMax[1], 614);
  EXPECT_EQ(h.boundsMin[2], 0);
  EXPECT_EQ(h.boundsMax[2], 1331);
  int highest = 0;
  for (const GeometryVertex& v : geometry.vertices) highest = std::max<int>(highest, v.z);
  EXPECT_EQ(highest, 1331) << "the ridge is the highest point";

  // The model covers the cells under the footprint, x and y from -2 to 1;
  // the walls and floor stand on the four round the origin.
  Tag* modelTag = FindTag(MakeFourCC("mode"), TagIdFromName("Hut"));
  ASSERT_NE(modelTag, nullptr);
  const std::vector<uint8_t> model = BodyOf(modelTag);
  ASSERT_GE(model.size(), 72u);
  const int cellCount = BigEndian16(model, 14);
  const size_t cells = 72 + BigEndian32(model, 40);
  ASSERT_EQ(cellCount, 16);
  ASSERT_LE(cells + 8 * 16, model.size());
  for (int i = 0; i < cellCount; ++i) {
    const size_t at = cells + 8 * size_t(i);
    const int x = BigEndian16(model, at), y = BigEndian16(model, at + 2), flags = BigEndian16(model, at + 4);
    EXPECT_EQ(x, i % 4 - 2) << "cell " << i;
    EXPECT_EQ(y, i / 4 - 2) << "cell " << i;
    EXPECT_EQ(flags, (x == -1 || x == 0) && (y == -1 || y == 0) ? 2 : 0) << "cell " << x << ", " << y;
  }
}

}  // namespace
