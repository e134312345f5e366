// The bytes of one record of a structure definition, in native byte order:
// owned (the instance holds size zero bytes) or a view of bytes owned by
// someone else (for example one element of a substruct member). Reading and
// writing go through the definition's layout descriptor, at the stream's
// current position.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tagdata/StructMember.h"

class StructDefinition;

class StructInstance {
 public:
  // Owning form: size() zero bytes.
  explicit StructInstance(const StructDefinition& definition);
  // View form over size() bytes at data, which must outlive the instance.
  StructInstance(const StructDefinition& definition, uint8_t* data);

  StructInstance(const StructInstance&) = delete;
  StructInstance& operator=(const StructInstance&) = delete;

  const StructDefinition& definition() const { return *definition_; }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  // The definition's size in bytes.
  uint32_t size() const;

  // Address of the member's first element: data + offset.
  uint8_t* memberAddress(const StructMember& member) { return data_ + member.offset; }
  const uint8_t* memberAddress(const StructMember& member) const { return data_ + member.offset; }

  // The member's first element zero-extended, for element sizes 1, 2 and 4;
  // 0 for other sizes and for a member whose element lies outside the record.
  uint32_t memberValue(const StructMember& member) const;

  // Reads one big-endian record into the bytes: the byte count, or 0 when the
  // stream holds fewer bytes (the bytes are then undefined).
  uint32_t read(FILE* file);

  // Writes the bytes as one big-endian record: the byte count, or 0 when the
  // stream failed. Padding is written as zeros.
  uint32_t write(FILE* file) const;

 private:
  const StructDefinition* definition_;
  std::vector<uint8_t> storage_;
  uint8_t* data_;
};
