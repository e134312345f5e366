// The editors of the model groups, registered from here so that the tag
// editing layer need not know about models.
#pragma once

// Registers GeomEdit for 'geom' tags (RegisterTagEditor; see
// tagedit/BuiltInEditors.h).
void RegisterModelEditors();
