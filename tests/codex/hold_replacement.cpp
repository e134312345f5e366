// hold_replacement TARGET: begins a safe replacement of TARGET, writes a
// little into its temporary file, prints "held" and then waits, never
// committing, until its standard input ends (or it is killed): a write
// under way, for the tests of processes that meet one.
#include <unistd.h>

#include <cstdio>

#include "core/FileReplacement.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hold_replacement TARGET\n");
    return 2;
  }
  FileReplacement replacement;
  if (!replacement.begin(argv[1])) {
    std::fprintf(stderr, "%s\n", replacement.error().c_str());
    return 1;
  }
  std::fputs("part of the new content", replacement.stream());
  if (!replacement.prepare()) {
    std::fprintf(stderr, "%s\n", replacement.error().c_str());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  char c;
  while (read(0, &c, 1) > 0) {
  }
  return 0;
}
