/* Writes a large game folder for timing the Codex's indexing: archives of
 * mixed types (Foundation, Patch, AddOn, Plugin) whose tag ids overlap from
 * one archive to the next, 'mesh' entries with their mesh records, and local
 * tag files in ten group folders with a few duplicate ids and a few headers
 * of the old layout. Bytes are laid out here by hand, not by the program.
 *
 *   codex-bench-game FOLDER [ARCHIVES [ENTRIES [LOCALS]]]   (40 2000 5000)
 */
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

static void PutU16(uint8_t* at, uint32_t v) {
  at[0] = (uint8_t)(v >> 8);
  at[1] = (uint8_t)v;
}

static void PutU32(uint8_t* at, uint32_t v) {
  at[0] = (uint8_t)(v >> 24);
  at[1] = (uint8_t)(v >> 16);
  at[2] = (uint8_t)(v >> 8);
  at[3] = (uint8_t)v;
}

/* At most max characters of text; the rest of the zeroed field stays 0. */
static void PutName(uint8_t* at, const char* text, size_t max) {
  size_t n = strlen(text);
  memcpy(at, text, n < max ? n : max);
}

static uint32_t Code(const char* s) {
  return ((uint32_t)(uint8_t)s[0] << 24) | ((uint32_t)(uint8_t)s[1] << 16) | ((uint32_t)(uint8_t)s[2] << 8) |
         (uint8_t)s[3];
}

/* A small deterministic generator, so that every run makes the same folder. */
static uint32_t rngState = 12345;
static uint32_t Next(void) {
  rngState = rngState * 1103515245u + 12345u;
  return rngState >> 8;
}

/* Four printable characters from a number: the tag id of pool slot k. */
static uint32_t IdOf(uint32_t k) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint32_t id = 0;
  for (int i = 0; i < 4; ++i) {
    id = (id << 8) | (uint8_t)digits[k % 62];
    k /= 62;
  }
  return id;
}

static const char* const kArchiveGroups[] = {"text", "scri", "stli", "core", "soun", "unit",
                                             "obje", "mons", "proj", "scen", "mesh", ".256"};
enum { kArchiveGroupCount = sizeof kArchiveGroups / sizeof kArchiveGroups[0] };

/* The ten local groups and their folders (the plural names in lower case). */
static const char* const kLocalGroups[][2] = {
    {"text", "text"},     {"scri", "scripts"},  {"stli", "string lists"}, {"core", "collection references"},
    {"soun", "sounds"},   {"unit", "units"},    {"obje", "objects"},      {"mons", "monsters"},
    {"proj", "projectiles"}, {"scen", "scenery"}};

static void Fail(const char* what, const char* path) {
  fprintf(stderr, "codex-bench-game: %s '%s': %s\n", what, path, strerror(errno));
  exit(1);
}

static void MakeFolder(const char* path) {
  if (mkdir(path, 0777) != 0 && errno != EEXIST) Fail("cannot make", path);
}

/* A 64-byte tag header of the current layout. */
static void CurrentHeader(uint8_t* row, const char* name, uint32_t group, uint32_t id, uint32_t offset,
                          uint32_t size) {
  memset(row, 0, 64);
  PutU16(row + 0, 0xFFFF);
  PutName(row + 4, name, 31);
  PutU32(row + 36, group);
  PutU32(row + 40, id);
  PutU32(row + 44, offset);
  PutU32(row + 48, size);
  PutU32(row + 52, Next() % 4 == 0 ? 0x100 : 0);
  PutU16(row + 56, 1);
  row[58] = 0xFF;
  row[59] = 0xFF;
  PutU32(row + 60, Code("vyr2"));
}

/* The same tag in the old layout: name, group, id, version word, offset, size. */
static void OldHeader(uint8_t* row, const char* name, uint32_t group, uint32_t id, uint32_t offset,
                      uint32_t size) {
  memset(row, 0, 64);
  PutName(row, name, 31);
  PutU32(row + 32, group);
  PutU32(row + 36, id);
  PutU32(row + 40, 0x00010002);
  PutU32(row + 48, offset);
  PutU32(row + 52, size);
  PutU32(row + 60, Code("vyrm"));
}

static uint32_t Crc(const uint8_t* data, size_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return crc;
}

static void WriteFileBytes(const char* path, const uint8_t* data, size_t size) {
  FILE* f = fopen(path, "wb");
  if (!f) Fail("cannot write", path);
  if (fwrite(data, 1, size, f) != size || fclose(f) != 0) Fail("cannot write", path);
}

/* Archive a: its type by a % 4, its entries slots of a shared pool of ids, so
 * that neighbouring archives hold many of the same tags. */
