// Packing tags into a new archive and writing an archive's entries out as
// tag files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codex/Archive.h"
#include "core/OpResult.h"

// Sorts by the active header's group, then name (bytes), then tag id.
void SortTagsForArchive(std::vector<Tag*>* tags);

// Writes the game folder's "plugins/<name>" from the tags (each must have an
// active source; the list is reordered) and loads it disabled. The archive is
// built in a temporary file and replaces an existing one only on success; a
// loaded archive of that path is unloaded only then (refused while in use).
// Failed with the file and the system's reason.
OpResult BuildArchive(std::vector<Tag*>* tags, uint16_t type, const char* name, const char* url, uint16_t version,
                      uint32_t checksum);

// Writes every entry as a tag file into folder (ending with '/'), one
// sub-folder per group. Names are made safe; nothing lands outside folder.
// Registers nothing: for the local folder the caller forces a poll. An entry
// that cannot be written is logged with its file and reason and the others
// still go. Done when every entry was written; else Failed with the first
// entry's file and reason, and a line "and N more entries could not be
// written." when there were more; *notWritten (when given) counts them.
OpResult ExtractArchive(Archive* archive, const std::string& folder, uint32_t* notWritten = nullptr);
