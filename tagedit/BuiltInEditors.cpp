#include "tagedit/BuiltInEditors.h"

#include "codex/TagGroup.h"
#include "tagedit/SoundEdit.h"
#include "tagedit/TextEdit.h"

namespace {

TagEdit* MakeTextEdit(Tag* tag) {
  TextEdit* editor = new TextEdit(tag);
  editor->setSize(640, 480);
  return editor;
}

TagEdit* MakeSoundEdit(Tag* tag) { return new SoundEdit(tag); }

}  // namespace

void RegisterTagEditors() {
  RegisterTagEditor(MakeFourCC("ditl"), MakeTextEdit);
  RegisterTagEditor(MakeFourCC("scri"), MakeTextEdit);
  RegisterTagEditor(MakeFourCC("stli"), MakeTextEdit);
  RegisterTagEditor(MakeFourCC("temp"), MakeTextEdit);
  RegisterTagEditor(MakeFourCC("text"), MakeTextEdit);
  RegisterTagEditor(MakeFourCC("soun"), MakeSoundEdit);
}
