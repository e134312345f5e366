/*
 * Holds the fixed table of known tag groups and the lookups over it: finding a row by code,
 * turning codes into text, deriving the lower-case group folder name, and storing and calling each
 * group's editor factory. Every lookup is a linear scan of the same table rows, so a factory
 * stored by RegisterTagEditor is what CreateTagEditor later finds for that group.
 */
#include "codex/TagGroup.h"

#include "codex/Tag.h"

// Each row starts with no editor factory; RegisterTagEditor fills it in later.
#define G(code, plural, singular) {MakeFourCC(code), plural, singular, nullptr}

TagGroup TagGroupTable[kTagGroupCount] = {
    G("amso", "Ambient Sounds", "Ambient Sound"),
    G("anim", "Model Animations", "Model Animation"),
    G("arti", "Artifacts", "Artifact"),
    G("core", "Collection References", "Collection Reference"),
    G(".256", "Collections", "Collection"),
    G("conn", "Connectors", "Connector"),
    G("ditl", "Dialog String Lists", "Dialog String List"),
    G("dmap", "Detail Maps", "Detail Map"),
    G("dtex", "Detail Textures", "Detail Texture"),
    G("bina", "Dialogs", "Dialog"),
    G("font", "Fonts", "Font"),
    G("form", "Formations", "Formations"),
    G("geom", "Geometries", "Geometry"),
    G("inte", "Interface", "Interface"),
    G("ligh", "Lightning", "Lightning"),
    G("phys", "Local Physics", "Local Physics"),
    G("lpgr", "Local Projectile Groups", "Local Projectile Group"),
    G("medi", "Media Types", "Media Type"),
    G("meef", "Mesh Effect", "Mesh Effect"),
    G("meli", "Mesh Lighting", "Mesh Lighting"),
    G("mesh", "Meshes", "Mesh"),
    G("mode", "Models", "Model"),
    G("mons", "Monsters", "Monster"),
    G("obje", "Objects", "Object"),
    G("obpc", "Observer Constants", "Observer Constants"),
    G("part", "Particle Systems", "Particle Systems"),
    G("pref", "Preferences", "Preferences"),
    G("prel", "Preloaded Data", "Preloaded Data"),
    G("prgr", "Projectile Groups", "Projectile Group"),
    G("proj", "Projectiles", "Projectile"),
    G("reco", "Recordings", "Recording"),
    G("save", "Saved Games", "Save"),
    G("scen", "Scenery", "Scenery"),
    G("scri", "Scripts", "Script"),
    G("soli", "Sound Lists", "Sound List"),
    G("soun", "Sounds", "Sound"),
    G("stli", "String Lists", "String List"),
    G("temp", "Templates", "Template"),
    G("text", "Text", "Text"),
    G("unit", "Units", "Unit"),
    G("wind", "Wind", "Wind"),
    G("txst", "Texture Stacks", "Texture Stack"),
    G("skmd", "Skeletal Models", "Skeletal Model"),
    G("skan", "Skeletal Animation", "Skeletal Animation"),
    G("canm", "Camera Animations", "Camera Animation"),
    G("loli", "Local Lights", "Local Light"),
    G("glli", "Global Lights", "Global Light"),
    G("grsp", "Ground Sprites", "Ground Sprites"),
    G("spri", "Sprite Definitions", "Sprite Definition"),
    G("game", "Game Parameters", "Game Parameters"),
    G("rawd", "Raw Files", "Raw File"),
    G("jpeg", "JPEG Files", "JPEG File"),
    G("quik", "Quicktime/MP3", "Quicktime/MP3"),
};

#undef G

// Linear search in table order; null when no row has the code.
TagGroup* FindTagGroup(uint32_t code) {
  for (TagGroup& row : TagGroupTable)
    if (row.code == code) return &row;
  return nullptr;
}

// The high byte comes first, so the text reads like the literal given to MakeFourCC:
// MakeFourCC("mesh") gives back "mesh".
FourCCText FourCCToText(uint32_t code) {
  FourCCText t;
  t.text[0] = char(code >> 24);
  t.text[1] = char(code >> 16);
  t.text[2] = char(code >> 8);
  t.text[3] = char(code);
  t.text[4] = 0;
  return t;
}

// A code whose low two bytes are zero would end after two characters in FourCCToText; here those
// bytes print as two trailing spaces, so the text always has four characters.
FourCCText FourCCToSpacedText(uint32_t code) {
  FourCCText t = FourCCToText(code);
  for (int i = 0; i < 4; ++i)
    if (t.text[i] == 0) t.text[i] = ' ';
  return t;
}

// Unknown codes share one static buffer, so the next call with an unknown code overwrites text a
// caller may still hold.
const char* TagGroupName(uint32_t code) {
  if (const TagGroup* row = FindTagGroup(code)) return row->pluralName;
  static FourCCText unknown;
  unknown = FourCCToText(code);
  return unknown.text;
}

// Only A to Z are lowered, without regard to the C locale, so bytes above 0x7F pass through
// unchanged.
static char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// A known group gives its plural name lowered with every other character kept, e.g. "Ambient
// Sounds" gives "ambient sounds" and "Meshes" gives "meshes".
std::string GroupFolderName(uint32_t code) {
  std::string name;
  if (const TagGroup* row = FindTagGroup(code)) {
    for (const char* p = row->pluralName; *p; ++p) name += LowerAscii(*p);
    return name;
  }
  // Codes of unknown groups come from archives and may hold any byte.
  FourCCText t = FourCCToText(code);
  // Each byte is mapped on its own: NUL, control bytes, DEL and both slashes become '_', so a code
  // of four zero bytes gives "____".
  for (int i = 0; i < 4; ++i) {
    unsigned char c = uint8_t(t.text[i]);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
      name += '_';
    else
      name += LowerAscii(char(c));
  }
  // The name has exactly four characters here, so name[1] is in range; a leading ".." is replaced
  // so the folder can never be, or begin like, the parent directory.
  if (name[0] == '.' && name[1] == '.') name[0] = name[1] = '_';
  return name;
}

// Nothing is put between the two parts, so folder must already end with '/': "local/" and the mesh
// group give "local/meshes".
void LocalGroupFolder(std::string* out, const std::string& folder, uint32_t code) {
  *out = folder + GroupFolderName(code);
}

// A second registration for a code replaces the first; unknown codes are dropped silently.
void RegisterTagEditor(uint32_t code, TagEditorFactory factory) {
  if (TagGroup* row = FindTagGroup(code)) row->factory = factory;
}

// Null when the tag is null, its group has no row, or no factory was registered for that group.
TagEdit* CreateTagEditor(Tag* tag) {
  if (!tag) return nullptr;
  TagGroup* row = FindTagGroup(tag->group);
  if (!row || !row->factory) return nullptr;
  return row->factory(tag);
}
