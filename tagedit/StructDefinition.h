// One structure definition: a fixed-size big-endian record described member
// by member, with the layout descriptor through which the codec reads and
// writes it. Definitions are made by the StructRegistry and are read-only
// once it accepted them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tagedit/StructMember.h"

// Records are below this size: the layout's size word holds 15 bits.
constexpr uint32_t kStructSizeLimit = 32768;
// Most elements one member may have: a layout run count is 16 bits.
constexpr uint32_t kMaxMemberCount = 65535;

class StructDefinition {
 public:
  explicit StructDefinition(std::string name) : name_(std::move(name)) {}

  // The definition's name (attribute `name`).
  const std::string& name() const { return name_; }

  // Size of one record in bytes: the sum of the members' byte sizes.
  uint32_t size() const { return size_; }

  // Members in storage order.
  const std::vector<std::unique_ptr<StructMember>>& members() const { return members_; }

  // The first member whose name equals `name` byte for byte; unnamed members
  // are skipped; null for a null name or no match.
  const StructMember* findMember(const char* name) const;

  // True when the member is one of this definition's own (by identity).
  bool contains(const StructMember* member) const;

  // Appends this definition's layout descriptor to out: the size word, then
  // per member its count and run code, or for a substruct its count, the
  // nested code and the element definition's whole descriptor inline. A
  // member with no elements adds no run.
  void buildLayout(std::vector<uint16_t>& out) const;

  // The descriptor built by buildLayout, kept since the registry accepted the
  // definition.
  const std::vector<uint16_t>& layout() const { return layout_; }

  // Building (StructRegistry only): appends a member at the running offset.
  // The caller has checked that the new size stays below kStructSizeLimit.
  void appendMember(std::unique_ptr<StructMember> member);
  // Building: stores the descriptor once the definition is complete.
  void setLayout(std::vector<uint16_t> layout) { layout_ = std::move(layout); }

 private:
  std::string name_;
  uint32_t size_ = 0;
  std::vector<std::unique_ptr<StructMember>> members_;
  std::vector<uint16_t> layout_;
};
