/*
 * Turns the XML elements of a structure editor layout into a LayoutElement tree. KindOf picks the
 * kind from the element name. ParseLayoutElement reads only the attributes that kind uses, then
 * recurses into the children of structedit, frame and row elements. Absent attributes stay empty,
 * and unrecognised `layout` or `align` values keep the defaults.
 */
#include "tagdata/StructEditLayout.h"

#include <cstring>

#include "tagdata/XmlNode.h"

namespace {

std::optional<std::string> Text(const XmlNode& node, const char* name) {
  const char* value = node.attribute(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

bool IsTrue(const XmlNode& node, const char* name) {
  const char* value = node.attribute(name);
  // Only the exact lowercase text "true" counts; "TRUE", "1" or an empty value give false.
  return value && std::strcmp(value, "true") == 0;
}

LayoutElement::Kind KindOf(const std::string& name) {
  if (name == "structedit") return LayoutElement::kStructEdit;
  if (name == "frame") return LayoutElement::kFrame;
  if (name == "row") return LayoutElement::kRow;
  if (name == "label") return LayoutElement::kLabel;
  if (name == "item") return LayoutElement::kItem;
  return LayoutElement::kOther;
}

void ReadContainer(const XmlNode& node, LayoutElement& out) {
  // A frame never gets a structure name, even if it carries a `struct` attribute.
  if (out.kind == LayoutElement::kStructEdit) out.structName = Text(node, "struct");
  out.caption = Text(node, "caption");
  out.text = Text(node, "text");
  if (const char* layout = node.attribute("layout")) {
    // Any other value, including "vertical" or a misspelling, leaves the default vertical
    // arrangement.
    if (std::strcmp(layout, "horizontal") == 0) out.arrangement = LayoutArrangement::kHorizontal;
    else if (std::strcmp(layout, "table") == 0) out.arrangement = LayoutArrangement::kTable;
  }
  out.stretch = IsTrue(node, "stretch");
  out.alignChildren = IsTrue(node, "alignchildren");
  // Unrecognised alignments keep the left default.
  if (const char* align = node.attribute("align")) {
    if (std::strcmp(align, "right") == 0) out.align = LayoutAlign::kRight;
    else if (std::strcmp(align, "center") == 0) out.align = LayoutAlign::kCenter;
  }
}

void ReadItem(const XmlNode& node, LayoutElement& out) {
  out.target = Text(node, "target");
  int32_t value = 0;
  // Each field is set only on kOk, so a missing or non-numeric index stays 0 and a bad bit leaves
  // no check box.
  if (node.queryInt("index", &value) == XmlInt::kOk) out.index = value;
  if (node.queryInt("bit", &value) == XmlInt::kOk) out.bit = value;
  out.text = Text(node, "text");
  out.textTarget = Text(node, "text_target");
  out.tag = Text(node, "tag");
}

}  // namespace

LayoutElement ParseLayoutElement(const XmlNode& element) {
  LayoutElement out;
  out.elementName = element.name();
  out.kind = KindOf(element.name());
  switch (out.kind) {
    case LayoutElement::kStructEdit:
    case LayoutElement::kFrame:
      ReadContainer(element, out);
      break;
    case LayoutElement::kLabel:
      out.text = Text(element, "text");
      break;
    case LayoutElement::kItem:
      ReadItem(element, out);
      break;
    case LayoutElement::kRow:
    case LayoutElement::kOther:
      break;
  }
  // Labels and items have no children that mean anything.
  if (out.kind != LayoutElement::kLabel && out.kind != LayoutElement::kItem &&
      out.kind != LayoutElement::kOther) {
    out.children.reserve(element.children().size());
    for (const auto& child : element.children()) out.children.push_back(ParseLayoutElement(*child));
  }
  return out;
}
