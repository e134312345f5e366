// Makes a small demo game folder through the Codex's own writers.
#pragma once

#include <functional>
#include <string>

// Tags a caller adds to the demo game: each step runs with the Codex's local
// folder set to where its tags must go (the foundation archive's staging
// folder, then the game's local folder) and returns false on failure.
struct DemoGameExtras {
  std::function<bool()> foundation;
  std::function<bool()> local;
};

// Archives of several types in "tags" and "plugins" and local tags of several
// groups, with the extras' tags in the foundation archive and the local
// folder; returns the exit status.
int MakeDemoGame(const std::string& gameFolder, const DemoGameExtras& extras = {});
