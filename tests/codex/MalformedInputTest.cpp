// A corpus of malformed archives and tag files is loaded, listed, read and
// extracted without a crash or leak, and nothing lands outside the target.
#include <gtest/gtest.h>

#include <filesystem>

#include "ArchiveFixture.h"
#include "CodexFolderFixture.h"
#include "codex/Archive.h"
#include "codex/ArchiveBuild.h"
#include "codex/TagOperations.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::FourCC;
using fixture::kText;

namespace {

fixture::ArchiveEntry Entry(uint32_t group, const char* id, const std::string& name, const std::string& body) {
  fixture::ArchiveEntry e;
  e.fields.group = group;
  e.fields.tagId = FourCC(id);
  e.fields.name = name;
  e.body = fixture::Text(body);
  return e;
}

std::vector<std::pair<std::string, Bytes>> MalformedArchives() {
  std::vector<fixture::ArchiveEntry> entries = {Entry(kText, "good", "Good", "good body"),
                                                Entry(FourCC("mesh"), "mesh", "Mesh", "mesh body"),
                                                Entry(kText, "two ", "Two", "second body")};
  std::vector<fixture::MeshFields> meshes = {{FourCC("mesh"), "Mesh", "Mesh"}};
  Bytes good = fixture::CurrentArchive({}, meshes, entries);
  std::vector<std::pair<std::string, Bytes>> out;
  for (size_t n : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(127), size_t(128), size_t(129), size_t(300),
                   good.size() - 1})
    out.emplace_back("truncated-" + std::to_string(n), Bytes(good.begin(), good.begin() + std::min(n, good.size())));

  auto variant = [&](const std::string& name, auto change) {
    fixture::ArchiveFields a;
    std::vector<fixture::ArchiveEntry> e = entries;
    std::vector<fixture::MeshFields> m = meshes;
    change(a, e, m);
    out.emplace_back(name, fixture::CurrentArchive(a, m, e));
  };
  variant("entry-count-max", [](auto& a, auto&, auto&) { a.entryCount = 0xFFFF; });
  variant("mesh-count-max", [](auto& a, auto&, auto&) { a.meshCount = 0xFFFF; });
  variant("total-size-max", [](auto& a, auto&, auto&) { a.totalSize = 0xFFFFFFFF; });
  variant("offset-past-end", [](auto&, auto& e, auto&) {
    e[0].fields.dataOffset = 0xFFFFFFF0u;
    e[0].keepOffset = true;
  });
  variant("size-max", [](auto&, auto& e, auto&) { e[1].fields.size = 0xFFFFFFFF; });
  variant("offset-in-header", [](auto&, auto& e, auto&) {
    e[2].fields.dataOffset = 4;
    e[2].keepOffset = true;
  });
  variant("hostile-names", [](auto&, auto& e, auto&) {
    e[0].fields.name = "../../../../../outside";
    e[1].fields.name = "a/b/c";
    e[2].fields.name = "..";
  });
  variant("hostile-groups", [](auto&, auto& e, auto&) {
    e[0].fields.group = 0x2E2E2F78u;  // "../x"
    e[1].fields.group = 0x61002F62u;  // "a\0/b"
    e[2].fields.group = 0x2F2F2F2Fu;  // "////"
  });
  variant("id-minus-one", [](auto&, auto& e, auto&) { e[0].fields.tagId = 0xFFFFFFFFu; });
  variant("cache-type", [](auto& a, auto&, auto&) { a.type = kArchiveCache; });

  fixture::OldArchiveEntry o;
  o.fields.name = "../old escape";
  o.fields.group = FourCC("text");
  o.fields.tagId = FourCC("olde");
  o.body = fixture::Text("old body");
  Bytes old = fixture::OldArchive("Old", {o}, 80);
  out.emplace_back("old-good", old);
  Bytes oldHuge = old;
  fixture::PutU16(oldHuge, 44, 0xFFFF);
  out.emplace_back("old-count-max", oldHuge);
  Bytes oldPast = old;
  fixture::PutU32(oldPast, 40, 0xFFFFFFF0u);
  out.emplace_back("old-table-past-end", oldPast);
  Bytes oldBody = old;
  fixture::PutU32(oldBody, oldBody.size() - 64 + 48, 0x7FFFFFFFu);  // the row's data offset
  out.emplace_back("old-body-past-end", oldBody);
  return out;
}

