// Script backend of the dialogs (VARN_DIALOGS=script:FILE). Each dialog takes
// the next line of the file. A line is fields separated by tabs:
//   cancel                      the dialog is cancelled
//   fail                        the dialog fails
//   PATH [TAB PATH ...]         the chosen file(s) or folder
//   #RRGGBB                     the chosen colour
// followed by optional fields "filter=N" (the entry in use) and "optionI=N"
// (the choice of option group I). A missing file fails; a script that has
// run out cancels.
#include <cstdio>
#include <fstream>

#include "platform/DialogRequest.h"

namespace {

std::string g_scriptPath;
size_t g_nextLine = 0;

bool NextLine(const std::string& path, std::string* line) {
  if (path != g_scriptPath) {
    g_scriptPath = path;
    g_nextLine = 0;
  }
  std::ifstream in(path);
  if (!in) return false;
  std::string text;
  for (size_t i = 0; i <= g_nextLine; ++i) {
    if (!std::getline(in, text)) {
      text = "cancel";
      break;
    }
  }
  ++g_nextLine;
  if (!text.empty() && text.back() == '\r') text.pop_back();
  *line = text;
  return true;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

// "filter=N" or "optionI=N"; false for anything else (a path may hold '=').
bool ParseOption(const std::string& field, int* group, int* value) {
  int g = -1, v = 0, used = 0;
  if (std::sscanf(field.c_str(), "filter=%d%n", &v, &used) == 1 && used == static_cast<int>(field.size())) {
    *group = -1;
    *value = v;
    return true;
  }
  if (std::sscanf(field.c_str(), "option%d=%d%n", &g, &v, &used) == 2 && used == static_cast<int>(field.size()) &&
      g >= 0) {
    *group = g;
    *value = v;
    return true;
  }
  return false;
}

}  // namespace

DialogResult ScriptFileDialog(const std::string& scriptPath, const FileDialogRequest& request,
                              FileDialogAnswer* answer) {
  std::string line;
  if (!NextLine(scriptPath, &line)) return DialogResult::kFailed;
  if (line == "cancel" || line.empty()) return DialogResult::kCancelled;
  if (line == "fail") return DialogResult::kFailed;
  FileDialogAnswer a;
  a.filterIndex = request.filterIndex;
  a.optionChoices.assign(request.options ? request.options->size() : 0, -1);
  for (const std::string& field : SplitTabs(line)) {
    int group = 0, value = 0;
    if (ParseOption(field, &group, &value)) {
      if (group < 0)
        a.filterIndex = value;
      else if (group < static_cast<int>(a.optionChoices.size()))
        a.optionChoices[group] = value;
    } else if (!field.empty()) {
      a.paths.push_back(field);
    }
  }
  if (a.paths.empty()) return DialogResult::kFailed;
  if (request.kind != FileDialogRequest::kOpenMany) a.paths.resize(1);
  *answer = std::move(a);
  return DialogResult::kOk;
}

DialogResult ScriptColorDialog(const std::string& scriptPath, uint8_t rgb[3]) {
  std::string line;
  if (!NextLine(scriptPath, &line)) return DialogResult::kFailed;
  if (line == "cancel" || line.empty()) return DialogResult::kCancelled;
  unsigned r = 0, g = 0, b = 0;
  int used = 0;
  if (std::sscanf(line.c_str(), "#%2x%2x%2x%n", &r, &g, &b, &used) != 3 || used != 7 || line.size() != 7)
    return DialogResult::kFailed;
  rgb[0] = static_cast<uint8_t>(r);
  rgb[1] = static_cast<uint8_t>(g);
  rgb[2] = static_cast<uint8_t>(b);
  return DialogResult::kOk;
}

void OsResetDialogScript() {
  g_scriptPath.clear();
  g_nextLine = 0;
}
