/*
 * Checks how definition files are found, loaded, parsed and limited. Files are listed in byte
 * order with system files left out, oversized files and pipes are skipped with a log line, and
 * only top-level struct and structedit elements under the first varnxmlfile root count. Loading
 * replaces the global set of held roots and structedit layouts, which StructRegistry::build and
 * FindStructEditLayout then read. The fixture unloads after each test so that global state does
 * not leak between tests. Parser limits on depth and the count of opening brackets, and %d-style
 * number reading, are covered at the end.
 */
#include "tagdata/XmlDefinitions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestSupport.h"
#include "core/Log.h"
#include "tagdata/StructRegistry.h"

namespace {

class XmlDefinitionsTest : public ::testing::Test {
 protected:
  // The loaded roots and layouts are global, so each test releases them after it runs.
  void TearDown() override { UnloadXmlDefinitions(); }

  // Builds a registry over whatever is loaded now.
  StructRegistry build() {
    // The registry is returned by value, so it holds only what was loaded when this helper was
    // called.
    StructRegistry registry;
    registry.build();
    return registry;
  }
  TempFolder folder;
};

const char* kMonsA =
    "<varnxmlfile><struct name=\"mons\"><long name=\"a\"/></struct></varnxmlfile>";
const char* kMonsB =
    "<varnxmlfile><struct name=\"mons\"><short name=\"b\"/><short name=\"c\"/><short/></struct>"
    "<struct name=\"only_b\"><byte/></struct></varnxmlfile>";

TEST_F(XmlDefinitionsTest, TheFileThatSortsFirstWinsADuplicateStructName) {
  folder.write("b.xml", kMonsB);
  folder.write("a.xml", kMonsA);
  LoadXmlDefinitions(folder.path().c_str());
  // Both files are held, but a.xml sorts first. Its one-long mons (4 bytes) is therefore found
  // first, while b.xml's three-short mons (6 bytes) is still registered at index 1.
  ASSERT_EQ(XmlDefinitionCount(), 2u);
  StructRegistry registry;
  registry.build();
  const StructDefinition* mons = registry.find("mons");
  ASSERT_NE(mons, nullptr);
  EXPECT_EQ(mons->size(), 4u);
  EXPECT_NE(mons->findMember("a"), nullptr);
  EXPECT_EQ(mons->findMember("b"), nullptr);
  // Both are registered in file order; b.xml's own names are still found.
  EXPECT_EQ(registry.count(), 3u);
  EXPECT_EQ(registry.at(1)->size(), 6u);
  EXPECT_NE(registry.find("only_b"), nullptr);
}

TEST_F(XmlDefinitionsTest, PathsAreOrderedByBytesNotByLetterCase) {
  // 'B' (0x42) sorts before 'a' (0x61).
  folder.write("a.xml", kMonsA);
  folder.write("B.xml", kMonsB);
  LoadXmlDefinitions(folder.path().c_str());
  StructRegistry registry;
  registry.build();
  ASSERT_NE(registry.find("mons"), nullptr);
  // Sorting by byte value puts B.xml first, so its 6-byte mons wins.
  EXPECT_EQ(registry.find("mons")->size(), 6u);
}

TEST_F(XmlDefinitionsTest, AWrongRootContributesNothing) {
  folder.write("a.xml", "<otherroot><struct name=\"mons\"><long/></struct>"
                        "<structedit struct=\"mons\"/></otherroot>");
  LoadXmlDefinitions(folder.path().c_str());
  // Neither structs nor structedit layouts are taken from a file whose root is not varnxmlfile.
  EXPECT_EQ(XmlDefinitionCount(), 0u);
  EXPECT_EQ(StructEditLayoutCount(), 0u);
  EXPECT_EQ(build().count(), 0u);
}

TEST_F(XmlDefinitionsTest, TheFirstVarnxmlfileElementOfADocumentIsTheRoot) {
  folder.write("a.xml", "<?xml version=\"1.0\"?><!-- c --><varnxmlfile><struct name=\"one\"><byte/></struct>"
                        "</varnxmlfile><varnxmlfile><struct name=\"two\"><byte/></struct></varnxmlfile>");
  LoadXmlDefinitions(folder.path().c_str());
  // The declaration and comment before the root are passed over. Only the first varnxmlfile
  // element is used, so struct two is never seen.
  ASSERT_EQ(XmlDefinitionCount(), 1u);
  StructRegistry registry = build();
  EXPECT_NE(registry.find("one"), nullptr);
  EXPECT_EQ(registry.find("two"), nullptr);
}

TEST_F(XmlDefinitionsTest, StructAndStructeditBelowAnotherElementAreIgnored) {
  folder.write("a.xml",
               "<varnxmlfile><group><struct name=\"deep\"><long/></struct>"
               "<structedit struct=\"deep\"/></group>"
               "<struct name=\"top\"><long/></struct></varnxmlfile>");
  LoadXmlDefinitions(folder.path().c_str());
  StructRegistry registry = build();
  EXPECT_EQ(registry.count(), 1u);
  EXPECT_EQ(registry.find("deep"), nullptr);
  EXPECT_NE(registry.find("top"), nullptr);
  EXPECT_EQ(StructEditLayoutCount(), 0u);
  EXPECT_EQ(FindStructEditLayout("deep"), nullptr);
}

TEST_F(XmlDefinitionsTest, NonXmlFilesAndFoldersAreSkipped) {
  // Binary data, a text file, an unclosed XML file, an unnamed blob, three pipes and a subfolder
  // surround the one good file.
  folder.write("0.bin", std::string("\x00\x01\xFF\xFEvarnxmlfile\x00", 16));
  folder.write("1.txt", "UseVSync 1\nVyrmPath \".\"\n");
  folder.write("2.xml", "<varnxmlfile><struct name=\"broken\"><long/></struct>");  // not closed
  folder.write("texturepack", std::string(4096, '\xAB'));
  folder.write("z.xml", kMonsA);
  // Pipes are created with mkfifo. Opening one to read would block until a writer appears, so the
  // loader must recognize them and skip them rather than read them.
  ASSERT_EQ(mkfifo(folder.file("3.pipe").c_str(), 0600), 0);  // must not stall the load
  ASSERT_EQ(mkfifo(folder.file("prefs.txt").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(folder.file("4.xml").c_str(), 0600), 0);
  std::filesystem::create_directory(folder.file("sub"));
  std::ofstream(folder.file("sub/a.xml")) << kMonsB;
  std::vector<std::string> lines;
  LogSink previous = SetLogSink([&](int level, const std::string& channel, const std::string& text) {
    lines.push_back(std::to_string(level) + " " + channel + ": " + text);
  });
  LoadXmlDefinitions(folder.path().c_str());
  SetLogSink(previous);
  ASSERT_EQ(XmlDefinitionCount(), 1u);
  StructRegistry registry = build();
  EXPECT_EQ(registry.count(), 1u);
  EXPECT_EQ(registry.find("mons")->size(), 4u);
  // The broken definition file and the pipes are named, as what they are,
  // with the reason; the files that are not named as definitions (font,
  // skin) are not news.
  std::string base = folder.path();
  if (base.back() != '/') base += '/';
  // Only the unclosed XML file and the three pipes are logged. Each line names the role the file
  // would have had, and the other files are skipped without a message.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "1 Definitions: the definition file '" + base +
                           "2.xml' was skipped: it is not well-formed XML with a 'varnxmlfile' element, or nests "
                           "too deep.\n",
                       "1 Definitions: the file '" + base + "3.pipe' was skipped: it is a named pipe.\n",
                       "1 Definitions: the definition file '" + base + "4.xml' was skipped: it is a named pipe.\n",
                       "1 Definitions: the preferences file '" + base + "prefs.txt' was skipped: it is a named pipe.\n"}));
}

