/*
 * Opens a mesh tag for editing and saves its detail map. Opening reads the mesh, rejects chunk
 * grids over the editor's limits and hands the mesh to the model. It then reads the colour map,
 * which is required, the media, which fall back to default waves, and the detail map, which may be
 * dropped with a warning or a conflict; only after these does it build the chunks. The colour map
 * id kept at open keys both the detail map lookup and the save, and the unreadable name and stamp
 * recorded at open decide what a save asks.
 */
#include "terrain/TerrainDocument.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "codex/CodexIndex.h"
#include "codex/TagOperations.h"
#include "codex/TagReader.h"
#include "codex/TagWriter.h"
#include "core/StringUtil.h"
#include "terrain/ColorMapSource.h"
#include "terrain/DetailMap.h"
#include "terrain/MediaType.h"
#include "terrain/TerrainBytes.h"

namespace {

constexpr uint32_t kCollectionGroup = MakeFourCC(".256");
constexpr uint32_t kMediaGroup = MakeFourCC("medi");

// Default waves of a mesh without media: columns, height, rows.
const float kDefaultAmplitude[3] = {0.1f, 0.1f, 0.2f};
const float kDefaultFrequency[3] = {0.5f, 0.5f, 1.0f};
// A record frequency of 65536 thus comes to one full turn of 2 pi.
constexpr float kFrequencyUnit = 9.58738e-5f;  // 2 pi / 65536

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Output past 1023 characters is cut off by vsnprintf; the attribute lets the compiler check the
// arguments against the format.
std::string Format(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

}  // namespace

TerrainDocument::TerrainDocument() = default;
TerrainDocument::~TerrainDocument() = default;

std::unique_ptr<ColorMapSource> TerrainDocument::takeColorMap() { return std::move(colorMap_); }

// ---- opening -----------------------------------------------------------------------------

TerrainOpenResult TerrainDocument::open(FILE* stream, const TagHeader& header) {
  TerrainOpenResult result;
  auto read = std::make_unique<TerrainMesh>();
  // A mesh that cannot be read ends the open with opened false and an empty error.
  if (!ReadTerrainMesh(*read, stream, header)) return result;
  // Checked before setMesh, so an oversized mesh never reaches the model.
  if (read->header.chunkColumns > kMaxMeshChunkColumns || read->header.chunkRows > kMaxMeshChunkRows) {
    result.error = Format("The mesh has %d x %d chunks; the editor takes at most %d x %d.", read->header.chunkColumns,
                          read->header.chunkRows, kMaxMeshChunkColumns, kMaxMeshChunkRows);
    return result;
  }
  // Kept before the colour map and detail map reads, which look their tags up by it; the media id
  // is taken before read is moved away.
  colorMapId_ = read->header.colorMapId;
  const uint32_t mediaId = read->header.mediaId;
  model_.setMesh(std::move(read));

  // A colour map that cannot be read ends the open without a message; media and detail map are
  // then not read and no chunks are built.
  if (!readColorMap()) return result;
  readMedia(mediaId, &result);
  readDetailMap(&result);
  model_.buildChunks();
  result.opened = true;
  return result;
}

bool TerrainDocument::readColorMap() {
  colorMap_ = std::make_unique<ColorMapSource>();
  TagHeader header{};
  TagReader reader(FindTag(kCollectionGroup, colorMapId_), &header);
  if (!reader.isOpen() || !colorMap_->open(reader.stream(), header)) {
    colorMap_.reset();
    return false;
  }
  colorMapName_ = TagHeaderName(header);
  return true;
}

void TerrainDocument::readMedia(uint32_t mediaId, TerrainOpenResult* result) {
  MediaType media{};
  bool read = false;
  TagHeader header{};
  TagReader reader(FindTag(kMediaGroup, mediaId), &header);
  if (reader.isOpen()) {
    // A tag shorter than one record is not read at all and warns with its size.
    const bool whole = header.size >= kMediaRecordSize;
    read = whole && std::fseek(reader.stream(), static_cast<long>(header.dataOffset), SEEK_SET) == 0 &&
           ReadMediaTypes(&media, reader.stream(), 1) != 0;
    reader.close();
    // Damaged media only cost the animation its true waves.
    if (!read) {
      const std::string name = TagHeaderName(header), id = FourCCToSpacedText(header.tagId).c_str();
      if (!whole)
        result->warnings.push_back(Format(
            "WARNING: the media tag '%s' (%s) holds %u bytes, less than the %u of a media record; the default waves "
            "are used.\n",
            name.c_str(), id.c_str(), static_cast<unsigned>(header.size), static_cast<unsigned>(kMediaRecordSize)));
      else
        result->warnings.push_back(
            Format("WARNING: the media tag '%s' (%s) could not be read; the default waves are used.\n", name.c_str(),
                   id.c_str()));
    }
  }
  float* amplitude = waves_.amplitude;
  float* frequency = waves_.frequency;
  if (read) {
    // The record holds x (columns), y (rows), z (height); the editor keeps
    // columns, height, rows.
    const int order[3] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) {
      amplitude[i] = media.amplitude[order[i]] / 512.0f;
      frequency[i] = media.frequency[order[i]] * kFrequencyUnit;
    }
  } else {
    for (int i = 0; i < 3; ++i) {
      amplitude[i] = kDefaultAmplitude[i];
      frequency[i] = kDefaultFrequency[i];
    }
  }
  // Taken while all three are in grid units; the next line then puts the height back in 1/512
  // units. A record z amplitude of 256 gives 0.5 here and 256 stored; the defaults give a maximum
  // of 0.2 and a stored height of 51.2.
  waves_.maxAmplitude = std::max({amplitude[0], amplitude[1], amplitude[2]});
  amplitude[1] *= 512.0f;
}

