// The model import tests' folder, log and tag readers: a local folder in a
// temporary folder, the "Model Import" log lines, and the bodies of the tags
// written read back from their files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagGroup.h"
#include "codex/TagOperations.h"
#include "core/Log.h"
#include "models/ModelImport.h"
#include "tests/models/TestBytes.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kGeom = MakeFourCC("geom"), kColl = MakeFourCC(".256"), kCore = MakeFourCC("core"),
                   kMode = MakeFourCC("mode");

// The "Model Import" lines, as "level: text".
class ImportLog {
 public:
  ImportLog() {
    previous_ = SetLogSink([this](int level, const std::string& channel, const std::string& text) {
      if (channel == kModelImportChannel) lines.push_back(std::to_string(level) + ": " + text);
    });
  }
  ~ImportLog() { SetLogSink(std::move(previous_)); }
  std::vector<std::string> lines;

 private:
  LogSink previous_;
};

// The tag of that group whose header carries the name, or null.
Tag* FindNamed(uint32_t group, const char* name) {
  Tag* tag = FindTag(group, TagIdFromName(name));
  if (!tag) return nullptr;
  TagHeader h;
  GetTagHeader(tag, &h);
  if (std::string(h.name) != name) return nullptr;
  return tag;
}

// The body bytes and header of a tag's file.
std::vector<uint8_t> Body(Tag* tag, TagHeader* header) {
  FILE* in = nullptr;
  OpenTag(&in, tag, header);
  if (!in) return {};
  std::vector<uint8_t> body(header->size);
  std::fseek(in, static_cast<long>(header->dataOffset), SEEK_SET);
  size_t got = std::fread(body.data(), 1, body.size(), in);
  CloseTag(tag);
  body.resize(got);
  return body;
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(U16(b, at)) << 16 | U16(b, at + 2);
}

struct Cell {
  int16_t x, y;
  uint16_t flags;
  bool operator==(const Cell& o) const { return x == o.x && y == o.y && flags == o.flags; }
};

// Cells and vertex flags of a 'mode' body.
void ReadModel(Tag* tag, std::vector<Cell>* cells, std::vector<uint32_t>* vertexFlags, uint32_t* geometryId) {
  TagHeader h;
  std::vector<uint8_t> b = Body(tag, &h);
  ASSERT_GE(b.size(), 72u);
  EXPECT_EQ(h.version, 4);
  *geometryId = U32(b, 4);
  const uint32_t flagCount = U16(b, 10), cellCount = U16(b, 14);
  const uint32_t flagsAt = 72 + U32(b, 16), cellsAt = 72 + U32(b, 40);
  ASSERT_LE(flagsAt + flagCount * 4, b.size());
  ASSERT_LE(cellsAt + cellCount * 8, b.size());
  for (uint32_t i = 0; i < flagCount; ++i) vertexFlags->push_back(U32(b, flagsAt + i * 4));
  for (uint32_t i = 0; i < cellCount; ++i) {
    const size_t at = cellsAt + i * 8;
    cells->push_back(Cell{static_cast<int16_t>(U16(b, at)), static_cast<int16_t>(U16(b, at + 2)), U16(b, at + 4)});
  }
}

class ModelImport : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(::testing::TempDir()) / "model_import";
    fs::remove_all(root);
    fs::create_directories(root / "local");
    fs::create_directories(root / "files" / "images");
    SetLocalFolder((root / "local").string() + "/");
  }
  void TearDown() override {
    DropLocalSources();
    ClearLocalWatcher();
    fs::remove_all(root);
  }
  std::string file(const std::string& name, const std::string& text) {
    fs::path p = root / "files" / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  std::string file(const std::string& name, const Bytes& bytes) {
    return file(name, std::string(bytes.b.begin(), bytes.b.end()));
  }
  fs::path root;
};

// Two TriMeshes with 4 x 1 ARGB32 pixmaps whose alphas are not 255.
const char* kCrate =
    "3DMetafile ( 1 6 Normal tableofcontents0> )\n"
    "TriMesh ( 1 0 0 0 3 0  0 1 2  0 0 0  1 0 0  0 1 0  0 0 0 1 1 0 False )\n"
    "AttributeArray ( 2 0 2 0 0  0 0  1 0  0 1 )\n"
    "PixmapTexture ( 4 1 16 32 ARGB32 BigEndian BigEndian 0x10FF000080FFFFFF20FF0000FF0000FF )\n"
    "TriMesh ( 1 0 0 0 3 0  0 1 2  0 0 0.5  1 0 0.5  0 1 0.5  0 0 0.5 1 1 0.5 False )\n"
    "PixmapTexture ( 4 1 16 32 ARGB32 BigEndian BigEndian 0x000000FF7F00FF00FF00FF00FF00FF00 )\n";

}  // namespace
