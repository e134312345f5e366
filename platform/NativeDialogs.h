// The desktop's file, folder and colour choosers. Each call is bracketed by
// the window system's suspend hook and by saving and restoring the working
// folder, and goes through the switch of DialogMode.h, so it never waits for
// a person who is not there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/StringArray.h"
#include "platform/FileFilter.h"
#include "platform/OptionGroupList.h"

// Three outcomes: a failure (the dialog could not be shown, or the script
// could not be read) never reads as a choice.
enum class DialogResult { kFailed, kCancelled, kOk };

// Single-file open dialog. filterIndex (in/out, 0-based; the number of
// filters means the added "Any" entry) and options may be null. Option
// groups are read back even when the dialog is cancelled. On kOk path is
// the chosen file with '/' separators.
DialogResult OsOpenFile(const char* title, const FileFilterArray* filters, int* filterIndex, std::string* path,
                        OptionGroupList* options);
// Multi-select open dialog; on kOk paths is replaced by the chosen files' full paths,
// in natural order.
DialogResult OsOpenFiles(const char* title, const char* initialPath, const FileFilterArray* filters,
                         int* filterIndex, StringArray* paths, OptionGroupList* options);
// Save dialog (asks before overwriting); on kOk the chosen filter's extension
// is appended unless the name already holds it.
DialogResult OsSaveFile(const char* title, const FileFilterArray* filters, int* filterIndex, std::string* path,
                        OptionGroupList* options);
// Folder chooser; on kOk path is the folder with '/' separators, ending in '/'.
DialogResult OsChooseFolder(const char* title, std::string* path, OptionGroupList* options);
// Colour chooser opened on rgb (red, green, blue); on kOk rgb holds the choice.
DialogResult OsChooseColor(uint8_t rgb[3]);

// The toolkit's SuspendWindowSystem: called with 1 before and 0 after every
// dialog. Does nothing until set.
void OsSetDialogSuspendHook(void (*hook)(int suspend));

// ---- Test hooks ----
// Starts the script of VARN_DIALOGS=script:FILE again from its first line.
void OsResetDialogScript();
// The title of the last file or folder dialog shown by the desktop or the script.
const std::string& OsLastFileDialogTitle();
// A desktop dialog still open after this many seconds is cancelled (0: never).
void OsSetNativeDialogTimeout(double seconds);
double OsNativeDialogTimeout();
// How many desktop dialogs have been shown, and whether the last one was
// cancelled by that deadline rather than closed by its answer.
int OsNativeDialogsShown();
bool OsNativeDialogTimedOut();