void TerrainDocument::readDetailMap(TerrainOpenResult* result) {
  // Reset first, so a mesh whose colour map has no detail map saves against an empty stamp.
  detailMapStamp_ = EntryStamp{};
  // The detail map is looked up by the colour map's id, not the mesh's, so meshes sharing a colour
  // map share it.
  Tag* tag = FindTag(kDetailMapGroup, colorMapId_);
  if (!tag || !model_.mesh()) return;
  auto map = std::make_unique<DetailMap>();
  TagHeader header{};
  TagReader reader(tag, &header);
  if (!reader.isOpen()) return;
  std::vector<uint8_t> body;
  const bool whole = terrain::ReadTagBodyBytes(reader.stream(), header, &body);
  const bool read = whole && map->readBody(body.data(), body.size(), header.version);
  // Taken even when decoding fails, so the save can tell whether the file changed since this open.
  detailMapStamp_ = reader.stamp();
  reader.close();
  if (!read) {
    // The editor opens without it; the file stays as it is until a save
    // that the user agreed to replaces it.
    unreadableDetailMap_ = TagHeaderName(header);
    char why[128];
    if (!whole)
      std::snprintf(why, sizeof why, "its body is shorter than the %u bytes its header gives",
                    static_cast<unsigned>(header.size));
    else if (header.version != 1 && header.version != 2)
      std::snprintf(why, sizeof why, "its version %u is not 1 or 2", static_cast<unsigned>(header.version));
    else
      std::snprintf(why, sizeof why, "its %u bytes do not decode as a version %u detail map",
                    static_cast<unsigned>(body.size()), static_cast<unsigned>(header.version));
    result->warnings.push_back(
        Format("WARNING: the detail map '%s' (%s) could not be read: %s. The mesh opens without a detail map.\n",
               unreadableDetailMap_.c_str(), FourCCToSpacedText(header.tagId).c_str(), why));
    return;
  }
  // On a size mismatch the map is dropped and unreadableDetailMap_ stays empty, so a later save
  // asks only replaceChanged.
  if (!model_.takeDetailMap(*map)) {
    result->conflict =
        Format("WARNING: A the dmap tag %.31s (%s) matches this color map, but its dimensions do not match. If you "
               "edit and save the dmap on this mesh, it will overwrite the existing file, and the meshes which used "
               "that dmap will no longer have working detail textures.",
               header.name, FourCCToSpacedText(header.tagId).c_str());
    return;
  }
  result->detailMap = true;
}

// ---- saving ------------------------------------------------------------------------------

OpResult TerrainDocument::saveDetailMap(const TerrainSaveQuestions& ask) {
  if (!model_.layersAllocated() || !model_.mesh()) return OpResult::Failed(std::string());
  TagHeader header{};
  CopyStringLimited(header.name, colorMapName_.c_str(), sizeof header.name);
  Tag* tag = FindTag(kDetailMapGroup, colorMapId_);
  // Asked only when the tag exists and could not be read at open.
  if (tag && !unreadableDetailMap_.empty()) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "The detail map '%s' could not be read when this mesh was opened. Saving replaces it with the "
                  "detail map being edited here. Overwrite it?",
                  unreadableDetailMap_.c_str());
    if (!ask.overwriteUnreadable(text)) return OpResult::Cancelled();
  }
  std::string why;
  // A missing tag is created under the colour map's id and name; why receives the reason when
  // creation fails.
  if (!tag) tag = CreateTag(kDetailMapGroup, colorMapId_, colorMapName_.c_str(), &header, false, &why);
  if (!tag) return OpResult::Failed("'" + colorMapName_ + "': " + why);
  TagWriter writer;
  if (const OpResult begun = writer.begin(tag, &header); !begun) return begun;
  // Declined: the writer removes what was begun.
  if (!ask.replaceChanged(tag, detailMapStamp_)) return OpResult::Cancelled();
  const std::unique_ptr<DetailMap> map = model_.makeDetailMap();
  const bool written = map && map->write(writer.stream(), &header);
  const OpResult committed = writer.commit(written);
  if (!committed) return committed;
  // Cleared so later saves no longer ask, and the stamp is refreshed so the next replaceChanged
  // compares against this write.
  unreadableDetailMap_.clear();
  detailMapStamp_ = TagLocalFileStamp(tag);
  return OpResult::Done();
}
