// The detail-texture codec: containers worked out by hand from the format,
// round trips over varied images, and refusal of streams no writer makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "terrain/DetailBitWriter.h"
#include "terrain/DetailImage.h"
#include "terrain/RiceParameterTable.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Container(const Bytes& rgb, int w, int h) {
  FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  const int n = WriteDetailImage(rgb.data(), w, h, f);
  Bytes out(n > 0 ? static_cast<size_t>(n) : 0);
  std::rewind(f);
  if (!out.empty()) {
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
  }
  std::fclose(f);
  return out;
}

struct Golden {
  const char* name;
  int w, h;
  Bytes rgb;
  Bytes container;
};

TEST(DetailImage, HandWorkedContainersAreWrittenAndReadByteForByte) {
  const Golden goldens[] = {
      {"black 8x8", 8, 8, Bytes(8 * 8 * 3, 0),
       {0x0C, 0, 0, 0, 0x3F, 0x08, 0x80, 0x00, 0, 0, 0, 0xE0, 0, 0, 0, 0}},
      {"1x1 (1,2,3)", 1, 1, {1, 2, 3}, {0x0C, 0, 0, 0, 0x0A, 0x01, 0x10, 0x00, 0, 0, 0x60, 0x4A, 0, 0, 0, 0}},
      {"2x1", 2, 1, {10, 20, 30, 12, 20, 31},
       {0x0C, 0, 0, 0, 0x13, 0x01, 0x20, 0x00, 0x23, 0xE6, 0xD2, 0x9A, 0, 0, 0, 0}},
  };
  for (const Golden& g : goldens) {
    SCOPED_TRACE(g.name);
    EXPECT_EQ(Container(g.rgb, g.w, g.h), g.container);
    Bytes rgb;
    int w = 0, h = 0;
    EXPECT_EQ(ParseDetailImage(&rgb, &w, &h, g.container.data(), g.container.size()), 16);
    EXPECT_EQ(w, g.w);
    EXPECT_EQ(h, g.h);
    EXPECT_EQ(rgb, g.rgb);
  }
}

TEST(DetailImage, TheFirstPixelsResidualsAreItsBytesAndTheEdgesUseOneNeighbour) {
  const Bytes rgb = {10, 20, 30, 12, 20, 31};
  Bytes residuals(6);
  ComputeResiduals(rgb.data(), residuals.data(), 2, 1, 0);
  EXPECT_EQ(residuals, (Bytes{10, 20, 30, 3, 1, 3}));
  Bytes back(6);
  RestorePixels(residuals.data(), back.data(), 2, 1, 0);
  EXPECT_EQ(back, rgb);
}

TEST(DetailImage, ABlackPixelCodesAsThreeAllZeroParameters) {
  const Bytes c = Container(Bytes(3, 0), 1, 1);
  // 26 + 9 bits: start value, 7 7 in word 0, the third 7 at the top of word 1.
  EXPECT_EQ(c, (Bytes{0x0C, 0, 0, 0, 0x3F, 0x01, 0x10, 0x00, 0, 0, 0, 0xE0, 0, 0, 0, 0}));
}

TEST(DetailImage, CodesEndingOnAWordBoundaryStillGetTheZeroWord) {
  // (255, 255, 128): parameters 6 6 6, codes 10 + 10 + 9 bits: 26 + 9 + 29 = 64.
  const Bytes c = Container({255, 255, 128}, 1, 1);
  ASSERT_EQ(c.size(), 16u);
  EXPECT_EQ(c[0], 12);
  EXPECT_EQ((Bytes{c[12], c[13], c[14], c[15]}), (Bytes{0, 0, 0, 0}));
  EXPECT_NE(c[8] | c[9] | c[10] | c[11], 0);
  Bytes rgb;
  int w = 0, h = 0;
  ASSERT_EQ(ParseDetailImage(&rgb, &w, &h, c.data(), c.size()), 16);
  EXPECT_EQ(rgb, (Bytes{255, 255, 128}));
}

