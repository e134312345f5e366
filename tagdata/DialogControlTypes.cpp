/*
 * Holds the table of dialog control types and turns a type code into its display name, falling
 * back to the code's own characters when no row matches.
 */
#include "tagdata/DialogControlTypes.h"

#include "codex/TagGroup.h"

// Rows keep the order of the Type choice box, so a row's index is its position there; the
// null-named sentinel row ends every scan.
const DialogControlType DialogControlTypes[kDialogControlTypeCount + 1] = {
    {MakeFourCC("bann"), "Banner"},
    {MakeFourCC("bitm"), "Bitmap"},
    {MakeFourCC("butt"), "Button"},
    {MakeFourCC("edit"), "Editable Text"},
    {MakeFourCC("lste"), "Entrypoint List"},
    {MakeFourCC("cgrf"), "Carnage Graph"},
    {MakeFourCC("ched"), "Carnage Header"},
    {MakeFourCC("cstt"), "Carnage Stats"},
    {MakeFourCC("chat"), "Chat List"},
    {MakeFourCC("chek"), "Checkbox"},
    {MakeFourCC("colr"), "Color Picker"},
    {MakeFourCC("numb"), "Double Arrow"},
    {MakeFourCC("game"), "Game Graphic"},
    {MakeFourCC("gaml"), "Game List"},
    {MakeFourCC("ipop"), "Icon Popup"},
    {MakeFourCC("map_"), "Map Graphic"},
    {MakeFourCC("lstm"), "Map List"},
    {MakeFourCC("popm"), "Map Popup"},
    {MakeFourCC("STAT"), "Monster Status"},
    {MakeFourCC("pass"), "Password Text"},
    {MakeFourCC("plli"), "Player List"},
    {MakeFourCC("pbli"), "Plyer List (Buddy)"},
    {MakeFourCC("poli"), "Player List (Order)"},
    {MakeFourCC("lstp"), "Plugin List"},
    {MakeFourCC("popu"), "Popup"},
    {MakeFourCC("repo"), "Postgame Report"},
    {MakeFourCC("prog"), "Progress Bar"},
    {MakeFourCC("prol"), "Prologue Control"},
    {MakeFourCC("radi"), "Radio Button"},
    {MakeFourCC("room"), "Room Graphic"},
    {MakeFourCC("sacc"), "Statistics Bar"},
    {MakeFourCC("slid"), "Slider Control"},
    {MakeFourCC("snap"), "Snapshot Image"},
    {MakeFourCC("stat"), "Static Text"},
    {MakeFourCC("slst"), "String List"},
    {MakeFourCC("tabc"), "Tab Control"},
    {MakeFourCC("lstg"), "Tag List"},
    {0xFFFFFFFFu, nullptr},
};

std::string DialogControlTypeName(uint32_t code) {
  // Linear scan up to the sentinel; the sentinel's code 0xFFFFFFFF is never matched, so that code
  // also falls through to the Unknown form.
  for (const DialogControlType* t = DialogControlTypes; t->name; ++t)
    if (t->code == code) return t->name;
  // "%.4s": the characters stop at a 0 byte.
  std::string chars;
  // High byte first: 0x41420043 gives 'A', 'B' and then stops at the 0 byte, so the result is
  // Unknown(AB); a code of 0 yields Unknown().
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char((code >> shift) & 0xFF);
    if (c == 0) break;
    chars += c;
  }
  return "Unknown(" + chars + ")";
}
