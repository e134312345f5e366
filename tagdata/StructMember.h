// The members of a structure definition. Every member the factory makes is a
// VyrmStructMember, a TagMember (`tag`) or an EnumMember (`short_enum`,
// `byte_enum`). Members are made once when the registry is built and never
// change afterwards; the registry's build sets the layout fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tagdata/MemberType.h"

class StructDefinition;
class XmlNode;

class StructMember {
 public:
  virtual ~StructMember() = default;

  // Reads the member's own attributes from its element; false when an
  // optional part was missing or malformed (the member is used anyway).
  virtual bool parseXml(const XmlNode& element) = 0;

  // The name as a C string, or null for an unnamed member.
  const char* nameOrNull() const { return name ? name->c_str() : nullptr; }

  // Bytes taken by all elements.
  uint32_t byteSize() const { return elementSize * count; }

  std::optional<std::string> name;           // attribute `name`
  uint32_t offset = 0;                       // of the first element in the record
  uint32_t elementSize = 0;                  // bytes per element
  uint32_t count = 0;                        // number of elements
  const StructDefinition* nested = nullptr;  // element definition of a substruct
  uint16_t runCode = 0;                      // layout run code (see MemberRunCode)
};

class VyrmStructMember : public StructMember {
 public:
  // Copies `name`, `lower_bound` and `runtime_count`; always true.
  bool parseXml(const XmlNode& element) override;

  std::optional<std::string> lowerBound;    // attribute `lower_bound`
  std::optional<std::string> runtimeCount;  // attribute `runtime_count`
  MemberType type = kMemberPadding;
  int32_t digits = 3;                       // decimals shown for real values
};

class TagMember : public VyrmStructMember {
 public:
  // The base attributes, then `group`: exactly four characters read
  // big-endian (first character in the high byte); otherwise the group stays
  // kNoGroup and the result is false.
  bool parseXml(const XmlNode& element) override;

  static constexpr uint32_t kNoGroup = 0xFFFFFFFF;
  uint32_t group = kNoGroup;  // tags of this group are offered
};

// One choice of an enumerated member.
struct EnumChoice {
  std::string name;  // shown text (attribute `text`)
  int32_t value;     // stored value (attribute `value`)
};

class EnumMember : public VyrmStructMember {
 public:
  // The base attributes, then one choice per `member` child in document
  // order. A child without `text` or without a numeric `value` ends the list
  // and the result is false.
  bool parseXml(const XmlNode& element) override;

  std::vector<EnumChoice> entries;
};
