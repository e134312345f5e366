// A dialog as the backends see it: everything already decided by the
// contract (entries, preselected index, initial folder and name), and the raw
// answer they give back. Internal to platform/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DialogTypes.h"
#include "platform/NativeDialogs.h"

struct FileDialogRequest {
  enum Kind { kOpen, kOpenMany, kSave, kFolder };
  Kind kind = kOpen;
  std::string title;
  DialogFilterList entries;  // empty for the folder chooser
  int filterIndex = 0;       // entry preselected
  std::string folder;        // initial folder ("" for the working folder)
  std::string name;          // initial file name
  const DialogOptionList* options = nullptr;
};

struct FileDialogAnswer {
  std::vector<std::string> paths;  // as chosen, not yet sorted
  int filterIndex = -1;            // entry in use, -1 when unknown
  std::vector<int> optionChoices;  // per option group, -1 when unknown
};

// Script backend: the next line of the script file answers.
DialogResult ScriptFileDialog(const std::string& scriptPath, const FileDialogRequest& request,
                              FileDialogAnswer* answer);
DialogResult ScriptColorDialog(const std::string& scriptPath, uint8_t rgb[3]);

// Called by the backend as each desktop dialog ends (OsNativeDialogsShown).
void NoteNativeDialogEnded(bool timedOut);

namespace backend {
// The desktop's dialogs (GTK); the null backend fails them.
DialogResult RunFileDialog(const FileDialogRequest& request, FileDialogAnswer* answer);
DialogResult RunColorDialog(uint8_t rgb[3]);
}  // namespace backend
