// A stack of working folders: native dialogs and work that must run inside
// another folder push before and pop after, so the program's working folder
// (on which relative paths such as "res/" depend) comes back unchanged.
// The bottom entry is the working folder at the first push and is never
// popped. Entries are stored as absolute paths.
#pragma once

#include "core/StringUtil.h"

// Pushes the current working folder (and changes to it).
void PushCurrentFolder();
// Pushes path and makes it the working folder; the chdir result (0 on success).
int PushAndChangeFolder(StringRef path);
// Removes the top entry (never the bottom one) and changes to the new top;
// the chdir result, or -1 when nothing was ever pushed.
int PopFolder();
// Number of entries, the bottom one included (for tests).
size_t WorkingFolderDepth();