enum class Pattern { kNoise, kFlat, kHorizontal, kVertical, kDiagonal, kChannels, kChecker, kSparse };

Bytes MakeImage(Pattern p, int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      for (int c = 0; c < 3; ++c) {
        int v = 0;
        switch (p) {
          case Pattern::kNoise: v = static_cast<int>(rng() & 255); break;
          case Pattern::kFlat: v = 37 + 50 * c; break;
          case Pattern::kHorizontal: v = x * 255 / std::max(1, w - 1); break;
          case Pattern::kVertical: v = 255 - y * 7 + c; break;
          case Pattern::kDiagonal: v = (x + y) * (c + 1); break;
          case Pattern::kChannels: v = c == 0 ? x * 3 : c == 1 ? y * 5 : (x ^ y); break;
          case Pattern::kChecker: v = (((x >> 2) ^ (y >> 2)) & 1) ? 255 : 0; break;
          case Pattern::kSparse: v = (rng() % 97 == 0) ? static_cast<int>(rng() & 255) : 128; break;
        }
        px[c] = static_cast<uint8_t>(v);
      }
    }
  return rgb;
}

TEST(DetailImage, VariedImagesRoundTripAtEdgeSizes) {
  const Pattern patterns[] = {Pattern::kNoise,    Pattern::kFlat,     Pattern::kHorizontal, Pattern::kVertical,
                              Pattern::kDiagonal, Pattern::kChannels, Pattern::kChecker,    Pattern::kSparse};
  const int sizes[][2] = {{1, 1}, {1, 13}, {13, 1}, {2, 2}, {7, 9}, {8, 8}, {9, 17}, {33, 5}, {64, 64}, {100, 37}};
  uint32_t seed = 1;
  for (Pattern p : patterns)
    for (const auto& s : sizes) {
      SCOPED_TRACE("pattern " + std::to_string(static_cast<int>(p)) + " size " + std::to_string(s[0]) + "x" +
                   std::to_string(s[1]));
      const Bytes rgb = MakeImage(p, s[0], s[1], seed++);
      const Bytes c = Container(rgb, s[0], s[1]);
      ASSERT_FALSE(c.empty());
      // L is a multiple of 4, never more than the worst case for the size.
      const uint32_t L = c[0] | c[1] << 8 | c[2] << 16 | static_cast<uint32_t>(c[3]) << 24;
      EXPECT_EQ(L % 4, 0u);
      EXPECT_LE(L, MaxDetailImageLength(s[0], s[1]));
      Bytes back;
      int w = 0, h = 0;
      ASSERT_EQ(ParseDetailImage(&back, &w, &h, c.data(), c.size()), static_cast<int>(c.size()));
      EXPECT_EQ(w, s[0]);
      EXPECT_EQ(h, s[1]);
      EXPECT_EQ(back, rgb);
    }
}

TEST(DetailImage, EveryPredictorInvertsExactly) {
  for (int predictor = 0; predictor < 3; ++predictor) {
    const Bytes rgb = MakeImage(Pattern::kNoise, 19, 11, 99 + predictor);
    Bytes residuals(rgb.size()), back(rgb.size());
    ComputeResiduals(rgb.data(), residuals.data(), 19, 11, predictor);
    RestorePixels(residuals.data(), back.data(), 19, 11, predictor);
    EXPECT_EQ(back, rgb) << predictor;
  }
}

TEST(DetailImage, TheLargestSidesRoundTrip) {
  for (const auto& s : {std::pair<int, int>{4095, 1}, {1, 4095}, {4095, 3}}) {
    const Bytes rgb = MakeImage(Pattern::kNoise, s.first, s.second, 5);
    const Bytes c = Container(rgb, s.first, s.second);
    Bytes back;
    int w = 0, h = 0;
    ASSERT_GT(ParseDetailImage(&back, &w, &h, c.data(), c.size()), 0);
    EXPECT_EQ(back, rgb);
  }
}

