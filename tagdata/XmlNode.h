// A read-only copy of one XML element: its name, its attributes in document
// order and its child elements. The definition files are parsed once and kept
// in this form, so nothing outside the loader depends on the XML library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TiXmlElement;

// Outcome of reading a numeric attribute with "%d" rules.
enum class XmlInt { kAbsent, kOk, kNotANumber, kOutOfRange };

class XmlNode {
 public:
  XmlNode() = default;
  explicit XmlNode(std::string name) : name_(std::move(name)) {}

  // Deep copy of an element and every element below it (text, comments and
  // other node kinds are dropped).
  static std::unique_ptr<XmlNode> copyFrom(const TiXmlElement& element);

  // The element's name (case-sensitive).
  const std::string& name() const { return name_; }

  // The attribute's text, or null when the element has no such attribute.
  const char* attribute(const char* name) const;

  // Reads the attribute as an int32 the way "%d" does: leading white space
  // skipped, an optional sign, then digits up to the first other character.
  // *out is written only for kOk; a value beyond int32 is kOutOfRange.
  XmlInt queryInt(const char* name, int32_t* out) const;

  // Child elements in document order.
  const std::vector<std::unique_ptr<XmlNode>>& children() const { return children_; }

  // Building, for the copy and for tests.
  void setAttribute(const std::string& name, const std::string& value);
  XmlNode& addChild(std::string name);

 private:
  std::string name_;
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::vector<std::unique_ptr<XmlNode>> children_;
};

// Parses text with "%d" rules (see XmlNode::queryInt).
XmlInt ParseXmlInt(const char* text, int32_t* out);
