// File, folder and colour choosers over GTK 3. Filters become GtkFileFilters
// (patterns matched without regard to case), option groups become the file
// chooser's choices. Not here: the contract (DialogContract.h) and the mode
// switch, which the common code applies around these calls.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cmath>

#include "platform/Backend.h"
#include "platform/DialogRequest.h"
#include "platform/gtk/GtkSession.h"

namespace {

// "*.png" -> "*.[pP][nN][gG]": GTK's patterns are case-sensitive.
std::string CaseFreePattern(const std::string& pattern) {
  std::string out;
  for (char c : pattern) {
    unsigned char u = static_cast<unsigned char>(c);
    // Letters, as std::isalpha judges them, become a two-letter class. Other characters, including
    // '*', '?' and '.', are copied as they are.
    if (std::isalpha(u)) {
      out += '[';
      out += static_cast<char>(std::tolower(u));
      out += static_cast<char>(std::toupper(u));
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

// Splits "*.png;*.bmp" into {"*.png", "*.bmp"}. Empty pieces, as from ";;" or a trailing ';', are
// dropped, and an empty string gives no patterns.
std::vector<std::string> SplitPatterns(const std::string& joined) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t semi = joined.find(';', start);
    std::string p = joined.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    if (!p.empty()) out.push_back(p);
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return out;
}

// GTK wants absolute folders; a relative one is taken from the working folder.
std::string AbsoluteFolder(const std::string& folder) {
  // An empty folder stays empty, so the caller sets none. If getcwd fails, the relative folder is
  // returned unchanged.
  if (folder.empty() || folder[0] == '/') return folder;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return folder;
  return std::string(cwd) + "/" + folder;
}

// A save may not replace a read-only file: one without any write permission
// bit (as the superuser could write it anyway), or one the user cannot write.
bool ExistsReadOnly(const std::string& path) {
  struct stat st;
  // A path that does not exist, or a folder, counts as not read-only, so GTK's usual replace
  // question follows.
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
}

void ShowReadOnlyMessage(GtkWindow* parent, const std::string& path) {
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK,
                                          "%s is read-only.\nChoose another name.", path.c_str());
  gtk_window_set_title(GTK_WINDOW(box), "Read-only file");
  GtkRunDialog(box);
  gtk_widget_destroy(box);
}

// Asked by the save dialog before it would replace an existing file.
GtkFileChooserConfirmation OnConfirmOverwrite(GtkFileChooser* chooser, gpointer) {
  // A missing filename becomes "", which stat rejects, so it is confirmed as usual.
  gchar* chosen = gtk_file_chooser_get_filename(chooser);
  std::string path = chosen ? chosen : "";
  g_free(chosen);
  // SELECT_AGAIN keeps the save dialog open so another name can be picked. CONFIRM hands over to
  // GTK's own replace question.
  if (!ExistsReadOnly(path)) return GTK_FILE_CHOOSER_CONFIRMATION_CONFIRM;
  ShowReadOnlyMessage(GTK_WINDOW(chooser), path);
  return GTK_FILE_CHOOSER_CONFIRMATION_SELECT_AGAIN;
}

// Group g is added and read back under the id "option<g>", e.g. "option0", so AddChoices and
// ReadChoices must build the same id.
std::string ChoiceId(size_t group) { return "option" + std::to_string(group); }

void AddChoices(GtkFileChooser* chooser, const DialogOptionList& options) {
  for (size_t g = 0; g < options.size(); ++g) {
    const DialogOptionGroup& group = options[g];
    std::vector<std::string> ids, names;
    for (size_t c = 0; c < group.choices.size(); ++c) {
      // Each choice's id is its index as text, which lets ReadChoices turn the selected id back
      // into an index with atoi.
      ids.push_back(std::to_string(c));
      names.push_back(group.choices[c].name);
    }
    std::vector<const char*> idPtrs, namePtrs;
    for (size_t c = 0; c < ids.size(); ++c) {
      idPtrs.push_back(ids[c].c_str());
      namePtrs.push_back(names[c].c_str());
    }
    // GTK takes NULL-terminated arrays of C strings. These point into ids and names, which live
    // until the end of this group's loop pass.
    idPtrs.push_back(nullptr);
    namePtrs.push_back(nullptr);
    std::string id = ChoiceId(g);
    gtk_file_chooser_add_choice(chooser, id.c_str(), group.label.c_str(), idPtrs.data(), namePtrs.data());
    if (!group.choices.empty()) {
      // The default is clamped into range: -1 gives 0, and 5 with three choices gives 2. A group
      // without choices gets no default.
      int def = group.defaultIndex < 0 ? 0 : group.defaultIndex;
      if (def >= static_cast<int>(group.choices.size())) def = static_cast<int>(group.choices.size()) - 1;
      gtk_file_chooser_set_choice(chooser, id.c_str(), ids[def].c_str());
    }
  }
}

std::vector<int> ReadChoices(GtkFileChooser* chooser, const DialogOptionList& options) {
  std::vector<int> out;
  for (size_t g = 0; g < options.size(); ++g) {
    const char* v = gtk_file_chooser_get_choice(chooser, ChoiceId(g).c_str());
    // -1 when GTK reports no selected choice for the group.
    out.push_back(v ? std::atoi(v) : -1);
  }
  return out;
}

}  // namespace

namespace backend {

// Builds the chooser from the request and runs it modally. On cancel only optionChoices is
// written. Returns kFailed when GTK is not ready, the dialog cannot be made, or an accepted dialog
// yields no path.
DialogResult RunFileDialog(const FileDialogRequest& request, FileDialogAnswer* answer) {
  if (!GtkReady()) return DialogResult::kFailed;
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* accept = "_Open";
  if (request.kind == FileDialogRequest::kSave) {
    action = GTK_FILE_CHOOSER_ACTION_SAVE;
    accept = "_Save";
  } else if (request.kind == FileDialogRequest::kFolder) {
    action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    accept = "_Select";
  }
  GtkWidget* dialog = gtk_file_chooser_dialog_new(request.title.c_str(), nullptr, action, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
  if (!dialog) return DialogResult::kFailed;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  // Local only, so the chooser returns file-system paths and not URIs.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, request.kind == FileDialogRequest::kOpenMany);
  if (request.kind == FileDialogRequest::kSave) {
    // GTK emits confirm-overwrite only when overwrite confirmation is on.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    g_signal_connect(chooser, "confirm-overwrite", G_CALLBACK(OnConfirmOverwrite), nullptr);
  }

  std::vector<GtkFileFilter*> filters;
  for (size_t i = 0; i < request.entries.size(); ++i) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, request.entries[i].description.c_str());
    for (const std::string& p : SplitPatterns(request.entries[i].pattern))
      gtk_file_filter_add_pattern(f, p == "*.*" ? "*" : CaseFreePattern(p).c_str());
    gtk_file_chooser_add_filter(chooser, f);  // the chooser takes the floating reference
    filters.push_back(f);
  }
  // An out-of-range filterIndex, such as -1, leaves the chooser's own choice of filter.
  if (request.filterIndex >= 0 && request.filterIndex < static_cast<int>(filters.size()))
    gtk_file_chooser_set_filter(chooser, filters[request.filterIndex]);

