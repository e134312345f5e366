// Both builders end to end on renders made by ImageMagick: a collection
// built from a folder of renders is read back through the Codex and compared
// pixel for pixel with the renders; renders of more colours than a palette
// holds are compared with the diffusion that let transparent pixels pass
// their error on; and the high-resolution builder is run on the same shapes
// rendered at twice the size.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "BuilderTestSupport.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagOperations.h"
#include "collectiondata/BuildCollection.h"
#include "collections/AutoCollectionDialog.h"
#include "collectiondata/SequenceSettings.h"
#include "collectiondata/UpRes.h"
#include "collectiondata/UpResScript.h"
#include "core/Log.h"
#include "images/Collection.h"
#include "images/PaletteIndex.h"
#include "imageui/BitmapImportCommands.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ResultBox.h"

namespace {

namespace fs = std::filesystem;

// Pixels of a file as ImageMagick reads them: width x height x channels.
struct Raw {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::vector<uint8_t> Output(const std::string& command) {
  std::vector<uint8_t> bytes;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  pclose(p);
  return bytes;
}

// Runs work as on a full disk: no file may grow past bytes.
template <class Work>
void UnderFileSizeLimit(rlim_t bytes, Work work) {
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  const struct rlimit small = {bytes, before.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  work();
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
}

// RGBA of a render; with a mask file its grey becomes the alpha.
Raw ReadRender(const std::string& path, const std::string& mask = "") {
  Raw raw;
  std::vector<uint8_t> size = Output("identify -format '%w %h' " + Quote(path));
  std::string text(size.begin(), size.end());
  std::sscanf(text.c_str(), "%d %d", &raw.width, &raw.height);
  raw.rgba = Output("convert " + Quote(path) + " -depth 8 rgba:-");
  if (!mask.empty()) {
    std::vector<uint8_t> grey = Output("convert " + Quote(mask) + " -depth 8 gray:-");
    for (size_t i = 0; i < grey.size() && i * 4 + 3 < raw.rgba.size(); ++i) raw.rgba[i * 4 + 3] = grey[i];
  }
  return raw;
}

struct Box {
  int left, top, right, bottom;  // inclusive
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

Box OpaqueBox(const Raw& raw) {
  Box box{raw.width, raw.height, -1, -1};
  for (int y = 0; y < raw.height; ++y)
    for (int x = 0; x < raw.width; ++x)
      if (raw.rgba[(size_t(y) * raw.width + x) * 4 + 3]) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

// The render cropped to its opaque box, transparent pixels all zero (as the
// builder masks them).
Raw Cropped(const Raw& raw) {
  const Box b = OpaqueBox(raw);
  Raw out;
  out.width = b.width();
  out.height = b.height();
  for (int y = b.top; y <= b.bottom; ++y)
    for (int x = b.left; x <= b.right; ++x) {
      const uint8_t* p = &raw.rgba[(size_t(y) * raw.width + x) * 4];
      if (p[3]) out.rgba.insert(out.rgba.end(), p, p + 4);
      else out.rgba.insert(out.rgba.end(), {0, 0, 0, 0});
    }
  return out;
}

// A collection bitmap decoded through the colour table into RGBA.
Raw Decoded(const Collection& c, const Bitmap& bitmap) {
  Raw out;
  out.width = bitmap.width;
  out.height = bitmap.height;
  std::vector<uint8_t> pairs;
  EXPECT_TRUE(bitmap.decodePixels(&pairs));
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const RgbColor& e = c.colorTable().entries[pairs[i + 1]];
    if (pairs[i]) out.rgba.insert(out.rgba.end(), {e.red, e.green, e.blue, pairs[i]});
    else out.rgba.insert(out.rgba.end(), {0, 0, 0, 0});
  }
  return out;
}


// The diffusion as it was before transparent pixels were left out of it:
// they passed their error on and took it like any other. The reference the
// builder is measured by.
Raw RemapLikeBefore(const Raw& cropped, const ColorTable& table, const PaletteIndex& index) {
  Raw work = cropped;
  const int w = work.width, h = work.height;
  Raw out = work;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &work.rgba[(size_t(y) * w + x) * 4];
      const int r = p[0], g = p[1], b = p[2], a = p[3];
      const uint8_t chosen = a == 0 ? 0 : (r + g + b == 0 ? index.nearestToBlack() : index.nearest(r, g, b, r + g + b));
      const RgbColor& e = table.entries[chosen];
      uint8_t* o = &out.rgba[(size_t(y) * w + x) * 4];
      o[0] = a ? e.red : 0;
      o[1] = a ? e.green : 0;
      o[2] = a ? e.blue : 0;
      const int error[3] = {r - e.red, g - e.green, b - e.blue};
      auto add = [&](int nx, int ny, int weight) {
        if (nx < 0 || nx >= w || ny >= h) return;
        uint8_t* q = &work.rgba[(size_t(ny) * w + nx) * 4];
        for (int ch = 0; ch < 3; ++ch) q[ch] = uint8_t(std::clamp(q[ch] + error[ch] * weight / 64, 0, 255));
      };
      add(x + 1, y, 21);
      add(x - 1, y + 1, 9);
      add(x, y + 1, 15);
      add(x + 1, y + 1, 3);
    }
  return out;
}

class BuildersEndToEnd : public BuilderTest {
 protected:
  void Write(const std::string& path, const std::string& text) { WriteText(path, text); }
  // Writes the collection as the tag's new body.
  static void WriteBack(Tag* tag, Collection& collection) {
    TagHeader header;
    GetTagHeader(tag, &header);
    FILE* out = nullptr;
    OpenTagForWriting(&out, tag, &header, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(CommitTagWrite(tag, &header, collection.write(out, &header)));
  }
  // The lines of a channel that begin with prefix, in order.
  std::vector<Line> LinesStartingWith(const std::string& channel, const std::string& prefix) const {
    std::vector<Line> lines;
    for (const auto& line : log_)
      if (line.channel == channel && line.text.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    return lines;
  }

  // A walking figure of two colours at a position of its own, in a 48 x 48
  // frame with sharp alpha edges.
  // Builds the collection 'Keep' "Keeper" from one render in renders/ and
  // gives its file's bytes.
  std::string BuildKeeper(const std::string& renders) {
    fs::create_directories(renders + "Walk(1,1)");
    Walker(renders + "Walk(1,1)/w.png", 1);
    EXPECT_NE(BuildTag("Keep", "Keeper", renders), nullptr);
    return ReadFileBytes(TagPath("Keeper"));
  }
  void Walker(const std::string& path, int i, int dx = 0, int dy = 0) {
    static const char* kColours[] = {"rgb(200,30,40)",  "rgb(30,160,60)", "rgb(40,60,210)",
                                     "rgb(230,200,20)", "rgb(120,40,150)", "rgb(20,180,190)"};
    const int x = 4 + i + dx, y = 6 + (i * 3) % 7 + dy;
    Shell("convert -size 48x48 xc:none +antialias -fill '" + std::string(kColours[i % 6]) + "' -draw 'rectangle " +
        std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(x + 13) + "," + std::to_string(y + 12 + i) +
        "' -fill '" + kColours[(i + 3) % 6] + "' -draw 'circle " + std::to_string(x + 7) + "," +
        std::to_string(y + 8) + " " + std::to_string(x + 7) + "," + std::to_string(y + 3 + i % 3) + "' PNG32:" +
        Quote(path));
  }
  // The renders of every case: Walk, Idle with a frame list, a folder whose
  // count does not divide by its views, one of broken files and 24-bit
  // renders with masks beside them.
  void MakeRenders(const std::string& renders) {
    Write(renders + "script.txt", "RegPoint (32,60)\nRadius 20\nTop 60\nBottom -10\nTicksPerFrame 3\n"
                                  "TransferMode FadeOut\n");
    fs::create_directories(renders + "Walk(4,2)");
    for (int i = 1; i <= 8; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Walk(4,2)/w%02d.png", i);
      // w06 repeats w02 at another place in its frame.
      if (i == 6) Walker(renders + name, 2, 5, 2);
      else Walker(renders + name, i);
    }
    fs::create_directories(renders + "Idle");
    for (int i = 1; i <= 16; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Idle/i%02d.png", i);
      Shell("convert -size 40x40 xc:none +antialias -fill 'rgb(" + std::to_string(60 + i * 9) +
          ",90,70)' -draw 'ellipse 20,20 " + std::to_string(6 + i % 5) + ",12 0,360' -fill 'rgb(250,250," +
          std::to_string(100 + i) + ")' -draw 'point 20,20' PNG32:" + Quote(renders + name));
    }
    Write(renders + "Idle/script.txt", "Views 8\n(2 ~)\nRegPoint (1,1)\n");
    // Two frames of close shades (a gradient under a sharp disc).
    fs::create_directories(renders + "Fade(1,2)");
    for (int i = 1; i <= 2; ++i)
      Shell("convert -size 30x30 gradient:'rgb(" + std::to_string(60 * i) + ",90,160)-rgb(" + std::to_string(60 * i + 20) +
            ",130,220)' \\( -size 30x30 xc:black +antialias -fill white -draw 'circle 15,15 15,2' \\) -alpha off "
            "-compose CopyOpacity -composite PNG32:" + Quote(renders + "Fade(1,2)/f" + std::to_string(i) + ".png"));
    fs::create_directories(renders + "Bad(3,1)");
    for (int i = 1; i <= 4; ++i)
      Shell("convert -size 8x8 xc:'rgb(9,9,9)' PNG32:" + Quote(renders + "Bad(3,1)/b" + std::to_string(i) + ".png"));
    fs::create_directories(renders + "Junk(1,2)");
    Shell("convert -size 16x16 xc:red PNG32:" + Quote(root_ + "whole.png") + " && head -c 60 " +
        Quote(root_ + "whole.png") + " > " + Quote(renders + "Junk(1,2)/a.png"));
    Write(renders + "Junk(1,2)/b.png", "a note, not an image\n");
    fs::create_directories(renders + "Rgb(1,2)");
    for (int i = 1; i <= 2; ++i) {
      const std::string base = renders + "Rgb(1,2)/r" + std::to_string(i);
      Shell("convert -size 32x32 xc:'rgb(255,255,255)' +antialias -fill 'rgb(" + std::to_string(90 + i) +
          ",20,120)' -draw 'rectangle 3,4 20,28' PNG24:" + Quote(base + ".png"));
      Shell("convert -size 32x32 xc:black +antialias -fill white -draw 'rectangle " + std::to_string(5 + i) +
          ",6 18,26' -define png:color-type=0 -define png:bit-depth=8 " + Quote(base + ".alpha.png"));
    }
  }
};

TEST_F(BuildersEndToEnd, EveryCellShowsItsRenderCroppedPixelForPixel) {
  const std::string renders = root_ + "renders/";
  MakeRenders(renders);
  TagHeader header;
  Tag* tag = CreateTag(CollectionLayout::kGroup, MakeFourCC("Test"), "Tester", &header, false);
  ASSERT_NE(tag, nullptr);
  const std::string channel = "BuildCollection " + std::to_string(BuildCollectionCount()) + " (Tester)";
  ASSERT_TRUE(BuildCollection(tag, &header, "Tester", renders, kViewsThenFrames, 0, 0, false)) << ChannelText(channel);
  EXPECT_TRUE(boxes_.empty());

  // The build's log lines: the folder that does not divide, the unused
  // renders, the broken file named, the write.
  EXPECT_TRUE(Logged(channel, "scanning sequence folder 'Walk'\n")) << ChannelText(channel);
  EXPECT_TRUE(Logged(channel, "ERROR: the sequence folder 'Bad(3,1)' had #4 bitmaps which is not divisible by the "
                              "view count of #3"))
      << ChannelText(channel);
  EXPECT_TRUE(Logged(channel, "WARNING: sequence folder 'Idle' contains 16 bitmaps, expected 8. Some bitmaps will "
                              "not be used.\n"));
  EXPECT_TRUE(Logged(channel, "ERROR: the color bitmap file '" + renders + "Junk(1,2)/a.png' could not be loaded.\n"))
      << ChannelText(channel);
  EXPECT_TRUE(Logged(channel, "Writing collection data to disk..."));
  EXPECT_TRUE(Logged(channel, "ok.\n"));

  std::unique_ptr<Collection> c = ReadBack(tag);
  ASSERT_NE(c, nullptr);
  // Fade 2; Walk's 8 renders hold one repeat; Idle loads all 16 (its
  // first frame shows none of them); Rgb 2.
  EXPECT_EQ(c->bitmapCount(), 2u + 7u + 16u + 2u);
  const ColorTable& table = c->colorTable();
  EXPECT_EQ(std::vector<uint8_t>(table.bytes(), table.bytes() + 6), (std::vector<uint8_t>{0, 0, 255, 255, 0, 255}));
  ASSERT_EQ(c->sequenceCount(), 4u);

  struct Expect {
    const char* name;
    int views, frames;
    std::vector<std::string> sources;  // per cell f x views + v; "" for an empty cell
  };
  std::vector<Expect> expected = {
      {"Fade", 1, 2, {"Fade(1,2)/f1", "Fade(1,2)/f2"}},
      {"Idle", 8, 2, {}},
      {"Rgb", 1, 2, {"Rgb(1,2)/r1", "Rgb(1,2)/r2"}},
      {"Walk", 4, 2, {}},
  };
  for (int v = 0; v < 8; ++v) expected[1].sources.push_back("Idle/i" + std::string(v + 9 < 10 ? "0" : "") +
                                                            std::to_string(v + 9));
  for (int v = 0; v < 8; ++v) expected[1].sources.push_back("");
  for (int i = 1; i <= 8; ++i) expected[3].sources.push_back("Walk(4,2)/w0" + std::to_string(i));

  // The diffusion before would have coloured the outlines wrongly.
  uint32_t last = 2;
  for (uint32_t i = 2; i < 256; ++i)
    if (table.entries[i].red || table.entries[i].green || table.entries[i].blue) last = i;
  PaletteIndex index;
  ASSERT_TRUE(index.build(table, last - 1, 2));
  int opaque = 0, wrongBefore = 0, wrongNextToTransparent = 0;

  int cells = 0;
  for (uint32_t s = 0; s < 4; ++s) {
    const Sequence* sequence = c->sequence(s);
    const Expect& e = expected[s];
    SCOPED_TRACE(e.name);
    EXPECT_STREQ(sequence->name, e.name);
    ASSERT_EQ(sequence->viewCount(), e.views);
    ASSERT_EQ(sequence->frameCount(), e.frames);
    EXPECT_EQ(sequence->header.ticksPerFrame, 3);
    EXPECT_EQ(sequence->header.transferMode, 1);
    EXPECT_EQ(sequence->header.radius, 20 << 16);
    EXPECT_EQ(sequence->header.top, 60 << 16);
    EXPECT_EQ(sequence->header.bottom, -10 * 65536);
    for (int f = 0; f < e.frames; ++f) {
      for (int v = 0; v < e.views; ++v) {
        const std::string& source = e.sources[size_t(f) * e.views + v];
        const FrameCell& cell = sequence->cell(f, v);
        SCOPED_TRACE(source);
        if (source.empty()) {
          EXPECT_EQ(cell.bitmap, nullptr);
          continue;
        }
        ASSERT_NE(cell.bitmap, nullptr);
        const bool masked = source.rfind("Rgb", 0) == 0;
        const Raw render = ReadRender(renders + source + ".png", masked ? renders + source + ".alpha.png" : "");
        const Box box = OpaqueBox(render);
        const Raw want = Cropped(render);
        const Raw got = Decoded(*c, *cell.bitmap);
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        EXPECT_TRUE(got.rgba == want.rgba) << "pixels differ";
        const Raw old = RemapLikeBefore(want, table, index);
        for (int i = 0; i < want.width * want.height; ++i) {
          if (!want.rgba[size_t(i) * 4 + 3]) continue;
          ++opaque;
          if (std::equal(&want.rgba[size_t(i) * 4], &want.rgba[size_t(i) * 4 + 3], &old.rgba[size_t(i) * 4])) continue;
          ++wrongBefore;
          const int x = i % want.width, y = i / want.width;
          bool edge = false;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              const int nx = x + dx, ny = y + dy;
              edge |= nx < 0 || ny < 0 || nx >= want.width || ny >= want.height ||
                      !want.rgba[(size_t(ny) * want.width + nx) * 4 + 3];
            }
          wrongNextToTransparent += edge ? 1 : 0;
        }
        // The collection folder's point; the sequence file's is not used.
        EXPECT_EQ(cell.regX, 32 - box.left);
        EXPECT_EQ(cell.regY, 60 - box.top);
        ++cells;
      }
    }
  }
  EXPECT_EQ(cells, 2 + 8 + 2 + 8);
  std::printf("\nopaque pixels shown: %d; in a wrong colour with the diffusion before: %d (%d next to a transparent "
              "pixel); now: 0\n",
              opaque, wrongBefore, wrongNextToTransparent);
  EXPECT_GT(wrongBefore, 0) << "the fixture would not show the fault";
  // The repeated render is one bitmap shown by two cells.
  EXPECT_EQ(c->sequence(3)->cell(1, 1).bitmap, c->sequence(3)->cell(0, 1).bitmap);
  EXPECT_NE(c->sequence(3)->cell(1, 1).regX, c->sequence(3)->cell(0, 1).regX);
}

struct ErrorSums {
  double interior = 0, all = 0;
  int interiorPixels = 0, allPixels = 0, wrong = 0;
};

// Squared error per channel over the opaque pixels, and over those with no
// transparent pixel within two pixels ("away from transparency").
ErrorSums Compare(const Raw& want, const Raw& got, int reach) {
  ErrorSums e;
  const int w = want.width, h = want.height;
  auto alpha = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0 : want.rgba[(size_t(y) * w + x) * 4 + 3]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!alpha(x, y)) continue;
      bool interior = true;
      for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) interior &= alpha(x + dx, y + dy) != 0;
      double sq = 0;
      for (int ch = 0; ch < 3; ++ch) {
        const double d = double(want.rgba[(size_t(y) * w + x) * 4 + ch]) - got.rgba[(size_t(y) * w + x) * 4 + ch];
        sq += d * d;
      }
      e.all += sq / 3;
      ++e.allPixels;
      if (sq != 0) ++e.wrong;
      if (interior) {
        e.interior += sq / 3;
        ++e.interiorPixels;
      }
    }
  return e;
}

TEST_F(BuildersEndToEnd, ManyColoursLoseNoMoreAwayFromTransparencyThanBefore) {
  const std::string renders = root_ + "renders/Mix(1,4)/";
  fs::create_directories(renders);
  struct Picture {
    const char* name;
    std::string fill, mask;
  };
  // Four fills of far more than 254 colours, each under a sharp mask.
  const Picture pictures[] = {
      {"1-gradient-disc", "-size 64x64 gradient:'rgb(255,40,0)-rgb(0,60,255)'",
       "-size 64x64 xc:black +antialias -fill white -draw 'circle 32,32 32,5'"},
      {"2-plasma-star", "-seed 7 -size 64x64 plasma:fractal",
       "-size 64x64 xc:black +antialias -fill white -draw 'polygon 32,2 40,24 62,26 44,40 50,62 32,48 14,62 20,40 "
       "2,26 24,24'"},
      {"3-radial-ring", "-size 64x64 radial-gradient:'rgb(250,230,40)-rgb(90,20,140)'",
       "-size 64x64 xc:black +antialias -fill white -draw 'circle 32,32 32,2' -fill black -draw 'circle 32,32 32,18'"},
      {"4-noise-frame", "-seed 3 -size 64x64 xc:'rgb(128,128,128)' +noise Random",
       "-size 64x64 xc:black +antialias -fill white -draw 'rectangle 4,4 59,59' -fill black -draw 'rectangle 20,20 "
       "43,43'"},
  };
  for (const Picture& p : pictures)
    Shell("convert " + p.fill + " \\( " + p.mask + " \\) -alpha off -compose CopyOpacity -composite PNG32:" +
        Quote(renders + p.name + ".png"));
  Tag* tag = BuildTag("Mix ", "Mixer", root_ + "renders");
  ASSERT_NE(tag, nullptr);
  std::unique_ptr<Collection> c = ReadBack(tag);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->sequenceCount(), 1u);
  PaletteIndex index;
  ASSERT_TRUE(index.build(c->colorTable(), 254, 2));

