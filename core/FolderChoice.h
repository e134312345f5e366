// The folder chooser of the lower layers. The program's chooser (titles per
// kind of file, the folder last used for each kind remembered in the
// preferences) lives above the Codex's windows and the tag editors; the shell
// installs it here, as it installs the tag editor opener.
#pragma once

#include <string>

// title null: the kind's own title. *path is where the dialog starts (empty:
// the folder remembered for the kind) and receives the chosen folder, ending
// in '/'. True when the user confirmed.
using FolderChooser = bool (*)(const char* title, std::string* path, int kind);

// Installs the chooser (null: none; every choice is then cancelled).
void SetFolderChooser(FolderChooser chooser);

// Asks the installed chooser; false when none is installed or the user cancelled.
bool ChooseFolderOfKind(const char* title, std::string* path, int kind);
