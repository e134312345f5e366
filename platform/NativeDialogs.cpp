// Common flow of every dialog: the mode switch, the suspend bracket, the
// working folder kept, the backend, and the contract applied to its answer.
#include "platform/NativeDialogs.h"

#include "core/WorkingFolder.h"
#include "platform/DialogContract.h"
#include "platform/DialogMode.h"
#include "platform/DialogRequest.h"

namespace {

// The toolkit's suspend hook: called with 1 before and 0 after each backend or script dialog, and
// skipped while null.
void (*g_suspendHook)(int) = nullptr;
double g_nativeTimeout = 0.0;
// Changed only by NoteNativeDialogEnded and read by the test hooks below.
int g_nativeShown = 0;
bool g_nativeTimedOut = false;
// Set before the suspend hook runs, so it keeps the title even when the dialog then fails or is
// cancelled.
std::string g_lastTitle;

// The folder push and pop sit inside the suspend calls, so the working folder is restored before
// the window system resumes; in script mode the answer comes from mode.scriptPath instead of the
// desktop.
DialogResult RunFile(const DialogMode& mode, const FileDialogRequest& request, FileDialogAnswer* answer) {
  g_lastTitle = request.title;
  if (g_suspendHook) g_suspendHook(1);
  DialogResult result;
  // A folder the user browsed to must not stay the working folder.
  PushCurrentFolder();
  result = mode.kind == DialogMode::kScript ? ScriptFileDialog(mode.scriptPath, request, answer)
                                            : backend::RunFileDialog(request, answer);
  PopFolder();
  if (g_suspendHook) g_suspendHook(0);
  return result;
}

// A null filter array gives an empty list, so the request then carries only the entries
// DialogEntries derives from nothing.
DialogFilterList ToDialogFilters(const FileFilterArray* filters) {
  DialogFilterList out;
  if (filters)
    for (const FileFilter& f : *filters) out.push_back({f.description, f.pattern});
  return out;
}

// Both indices are copied so the backend can show defaultIndex; a null list gives no groups.
DialogOptionList ToDialogOptions(const OptionGroupList* options) {
  DialogOptionList out;
  if (!options) return out;
  for (const OptionGroup& g : *options) {
    DialogOptionGroup d;
    d.defaultIndex = g.defaultIndex;
    d.selectedIndex = g.selectedIndex;
    d.label = g.label;
    for (const NamedValue& v : g.choices) d.choices.push_back({v.name, v.value});
    out.push_back(std::move(d));
  }
  return out;
}

// Option groups: the backend's read-back choices, where it gave one in range.
void ReadBackOptions(const FileDialogAnswer& answer, OptionGroupList* options) {
  if (!options) return;
  // Stops at the shorter of the two lists; groups past the backend's answers, or with an
  // out-of-range answer, keep their previous selectedIndex.
  for (uint32_t i = 0; i < options->length && i < answer.optionChoices.size(); ++i) {
    int c = answer.optionChoices[i];
    if (c >= 0 && static_cast<uint32_t>(c) < (*options)[i].choices.length) (*options)[i].selectedIndex = c;
  }
}

// The entry the backend reports, or the preselected one when it reports none
// in range.
int ChosenEntry(const FileDialogRequest& request, const FileDialogAnswer& answer) {
  // Example: with two entries an answer.filterIndex of 5 or -1 falls back to request.filterIndex.
  if (answer.filterIndex >= 0 && answer.filterIndex < static_cast<int>(request.entries.size()))
    return answer.filterIndex;
  return request.filterIndex;
}

// The plain copies of the caller's filters and groups live beside the request.
struct PreparedDialog {
  DialogFilterList filters;
  DialogOptionList options;
  // request.options points at options in this same struct, so a copy's request would still point
  // at the original's groups.
  FileDialogRequest request;
};

void Prepare(PreparedDialog* d, FileDialogRequest::Kind kind, const char* title, const FileFilterArray* filters,
             const int* filterIndex, const std::string& path, const OptionGroupList* options) {
  // Every kind other than kSave, the folder kind included, uses the open style.
  DialogStyle style = kind == FileDialogRequest::kSave ? DialogStyle::kSave : DialogStyle::kOpen;
  d->filters = ToDialogFilters(filters);
  d->options = ToDialogOptions(options);
  FileDialogRequest& r = d->request;
  r.kind = kind;
  r.title = title ? title : "";
  // The filters are converted first because the entries and the effective filter index are both
  // worked out from d->filters.
  r.entries = DialogEntries(&d->filters, style);
  r.filterIndex = EffectiveFilterIndex(&d->filters, filterIndex, style);
  SplitDialogPath(path, &r.folder, &r.name);
  // Null options leave the request with no groups at all rather than an empty list.
  r.options = options ? &d->options : nullptr;
}

// Runs the prepared dialog and reads its option choices back; kOk only with
// at least one path in the answer.
DialogResult RunPrepared(const DialogMode& mode, const PreparedDialog& d, FileDialogAnswer* answer,
                         OptionGroupList* options) {
  DialogResult result = RunFile(mode, d.request, answer);
  // Options are read back before the result is checked, so a cancelled or failed dialog still
  // updates the caller's groups.
  ReadBackOptions(*answer, options);
  if (result != DialogResult::kOk) return result;
  // A backend kOk without any path becomes kFailed, which lets every caller index paths[0] after
  // kOk.
  return answer->paths.empty() ? DialogResult::kFailed : DialogResult::kOk;
}

// The open and save dialogs up to their paths: on kOk *chosen, and
// *filterIndex where given, hold the filter entry the user ended on.
DialogResult AskFile(PreparedDialog* d, FileDialogAnswer* answer, int* chosen, FileDialogRequest::Kind kind,
                     const char* title, const FileFilterArray* filters, int* filterIndex, const std::string& path,
                     OptionGroupList* options) {
  DialogMode mode = CurrentDialogMode();
  // Cancel mode returns before anything is prepared or the hook is called, leaving every output
  // untouched.
  if (mode.kind == DialogMode::kCancel) return DialogResult::kCancelled;
  Prepare(d, kind, title, filters, filterIndex, path, options);
  DialogResult result = RunPrepared(mode, *d, answer, options);
  if (result != DialogResult::kOk) return result;
  *chosen = ChosenEntry(d->request, *answer);
  // The caller's filterIndex is written only on kOk.
  if (filterIndex) *filterIndex = *chosen;
  return DialogResult::kOk;
}

}  // namespace