  double totalNow = 0, totalBefore = 0;
  std::printf("\n%-16s %9s %9s %9s %9s %8s %8s\n", "image", "MSE away", "before", "MSE all", "before", "wrong",
              "before");
  for (uint32_t f = 0; f < 4; ++f) {
    const Picture& p = pictures[f];
    SCOPED_TRACE(p.name);
    const Raw want = Cropped(ReadRender(renders + p.name + ".png"));
    const FrameCell& cell = c->sequence(0)->cell(f, 0);
    ASSERT_NE(cell.bitmap, nullptr);
    const Raw got = Decoded(*c, *cell.bitmap);
    ASSERT_EQ(got.width, want.width);
    const ErrorSums now = Compare(want, got, 2);
    const ErrorSums before = Compare(want, RemapLikeBefore(want, c->colorTable(), index), 2);
    ASSERT_GT(now.interiorPixels, 100);
    const double mseNow = now.interior / now.interiorPixels, mseBefore = before.interior / before.interiorPixels;
    std::printf("%-16s %9.2f %9.2f %9.2f %9.2f %7.1f%% %7.1f%%\n", p.name, mseNow, mseBefore,
                now.all / now.allPixels, before.all / before.allPixels, 100.0 * now.wrong / now.allPixels,
                100.0 * before.wrong / before.allPixels);
    // Away from transparency the two dithers differ only in where their
    // noise falls; at the edges the error of the transparent index is gone.
    EXPECT_LE(mseNow, mseBefore * 1.01);
    EXPECT_LT(now.all / now.allPixels, before.all / before.allPixels);
    totalNow += mseNow;
    totalBefore += mseBefore;
  }
  std::printf("%-16s %9.2f %9.2f\n", "sum", totalNow, totalBefore);
  EXPECT_LE(totalNow, totalBefore);
}

