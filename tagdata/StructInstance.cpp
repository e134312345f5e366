/*
 * Holds the bytes of one record, either owned in a zeroed buffer of the definition's size or
 * viewed at a caller's address. read and write hand those bytes to the big-endian codec as one
 * record, using the definition's layout.
 */
#include "tagdata/StructInstance.h"

#include <cstring>

#include "core/BigEndianLayout.h"
#include "tagdata/StructDefinition.h"

StructInstance::StructInstance(const StructDefinition& definition)
    : definition_(&definition), storage_(definition.size(), 0), data_(storage_.data()) {}

StructInstance::StructInstance(const StructDefinition& definition, uint8_t* data)
    : definition_(&definition), data_(data) {}

uint32_t StructInstance::size() const { return definition_->size(); }

uint32_t StructInstance::memberValue(const StructMember& member) const {
  const uint32_t width = member.elementSize;
  // Comparing against size minus offset after checking offset avoids unsigned wrap: size 10,
  // offset 8, width 4 gives 4 > 2, so 0.
  if ((width != 1 && width != 2 && width != 4) || member.offset > size() || width > size() - member.offset)
    return 0;
  const uint8_t* p = data_ + member.offset;
  if (width == 1) return p[0];
  if (width == 2) {
    uint16_t v;
    // memcpy reads native-order bytes at any alignment.
    std::memcpy(&v, p, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

uint32_t StructInstance::read(FILE* file) {
  return uint32_t(ReadBigEndianStructs(data_, 1, definition_->layout(), file));
}

uint32_t StructInstance::write(FILE* file) const {
  return uint32_t(WriteBigEndianStructs(data_, 1, definition_->layout(), file));
}
