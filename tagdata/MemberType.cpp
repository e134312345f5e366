/*
 * Provides the member-type table and its two lookups, by XML element name and by type code, plus
 * the run code each member adds to its definition's layout.
 */
#include "tagdata/MemberType.h"

#include <cstring>

namespace {
// Display scales, used as shown = stored × scale: a long_time of 90 shows 3, a long_world of 512
// shows 1 and an angle of 16384 shows 90.
constexpr double kTime = 1.0 / 30.0;
constexpr double kWorld = 1.0 / 512.0;             // 0.001953125
constexpr double kFixed = 1.0 / 65536.0;
constexpr double kShortFixed = 1.0 / 256.0;
constexpr double kAngle = 360.0 / 65536.0;         // 0.0054931640625
constexpr double kAngularVelocity = 10800.0 / 65536.0;  // 0.164794921875
}  // namespace

// Rows run in code order, but code 8 has no row, so past code 7 a row's index is not its code;
// both lookups therefore scan instead of indexing.
const MemberTypeInfo kMemberTypeTable[] = {
    {"padding", kMemberPadding, 1, false, 0.0, MemberClass::kPlain},
    {"substruct", kMemberSubstruct, 0, false, 0.0, MemberClass::kPlain},
    {"real", kMemberReal, 4, false, 1.0, MemberClass::kPlain},
    {"tag", kMemberTag, 4, false, 0.0, MemberClass::kTag},
    {"long", kMemberLong, 4, false, 1.0, MemberClass::kPlain},
    {"ulong", kMemberUlong, 4, true, 1.0, MemberClass::kPlain},
    {"long_time", kMemberLongTime, 4, false, kTime, MemberClass::kPlain},
    {"long_world", kMemberLongWorld, 4, false, kWorld, MemberClass::kPlain},
    {"fixed", kMemberFixed, 4, false, kFixed, MemberClass::kPlain},
    {"short", kMemberShort, 2, false, 1.0, MemberClass::kPlain},
    {"word", kMemberWord, 2, true, 1.0, MemberClass::kPlain},
    {"short_time", kMemberShortTime, 2, false, kTime, MemberClass::kPlain},
    {"short_world", kMemberShortWorld, 2, false, kWorld, MemberClass::kPlain},
    {"short_enum", kMemberShortEnum, 2, false, 0.0, MemberClass::kEnum},
    {"sequence_index", kMemberSequenceIndex, 2, false, 0.0, MemberClass::kPlain},
    {"fixed_fraction", kMemberFixedFraction, 2, true, kFixed, MemberClass::kPlain},
    {"short_fixed", kMemberShortFixed, 2, false, kShortFixed, MemberClass::kPlain},
    {"angular_velocity", kMemberAngularVelocity, 2, false, kAngularVelocity, MemberClass::kPlain},
    {"angle", kMemberAngle, 2, false, kAngle, MemberClass::kPlain},
    {"char", kMemberChar, 1, false, 1.0, MemberClass::kPlain},
    {"byte", kMemberByte, 1, true, 1.0, MemberClass::kPlain},
    {"byte_enum", kMemberByteEnum, 1, false, 0.0, MemberClass::kEnum},
    {"short_fixed_fraction", kMemberShortFixedFraction, 1, true, kShortFixed, MemberClass::kPlain},
    {"color", kMemberColor, 2, false, 0.0, MemberClass::kPlain},
    {nullptr, kMemberNone, 0, false, 0.0, MemberClass::kPlain},
};

// Case-sensitive exact match; the sentinel's null name is never compared because the loop stops on
// the sentinel's code first.
const MemberTypeInfo* FindMemberType(const char* name) {
  if (!name) return nullptr;
  for (const MemberTypeInfo* row = kMemberTypeTable; row->code != kMemberNone; ++row)
    if (std::strcmp(row->name, name) == 0) return row;
  return nullptr;
}

// kMemberNone finds no row, because the scan stops at the sentinel, which carries that code.
const MemberTypeInfo* MemberTypeInfoOf(uint32_t code) {
  for (const MemberTypeInfo* row = kMemberTypeTable; row->code != kMemberNone; ++row)
    if (row->code == code) return row;
  return nullptr;
}

uint16_t MemberRunCode(uint32_t type, uint32_t elementSize) {
  if (type == kMemberSubstruct) return 0;
  // Any size other than 4 or 2 maps to 0. Example: padding (size 1) gives 0 + 4 = 4, word gives 1
  // and long gives 2.
  uint16_t code = elementSize == 4 ? 2 : elementSize == 2 ? 1 : 0;
  if (type == kMemberPadding) code += kRunCodeZeroFill;
  return code;
}