TEST_F(XmlDefinitionsTest, FilesBeyondTheSizeLimitAreSkippedUnread) {
  std::string body = kMonsA;
  // A file of exactly kMaxXmlDefinitionFileSize bytes loads, but one byte more and the file is
  // skipped, so only one root is held.
  folder.write("a.xml", body + std::string(kMaxXmlDefinitionFileSize - body.size(), ' '));
  folder.write("b.xml", body + std::string(kMaxXmlDefinitionFileSize - body.size() + 1, ' '));
  LoadXmlDefinitions(folder.path().c_str());
  EXPECT_EQ(XmlDefinitionCount(), 1u);
}

TEST_F(XmlDefinitionsTest, ListingLeavesOutSystemFilesAndSortsByBytes) {
  for (const char* name : {"b.xml", "Thumbs.db", "DESKTOP.INI", ".DS_Store", "A.xml", "a.xml"})
    folder.write(name, "x");
  // Thumbs.db, DESKTOP.INI and .DS_Store are left out. "A.xml" sorts before "a.xml" by byte value.
  // A trailing slash on the folder gives the same paths.
  std::vector<std::string> expected = {folder.file("A.xml"), folder.file("a.xml"), folder.file("b.xml")};
  EXPECT_EQ(ListXmlDefinitionFiles(folder.path()), expected);
  EXPECT_EQ(ListXmlDefinitionFiles(folder.path() + "/"), expected);
}

