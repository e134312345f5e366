// 3DMF text reader: hand-written files for the grammar, the located error
// messages and the guards against hostile counts and indices.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <regex>
#include <string>

#include "models/3dmfmodel/Load3DMF.h"

namespace {

// Copies exactly byteSize() bytes out of the image so tests can compare against a literal vector;
// an image with no pixel buffer yields an empty vector instead of reading through null.
std::vector<uint8_t> Pixels(const Image& image) {
  return image.pixels ? std::vector<uint8_t>(image.pixels, image.pixels + image.byteSize()) : std::vector<uint8_t>();
}

// Feeds the text's bytes to the in-memory loader; error must point to a string because it is
// dereferenced unconditionally, and it receives the message whenever the result is null.
std::unique_ptr<TexturedMesh> Parse(const std::string& text, std::string* error) {
  return Load3DMFFromBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), *error);
}

// One TriMesh with the given body text after the counts line.
const char* kSquare =
    "3DMetafile ( 1 6 Normal tableofcontents0> )\n"
    "Container (\n"
    "TriMesh ( 2 0 0 0 4 0\n"
    "  0 1 2\n"
    "  0 2 3\n"
    "  0 0 0  1 0 0  1 1 0  0 1 0\n"
    "  0 0 0 1 1 0 False )\n"
    "AttributeArray ( 2 0 2 0 0\n"
    "  0 0  1 0  1 1  0 1 )\n"
    ")\n";

