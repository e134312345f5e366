// The member types of structure definitions: the element name in the XML,
// the type code, the element size, signedness and how the editors show the
// stored value.
#pragma once

#include <cstdint>

enum MemberType : uint32_t {
  kMemberPadding = 0,
  kMemberSubstruct = 1,
  kMemberReal = 2,
  kMemberTag = 3,
  kMemberLong = 4,
  kMemberUlong = 5,
  kMemberLongTime = 6,
  kMemberLongWorld = 7,
  // 8 has no name and is never produced.
  kMemberFixed = 9,
  kMemberShort = 10,
  kMemberWord = 11,
  kMemberShortTime = 12,
  kMemberShortWorld = 13,
  kMemberShortEnum = 14,
  kMemberSequenceIndex = 15,
  kMemberFixedFraction = 16,
  kMemberShortFixed = 17,
  kMemberAngularVelocity = 18,
  kMemberAngle = 19,
  kMemberChar = 20,
  kMemberByte = 21,
  kMemberByteEnum = 22,
  kMemberShortFixedFraction = 23,
  kMemberColor = 24,
  kMemberNone = 0xFFFFFFFF,
};

// Which member class the factory makes for a type.
enum class MemberClass { kPlain, kTag, kEnum };

// One row of the type table.
struct MemberTypeInfo {
  const char* name;      // element name in the XML
  MemberType code;
  uint32_t elementSize;  // bytes per element; 0 for substruct (the nested size)
  bool isUnsigned;       // read zero-extended; every other integer sign-extended
  double displayScale;   // shown value = stored value x scale; 0 = no numeric field
  MemberClass memberClass;
};

// Run codes of the layout codec used by structure members.
constexpr uint16_t kRunCodeZeroFill = 4;  // added to the size code for padding
constexpr uint16_t kRunCodeNested = 32;   // a nested layout follows inline

// The 24 rows in code order; the end is marked by a row with code kMemberNone.
extern const MemberTypeInfo kMemberTypeTable[];

// The row whose name equals `name` exactly, or null.
const MemberTypeInfo* FindMemberType(const char* name);

// The row of a type code, or null for 8, codes beyond 24 and kMemberNone.
const MemberTypeInfo* MemberTypeInfoOf(uint32_t code);

// The run code a member contributes to its definition's layout: 0, 1 or 2 for
// elements of 1, 2 or 4 bytes, plus 4 for padding; 0 for substruct, whose
// layout entry is the nested code instead.
uint16_t MemberRunCode(uint32_t type, uint32_t elementSize);
