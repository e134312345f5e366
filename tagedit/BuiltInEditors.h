// The editors this program brings for particular groups, registered over
// the generic structure editor of the same groups.
#pragma once

// Registers the built-in factories with RegisterTagEditor, in this order:
// 'ditl', 'scri', 'stli', 'temp', 'text' (TextEdit, 640 x 480), 'soun'
// (SoundEdit). Call it after the structure editors are registered, so that
// these replace them.
void RegisterTagEditors();
