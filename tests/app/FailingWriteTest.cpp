// Every writer that replaces a file, with its writes failing part-way (a
// file-size limit, as a nearly full disk fails them): the writer reports the
// failure with the system's reason, nothing outside its buffers is read (a
// read past a buffer on the stack faults; valgrind reports one past a heap
// block), the old file keeps its bytes and no temporary file is left. This
// binary is the lowest that links every writer: tags, detail maps, archives,
// images, colour tables, LightWave objects, sounds and preferences.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/common_interface_defs.h>
#endif

#include "codex/Archive.h"
#include "codex/ArchiveBuild.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagReader.h"
#include "codex/TagWriter.h"
#include "core/FileReplacement.h"
#include "core/FileTypes.h"
#include "core/GameFolder.h"
#include "core/PrefStore.h"
#include "images/ColorTableFile.h"
#include "images/DiskFile.h"
#include "models/TexturedMesh.h"
#include "tagdata/WavWriter.h"
#include "terrain/DetailMap.h"
#include "terrain/TerrainDocument.h"
#include "tests/codex/CodexTestSupport.h"
#include "tests/terrain/MeshFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kText = MakeFourCC("text"), kMesh = MakeFourCC("mesh"), kMeshId = MakeFourCC("tmsh");

// What a writer said: whether it reported success, and the text it gave.
struct Outcome {
  bool done = false;
  std::string error;
};

// How the child that ran a writer ended.
struct ChildRun {
  bool exited = false;  // with code 0: not by a signal, nor with valgrind's error code
  int signal = 0;
  Outcome outcome;
};

// AddressSanitizer is told of each change of stack, so that it keeps track
// of which stack is in use (a longjmp out of a PNG write clears the frames
// it skips only on a stack it knows).
#ifdef __SANITIZE_ADDRESS__
void StartStackSwitch(void** fakeStack, const void* bottom, size_t size) {
  __sanitizer_start_switch_fiber(fakeStack, bottom, size);
}
void FinishStackSwitch(void* fakeStack, const void** oldBottom, size_t* oldSize) {
  __sanitizer_finish_switch_fiber(fakeStack, oldBottom, oldSize);
}
#else
void StartStackSwitch(void**, const void*, size_t) {}
void FinishStackSwitch(void*, const void**, size_t*) {}
#endif

// The writer a child runs on its own stack, and what it said.
const std::function<Outcome()>* g_writer = nullptr;
Outcome g_outcome;
const void* g_mainStack = nullptr;
size_t g_mainStackSize = 0;
void RunTheWriter() {
  FinishStackSwitch(nullptr, &g_mainStack, &g_mainStackSize);
  g_outcome = (*g_writer)();
  StartStackSwitch(nullptr, g_mainStack, g_mainStackSize);  // back through uc_link
}

// Runs write in a child process whose files may not grow past limit (none:
// RLIM_INFINITY). As in the programs, the signal of a write past the limit
// is ignored, so the write fails with EFBIG. The writer runs on a stack of
// its own whose top borders on an inaccessible page, as if called from a
// shallow stack (the terrain editor saves from its event handler): a read
// past the end of a buffer on the stack faults instead of reading the
// callers' frames.
ChildRun RunWriter(rlim_t limit, const std::function<Outcome()>& write) {
  ChildRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    if (limit != RLIM_INFINITY) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit r = {limit, limit};
      setrlimit(RLIMIT_FSIZE, &r);
    }
    const size_t page = size_t(sysconf(_SC_PAGESIZE)), size = size_t(4) << 20;
    void* stack = mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack == MAP_FAILED || mprotect(static_cast<char*>(stack) + size, page, PROT_NONE) != 0) _exit(2);
    g_writer = &write;
    // The writer returns here through uc_link; the flag (not kept in a
    // register, which getcontext would restore) tells the second return
    // from getcontext from the first.
    static volatile bool ran;
    static ucontext_t back, writer;
    static void* fakeStack;
    ran = false;
    getcontext(&back);
    if (!ran) {
      ran = true;
      getcontext(&writer);
      writer.uc_stack.ss_sp = stack;
      writer.uc_stack.ss_size = size;
      writer.uc_link = &back;
      makecontext(&writer, RunTheWriter, 0);
      StartStackSwitch(&fakeStack, stack, size);
      setcontext(&writer);
      _exit(3);
    }
    FinishStackSwitch(fakeStack, nullptr, nullptr);
    const std::string report = (g_outcome.done ? "1" : "0") + g_outcome.error;
    const ssize_t n = ::write(fds[1], report.data(), report.size());
    _exit(n == ssize_t(report.size()) ? 0 : 1);
  }
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    return run;
  }
  std::string report;
  char buffer[512];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child) return run;
  run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (!report.empty()) run.outcome = {report[0] == '1', report.substr(1)};
  return run;
}

std::vector<std::string> TempFilesIn(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (IsReplaceTempName(e.path().filename().string())) found.push_back(e.path().filename().string());
  return found;
}