TEST_F(XmlDefinitionsTest, AMissingFolderLoadsNothingAndEmptiesThePreviousLoad) {
  folder.write("a.xml", kMonsA);
  LoadXmlDefinitions(folder.path().c_str());
  ASSERT_EQ(XmlDefinitionCount(), 1u);
  // A failed load still drops the previous roots, and so does a null path.
  LoadXmlDefinitions(folder.file("missing").c_str());
  EXPECT_EQ(XmlDefinitionCount(), 0u);
  EXPECT_EQ(XmlDefinitionRoot(0), nullptr);
  LoadXmlDefinitions(nullptr);
  EXPECT_EQ(XmlDefinitionCount(), 0u);
}

TEST_F(XmlDefinitionsTest, LayoutsAreFoundByStructNameAndTheFirstFileWins) {
  folder.write("a.xml", "<varnxmlfile><structedit caption=\"no struct\"/>"
                        "<structedit struct=\"mons\" caption=\"from a\"/></varnxmlfile>");
  folder.write("b.xml", "<varnxmlfile><structedit struct=\"mons\" caption=\"from b\"/>"
                        "<structedit struct=\"Mons\" caption=\"other case\"/></varnxmlfile>");
  LoadXmlDefinitions(folder.path().c_str());
  // Every structedit element is collected, including the one without a struct name. Lookup is
  // exact and case-sensitive, and the first file in load order wins for a repeated name.
  ASSERT_EQ(StructEditLayoutCount(), 4u);
  ASSERT_NE(FindStructEditLayout("mons"), nullptr);
  EXPECT_EQ(*FindStructEditLayout("mons")->caption, "from a");
  EXPECT_EQ(*FindStructEditLayout("Mons")->caption, "other case");
  EXPECT_EQ(FindStructEditLayout("mon"), nullptr);
  EXPECT_EQ(FindStructEditLayout(""), nullptr);
  EXPECT_EQ(FindStructEditLayout(nullptr), nullptr);
  // The layout without `struct` is collected but never found.
  EXPECT_FALSE(StructEditLayoutAt(0)->structName.has_value());
  EXPECT_EQ(*StructEditLayoutAt(0)->caption, "no struct");
}

TEST_F(XmlDefinitionsTest, AReloadReplacesTheLayoutsWithoutACollectCall) {
  folder.write("a.xml", "<varnxmlfile><structedit struct=\"mons\" caption=\"first\"/></varnxmlfile>");
  LoadXmlDefinitions(folder.path().c_str());
  ASSERT_NE(FindStructEditLayout("mons"), nullptr);
  folder.write("a.xml", "<varnxmlfile><structedit struct=\"mons\" caption=\"second\"/></varnxmlfile>");
  LoadXmlDefinitions(folder.path().c_str());
  ASSERT_EQ(StructEditLayoutCount(), 1u);
  EXPECT_EQ(*FindStructEditLayout("mons")->caption, "second");
  // Collecting again gives the same list, not a second copy.
  CollectStructEditLayouts();
  EXPECT_EQ(StructEditLayoutCount(), 1u);
}

