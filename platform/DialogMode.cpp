/*
 * Picks the mode on every call by checking, in order, a script prefix, an explicit cancel, the CI
 * variable and the display; native only when all of these fail.
 */
#include "platform/DialogMode.h"

#include <cstdlib>
#include <cstring>

#include "platform/Backend.h"

DialogMode CurrentDialogMode() {
  DialogMode mode;
  const char* v = std::getenv("VARN_DIALOGS");
  if (v && std::strncmp(v, "script:", 7) == 0) {
    mode.kind = DialogMode::kScript;
    mode.scriptPath = v + 7;
    return mode;
  }
  if (v && std::strcmp(v, "cancel") == 0) return mode;
  if (std::getenv("CI") != nullptr) return mode;
  if (!backend::HasDisplay()) return mode;
  mode.kind = DialogMode::kNative;
  return mode;
}