TEST_F(BuildersEndToEnd, UpResGivesTheCellsTheirRendersAtTwiceTheSize) {
  const std::string renders = root_ + "renders/", high = root_ + "highres/";
  MakeRenders(renders);
  Tag* tag = BuildTag("Test", "Tester", renders);
  ASSERT_NE(tag, nullptr);
  std::unique_ptr<Collection> before = ReadBack(tag);
  ASSERT_NE(before, nullptr);
  const uint32_t n = before->bitmapCount();

  // Walk at twice the size, every pixel doubled; a script with a hue change
  // the collection does not have; an Idle folder of too few renders.
  fs::create_directories(high + "Walk");
  for (int i = 1; i <= 8; ++i)
    Shell("convert " + Quote(renders + "Walk(4,2)/w0" + std::to_string(i) + ".png") +
          " -filter point -resize 200% PNG32:" + Quote(high + "Walk/w0" + std::to_string(i) + ".png"));
  Write(high + "script.txt", "HueChange \"Red\" 350 0 10 20\nHueChange \"Half\" 1 2\n");
  fs::create_directories(high + "Idle");
  for (int i = 1; i <= 3; ++i) Write(high + "Idle/x" + std::to_string(i) + ".png", "not an image");

  const std::string channel = "UpRes " + std::to_string(UpResCount()) + " (Tester)";
  ASSERT_TRUE(UpRes(tag, high, 2.0, 0.05, 1, kViewsThenFrames, false).done()) << ChannelText(channel);
  EXPECT_TRUE(Logged(channel, "****************** Begin UpRes log for 'Tester' ******************\n"));
  EXPECT_TRUE(Logged(channel, "ERROR: 1 hue changes specified in script.txt, expected 0. Script hues ignored.\n"))
      << ChannelText(channel);
  EXPECT_TRUE(Logged(channel, "WARNING: " + high + "script.txt: the line 'HueChange \"Half\" 1 2' needs four numbers "
                              "after the name; it is left out.\n"))
      << ChannelText(channel);
  EXPECT_TRUE(Logged(channel, "WARNING: sequence folder 'Idle' contains 3 bitmaps, expected 16. Sequence may not be "
                              "constructed.\n"));
  EXPECT_TRUE(Logged(channel, "computed global scale: 2.00\n")) << ChannelText(channel);
  EXPECT_TRUE(Logged(channel, "8 instances, 7 unique\n")) << ChannelText(channel);

  std::unique_ptr<Collection> c = ReadBack(tag);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->bitmapCount(), n + 7);
  const Sequence* walk = c->sequence(3);
  ASSERT_STREQ(walk->name, "Walk");
  for (int f = 0; f < 2; ++f) {
    for (int v = 0; v < 4; ++v) {
      SCOPED_TRACE(f * 4 + v + 1);
      const FrameCell& cell = walk->cell(f, v);
      ASSERT_NE(cell.flags & 0x20, 0u);
      EXPECT_EQ(cell.highResScale, 327680);
      ASSERT_GE(cell.highResBitmapIndex, int(n));
      ASSERT_LT(cell.highResBitmapIndex, int(n + 7));
      const Bitmap* hr = c->bitmap(cell.highResBitmapIndex);
      EXPECT_EQ(hr->bitmapFormat, kShadedFormat);
      EXPECT_EQ(std::string(hr->name).substr(std::strlen(hr->name) - 4), ".png");
      // The point sits on the same place of the sprite at twice the size.
      EXPECT_EQ(cell.highResRegX, 2 * cell.regX);
      EXPECT_EQ(cell.highResRegY, 2 * cell.regY);
      // Every pixel of the doubled render, cropped, in the shaded bitmap.
      const Raw want = Cropped(ReadRender(high + "Walk/w0" + std::string(hr->name).substr(2, 1) + ".png"));
      ASSERT_EQ(hr->width, want.width);
      ASSERT_EQ(hr->height, want.height);
      std::vector<uint8_t> shaded;
      hr->decodeAnyPixels(&shaded);
      int differing = 0;
      for (int i = 0; i < want.width * want.height; ++i) {
        const uint8_t* w = &want.rgba[size_t(i) * 4];
        const uint8_t* s = &shaded[size_t(i) * 8];
        const bool same = w[3] ? (s[3] == 31 && s[0] == w[0] && s[1] == w[1] && s[2] == (w[2] & 0xFE))
                               : (s[3] & 31) == 0;
        differing += same ? 0 : 1;
      }
      EXPECT_EQ(differing, 0);
    }
  }
  for (int v = 0; v < 8; ++v) EXPECT_EQ(c->sequence(1)->cell(0, v).flags & 0x20, 0u);

  // A scale the renders do not reach ends in the FATAL line and writes nothing.
  const std::string written = ReadFileBytes(TagPath("Tester"));
  const std::string second = "UpRes " + std::to_string(UpResCount()) + " (Tester)";
  EXPECT_TRUE(UpRes(tag, high, 2.5, 0.05, 1, kViewsThenFrames, false).failed());
  EXPECT_TRUE(Logged(second, "FATAL: computed scale (2.00) must not be less than the target scale (2.50).\n"))
      << ChannelText(second);
  EXPECT_EQ(ReadFileBytes(TagPath("Tester")), written);

  // A write the system refuses (a full disk) keeps the tag, and the run's
  // ERROR line says which file and why.
  const std::string third = "UpRes " + std::to_string(UpResCount()) + " (Tester)";
  OpResult refused = OpResult::Done();
  UnderFileSizeLimit(200, [&] { refused = UpRes(tag, high, 2.0, 0.05, 1, kViewsThenFrames, false); });
  const std::string why = "the collection 'Tester' could not be written: '" + TagPath("Tester") + "': " +
                          std::strerror(EFBIG);
  EXPECT_EQ(refused.message(), why);
  EXPECT_TRUE(Logged(third, "ERROR: " + why + "\n")) << ChannelText(third);
  EXPECT_EQ(ReadFileBytes(TagPath("Tester")), written);
}

