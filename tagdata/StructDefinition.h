// One structure definition: a fixed-size big-endian record described member
// by member, with the layout descriptor through which the codec reads and
// writes it. Definitions are made by the StructRegistry and are read-only
// once it accepted them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/BigEndianLayout.h"
#include "tagdata/StructMember.h"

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

  // The descriptor's words, built by buildLayout on first use and kept.
  const std::vector<uint16_t>& layoutWords() const;

  // The validated descriptor over layoutWords(), for the codec.
  const BigEndianLayout& layout() const;

  // How deeply substructs nest below this record: 0 without substructs.
  // The registry keeps it at most kMaxLayoutDepth, as the codec requires.
  int nestingDepth() const { return depth_; }

  // Building (StructRegistry only): appends a member at the running offset.
  // The caller has checked that the new size stays below kStructSizeLimit
  // and that a nested definition is not too deep.
  void appendMember(std::unique_ptr<StructMember> member);

 private:
  std::string name_;
  uint32_t size_ = 0;
  int depth_ = 0;
  std::vector<std::unique_ptr<StructMember>> members_;
  // Built on first use: descriptors of nested records are copied inline, so
  // a definition's descriptor may be far longer than its member list.
  mutable std::vector<uint16_t> words_;
  mutable BigEndianLayout layout_;
};
