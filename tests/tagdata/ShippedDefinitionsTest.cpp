// The definition file shipped in res/: the 'core' and 'medi' groups.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tagdata/StructRegistry.h"
#include "tagdata/XmlDefinitions.h"

namespace {

class ShippedDefinitionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadXmlDefinitions(VARN_RES_DIR);
    registry.build();
  }
  void TearDown() override { UnloadXmlDefinitions(); }
  StructRegistry registry;
};

TEST_F(ShippedDefinitionsTest, OnlyCoreAndMediAreDefined) {
  ASSERT_EQ(registry.count(), 2u);
  EXPECT_EQ(registry.at(0)->name(), "core");
  EXPECT_EQ(registry.at(1)->name(), "medi");
  ASSERT_EQ(StructEditLayoutCount(), 2u);
}

TEST_F(ShippedDefinitionsTest, CoreIs384BytesWithTheCollectionFirstAndZeroedReserve) {
  const StructDefinition* core = registry.find("core");
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->size(), 384u);
  EXPECT_EQ(core->layoutWords(), (std::vector<uint16_t>{384, 1, 2, 166, 1, 48, 4}));
  const auto* collection = dynamic_cast<const TagMember*>(core->findMember("collection"));
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(collection->offset, 0u);
  EXPECT_EQ(collection->group, 0x2E323536u);  // '.256'
}

TEST_F(ShippedDefinitionsTest, MediIs256BytesWithTheWavesAtTheirOffsets) {
  const StructDefinition* medi = registry.find("medi");
  ASSERT_NE(medi, nullptr);
  EXPECT_EQ(medi->size(), 256u);
  EXPECT_EQ(medi->layoutWords(),
            (std::vector<uint16_t>{256, 2, 2, 16, 0, 16, 2, 6, 1, 1, 2, 3, 1, 3, 1, 3, 1, 134, 0}));
  const auto* amplitude = dynamic_cast<const VyrmStructMember*>(medi->findMember("wave_amplitude"));
  const auto* frequency = dynamic_cast<const VyrmStructMember*>(medi->findMember("wave_frequency"));
  ASSERT_NE(amplitude, nullptr);
  ASSERT_NE(frequency, nullptr);
  EXPECT_EQ(amplitude->offset, 104u);
  EXPECT_EQ(amplitude->type, kMemberShortWorld);
  EXPECT_EQ(frequency->offset, 110u);
  EXPECT_EQ(frequency->type, kMemberAngle);
  // Nothing of an unknown area may be zeroed on saving.
  for (const auto& member : medi->members()) {
    SCOPED_TRACE(member->nameOrNull() ? member->nameOrNull() : "(unnamed)");
    EXPECT_NE(dynamic_cast<const VyrmStructMember&>(*member).type, kMemberPadding);
  }
}

// The members of each shipped structure, row by row as the byte layouts of
// the two groups give them: every byte of the body belongs to exactly one
// member, of the given width and signedness. Unknown areas of 'medi' are kept
// as plain arrays, so saving writes back what was read.
TEST_F(ShippedDefinitionsTest, MembersFollowTheGroupsByteLayoutsRowByRow) {
  struct Row {
    uint32_t offset;
    const char* type;
    uint32_t count;
  };
  struct Group {
    const char* name;
    uint32_t size;
    std::vector<Row> rows;
  } groups[] = {
      {"core", 384, {{0, "tag", 1}, {4, "word", 166}, {336, "padding", 48}}},
      {"medi", 256,
       {{0, "ulong", 2}, {8, "byte", 16}, {24, "ulong", 16}, {88, "word", 6}, {100, "ulong", 1},
        {104, "short_world", 3}, {110, "angle", 3}, {116, "word", 3}, {122, "byte", 134}}},
  };
  for (const Group& group : groups) {
    SCOPED_TRACE(group.name);
    const StructDefinition* definition = registry.find(group.name);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->size(), group.size);
    ASSERT_EQ(definition->members().size(), group.rows.size());
    uint32_t next = 0;
    for (size_t i = 0; i < group.rows.size(); ++i) {
      const Row& row = group.rows[i];
      SCOPED_TRACE(row.offset);
      const auto& member = dynamic_cast<const VyrmStructMember&>(*definition->members()[i]);
      EXPECT_EQ(member.offset, row.offset);
      EXPECT_EQ(member.offset, next);
      EXPECT_EQ(member.type, FindMemberType(row.type)->code);
      EXPECT_EQ(member.count, row.count);
      next = member.offset + member.byteSize();
    }
    EXPECT_EQ(next, group.size);
  }
}

// Every item of a shipped layout names a member of its structure and an
// element that exists, and each group has a layout with at least one item.
TEST_F(ShippedDefinitionsTest, EveryLayoutItemNamesAnExistingElement) {
  for (const char* group : {"core", "medi"}) {
    SCOPED_TRACE(group);
    const LayoutElement* layout = FindStructEditLayout(group);
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(layout->caption.has_value());
    const StructDefinition* definition = registry.find(group);
    int items = 0;
    std::function<void(const LayoutElement&)> walk = [&](const LayoutElement& e) {
      if (e.kind == LayoutElement::kItem) {
        ++items;
        ASSERT_TRUE(e.target.has_value());
        const StructMember* member = definition->findMember(e.target->c_str());
        ASSERT_NE(member, nullptr) << *e.target;
        EXPECT_GE(e.index, 0);
        EXPECT_LT(uint32_t(e.index), member->count) << *e.target;
      }
      for (const LayoutElement& child : e.children) walk(child);
    };
    walk(*layout);
    EXPECT_GT(items, 0);
  }
}

}  // namespace
