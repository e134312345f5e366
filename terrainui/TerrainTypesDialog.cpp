/*
 * Shows terrain types in a two-column list, type name and detail texture name, with each row
 * backed by a TerrainTypeRow owned by the dialog. The constructor builds the list, and addRow then
 * appends rows one at a time. Activating a row opens EditDetailMapEntry on that row's entry, and
 * the texture text is recomputed only when the tag id changes. kTerrainTypeDefaults supplies the
 * 16 names with default tag ids, four of them kNoTagId.
 */
#include "terrainui/TerrainTypesDialog.h"

#include <cstring>

#include "codex/CodexIndex.h"
#include "core/StringUtil.h"
#include "terrain/DtexTag.h"
#include "terrainui/ChoiceDialog.h"
#include "toolkit/ListWindow.h"

const TerrainTypeDefault kTerrainTypeDefaults[16] = {
    {"dwarf depth media", MakeFourCC("wate")},
    {"human depth media", MakeFourCC("wate")},
    {"giant depth media", MakeFourCC("wate")},
    {"deeper than giant depth media", MakeFourCC("wate")},
    {"sloped", MakeFourCC("ston")},
    {"steep", MakeFourCC("ston")},
    {"grass", MakeFourCC("gras")},
    {"desert", MakeFourCC("sand")},
    {"rocky", MakeFourCC("dirt")},
    {"marsh", MakeFourCC("gras")},
    {"snow", MakeFourCC("snow")},
    {"forest", MakeFourCC("gras")},
    {"quarrow special", kNoTagId},
    {"unused", kNoTagId},
    {"walking impassible", kNoTagId},
    {"flying impassible", kNoTagId},
};

namespace {

// Cell text of both columns: drop shadow, several lines (0x106).
constexpr int kTextFlags = 0x106;

// The name of the 'dtex' tag of that id, or "<no tag>".
std::string TextureName(uint32_t id) {
  // kNoTagId skips the lookup, so those rows and any id FindTag doesn't know both show "<no tag>".
  Tag* tag = id == kNoTagId ? nullptr : FindTag(kDtexGroup, id);
  if (!tag) return "<no tag>";
  TagHeader header{};
  GetTagHeader(tag, &header);
  return TagHeaderName(header);
}

}  // namespace

TerrainTypesDialog::TerrainTypesDialog() {
  setText("Automatic Detail Texturing");
  list = new ListWindow(kListColumns, kWinVisible | kWinEnabled | kWinThinBorder | kWinDarkBackground, this);
  // Two columns of 224 make the 448-pixel content width set below.
  list->addColumn("Terrain Type", "%s", kColumnString, sizeof(std::string), 224, 0, kTextFlags);
  list->addColumn("Detail Texture", "%s", kColumnString, sizeof(std::string), 224, 0, kTextFlags);
  list->itemActivated.connect(this, &TerrainTypesDialog::onRowActivated);
  setContentSize(448, 320);
  centerInParent();
  // The list was created after the base constructor, so it is sized here to fill the content
  // rectangle.
  onResized();
  list->setFocus();
}

void TerrainTypesDialog::onResized() {
  DialogWindow::onResized();
  // Guards a resize that arrives before the constructor has created the list.
  if (!list) return;
  const Rect content = contentRect();
  list->setBounds(content.left, content.top, content.right - content.left, content.bottom - content.top);
}

void TerrainTypesDialog::addRow(const char* name, uint32_t tagId, const uint8_t colour[3]) {
  auto row = std::make_unique<TerrainTypeRow>();
  row->name = name;
  // Zeroing first leaves every entry field that isn't set below at zero.
  std::memset(&row->entry, 0, sizeof row->entry);
  row->entry.tagId = tagId;
  std::memcpy(row->entry.color, colour, 3);
  CopyStringLimited(row->entry.description, name, sizeof row->entry.description);
  row->textureName = TextureName(tagId);
  // The row pointer goes to the list as item data, which onRowActivated casts back.
  list->addItem(nullptr, 0, 0, row.get(), nullptr);
  // The list holds a raw pointer, so each row sits in its own heap block whose address stays fixed
  // as the vector grows.
  rows.push_back(std::move(row));
}

void TerrainTypesDialog::onRowActivated(ListItem* item) {
  if (!item) return;
  TerrainTypeRow* row = static_cast<TerrainTypeRow*>(item->userData);
  const uint32_t before = row->entry.tagId;
  // Redraws only when the edit was accepted and the tag actually changed.
  if (EditDetailMapEntry(&row->entry) && row->entry.tagId != before) {
    row->textureName = TextureName(row->entry.tagId);
    list->invalidate(false);
  }
}
