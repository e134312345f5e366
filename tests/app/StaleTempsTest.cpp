// Exports and extractions killed before their commit leave temporary files
// in the user's folders. The next write into such a folder removes those no
// process holds; a write still under way (holding its file locked) keeps its
// own.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "codex/Archive.h"
#include "codex/ArchiveBuild.h"
#include "codex/ArchiveFixture.h"
#include "core/FileReplacement.h"
#include "images/ColorTableFile.h"
#include "images/DiskFile.h"
#include "models/TexturedMesh.h"
#include "tagdata/SoundTagData.h"
#include "tagdata/WavWriter.h"
#include "tests/ChildProcess.h"
#include "tests/LockedFile.h"

namespace {

namespace fs = std::filesystem;

// Checks that every exporter and the archive extractor, when writing into a folder, remove a
// leftover temporary file there but keep one held locked, leaving only that one and their own
// output. Each case's folder is seeded with two temp-named files that differ only in their
// trailing number, and the locked one is expected to survive. NamesIn gives a folder's entry names
// sorted, so the comparison does not depend on directory order.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(StaleTemps, EveryExportAndTheExtractionRemoveThoseNoProcessHoldsFromTheirFolder) {
  // The pid in the folder name keeps concurrent runs apart, and remove_all clears what an earlier
  // run left.
  const std::string root = ::testing::TempDir() + "stale_temps_" + std::to_string(getpid()) + "/";
  fs::remove_all(root);
  const pid_t ended = EndedProcessId();
  ASSERT_GT(ended, 0);
  // Both names carry the same pid and prefix, so only the lock held on the live one tells them
  // apart in the expected listing.
  const std::string stale = kReplaceTempPrefix + std::to_string(ended) + "-7";
  const std::string live = kReplaceTempPrefix + std::to_string(ended) + "-8";  // held locked below

  const std::string archivePath = root + "pack.arc";
  fixture::ArchiveEntry entry;
  entry.fields.group = fixture::FourCC("text");
  entry.fields.tagId = fixture::FourCC("note");
  entry.fields.name = "Note";
  entry.body = fixture::Text("a note");
  fs::create_directories(root);
  // The archive holds one text entry named Note, which the extraction case expects to find as
  // extracted/text/Note.
  ASSERT_TRUE(fixture::WriteFile(archivePath, fixture::CurrentArchive({}, {}, {entry})));
  Archive* archive = LoadArchive(archivePath.c_str());
  ASSERT_NE(archive, nullptr);

  struct Case {
    const char* what;
    std::string folder;  // where the writer writes
    std::string written;  // the file it writes there
    std::function<bool(const std::string& folder)> write;
  } const cases[] = {
      {"image export", root + "images/", "a.png",
       [](const std::string& folder) {
         DiskFile file(folder + "a.png");
         file.kind = kFileKindImage;
         file.format = kFileFormatPng;
         const uint8_t rgb[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
         // The buffer is 2 by 2 pixels of 3 bytes each, which is 12 bytes.
         return file.image.allocate(2, 2, kFormatRGB, rgb) && file.save().done();
       }},
      {"colour table export", root + "tables/", "t.act",
       [](const std::string& folder) {
         const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
         // Six bytes make two colour entries of three bytes each.
         return WriteColorTable(folder + "t.act", rgb, 2).done();
       }},
      {"LightWave export", root + "models/", "m.lwo",
       [](const std::string& folder) {
         TexturedMesh mesh;
         return mesh.writeLWO(folder, "m").done();
       }},
      {"sound export", root + "sounds/", "s.wav",
       [](const std::string& folder) {
         std::vector<int16_t> samples(64, 100);
         SoundRecord sound{};
         sound.bits = 16;
         sound.channels = 1;
         sound.rate = 22050u << 16;
         sound.packets = 1;
         sound.samples = samples.data();
         return ExportSoundAsWav(sound, (folder + "s.wav").c_str()).value() != 0;
       }},
      {"extraction", root + "extracted/text/", "Note",
       [&](const std::string&) { return ExtractArchive(archive, root + "extracted/").done(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(c.folder);
    fixture::WriteFile(c.folder + stale, fixture::Text("left by a killed export"));
    fixture::WriteFile(c.folder + live, fixture::Text("a write under way"));
    // The lock lasts for the rest of this iteration, so it is held while the writer runs.
    LockedFile underWay(c.folder + live);
    ASSERT_TRUE(underWay.locked());
    ASSERT_TRUE(c.write(c.folder));
    // The stale file must be gone while the locked one and the writer's own file remain, sorted
    // the same way as NamesIn.
    std::vector<std::string> expected = {live, c.written};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(c.folder), expected);
  }
  // The archive stays loaded across all cases because the extraction lambda captures it by
  // reference.
  EXPECT_TRUE(UnloadArchive(archive));
  fs::remove_all(root);
}

}  // namespace