// Bytes that no encoder can shrink much, so that each write is long.
std::vector<uint8_t> Noise(size_t n) {
  std::vector<uint8_t> bytes(n);
  uint32_t x = 12345;
  for (uint8_t& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = uint8_t(x >> 23);
  }
  return bytes;
}

class FailingWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(IndexedTagCount(), 0u);
    previousGame_ = GetGameFolder();
    game_ = temp_.path();
    local_ = game_ + "local/";
    fs::create_directories(local_);
    SetGameFolder(game_);
    SetLocalFolder(local_);
  }
  void TearDown() override {
    EXPECT_TRUE(UnloadCodex());
    SetGameFolder(previousGame_);
  }
  void writeTag(const std::string& folder, const std::string& name, uint32_t group, uint32_t id,
                const fixture::Bytes& body, uint16_t version) {
    fixture::TagFields f;
    f.name = name, f.group = group, f.tagId = id, f.version = version;
    fs::create_directories(local_ + folder);
    ASSERT_TRUE(fixture::WriteFile(local_ + folder + "/" + name, fixture::CurrentTagFile(f, body)));
  }
  // The 2 x 2 chunk mesh with its colour map, media and 64 x 64 detail map,
  // opened as the terrain editor opens it, and one vertex painted.
  void openMesh(TerrainDocument* document) {
    writeTag("meshes", "Test Mesh", kMesh, kMeshId, meshfixture::MeshBody(meshfixture::MeshSpec()), 11);
    meshfixture::ColorMapSpec colors;
    colors.colors = [](int i) { return meshfixture::RgbColorBytes{uint8_t(i), 0, 0}; };
    colors.texel = [](int, int, int) -> uint8_t { return 0; };
    writeTag("collections", "Test Colors", MakeFourCC(".256"), meshfixture::kColorMapId,
             meshfixture::ColorMapBody(colors), 4);
    const int16_t amplitude[3] = {1024, 512, 256}, frequency[3] = {100, 200, 300};
    writeTag("media types", "Water", MakeFourCC("medi"), meshfixture::kMediaId,
             meshfixture::MediaBody(amplitude, frequency), 1);
    writeTag("detail maps", "Test Colors", kDetailMapGroup, meshfixture::kColorMapId,
             meshfixture::DetailMapBody(64, 64), 2);
    PollLocalFolder(1);
    TagHeader header{};
    TagReader reader(FindTag(kMesh, kMeshId), &header);
    ASSERT_TRUE(reader.isOpen());
    ASSERT_TRUE(document->open(reader.stream(), header).detailMap);
    document->model().vertexLayer()->at(3, 4) = 5;
    document->model().commitLayers();
  }

  TempFolder temp_;
  std::string previousGame_, game_, local_;
};