TEST(DetailImage, SizesTheTwelveBitFieldsCannotHoldAreNotWritten) {
  const Bytes rgb(4096 * 3, 0);
  FILE* f = std::tmpfile();
  EXPECT_EQ(WriteDetailImage(rgb.data(), 4096, 1, f), 0);
  EXPECT_EQ(WriteDetailImage(rgb.data(), 1, 4096, f), 0);
  EXPECT_EQ(WriteDetailImage(rgb.data(), 0, 1, f), 0);
  EXPECT_EQ(std::ftell(f), 0);
  std::fclose(f);
}

TEST(DetailImage, TheStreamReaderReadsAtTheCurrentPositionAndStopsAfterIt) {
  const Bytes rgb = MakeImage(Pattern::kDiagonal, 20, 20, 3);
  FILE* f = std::tmpfile();
  std::fputs("xyz", f);
  const int n = WriteDetailImage(rgb.data(), 20, 20, f);
  std::fputs("tail", f);
  std::fseek(f, 3, SEEK_SET);
  Bytes back;
  int w = 0, h = 0;
  EXPECT_EQ(ReadDetailImage(&back, &w, &h, f), n);
  EXPECT_EQ(std::ftell(f), 3 + n);
  EXPECT_EQ(back, rgb);
  std::fclose(f);
}

