// Opening editors through the registry of TagGroupTable factories
// (RegisterTagEditor and CreateTagEditor live with the table in the Codex):
// the editor of an existing tag, and the editor of a new one.
#pragma once

#include <cstdint>

struct Tag;
class TagEdit;

// The tag's editor: the one attached under 'edit' is raised; else the
// group's factory makes one, which is loaded and shown. Null when the group
// has no editor (silently) or the tag could not be loaded (after "The tag
// could not be loaded."; that editor is closed).
TagEdit* OpenTagEditor(Tag* tag);

// Asks for the name of a new tag of the group ("Enter Name for %s") and
// opens its editor; null when cancelled, the name is empty ("You must
// specify a name.") or the editor could not be made.
TagEdit* PromptNewTag(uint32_t group, const char* defaultName);

// The editor of a new local tag of that group and name, shown and dirty; null
// when the group has no editor or the tag could not be created (after "The
// tag file '%s' could not be created; It may already exist.").
TagEdit* CreateNewTagEditor(uint32_t group, const char* name);