TEST_F(FailingWrite, EveryWriterFailingPartWayReportsItAndKeepsTheOldFile) {
  TerrainDocument terrain;
  ASSERT_NO_FATAL_FAILURE(openMesh(&terrain));
  const std::string body(64 * 1024, 'n');
  writeTag("text", "Notes", kText, MakeFourCC("note"), fixture::Text("old notes"), 1);
  writeTag("text", "Long", kText, MakeFourCC("long"), fixture::Text(body), 1);
  PollLocalFolder(1);
  Tag* notes = FindTag(kText, MakeFourCC("note"));
  Tag* longTag = FindTag(kText, MakeFourCC("long"));
  ASSERT_TRUE(notes && longTag);
  std::vector<Tag*> packed = {longTag};
  const OpResult packedBuilt = BuildArchive(&packed, kArchivePlugin, "source.arc", "", 1, 0);
  ASSERT_TRUE(packedBuilt) << packedBuilt.message();
  Archive* source = FindLoadedArchive((game_ + "plugins/source.arc").c_str());
  ASSERT_NE(source, nullptr);
  const std::string extracted = game_ + "extracted/";
  const std::string exports = game_ + "exports/";
  fs::create_directories(GroupFolderIn(extracted, kText));
  fs::create_directories(exports);

  const std::vector<uint8_t> noise = Noise(1 << 17);
  TexturedMesh mesh;
  mesh.vertices.resize(300);
  for (int i = 0; i < 300; ++i) {
    mesh.vertices[size_t(i)] = MeshVertex{};
    for (int k = 0; k < 3; ++k) mesh.vertices[size_t(i)].position[k] = float(noise[size_t(3 * i + k)]) / 7.0f;
  }
  mesh.triangles.resize(298);
  for (int i = 0; i < 298; ++i) {
    MeshTriangle& t = mesh.triangles[size_t(i)];
    t = MeshTriangle{};
    for (int k = 0; k < 3; ++k) {
      t.corners[k].vertexIndex = i + k;
      t.corners[k].u = float(noise[size_t(1000 + i + k)]) / 255.0f;
      t.corners[k].v = float(noise[size_t(2000 + i + k)]) / 255.0f;
    }
  }
  auto texture = std::make_unique<MeshTexture>();
  texture->name = "Crate";
  texture->imageName = "crate.png";
  mesh.textures.push_back(std::move(texture));
  const std::vector<int16_t> samples(reinterpret_cast<const int16_t*>(noise.data()),
                                     reinterpret_cast<const int16_t*>(noise.data()) + 20000);

  const auto image = [&](uint32_t format) {
    return [&, format] {
      DiskFile file(exports + "picture" + GetFileFormatExtension(format));
      file.kind = kFileKindImage;
      file.format = format;
      file.image.allocate(128, 128, kFormatRGB, noise.data());
      const bool done = file.save().done();
      return Outcome{done, done ? std::string() : file.saveFailure()};
    };
  };
  const struct {
    const char* kind;
    std::string target;   // the file the writer replaces
    std::function<Outcome()> write;
  } cases[] = {
      {"tag save", local_ + "text/Notes",
       [&] {
         TagHeader header{};
         TagWriter writer;
         const OpResult begun = writer.begin(notes, &header);
         if (!begun) return Outcome{false, begun.message()};
         bool written = true;
         for (size_t at = 0; written && at < body.size(); at += 500) {
           const size_t n = std::min<size_t>(500, body.size() - at);
           written = std::fwrite(body.data() + at, 1, n, writer.stream()) == n;
         }
         const OpResult committed = writer.commit(written);
         return Outcome{committed.done(), committed.message()};
       }},
      // The terrain editor's save: a header, a seek, then the slot table.
      {"detail map save", local_ + "detail maps/Test Colors",
       [&] {
         TerrainSaveQuestions ask;
         ask.overwriteUnreadable = [](const char*) { return true; };
         ask.replaceChanged = [](Tag*, const EntryStamp&) { return true; };
         const OpResult saved = terrain.saveDetailMap(ask);
         return Outcome{saved.done(), saved.message()};
       }},
      {"archive build", game_ + "plugins/kept.arc",
       [&] {
         std::vector<Tag*> tags = {longTag};
         const OpResult built = BuildArchive(&tags, kArchivePlugin, "kept.arc", "", 1, 0);
         return Outcome{built.done(), built.message()};
       }},
      {"archive extraction", GroupFolderIn(extracted, kText) + "/Long",
       [&] {
         const OpResult written = ExtractArchive(source, extracted);
         return Outcome{written.done(), written.message()};
       }},
      {"BMP export", exports + "picture" + GetFileFormatExtension(kFileFormatBmp), image(kFileFormatBmp)},
      {"PNG export", exports + "picture" + GetFileFormatExtension(kFileFormatPng), image(kFileFormatPng)},
      {"TIFF export", exports + "picture" + GetFileFormatExtension(kFileFormatTiff), image(kFileFormatTiff)},
      {"colour table", exports + "colors.act",
       [&] {
         const OpResult written = WriteColorTable(exports + "colors.act", noise.data(), 200);
         return Outcome{written.done(), written.message()};
       }},
      {"LightWave export", exports + "Crate.lwo",
       [&] {
         const auto noPng = [](const Image&, const std::string&) { return OpResult::Done(); };
         const OpResult written = mesh.writeLWO(exports, "Crate", nullptr, noPng);
         return Outcome{written.done(), written.message()};
       }},
      {"WAV export", exports + "howl.wav",
       [&] {
         WavWriter writer;
         writer.init(16, 22050, 1, samples.data(), samples.size());
         const OpResult written = writer.write((exports + "howl.wav").c_str());
         return Outcome{written.value() != 0, written.message()};
       }},
      {"preferences", game_ + "prefs.txt",
       [&] {
         PrefStore prefs;
         for (int i = 0; i < 800; ++i) prefs.setString(("key" + std::to_string(i)).c_str(), "a value of the key");
         const OpResult saved = prefs.save(game_ + "prefs.txt");
         return Outcome{saved.done(), saved.message()};
       }},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string folder = fs::path(c.target).parent_path().string();
    if (!fs::exists(c.target)) {
      ASSERT_TRUE(fixture::WriteFile(c.target, fixture::Text(std::string("old ") + c.kind)));
    }
    const fixture::Bytes old = fixture::ReadFile(c.target);

    // Whole, to learn how much the writer writes; then the old bytes again.
    const ChildRun whole = RunWriter(RLIM_INFINITY, c.write);
    ASSERT_TRUE(whole.exited) << "signal " << whole.signal;
    ASSERT_TRUE(whole.outcome.done) << whole.outcome.error;
    ASSERT_NE(fixture::ReadFile(c.target), old);
    const uintmax_t size = fs::file_size(c.target);
    ASSERT_TRUE(fixture::WriteFile(c.target, old));

    // Half of that may be written: the writes fail part-way.
    const rlim_t limit = rlim_t(size / 2);
    const ChildRun cut = RunWriter(limit, c.write);
    EXPECT_TRUE(cut.exited) << "signal " << cut.signal;
    EXPECT_FALSE(cut.outcome.done) << "a failed write was reported as done";
    EXPECT_NE(cut.outcome.error.find(std::strerror(EFBIG)), std::string::npos) << cut.outcome.error;
    EXPECT_EQ(fixture::ReadFile(c.target), old);
    EXPECT_EQ(TempFilesIn(folder), std::vector<std::string>{});
  }
}

}  // namespace
