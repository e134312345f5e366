// Recursive image conversion over a nested folder of PNG, BMP and TIFF files
// made by ImageMagick, with broken and non-image files among them; the
// results are checked with ImageMagick's identify and compare.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/ImageConversion.h"
#include "core/FileTypes.h"
#include "core/Log.h"
#include "core/Prefs.h"
#include "images/DiskFile.h"
#include "images/PixelFormat.h"
#include "platform/NativeDialogs.h"
#include "toolkit/MessageBoxWindow.h"

namespace fs = std::filesystem;

namespace {

// Standard output of a command; its standard error too when keepErrors,
// else its warnings are dropped.
std::string Output(const std::string& command, bool keepErrors = false) {
  // Collects everything the command prints, reading the pipe in 256-byte chunks until fread
  // returns zero; if popen fails the result is an empty string, so callers cannot tell a failed
  // start from a command with no output.
  std::string out;
  // The redirection goes on the end of the command: with keepErrors, standard error is merged into
  // the pipe (2>&1), otherwise it is sent to /dev/null so that ImageMagick warnings cannot mix
  // into values such as "5 4".
  FILE* p = popen((command + (keepErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (!p) return out;
  std::array<char, 256> buf;
  while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  pclose(p);
  return out;
}

// ImageMagick's count of pixels that differ between two image files (it
// prints the count on standard error, before any warning); -1 when none.
long DifferingPixels(const std::string& a, const std::string& b) {
  // Standard error must be captured because that is where compare prints the absolute-error count;
  // null: throws away the difference image it would otherwise write.
  const std::string out = Output("compare -quiet -metric AE '" + a + "' '" + b + "' null:", true);
  // Only the leading run of digits counts: for "37" followed by a warning the result is 37, and
  // for output that starts with an error message (no digit first) the result is -1.
  size_t digits = 0;
  while (digits < out.size() && std::isdigit(uint8_t(out[digits]))) ++digits;
  return digits ? std::stol(out.substr(0, digits)) : -1;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The options are value-initialised, so every field left unset here is zero or false; each test
// starts from a 256-entry global palette and changes only the fields it needs.
ImageConversionOptions Options(uint32_t fileFormat, uint32_t colorFormat = 0) {
  ImageConversionOptions o{};
  o.fileFormat = fileFormat;
  o.colorFormat = colorFormat;
  o.paletteSize = 256;
  o.globalIndexing = true;
  return o;
}

// Every test gets a fresh temporary tree holding the six source files, plus a snapshot of their
// bytes, so any test can check that the conversion never wrote into the source.
class ImageConversion : public ::testing::Test {
 protected:
  fs::path root, src;
  std::vector<std::string> log;  // "level|text"
  std::map<std::string, std::string> sourceBytes;

  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    // Falls back to /tmp when TMPDIR is unset or empty; mkdtemp then replaces the XXXXXX in the
    // pattern in place.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varn-imgconv-XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    root = pattern;
    src = root / "src";
    // sub/deeper must exist before convert writes b.bmp and c.tiff into it.
    fs::create_directories(src / "sub" / "deeper");
    // Made by ImageMagick: an RGB PNG, a 24-bit BMP, an RGB TIFF, a PNG
    // with alpha under a doubled extension, a truncated PNG and a text file.
    const std::string s = src.string();
    ASSERT_EQ(Run("convert -size 5x4 gradient:red-blue -depth 8 PNG24:'" + s + "/a.png'"), 0);
    ASSERT_EQ(Run("convert -size 3x2 xc:'#10a040' -depth 8 BMP3:'" + s + "/sub/b.bmp'"), 0);
    ASSERT_EQ(Run("convert -size 6x3 gradient:yellow-navy -depth 8 -type TrueColor '" + s + "/sub/deeper/c.tiff'"), 0);
    ASSERT_EQ(Run("convert -size 2x2 xc:'rgba(255,0,0,0.5)' -depth 8 PNG32:'" + s + "/x.png.png'"), 0);
    const std::string whole = ReadAll(src / "a.png");
    // broken.png is the first half of a.png's bytes (for example, 50 bytes of a 100-byte PNG), so
    // it looks like a PNG but cannot be decoded.
    std::ofstream(src / "sub" / "broken.png", std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::ofstream(src / "notes.txt") << "not an image\n";
    // The snapshot is taken only after all six files exist; it is keyed by full path, so any file
    // added, removed or changed later shows up as a difference.
    for (const auto& e : fs::recursive_directory_iterator(src))
      if (e.is_regular_file()) sourceBytes[e.path().string()] = ReadAll(e.path());
    SetLogSink([this](int level, const std::string& channel, const std::string& text) {
      // Lines from other channels are dropped, so log holds only what the conversion itself
      // reports.
      if (channel == kImageConversionChannel) log.push_back(std::to_string(level) + "|" + text);
    });
  }
  void TearDown() override {
    SetLogSink(nullptr);
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing inside TearDown.
    fs::remove_all(root, ec);
  }
  // Returns the raw status from system, which is zero only when the command ran and succeeded.
  static int Run(const std::string& command) { return std::system(command.c_str()); }
  void ExpectSourcesUntouched() {
    std::map<std::string, std::string> now;
    for (const auto& e : fs::recursive_directory_iterator(src))
      if (e.is_regular_file()) now[e.path().string()] = ReadAll(e.path());
    EXPECT_EQ(now, sourceBytes) << "the source folder is read only";
  }
  // Returns paths relative to folder, sorted, so comparisons do not depend on traversal order; a
  // folder that was never made gives an empty list rather than an exception.
  static std::vector<std::string> FilesUnder(const fs::path& folder) {
    std::vector<std::string> out;
    if (!fs::exists(folder)) return out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The exact level-0 line that every conversion run logs first, including its trailing newline.
  static std::string Begin() {
    return "0|------------------- Begin Recursive image conversion (TODO log paths & settings here)\n";
  }
};

// Each case expects trailing extensions of the target or detected format to be stripped before the
// target's is added: "b.bmp.tiff.bmp" loses .bmp, .tiff and .bmp and becomes "b.tiff", while
// ".tif" and ".jpg" are kept and get ".png" appended.
TEST(ConvertedImagePath, ExtensionsOfTheTargetAndTheDetectedFormatAreReplaced) {
  struct Case {
    const char* path;
    uint32_t target, detected;
    const char* out;
  };
  const Case cases[] = {
      {"out/sub/a.png", kFileFormatBmp, kFileFormatPng, "out/sub/a.bmp"},
      {"a.png.png", kFileFormatPng, kFileFormatPng, "a.png"},
      {"A.PNG", kFileFormatTiff, kFileFormatPng, "A.tiff"},
      {"b.bmp.tiff.bmp", kFileFormatTiff, kFileFormatBmp, "b.tiff"},
      {"c.tif", kFileFormatPng, kFileFormatTiff, "c.tif.png"},
      {"d.jpg", kFileFormatPng, kFileFormatPng, "d.jpg.png"},
      {"plain", kFileFormatBmp, kFileFormatBmp, "plain.bmp"},
  };
  // The input path is streamed with each check so that a failing case names itself.
  for (const Case& c : cases) EXPECT_EQ(ConvertedImagePath(c.path, c.target, c.detected), c.out) << c.path;
}

TEST_F(ImageConversion, ANestedFolderIsConvertedIntoEachFormatWithItsFoldersMade) {
  struct Target {
    uint32_t format;
    const char *ext, *magick;
  };
  // magick is the format name identify prints for %m, checked as a prefix with rfind(..., 0) == 0.
  const Target targets[] = {{kFileFormatBmp, "bmp", "BMP"}, {kFileFormatPng, "png", "PNG"}, {kFileFormatTiff, "tiff", "TIFF"}};
  const std::map<std::string, std::string> sourceOf = {
      {"a", "a.png"}, {"sub/b", "sub/b.bmp"}, {"sub/deeper/c", "sub/deeper/c.tiff"}, {"x", "x.png.png"}};
  for (const Target& t : targets) {
    SCOPED_TRACE(t.ext);
    log.clear();
    // None of the three destination levels exists yet, so the conversion has to create the whole
    // chain.
    const fs::path dest = root / (std::string("out-") + t.ext) / "new" / "deeper";  // none of it exists
    // 4 counts a, b, c and x; notes.txt and broken.png are read and fail.
    EXPECT_EQ(ConvertImagesRecursively(kImageConversionChannel, src.string(), dest.string(), Options(t.format)), 4);
    std::vector<std::string> expected;
    for (const auto& [stem, source] : sourceOf) expected.push_back(stem + "." + t.ext);
    std::sort(expected.begin(), expected.end());
    // Asserted, so that a missing output stops this format before the per-file identify calls.
    ASSERT_EQ(FilesUnder(dest), expected);
    for (const auto& [stem, source] : sourceOf) {
      SCOPED_TRACE(stem);
      const std::string out = (dest / (stem + "." + t.ext)).string();
      const std::string in = (src / source).string();
      EXPECT_EQ(Output("identify -quiet -format '%w %h' '" + out + "'"),
                Output("identify -quiet -format '%w %h' '" + in + "'"));
      EXPECT_EQ(Output("identify -quiet -format '%m' '" + out + "'").rfind(t.magick, 0), 0u);
      // Every pixel as it was (colour, and alpha where the format keeps it).
      EXPECT_EQ(DifferingPixels(in, out), 0);
    }
    // Three lines: the Begin line and one warning for each unreadable file; the warnings are
    // sorted because directory traversal order is unspecified.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], Begin());
    std::vector<std::string> warnings(log.begin() + 1, log.end());
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "1|WARNING: image file '" + (src / "notes.txt").string() + "' could not be read.\n",
                            "1|WARNING: image file '" + (src / "sub/broken.png").string() + "' could not be read.\n"}));
  }
  ExpectSourcesUntouched();
}

TEST_F(ImageConversion, IndexedGlobalOutputSharesOnePaletteWithTheTwoReservedColours) {
  ImageConversionOptions o = Options(kFileFormatPng, kFormatColorIndex);
  o.paletteSize = 16;
  o.reserveTwo = true;
  // Opaque images only: the palette holds their colours.
  fs::remove(src / "x.png.png");
  sourceBytes.erase((src / "x.png.png").string());
  const fs::path dest = root / "indexed";
  ASSERT_EQ(ConvertImagesRecursively(kImageConversionChannel, src.string(), dest.string(), o), 3);
  std::vector<std::string> palettes;
  for (const char* name : {"a.png", "sub/b.png", "sub/deeper/c.png"}) {
    SCOPED_TRACE(name);
    const std::string out = (dest / name).string();
    EXPECT_EQ(Output("identify -quiet -format '%[type]' '" + out + "'"), "Palette");
    // %k counts the distinct colours: 16 palette entries minus the 2 reserved ones leaves at most
    // 14.
    EXPECT_LE(std::stoi(Output("identify -quiet -format '%k' '" + out + "'")), 14) << "at most 14 reduced colours";
    DiskFile file(out);
    ASSERT_TRUE(file.loadImage());
    ASSERT_EQ(file.image.format, kFormatColorIndex);
    ASSERT_NE(file.image.palette, nullptr);
    const RgbColor* p = file.image.palette->entries;
    // The expected values make entry 0 pure blue (0,0,255) and entry 1 magenta (255,0,255).
    EXPECT_EQ((std::vector<int>{p[0].red, p[0].green, p[0].blue, p[1].red, p[1].green, p[1].blue}),
              (std::vector<int>{0, 0, 255, 255, 0, 255}));
    // The raw bytes of the first 16 entries are kept; identical byte strings across all three
    // files show that they share one global palette.
    palettes.push_back(std::string(reinterpret_cast<const char*>(p), 16 * sizeof(RgbColor)));
  }
  EXPECT_EQ(palettes[0], palettes[1]);
  EXPECT_EQ(palettes[0], palettes[2]);
  ExpectSourcesUntouched();
}

TEST_F(ImageConversion, AlphaForAnRgbImageLeavesItRgb) {
  const fs::path dest = root / "alpha";
  const fs::path file = src / "sub" / "deeper" / "c.tiff";
  // A single file is used as the source, and the trailing "/" marks the destination as a folder,
  // so the output takes the source's stem as c.png.
  EXPECT_EQ(ConvertImagesRecursively(kImageConversionChannel, file.string(), dest.string() + "/",
                                     Options(kFileFormatPng, kFormatAlpha)),
            1);
  const std::string out = (dest / "c.png").string();
  // "srgb" with no alpha channel shows that asking for an alpha format did not add one to an RGB
  // image.
  EXPECT_EQ(Output("identify -quiet -format '%[channels]' '" + out + "'"), "srgb");
  EXPECT_EQ(DifferingPixels(file.string(), out), 0);
  // A destination that names a file is the output itself.
  EXPECT_EQ(ConvertImagesRecursively(kImageConversionChannel, file.string(), (dest / "named.bmp").string(),
                                     Options(kFileFormatBmp)),
            1);
  EXPECT_EQ(Output("identify -quiet -format '%m' '" + (dest / "named.bmp").string() + "'").rfind("BMP", 0), 0u);
  EXPECT_EQ(DifferingPixels(file.string(), (dest / "named.bmp").string()), 0);
}

TEST_F(ImageConversion, ADestinationInsideTheSourceOrAMissingSourceIsRefused) {
  // The expected line is logged at level 0 and comes right after the Begin line.
  const std::string refused =
      "0|ERROR: the destination folder must not be the same as, or inside of the source folder.\n";
  // The cases are the source itself, a folder inside it, and the source spelled with a trailing
  // slash; each must log the refusal and convert nothing.
  for (const fs::path& dest : {src, src / "sub" / "out", fs::path(src.string() + "/")}) {
    SCOPED_TRACE(dest.string());
    log.clear();
    EXPECT_EQ(ConvertImagesRecursively(kImageConversionChannel, src.string(), dest.string(), Options(kFileFormatPng)),
              0);
    EXPECT_EQ(log, (std::vector<std::string>{Begin(), refused}));
  }
  // The refused nested destination was not even created.
  EXPECT_FALSE(fs::exists(src / "sub" / "out"));
  ExpectSourcesUntouched();
  // A sibling whose name merely begins with the source's is not inside it.
  log.clear();
  // "src2" shares the text prefix "src" but is a sibling folder, so the inside-check has to
  // compare path components; all 4 images are converted.
  EXPECT_EQ(ConvertImagesRecursively(kImageConversionChannel, src.string(), src.string() + "2",
                                     Options(kFileFormatPng)),
            4);
  log.clear();
  EXPECT_EQ(ConvertImagesRecursively(kImageConversionChannel, (root / "missing").string(), (root / "o").string(),
                                     Options(kFileFormatPng)),
            0);
  // A source that does not exist is logged at level 2, unlike the level-0 refusal of the
  // destination.
  EXPECT_EQ(log, (std::vector<std::string>{Begin(), "2|ERROR: source path must be a valid file or folder.\n"}));
  EXPECT_FALSE(fs::exists(root / "o"));
}

TEST_F(ImageConversion, AnOutputThatWouldReplaceASourceFileIsNotWritten) {
  // The source lies inside the destination: "src/src/a.png" would become
  // "src/a.png", a source file.
  fs::create_directories(src / "src");
  // The copy is added to the snapshot too, so its presence does not count as a change.
  fs::copy_file(src / "a.png", src / "src" / "a.png");
  sourceBytes[(src / "src" / "a.png").string()] = sourceBytes[(src / "a.png").string()];
  const std::string before = ReadAll(src / "a.png");
  // With root as the destination, src/src/a.png maps to root/src/a.png, which is src/a.png itself;
  // the return value is not checked, only that this one output is refused.
  ConvertImagesRecursively(kImageConversionChannel, src.string(), root.string(), Options(kFileFormatPng));
  EXPECT_EQ(ReadAll(src / "a.png"), before);
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "1|WARNING: image file '" + (src / "a.png").string() + "' could not be written.\n"),
            log.end());
  ExpectSourcesUntouched();
}

// A file the system refuses (a full disk: a file-size limit here) keeps the
// warning's sentence, which names the file once, followed by the system's
// reason.
TEST_F(ImageConversion, AFileThatCannotBeWrittenIsLoggedWithTheReason) {
  const fs::path dest = root / "out";
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // Without ignoring SIGXFSZ, the first write past the limit would kill the test process instead
  // of failing with EFBIG.
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  // The soft limit drops to 16 bytes while the hard limit stays unchanged, so it can be raised
  // back afterwards; every PNG output is larger than 16 bytes.
  const struct rlimit small = {16, before.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int written =
      ConvertImagesRecursively(kImageConversionChannel, src.string(), dest.string(), Options(kFileFormatPng));
  // The limit and the handler are restored before any EXPECT, so gtest's own output is not cut
  // off.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(written, 0);
  const std::string out = (dest / "a.png").string();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "1|WARNING: image file '" + out + "' could not be written: " + std::strerror(EFBIG) + "\n"),
            log.end())
      << ::testing::PrintToString(log);
  // The expectation is that no partly written output remains under the destination.
  EXPECT_TRUE(FilesUnder(dest).empty());
}

