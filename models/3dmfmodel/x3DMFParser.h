// Parser of the 3DMF text subset the model readers accept: it scans the
// token stream for TriMesh, AttributeArray and PixmapTexture objects and
// skips every other token.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "models/3dmfmodel/x3DMFTokenizer.h"

// One TriMesh with the attributes and texture that follow it.
struct x3DMFTriMesh {
  std::vector<int32_t> triangles;  // 3 point indices each, stored (a, c, b)
  std::vector<float> points;       // 3 each
  std::vector<float> triangleNormals;  // 3 each
  std::vector<float> uvs;          // 2 each: (u, 1 - v)
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // RGBA, rows from the top

  uint32_t pointCount() const { return static_cast<uint32_t>(points.size() / 3); }
  uint32_t triangleCount() const { return static_cast<uint32_t>(triangles.size() / 3); }
  uint32_t uvCount() const { return static_cast<uint32_t>(uvs.size() / 2); }
};

// Largest texture side a PixmapTexture may declare.
constexpr int32_t kMax3DMFTextureSide = 8192;

class x3DMFParser {
 public:
  explicit x3DMFParser(x3DMFTokenizer& tokenizer);

  // Parses the whole token stream; false with error set on the first failure.
  bool parse3DMetaFile();
  // Object parsers, each starting at its keyword token.
  bool parseTriMesh();
  bool parseAttributeArray();
  bool parsePixmapTexture();

  // Consumes one token that must equal expected exactly.
  bool expect(const char* file, const char* method, int sourceLine, const char* expected);
  // Consume one token parsed as "%d" / "%lf" (a finite value).
  bool readInt(int32_t* out);
  bool readNumber(float* out);

  // Formats the failure message (cut at 1023 characters); returns false.
  bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

  x3DMFTokenizer& tokenizer;
  std::string error;
  uint32_t remaining = 0;
  std::vector<x3DMFTriMesh> meshes;

 private:
  const x3DMFToken* next();
  const x3DMFToken* peek() const;
  x3DMFTriMesh* current();

  size_t cursor_ = 0;
};
