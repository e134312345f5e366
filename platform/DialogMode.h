// The one switch that decides how native dialogs and message boxes answer:
//   VARN_DIALOGS=script:FILE  answers from FILE, one line a dialog
//   VARN_DIALOGS=cancel       every dialog is cancelled at once
//   CI set, or no display     every dialog is cancelled at once
//   otherwise                 the desktop's dialogs (GTK)
// Nothing ever waits for a person who is not there.
#pragma once

#include <string>

struct DialogMode {
  enum Kind { kNative, kCancel, kScript };
  Kind kind = kCancel;
  std::string scriptPath;  // for kScript
};

// Reads the environment (and asks the backend for a display) on every call.
DialogMode CurrentDialogMode();