  const std::string folder = AbsoluteFolder(request.folder);
  if (!folder.empty()) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  if (!request.name.empty()) {
    // Save dialogs only fill in the name box. Other kinds select the file whose path is folder and
    // name joined as they stand.
    if (request.kind == FileDialogRequest::kSave)
      gtk_file_chooser_set_current_name(chooser, request.name.c_str());
    else
      gtk_file_chooser_set_filename(chooser, (folder + request.name).c_str());
  }
  if (request.options) AddChoices(chooser, *request.options);

  int response = GtkRunDialog(dialog);
  DialogResult result = DialogResult::kCancelled;
  // The option groups are read back whatever the answer, as the caller may
  // keep the choices even of a cancelled dialog.
  if (request.options) answer->optionChoices = ReadChoices(chooser, *request.options);
  if (response == GTK_RESPONSE_ACCEPT) {
    // A fresh answer replaces *answer, so no earlier paths or filter survive; the choices read
    // above are carried over.
    FileDialogAnswer a;
    a.optionChoices = answer->optionChoices;
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* n = names; n; n = n->next) {
      // Each name is copied into a std::string before it is freed. The list is freed afterwards.
      a.paths.push_back(static_cast<const char*>(n->data));
      g_free(n->data);
    }
    g_slist_free(names);
    GtkFileFilter* in = gtk_file_chooser_get_filter(chooser);
    // When the active filter is not one of those added, e.g. when none were, filterIndex keeps
    // FileDialogAnswer's default.
    for (size_t i = 0; i < filters.size(); ++i)
      if (filters[i] == in) a.filterIndex = static_cast<int>(i);
    // An accepted dialog with no filename counts as a failure, not kOk.
    result = a.paths.empty() ? DialogResult::kFailed : DialogResult::kOk;
    *answer = std::move(a);
  }
  // Destroying the dialog and then draining pending events lets its window vanish before control
  // returns.
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return result;
}

// rgb is both the starting colour and, only on OK, the result. It is unchanged on cancel or
// failure.
DialogResult RunColorDialog(uint8_t rgb[3]) {
  if (!GtkReady()) return DialogResult::kFailed;
  GtkWidget* dialog = gtk_color_chooser_dialog_new("Color", nullptr);
  if (!dialog) return DialogResult::kFailed;
  GtkColorChooser* chooser = GTK_COLOR_CHOOSER(dialog);
  gtk_color_chooser_set_use_alpha(chooser, FALSE);
  // Bytes scale to 0-1, e.g. 128 becomes about 0.502.
  GdkRGBA start{rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, 1.0};
  gtk_color_chooser_set_rgba(chooser, &start);
  // Open on the full editor, as the program's colour buttons expect.
  g_object_set(dialog, "show-editor", TRUE, nullptr);
  // Centred over the program's window.
  int x = 0, y = 0, w = 0, h = 0;
  // Centring needs the program window's rect. For a window at x 100, 800 wide, and a dialog 400
  // wide: 100 + (800 - 400) / 2 = 300.
  if (backend::GetWindowRect(&x, &y, &w, &h)) {
    GtkRequisition size{};
    gtk_widget_get_preferred_size(dialog, nullptr, &size);
    gtk_window_move(GTK_WINDOW(dialog), x + (w - size.width) / 2, y + (h - size.height) / 2);
  }
  int response = GtkRunDialog(dialog);
  DialogResult result = DialogResult::kCancelled;
  // Either response counts as a chosen colour.
  if (response == GTK_RESPONSE_OK || response == GTK_RESPONSE_ACCEPT) {
    GdkRGBA c;
    gtk_color_chooser_get_rgba(chooser, &c);
    // Clamped to 0-1, then rounded: 0.502 * 255 is about 128.0, which gives back 128.
    auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255)); };
    rgb[0] = byte(c.red);
    rgb[1] = byte(c.green);
    rgb[2] = byte(c.blue);
    result = DialogResult::kOk;
  }
  // Destroying the dialog and draining events closes its window before the result is returned.
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return result;
}

}  // namespace backend