TEST_F(BuildersEndToEnd, AFailedBuildChangesNoFile) {
  // A collection built first, then a build into the same name and id from
  // a folder with nothing usable: the tag creator is never asked, so the
  // old file is neither deleted nor rewritten.
  const std::string written = BuildKeeper(root_ + "renders/");
  ASSERT_GT(written.size(), 64u);

  fs::create_directories(root_ + "empty/Walk(2,1)");
  Write(root_ + "empty/Walk(2,1)/one.png", "not an image");
  int asked = 0;
  auto makeTag = [&](TagHeader* out) -> Tag* {
    ++asked;
    return CreateTag(CollectionLayout::kGroup, MakeFourCC("Keep"), "Keeper", out, true);
  };
  EXPECT_FALSE(ShowResult(BuildCollectionInto(makeTag, "Keeper", root_ + "empty", kViewsThenFrames, 0, 0, false, AskReplaceColorTable)));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(boxes_, (std::vector<std::string>{"Error/Failed to create the new collection."}));
  EXPECT_EQ(ReadFileBytes(TagPath("Keeper")), written);
  EXPECT_TRUE(TagHasLocalFile(FindTag(CollectionLayout::kGroup, MakeFourCC("Keep"))));
}

// A rebuild whose write fails (a full disk: a file-size limit here) keeps
// the old collection byte for byte, and its box gives the file and the
// system's reason.
TEST_F(BuildersEndToEnd, ARebuildWhoseWriteFailsKeepsTheOldTagAndSaysWhy) {
  const std::string renders = root_ + "renders/";
  const std::string written = BuildKeeper(renders);
  ASSERT_GT(written.size(), 200u);
  Walker(renders + "Walk(1,1)/w.png", 2);  // another figure: other bytes
  auto makeTag = [&](TagHeader* out) { return CreateTag(CollectionLayout::kGroup, MakeFourCC("Keep"), "Keeper", out, true); };
  OpResult built = OpResult::Done();
  UnderFileSizeLimit(200, [&] {
    built = BuildCollectionInto(makeTag, "Keeper", renders, kViewsThenFrames, 0, 0, false, AskReplaceColorTable);
  });
  EXPECT_FALSE(ShowResult(built));
  EXPECT_EQ(boxes_, (std::vector<std::string>{"Error/Failed to create the new collection.\n'" + TagPath("Keeper") +
                                               "': " + std::strerror(EFBIG)}));
  EXPECT_TRUE(ReadFileBytes(TagPath("Keeper")) == written) << "the old collection is kept byte for byte";
  EXPECT_TRUE(TagHasLocalFile(FindTag(CollectionLayout::kGroup, MakeFourCC("Keep"))));
}

