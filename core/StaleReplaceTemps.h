// The temporary files that a replacement leaves beside its target when its
// process is killed before the commit. The local and plug-in folders remove
// them as they scan; exports and extractions, which write into folders the
// program does not scan, remove them before they write.
#pragma once

#include <string>

// Removes the temporary files of processes that no longer run from the
// folder (a replacement still under way is left alone); returns how many.
int RemoveStaleReplaceTemps(const std::string& folder);
// The same for the folder that the file at target lies in.
int RemoveStaleReplaceTempsBeside(const std::string& target);