DialogResult OsOpenFile(const char* title, const FileFilterArray* filters, int* filterIndex, std::string* path,
                        OptionGroupList* options) {
  PreparedDialog d;
  FileDialogAnswer answer;
  int chosen = 0;
  // path is both the starting path and the result; a null path starts from an empty one.
  DialogResult result = AskFile(&d, &answer, &chosen, FileDialogRequest::kOpen, title, filters, filterIndex,
                                path ? *path : "", options);
  if (result != DialogResult::kOk) return result;
  if (path) *path = answer.paths[0];
  return DialogResult::kOk;
}

DialogResult OsOpenFiles(const char* title, const char* initialPath, const FileFilterArray* filters,
                         int* filterIndex, StringArray* paths, OptionGroupList* options) {
  PreparedDialog d;
  FileDialogAnswer answer;
  int chosen = 0;
  DialogResult result = AskFile(&d, &answer, &chosen, FileDialogRequest::kOpenMany, title, filters, filterIndex,
                                initialPath ? initialPath : "", options);
  if (result != DialogResult::kOk) return result;
  if (paths) {
    // The old contents are cleared first; if an append fails the call returns kFailed with only
    // part of the paths in the list.
    paths->truncate(0);
    for (const std::string& p : SortedResultPaths(answer.paths))
      if (!paths->append(p)) return DialogResult::kFailed;
  }
  return DialogResult::kOk;
}

DialogResult OsSaveFile(const char* title, const FileFilterArray* filters, int* filterIndex, std::string* path,
                        OptionGroupList* options) {
  PreparedDialog d;
  FileDialogAnswer answer;
  int chosen = 0;
  DialogResult result = AskFile(&d, &answer, &chosen, FileDialogRequest::kSave, title, filters, filterIndex,
                                path ? *path : "", options);
  if (result != DialogResult::kOk) return result;
  // The extension is taken from the chosen entry, not from *filterIndex, so it works when the
  // caller passed a null filterIndex.
  if (path) *path = SaveResultPath(answer.paths[0], &d.filters, chosen);
  return DialogResult::kOk;
}

DialogResult OsChooseFolder(const char* title, std::string* path, OptionGroupList* options) {
  DialogMode mode = CurrentDialogMode();
  if (mode.kind == DialogMode::kCancel) return DialogResult::kCancelled;
  PreparedDialog d;
  Prepare(&d, FileDialogRequest::kFolder, title, nullptr, nullptr, "", options);
  // The entries and the folder/name split that Prepare filled in are overwritten, so a path not
  // ending in '/' is not split into a folder and a file name.
  d.request.entries.clear();
  // The given path is the folder to start in, whether or not it ends in '/'.
  d.request.folder = path ? *path : "";
  d.request.name.clear();
  FileDialogAnswer answer;
  DialogResult result = RunPrepared(mode, d, &answer, options);
  if (result != DialogResult::kOk) return result;
  if (path) *path = FolderResultPath(answer.paths[0]);
  return DialogResult::kOk;
}

// The dialog works on a copy, so rgb changes only on kOk; unlike the file dialogs it neither
// records a title nor saves the working folder.
DialogResult OsChooseColor(uint8_t rgb[3]) {
  DialogMode mode = CurrentDialogMode();
  if (mode.kind == DialogMode::kCancel) return DialogResult::kCancelled;
  uint8_t chosen[3] = {rgb[0], rgb[1], rgb[2]};
  if (g_suspendHook) g_suspendHook(1);
  DialogResult result = mode.kind == DialogMode::kScript ? ScriptColorDialog(mode.scriptPath, chosen)
                                                         : backend::RunColorDialog(chosen);
  if (g_suspendHook) g_suspendHook(0);
  if (result == DialogResult::kOk) {
    rgb[0] = chosen[0];
    rgb[1] = chosen[1];
    rgb[2] = chosen[2];
  }
  return result;
}

void OsSetDialogSuspendHook(void (*hook)(int)) { g_suspendHook = hook; }

const std::string& OsLastFileDialogTitle() { return g_lastTitle; }

// Stored here and only handed back by OsNativeDialogTimeout.
void OsSetNativeDialogTimeout(double seconds) { g_nativeTimeout = seconds; }
double OsNativeDialogTimeout() { return g_nativeTimeout; }
int OsNativeDialogsShown() { return g_nativeShown; }
bool OsNativeDialogTimedOut() { return g_nativeTimedOut; }

// Counts every ended dialog; the flag reflects only the most recent one.
void NoteNativeDialogEnded(bool timedOut) {
  ++g_nativeShown;
  g_nativeTimedOut = timedOut;
}
