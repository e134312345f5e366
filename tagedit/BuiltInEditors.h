// The editors this program brings for particular groups, registered over
// the generic structure editor of the same groups.
#pragma once

#include <cstdint>

#include "codex/TagGroup.h"

// Adds the factory of an editor that lives in a library above this one
// (collections, terrain, models) to the built-in editors, so that
// RegisterTagEditors registers it in its place; a later call for the same
// group replaces the earlier one. Call it before RegisterTagEditors.
void AddBuiltInEditor(uint32_t group, TagEditorFactory factory);

// Registers the built-in factories with RegisterTagEditor, in this order:
// 'ditl', 'scri', 'stli', 'temp', 'text' (TextEdit, 640 x 480), then 'mesh',
// 'geom', '.256', 'dtex', 'soun' (SoundEdit), 'dmap', 'bina' (DialogEdit) as far as they
// have a factory here or through AddBuiltInEditor, then any other added
// group. Call it after the structure editors are registered, so that these
// replace them.
void RegisterTagEditors();