TEST_F(BuildersEndToEnd, UpResLogsBadRendersAndGoesOnWithTheRest) {
  const std::string renders = root_ + "renders/", high = root_ + "highres/";
  MakeRenders(renders);
  Tag* tag = BuildTag("Test", "Tester", renders);
  ASSERT_NE(tag, nullptr);
  auto doubled = [&](const std::string& from, const std::string& to, const std::string& extra = "") {
    Shell("convert " + Quote(renders + from) + " -filter point -resize 200% " + extra + " PNG32:" + Quote(high + to));
  };
  fs::create_directories(high + "Walk");
  for (int i = 1; i <= 8; ++i) {
    const std::string name = "w0" + std::to_string(i) + ".png";
    if (i == 3) {
      // 24-bit without an alpha file.
      Shell("convert " + Quote(renders + "Walk(4,2)/" + name) + " -filter point -resize 200% -background white "
            "-flatten PNG24:" + Quote(high + "Walk/" + name));
    } else if (i == 5) {
      doubled("Walk(4,2)/" + name, "Walk/" + name, "-background none -gravity northwest -extent 120x120");
    } else {
      doubled("Walk(4,2)/" + name, "Walk/" + name);
    }
  }
  fs::create_directories(high + "Fade");
  doubled("Fade(1,2)/f1.png", "Fade/f1.png");
  Shell("head -c 100 " + Quote(high + "Fade/f1.png") + " > " + Quote(high + "Fade/f2.png"));
  fs::create_directories(high + "Rgb");
  for (int i = 1; i <= 2; ++i) {
    const std::string r = "Rgb(1,2)/r" + std::to_string(i);
    Shell("convert " + Quote(renders + r + ".png") + " -filter point -resize 200% PNG24:" +
          Quote(high + "Rgb/r" + std::to_string(i) + ".png"));
    Shell("convert " + Quote(renders + r + ".alpha.png") + " -filter point -resize " + (i == 1 ? "150%" : "200%") +
          " -define png:color-type=0 -define png:bit-depth=8 " + Quote(high + "Rgb/r" + std::to_string(i) + ".alpha.png"));
  }
  fs::create_directories(high + "Idle");
  Write(high + "Idle/script.txt", "(1 2 3)\n");

  const std::string channel = "UpRes " + std::to_string(UpResCount()) + " (Tester)";
  ASSERT_TRUE(UpRes(tag, high, 2.0, 0.05, 1, kViewsThenFrames, false).done()) << ChannelText(channel);
  const std::string log = ChannelText(channel);
  const std::string expected[] = {
      "ERROR: the 24-bit render '" + high + "Walk/w03.png' has no alpha file.\n",
      "ERROR: could not create UpRes bitmap instance for '" + high + "Walk/w03.png' (bad format?)\n",
      "ERROR: the render '" + high + "Fade/f2.png' could not be read: ",
      "ERROR: could not create UpRes bitmap instance for '" + high + "Fade/f2.png' (bad format?)\n",
      "ERROR: the alpha file '" + high + "Rgb/r1.alpha.png' is not of the size of its render.\n",
      "ERROR: script.txt in sequence folder 'Idle' specifies 3 frames, expected 2\n",
      "ERROR: sequence 'Walk': not all bitmaps are the same size; Alignment not preserved!\n",
      "computed global scale: 2.00\n",
  };
  for (const std::string& line : expected) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

  std::unique_ptr<Collection> c = ReadBack(tag);
  ASSERT_NE(c, nullptr);
  auto highRes = [&](uint32_t s, int f, int v) { return (c->sequence(s)->cell(f, v).flags & 0x20) != 0; };
  EXPECT_TRUE(highRes(0, 0, 0));   // Fade f1
  EXPECT_FALSE(highRes(0, 1, 0));  // Fade f2: truncated
  EXPECT_FALSE(highRes(2, 0, 0));  // Rgb r1: mask of another size
  EXPECT_TRUE(highRes(2, 1, 0));   // Rgb r2
  EXPECT_FALSE(highRes(3, 0, 2));  // Walk w03: no alpha
  EXPECT_TRUE(highRes(3, 1, 0));   // Walk w05: a larger canvas, the same sprite
  EXPECT_TRUE(highRes(3, 0, 0));
}

