/*
 * Checks how StructRegistry turns XML struct definitions into measured StructDefinitions: member
 * sizes and offsets, the layout word list, nested runs, attributes kept on members, and refusals
 * with their logged reasons. Most tests parse text with ParseXmlDefinitionText and hand the root
 * to addDefinitions. The last ones load folders through LoadXmlDefinitions and call build(), which
 * reads the globally held roots, so those tests call UnloadXmlDefinitions when they finish.
 * Refusals are observed through a LogRecorder that swaps the log sink and restores it on
 * destruction.
 */
#include "tagdata/StructRegistry.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "tagdata/XmlDefinitions.h"

namespace {

// Adds the definitions of one definition file's text to the registry.
void AddText(StructRegistry& registry, const std::string& text) {
  // ASSERT_NE only returns from this helper, so a parse failure marks the test failed but the
  // caller still goes on to query the registry.
  auto root = ParseXmlDefinitionText(text.data(), text.size());
  ASSERT_NE(root, nullptr) << text;
  registry.addDefinitions(*root);
}

// The loader only accepts definitions under a varnxmlfile root element, so every test body is
// wrapped in one.
std::string File(const std::string& body) { return "<varnxmlfile>" + body + "</varnxmlfile>"; }

// Worked example: short a takes bytes 0-1, two padding bytes fill 2-3, and real b sits at 4-7,
// giving 8 bytes.
const char* kPair =
    "<struct name=\"pair\"><short name=\"a\"/><padding count=\"2\"/><real name=\"b\"/></struct>";

TEST(StructRegistryTest, PairHasTheLayoutOfTheWorkedExample) {
  StructRegistry registry;
  AddText(registry, File(kPair));
  const StructDefinition* pair = registry.find("pair");
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->size(), 8u);
  // The list is the total size followed by one (count, run code) pair per member: short is 1,1,
  // padding of count 2 is 2,4, and real is 1,2.
  EXPECT_EQ(pair->layoutWords(), (std::vector<uint16_t>{8, 1, 1, 2, 4, 1, 2}));
  EXPECT_EQ(pair->findMember("b")->offset, 4u);
}

TEST(StructRegistryTest, ANestedRunEmbedsTheWholeElementLayout) {
  StructRegistry registry;
  AddText(registry, File(std::string(kPair) +
                         "<struct name=\"triple\"><long name=\"n\"/>"
                         "<substruct name=\"p\" struct=\"pair\" count=\"3\"/></struct>"));
  const StructDefinition* triple = registry.find("triple");
  ASSERT_NE(triple, nullptr);
  EXPECT_EQ(triple->size(), 28u);
  // The long adds 1,2 and puts p at offset 4. The run of three pairs is written as count 3 with
  // run word 32, followed by pair's whole layout list. Size is 4 + 3 × 8 = 28.
  EXPECT_EQ(triple->layoutWords(), (std::vector<uint16_t>{28, 1, 2, 3, 32, 8, 1, 1, 2, 4, 1, 2}));
  const StructMember* p = triple->findMember("p");
  EXPECT_EQ(p->offset, 4u);
  EXPECT_EQ(p->elementSize, 8u);
  EXPECT_EQ(p->nested, registry.find("pair"));
  // The member itself keeps run code 0 even though 32 is written for it in the layout list.
  EXPECT_EQ(p->runCode, 0u);
}

TEST(StructRegistryTest, ADefinitionUsedTwiceIsBuiltOnceAndEmbeddedTwice) {
  StructRegistry registry;
  AddText(registry, File(std::string(kPair) +
                         "<struct name=\"two\"><substruct struct=\"pair\"/><byte/>"
                         "<substruct struct=\"pair\" count=\"2\"/></struct>"));
  // pair is built once and both substruct members point at it, so only pair and two are
  // registered.
  EXPECT_EQ(registry.count(), 2u);
  // 8 for one pair, 1 for the byte, and 16 for two pairs gives 25. Each substruct repeats pair's
  // layout list after its 32 run word.
  EXPECT_EQ(registry.find("two")->size(), 25u);
  EXPECT_EQ(registry.find("two")->layoutWords(),
            (std::vector<uint16_t>{25, 1, 32, 8, 1, 1, 2, 4, 1, 2, 1, 0, 2, 32, 8, 1, 1, 2, 4, 1, 2}));
}