std::vector<std::pair<std::string, Bytes>> MalformedTagFiles() {
  fixture::TagFields f;
  f.name = "Tag";
  f.group = FourCC("text");
  f.tagId = FourCC("tag1");
  Bytes good = fixture::CurrentTagFile(f, fixture::Text("body"));
  std::vector<std::pair<std::string, Bytes>> out;
  out.emplace_back("empty", Bytes());
  out.emplace_back("ten bytes", Bytes(good.begin(), good.begin() + 10));
  out.emplace_back("header only", Bytes(good.begin(), good.begin() + 64));
  fixture::TagFields huge = f;
  huge.tagId = FourCC("tag2");
  huge.size = 0xFFFFFFFF;
  out.emplace_back("size max", fixture::CurrentTagFile(huge, fixture::Text("b")));
  fixture::TagFields minus = f;
  minus.tagId = 0xFFFFFFFFu;
  out.emplace_back("id minus one", fixture::CurrentTagFile(minus, {}));
  fixture::TagFields slash = f;
  slash.tagId = FourCC("tag3");
  slash.name = "../../escape/x";
  out.emplace_back("slash name", fixture::CurrentTagFile(slash, fixture::Text("s")));
  fixture::OldTagFields old;
  old.group = FourCC("text");
  old.tagId = FourCC("tag4");
  old.size = 0xFFFFFFFF;
  old.dataOffset = 0xFFFFFFFF;
  out.emplace_back("old garbage", fixture::OldTagFile(old, fixture::Text("o")));
  return out;
}

std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) out.push_back(fs::relative(it->path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

class MalformedInput : public CodexFolderTest {};

}  // namespace

TEST_F(MalformedInput, CorpusIsLoadedListedReadAndExtractedSafely) {
  fs::create_directories(game + "tags");
  fs::create_directories(game + "plugins");
  fs::create_directories(local + "text");
  std::vector<std::string> inputs;
  for (auto& [name, bytes] : MalformedArchives()) {
    ASSERT_TRUE(fixture::WriteFile(game + "plugins/" + name, bytes));
    inputs.push_back("plugins/" + name);
  }
  for (auto& [name, bytes] : MalformedTagFiles()) {
    ASSERT_TRUE(fixture::WriteFile(local + "text/" + name, bytes));
    inputs.push_back("local/text/" + name);
  }
  std::vector<Archive*> loaded;
  std::vector<std::string> loadedNames;
  for (const auto& e : fs::directory_iterator(game + "plugins"))
    if (Archive* a = LoadArchive(e.path().c_str())) {
      loaded.push_back(a);
      loadedNames.push_back(a->fileName);
    }
  std::sort(loadedNames.begin(), loadedNames.end());
  EXPECT_EQ(loadedNames, (std::vector<std::string>{"hostile-groups", "hostile-names", "id-minus-one", "offset-in-header",
                                                   "offset-past-end", "old-body-past-end", "old-good", "size-max"}))
      << "the others do not hold an archive whose tables fit";
  for (Archive* a : loaded) {
    size_t expected = a->fileName == "old-body-past-end" ? 0u
                      : a->fileName == "old-good"        ? 1u
                      : (a->fileName == "offset-past-end" || a->fileName == "size-max" ||
                         a->fileName == "offset-in-header")
                          ? 2u
                          : 3u;
    EXPECT_EQ(a->entries.size(), expected) << a->fileName;
  }
  SetLocalFolder(local);
  ApplyWorkingSet(loaded);

  std::vector<Tag*> tags;
  ListTags(&tags, false);
  EXPECT_FALSE(tags.empty());
  for (Tag* tag : tags) {
    FILE* in = nullptr;
    TagHeader h;
    OpenTag(&in, tag, &h);
    if (!in) continue;
    std::vector<char> body(h.size);
    EXPECT_EQ(std::fread(body.data(), 1, body.size(), in), body.size()) << "every listed body is really there";
    CloseTag(tag);
  }
  Tag* huge = FindTag(FourCC("text"), FourCC("tag2"));
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(huge->localSource->localHeader.size, 1u) << "the size comes from the file";

  std::string target = game + "out/inner/";
  for (Archive* a : loaded) ExtractArchive(a, target);
  std::vector<std::string> all = Tree(game);
  std::sort(inputs.begin(), inputs.end());
  for (const std::string& path : all) {
    bool isInput = std::binary_search(inputs.begin(), inputs.end(), path);
    EXPECT_TRUE(isInput || path.rfind("out/inner/", 0) == 0) << path << " lies outside the target";
  }
  EXPECT_TRUE(UnloadArchives());
}
