/* The floor for indexing a game folder: opens every archive of its "tags" and
 * "plugins" folders and reads the header, the mesh records and the entry
 * table, then lists the local folder's group folders and reads the 64-byte
 * header of every file. Nothing is interpreted beyond the counts it needs.
 *
 *   codex-bench-baseline GAMEFOLDER
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static unsigned long long bytesRead;

static int ReadAt(int fd, void* out, size_t size, off_t offset) {
  ssize_t n = pread(fd, out, size, offset);
  if (n > 0) bytesRead += (unsigned long long)n;
  return n == (ssize_t)size;
}

static void ReadArchives(const char* folder) {
  DIR* dir = opendir(folder);
  if (!dir) return;
  int dirFd = dirfd(dir);
  struct dirent* e;
  while ((e = readdir(dir)) != NULL) {
    if (e->d_name[0] == '.') continue;
    int fd = openat(dirFd, e->d_name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    uint8_t header[128];
    if (ReadAt(fd, header, sizeof header, 0)) {
      size_t meshes = ((size_t)header[100] << 8) | header[101];
      size_t entries = ((size_t)header[102] << 8) | header[103];
      void* records = malloc(meshes * 112 + 1);
      void* table = malloc(entries * 64 + 1);
      if (meshes) ReadAt(fd, records, meshes * 112, 128);
      if (entries) ReadAt(fd, table, entries * 64, (off_t)(128 + meshes * 112));
      free(records);
      free(table);
    }
    close(fd);
  }
  closedir(dir);
}

static void ReadLocalHeaders(const char* local) {
  DIR* top = opendir(local);
  if (!top) return;
  struct dirent* g;
  while ((g = readdir(top)) != NULL) {
    if (g->d_name[0] == '.') continue;
    int groupFd = openat(dirfd(top), g->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (groupFd < 0) continue;
    DIR* dir = fdopendir(groupFd);
    if (!dir) {
      close(groupFd);
      continue;
    }
    struct dirent* e;
    while ((e = readdir(dir)) != NULL) {
      if (e->d_name[0] == '.') continue;
      int fd = openat(groupFd, e->d_name, O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      uint8_t header[64];
      ReadAt(fd, header, sizeof header, 0);
      close(fd);
    }
    closedir(dir);
  }
  closedir(top);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: codex-bench-baseline GAMEFOLDER\n");
    return 2;
  }
  char path[4096];
  snprintf(path, sizeof path, "%s/tags", argv[1]);
  ReadArchives(path);
  snprintf(path, sizeof path, "%s/plugins", argv[1]);
  ReadArchives(path);
  snprintf(path, sizeof path, "%s/local", argv[1]);
  ReadLocalHeaders(path);
  printf("%llu bytes read\n", bytesRead);
  return 0;
}