// Each row gives the type code, element size, run code and signedness for one member type name.
// Code 8 is absent from the table, and the test checks below that it has no type info.
TEST(StructRegistryTest, EveryMemberTypeHasItsSizeRunCodeAndClass) {
  struct Row {
    const char* name;
    uint32_t code, size;
    uint16_t run;
    bool isUnsigned;
  } rows[] = {
      {"padding", 0, 1, 4, false},        {"real", 2, 4, 2, false},
      {"tag", 3, 4, 2, false},            {"long", 4, 4, 2, false},
      {"ulong", 5, 4, 2, true},           {"long_time", 6, 4, 2, false},
      {"long_world", 7, 4, 2, false},     {"fixed", 9, 4, 2, false},
      {"short", 10, 2, 1, false},         {"word", 11, 2, 1, true},
      {"short_time", 12, 2, 1, false},    {"short_world", 13, 2, 1, false},
      {"short_enum", 14, 2, 1, false},    {"sequence_index", 15, 2, 1, false},
      {"fixed_fraction", 16, 2, 1, true}, {"short_fixed", 17, 2, 1, false},
      {"angular_velocity", 18, 2, 1, false}, {"angle", 19, 2, 1, false},
      {"char", 20, 1, 0, false},          {"byte", 21, 1, 0, true},
      {"byte_enum", 22, 1, 0, false},     {"short_fixed_fraction", 23, 1, 0, true},
      {"color", 24, 2, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StructRegistry registry;
    // Each type is declared with count 4, so the structure's size is four elements, and the layout
    // list is that size followed by the pair 4 and run code.
    AddText(registry, File(std::string("<struct name=\"s\"><") + row.name + " name=\"m\" count=\"4\"/></struct>"));
    const StructDefinition* s = registry.find("s");
    ASSERT_NE(s, nullptr);
    const auto* m = dynamic_cast<const VyrmStructMember*>(s->findMember("m"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type, row.code);
    EXPECT_EQ(m->elementSize, row.size);
    EXPECT_EQ(m->count, 4u);
    EXPECT_EQ(m->runCode, row.run);
    EXPECT_EQ(s->size(), 4 * row.size);
    EXPECT_EQ(s->layoutWords(), (std::vector<uint16_t>{uint16_t(4 * row.size), 4, row.run}));
    EXPECT_EQ(MemberTypeInfoOf(row.code)->isUnsigned, row.isUnsigned);
    // Only the tag type builds a TagMember, and only codes 14 and 22 (short_enum and byte_enum)
    // build an EnumMember.
    EXPECT_EQ(dynamic_cast<const TagMember*>(m) != nullptr, row.code == kMemberTag);
    EXPECT_EQ(dynamic_cast<const EnumMember*>(m) != nullptr, row.code == 14 || row.code == 22);
  }
  EXPECT_EQ(FindMemberType("substruct")->code, kMemberSubstruct);
  EXPECT_EQ(MemberTypeInfoOf(8), nullptr);
  // Type names are matched case-sensitively, so "Short" finds nothing.
  EXPECT_EQ(FindMemberType("Short"), nullptr);
}

TEST(StructRegistryTest, DisplayScalesMatchTheUnitsOfEachType) {
  // Each scale is checked against a raw value whose scaled result is exact. For example, 65536
  // angle units give 360 degrees, and 45 long_time units give 1.5.
  EXPECT_DOUBLE_EQ(FindMemberType("long_time")->displayScale * 45, 1.5);
  EXPECT_DOUBLE_EQ(FindMemberType("short_world")->displayScale, 0.001953125);
  EXPECT_DOUBLE_EQ(FindMemberType("angle")->displayScale, 0.0054931640625);
  EXPECT_DOUBLE_EQ(FindMemberType("angle")->displayScale * 65536, 360.0);
  EXPECT_DOUBLE_EQ(FindMemberType("angular_velocity")->displayScale, 0.164794921875);
  EXPECT_DOUBLE_EQ(FindMemberType("fixed")->displayScale * 98304, 1.5);
  EXPECT_DOUBLE_EQ(FindMemberType("short_fixed")->displayScale * -384, -1.5);
}

// A color member always has count 4, whatever its count attribute says, even an unparsable one.
// The two colors therefore take 2 × 4 × 2 = 16 bytes, and the byte after them sits at offset 16.
TEST(StructRegistryTest, ColorAlwaysHasFourElements) {
  StructRegistry registry;
  AddText(registry, File("<struct name=\"c\"><color name=\"x\" count=\"2\"/>"
                         "<color name=\"y\" count=\"junk\"/><byte name=\"after\"/></struct>"));
  const StructDefinition* c = registry.find("c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->findMember("x")->count, 4u);
  EXPECT_EQ(c->findMember("y")->count, 4u);
  EXPECT_EQ(c->findMember("after")->offset, 16u);
  EXPECT_EQ(c->layoutWords(), (std::vector<uint16_t>{17, 4, 1, 4, 1, 1, 0}));
}

// Both an unknown element and a wrongly-cased "Long" are dropped without becoming members. b
// therefore follows the single byte at offset 1, and the size is 1 + 4.
TEST(StructRegistryTest, UnknownChildrenTakeNoBytes) {
  StructRegistry registry;
  AddText(registry, File("<struct name=\"s\"><byte name=\"a\"/><bogus count=\"9\"/>"
                         "<Long/><long name=\"b\"/></struct>"));
  const StructDefinition* s = registry.find("s");
  ASSERT_EQ(s->members().size(), 2u);
  EXPECT_EQ(s->findMember("b")->offset, 1u);
  EXPECT_EQ(s->size(), 5u);
}

// A count of 0 still creates the member, but it adds no bytes and no (count, run code) pair. The
// list holds only the byte's 1,0 and the short's 1,1, with size 3.
TEST(StructRegistryTest, AMemberWithoutElementsTakesNoBytesAndNoRun) {
  StructRegistry registry;
  AddText(registry, File("<struct name=\"s\"><byte name=\"a\"/><long name=\"none\" count=\"0\"/>"
                         "<short name=\"b\"/></struct>"));
  const StructDefinition* s = registry.find("s");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->findMember("none")->count, 0u);
  EXPECT_EQ(s->findMember("b")->offset, 1u);
  EXPECT_EQ(s->layoutWords(), (std::vector<uint16_t>{3, 1, 0, 1, 1}));
}

// Three structs are given: s, an unnamed one, and a second s. Duplicates are still registered, but
// find and findMember return the first match. The byte x is found, not the short x.
TEST(StructRegistryTest, LookupsByNameFindTheFirstMatch) {
  StructRegistry registry;
  AddText(registry, File("<struct name=\"s\"><byte name=\"x\"/><short name=\"x\"/><long/></struct>"
                         "<struct><long/></struct>"
                         "<struct name=\"s\"><long name=\"x\"/></struct>"));
  EXPECT_EQ(registry.count(), 2u);  // the struct without a name is skipped
  const StructDefinition* s = registry.find("s");
  EXPECT_EQ(s, registry.at(0));
  EXPECT_EQ(s->findMember("x")->elementSize, 1u);
  EXPECT_EQ(s->findMember(nullptr), nullptr);
  EXPECT_EQ(s->findMember("X"), nullptr);
  // contains tests membership in this definition: the x member of the second s is a different
  // object and is not contained.
  EXPECT_TRUE(s->contains(s->findMember("x")));
  EXPECT_FALSE(s->contains(registry.at(1)->findMember("x")));
  EXPECT_FALSE(s->contains(nullptr));
  EXPECT_EQ(registry.find("S"), nullptr);
  EXPECT_EQ(registry.find(nullptr), nullptr);
}

// Parsed attributes are kept on the member. digits defaults to 3 when it is absent or not a
// number. A tag group must be exactly four characters, so "mon" and a missing group both give
// kNoGroup.
TEST(StructRegistryTest, MemberAttributesAreKept) {
  StructRegistry registry;
  AddText(registry, File(
      "<struct name=\"s\"><short name=\"min\"/><short name=\"max\" lower_bound=\"min\"/>"
      "<short name=\"n\"/><real name=\"r\" digits=\"5\"/><real name=\"q\" digits=\"x\"/>"
      "<tag name=\"t\" group=\"mons\"/><tag name=\"c\" group=\".256\"/><tag name=\"bad\" group=\"mon\"/>"
      "<tag name=\"none\"/>"
      "<short_enum name=\"e\"><member text=\"Small\" value=\"0\"/><other/>"
      "<member text=\"Large\" value=\"-1\"/><member text=\"Broken\"/><member text=\"Never\" value=\"2\"/>"
      "</short_enum></struct>"));
  const StructDefinition* s = registry.find("s");
  ASSERT_NE(s, nullptr);
  auto member = [&](const char* name) { return dynamic_cast<const VyrmStructMember*>(s->findMember(name)); };
  EXPECT_EQ(*member("max")->lowerBound, "min");
  EXPECT_FALSE(member("min")->lowerBound.has_value());
  EXPECT_EQ(member("r")->digits, 5);
  EXPECT_EQ(member("q")->digits, 3);
  EXPECT_EQ(member("n")->digits, 3);
  // The four characters of the group text become the 32-bit group code, with the first character
  // in the highest byte.
  EXPECT_EQ(dynamic_cast<const TagMember*>(member("t"))->group, 0x6D6F6E73u);
  EXPECT_EQ(dynamic_cast<const TagMember*>(member("c"))->group, 0x2E323536u);
  EXPECT_EQ(dynamic_cast<const TagMember*>(member("bad"))->group, TagMember::kNoGroup);
  EXPECT_EQ(dynamic_cast<const TagMember*>(member("none"))->group, TagMember::kNoGroup);
  const auto* e = dynamic_cast<const EnumMember*>(member("e"));
  ASSERT_NE(e, nullptr);
  // The unknown other element is passed over. Broken has no value, so reading stops there and
  // Never is not kept.
  ASSERT_EQ(e->entries.size(), 2u);  // the incomplete choice ends the list
  EXPECT_EQ(e->entries[0].name, "Small");
  EXPECT_EQ(e->entries[1].name, "Large");
  EXPECT_EQ(e->entries[1].value, -1);
}

TEST(StructRegistryTest, RuntimeCountIsKeptOnSubstructs) {
  StructRegistry registry;
  AddText(registry, File(std::string(kPair) +
                         "<struct name=\"s\"><short name=\"n\"/>"
                         "<substruct name=\"list\" struct=\"pair\" count=\"4\" runtime_count=\"n\"/></struct>"));
  const auto* list = dynamic_cast<const VyrmStructMember*>(registry.find("s")->findMember("list"));
  EXPECT_EQ(*list->runtimeCount, "n");
  // The runtime_count attribute is only recorded; the size still counts all four elements: 2 + 4 ×
  // 8 = 34.
  EXPECT_EQ(registry.find("s")->size(), 34u);
}

// Each definition that the layout codec could not describe is refused whole,
// with one error line naming the structure and the reason.
TEST(StructRegistryTest, DefinitionsTheCodecCannotDescribeAreRefusedWithAReason) {
  // Each case is a member list placed in a struct named bad, together with the exact error line it
  // should produce.
  struct Case {
    const char* members;
    const char* message;
  } cases[] = {
      {"<long name=\"n\" count=\"-1\"/>",
       "Structure \"bad\" refused: the long member \"n\" has count \"-1\"; a count must be a whole "
       "number from 0 to 65535.\n"},
      {"<byte count=\"65536\"/>",
       "Structure \"bad\" refused: an unnamed byte member has count \"65536\"; a count must be a "
       "whole number from 0 to 65535.\n"},
      {"<byte name=\"b\" count=\"99999999999\"/>",
       "Structure \"bad\" refused: the byte member \"b\" has count \"99999999999\"; a count must be a "
       "whole number from 0 to 65535.\n"},
      {"<short name=\"s\" count=\"many\"/>",
       "Structure \"bad\" refused: the short member \"s\" has count \"many\"; a count must be a whole "
       "number from 0 to 65535.\n"},
      {"<short name=\"s\" count=\"\"/>",
       "Structure \"bad\" refused: the short member \"s\" has count \"\"; a count must be a whole "
       "number from 0 to 65535.\n"},
      {"", "Structure \"bad\" refused: it has no bytes.\n"},
      {"<bogus/><long count=\"0\"/>", "Structure \"bad\" refused: it has no bytes.\n"},
      {"<byte count=\"32768\"/>",
       "Structure \"bad\" refused: it reaches 32768 bytes; a structure must be smaller than 32768 bytes.\n"},
      {"<long count=\"8192\"/>",
       "Structure \"bad\" refused: it reaches 32768 bytes; a structure must be smaller than 32768 bytes.\n"},
      {"<long count=\"65535\"/>",
       "Structure \"bad\" refused: it reaches 262140 bytes; a structure must be smaller than 32768 bytes.\n"},
      {"<byte count=\"32767\"/><byte/>",
       "Structure \"bad\" refused: it reaches 32768 bytes; a structure must be smaller than 32768 bytes.\n"},
      {"<substruct name=\"p\" struct=\"big\" count=\"2\"/>",
       "Structure \"bad\" refused: it reaches 40000 bytes; a structure must be smaller than 32768 bytes.\n"},
      {"<substruct name=\"p\" struct=\"nope\"/>",
       "Structure \"bad\" refused: the substruct member \"p\" names the structure \"nope\", which is "
       "not defined before it.\n"},
      {"<substruct name=\"p\"/>", "Structure \"bad\" refused: the substruct member \"p\" names no structure.\n"},
      {"<substruct name=\"p\" struct=\"bad\"/>",
       "Structure \"bad\" refused: the substruct member \"p\" names the structure \"bad\", which is "
       "not defined before it.\n"},
      {"<substruct struct=\"pair\" count=\"0\"/>",
       "Structure \"bad\" refused: an unnamed substruct member has count 0; a sub-structure needs at "
       "least one element.\n"},
  };
  // Each case runs in a fresh registry. pair, big (20000 bytes) and after surround bad, and the
  // count of 3 shows the refusal skips only bad while later structures still load.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    LogRecorder log;
    StructRegistry registry;
    AddText(registry, File(std::string(kPair) + "<struct name=\"big\"><byte count=\"20000\"/></struct>" +
                           "<struct name=\"bad\">" + c.members + "</struct>" +
                           "<struct name=\"after\"><byte/></struct>"));
    EXPECT_EQ(registry.find("bad"), nullptr);
    EXPECT_NE(registry.find("after"), nullptr);
    EXPECT_EQ(registry.count(), 3u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, kLogError);
    EXPECT_EQ(log.lines[0].channel, "XML Definitions");
    EXPECT_EQ(log.lines[0].text, c.message);
  }
}

// Before the log window exists nothing is installed as the sink, and a
// refusal is written to standard error.
TEST(StructRegistryTest, ARefusalGoesToStandardErrorWhenNoLogSinkIsSet) {
  // Clearing the sink sends log output to standard error in the form "[channel error] text". The
  // previous sink is saved so it can be restored afterwards.
  LogSink previous = SetLogSink(nullptr);
  testing::internal::CaptureStderr();
  StructRegistry registry;
  AddText(registry, File("<struct name=\"bad\"><long count=\"-2\"/></struct>"));
  std::string written = testing::internal::GetCapturedStderr();
  SetLogSink(previous);
  EXPECT_EQ(registry.count(), 0u);
  EXPECT_EQ(written,
            "[XML Definitions error] Structure \"bad\" refused: an unnamed long member has count \"-2\"; "
            "a count must be a whole number from 0 to 65535.\n");
}

// The size limit is strict: 32766 + 1 = 32767 bytes is accepted, while t reaches 65535 bytes and
// is refused with one log line.
TEST(StructRegistryTest, TheLargestAcceptedStructureIs32767Bytes) {
  LogRecorder log;
  StructRegistry registry;
  AddText(registry, File("<struct name=\"s\"><byte count=\"32766\"/><byte/></struct>"
                         "<struct name=\"t\"><long count=\"0\"/><byte count=\"65535\"/></struct>"));
  ASSERT_NE(registry.find("s"), nullptr);
  EXPECT_EQ(registry.find("s")->size(), 32767u);
  EXPECT_EQ(registry.find("t"), nullptr);
  EXPECT_EQ(log.lines.size(), 1u);
}

// Because inner is refused, it is never registered. outer then fails as naming an undefined
// structure, which makes two error lines and an empty registry.
TEST(StructRegistryTest, AStructureNamingARefusedOneIsRefusedToo) {
  LogRecorder log;
  StructRegistry registry;
  AddText(registry, File("<struct name=\"inner\"><long count=\"-3\"/></struct>"
                         "<struct name=\"outer\"><substruct struct=\"inner\"/></struct>"));
  EXPECT_EQ(registry.count(), 0u);
  EXPECT_EQ(log.lines.size(), 2u);
}

// The files load in sorted order, so pair exists before s names it, and s measures 2 × 8 = 16.
// build() appends without clearing, so a second call doubles the count to 4. find keeps returning
// the first s, at index 1.
TEST(StructRegistryTest, BuildTakesTheHeldRootsInLoadOrderAndDoesNotClear) {
  TempFolder folder;
  folder.write("1.xml", File(kPair));
  folder.write("2.xml", File("<struct name=\"s\"><substruct struct=\"pair\" count=\"2\"/></struct>"));
  LoadXmlDefinitions(folder.path().c_str());
  StructRegistry registry;
  registry.build();
  ASSERT_EQ(registry.count(), 2u);
  EXPECT_EQ(registry.find("s")->size(), 16u);
  registry.build();
  EXPECT_EQ(registry.count(), 4u);
  EXPECT_EQ(registry.find("s"), registry.at(1));
  registry.clear();
  EXPECT_EQ(registry.count(), 0u);
  // The loaded roots are global, so they are released here for later tests.
  UnloadXmlDefinitions();
}

}  // namespace

