/*
 * Builds a demo game folder by running the Codex's own tag writer and archive builder.
 * MakeDemoGame makes the folders and calls BuildDemoArchive four times. Each call writes its tags
 * through SaveLocalTag into a scratch local folder, packs them, and moves the archive to its
 * target folder. The names Rules and Welcome recur, with different bodies, across archives and the
 * local folder. The Codex is unloaded after each stage, so each stage starts with its own local
 * folder set.
 */
#include "DemoGame.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "codex/Archive.h"
#include "codex/ArchiveBuild.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "codex/TagOperations.h"
#include "codex/TagWriter.h"
#include "core/FileSystem.h"
#include "core/PathUtil.h"
#include "core/GameFolder.h"

namespace fs = std::filesystem;

namespace {

struct DemoTag {
  const char* group;
  const char* name;
  std::string body;
};

// Packs the first four characters big-endian, so "text" gives 0x74657874; the string must hold at
// least four characters.
uint32_t Code(const char* s) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint8_t(s[3]);
}

bool SaveLocalTag(const DemoTag& t) {
  TagHeader header;
  Tag* tag = CreateTag(Code(t.group), kNoTagId, t.name, &header, true);
  if (!tag) return false;
  TagWriter writer;
  if (!writer.begin(tag, &header)) return false;
  // An empty body writes nothing and counts as success; a short write is passed to commit as
  // false, and commit's result is returned.
  const bool ok = t.body.empty() || std::fwrite(t.body.data(), 1, t.body.size(), writer.stream()) == t.body.size();
  return static_cast<bool>(writer.commit(ok));
}

// A collection reference body: 384 bytes, the collection's id first.
std::string CollectionReference(const char* collectionId) {
  // The id must have at least four characters; every byte after them stays zero.
  std::string body(384, '\0');
  for (int i = 0; i < 4; ++i) body[i] = collectionId[i];
  return body;
}

// Writes the tags as local files, packs them, and moves the archive into place.
bool BuildDemoArchive(const std::string& game, const std::vector<DemoTag>& tags, uint16_t type, const char* name,
                      uint16_t version, const char* folder, const std::function<bool()>& extra = nullptr) {
  std::string local = game + "staging/";
  std::error_code ec;
  // Clears tags staged for the previous archive so they are not packed into this one.
  fs::remove_all(local, ec);
  SetLocalFolder(local);
  for (const DemoTag& t : tags)
    if (!SaveLocalTag(t)) return false;
  if (extra && !extra()) {
    UnloadCodex();
    fs::remove_all(local, ec);
    return false;
  }
  PollLocalFolder(1);
  std::vector<Tag*> list;
  ListLocalTags(&list);
  // Per the commands header the archive is written to plugins/<name>, which is why the move below
  // starts from plugins/.
  const bool built = BuildArchive(&list, type, name, "https://example.org/varn-demo", version, 0).done();
  UnloadCodex();
  fs::remove_all(local, ec);
  if (!built) return false;
  // Archives meant for plugins/ stay put; a rename failure sets ec and the call returns false.
  if (std::string(folder) != "plugins/") fs::rename(game + "plugins/" + name, game + folder + name, ec);
  return !ec;
}

}  // namespace

int MakeDemoGame(const std::string& gameFolder, const DemoGameExtras& extras) {
  std::string game = gameFolder;
  // Paths below are joined by plain concatenation, so the folder is normalized first.
  NormalizeFolderPath(game);
  for (const char* sub : {"tags/", "plugins/", "local/"})
    if (!MakeFolders(game + sub, true)) {
      std::fprintf(stderr, "cannot make '%s%s'\n", game.c_str(), sub);
      return 1;
    }
  SetGameFolder(game);
  UnloadCodex();
  // The && chain stops at the first archive that fails. Foundation and patch end in tags/, plugin
  // and add-on in plugins/, each with its own version argument.
  bool ok =
      BuildDemoArchive(game,
                       {{"text", "Welcome", "Welcome to the demo game folder (foundation copy).\n"},
                        {"text", "Rules", "Rules, as the foundation states them.\n"},
                        {"text", "Credits", "Made from bytes of its own.\n"},
                        {"core", "Hero Reference", CollectionReference("Hero")},
                        {"scri", "Start Script", "print start\n"}},
                       kArchiveFoundation, "foundation.vdat", 1, "tags/", extras.foundation) &&
      BuildDemoArchive(game,
                       {{"text", "Rules", "Rules, as patched.\n"}, {"text", "Patch Notes", "Fixes the rules.\n"}},
                       kArchivePatch, "patch.vdat", 2, "tags/") &&
      BuildDemoArchive(game,
                       {{"text", "Rules", "Rules, as the plugin would have them.\n"},
                        {"text", "Plugin Readme", "Enable me in the working set.\n"}},
                       kArchivePlugin, "plugin.vdat", 1, "plugins/") &&
      BuildDemoArchive(game,
                       {{"text", "Addon Text", "An add-on of priority 100.\n"},
                        {"stli", "Addon Strings", "one\ntwo\nthree\n"}},
                       kArchiveAddOn, "addon.vdat", 100, "plugins/");
  if (ok) {
    // Local tags go straight to the game's local folder; extras.local runs only after the four
    // fixed tags succeed.
    SetLocalFolder(game + "local/");
    ok = SaveLocalTag({"text", "Welcome", "Welcome, from the local folder: this copy wins.\n"}) &&
         SaveLocalTag({"text", "My Notes", "Notes kept in the local folder.\n"}) &&
         SaveLocalTag({"core", "Local Reference", CollectionReference("Loca")}) &&
         SaveLocalTag({"scri", "Local Script", "print local\n"}) && (!extras.local || extras.local());
    UnloadCodex();
  }
  // A failed folder, archive or local tag ends here with status 1.
  if (!ok) {
    std::fprintf(stderr, "the demo game folder could not be made in '%s'\n", game.c_str());
    return 1;
  }
  std::printf("demo game folder made in %s\n", game.c_str());
  return 0;
}