TEST_F(ImageConversion, TheCommandTakesTheChoicesOfTheChooserAndAsksForAValidPaletteSize) {
  const fs::path dest = root / "from-menu";
  // Source folder with PNG output (the target format comes first), colour
  // format "Indexed", "Individual" palettes, colours reserved; then the
  // destination folder.
  std::ofstream(root / "script.txt") << src.string() << "/\toption0=1\toption1=1\toption2=0\toption3=0\n"
                                     << dest.string() << "/\n";
  setenv("VARN_DIALOGS", ("script:" + (root / "script.txt").string()).c_str(), 1);
  OsResetDialogScript();
  std::vector<std::string> boxes;
  // Consumed in order by successive palette-size prompts: 0 and 300 are rejected, and 8 is
  // accepted.
  std::vector<std::string> answers = {"0", "300", "8"};
  SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
    // A prompt is recorded with the value it was pre-filled with, so the list shows 256, then 0,
    // then 300: each new prompt starts from the last value typed.
    boxes.push_back(r.title + (r.prompt ? " [" + *r.prompt + "]" : ": " + r.text));
    if (r.prompt) {
      *r.prompt = answers.front();
      answers.erase(answers.begin());
    }
    return 0;
  });
  fs::remove(src / "x.png.png");
  sourceBytes.erase((src / "x.png.png").string());
  // An empty remembered folder makes the source chooser start from nothing stored.
  SetPrefString("LastImageFolderPath", "");
  RunImageConversion();
  SetMessageBoxAnswerHook(nullptr);
  unsetenv("VARN_DIALOGS");
  EXPECT_EQ(boxes, (std::vector<std::string>{"Enter Target Palette Size: [256]", "Error: Invalid Palette Size.",
                                             "Enter Target Palette Size: [0]", "Error: Invalid Palette Size.",
                                             "Enter Target Palette Size: [300]"}));
  EXPECT_EQ(FilesUnder(dest), (std::vector<std::string>{"a.png", "sub/b.png", "sub/deeper/c.png"}));
  for (const char* name : {"a.png", "sub/b.png", "sub/deeper/c.png"}) {
    SCOPED_TRACE(name);
    DiskFile file((dest / name).string());
    ASSERT_TRUE(file.loadImage());
    EXPECT_EQ(file.image.format, kFormatColorIndex);
    // 8 palette entries minus 2 reserved leaves at most 6 colours.
    EXPECT_LE(std::stoi(Output("identify -quiet -format '%k' '" + (dest / name).string() + "'")), 6)
        << "eight entries, two of them reserved";
  }
  ExpectSourcesUntouched();
  // The next source chooser starts in this source, the next destination
  // chooser in this destination.
  std::string remembered;
  ASSERT_TRUE(GetPrefString("LastImageFolderPath", &remembered));
  EXPECT_EQ(remembered, src.string() + "/");
  ASSERT_TRUE(GetPrefString(kImageConversionDestinationKey, &remembered));
  // Both remembered folders keep their trailing slash.
  EXPECT_EQ(remembered, dest.string() + "/");
}

}  // namespace
