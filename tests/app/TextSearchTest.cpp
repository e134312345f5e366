// Text search over the demo game: matches in the local copy and in archive
// copies, case, the first zero byte, and copies that cannot be read whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "GameFolderFixture.h"
#include "app/TextSearch.h"
#include "codex/CodexIndex.h"
#include "codex/TagGroup.h"

namespace {

constexpr uint32_t kText = MakeFourCC("text");
const std::string kHeading = "AllTextSearch|0|List of unique match locations ------------------\n";

class TextSearch : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    InitCodex();
    RecordLog();
  }
  std::vector<std::string> search(const std::string& text, bool ignoreCase) {
    logLines.clear();
    SearchTextTags(text, ignoreCase);
    std::vector<std::string> out;
    for (const std::string& l : logLines)
      if (l.rfind("AllTextSearch|", 0) == 0) out.push_back(l);
    return out;
  }
  static std::string Id(const char* name) {
    std::vector<Tag*> tags;
    ListTags(&tags, true);
    for (Tag* tag : tags) {
      TagHeader h;
      GetTagHeader(tag, &h);
      if (std::string(h.name) == name) return FourCCToText(h.tagId).c_str();
    }
    return "?";
  }
  static std::string Line(const char* group, const char* name, const char* location) {
    return std::string("AllTextSearch|0|") + group + " | " + Id(name) + " | " + name + " | " + location + "\n";
  }
  static std::string Location(const char* location) { return std::string("AllTextSearch|0|") + location + "\n"; }
};

TEST_F(TextSearch, ALocalAndAnArchiveCopyGiveTwoLinesAndEachLocationOnce) {
  // Both copies of "Welcome" begin with the word; the archive copy is the
  // foundation's, which the local one hides from the index.
  const std::vector<std::string> lines = search("WELCOME", true);
  ASSERT_EQ(lines.size(), 5u);
  std::vector<std::string> matches(lines.begin(), lines.begin() + 2);
  std::sort(matches.begin(), matches.end());
  std::vector<std::string> expected = {Line("text", "Welcome", "foundation.vdat"),
                                       Line("text", "Welcome", "local folder")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(matches, expected);
  EXPECT_EQ(lines[2], kHeading);
  EXPECT_EQ(lines[3], Location("foundation.vdat"));
  EXPECT_EQ(lines[4], Location("local folder"));
}

TEST_F(TextSearch, CaseSensitiveSearchesCompareExactBytes) {
  EXPECT_EQ(search("welcome", false), (std::vector<std::string>{kHeading})) << "no match writes the heading only";
  const std::vector<std::string> lines = search("Rules, as", false);
  // Foundation, patch and plugin each hold a copy of "Rules"; every script
  // and string list is searched too ("print" is in both scripts).
  ASSERT_EQ(lines.size(), 3u + 1u + 3u);
  EXPECT_EQ(lines[3], kHeading);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()),
            (std::vector<std::string>{Location("foundation.vdat"), Location("patch.vdat"), Location("plugin.vdat")}));
  const std::vector<std::string> scripts = search("print", false);
  ASSERT_EQ(scripts.size(), 2u + 1u + 2u);
  std::vector<std::string> matches(scripts.begin(), scripts.begin() + 2);
  std::sort(matches.begin(), matches.end());
  EXPECT_EQ(matches, (std::vector<std::string>{Line("scri", "Local Script", "local folder"),
                                               Line("scri", "Start Script", "foundation.vdat")}));
}

TEST_F(TextSearch, NothingAfterTheFirstZeroByteIsFound) {
  ASSERT_NE(SaveLocalTag(kText, kNoTagId, "Zero", std::string("visible part\0hidden part", 24)), nullptr);
  EXPECT_EQ(search("hidden", true), (std::vector<std::string>{kHeading}));
  EXPECT_EQ(search("visible", true), (std::vector<std::string>{Line("text", "Zero", "local folder"), kHeading,
                                                                Location("local folder")}));
}

TEST_F(TextSearch, AnEmptyTextMatchesEverySearchedCopy) {
  // 7 text tags with 10 copies, 2 scripts, 1 string list; 'core' is not searched.
  const std::vector<std::string> lines = search("", true);
  ASSERT_EQ(lines.size(), 13u + 1u + 5u);
  EXPECT_EQ(lines[13], kHeading);
  for (size_t i = 0; i < 13; ++i) EXPECT_EQ(lines[i].find("core |"), std::string::npos) << lines[i];
}

TEST_F(TextSearch, ACopyCutShortOrGoneIsPassedOver) {
  // "An add-on of priority 100.\n" in the add-on archive.
  const std::vector<std::string> whole = {Line("text", "Addon Text", "addon.vdat"), kHeading, Location("addon.vdat")};
  ASSERT_EQ(search("priority", true), whole);
  Tag* tag = FindTagAny(kText, MakeFourCC("AdTe"));
  ASSERT_NE(tag, nullptr);
  std::vector<TagSource*> sources;
  ListTagSources(tag, &sources);
  ASSERT_EQ(sources.size(), 1u);
  const TagHeader entry = sources[0]->header();
  ASSERT_EQ(entry.size, 27u);
  // The archive is cut behind the index's back, inside the body but after
  // the word: the copy holds fewer bytes than its header says.
  ASSERT_EQ(truncate((game + "plugins/addon.vdat").c_str(), off_t(entry.dataOffset) + 22), 0);
  EXPECT_EQ(search("priority", true), (std::vector<std::string>{kHeading}));
  // A local copy whose file has gone cannot be opened: passed over too.
  ASSERT_EQ(search("kept in the local", true).size(), 3u);
  ASSERT_EQ(std::remove((game + "local/text/My Notes").c_str()), 0);
  EXPECT_EQ(search("kept in the local", true), (std::vector<std::string>{kHeading}));
}

TEST_F(TextSearch, TheCommandAsksForTheTextAndHowToCompare) {
  struct Case {
    int button;
    size_t lines;  // on the search channel
  };
  // "Search" ignores case, "Search (case sensitive)" does not, "Cancel" does nothing.
  const Case cases[] = {{0, 5}, {1, 1}, {2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    std::vector<MessageBoxRequest> asked;
    SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
      asked.push_back(r);
      if (r.prompt) *r.prompt = "WELCOME";
      return c.button;
    });
    logLines.clear();
    RunTextSearch();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Input text string to search");
    EXPECT_EQ(asked[0].buttons, (std::vector<std::string>{"Search", "Search (case sensitive)", "Cancel"}));
    EXPECT_EQ(logLines.size(), c.lines);
  }
}

}  // namespace
