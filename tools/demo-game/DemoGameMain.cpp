// varn-demo-game FOLDER: the demo game folder of varn-codex's make-demo with
// a tag of every group the editor has an editor or viewer for, made by the
// editor's own builders from renders, a model and sounds made here.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../varn-codex/DemoGame.h"
#include "DemoContent.h"
#include "core/Log.h"
#include "core/PathUtil.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: varn-demo-game GAMEFOLDER\n");
    return 2;
  }
  // Builders log every step; only warnings and errors are worth showing here.
  SetLogSink([](int level, const std::string& channel, const std::string& text) {
    if (level >= kLogError || getenv("VARN_DEMO_LOG")) std::fprintf(stderr, "%s: %s", channel.c_str(), text.c_str());
  });
  // The builders scan their render folders by full path, as the file
  // choosers give them: a folder named relative to here is made absolute.
  std::error_code error;
  const std::filesystem::path given = std::filesystem::absolute(argv[1], error);
  std::string game = error ? std::string(argv[1]) : given.string();
  NormalizeFolderPath(game);
  const std::string work = game + "make-demo-work/";
  DemoGameExtras extras;
  extras.foundation = [&] { return WriteDemoFoundationContent(work); };
  extras.local = [] { return WriteDemoLocalContent(); };
  return MakeDemoGame(game.c_str(), extras);
}
