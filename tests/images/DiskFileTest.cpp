/*
 * Tests DiskFile, which works out what a file holds from its bytes, loads and saves images, and
 * keeps what it finds in public fields of the record. probe reads only enough to classify a file
 * and leaves the stream closed. loadImage decodes the pixels into image, and save writes image in
 * the chosen format. textureImage expands palette indices into RGB. Other tests cover the
 * FileTypes helpers that map extensions to format numbers, and each test's files go into the gtest
 * temporary directory.
 */
#include "images/DiskFile.h"

#include <gtest/gtest.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "TestImages.h"
#include "tests/ChildProcess.h"
#include "core/FileTypes.h"

namespace {

std::string TempPath(const std::string& name) { return testing::TempDir() + "/diskfile_" + name; }

// Writes the bytes to a temporary path and returns that path for DiskFile to open.
std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = TempPath(name);
  WriteBytes(path, bytes);
  return path;
}

// Zero-fills a header out to the given size, for example a 12-byte FORM header padded to 40 bytes.
std::vector<uint8_t> Padded(std::vector<uint8_t> head, size_t size) {
  head.resize(size, 0);
  return head;
}

}  // namespace

TEST(FileTypes, FormatFromPathComparesTheExtensionWithoutCase) {
  struct Case {
    const char* path;
    uint32_t format;
  } cases[] = {
      {"a/b/picture.bmp", kFileFormatBmp}, {"PICTURE.PNG", kFileFormatPng},  {"x.TIFF", kFileFormatTiff},
      {"x.tif", kFileFormatAny},           {"model.lwo", kFileFormatLightWave}, {"sound.Wav", kFileFormatWav},
      {"png", kFileFormatPng},             {".png", kFileFormatPng},          {"folder.png/file", kFileFormatAny},
      {"x.png.txt", kFileFormatAny},       {"bmp.", kFileFormatAny},          {"", kFileFormatAny},
      {"x.unknown", kFileFormatAny},       {"archive.tiffx", kFileFormatAny},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Only the final extension of the last path component counts: 'folder.png/file' and
    // 'x.png.txt' give kFileFormatAny, a bare 'png' or '.png' gives PNG, and '.tif' is not among
    // the known extensions.
    EXPECT_EQ(GetFileFormatFromPath(c.path), c.format);
  }
}

TEST(FileTypes, ExtensionOfAFormatIsTheFirstMatchingRow) {
  EXPECT_STREQ(GetFileFormatExtension(kFileFormatBmp), ".bmp");
  EXPECT_STREQ(GetFileFormatExtension(kFileFormatTiff), ".tiff");
  // A format with no row in the extension table, here the tag format or 99, falls back to
  // '.unknown'.
  EXPECT_STREQ(GetFileFormatExtension(kFileFormatTag), ".unknown");
  EXPECT_STREQ(GetFileFormatExtension(99), ".unknown");
  EXPECT_EQ(kFileExtensionCount, 6u);
}

TEST(DiskFile, DetectsByContentNotByName) {
  std::string path = Write("really_png.bmp", ReadBytes(FixturePath("png_rgb.png")));
  DiskFile file(path);
  // A result of 1 means the content was recognised despite the .bmp name; the path-based lookup
  // further down still answers BMP.
  ASSERT_EQ(file.probe(), 1);
  EXPECT_EQ(file.kind, kFileKindImage);
  EXPECT_EQ(file.format, kFileFormatPng);
  EXPECT_EQ(file.image.width, 13u);
  EXPECT_EQ(file.image.pixels, nullptr);  // header only
  EXPECT_EQ(file.openMode, DiskFile::kClosed);
  EXPECT_EQ(file.stream, nullptr);
  EXPECT_EQ(GetFileFormatFromPath(path), kFileFormatBmp);
}

