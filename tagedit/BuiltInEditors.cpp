#include "tagedit/BuiltInEditors.h"

#include <utility>
#include <vector>

#include "tagedit/DialogEdit.h"
#include "tagedit/SoundEdit.h"
#include "tagedit/TextEdit.h"

namespace {

TagEdit* MakeTextEdit(Tag* tag) {
  TextEdit* editor = new TextEdit(tag);
  editor->setSize(640, 480);
  return editor;
}

TagEdit* MakeSoundEdit(Tag* tag) { return new SoundEdit(tag); }

TagEdit* MakeDialogEdit(Tag* tag) { return new DialogEdit(tag); }

// Factories added by the libraries above, in the order they were added.
std::vector<std::pair<uint32_t, TagEditorFactory>>& AddedEditors() {
  static std::vector<std::pair<uint32_t, TagEditorFactory>> added;
  return added;
}

TagEditorFactory AddedFactory(uint32_t group) {
  for (const auto& entry : AddedEditors())
    if (entry.first == group) return entry.second;
  return nullptr;
}

}  // namespace

void AddBuiltInEditor(uint32_t group, TagEditorFactory factory) {
  for (auto& entry : AddedEditors()) {
    if (entry.first == group) {
      entry.second = factory;
      return;
    }
  }
  AddedEditors().emplace_back(group, factory);
}

void RegisterTagEditors() {
  RegisterTagEditor(MakeFourCC("ditl"), MakeTextEdit);
  RegisterTagEditor(MakeFourCC("scri"), MakeTextEdit);
  RegisterTagEditor(MakeFourCC("stli"), MakeTextEdit);
  RegisterTagEditor(MakeFourCC("temp"), MakeTextEdit);
  RegisterTagEditor(MakeFourCC("text"), MakeTextEdit);
  const uint32_t order[] = {MakeFourCC("mesh"), MakeFourCC("geom"), MakeFourCC(".256"), MakeFourCC("dtex"),
                            MakeFourCC("soun"), MakeFourCC("dmap"), MakeFourCC("bina")};
  for (uint32_t group : order) {
    TagEditorFactory factory = group == MakeFourCC("soun")   ? MakeSoundEdit
                               : group == MakeFourCC("bina") ? MakeDialogEdit
                                                             : AddedFactory(group);
    if (factory) RegisterTagEditor(group, factory);
  }
  for (const auto& entry : AddedEditors()) {
    bool listed = false;
    for (uint32_t group : order) listed = listed || group == entry.first;
    if (!listed && entry.second) RegisterTagEditor(entry.first, entry.second);
  }
}