void PutLE32(Bytes* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(DetailImage, AnyParameterTheFormatAllowsIsDecoded) {
  // 8x8 of noise whose residuals are coded with parameter 0 in every slot:
  // far longer than our encoder makes it, but a valid stream.
  std::mt19937 random(25);
  Bytes residuals(8 * 8 * 3);
  for (uint8_t& r : residuals) r = static_cast<uint8_t>(random());
  residuals[5] = 255;  // the longest code there is: 255 one-bits and a zero
  std::vector<uint32_t> words;
  DetailBitWriter writer(&words);
  writer.writeBits(8u << 14 | 8u << 2 | 1u, 26);  // predictor 1
  for (int slot = 0; slot < 3; ++slot) writer.writeBits(0, 3);
  for (uint8_t r : residuals) writer.writeRice(r, 0);
  const uint64_t bits = writer.position() - 26;
  writer.flush();
  words.push_back(0);
  const uint32_t length = static_cast<uint32_t>(4 * ((bits + 89) / 32));
  ASSERT_EQ(length, 4 * words.size());
  Bytes stream(4 + length);
  PutLE32(&stream, 0, length);
  for (size_t i = 0; i < words.size(); ++i) PutLE32(&stream, 4 + 4 * i, words[i]);

  Bytes rgb;
  int w = 0, h = 0;
  ASSERT_EQ(ParseDetailImage(&rgb, &w, &h, stream.data(), stream.size()), static_cast<int>(stream.size()));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  Bytes expected(residuals.size());
  RestorePixels(residuals.data(), expected.data(), 8, 8, 1);
  EXPECT_EQ(rgb, expected);
  EXPECT_LE(length, MaxDetailImageLength(8, 8));

  // One word more than the codes need is still refused.
  Bytes longer = stream;
  longer.insert(longer.end(), 4, 0);
  PutLE32(&longer, 0, length + 4);
  EXPECT_EQ(ParseDetailImage(&rgb, &w, &h, longer.data(), longer.size()), 0);
}

// The words of a stream coding the residuals with the table's parameters;
// the code numbered longCode, if any, gets 256 more, as no writer makes it.
std::vector<uint32_t> StreamOf(const RiceParameterTable& table, const Bytes& residuals, int predictor,
                               size_t longCode = SIZE_MAX) {
  const int w = table.width, h = table.height;
  std::vector<uint32_t> words;
  DetailBitWriter writer(&words);
  writer.writeBits(static_cast<uint32_t>(w) << 14 | static_cast<uint32_t>(h) << 2 | static_cast<uint32_t>(predictor),
                   26);
  for (uint8_t k : table.parameters) writer.writeBits(k, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int slot = 0; slot < 3; ++slot) {
        const int k = table.parameter(x / 8, y / 8, slot);
        const size_t i = (static_cast<size_t>(y) * w + x) * 3 + slot;
        if (k != kDetailAllZero) writer.writeRice(residuals[i] + (i == longCode ? 256u : 0u), k);
      }
  const uint64_t bits = writer.position() - 26;
  writer.flush();
  words.resize((bits + 89) / 32, 0);
  return words;
}

// Whether the stream of the residuals decodes to what restoring them one row
// at a time gives (the decoded pixels in *rgb).
::testing::AssertionResult DecodesAsRestored(const RiceParameterTable& table, const Bytes& residuals, int predictor,
                                             Bytes* rgb) {
  const std::vector<uint32_t> words = StreamOf(table, residuals, predictor);
  Bytes expected(residuals.size());
  RestorePixels(residuals.data(), expected.data(), table.width, table.height, predictor);
  int dw = 0, dh = 0;
  if (!DecodeDetailImage(rgb, &dw, &dh, words.data(), words.size()))
    return ::testing::AssertionFailure() << "the stream was refused";
  if (*rgb != expected) return ::testing::AssertionFailure() << "the pixels differ from the restored residuals";
  return ::testing::AssertionSuccess();
}

// Streams of random residuals under each predictor, with every mix of coded
// and all-zero slots per block, at sizes around the decoder's groups of rows:
// the pixels are what restoring those residuals one row at a time gives.
TEST(DetailImage, EveryPredictorAndParameterMixDecodesAtEverySize) {
  std::mt19937 random(41);
  const int widths[] = {1, 2, 7, 9, 23};
  const int heights[] = {1, 2, 8, 9, 10, 16, 17, 18, 31};
  for (int predictor = 0; predictor < 3; ++predictor)
    for (int w : widths)
      for (int h : heights) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h << " predictor " << predictor);
        RiceParameterTable table(w, h);
        for (uint8_t& k : table.parameters) k = static_cast<uint8_t>(random() % 8);
        Bytes residuals(static_cast<size_t>(w) * h * 3);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            for (int slot = 0; slot < 3; ++slot) {
              const int k = table.parameter(x / 8, y / 8, slot);
              // Small values mostly, and now and then a long code.
              const uint32_t v = k == kDetailAllZero ? 0 : random() % 5 == 0 ? random() % 256 : random() % (4u << k);
              residuals[(static_cast<size_t>(y) * w + x) * 3 + slot] = static_cast<uint8_t>(v);
            }
        Bytes rgb;
        EXPECT_TRUE(DecodesAsRestored(table, residuals, predictor, &rgb));
      }
}

// Blocks coded with parameter 0 throughout, in one, two or three slots:
// codes of every length from 1 to 12 bits, in every order, so that they
// start and end at every place within a byte and a word and run over the
// ends of blocks and rows.
TEST(DetailImage, ParameterZeroBlocksDecodeCodesOfEveryLengthAnywhere) {
  std::mt19937 random(77);
  const int w = 23, h = 11;
  for (const int coded : {1, 3, 5, 6, 7}) {
    SCOPED_TRACE(::testing::Message() << "coded slots " << coded);
    RiceParameterTable table(w, h);
    for (size_t i = 0; i < table.parameters.size(); ++i)
      table.parameters[i] = coded >> (i % 3) & 1 ? 0 : kDetailAllZero;
    Bytes residuals(static_cast<size_t>(w) * h * 3, 0);
    for (size_t i = 0; i < residuals.size(); ++i)
      if (coded >> (i % 3) & 1) residuals[i] = static_cast<uint8_t>(random() % 4 == 0 ? random() % 12 : random() % 3);
    Bytes rgb;
    EXPECT_TRUE(DecodesAsRestored(table, residuals, 2, &rgb));
  }
}

