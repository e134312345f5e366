#include "CodexCommands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "codex/Archive.h"
#include "codex/ArchiveBuild.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "core/FileSystem.h"
#include "core/PathUtil.h"
#include "core/RegularFile.h"
#include "core/GameFolder.h"
#include "core/Log.h"
#include "core/Prefs.h"
#include "core/StringArray.h"

namespace {

std::string CodeText(uint32_t code) {
  char text[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
  return std::string(text, 4);
}

int Fail(const std::string& format, const std::string& what, const std::string& reason = std::string()) {
  std::fprintf(stderr, format.c_str(), what.c_str());
  // The reason may hold names from the files: never read as a format.
  if (!reason.empty()) std::fprintf(stderr, ": %s", reason.c_str());
  std::fputc('\n', stderr);
  return 1;
}

// Appends length bytes of text, those outside 0x20-0x7E and the backslash
// written as \xNN.
void AppendEscaped(std::string* out, const char* text, size_t length) {
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = uint8_t(text[i]);
    if (c < 0x20 || c > 0x7E || c == '\\') {
      const char escaped[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
      out->append(escaped, 4);
    } else {
      out->push_back(char(c));
    }
  }
}

void AppendEscaped(std::string* out, const std::string& text) { AppendEscaped(out, text.data(), text.size()); }

}  // namespace

std::string EscapeField(const std::string& text) {
  std::string out;
  AppendEscaped(&out, text);
  return out;
}

void LoadGameFolder(const std::string& gameFolder) {
  // The stored preferences are read first, so that a game folder stored in
  // them never takes the place of the one given.
  LoadPrefs();
  std::string game = gameFolder;
  NormalizeFolderPath(game);
  SetGameFolder(game);
  UnloadCodex();
  for (const std::string& folder : {GetTagsFolder(), GetPluginsFolder()}) LoadArchivesIn(folder);
  SetLocalFolder(GetLocalFolder());
  ApplyDefaultWorkingSet();
  StringArray names;
  if (GetPrefStringList("CodexWorkingSet", &names)) {
    std::vector<Archive*> set;
    for (const std::string& name : names)
      if (Archive* a = FindArchiveByFileName(name)) set.push_back(a);
    ApplyWorkingSet(set);
  }
}

int ListCommand(const std::string& gameFolder) {
  // A mistyped path must not look like an empty game.
  struct stat st;
  if (stat(gameFolder.c_str(), &st) != 0)
    return Fail("cannot list '%s'", gameFolder, std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return Fail("cannot list '%s': it is not a folder", gameFolder);
  // Thousands of lines: written in large blocks (before any output).
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  LoadGameFolder(gameFolder);
  // Each tag's active source is chosen once, and tags without one are
  // dropped in the same pass; rows sort by their (group, id) key alone.
  struct Row {
    uint64_t key;
    Tag* tag;
    TagSource* source;
  };
  std::vector<Tag*> all;
  all.reserve(IndexedTagCount());
  ListTags(&all, true);
  std::vector<Row> rows;
  rows.reserve(all.size());
  for (Tag* tag : all)
    if (TagSource* s = ActiveSource(tag)) rows.push_back({uint64_t(tag->group) << 32 | tag->tagId, tag, s});
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
  // One line buffer for all rows: no allocation per field.
  std::string line;
  for (const Row& row : rows) {
    TagSource* s = row.source;
    line.clear();
    AppendEscaped(&line, CodeText(row.tag->group));
    line += '\t';
    AppendEscaped(&line, CodeText(row.tag->tagId));
    line += '\t';
    const TagHeader header = s->header();
    AppendEscaped(&line, header.name, strnlen(header.name, sizeof header.name));
    line += '\t';
    line += std::to_string(header.size);
    line += '\t';
    AppendEscaped(&line, s == row.tag->localSource ? std::string("local") : s->archive()->fileName);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  std::fflush(stdout);
  // The process ends here: the index is not taken apart entry by entry.
  return 0;
}

int ExtractCommand(const std::string& archivePath, const std::string& folder) {
  Archive* archive = LoadArchive(archivePath.c_str());
  if (!archive) return Fail("'%s' is not an archive that can be loaded", archivePath);
  std::string target = folder;
  NormalizeFolderPath(target);
  if (!MakeFolders(target, true)) return Fail("cannot make the folder '%s'", target);
  uint32_t notWritten = 0;
  const OpResult extracted = ExtractArchive(archive, target, &notWritten);
  size_t entries = archive->entries.size();
  UnloadCodex();
  if (!extracted) {
    std::fprintf(stderr, "%u of the %zu entries of '%s' could not be written:\n%s\n", notWritten, entries,
                 archivePath.c_str(), extracted.message().c_str());
    return 1;
  }
  return 0;
}

int BuildCommand(const std::string& gameFolder, const std::string& name, int type, int version,
                 const std::string& url, unsigned long checksum) {
  if (ArchiveEntryPriority(uint16_t(type)) < 0 || type < 1 || type > 7)
    return Fail("archive type '%s' is not one that loads", std::to_string(type));
  if (version < 0 || version > 0xFFFF) return Fail("version '%s' does not fit in 16 bits", std::to_string(version));
  LoadGameFolder(gameFolder);
  std::vector<Tag*> tags;
  ListLocalTags(&tags);
  if (tags.empty()) return Fail("'%s' holds no local tags to build from", gameFolder);
  const OpResult built =
      BuildArchive(&tags, uint16_t(type), name.c_str(), url.c_str(), uint16_t(version), uint32_t(checksum));
  UnloadCodex();
  if (!built) return Fail("the archive '%s' could not be built", name, built.message());
  return 0;
}

int CheckCommand(const std::string& path) {
  std::string why;
  FILE* f = OpenRegularFile(path, &why);
  if (!f) return Fail("cannot open '%s'", path, why);
  // Sizes in 64 bits: a file of 2 GiB or more is described as it is.
  struct stat st;
  uint64_t fileSize = fstat(fileno(f), &st) == 0 ? uint64_t(st.st_size) : 0;
  uint8_t raw[kArchiveHeaderSize];
  size_t got = std::fread(raw, 1, sizeof raw, f);
  // An archive's total size is a 32-bit field.
  bool archiveSized = fileSize <= 0xFFFFFFFFu;
  // A current archive header matching the file's length comes first: an
  // archive's URL may hold a tag signature's bytes at offset 60.
  ArchiveHeader header;
  bool currentArchive = got == kArchiveHeaderSize && archiveSized &&
                        DecodeArchiveHeader(&header, raw, uint32_t(fileSize)) && header.signature == kArchiveSignature;
  if (got >= kTagHeaderSize && !currentArchive) {
    uint32_t sig = (uint32_t(raw[60]) << 24) | (uint32_t(raw[61]) << 16) | (uint32_t(raw[62]) << 8) | raw[63];
    if (sig == kTagSignature || sig == kOldTagSignature) {
      std::rewind(f);
      TagHeader h;
      bool read = ReadTagHeaders(&h, f, 1) != 0;
      std::fclose(f);
      if (!read) return Fail("'%s': the tag header cannot be read", path);
      if (h.tagId == kNoTagId) return Fail("'%s': the tag id is -1", path);
      if (uint64_t(h.size) + kTagHeaderSize != fileSize)
        return Fail("'%s': the header's body size does not match the file's length", path);
      std::printf("ok: tag file '%s', group '%s', id '%s', %u bytes of body\n", EscapeField(TagHeaderName(h)).c_str(),
                  EscapeField(CodeText(h.group)).c_str(), EscapeField(CodeText(h.tagId)).c_str(), h.size);
      return 0;
    }
  }
  std::fclose(f);
  if (got < kTagHeaderSize) return Fail("'%s' is shorter than a tag header", path);
  if (got < kArchiveHeaderSize) return Fail("'%s': not a tag file, and shorter than an archive header", path);
  if (!archiveSized) return Fail("'%s': not a tag file, and larger than an archive can be (4 GiB)", path);
  if (!DecodeArchiveHeader(&header, raw, uint32_t(fileSize)))
    return Fail("'%s': not a tag file, and not an archive whose total size, signature and tables match the file",
                path);
  if (ArchiveEntryPriority(header.type) < 0) {
    std::fprintf(stderr, "'%s': an archive of type %u, which is not loaded\n", path.c_str(), header.type);
    return 1;
  }
  // Every warning the reader gives (an entry it skipped, say) fails the
  // check with its own sentence.
  std::vector<std::string> warnings;
  LogSink previous = SetLogSink([&](LogLevel level, const std::string& channel, const std::string& text) {
    if (level >= kLogWarning) warnings.push_back(text.substr(0, text.find_last_not_of('\n') + 1));
    else std::fprintf(stderr, "%s: %s", channel.c_str(), text.c_str());
  });
  Archive* archive = ReadArchiveFile(path.c_str(), &why);
  SetLogSink(previous);
  if (!archive) return Fail("'%s'", path, why);
  size_t entries = archive->entries.size();
  delete archive;
  for (const std::string& warning : warnings) Fail("'%s'", path, warning);
  if (!warnings.empty()) return 1;
  std::printf("ok: archive '%s', type %u, %zu entries\n", EscapeField(header.name).c_str(), header.type, entries);
  return 0;
}
