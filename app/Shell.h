// The program's start-up, main loop and shut-down, and the game-folder
// (re)initialisation of the tag database that the root menu also uses.
#pragma once

#include <string>

#include "core/FileSystem.h"

// Name of the log file, in the current folder.
constexpr const char* kShellLogFile = "varn_log.txt";

// Appends one formatted line (and a line feed) to the log file and flushes
// it; the first call creates or truncates the file. When the file cannot be
// opened the "FATAL ERROR" message is shown and the process exits with -1.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Window size at start: the stored OsWindowSizeX/OsWindowSizeY when both are
// integers, clamped to 640..16384 x 480..16384, else 1024 x 768.
struct StartWindowSize {
  int width;
  int height;
};
StartWindowSize ResolveStartWindowSize();
// The size cut to a work area of areaWidth x areaHeight (when both are
// positive), so that the window and the boxes centred in it are on screen.
StartWindowSize FitToWorkArea(StartWindowSize size, int areaWidth, int areaHeight);

// Stores the preference defaults (before the preferences file is read).
void SetPreferenceDefaults();

// ShowSplash: whether the splash is shown now, and what the key becomes
// afterwards (1 shows once and becomes 0; 2 or more every time; 0 or less,
// or a key without an integer, never).
bool SplashWanted(int* storeAfter);

// Unloads the tag database and loads it again from the game folder: the
// archives of its "tags" and "plugins" folders, then its local folder, then
// the default working set; the archive browser is made anew, following the
// database, and opened.
void InitCodex();
// Registers the tag editors (the generic structure editor of every group
// with a structure definition, then the built-in editors over them; the
// definitions must be loaded) and installs the hooks through which the
// archive browser and model import open tags, the structure editors
// decode collections and the browser and the sound export choose folders.
void RegisterEditors();
// Loads every file directly in the game folder's "tags", then "plugins"
// folder as an archive; files that are no archive are skipped.
void LoadGameFolderArchives();
// Loads the game folder's archives and local folder into the Codex and applies
// the default working set: the index InitCodex builds at start-up.
void IndexGameFolder();

// The shell's work in every main-loop pass (installed as the toolkit's idle
// hook): the tag database takes in changes of the local folder.
void ShellIdleStep();

// The whole run of the program: start-up, splash, main loop, shut-down.
// Returns the exit code (0 after a normal quit); fatal start-up failures
// report themselves and end with a non-zero code.
int RunVarn();