// Textures mostly have long runs of blocks with the same parameters, grey
// block rows (slots 1 and 2 all zero) and colour ones: block rows here take
// one set of parameters, or two, from those textures have, at widths and
// heights around the decoder's runs of pixels and groups of rows. The first
// pixel is black, so that grey block rows at the top give grey pixels.
TEST(DetailImage, LongRunsOfLikeBlocksInGreyAndColourRowsDecode) {
  const uint8_t sets[][3] = {{0, 7, 7}, {0, 0, 0}, {1, 7, 7}, {0, 0, 7}, {7, 0, 0}, {2, 1, 1},
                             {3, 0, 1}, {6, 6, 6}, {0, 7, 0}, {7, 7, 7}, {0, 1, 0}, {4, 7, 7}};
  const int sizes[][2] = {{61, 47}, {64, 33}, {65, 17}, {130, 40}, {200, 24}, {5, 70}};
  std::mt19937 random(93);
  for (int predictor = 0; predictor < 3; ++predictor)
    for (const auto& size : sizes)
      for (int greyRows : {0, 1, 3, 9}) {  // block rows of {0, 7, 7} at the top
        const int w = size[0], h = size[1];
        SCOPED_TRACE(::testing::Message() << w << "x" << h << " predictor " << predictor << " grey " << greyRows);
        RiceParameterTable table(w, h);
        for (int br = 0; br < table.blockRows; ++br) {
          const uint8_t* left = sets[br < greyRows ? 0 : random() % 12];
          const uint8_t* right = random() % 3 == 0 ? sets[random() % 12] : left;
          const int split = static_cast<int>(random() % static_cast<unsigned>(table.blockColumns + 1));
          for (int bc = 0; bc < table.blockColumns; ++bc)
            for (int slot = 0; slot < 3; ++slot)
              table.parameters[(static_cast<size_t>(br) * table.blockColumns + bc) * 3 + slot] =
                  (bc < split || br < greyRows ? left : right)[slot];
        }
        Bytes residuals(static_cast<size_t>(w) * h * 3, 0);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            for (int slot = 0; slot < 3; ++slot) {
              const int k = table.parameter(x / 8, y / 8, slot);
              if (k == kDetailAllZero || (x == 0 && y == 0)) continue;
              // Runs of zeros, small values, and now and then a long code.
              const uint32_t r = random() % 8;
              const uint32_t v = r < 3 ? 0 : r < 7 ? random() % (3u << k) : random() % 256;
              residuals[(static_cast<size_t>(y) * w + x) * 3 + slot] = static_cast<uint8_t>(v);
            }
        Bytes rgb;
        ASSERT_TRUE(DecodesAsRestored(table, residuals, predictor, &rgb));
        if (greyRows == 9 && h <= 70) {  // then every row is grey
          for (size_t i = 0; i < rgb.size(); i += 3) ASSERT_TRUE(rgb[i] == rgb[i + 1] && rgb[i] == rgb[i + 2]);
        }
      }
}

// Blocks with parameter 6 in every slot, as noise is coded: codes of 7 to
// 10 bits whose fields end words at every place decode; a code of four ones
// or more anywhere, which no writer makes, is refused, and so is the stream
// cut short anywhere.
TEST(DetailImage, ParameterSixBlocksReadTheirCodesAnywhereAndRefuseLongOnes) {
  const int w = 23, h = 9;
  RiceParameterTable table(w, h);
  std::fill(table.parameters.begin(), table.parameters.end(), uint8_t{6});
  std::mt19937 random(61);
  Bytes residuals(static_cast<size_t>(w) * h * 3);
  for (uint8_t& r : residuals) r = static_cast<uint8_t>(random());
  Bytes rgb;
  ASSERT_TRUE(DecodesAsRestored(table, residuals, 1, &rgb));
  int dw = 0, dh = 0;
  for (size_t i = 0; i < residuals.size(); ++i) {
    const std::vector<uint32_t> words = StreamOf(table, residuals, 1, i);
    EXPECT_FALSE(DecodeDetailImage(&rgb, &dw, &dh, words.data(), words.size())) << "long code " << i;
  }
  const std::vector<uint32_t> words = StreamOf(table, residuals, 1);
  for (size_t n = 1; n < words.size(); ++n)
    EXPECT_FALSE(DecodeDetailImage(&rgb, &dw, &dh, words.data(), n)) << n << " words";
}