TEST(DiskFile, ProbeDetectsEveryKindInOrder) {
  // A tag file: 64-byte big-endian header ('vyr2' at 60, body size at 48)
  // and a 6-byte body. An archive: 128-byte header, no meshes or entries,
  // total size at 112 and 'dng2' at 124.
  std::vector<uint8_t> tag = Padded({}, 70);
  std::memcpy(&tag[60], "vyr2", 4);
  // The body size 6 goes in the low byte of the big-endian field at 48..51, so header plus body is
  // exactly the 70 bytes written.
  tag[51] = 6;
  std::memcpy(&tag[4], "name", 4);
  std::vector<uint8_t> archive = Padded({}, 128);
  // The total size 128 goes in the low byte of the field at 112..115 and matches the 128-byte
  // file.
  archive[115] = 128;
  std::memcpy(&archive[124], "dng2", 4);
  std::vector<uint8_t> badTag = tag;
  badTag[51] = 7;  // size does not match the file
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int result;
    uint32_t kind, format;
    ImageError error;
  } cases[] = {
      {"tiff", ReadBytes(FixturePath("tiff_rgb_strips.tiff")), 1, 5, 8, ImageError::None},
      {"png", ReadBytes(FixturePath("png_rgba.png")), 1, 5, 7, ImageError::None},
      {"bmp", ReadBytes(FixturePath("bmp24.bmp")), 1, 5, 6, ImageError::None},
      {"lwo2", Padded({'F', 'O', 'R', 'M', 0, 0, 0, 4, 'L', 'W', 'O', '2'}, 12), 1, 4, 4, ImageError::None},
      {"lwob", Padded({'F', 'O', 'R', 'M', 0, 0, 0, 4, 'L', 'W', 'O', 'B'}, 40), 1, 4, 4, ImageError::None},
      {"3dmf", {'3', 'D', 'M', 'e', 't', 'a', 'f', 'i', 'l', 'e'}, 1, 4, 5, ImageError::None},
      {"wav", Padded({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, 44), 1, 3, 3, ImageError::None},
      {"tag", tag, 1, 1, 1, ImageError::None},
      {"archive", archive, 1, 2, 2, ImageError::None},
      {"tag of the wrong size", badTag, 0, 0, 0, ImageError::UnknownFormat},
      {"text", {'h', 'e', 'l', 'l', 'o'}, 0, 0, 0, ImageError::UnknownFormat},
      {"empty", {}, 0, 0, 0, ImageError::EmptyFile},
      {"bad bmp header", {'B', 'M', 1, 2, 3}, 0, 0, 0, ImageError::Truncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskFile file(Write(std::string("probe_") + c.name, c.bytes));
    // A failed probe leaves kind and format at 0 and puts the reason in lastError: an empty file
    // gives EmptyFile, a 'BM' start too short for its header gives Truncated, and anything
    // unmatched gives UnknownFormat.
    EXPECT_EQ(file.probe(), c.result);
    EXPECT_EQ(file.kind, c.kind);
    EXPECT_EQ(file.format, c.format);
    EXPECT_EQ(file.lastError, c.error);
    // Every case, whether it passes or fails, leaves the stream closed.
    EXPECT_EQ(file.stream, nullptr);
    if (c.kind == kFileKindTag) {
      EXPECT_STREQ(file.header.tagHeader.name, "name");
      EXPECT_EQ(file.header.tagHeader.size, 6u);
    }
    if (c.kind == kFileKindArchive) {
      EXPECT_EQ(file.header.archiveHeader.totalSize, 128u);
    }
  }
}

TEST(DiskFile, ProbeHonoursTheKindAndFormatAskedFor) {
  std::string png = Write("asked.png", ReadBytes(FixturePath("png_rgb.png")));
  struct Case {
    uint32_t kind, format;
    int result;
  } cases[] = {{0, 0, 1}, {5, 0, 1}, {0, 7, 1}, {5, 7, 1}, {5, 6, 0}, {4, 0, 0}, {1, 7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.format);
    DiskFile file(png);
    // A 0 in kind or format accepts anything, and set values must match the PNG's 5 and 7, so 5/6,
    // 4/0 and 1/7 fail with WrongKind.
    file.kind = c.kind;
    file.format = c.format;
    EXPECT_EQ(file.probe(), c.result);
    if (!c.result) {
      EXPECT_EQ(file.lastError, ImageError::WrongKind);
    }
  }
  std::string wav = Write("asked.wav", Padded({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, 44));
  DiskFile model(wav);
  model.kind = kFileKindModel;
  // The WAV content is recognised but is not of the model kind asked for.
  EXPECT_EQ(model.probe(), 0);
  EXPECT_EQ(model.lastError, ImageError::WrongKind);
}

TEST(DiskFile, ASuccessfulProbeIsRemembered) {
  std::string path = Write("remembered.bmp", ReadBytes(FixturePath("bmp24.bmp")));
  DiskFile file(path);
  ASSERT_EQ(file.probe(), 1);
  std::remove(path.c_str());
  // The probe succeeds after the file is deleted, so the earlier result is kept rather than read
  // again.
  EXPECT_EQ(file.probe(), 1);
  DiskFile missing(TempPath("does_not_exist.png"));
  EXPECT_EQ(missing.probe(), 0);
  EXPECT_EQ(missing.lastError, ImageError::OpenFailed);
}

TEST(DiskFile, ANamedPipeNamedLikeAnImageIsRefusedWithoutWaiting) {
  std::string pipe = TempPath("pipe.png");
  std::remove(pipe.c_str());
  // Opening a FIFO for reading blocks until a writer appears, so a probe that simply opened it
  // would hang.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Probed in a child process: one that waits on the pipe past the
  // deadline is killed and the test fails.
  const int result = RunInChildWithin(60, [&] {
    DiskFile file(pipe);
    return file.probe() == 0 && file.lastError == ImageError::OpenFailed ? 0 : 1;
  });
  // A result of -1 marks the child that was killed at the deadline; any other value is the child's
  // own 0 or 1.
  EXPECT_NE(result, -1) << "the probe waits on the pipe";
  if (result != -1) {
    EXPECT_EQ(result, 0) << "the pipe was not refused as unopenable";
  }
  std::remove(pipe.c_str());
}

TEST(DiskFile, GreyRampOrEmptyPalettesLoadAsGrey) {
  // 8-bit BMPs of 2 x 1 pixels: identity ramp of 256, identity of 3, another palette.
  auto greyRamp = [](int entries) {
    // Each BMP palette entry takes four bytes, blue, green, red and a zero; each grey entry
    // repeats its index in all three colours.
    std::vector<uint8_t> palette(size_t(entries) * 4, 0);
    for (int i = 0; i < entries; ++i) palette[i * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = uint8_t(i);
    return palette;
  };
  const std::vector<uint8_t> ramp = greyRamp(256), shortRamp = greyRamp(3);
  std::vector<uint8_t> other = shortRamp;
  other[4] = 9;  // entry 1 blue
  // Two pixels with indices 2 and 1, padded to a four-byte row as BMP requires.
  std::vector<uint8_t> row = {2, 1, 0, 0};
  struct Case {
    const char* name;
    std::vector<uint8_t> palette;
    uint32_t used;
    PixelFormat format;
  } cases[] = {{"ramp", ramp, 0, kFormatAlpha}, {"short ramp", shortRamp, 3, kFormatAlpha},
               {"other", other, 3, kFormatColorIndex}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpFields f;
    f.bits = 8;
    f.height = 1;
    // In BMP a colorsUsed of 0 means the full 256-entry palette, which is why the 256 ramp is
    // given that way.
    f.colorsUsed = c.used;
    std::vector<uint8_t> rest = c.palette;
    rest.insert(rest.end(), row.begin(), row.end());
    DiskFile file(Write(std::string("grey_") + c.name + ".bmp", BmpBytes(f, rest)));
    ASSERT_EQ(file.loadImage(), 1);
    EXPECT_EQ(file.image.format, c.format);
    // In every case the first pixel keeps its index 2, which in a grey ramp is also its grey
    // level.
    EXPECT_EQ(file.image.pixels[0], 2);
  }
  // A grey PNG and a palette PNG from ImageMagick.
  DiskFile grey(FixturePath("png_grey.png")), palette(FixturePath("png_palette.png"));
  ASSERT_EQ(grey.loadImage(), 1);
  ASSERT_EQ(palette.loadImage(), 1);
  EXPECT_EQ(grey.image.format, kFormatAlpha);
  EXPECT_EQ(palette.image.format, kFormatColorIndex);
}

TEST(DiskFile, LoadImageFailsForFilesThatAreNoImages) {
  DiskFile wav(Write("load.wav", Padded({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, 44)));
  EXPECT_EQ(wav.loadImage(), 0);
  EXPECT_EQ(wav.lastError, ImageError::NotImage);
  DiskFile empty(Write("load_empty.png", {}));
  EXPECT_EQ(empty.loadImage(), 0);
  EXPECT_EQ(empty.lastError, ImageError::EmptyFile);
  std::vector<uint8_t> cut = ReadBytes(FixturePath("bmp24.bmp"));
  // Dropping the last 50 bytes leaves the file probeable but makes decoding run out of data, and
  // the failed load must still close the stream.
  cut.resize(cut.size() - 50);
  DiskFile truncated(Write("load_cut.bmp", cut));
  EXPECT_EQ(truncated.probe(), 1);  // the header is whole
  EXPECT_EQ(truncated.loadImage(), 0);
  EXPECT_EQ(truncated.lastError, ImageError::Truncated);
  EXPECT_EQ(truncated.stream, nullptr);
}

TEST(DiskFile, SaveWritesTheChosenFormatAndReadsBack) {
  for (uint32_t format : {kFileFormatBmp, kFileFormatPng, kFileFormatTiff}) {
    SCOPED_TRACE(format);
    // Each format is saved under its own extension and reloaded, and the reload must detect the
    // same format and give equal pixels.
    DiskFile out(TempPath("save") + GetFileFormatExtension(format));
    out.kind = kFileKindImage;
    out.format = format;
    Image image = RandomImage(9, 4, kFormatRGBA, format);
    out.image.moveFrom(image);
    ASSERT_TRUE(out.save().done());
    EXPECT_EQ(out.stream, nullptr);
    DiskFile in(out.path);
    ASSERT_EQ(in.loadImage(), 1);
    EXPECT_EQ(in.format, format);
    EXPECT_EQ(in.image.equals(out.image), 1);
  }
}

TEST(DiskFile, FailedSaveLeavesTheOldFile) {
  std::string path = TempPath("keep.png");
  std::vector<uint8_t> old = ReadBytes(FixturePath("png_rgb.png"));
  WriteBytes(path, old);
  DiskFile file(path);
  file.kind = kFileKindImage;
  file.format = kFileFormatPng;
  ASSERT_TRUE(file.image.allocate(3, 3, kFormatIndexAlpha, nullptr));  // no PNG encoding
  const OpResult saved = file.save();
  EXPECT_TRUE(saved.failed());
  // rfind from position 0 checks that the message starts with the quoted path.
  EXPECT_EQ(saved.message().rfind("'" + path + "': ", 0), 0u) << saved.message();
  EXPECT_EQ(file.lastError, ImageError::UnsupportedPixelFormat);
  EXPECT_EQ(ReadBytes(path), old);
  // Saving the image as WAV also fails and must leave the old bytes in place.
  file.format = kFileFormatWav;
  EXPECT_TRUE(file.save().failed());
  EXPECT_EQ(ReadBytes(path), old);
  // No temporary file is left behind.
  glob_t found;
  // The pattern matches the target name followed by .varn-save- and anything after it, so
  // GLOB_NOMATCH shows that no such file exists.
  EXPECT_EQ(glob((path + ".varn-save-*").c_str(), 0, nullptr, &found), GLOB_NOMATCH);
  globfree(&found);
}

TEST(DiskFile, SavedFilesGetTheUsualPermissions) {
  DiskFile out(TempPath("mode.bmp"));
  out.kind = kFileKindImage;
  out.format = kFileFormatBmp;
  ASSERT_TRUE(out.image.allocate(1, 1, kFormatRGB, nullptr));
  ASSERT_TRUE(out.save().done());
  struct stat st;
  ASSERT_EQ(stat(out.path.c_str(), &st), 0);
  // The umask can only be read by setting it, so it is set to 0 and restored at once.
  mode_t mask = umask(0);
  umask(mask);
  // For example, with a mask of 022 the file must get 0644, that is rw-r--r--.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(DiskFile, TextureImageExpandsIndicesThroughThePalette) {
  DiskFile file(FixturePath("png_palette.png"));
  Image texture;
  ASSERT_EQ(file.textureImage(&texture), 1);
  EXPECT_EQ(texture.format, kFormatRGB);
  // The texture is RGB and must show the same colours as the indexed image.
  EXPECT_EQ(ViewRgb(texture), ViewRgb(file.image));
  EXPECT_EQ(file.image.format, kFormatColorIndex);  // the file keeps its pixels
}

TEST(DiskFile, MovesKeepTheRecord) {
  std::vector<DiskFile> files;
  files.emplace_back(FixturePath("bmp24.bmp"));
  // The three emplacements may reallocate the vector and move the records; the default record at
  // index 1 must still have an empty path and kind 0.
  files.emplace_back();
  files.emplace_back(FixturePath("png_rgb.png"));
  ASSERT_EQ(files[0].loadImage(), 1);
  DiskFile moved(std::move(files[0]));
  EXPECT_EQ(moved.image.width, 13u);
  // The moved-from record no longer holds the pixels.
  EXPECT_EQ(files[0].image.pixels, nullptr);
  EXPECT_TRUE(files[1].path.empty());
  EXPECT_EQ(files[1].kind, 0u);
}