static void WriteArchive(const char* game, int a, int entries) {
  static const uint16_t types[] = {3, 2, 6, 1}; /* Foundation, Patch, AddOn, Plugin */
  uint16_t type = types[a % 4];
  uint32_t* slots = malloc(sizeof(uint32_t) * (size_t)entries);
  uint32_t* sizes = malloc(sizeof(uint32_t) * (size_t)entries);
  int meshes = 0;
  for (int i = 0; i < entries; ++i) {
    slots[i] = (uint32_t)(i + (a % 8) * (entries / 2));
    sizes[i] = 16 + Next() % 600;
    if (slots[i] % kArchiveGroupCount == 10) ++meshes;
  }
  size_t table = 128 + 112 * (size_t)meshes;
  size_t total = table + 64 * (size_t)entries;
  for (int i = 0; i < entries; ++i) total += sizes[i];
  uint8_t* out = calloc(1, total);
  if (!out) Fail("out of memory for", game);

  char name[64];
  snprintf(name, sizeof name, "bench%02d.dat", a);
  PutU16(out + 0, type);
  PutU16(out + 2, type == 6 ? 100 + (uint16_t)(a % 3) : (uint16_t)a);
  snprintf((char*)out + 4, 32, "Bench archive %d", a);
  snprintf((char*)out + 36, 64, "http://example.invalid/bench/%d", a);
  PutU16(out + 100, (uint32_t)meshes);
  PutU16(out + 102, (uint32_t)entries);
  PutU32(out + 104, (uint32_t)a * 977u);
  PutU32(out + 112, (uint32_t)total);
  PutU32(out + 124, Code("dng2"));
  PutU32(out + 116, Crc(out, 128));

  size_t body = table + 64 * (size_t)entries;
  int mesh = 0;
  for (int i = 0; i < entries; ++i) {
    uint32_t group = Code(kArchiveGroups[slots[i] % kArchiveGroupCount]);
    uint32_t id = IdOf(slots[i]);
    char tagName[40];
    snprintf(tagName, sizeof tagName, "a%02d tag %05u", a, slots[i]);
    CurrentHeader(out + table + 64 * (size_t)i, tagName, group, id, (uint32_t)body, sizes[i]);
    if (group == Code("mesh")) {
      uint8_t* record = out + 128 + 112 * (size_t)mesh++;
      PutU32(record, id);
      PutName(record + 16, tagName, 31);
      PutName(record + 48, tagName, 63);
    }
    memset(out + body, (int)(i & 0xFF), sizes[i]);
    body += sizes[i];
  }
  char path[4096];
  snprintf(path, sizeof path, "%s/%s/%s", game, type == 3 || type == 2 ? "tags" : "plugins", name);
  WriteFileBytes(path, out, total);
  free(out);
  free(slots);
  free(sizes);
}

/* Local file i: group i % 10; its id from the same pool as the archives (so
 * many override an archive copy); every 97th repeats the id of the file
 * before it in its folder, every 50th has an old-layout header. */
static void WriteLocal(const char* game, int i) {
  const char* const* g = kLocalGroups[i % 10];
  int k = i / 10;
  uint32_t slot = (uint32_t)(k * 10 + i % 10) * 7u;
  if (i % 97 == 0 && k > 0) slot = (uint32_t)((k - 1) * 10 + i % 10) * 7u;
  /* Pool slots whose group is this folder's, so the ids meet archive copies. */
  while (strcmp(kArchiveGroups[slot % kArchiveGroupCount], g[0]) != 0) ++slot;
  uint8_t file[64 + 200];
  char name[40];
  snprintf(name, sizeof name, "local %05d", i);
  uint32_t size = 64 + 200 - 64;
  if (i % 50 == 7)
    OldHeader(file, name, Code(g[0]), IdOf(slot), 64, size);
  else
    CurrentHeader(file, name, Code(g[0]), IdOf(slot), 64, size);
  memset(file + 64, 'b', 200);
  char path[4096];
  snprintf(path, sizeof path, "%s/local/%s/%s", game, g[1], name);
  WriteFileBytes(path, file, sizeof file);
}

int main(int argc, char** argv) {
  if (argc < 2 || argc > 5) {
    fprintf(stderr, "usage: codex-bench-game FOLDER [ARCHIVES [ENTRIES [LOCALS]]]\n");
    return 2;
  }
  const char* game = argv[1];
  int archives = argc > 2 ? atoi(argv[2]) : 40;
  int entries = argc > 3 ? atoi(argv[3]) : 2000;
  int locals = argc > 4 ? atoi(argv[4]) : 5000;
  if (archives < 0 || entries < 0 || entries > 65535 || locals < 0) {
    fprintf(stderr, "codex-bench-game: counts out of range\n");
    return 2;
  }
  char path[4096];
  MakeFolder(game);
  const char* subs[] = {"tags", "plugins", "local"};
  for (int i = 0; i < 3; ++i) {
    snprintf(path, sizeof path, "%s/%s", game, subs[i]);
    MakeFolder(path);
  }
  for (int i = 0; i < 10; ++i) {
    snprintf(path, sizeof path, "%s/local/%s", game, kLocalGroups[i][1]);
    MakeFolder(path);
  }
  for (int a = 0; a < archives; ++a) WriteArchive(game, a, entries);
  for (int i = 0; i < locals; ++i) WriteLocal(game, i);
  return 0;
}
