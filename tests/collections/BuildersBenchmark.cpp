// Benchmark of the standard builder: 8 sequence folders of 16 renders of
// 256 x 256 (made by ImageMagick: plasma under a sharp disc of changing
// size, so many thousands of colours meet one 254-colour palette). Prints
// the time of a whole build into a tag, then runs its phases one by one on
// the same renders and prints each as a share of the whole: the scan
// (reading, masking, cropping, merging), the colour histogram, its unique
// colours, Wu's quantiser, the k-means refinement, the mapping with error
// diffusion, the bitmaps and the write. Last it sets the build against
// pngquant (one thread) on the same renders tiled into one image: both as
// processor time, alternating, min / median / max of three runs each, and
// the ratio of the medians. Not a test: it prints figures.
// The process reserves its heap as Varn64 does (every fresh page is a fault,
// dear on virtual machines) unless VARN_BENCH_PLAIN_HEAP is set.
//   bench_builders [renders folder]   (made when missing)
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "codex/LocalFolder.h"
#include "codex/TagOperations.h"
#include "collectiondata/BuildCollection.h"
#include "collections/AutoCollectionDialog.h"
#include "collectiondata/CollectionSource.h"
#include "collectiondata/SequenceSettings.h"
#include "core/LargeHeap.h"
#include "core/Log.h"
#include "images/BitmapImport.h"
#include "imageui/BitmapImportCommands.h"
#include "images/ColorHistogram.h"
#include "images/Collection.h"
#include "images/CollectionRecords.h"
#include "images/DiskFile.h"
#include "images/PaletteIndex.h"
#include "toolkit/MessageBoxWindow.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

constexpr int kSequences = 8, kFrames = 16, kSide = 256;