// File triangle (0 1 2) comes out with corners (0, 2, 1), and each corner's v is 1 minus the file
// value, so the corner on point 2 with file uv (1, 1) reads (1, 0). Each triangle also gets opaque
// white rgba and no owner. Each TriMesh gets a texture named after its position, and that texture
// holds an empty RGBA image when no PixmapTexture follows.
TEST(Load3DMF, ReadsTrianglesWithSwappedWindingAndFlippedV) {
  std::string error;
  auto mesh = Parse(kSquare, &error);
  ASSERT_TRUE(mesh) << error;
  ASSERT_EQ(mesh->vertices.length, 4u);
  ASSERT_EQ(mesh->triangles.length, 2u);
  ASSERT_EQ(mesh->textures.size(), 1u);
  const MeshTriangle& t0 = mesh->triangles[0];
  EXPECT_EQ(t0.corners[0].vertexIndex, 0);
  EXPECT_EQ(t0.corners[1].vertexIndex, 2);  // (a, c, b)
  EXPECT_EQ(t0.corners[2].vertexIndex, 1);
  EXPECT_FLOAT_EQ(t0.corners[1].u, 1.0f);
  EXPECT_FLOAT_EQ(t0.corners[1].v, 0.0f);  // v 1 in the file
  EXPECT_FLOAT_EQ(t0.corners[2].v, 1.0f);  // v 0 in the file
  EXPECT_EQ(t0.textureIndex, 0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(t0.rgba[k], 255);
  EXPECT_EQ(t0.owner, nullptr);
  EXPECT_FLOAT_EQ(mesh->boundsMin[0], 0.0f);
  EXPECT_FLOAT_EQ(mesh->boundsMax[1], 1.0f);
  EXPECT_FLOAT_EQ(mesh->boundsMax[2], 0.0f);
  EXPECT_EQ(mesh->textures[0]->name, "Pixmap0");
  EXPECT_EQ(mesh->textures[0]->imageName, "Pixmap0");
  EXPECT_EQ(mesh->textures[0]->image.width, 0u);
  EXPECT_EQ(mesh->textures[0]->image.format, kFormatRGBA);
}

// Only the keyword is required; with no TriMesh the result is a valid mesh with zero vertices,
// triangles and textures rather than an error.
TEST(Load3DMF, MetafileAloneGivesAnEmptyMesh) {
  std::string error;
  auto mesh = Parse("3DMetafile", &error);
  ASSERT_TRUE(mesh) << error;
  EXPECT_EQ(mesh->vertices.length, 0u);
  EXPECT_EQ(mesh->triangles.length, 0u);
  EXPECT_TRUE(mesh->textures.empty());
}

// The second TriMesh's point indices are shifted by the four points of the first: file triangle (2
// 1 0) becomes (6, 5, 4), then the winding swap gives (6, 4, 5). Its triangles use texture 1,
// named Pixmap1.
TEST(Load3DMF, SecondTriMeshOffsetsItsVerticesAndUsesTextureOne) {
  std::string error;
  auto mesh = Parse(
      "3DMetafile\n"
      "TriMesh ( 1 0 0 0 4 0 0 1 2  0 0 0 1 0 0 1 1 0 0 1 0  0 0 0 1 1 0 True )\n"
      "TriMesh ( 1 0 0 0 3 0 2 1 0  5 5 5 6 5 5 5 6 5  5 5 5 6 6 5 False )\n",
      &error);
  ASSERT_TRUE(mesh) << error;
  ASSERT_EQ(mesh->triangles.length, 2u);
  const MeshTriangle& t = mesh->triangles[1];
  EXPECT_EQ(t.corners[0].vertexIndex, 6);
  EXPECT_EQ(t.corners[1].vertexIndex, 4);
  EXPECT_EQ(t.corners[2].vertexIndex, 5);
  EXPECT_EQ(t.textureIndex, 1);
  EXPECT_EQ(mesh->textures[1]->name, "Pixmap1");
  // No texture coordinates: every corner stays at (0, 0).
  EXPECT_EQ(t.corners[0].u, 0.0f);
  EXPECT_EQ(t.corners[0].v, 0.0f);
}

// The six box values in this TriMesh are all zero, yet the bounds follow the points, with x from
// -3 to -2, so bounds do not come from the file's box and a negative maximum is not clamped to
// zero.
TEST(Load3DMF, BoundsOfAMeshAtNegativeXStayNegative) {
  std::string error;
  auto mesh = Parse("3DMetafile TriMesh ( 1 0 0 0 3 0 0 1 2 -3 0 0 -2 1 0 -2.5 0 1 0 0 0 0 0 0 False )", &error);
  ASSERT_TRUE(mesh) << error;
  EXPECT_FLOAT_EQ(mesh->boundsMax[0], -2.0f);
  EXPECT_FLOAT_EQ(mesh->boundsMin[0], -3.0f);
}

TEST(Load3DMF, CommentsOnlyAtLineStartAndHashInsideATokenKeepsIt) {
  std::string error;
  // "a#b" is one skipped token; the comment line holds a bad TriMesh.
  auto mesh = Parse("  # comment TriMesh (\n3DMetafile a#b\n\t# TriMesh ( x\n", &error);
  ASSERT_TRUE(mesh) << error;
  // Only a '#' that is the first non-blank character of a line starts a comment, after spaces or a
  // tab alike; the 'TriMesh (' text on both comment lines is never parsed, so no triangles result.
  EXPECT_EQ(mesh->triangles.length, 0u);
}

TEST(Load3DMF, CrLfCountsTwoLines) {
  std::string error;
  auto mesh = Parse("3DMetafile\r\nTriMesh\r\n ( x", &error);
  ASSERT_FALSE(mesh);
  EXPECT_EQ(error, "line 5 col 3: found 'x'; expected <integer>");
}

// ARGB32 words are reordered to RGBA: the first word's leading byte 0x80 lands last as alpha 128,
// after 255, 0, 0. Four pixels of four bytes fill the one 16-byte hex token.
TEST(Load3DMF, ArgbPixelsComeOutRgba) {
  std::string error;
  auto mesh = Parse(
      "3DMetafile TriMesh ( 0 0 0 0 0 0 0 0 0 0 0 0 False )\n"
      "PixmapTexture ( 4 1 16 32 ARGB32 BigEndian BigEndian\n"
      "0x80FF000000FF00FF0000FF0011223344 )\n",
      &error);
  ASSERT_TRUE(mesh) << error;
  const Image& image = mesh->textures[0]->image;
  EXPECT_EQ(image.format, kFormatRGBA);
  EXPECT_EQ(image.width, 4u);
  EXPECT_EQ(image.height, 1u);
  const std::vector<uint8_t> expected = {255, 0, 0, 128, 255, 0, 255, 0, 0, 255, 0, 0, 34, 51, 68, 17};
  EXPECT_EQ(Pixels(image), expected);
}

// RGB16 pixels take two bytes each, so eight fit one token. Each 5-bit channel is shifted left by
// 3, so a full channel of 31 becomes 248, not 255, and alpha is set to 255. Only the first five of
// the eight output pixels are checked.
TEST(Load3DMF, Rgb16ChannelsAreShiftedNotScaled) {
  std::string error;
  auto mesh = Parse(
      "3DMetafile TriMesh ( 0 0 0 0 0 0 0 0 0 0 0 0 False )\n"
      "PixmapTexture ( 8 1 16 16 RGB16 BigEndian BigEndian\n"
      "0x7FFF80007C0003E0001F000000000000 )\n",
      &error);
  ASSERT_TRUE(mesh) << error;
  const std::vector<uint8_t> p = Pixels(mesh->textures[0]->image);
  ASSERT_EQ(p.size(), 32u);
  const std::vector<uint8_t> first5(p.begin(), p.begin() + 20);
  const std::vector<uint8_t> expected = {248, 248, 248, 255, 0, 0, 0, 255, 248, 0, 0, 255,
                                         0, 248, 0, 255, 0, 0, 248, 255};
  EXPECT_EQ(first5, expected);
}

// The parse still succeeds with lower-case digits in the token, but they are not read as hex
// digits, so the alpha byte that would be 255 comes out different.
TEST(Load3DMF, LowerCaseHexIsNotDecodedAsHex) {
  std::string error;
  auto mesh = Parse(
      "3DMetafile TriMesh ( 0 0 0 0 0 0 0 0 0 0 0 0 False )\n"
      "PixmapTexture ( 4 1 16 32 ARGB32 BigEndian BigEndian\n"
      "0xffFF000000FF00FF0000FF0011223344 )\n",
      &error);
  ASSERT_TRUE(mesh) << error;
  EXPECT_NE(mesh->textures[0]->image.pixels[3], 255);
}

TEST(Load3DMF, PaddedRowsAreReadButDropped) {
  std::string error;
  // 1 x 2 pixels with 16 row bytes: two tokens, only one pixel each fits.
  auto mesh = Parse(
      "3DMetafile TriMesh ( 0 0 0 0 0 0 0 0 0 0 0 0 False )\n"
      "PixmapTexture ( 1 2 16 32 ARGB32 BigEndian BigEndian\n"
      "0xFF010203FF040506FF070809FF0A0B0C 0xFF0D0E0FFF040506FF070809FF0A0B0C )\n",
      &error);
  ASSERT_TRUE(mesh) << error;
  // Both expected pixels equal the first two words of the first token with alpha moved last; the
  // second token must still be consumed for the closing ')' to match.
  const std::vector<uint8_t> expected = {1, 2, 3, 255, 4, 5, 6, 255};
  EXPECT_EQ(Pixels(mesh->textures[0]->image), expected);
}

TEST(Load3DMF, NumbersParseWithAPointWhateverTheLocale) {
  // A locale with a decimal comma, when the system has one.
  const char* previous = setlocale(LC_NUMERIC, nullptr);
  // The string setlocale returns may be overwritten by the next setlocale call, so the name is
  // copied before switching.
  const std::string saved = previous ? previous : "C";
  // When the locale is not installed setlocale returns null, and the test still runs in the
  // current locale and logs that at the end.
  const bool comma = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  std::string error;
  auto mesh = Parse("3DMetafile TriMesh ( 0 0 0 0 1 0 1.5 -2.25 0.125 0 0 0 0 0 0 False )", &error);
  // The locale is restored before any ASSERT, so a failing check cannot leave the decimal comma in
  // force for later tests.
  setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(mesh) << error;
  EXPECT_FLOAT_EQ(mesh->vertices[0].position[0], 1.5f);
  EXPECT_FLOAT_EQ(mesh->vertices[0].position[1], -2.25f);
  if (!comma) GTEST_LOG_(INFO) << "no decimal-comma locale installed; checked in the current one";
}

// A path through a folder that does not exist fails with a fixed message and a null result, with
// no parser location prefix.
TEST(Load3DMF, MissingFileFailsToOpen) {
  std::string error;
  EXPECT_FALSE(Load3DMF(testing::TempDir() + "nonexistent/folder/model.3dmf", error));
  EXPECT_EQ(error, "Input file failed to open.");
}

// One refused input: a name for the trace, the text fed to Parse, and the expected message; regex
// is set where the message embeds the parser's source line number, which the patterns match with
// \d+.
struct ErrorCase {
  const char* name;
  std::string text;
  const char* error;  // exact, or a regular expression when regex is set
  bool regex;
};

const char* kMesh = "3DMetafile TriMesh ( 1 0 0 0 3 0 0 1 2 0 0 0 1 0 0 0 1 0 0 0 0 1 1 0 False )\n";

// Lines are 1-based and columns 0-based: in "3DMetafile TriMesh ( 1 0 0 0 x" the x starts at index
// 29. Token mismatches read "found ... expected ...", input that ends early reads "unexpected EOF;
// expected ...", and semantic checks name the chunk and its starting line. Point indices must lie
// in [0, count), so 3 of 3 and -1 are both refused. Counts larger than the input could hold are
// refused with both counts in the message.
TEST(Load3DMF, RefusesBadInputWithExactMessages) {
  const std::string mesh = kMesh;
  const ErrorCase cases[] = {
      {"empty file", "", "unexpected EOF; expected '3DMetafile'", false},
      {"no metafile keyword", "TriMesh ( 0 0 0 0 0 0 0 0 0 0 0 0 False )",
       "in 'x3DMFParser::parse3DMetaFile' at x3DMFParser\\.cpp:\\d+:\nline 1 col 0: found 'TriMesh'; "
       "expected '3DMetafile'",
       true},
      {"missing paren", "3DMetafile\n  TriMesh 1",
       "in 'x3DMFParser::parseTriMesh' at x3DMFParser\\.cpp:\\d+:\nline 2 col 10: found '1'; expected '\\('", true},
      {"bad integer", "3DMetafile TriMesh ( 1 0 0 0 x", "line 1 col 29: found 'x'; expected <integer>", false},
      {"bad number", "3DMetafile TriMesh ( 0 0 0 0 1 0 1 y 2 )", "line 1 col 35: found 'y'; expected <double>", false},
      {"nan number", "3DMetafile TriMesh ( 0 0 0 0 1 0 1 nan 2 )", "line 1 col 35: found 'nan'; expected <double>",
       false},
      {"bad boolean", "3DMetafile TriMesh ( 0 0 0 0 0 0 0 0 0 0 0 0 Maybe )",
       "line 1 col 45: found 'Maybe'; expected 'True' or 'False'", false},
      {"truncated mesh", "3DMetafile TriMesh ( 0 0 0 0 0 0 0 0", "unexpected EOF; expected <double>", false},
      {"truncated counts", "3DMetafile TriMesh ( 0 0", "unexpected EOF; expected <integer>", false},
      {"missing close", "3DMetafile TriMesh ( 0 0 0 0 0 0 0 0 0 0 0 0 False", "unexpected EOF; expected ')'",
       false},
      {"unknown attribute", mesh + ("AttributeArray ( 1 0 2 0 0 )"),
       "AttributeArray at line 2: unknown attribute/geometry type combination 1:2", false},
      {"attribute before mesh", "3DMetafile AttributeArray ( 2 0 2 0 0 )",
       "AttributeArray at line 1: no TriMesh before it", false},
      {"pixmap before mesh", "3DMetafile PixmapTexture ( 1 1 4 32 ARGB32 BigEndian BigEndian )",
       "PixmapTexture at line 1: no TriMesh before it", false},
      {"pixel type missing", mesh + ("PixmapTexture ( 1 1 4 32"), "unexpected EOF.", false},
      {"pixel type unknown", mesh + ("PixmapTexture ( 1 1 4 32\n RGB24 BigEndian BigEndian )"),
       "PixmapTexture at line 3: unknown pixel type 'RGB24'", false},
      {"little endian", mesh + ("PixmapTexture ( 1 1 4 32 ARGB32 BigEndian LittleEndian )"),
       "in 'x3DMFParser::parsePixmapTexture' at x3DMFParser\\.cpp:\\d+:\nline 2 col 42: found 'LittleEndian'; "
       "expected 'BigEndian'",
       true},
      {"short hex token", mesh + ("PixmapTexture ( 1 1 4 32 ARGB32 BigEndian BigEndian 0xFF )"),
       "line 2 col 52: found '0xFF'; expected <128 bit hex constant>", false},
      {"negative size", mesh + ("PixmapTexture ( -1 1 4 32 ARGB32 BigEndian BigEndian )"),
       "PixmapTexture at line 2: unsupported size -1 x 1", false},
      {"huge size", mesh + ("PixmapTexture ( 100000 100000 4 32 ARGB32 BigEndian BigEndian )"),
       "PixmapTexture at line 2: unsupported size 100000 x 100000", false},
      {"point index out of range", "3DMetafile TriMesh ( 1 0 0 0 3 0 0 1 3 0 0 0 1 0 0 0 1 0 0 0 0 1 1 0 False )",
       "TriMesh at line 1: triangle 0 refers to point 3 of 3", false},
      {"negative point index", "3DMetafile TriMesh ( 1 0 0 0 3 0 0 -1 2 0 0 0 1 0 0 0 1 0 0 0 0 1 1 0 False )",
       "TriMesh at line 1: triangle 0 refers to point -1 of 3", false},
      {"negative count", "3DMetafile TriMesh ( -1 0 0 0 3 0 )", "TriMesh at line 1: negative triangle or point count",
       false},
      {"count beyond file", "3DMetafile TriMesh ( 2000000000 0 0 0 2000000000 0 )",
       "TriMesh at line 1: 2000000000 triangles and 2000000000 points exceed the file", false},
      {"edges", "3DMetafile TriMesh ( 0 0 1 0 0 0 0 1 )", "TriMesh at line 1: edge data is not supported", false},
  };
  // SCOPED_TRACE tags each failure with the case name; regex_match must cover the whole message,
  // so the patterns escape '.' and '(' and need no anchors.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(Parse(c.text, &error));
    if (c.regex)
      EXPECT_TRUE(std::regex_match(error, std::regex(c.error))) << error;
    else
      EXPECT_EQ(error, c.error);
  }
}

// Any token other than '(' after TriMesh gives the located form; the captured number only has to
// be positive, so the test does not depend on where the check sits in the parser.
TEST(Load3DMF, LocatedMismatchNamesTheMethodAndThisSourceLine) {
  std::string error;
  EXPECT_FALSE(Parse("3DMetafile TriMesh [", &error));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(error, m, std::regex("at x3DMFParser\\.cpp:(\\d+):"))) << error;
  EXPECT_GT(std::stoi(m[1]), 0);
}

// Writes kSquare in binary mode so the bytes on disk equal the string, then checks that the
// path-based loader yields the same two triangles before removing the file.
TEST(Load3DMF, ReadsAFileFromDisk) {
  const std::string path = ::testing::TempDir() + "square.3dmf";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs(kSquare, f);
  std::fclose(f);
  std::string error;
  auto mesh = Load3DMF(path, error);
  ASSERT_TRUE(mesh) << error;
  EXPECT_EQ(mesh->triangles.length, 2u);
  std::remove(path.c_str());
}

}  // namespace
