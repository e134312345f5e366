// The commands of varn-codex. Each returns the process exit status.
#pragma once

#include <string>

// Loads a game folder as the program does at start-up: the archives of
// "tags" then "plugins", the local folder, the default working set unless
// "res/prefs.txt" of the current folder holds CodexWorkingSet.
void LoadGameFolder(const std::string& gameFolder);

// One line per tag with an active source: group, id, name, size, source.
int ListCommand(const std::string& gameFolder);
// Writes every entry of an archive as a tag file under folder.
int ExtractCommand(const std::string& archivePath, const std::string& folder);
// Packs the local tags of a game folder into its plugins/<name>.
int BuildCommand(const std::string& gameFolder, const std::string& name, int type, int version,
                 const std::string& url, unsigned long checksum);
// Validates a tag file or an archive.
int CheckCommand(const std::string& path);

// Text with bytes outside 0x20-0x7E and the backslash written as \xNN.
std::string EscapeField(const std::string& text);