void MakeRenders(const std::string& folder) {
  for (int s = 1; s <= kSequences; ++s) {
    const std::string sequence = folder + "Seq" + std::to_string(s) + "(1," + std::to_string(kFrames) + ")/";
    fs::create_directories(sequence);
    for (int f = 1; f <= kFrames; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "r%02d.png", f);
      const int radius = 60 + (s * 7 + f * 5) % 60;
      const std::string command = "convert -seed " + std::to_string(s * 100 + f) + " -size 256x256 plasma:fractal " +
                                  "\\( -size 256x256 xc:black +antialias -fill white -draw 'circle 128,128 128," +
                                  std::to_string(128 - radius) + "' \\) -alpha off -compose CopyOpacity -composite "
                                  "PNG32:'" + sequence + name + "'";
      if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "convert failed: %s\n", command.c_str());
        std::exit(1);
      }
    }
  }
}

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double ChildrenSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& v) { return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string Summary(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  char text[64];
  std::snprintf(text, sizeof text, "%.3f / %.3f / %.3f s", v.front(), v[v.size() / 2], v.back());
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // The heap as Varn64 sets it up at start, so that the build reuses memory
  // as it does in the program; VARN_BENCH_PLAIN_HEAP=1 leaves the C heap as
  // it comes.
  if (!std::getenv("VARN_BENCH_PLAIN_HEAP")) ReserveLargeHeap(size_t(64) << 20);
  const std::string work = fs::temp_directory_path().string() + "/bench_builders/";
  const std::string renders = argc > 1 ? std::string(argv[1]) + "/" : work + "renders/";
  if (!fs::exists(renders + "Seq1(1," + std::to_string(kFrames) + ")")) MakeRenders(renders);
  fs::remove_all(work + "local");
  fs::create_directories(work + "local");
  SetLocalFolder(work + "local/");
  SetLogSink([](int, const std::string&, const std::string&) {});
  SetMessageBoxAnswerHook([](const MessageBoxRequest&) { return 0; });

  // The whole build, as the dialog runs it.
  TagHeader header;
  Tag* tag = CreateTag(CollectionLayout::kGroup, kNoTagId, "Bench", &header, true);
  Clock::time_point t = Clock::now();
  const bool built = BuildCollection(tag, &header, "Bench", renders, kViewsThenFrames, 0, 0, false);
  const double total = Seconds(t);

  // Its phases, one by one on the same renders.
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(renders))
    if (entry.path().extension() == ".png") files.push_back(entry.path().string());
  t = Clock::now();
  for (const std::string& path : files) {
    DiskFile file(path);
    file.loadImage();
  }
  const double decode = Seconds(t);
  t = Clock::now();
  CollectionSource source;
  source.settings.bitmapOrder = kViewsThenFrames;
  ScanCollectionFolder(source, "bench", renders, false, true);
  const double scan = Seconds(t);
  t = Clock::now();
  ColorHistogram histogram;
  for (auto& image : source.images) histogram.addImage(image->image);
  const double histogramTime = Seconds(t);
  t = Clock::now();
  const uint32_t unique = histogram.uniqueColors().length;
  const double uniqueTime = Seconds(t);
  t = Clock::now();
  RgbColor wu[254];
  histogram.wuQuantize(wu, 254);
  const double wuTime = Seconds(t);
  t = Clock::now();
  ColorTable palette{};
  const int32_t colours = histogram.reducePalette(&palette, 254);
  // reducePalette runs Wu again, then the k-means refinement and the hue order.
  const double refineTime = Seconds(t) - wuTime;
  t = Clock::now();
  ColorTable table{};
  table.entries[0] = {0, 0, 255};
  table.entries[1] = {255, 0, 255};
  for (int32_t i = 0; i < colours; ++i) table.entries[2 + i] = palette.entries[i];
  PaletteIndex index;
  index.build(table, static_cast<uint32_t>(colours), 2);
  uint64_t pixels = 0;
  for (auto& image : source.images) {
    pixels += uint64_t{image->image.width} * image->image.height;
    image->image.remapToPalette(kFormatIndexAlpha, table, static_cast<uint32_t>(colours), 2, index, 0);
  }
  const double remap = Seconds(t);
  t = Clock::now();
  Collection collection;
  for (auto& image : source.images) AddBitmapFromImageFile(&collection, image.get(), nullptr, AskReplaceColorTable);
  const double bitmaps = Seconds(t);
  t = Clock::now();
  FILE* out = std::tmpfile();
  TagHeader written{};
  written.dataOffset = 64;
  collection.write(out, &written);
  std::fflush(out);
  fsync(fileno(out));
  std::fclose(out);
  const double write = Seconds(t);

  std::printf("standard build of %d sequences x %d frames of %dx%d renders (%zu files, %llu cropped pixels, %u "
              "colours reduced to %d): %s\n",
              kSequences, kFrames, kSide, kSide, files.size(), static_cast<unsigned long long>(pixels), unique, colours,
              built ? "written" : "FAILED");
  std::printf("  whole build               %7.3f s\n", total);
  std::printf("  phases one by one (share of the whole build):\n");
  auto line = [total](const char* what, double seconds) {
    std::printf("  %-25s %7.3f s  %5.1f%%\n", what, seconds, 100 * seconds / total);
  };
  line("scan", scan);
  line("  of it reading PNG files", decode);
  line("colour histogram", histogramTime);
  line("unique colours (sorts)", uniqueTime);
  line("Wu quantiser", wuTime);
  line("k-means and hue order", refineTime);
  line("mapping with diffusion", remap);
  line("bitmaps (palette, RLE)", bitmaps);
  line("write and flush", write);

  // Against pngquant on the same pixels: every render tiled into one image
  // (made once), reduced to one palette as the build does, with one thread.
  // Each build goes into a fresh tag; the two alternate.
  const std::string tiled = work + "all-renders.png";
  std::string montage = "montage -mode concatenate -tile 16x -background none";
  for (const std::string& path : files) montage += " '" + path + "'";
  montage += " PNG32:'" + tiled + "'";
  if (std::system(montage.c_str()) != 0) {
    std::fprintf(stderr, "montage failed\n");
    return 1;
  }
  std::vector<double> builds, quants;
  for (int run = 0; run < 3; ++run) {
    Tag* again = CreateTag(CollectionLayout::kGroup, kNoTagId, ("Bench " + std::to_string(run)).c_str(), &header, true);
    const double b0 = ProcessSeconds();
    BuildCollection(again, &header, "Bench", renders, kViewsThenFrames, 0, 0, false);
    builds.push_back(ProcessSeconds() - b0);
    const double q0 = ChildrenSeconds();
    const std::string command =
        "OMP_NUM_THREADS=1 pngquant --force --output '" + work + "quant.png' 254 '" + tiled + "'";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "pngquant failed (is it installed?): %s\n", command.c_str());
      return 1;
    }
    quants.push_back(ChildrenSeconds() - q0);
  }
  std::sort(builds.begin(), builds.end());
  std::sort(quants.begin(), quants.end());
  std::printf("against pngquant, processor time, min / median / max of 3:\n");
  std::printf("  standard build            %s\n", Summary(builds).c_str());
  std::printf("  pngquant, the renders tiled %s\n", Summary(quants).c_str());
  std::printf("  ratio of the medians      %.2fx\n", builds[1] / quants[1]);
  return built ? 0 : 1;
}
