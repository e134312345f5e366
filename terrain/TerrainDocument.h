// A map mesh ('mesh' tag) opened for editing: the mesh read with its colour
// map, media and detail map through the Codex, the editing model made from
// them, and the save of the detail map. It never talks to a person: opening
// returns its warnings, saving returns its result, and the questions a save
// may ask are passed in.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codex/FolderWatcher.h"
#include "codex/Tag.h"
#include "core/OpResult.h"
#include "terrain/TerrainEditModel.h"

class ColorMapSource;

// Largest chunk grid the editor takes: the cell codes and fill seeds keep a
// column of the triangle grid (2 x vertex columns) and a row in 16 bits.
constexpr int kMaxMeshChunkColumns = 1024;
constexpr int kMaxMeshChunkRows = 2048;

// The liquid waves of the mesh's media (the defaults without them), in the
// editor's order: columns, height, rows.
struct MeshWaves {
  float amplitude[3] = {};  // the height's in the mesh's 1/512 units
  float frequency[3] = {};
  float maxAmplitude = 0;  // the largest, the height's in grid units
};

// What opening a mesh came to.
struct TerrainOpenResult {
  bool opened = false;
  // Why the mesh cannot be edited; empty for a failure without a message of
  // its own (a mesh or colour map that cannot be read).
  std::string error;
  // Media or a detail map that cannot be read: the mesh opens with the
  // default waves, or without a detail map.
  std::vector<std::string> warnings;
  // A detail map of another size matches the colour map: the mesh opens
  // without it, and saving would overwrite it.
  std::string conflict;
  // A detail map was read and taken by the model.
  bool detailMap = false;
};

// The questions a save may ask; each true lets the save go on.
struct TerrainSaveQuestions {
  // Replacing the detail map that could not be read at open (the text asks).
  std::function<bool(const char* text)> overwriteUnreadable;
  // Replacing a file that is not the one read or last written (its stamp).
  std::function<bool(Tag* tag, const EntryStamp& read)> replaceChanged;
};

class TerrainDocument {
 public:
  TerrainDocument();
  ~TerrainDocument();

  // Reads the mesh body from the stream (at the body, header its tag's),
  // then its colour map, media and detail map, and builds the chunks.
  TerrainOpenResult open(FILE* stream, const TagHeader& header);
  // Writes the model's layers and slots as the colour map's detail map,
  // creating the 'dmap' tag when there is none. Declined questions cancel;
  // a failure's message is the write's reason.
  OpResult saveDetailMap(const TerrainSaveQuestions& ask);

  TerrainEditModel& model() { return model_; }
  const TerrainEditModel& model() const { return model_; }
  // The colour map read at open, for the chunk textures; the caller takes it.
  std::unique_ptr<ColorMapSource> takeColorMap();
  const MeshWaves& waves() const { return waves_; }
  // The colour-map collection's id (the detail map's tag id) and name.
  uint32_t colorMapId() const { return colorMapId_; }
  const std::string& colorMapName() const { return colorMapName_; }
  // Name of the detail map that existed at open but could not be read;
  // empty once a save replaced it (or when there was none).
  const std::string& unreadableDetailMap() const { return unreadableDetailMap_; }

 private:
  bool readColorMap();
  void readMedia(uint32_t mediaId, TerrainOpenResult* result);
  void readDetailMap(TerrainOpenResult* result);

  TerrainEditModel model_;
  std::unique_ptr<ColorMapSource> colorMap_;
  MeshWaves waves_;
  uint32_t colorMapId_ = 0;
  std::string colorMapName_;
  std::string unreadableDetailMap_;
  // The detail map's local file as last read or written here (empty: none).
  EntryStamp detailMapStamp_;
};
