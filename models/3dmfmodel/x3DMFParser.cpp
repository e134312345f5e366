/*
 * Recursive-descent parser over the token list of x3DMFTokenizer, where a cursor and a remaining
 * count walk the tokens and each parse method consumes one parenthesised block. parse3DMetaFile
 * dispatches on TriMesh, AttributeArray and PixmapTexture and skips every other token. A TriMesh
 * appends a new mesh, and the attribute and texture blocks fill the latest mesh, so they must
 * follow one. On failure the methods return false with error set, most messages naming a line.
 */
#include "models/3dmfmodel/x3DMFParser.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <stdlib.h>

namespace {

// Passed with __LINE__ to expect, so that a mismatch names the parser method and the source line
// that wanted the token.
constexpr const char* kSourceFile = "x3DMFParser.cpp";

// Value of one hex digit as the format's writers use them: upper case only;
// anything else counts from 'A' (so lower case does not decode as such).
// Computed modulo 256 as the 8-bit result it lands in.
unsigned HexDigit(char c) {
  const unsigned u = static_cast<unsigned char>(c);
  // For example, 'F' gives 15 and '9' gives 9, while 'a' gives 42.
  return u < 'A' ? u - '0' : u - 'A' + 10;
}

// strtod in the "C" locale, whatever the process's locale is.
double ParseDouble(const char* text, char** end) {
  // Created once on the first call; if newlocale fails, plain strtod is used under the current
  // locale.
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c ? strtod_l(text, end, c) : std::strtod(text, end);
}

// For example, "7F" gives 7 * 16 + 15 = 127.
uint8_t HexByte(const char* two) { return static_cast<uint8_t>((HexDigit(two[0]) << 4) + HexDigit(two[1])); }

}  // namespace

x3DMFParser::x3DMFParser(x3DMFTokenizer& t)
    : tokenizer(t), remaining(static_cast<uint32_t>(t.tokens.size())) {}

const x3DMFToken* x3DMFParser::peek() const {
  // Null at the end of input; peek does not advance.
  return remaining ? &tokenizer.tokens[cursor_] : nullptr;
}

const x3DMFToken* x3DMFParser::next() {
  if (!remaining) return nullptr;
  // remaining and cursor_ move together, so remaining counts the tokens from cursor_ onward.
  --remaining;
  return &tokenizer.tokens[cursor_++];
}

x3DMFTriMesh* x3DMFParser::current() { return meshes.empty() ? nullptr : &meshes.back(); }

bool x3DMFParser::fail(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // Messages longer than the buffer are cut to 1023 characters, and the false result lets callers
  // write return fail(...).
  error = buffer;
  return false;
}

bool x3DMFParser::expect(const char* file, const char* method, int sourceLine, const char* expected) {
  const x3DMFToken* t = next();
  // A mismatched token is still consumed.
  if (!t) return fail("unexpected EOF; expected '%s'", expected);
  if (std::strcmp(t->text, expected) != 0)
    return fail("in '%s' at %s:%d:\nline %u col %u: found '%s'; expected '%s'", method, file, sourceLine, t->line,
                t->column, t->text, expected);
  return true;
}

