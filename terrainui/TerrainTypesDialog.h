// TerrainTypesDialog: "Automatic Detail Texturing", the list of the 16
// terrain types with the detail texture each one gets in a detail map made
// from the terrain.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "terrain/DetailMap.h"
#include "toolkit/DialogWindow.h"

class ListWindow;
struct ListItem;

// One row; the list's columns read name and textureName from it.
struct TerrainTypeRow {
  std::string name;
  std::string textureName;  // the 'dtex' tag's name, or "<no tag>"
  DetailMapEntry entry;     // tag id, colour, description = the type's name
};

class TerrainTypesDialog : public DialogWindow {
 public:
  TerrainTypesDialog();
  const char* className() const override { return "TerrainTypesDialog"; }
  void onResized() override;

  // Appends the row of a terrain type with its default texture.
  void addRow(const char* name, uint32_t tagId, const uint8_t colour[3]);
  // A double click or Enter edits the row's entry.
  void onRowActivated(ListItem* item);

  std::vector<std::unique_ptr<TerrainTypeRow>> rows;
  ListWindow* list = nullptr;
};

// The terrain types in vertex-flag order, with their default textures.
struct TerrainTypeDefault {
  const char* name;
  uint32_t tagId;
};
extern const TerrainTypeDefault kTerrainTypeDefaults[16];