TEST(DetailImage, StreamsNoWriterMakesAreRefused) {
  const Bytes good = {0x0C, 0, 0, 0, 0x0A, 0x01, 0x10, 0x00, 0, 0, 0x60, 0x4A, 0, 0, 0, 0};  // 1x1 (1,2,3)
  struct Case {
    const char* name;
    Bytes bytes;
  };
  std::vector<Case> cases;
  {
    Bytes b = good;
    b[4] |= 0xC0;  // predictor 3
    cases.push_back({"predictor 3", b});
  }
  {
    Bytes b = good;
    PutLE32(&b, 4, 0x00001000u);  // width 0, height 1
    cases.push_back({"width 0", b});
  }
  {
    Bytes b = good;
    PutLE32(&b, 4, 0x00100000u);  // width 1, height 0
    cases.push_back({"height 0", b});
  }
  {
    Bytes b = good;
    b[0] = 10;
    cases.push_back({"length not a multiple of 4", b});
  }
  {
    Bytes b = good;
    b[0] = 16;
    cases.push_back({"length beyond the bytes", b});
  }
  {
    Bytes b = good;
    b[0] = 16;
    b.insert(b.end(), 4, 0);
    cases.push_back({"length longer than the codes need", b});
  }
  {
    Bytes b = good;
    b[0] = 8;
    b.resize(12);
    cases.push_back({"codes cut short", b});
  }
  {
    // 64x1, parameters 0 for the first block, then a code of 256 and more one-bits.
    Bytes b(4 + 256, 0);
    PutLE32(&b, 0, 256);
    PutLE32(&b, 4, 0x04000100u);
    for (size_t i = 4 + 12; i < b.size(); ++i) b[i] = 0xFF;
    cases.push_back({"a residual code over 255", b});
  }
  cases.push_back({"empty", Bytes{}});
  cases.push_back({"length only", Bytes{0, 0, 0, 0}});
  {
    Bytes b(4 + 64, 0);
    PutLE32(&b, 0, 0xFFFFFFF0u);
    cases.push_back({"huge length", b});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes rgb;
    int w = -1, h = -1;
    EXPECT_EQ(ParseDetailImage(&rgb, &w, &h, c.bytes.data(), c.bytes.size()), 0);
    EXPECT_TRUE(rgb.empty());
    FILE* f = std::tmpfile();
    if (!c.bytes.empty()) std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::rewind(f);
    EXPECT_EQ(ReadDetailImage(&rgb, &w, &h, f), 0);
    std::fclose(f);
  }
}

}  // namespace