bool x3DMFParser::readInt(int32_t* out) {
  const x3DMFToken* t = next();
  if (!t) return fail("unexpected EOF; expected <integer>");
  // "%d": optional blanks and sign, then at least one digit; what follows
  // the digits is ignored.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(t->text, &end, 10);
  // For example, "12abc" reads as 12, "abc" fails because no digit was consumed, and 3000000000
  // fails as outside the int32 range.
  if (end == t->text || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
    return fail("line %u col %u: found '%s'; expected <integer>", t->line, t->column, t->text);
  *out = static_cast<int32_t>(v);
  return true;
}

bool x3DMFParser::readNumber(float* out) {
  const x3DMFToken* t = next();
  if (!t) return fail("unexpected EOF; expected <double>");
  char* end = nullptr;
  double v = ParseDouble(t->text, &end);
  // Values that do not fit a float, infinities and NaNs are refused: every
  // later conversion to fixed point needs a finite value.
  if (end == t->text || !std::isfinite(v) || std::fabs(v) > 3.0e38)
    return fail("line %u col %u: found '%s'; expected <double>", t->line, t->column, t->text);
  *out = static_cast<float>(v);
  return true;
}

bool x3DMFParser::parse3DMetaFile() {
  if (!expect(kSourceFile, "x3DMFParser::parse3DMetaFile", __LINE__, "3DMetafile")) return false;
  // Unrecognised tokens are skipped one at a time, so only these three keywords start a block.
  while (const x3DMFToken* t = peek()) {
    if (std::strcmp(t->text, "TriMesh") == 0) {
      // The mesh is appended before parsing so that current() inside parseTriMesh returns it; a
      // failure then ends the whole parse.
      meshes.emplace_back();
      if (!parseTriMesh()) return false;
    } else if (std::strcmp(t->text, "AttributeArray") == 0) {
      if (!parseAttributeArray()) return false;
    } else if (std::strcmp(t->text, "PixmapTexture") == 0) {
      if (!parsePixmapTexture()) return false;
    } else {
      next();
    }
  }
  return true;
}

bool x3DMFParser::parseTriMesh() {
  const char* method = "x3DMFParser::parseTriMesh";
  // peek is non-null here, because the caller has just seen this keyword.
  const uint32_t keywordLine = peek()->line;
  if (!expect(kSourceFile, method, __LINE__, "TriMesh")) return false;
  if (!expect(kSourceFile, method, __LINE__, "(")) return false;
  int32_t counts[6];
  for (int32_t& c : counts)
    if (!readInt(&c)) return false;
  // Of the six counts, index 0 is triangles, 2 is edges and 4 is points; the other three are read
  // and not used.
  const int32_t triangleCount = counts[0], edgeCount = counts[2], pointCount = counts[4];
  if (triangleCount < 0 || pointCount < 0)
    return fail("TriMesh at line %u: negative triangle or point count", keywordLine);
  // Edge data sits between the triangles and the points and is not read.
  if (edgeCount != 0) return fail("TriMesh at line %u: edge data is not supported", keywordLine);
  // Every triangle and point takes three tokens: refuse counts the file
  // cannot hold before allocating for them.
  if (static_cast<uint64_t>(triangleCount) * 3 + static_cast<uint64_t>(pointCount) * 3 > remaining)
    return fail("TriMesh at line %u: %d triangles and %d points exceed the file", keywordLine, triangleCount,
                pointCount);
  x3DMFTriMesh& mesh = *current();
  mesh.triangles.resize(static_cast<size_t>(triangleCount) * 3);
  mesh.points.resize(static_cast<size_t>(pointCount) * 3);
  for (int32_t i = 0; i < triangleCount; ++i) {
    int32_t a, b, c;
    if (!readInt(&a) || !readInt(&b) || !readInt(&c)) return false;
    for (int32_t index : {a, b, c})
      if (index < 0 || index >= pointCount)
        return fail("TriMesh at line %u: triangle %d refers to point %d of %d", keywordLine, i, index, pointCount);
    // Corners are stored as a, c, b, which reverses each triangle's winding relative to the file.
    mesh.triangles[i * 3 + 0] = a;
    mesh.triangles[i * 3 + 1] = c;
    mesh.triangles[i * 3 + 2] = b;
  }
  for (float& f : mesh.points)
    if (!readNumber(&f)) return false;
  // Six further numbers after the points are read and dropped.
  for (int i = 0; i < 6; ++i) {
    float ignored;
    if (!readNumber(&ignored)) return false;
  }
  // The block ends with a True or False token, which is checked but not stored.
  const x3DMFToken* flag = next();
  if (!flag) return fail("unexpected EOF; expected 'True' or 'False'");
  if (std::strcmp(flag->text, "True") != 0 && std::strcmp(flag->text, "False") != 0)
    return fail("line %u col %u: found '%s'; expected 'True' or 'False'", flag->line, flag->column, flag->text);
  return expect(kSourceFile, method, __LINE__, ")");
}

bool x3DMFParser::parseAttributeArray() {
  const char* method = "x3DMFParser::parseAttributeArray";
  const uint32_t keywordLine = peek()->line;
  if (!expect(kSourceFile, method, __LINE__, "AttributeArray")) return false;
  if (!expect(kSourceFile, method, __LINE__, "(")) return false;
  int32_t values[5];
  for (int32_t& v : values)
    if (!readInt(&v)) return false;
  // values[0] is the attribute type and values[2] the geometry position; the other three are read
  // and ignored.
  const int32_t type = values[0], position = values[2];
  x3DMFTriMesh* mesh = current();
  if (!mesh) return fail("AttributeArray at line %u: no TriMesh before it", keywordLine);
  // Type 2 at position 2 holds one u, v pair per point of the latest mesh.
  if (type == 2 && position == 2) {
    const uint32_t n = mesh->pointCount();
    mesh->uvs.assign(static_cast<size_t>(n) * 2, 0.0f);
    for (uint32_t i = 0; i < n; ++i) {
      float u, v;
      if (!readNumber(&u) || !readNumber(&v)) return false;
      mesh->uvs[i * 2] = u;
      // v is flipped: for example, a file v of 0.25 is stored as 0.75.
      mesh->uvs[i * 2 + 1] = 1.0f - v;
    }
  } else if (type == 3 && position == 0) {
    // Type 3 at position 0 holds three numbers per triangle, kept in triangleNormals.
    mesh->triangleNormals.assign(static_cast<size_t>(mesh->triangleCount()) * 3, 0.0f);
    for (float& f : mesh->triangleNormals)
      if (!readNumber(&f)) return false;
  } else if (type == 3 && position == 2) {
    // Type 3 at position 2 holds three numbers per point, which are read only to pass over them.
    for (uint32_t i = 0; i < mesh->pointCount() * 3; ++i) {
      float ignored;
      if (!readNumber(&ignored)) return false;
    }
  } else {
    return fail("AttributeArray at line %u: unknown attribute/geometry type combination %d:%d", keywordLine, type,
                position);
  }
  return expect(kSourceFile, method, __LINE__, ")");
}

bool x3DMFParser::parsePixmapTexture() {
  const char* method = "x3DMFParser::parsePixmapTexture";
  const uint32_t keywordLine = peek()->line;
  if (!expect(kSourceFile, method, __LINE__, "PixmapTexture")) return false;
  if (!expect(kSourceFile, method, __LINE__, "(")) return false;
  int32_t width, height, rowBytes, pixelSize;
  if (!readInt(&width) || !readInt(&height) || !readInt(&rowBytes) || !readInt(&pixelSize)) return false;
  const x3DMFToken* typeToken = next();
  if (!typeToken) return fail("unexpected EOF.");
  // Only ARGB32 and RGB16 are accepted, and both are decoded to RGBA bytes.
  const bool argb32 = std::strcmp(typeToken->text, "ARGB32") == 0;
  if (!argb32 && std::strcmp(typeToken->text, "RGB16") != 0)
    return fail("PixmapTexture at line %u: unknown pixel type '%s'", typeToken->line, typeToken->text);
  if (!expect(kSourceFile, method, __LINE__, "BigEndian")) return false;
  if (!expect(kSourceFile, method, __LINE__, "BigEndian")) return false;
  x3DMFTriMesh* mesh = current();
  if (!mesh) return fail("PixmapTexture at line %u: no TriMesh before it", keywordLine);
  // Negative sizes, and sides above kMax3DMFTextureSide, are refused before the pixel buffer is
  // sized.
  if (width < 0 || height < 0 || width > kMax3DMFTextureSide || height > kMax3DMFTextureSide)
    return fail("PixmapTexture at line %u: unsupported size %d x %d", keywordLine, width, height);
  mesh->width = width;
  mesh->height = height;
  // For example, 64 x 32 gives 8192 RGBA bytes.
  const size_t outBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  mesh->pixels.assign(outBytes, 0);
  size_t out = 0;
  // Data beyond the pixel buffer (padded rows) is read and dropped.
  auto put = [&](uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (out + 4 > outBytes) return;
    mesh->pixels[out] = r;
    mesh->pixels[out + 1] = g;
    mesh->pixels[out + 2] = b;
    mesh->pixels[out + 3] = a;
    out += 4;
  };
  // The data length comes from rowBytes, not width: for example, rowBytes 256 with height 4
  // expects 1024 bytes, which is 64 tokens of 16 bytes each.
  int64_t dataBytes = static_cast<int64_t>(rowBytes) * height;
  while (dataBytes > 0 && remaining) {
    const x3DMFToken* t = next();
    // Each token must be 0x followed by 32 hex digits, giving 16 bytes.
    if (t->length != 34 || t->text[0] != '0' || t->text[1] != 'x')
      return fail("line %u col %u: found '%s'; expected <128 bit hex constant>", t->line, t->column, t->text);
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = HexByte(t->text + 2 + i * 2);
    if (argb32) {
      // Each group of four ARGB bytes is reordered to R, G, B, A.
      for (int i = 0; i < 16; i += 4) put(bytes[i + 1], bytes[i + 2], bytes[i + 3], bytes[i]);
    } else {
      for (int i = 0; i < 16; i += 2) {
        // Bits 14-10, 9-5 and 4-0 become red, green and blue, each moved to the top five bits of a
        // byte, with alpha 255; for example, 0x7FFF gives 248, 248, 248.
        const uint32_t p = static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
        put(static_cast<uint8_t>((p >> 7) & 0xF8), static_cast<uint8_t>((p >> 2) & 0xF8),
            static_cast<uint8_t>((p << 3) & 0xF8), 255);
      }
    }
    // The loop ends once the byte count is used up or the tokens run out, and any pixels not
    // reached stay zero.
    dataBytes -= 16;
  }
  return expect(kSourceFile, method, __LINE__, ")");
}
