/*
 * Maps the 'geom' tag type to a factory that opens each such tag in a new GeomEdit.
 */
#include "modelui/ModelEditors.h"

#include "codex/TagGroup.h"
#include "modelui/GeomEdit.h"

namespace {

TagEdit* MakeGeomEdit(Tag* tag) { return new GeomEdit(tag); }

}  // namespace

void RegisterModelEditors() { RegisterTagEditor(MakeFourCC("geom"), MakeGeomEdit); }
