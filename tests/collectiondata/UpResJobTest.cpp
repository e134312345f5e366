// The high-resolution builder's alignment of registration points, on a
// collection and renders made in memory.
#include "collectiondata/UpResJob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/Log.h"
#include "images/Collection.h"

namespace {

// A job over one sequence of 2 views x 2 frames whose cells show one 2 x 2
// opaque bitmap; each cell gets an instance of its own 2 x 2 opaque shaded
// render at computed scale 1, with crop box left x, top y and the cell's
// point (regX, regY). The render point is then (regX + x, regY + y).
struct AlignFixture {
  std::unique_ptr<UpResJob> job;
  Sequence* sequence = nullptr;

  AlignFixture(const int points[4][4]) {
    auto collection = std::make_unique<Collection>();
    const uint8_t pairs[8] = {255, 2, 255, 2, 255, 2, 255, 2};
    Bitmap* bitmap = collection->addBitmap("b", 0, pairs, 2, 2, kIndexAlphaFormat, nullptr);
    sequence = collection->addSequence("S");
    sequence->setDimensions(2, 2);
    job = std::make_unique<UpResJob>(std::move(collection), testing::TempDir() + "none/", 0, kViewsThenFrames, 0, false,
                                     std::vector<HueChange>{}, "align");
    job->computedScale = 1.0;
    for (int i = 0; i < 4; ++i) {
      FrameCell& cell = sequence->cell(i / 2, i % 2);
      cell.bitmap = bitmap;
      cell.regX = static_cast<int16_t>(points[i][2]);
      cell.regY = static_cast<int16_t>(points[i][3]);
      HighResSource source{std::make_unique<DiskFile>("r" + std::to_string(i)), RenderConversion::kResampled};
      source.file->image.allocate(2, 2, 8, nullptr);
      for (int p = 0; p < 4; ++p) source.file->image.pixels[p * 8 + 3] = 31;
      HighResInstance instance;
      instance.cell = &cell;
      instance.source = source.file.get();
      instance.sourceIndex = static_cast<uint32_t>(i);
      instance.cropRect = ImageRect{points[i][0], points[i][1], points[i][0] + 2, points[i][1] + 2};
      job->sources.push_back(std::move(source));
      job->instances.push_back(std::make_unique<HighResInstance>(instance));
      job->instanceByCell[&cell] = job->instances.back().get();
    }
  }
};

TEST(UpResJob, AlignmentTypesAverageOverTheirGroups) {
  LogSink previous = SetLogSink([](int, const std::string&, const std::string&) {});
  // Crop (x, y) and point (regX, regY) of the cells (f0 v0), (f0 v1), (f1 v0), (f1 v1).
  const int points[4][4] = {{0, 0, 10, 20}, {2, 0, 10, 20}, {0, 4, 10, 20}, {4, 5, 10, 21}};
  // Render points: (10, 20), (12, 20), (10, 24), (14, 26).
  struct Case {
    int32_t type;
    int aligned[4][2];
  };
  const Case cases[] = {
      {kAlignWholeSequence, {{12, 23}, {12, 23}, {12, 23}, {12, 23}}},  // (46/4, 90/4) rounded up at halves
      {kAlignBitmapsIndividually, {{10, 20}, {12, 20}, {10, 24}, {14, 26}}},
      {kAlignViewsIndividually, {{10, 22}, {13, 23}, {10, 22}, {13, 23}}},
      {kAlignFramesIndividually, {{11, 20}, {11, 20}, {12, 25}, {12, 25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    AlignFixture fixture(points);
    fixture.job->alignSequence(fixture.sequence, c.type);
    for (int i = 0; i < 4; ++i) {
      const HighResInstance& instance = *fixture.job->instances[i];
      EXPECT_EQ(instance.alignedPoint[0], c.aligned[i][0]) << i;
      EXPECT_EQ(instance.alignedPoint[1], c.aligned[i][1]) << i;
      EXPECT_EQ(instance.highResOrigin[0], c.aligned[i][0] - points[i][0]) << i;
      EXPECT_EQ(instance.highResOrigin[1], c.aligned[i][1] - points[i][1]) << i;
    }
  }
  SetLogSink(previous);
}

TEST(UpResJob, ASequenceOfNoViewsHasNoCellsToMatch) {
  LogSink previous = SetLogSink([](int, const std::string&, const std::string&) {});
  auto collection = std::make_unique<Collection>();
  Sequence* sequence = collection->addSequence("S");
  sequence->setDimensions(0, 2);
  sequence->setFlags(sequence->flags() | kSequenceMirrored);  // still answers 1 stored view
  UpResJob job(std::move(collection), testing::TempDir() + "none/", 0, kViewsThenFrames, 0, false,
               std::vector<HueChange>{}, "no views");
  job.scanFolders();
  job.alignSequence(sequence, kAlignWholeSequence);
  EXPECT_TRUE(job.instances.empty());
  SetLogSink(previous);
}

}  // namespace
