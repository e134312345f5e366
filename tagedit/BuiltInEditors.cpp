/*
 * Registers this library's editor factories by four-character group code. The five text groups
 * share one factory, which also gives each new TextEdit a 640 by 480 size.
 */
#include "tagedit/BuiltInEditors.h"

#include <cstdint>

#include "codex/TagGroup.h"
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

}  // namespace

void RegisterTagEditors() {
  for (uint32_t group : {MakeFourCC("ditl"), MakeFourCC("scri"), MakeFourCC("stli"), MakeFourCC("temp"),
                         MakeFourCC("text")})
    RegisterTagEditor(group, MakeTextEdit);
  RegisterTagEditor(MakeFourCC("soun"), MakeSoundEdit);
  RegisterTagEditor(MakeFourCC("bina"), MakeDialogEdit);
}
