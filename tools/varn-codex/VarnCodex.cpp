// varn-codex: list, extract, build and check tags and archives without the editor.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CodexCommands.h"
#include "DemoGame.h"
#include "core/LargeHeap.h"
#include "core/Log.h"

// Status 2 marks a usage error, apart from the 1 that MakeDemoGame returns on failure.
static int Usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  varn-codex list GAMEFOLDER\n"
               "  varn-codex extract ARCHIVE FOLDER\n"
               "  varn-codex build GAMEFOLDER NAME TYPE VERSION [URL [CHECKSUM]]\n"
               "      packs the local tags of GAMEFOLDER into GAMEFOLDER/plugins/NAME\n"
               "      (TYPE 1 Plugin, 2 Patch, 3 Foundation, 5 Interface, 6 AddOn, 7 Metaserver)\n"
               "  varn-codex check FILE\n"
               "  varn-codex make-demo GAMEFOLDER\n");
  return 2;
}

int main(int argc, char** argv) {
  // A file-size limit makes writes fail with EFBIG instead of killing us.
  signal(SIGXFSZ, SIG_IGN);
  // Reserves 64 MiB (64 << 20 = 67108864 bytes) before any command runs.
  ReserveLargeHeap(size_t(64) << 20);
  // The "Codex" channel goes to standard error.
  SetLogSink([](int, const std::string& channel, const std::string& text) {
    // The text is printed as given, with no newline added.
    std::fprintf(stderr, "%s: %s", channel.c_str(), text.c_str());
  });
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "list" && argc == 3) return ListCommand(argv[2]);
  if (command == "extract" && argc == 4) return ExtractCommand(argv[2], argv[3]);
  // build takes four to six arguments after the command. atoi gives 0 for a non-numeric TYPE or
  // VERSION. strtoul with base 0 accepts a checksum in decimal, 0x hex or leading-zero octal. A
  // missing URL or checksum becomes "" or 0.
  if (command == "build" && argc >= 6 && argc <= 8)
    return BuildCommand(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), argc > 6 ? argv[6] : "",
                        argc > 7 ? std::strtoul(argv[7], nullptr, 0) : 0);
  if (command == "check" && argc == 3) return CheckCommand(argv[2]);
  if (command == "make-demo" && argc == 3) return MakeDemoGame(argv[2]);
  // A known command with the wrong argument count also ends here.
  return Usage();
}
