// "New Model From File": asks for a model file and its two import options,
// imports it into model tags (models/ModelImport.h) and opens the geometry.
#pragma once

struct Tag;

// Opens the new geometry tag in its editor; installed by the tag-editing layer.
using ImportedModelOpener = void (*)(Tag* tag);
void SetImportedModelOpener(ImportedModelOpener opener);

// "New Model From File": the file dialog with the two options, the import
// of the chosen file by its format, and its geometry tag opened.
void NewModelFromFile();
