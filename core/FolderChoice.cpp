/*
 * Keeps the installed chooser in one global and forwards each choice; a null chooser or path
 * cancels.
 */
#include "core/FolderChoice.h"

namespace {
FolderChooser g_chooser = nullptr;
}  // namespace

void SetFolderChooser(FolderChooser chooser) { g_chooser = chooser; }

bool ChooseFolderOfKind(const char* title, std::string* path, int kind) {
  return g_chooser && path && g_chooser(title, path, kind);
}
