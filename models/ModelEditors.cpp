/*
 * Registers MakeGeomEdit, which makes a GeomEdit for a given tag, as the editor of the 'geom'
 * group.
 */
#include "models/ModelEditors.h"

#include "codex/TagGroup.h"
#include "models/GeomEdit.h"

namespace {

TagEdit* MakeGeomEdit(Tag* tag) { return new GeomEdit(tag); }

}  // namespace

void RegisterModelEditors() { RegisterTagEditor(MakeFourCC("geom"), MakeGeomEdit); }