TEST_F(BuildersEndToEnd, UpResWithOnlyOwnScalesMeasuresNothing) {
  const std::string renders = root_ + "renders/", high = root_ + "highres/";
  fs::create_directories(renders + "Walk(2,1)");
  Walker(renders + "Walk(2,1)/a.png", 1);
  Walker(renders + "Walk(2,1)/b.png", 2);
  Tag* tag = BuildTag("Own ", "Owner", renders);
  ASSERT_NE(tag, nullptr);
  fs::create_directories(high + "Walk");
  for (const char* name : {"a.png", "b.png"})
    Shell("convert " + Quote(renders + "Walk(2,1)/" + name) + " -filter point -resize 300% PNG32:" +
          Quote(high + "Walk/" + name));
  // Renders at three times the size, said so: resampled to the target 1.5.
  Write(high + "Walk/script.txt", "ImageScale 3\n");
  const std::string channel = "UpRes " + std::to_string(UpResCount()) + " (Owner)";
  ASSERT_TRUE(UpRes(tag, high, 1.5, 0.05, 0, kViewsThenFrames, false)) << ChannelText(channel);
  EXPECT_TRUE(Logged(channel, "no render takes part in the global scale; using the target scale 1.50\n"))
      << ChannelText(channel);
  std::unique_ptr<Collection> c = ReadBack(tag);
  ASSERT_NE(c, nullptr);
  const FrameCell& cell = c->sequence(0)->cell(0, 0);
  ASSERT_NE(cell.flags & 0x20, 0u);
  EXPECT_EQ(cell.highResScale, 436907);  // 655360 / 1.5, rounded
  const Bitmap* own = c->bitmap(0);
  const Bitmap* hr = c->bitmap(cell.highResBitmapIndex);
  EXPECT_EQ(hr->width, (own->width * 3 + 1) / 2);
  EXPECT_EQ(hr->height, (own->height * 3 + 1) / 2);
}

