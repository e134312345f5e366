// The editors of this library for particular groups, registered over the
// generic structure editor of the same groups.
#pragma once

// Registers TextEdit (640 x 480) for 'ditl', 'scri', 'stli', 'temp' and
// 'text', SoundEdit for 'soun' and DialogEdit for 'bina' with
// RegisterTagEditor. Every library with editors has one such function
// (RegisterTerrainEditors, RegisterCollectionEditors, RegisterModelEditors);
// the program calls them after RegisterStructEditors, so that they replace
// the structure editor where a group has an editor of its own.
void RegisterTagEditors();