namespace {

TEST(DetailImage, ParameterTiesGoToTheLargerParameter) {
  struct Case {
    std::vector<std::pair<int, uint32_t>> counts;  // value, count
    uint32_t n;
    uint8_t expected;
    uint64_t bits;
  };
  const Case cases[] = {
      {{{0, 64}}, 64, 7, 0},            // all zero: nothing coded
      {{{1, 1}}, 1, 1, 2},              // costs 2, 2, 3: the tie goes to 1
      {{{2, 1}}, 1, 2, 3},              // costs 3, 3, 3, 4
      {{{255, 1}}, 1, 6, 10},           // falls all the way to 6
      {{{0, 63}, {9, 1}}, 64, 0, 73},   // mostly zero: k = 0
      {{{0, 1}, {200, 3}}, 4, 6, 37},   // 7 + 10 x 3 with k = 6
  };
  for (const Case& c : cases) {
    uint32_t sums[7] = {};
    for (const auto& vc : c.counts)
      for (int k = 0; k <= 6; ++k) sums[k] += vc.second * static_cast<uint32_t>(vc.first >> k);
    uint64_t bits = 0;
    EXPECT_EQ(ChooseRiceParameter(sums, c.n, &bits), c.expected);
    EXPECT_EQ(bits, c.bits);
  }
}

TEST(DetailImage, PartialEdgeBlocksCountOnlyTheirRealPixels) {
  // 9 x 1: block 1 holds only pixel 8. Residual 2 alone chooses k = 2; had the
  // 63 missing pixels been counted as zeros, k would be 0.
  Bytes residuals(9 * 3, 0);
  residuals[8 * 3] = 2;
  RiceParameterTable table(9, 1);
  table.measure(residuals.data());
  EXPECT_EQ(table.blockColumns, 2);
  EXPECT_EQ(table.blockRows, 1);
  EXPECT_EQ(table.parameter(0, 0, 0), 7);
  EXPECT_EQ(table.parameter(1, 0, 0), 2);
  EXPECT_EQ(table.parameter(1, 0, 1), 7);
  EXPECT_EQ(table.totalBits, 3u);
}

TEST(DetailImage, TheEncoderKeepsTheFirstCheapestPredictor) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    const int w = 5 + static_cast<int>(seed), h = 3 + static_cast<int>(seed % 5);
    const Bytes rgb = MakeImage(seed % 2 ? Pattern::kNoise : Pattern::kChannels, w, h, seed);
    uint64_t best = 0;
    int chosen = -1;
    for (int predictor = 0; predictor < 3; ++predictor) {
      Bytes residuals(rgb.size());
      ComputeResiduals(rgb.data(), residuals.data(), w, h, predictor);
      RiceParameterTable table(w, h);
      table.measure(residuals.data());
      const uint64_t bits = table.totalBits + 9ull * table.blockColumns * table.blockRows;
      if (chosen < 0 || bits < best) {
        best = bits;
        chosen = predictor;
      }
    }
    const Bytes c = Container(rgb, w, h);
    ASSERT_GE(c.size(), 8u);
    EXPECT_EQ(c[4] >> 6, chosen) << seed;  // bits 7 and 6 of the first word
    EXPECT_EQ(c[0] | c[1] << 8, static_cast<int>(4 * ((best + 89) / 32))) << seed;
  }
}

}  // namespace

namespace {

// The format read plainly, one pixel and one bit at a time: the encoder's
// word-at-a-time paths must write exactly these words.
int PlainPred(int p, int q, int r) {
  const int hi = std::max(p, q), lo = std::min(p, q);
  if (r >= hi) return (hi + 7 * lo) >> 3;
  if (r <= lo) return (7 * hi + lo) >> 3;
  return p + q - r;
}

uint8_t PlainFold(int v) {
  const int s = static_cast<int8_t>(static_cast<uint8_t>(v & 255));
  return static_cast<uint8_t>(s >= 0 ? 2 * s : -2 * s - 1);
}

Bytes PlainResiduals(const Bytes& rgb, int w, int h, int a) {
  Bytes out(rgb.size());
  auto at = [&](int x, int y, int c) -> int { return rgb[(static_cast<size_t>(y) * w + x) * 3 + c]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* r = &out[(static_cast<size_t>(y) * w + x) * 3];
      if (x == 0 && y == 0) {
        for (int c = 0; c < 3; ++c) r[c] = static_cast<uint8_t>(at(0, 0, c));
        continue;
      }
      const int base = y == 0 ? 0 : a;
      for (int k = 0; k < 3; ++k) {
        const int c = (base - k + 3) % 3;
        if (x == 0 || y == 0) {
          const int nx = y == 0 ? x - 1 : x, ny = y == 0 ? y : y - 1;
          const int d = at(nx, ny, base) - at(x, y, base);
          r[k] = PlainFold(k == 0 ? d : d - (at(nx, ny, c) - at(x, y, c)));
        } else if (k == 0) {
          r[k] = PlainFold(PlainPred(at(x, y - 1, a), at(x - 1, y, a), at(x - 1, y - 1, a)) - at(x, y, a));
        } else {
          auto diff = [&](int px, int py) { return at(px, py, a) - at(px, py, c); };
          r[k] = PlainFold(PlainPred(diff(x - 1, y), diff(x, y - 1), diff(x - 1, y - 1)) - diff(x, y));
        }
      }
    }
  return out;
}

struct PlainBits {
  std::vector<uint32_t> words;
  int used = 32;  // bits used of words.back()
  void bit(uint32_t b) {
    if (used == 32) words.push_back(0), used = 0;
    words.back() |= b << (31 - used++);
  }
  void field(uint32_t v, int n) {
    const int r = 32 - (used == 32 ? 0 : used);
    if (n > r) {  // low bits end this word, high bits open the next
      for (int i = r - 1; i >= 0; --i) bit(v >> i & 1);
      for (int i = n - 1; i >= r; --i) bit(v >> i & 1);
    } else {
      for (int i = n - 1; i >= 0; --i) bit(v >> i & 1);
    }
  }
};

}  // namespace