TEST_F(BuildersEndToEnd, UpResOrdersRendersByTheSequenceScript) {
  // Four renders of one shape in four colours, 2 views x 2 frames; at twice
  // the size they are listed view by view and each frame's views reversed.
  const std::string renders = root_ + "renders/", high = root_ + "highres/";
  fs::create_directories(renders + "Turn(2,2)");
  fs::create_directories(high + "Turn");
  const char* colours[] = {"rgb(200,0,0)", "rgb(0,200,0)", "rgb(0,0,200)", "rgb(200,200,0)"};
  for (int i = 0; i < 4; ++i) {
    const std::string name = std::string(1, char('a' + i)) + ".png";
    Shell("convert -size 20x20 xc:none +antialias -fill '" + std::string(colours[i]) +
          "' -draw 'rectangle 4,3 13,16' PNG32:" + Quote(renders + "Turn(2,2)/" + name));
    Shell("convert " + Quote(renders + "Turn(2,2)/" + name) + " -filter point -resize 200% PNG32:" +
          Quote(high + "Turn/" + name));
  }
  Write(high + "Turn/script.txt", "BitmapOrder FramesThenViews\nReverseViews Yes\n");
  Tag* tag = BuildTag("Turn", "Turner", renders);
  ASSERT_NE(tag, nullptr);
  ASSERT_TRUE(UpRes(tag, high, 2.0, 0.05, 1, kViewsThenFrames, false));
  std::unique_ptr<Collection> c = ReadBack(tag);
  ASSERT_NE(c, nullptr);
  // Listed view by view: view 0 is a (frame 0), b (frame 1); view 1 is c, d.
  // Reversed within each frame: frame 0 shows c, a; frame 1 d, b.
  const char* expected[2][2] = {{"c.png", "a.png"}, {"d.png", "b.png"}};
  for (int f = 0; f < 2; ++f)
    for (int v = 0; v < 2; ++v) {
      const FrameCell& cell = c->sequence(0)->cell(f, v);
      ASSERT_NE(cell.flags & 0x20, 0u);
      EXPECT_STREQ(c->bitmap(cell.highResBitmapIndex)->name, expected[f][v]) << f << " " << v;
    }
}

// ---- the high-resolution builder's less common paths ------------------------------------------

TEST_F(BuildersEndToEnd, UpResRecoversCellsOfOtherSequencesAndMirrorsTheirCropBoxes) {
  // "Walk" has renders at twice the size; "Pair" has none, and its three
  // frames show Walk's bitmap as it is, mirrored across and mirrored down.
  const std::string renders = root_ + "renders/", high = root_ + "highres/";
  fs::create_directories(renders + "Walk(1,1)");
  Walker(renders + "Walk(1,1)/w.png", 1);
  Tag* tag = BuildTag("Pair", "Pairs", renders);
  ASSERT_NE(tag, nullptr);
  {
    std::unique_ptr<Collection> c = ReadBack(tag);
    ASSERT_NE(c, nullptr);
    const FrameCell walk = c->sequence(0)->cell(0, 0);
    ASSERT_NE(walk.bitmap, nullptr);
    Sequence* pair = c->addSequence("Pair");
    pair->setDimensions(1, 3);
    const uint32_t mirrors[3] = {0, 0x1, 0x2};
    for (uint32_t f = 0; f < 3; ++f) {
      pair->cell(f, 0) = walk;
      pair->cell(f, 0).flags |= mirrors[f];
    }
    WriteBack(tag, *c);
  }
  fs::create_directories(high + "Walk");
  Shell("convert " + Quote(renders + "Walk(1,1)/w.png") + " -filter point -resize 200% PNG32:" +
        Quote(high + "Walk/w.png"));
  const Raw render = ReadRender(high + "Walk/w.png");
  const Box box = OpaqueBox(render);
  ASSERT_GT(box.width(), 0);

  const std::string channel = "UpRes " + std::to_string(UpResCount()) + " (Pairs)";
  ASSERT_TRUE(UpRes(tag, high, 2.0, 0.05, kAlignWholeSequence, kViewsThenFrames, false)) << ChannelText(channel);
  EXPECT_TRUE(Logged(channel, "WARNING: sequence folder 'Pair' contains 0 bitmaps, expected 3. Sequence may not be "
                              "constructed.\n"))
      << ChannelText(channel);
  const std::vector<Line> recovered = LinesStartingWith(channel, "'");
  ASSERT_EQ(recovered.size(), 1u) << ChannelText(channel);
  EXPECT_EQ(recovered[0].text, "'Pair': recovered 3/3 bitmaps from other sequences\n");
  EXPECT_EQ(recovered[0].level, 0);
  EXPECT_TRUE(Logged(channel, "1 instances, 1 unique\n")) << ChannelText(channel);

  std::unique_ptr<Collection> c = ReadBack(tag);
  ASSERT_NE(c, nullptr);
  const FrameCell& walk = c->sequence(0)->cell(0, 0);
  ASSERT_NE(walk.flags & 0x20, 0u);
  const Sequence* pair = c->sequence(1);
  ASSERT_STREQ(pair->name, "Pair");
  const FrameCell* cells[3] = {&pair->cell(0, 0), &pair->cell(1, 0), &pair->cell(2, 0)};
  for (const FrameCell* cell : cells) {
    ASSERT_NE(cell->flags & 0x20, 0u);
    EXPECT_EQ(cell->highResBitmapIndex, walk.highResBitmapIndex) << "the render of the cell it was recovered from";
    EXPECT_EQ(cell->highResScale, walk.highResScale);
  }
  // Aligned as a whole sequence, each origin is the shared point less its
  // own crop box's corner: the box mirrored across the render's width for
  // the cell mirrored across, down its height for the one mirrored down.
  const int mirroredLeft = render.width - 1 - box.right, mirroredTop = render.height - 1 - box.bottom;
  ASSERT_NE(mirroredLeft, box.left) << "a sprite off the middle shows the mirroring";
  ASSERT_NE(mirroredTop, box.top);
  EXPECT_EQ(cells[0]->highResRegX - cells[1]->highResRegX, mirroredLeft - box.left);
  EXPECT_EQ(cells[0]->highResRegY, cells[1]->highResRegY);
  EXPECT_EQ(cells[0]->highResRegX, cells[2]->highResRegX);
  EXPECT_EQ(cells[0]->highResRegY - cells[2]->highResRegY, mirroredTop - box.top);
}

