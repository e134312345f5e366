/*
 * Copies parsed TinyXML elements into XmlNode trees and answers queries on them. copyFrom calls
 * itself once per child element. Attributes are name/value pairs in a vector that is searched
 * linearly. queryInt passes an attribute's text, or null, to ParseXmlInt.
 */
#include "tagdata/XmlNode.h"

#include <cstring>
#include <limits>

#include <tinyxml.h>

XmlInt ParseXmlInt(const char* text, int32_t* out) {
  if (!text) return XmlInt::kAbsent;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  if (*p < '0' || *p > '9') return XmlInt::kNotANumber;
  // Accumulate the magnitude in 64 bits and stop once it cannot fit any more.
  const int64_t limit = negative ? -int64_t(std::numeric_limits<int32_t>::min())
                                 : int64_t(std::numeric_limits<int32_t>::max());
  // Example: "-2147483648" reaches exactly the negative limit 2147483648 and is kOk; "2147483648"
  // exceeds the positive limit 2147483647 and is kOutOfRange.
  int64_t value = 0;
  bool overflow = false;
  // After an overflow the remaining digits are still stepped over but no longer added, so value
  // stays below limit*10+10 and cannot overflow int64.
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (!overflow) {
      value = value * 10 + (*p - '0');
      if (value > limit) overflow = true;
    }
  }
  if (overflow) return XmlInt::kOutOfRange;
  *out = int32_t(negative ? -value : value);
  return XmlInt::kOk;
}

std::unique_ptr<XmlNode> XmlNode::copyFrom(const TiXmlElement& element) {
  auto node = std::make_unique<XmlNode>(element.ValueStr());
  for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
    node->setAttribute(a->NameTStr(), a->ValueStr());
  for (const TiXmlElement* child = element.FirstChildElement(); child;
       child = child->NextSiblingElement())
    node->children_.push_back(copyFrom(*child));
  return node;
}

const char* XmlNode::attribute(const char* name) const {
  if (!name) return nullptr;
  for (const auto& a : attributes_)
    if (a.first == name) return a.second.c_str();
  return nullptr;
}

XmlInt XmlNode::queryInt(const char* name, int32_t* out) const {
  return ParseXmlInt(attribute(name), out);
}

// An existing name has its value replaced in place, so each name is stored at most once and keeps
// its first position.
void XmlNode::setAttribute(const std::string& name, const std::string& value) {
  for (auto& a : attributes_) {
    if (a.first == name) {
      a.second = value;
      return;
    }
  }
  attributes_.emplace_back(name, value);
}

XmlNode& XmlNode::addChild(std::string name) {
  children_.push_back(std::make_unique<XmlNode>(std::move(name)));
  return *children_.back();
}