namespace {

// The test fixture 'mons' uses every kind of member the editors handle.
TEST(StructRegistryTest, TheMonsFixtureNestsTwoRunsOfItsEntryStructure) {
  // Loading the fixture folder also collects the structedit layouts that FindStructEditLayout
  // searches below.
  LoadXmlDefinitions(VARN_TEST_FIXTURES);
  StructRegistry registry;
  registry.build();
  const StructDefinition* mons = registry.find("mons");
  ASSERT_NE(mons, nullptr);
  // A 4-byte member and six shorts give 16 bytes. entries holds four 8-byte elements covering
  // 16-47, and main holds one element at 48, giving 56 in total.
  EXPECT_EQ(mons->size(), 56u);
  EXPECT_EQ(mons->layoutWords(),
            (std::vector<uint16_t>{56, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                   4, 32, 8, 1, 2, 1, 1, 2, 4,
                                   1, 32, 8, 1, 2, 1, 1, 2, 4}));
  EXPECT_EQ(mons->findMember("entries")->offset, 16u);
  EXPECT_EQ(mons->findMember("main")->offset, 48u);
  const auto* kind = dynamic_cast<const EnumMember*>(mons->findMember("kind"));
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->entries.size(), 2u);
  const LayoutElement* layout = FindStructEditLayout("mons");
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->children.size(), 8u);
  EXPECT_EQ(layout->children[7].kind, LayoutElement::kStructEdit);
  EXPECT_NE(FindStructEditLayout("entry"), nullptr);
  UnloadXmlDefinitions();
}

}  // namespace

