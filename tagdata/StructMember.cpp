/*
 * Reads each member class's own attributes from its XML element. The subclasses first call the
 * base parse for name and bounds, then read `group` or the enum choices, and report false on a
 * malformed part.
 */
#include "tagdata/StructMember.h"

#include <cstring>

#include "tagdata/XmlNode.h"

namespace {
std::optional<std::string> Copy(const XmlNode& element, const char* attribute) {
  const char* value = element.attribute(attribute);
  if (!value) return std::nullopt;
  return std::string(value);
}
}  // namespace

bool VyrmStructMember::parseXml(const XmlNode& element) {
  name = Copy(element, "name");
  lowerBound = Copy(element, "lower_bound");
  runtimeCount = Copy(element, "runtime_count");
  return true;
}

bool TagMember::parseXml(const XmlNode& element) {
  VyrmStructMember::parseXml(element);
  const char* code = element.attribute("group");
  if (!code || std::strlen(code) != 4) {
    group = kNoGroup;
    // A missing or wrongly sized code still leaves the base attributes read.
    return false;
  }
  const unsigned char* c = reinterpret_cast<const unsigned char*>(code);
  // Example: "abcd" puts 'a' in the top byte and 'd' in the low byte.
  group = uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | uint32_t(c[3]);
  return true;
}

bool EnumMember::parseXml(const XmlNode& element) {
  VyrmStructMember::parseXml(element);
  for (const auto& child : element.children()) {
    if (child->name() != "member") continue;
    const char* text = child->attribute("text");
    int32_t value = 0;
    // Choices read before the bad child stay in entries.
    if (!text || child->queryInt("value", &value) != XmlInt::kOk) return false;
    entries.push_back({text, value});
  }
  return true;
}