TEST(DetailImage, TheEncoderWritesWhatAPlainReadingOfTheFormatWrites) {
  std::mt19937 random(3);
  for (int t = 0; t < 24; ++t) {
    const int w = 1 + static_cast<int>(random() % 70), h = 1 + static_cast<int>(random() % 40);
    Bytes rgb(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
      rgb[i] = static_cast<uint8_t>(t % 3 == 0 ? random() : t % 3 == 1 ? (i / 3 % w) * (1 + i % 3) + random() % 4
                                                                        : (i / 3 / w) * 7 + random() % 60);
    SCOPED_TRACE(::testing::Message() << w << "x" << h << " image " << t);
    int best = -1;
    uint64_t bestBits = 0;
    Bytes bestResiduals;
    for (int predictor = 0; predictor < 3; ++predictor) {
      const Bytes plain = PlainResiduals(rgb, w, h, predictor);
      Bytes residuals(rgb.size());
      ComputeResiduals(rgb.data(), residuals.data(), w, h, predictor);
      ASSERT_EQ(residuals, plain) << "predictor " << predictor;
      RiceParameterTable table(w, h);
      table.measure(plain.data());
      if (best < 0 || table.totalBits < bestBits) best = predictor, bestBits = table.totalBits, bestResiduals = plain;
    }
    RiceParameterTable table(w, h);
    table.measure(bestResiduals.data());
    PlainBits plain;
    plain.field(static_cast<uint32_t>(w) << 14 | static_cast<uint32_t>(h) << 2 | static_cast<uint32_t>(best), 26);
    for (uint8_t p : table.parameters) plain.field(p, 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int slot = 0; slot < 3; ++slot) {
          const int k = table.parameter(x / 8, y / 8, slot);
          if (k == kDetailAllZero) continue;
          const uint32_t v = bestResiduals[(static_cast<size_t>(y) * w + x) * 3 + slot];
          for (uint32_t q = v >> k; q > 0; --q) plain.bit(1);
          plain.bit(0);
          plain.field(v & ((1u << k) - 1u), k);
        }
    std::vector<uint32_t> words;
    int length = 0;
    ASSERT_TRUE(EncodeDetailImage(rgb.data(), w, h, &words, &length));
    plain.words.resize(words.size(), 0);
    EXPECT_EQ(words, plain.words);
    Bytes back;
    int bw = 0, bh = 0;
    ASSERT_TRUE(DecodeDetailImage(&back, &bw, &bh, words.data(), static_cast<size_t>(length) / 4));
    EXPECT_EQ(back, rgb);
  }
}