namespace {

// Each s_k holds a byte plus one s_(k-1), so s_k is k + 1 bytes and nests k deep. s32 is the
// deepest accepted, at 33 bytes, and s33 is refused.
TEST(StructRegistryTest, SubstructuresNestAtMost32Deep) {
  std::string text = "<struct name=\"s0\"><byte/></struct>";
  for (int k = 1; k <= 33; ++k)
    text += "<struct name=\"s" + std::to_string(k) + "\"><byte/><substruct name=\"in\" struct=\"s" +
            std::to_string(k - 1) + "\"/></struct>";
  LogRecorder log;
  StructRegistry registry;
  AddText(registry, File(text));
  const StructDefinition* deepest = registry.find("s32");
  ASSERT_NE(deepest, nullptr);
  EXPECT_EQ(deepest->nestingDepth(), 32);
  EXPECT_EQ(deepest->size(), 33u);
  EXPECT_TRUE(deepest->layout().valid());
  EXPECT_EQ(deepest->layout().fileSize(), 33u);
  EXPECT_EQ(registry.find("s33"), nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].text,
            "Structure \"s33\" refused: the substruct member \"in\" nests sub-structures more than 32 deep.\n");
}

// t measures 0 + 3 × 8 + 8 + 0 = 32 bytes, and u measures 2 × 32 = 64. For each accepted
// definition, its layout descriptor must agree with size() and with the length of its layout word
// list.
TEST(StructRegistryTest, EveryAcceptedDescriptorIsValidAndMeasuresTheSize) {
  StructRegistry registry;
  AddText(registry, File(std::string(kPair) +
                         "<struct name=\"t\"><long count=\"0\"/><substruct struct=\"pair\" count=\"3\"/>"
                         "<color/><padding count=\"0\"/></struct>"
                         "<struct name=\"u\"><substruct struct=\"t\" count=\"2\"/><char count=\"0\"/></struct>"));
  ASSERT_EQ(registry.count(), 3u);
  for (uint32_t i = 0; i < registry.count(); ++i) {
    const StructDefinition* d = registry.at(i);
    SCOPED_TRACE(d->name());
    EXPECT_TRUE(d->layout().valid());
    EXPECT_FALSE(d->layout().hasPointerSlots());
    EXPECT_EQ(d->layout().fileSize(), d->size());
    EXPECT_EQ(d->layout().memorySize(), d->size());
    EXPECT_EQ(d->layout().wordCount(), d->layoutWords().size());
  }
}

}  // namespace
