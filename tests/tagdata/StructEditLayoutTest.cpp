/*
 * Checks ParseLayoutElement, which turns one parsed XML element into a LayoutElement tree: the
 * element name picks the kind, attributes fill optional fields or fall back to defaults, and
 * children are kept in document order. Parse wraps each snippet in a varnxmlfile root, parses it
 * with ParseXmlDefinitionText, expects exactly one child and converts that child.
 */
#include "tagdata/StructEditLayout.h"

#include <gtest/gtest.h>

#include "tagdata/XmlDefinitions.h"

namespace {

LayoutElement Parse(const std::string& structedit) {
  std::string text = "<varnxmlfile>" + structedit + "</varnxmlfile>";
  auto root = ParseXmlDefinitionText(text.data(), text.size());
  EXPECT_NE(root, nullptr);
  EXPECT_EQ(root->children().size(), 1u);
  return ParseLayoutElement(*root->children()[0]);
}

// Absent attributes leave caption and text unset and give a vertical, unstretched, left-aligned
// container without a frame.
TEST(StructEditLayoutTest, ContainerAttributesAreReadWithTheirDefaults) {
  LayoutElement plain = Parse("<structedit struct=\"mons\"/>");
  EXPECT_EQ(plain.kind, LayoutElement::kStructEdit);
  EXPECT_EQ(*plain.structName, "mons");
  EXPECT_FALSE(plain.caption.has_value());
  EXPECT_FALSE(plain.hasFrame());
  EXPECT_EQ(plain.arrangement, LayoutArrangement::kVertical);
  EXPECT_FALSE(plain.stretch);
  EXPECT_FALSE(plain.alignChildren);
  EXPECT_EQ(plain.align, LayoutAlign::kLeft);

  LayoutElement full = Parse(
      "<structedit struct=\"m\" caption=\"Monster\" text=\"\" layout=\"horizontal\" stretch=\"true\" "
      "alignchildren=\"true\" align=\"center\"/>");
  EXPECT_EQ(*full.caption, "Monster");
  EXPECT_TRUE(full.hasFrame());  // an empty text still turns the frame on
  EXPECT_EQ(*full.text, "");
  EXPECT_EQ(full.arrangement, LayoutArrangement::kHorizontal);
  EXPECT_TRUE(full.stretch);
  EXPECT_TRUE(full.alignChildren);
  EXPECT_EQ(full.align, LayoutAlign::kCenter);
}

// Only the exact lowercase keywords are taken; other case, a trailing space, or values such as
// "1", "yes" or "centre" leave the defaults: vertical, left and false. The third row's layout and
// align are themselves the defaults, so that row tests only that "1" is not true.
TEST(StructEditLayoutTest, KeywordsMustMatchExactly) {
  struct Case {
    const char* attributes;
    LayoutArrangement arrangement;
    LayoutAlign align;
    bool stretch;
  } cases[] = {
      {"layout=\"table\" align=\"right\" stretch=\"true\"", LayoutArrangement::kTable, LayoutAlign::kRight, true},
      {"layout=\"Table\" align=\"Right\" stretch=\"TRUE\"", LayoutArrangement::kVertical, LayoutAlign::kLeft, false},
      {"layout=\"vertical\" align=\"left\" stretch=\"1\"", LayoutArrangement::kVertical, LayoutAlign::kLeft, false},
      {"layout=\"horizontal \" align=\"centre\" stretch=\"yes\"", LayoutArrangement::kVertical, LayoutAlign::kLeft, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    LayoutElement e = Parse(std::string("<frame ") + c.attributes + "/>");
    EXPECT_EQ(e.kind, LayoutElement::kFrame);
    EXPECT_EQ(e.arrangement, c.arrangement);
    EXPECT_EQ(e.align, c.align);
    EXPECT_EQ(e.stretch, c.stretch);
  }
}

// index and bit are read as integers. A non-numeric index falls back to 0, while a non-numeric or
// missing bit stays unset, and an item without target has none.
TEST(StructEditLayoutTest, ItemsKeepTheirTargetsAndNumbers) {
  LayoutElement e = Parse(
      "<structedit struct=\"s\">"
      "<item target=\"flags\" index=\"2\" bit=\"5\" text=\"Flying\" name=\"unused\"/>"
      "<item target=\"list\" text_target=\"what\"/>"
      "<item target=\"seq\" tag=\"collection\" index=\"x\" bit=\"y\"/>"
      "<item/>"
      "</structedit>");
  ASSERT_EQ(e.children.size(), 4u);
  const LayoutElement& flags = e.children[0];
  EXPECT_EQ(flags.kind, LayoutElement::kItem);
  EXPECT_EQ(*flags.target, "flags");
  EXPECT_EQ(flags.index, 2);
  EXPECT_EQ(flags.bit, 5);
  EXPECT_EQ(*flags.text, "Flying");
  // Unlike a container's, an item's text does not turn on a frame.
  EXPECT_FALSE(flags.hasFrame());
  EXPECT_EQ(*e.children[1].textTarget, "what");
  EXPECT_FALSE(e.children[1].bit.has_value());
  const LayoutElement& seq = e.children[2];
  EXPECT_EQ(*seq.tag, "collection");
  EXPECT_EQ(seq.index, 0);  // not a number: the default
  EXPECT_FALSE(seq.bit.has_value());
  EXPECT_FALSE(e.children[3].target.has_value());
}

// Frame, row and a nested structedit keep their children, but an unknown element (kept as kOther
// with its name) and a label lose theirs. Attribute entities such as &amp; are decoded.
TEST(StructEditLayoutTest, TheTreeKeepsEveryChildInDocumentOrder) {
  LayoutElement e = Parse(
      "<structedit struct=\"mons\" caption=\"Monster\" text=\"Monster\">"
      "<frame layout=\"horizontal\" text=\"Timing\"><label text=\"Delay\"/><item target=\"delay\"/></frame>"
      "<row><item target=\"x\"/></row>"
      "<unknown><item target=\"y\"/></unknown>"
      "<structedit caption=\"More\" struct=\"ignored\"><item target=\"min\"/></structedit>"
      "<label text=\"a &amp; b\"><item target=\"z\"/></label>"
      "</structedit>");
  ASSERT_EQ(e.children.size(), 5u);
  const LayoutElement& frame = e.children[0];
  EXPECT_EQ(frame.kind, LayoutElement::kFrame);
  EXPECT_EQ(*frame.text, "Timing");
  EXPECT_FALSE(frame.structName.has_value());
  ASSERT_EQ(frame.children.size(), 2u);
  EXPECT_EQ(frame.children[0].kind, LayoutElement::kLabel);
  EXPECT_EQ(*frame.children[0].text, "Delay");
  EXPECT_EQ(frame.children[1].kind, LayoutElement::kItem);
  EXPECT_EQ(e.children[1].kind, LayoutElement::kRow);
  ASSERT_EQ(e.children[1].children.size(), 1u);
  EXPECT_EQ(e.children[2].kind, LayoutElement::kOther);
  EXPECT_EQ(e.children[2].elementName, "unknown");
  EXPECT_TRUE(e.children[2].children.empty());
  const LayoutElement& page = e.children[3];
  EXPECT_EQ(page.kind, LayoutElement::kStructEdit);
  EXPECT_EQ(*page.caption, "More");
  EXPECT_EQ(*page.structName, "ignored");  // kept, but only a top-level layout is found by it
  EXPECT_EQ(*e.children[4].text, "a & b");
  EXPECT_TRUE(e.children[4].children.empty());
}

}  // namespace