TEST_F(XmlDefinitionsTest, DeeplyNestedTextIsRefused) {
  auto nested = [](int depth, const std::string& before) {
    std::string text = "<varnxmlfile>" + before;
    // The '/>' inside the attribute value would make a naive scan treat each frame as self-closing
    // and count no depth.
    for (int i = 0; i < depth; ++i) text += "<frame a='/>'>";
    for (int i = 0; i < depth; ++i) text += "</frame>";
    return text + "</varnxmlfile>";
  };
  struct Case {
    const char* what;
    int depth;
    std::string before;
    bool accepted;
  } cases[] = {
      {"at the limit", kMaxXmlDefinitionDepth - 1, "", true},
      {"one beyond", kMaxXmlDefinitionDepth, "", false},
      // Markup whose end a simple scan could misjudge hides nothing.
      {"after a processing instruction without '?>'", 100000, "<?x >", false},
      {"after a declaration with '>' in a value", 100000, "<?xml version='><!--'?>", false},
      {"after a declaration with '</' in a value", 3000, "<?xml version='</a></a>'?>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = nested(c.depth, c.before);
    EXPECT_EQ(ParseXmlDefinitionText(text.data(), text.size()) != nullptr, c.accepted);
  }
}

TEST_F(XmlDefinitionsTest, TextWithTooManyOpeningBracketsIsSkippedUnparsed) {
  std::string body = "<varnxmlfile><struct name=\"s\"><byte/></struct><!--";
  std::string tail = "--></varnxmlfile>";
  // The surrounding markup holds six '<': four in the body and one in the tail. room is chosen so
  // the total opening brackets land exactly on kMaxXmlDefinitionOpens.
  size_t room = kMaxXmlDefinitionOpens - 6;  // six more in the markup around
  std::string fits = body + std::string(room, '<') + tail;
  EXPECT_NE(ParseXmlDefinitionText(fits.data(), fits.size()), nullptr);
  std::string over = body + std::string(room + 1, '<') + tail;
  EXPECT_EQ(ParseXmlDefinitionText(over.data(), over.size()), nullptr);
}

// ParseXmlInt follows %d rules: leading spaces and a sign are allowed, and trailing text is
// ignored, so "0x10" reads as 0. Values beyond int32 are out of range. On any result other than
// kOk the output is left unchanged.
TEST_F(XmlDefinitionsTest, NumbersAreReadWithPercentDRules) {
  struct Case {
    const char* text;
    XmlInt result;
    int32_t value;
  } cases[] = {
      {"12", XmlInt::kOk, 12},          {"  -7", XmlInt::kOk, -7},
      {"+3", XmlInt::kOk, 3},           {"12abc", XmlInt::kOk, 12},
      {"2147483647", XmlInt::kOk, 2147483647},
      {"-2147483648", XmlInt::kOk, -2147483647 - 1},
      {"2147483648", XmlInt::kOutOfRange, 0},
      {"99999999999999999999", XmlInt::kOutOfRange, 0},
      {"many", XmlInt::kNotANumber, 0}, {"", XmlInt::kNotANumber, 0},
      {"- 1", XmlInt::kNotANumber, 0},  {"0x10", XmlInt::kOk, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t value = -99;
    EXPECT_EQ(ParseXmlInt(c.text, &value), c.result);
    EXPECT_EQ(value, c.result == XmlInt::kOk ? c.value : -99);
  }
  int32_t untouched = 5;
  // A null text counts as an absent attribute, not as a bad number, and the output keeps its
  // value.
  EXPECT_EQ(ParseXmlInt(nullptr, &untouched), XmlInt::kAbsent);
  EXPECT_EQ(untouched, 5);
}

}  // namespace
