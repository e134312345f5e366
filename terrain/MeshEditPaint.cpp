// MeshEdit: the painting seam. onFrame calls these while the detail-map tool
// is selected; painting with the brush, flood fill and their undo actions
// are made by the painting tools, which fill these in.
#include "terrain/MeshEdit.h"

void MeshEdit::fillAtBrush() {}

void MeshEdit::beginStroke() {}

void MeshEdit::applyBrushStroke() {}

void MeshEdit::endStroke() {}