TEST_F(BuildersEndToEnd, UpResWarnsOfEveryRenderOffTheMeasuredScale) {
  // Eight views at twice the size, but view 6 at 2.6 times and view 7
  // twice as wide and three times as high: the scale is measured on the
  // other six, and the last pass names both.
  const std::string renders = root_ + "renders/", high = root_ + "highres/";
  fs::create_directories(renders + "Walk(8,1)");
  fs::create_directories(high + "Walk");
  for (int i = 0; i < 8; ++i) {
    const std::string name = "w0" + std::to_string(i) + ".png";
    Walker(renders + "Walk(8,1)/" + name, i);
    const char* size = i == 6 ? "260%" : i == 7 ? "200%x300%" : "200%";
    Shell("convert " + Quote(renders + "Walk(8,1)/" + name) + " -filter point -resize " + size + " PNG32:" +
          Quote(high + "Walk/" + name));
  }
  Tag* tag = BuildTag("Warn", "Warner", renders);
  ASSERT_NE(tag, nullptr);
  std::unique_ptr<Collection> before = ReadBack(tag);
  ASSERT_NE(before, nullptr);

  const std::string channel = "UpRes " + std::to_string(UpResCount()) + " (Warner)";
  ASSERT_TRUE(UpRes(tag, high, 2.0, 0.05, 1, kViewsThenFrames, false).done()) << ChannelText(channel);
  std::vector<std::string> expected;
  for (int v : {6, 7}) {
    const Bitmap* own = before->sequence(0)->cell(0, v).bitmap;
    ASSERT_NE(own, nullptr);
    const Box crop = OpaqueBox(ReadRender(high + "Walk/w0" + std::to_string(v) + ".png"));
    const double rx = double(crop.width()) / own->width, ry = double(crop.height()) / own->height;
    char line[256];
    std::snprintf(line, sizeof line, "SCALE WARNING: %s(%dx%d) vs w0%d.png(%dx%d) - dimensions differ by (%.1lf%%, %.1lf%%)\n",
                  own->name, own->width, own->height, v, crop.width(), crop.height(), (rx / 2.0 - 1.0) * 100.0,
                  (ry / 2.0 - 1.0) * 100.0);
    expected.push_back(line);
  }
  std::vector<std::string> warned;
  for (const Line& line : LinesStartingWith(channel, "SCALE WARNING")) {
    EXPECT_EQ(line.level, 0);
    warned.push_back(line.text);
  }
  EXPECT_EQ(warned, expected) << ChannelText(channel);
  EXPECT_NE(expected[1].find("(0.0%, 50.0%)"), std::string::npos) << expected[1];
  // The first pass takes view 6 into its mean; the later ones do not.
  const std::vector<Line> scales = LinesStartingWith(channel, "computed global scale: ");
  ASSERT_EQ(scales.size(), 5u) << ChannelText(channel);
  EXPECT_NE(scales[0].text, "computed global scale: 2.00\n");
  for (size_t i = 1; i < scales.size(); ++i) EXPECT_EQ(scales[i].text, "computed global scale: 2.00\n");
  EXPECT_TRUE(LinesStartingWith(channel, "WARNING: no bitmaps passed").empty());
}

TEST_F(BuildersEndToEnd, UpResRaisesTheToleranceUntilARenderPassesAndGivesUpAtItsLimit) {
  // Renders twice as wide and three times as high as the bitmaps: their
  // proportions differ by a half, so the tolerance 0.05 rises by 0.1 five
  // times before the first pass lets them through, and the scale is 2.5.
  const std::string renders = root_ + "renders/", high = root_ + "highres/";
  fs::create_directories(renders + "Walk(2,1)");
  fs::create_directories(high + "Walk");
  for (const char* name : {"a.png", "b.png"}) {
    Walker(renders + "Walk(2,1)/" + name, name[0] - 'a');
    Shell("convert " + Quote(renders + "Walk(2,1)/" + name) + " -filter point -resize 200%x300% PNG32:" +
          Quote(high + "Walk/" + name));
  }
  Tag* tag = BuildTag("Tall", "Taller", renders);
  ASSERT_NE(tag, nullptr);
  const std::string channel = "UpRes " + std::to_string(UpResCount()) + " (Taller)";
  ASSERT_TRUE(UpRes(tag, high, 2.0, 0.05, 1, kViewsThenFrames, false).done()) << ChannelText(channel);
  std::vector<std::string> raised;
  for (const Line& line : LinesStartingWith(channel, "WARNING: no bitmaps passed")) {
    EXPECT_EQ(line.level, 0);
    raised.push_back(line.text);
  }
  std::vector<std::string> expected;
  for (const char* t : {"0.15", "0.25", "0.35", "0.45", "0.55"})
    expected.push_back(std::string("WARNING: no bitmaps passed; warn_fraction too low. raising warn_fraction to ") +
                       t + "\n");
  EXPECT_EQ(raised, expected);
  const std::vector<Line> scales = LinesStartingWith(channel, "computed global scale: ");
  ASSERT_FALSE(scales.empty());
  EXPECT_EQ(scales.back().text, "computed global scale: 2.50\n");
  std::unique_ptr<Collection> c = ReadBack(tag);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->sequence(0)->cell(0, 0).flags & 0x20, 0u) << "a scale above the target goes on";

  // A render whose proportions are ten thousand times off its bitmap's
  // (200 x 2 against 2 x 200) would need the tolerance raised 100,000
  // times: the measurement gives up after 1,000 raises, and nothing is
  // written.
  fs::create_directories(renders + "Bar(1,1)");
  fs::create_directories(high + "Bar");
  Shell("convert -size 200x2 xc:'rgb(200,40,40)' PNG32:" + Quote(renders + "Bar(1,1)/bar.png"));
  Shell("convert -size 2x200 xc:'rgb(200,40,40)' PNG32:" + Quote(high + "Bar/bar.png"));
  fs::remove_all(renders + "Walk(2,1)");
  fs::remove_all(high + "Walk");
  Tag* bar = BuildTag("Bar ", "Barrier", renders);
  ASSERT_NE(bar, nullptr);
  const std::string written = ReadFileBytes(TagPath("Barrier"));
  ASSERT_GT(written.size(), 64u);
  const std::string second = "UpRes " + std::to_string(UpResCount()) + " (Barrier)";
  EXPECT_FALSE(UpRes(bar, high, 2.0, 0.05, 1, kViewsThenFrames, false));
  const std::vector<Line> raises = LinesStartingWith(second, "WARNING: no bitmaps passed");
  ASSERT_EQ(raises.size(), 1000u);
  EXPECT_EQ(raises.back().text,
            "WARNING: no bitmaps passed; warn_fraction too low. raising warn_fraction to 100.05\n");
  EXPECT_TRUE(Logged(second, "ERROR: no render matches its bitmap; the scale cannot be measured.\n"))
      << ChannelText(second).substr(0, 400);
  const std::vector<Line> fatal = LinesStartingWith(second, "FATAL: computed scale (");
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].text.find(") must not be less than the target scale (2.00).\n"), std::string::npos);
  EXPECT_TRUE(LinesStartingWith(second, "computed global scale").empty());
  EXPECT_EQ(ReadFileBytes(TagPath("Barrier")), written) << "the collection is as it was";
}

}  // namespace
