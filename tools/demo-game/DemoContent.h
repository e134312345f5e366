// The tags of the demo game that need the editors' own builders and writers:
// a collection built from renders drawn here, a terrain with its colour map,
// media, detail map and detail textures, an imported model, a sound, a dialog
// and the text groups the Codex tool alone does not make.
#pragma once

#include <string>

// Writes the foundation archive's extra tags into the current local folder;
// work is a scratch folder for the renders and the model file. False (with a
// line on standard error) when a tag could not be made.
bool WriteDemoFoundationContent(const std::string& work);

// Writes the extra tags of the game's own local folder (the current one).
bool WriteDemoLocalContent();
