// Makes a small demo game folder through the Codex's own writers.
#pragma once

#include <string>

// Archives of several types in "tags" and "plugins" and local tags of several
// groups; returns the exit status.
int MakeDemoGame(const std::string& gameFolder);
