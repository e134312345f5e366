// TagStructEdit: the tag editor of every group whose four-character code
// names a structure definition. It reads the body as one instance of that
// definition, edits it in a top-level StructEditor (a child window that fills
// it) and writes the bytes back. Every change made in the editor, in a nested
// editor or in a sub-structure list marks the tag editor changed.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tagedit/TagEdit.h"

class StructEditor;

class TagStructEdit : public TagEdit {
 public:
  // Window flags 0x402AF until a body is read.
  explicit TagStructEdit(Tag* tag);
  ~TagStructEdit() override;

  // The top-level editor, made by readBody; null before.
  StructEditor* editor() const { return editor_; }

  // Keeps the class name of the base ("TagEdit").
  void onResized() override;
  // The editor's bytes as one big-endian record at the stream position;
  // false without an editor or when the stream fails.
  bool writeBody(FILE* stream, TagHeader* header) override;
  // Looks the group's definition up, makes the editor, and reads the body
  // when its size is the definition's; false for no definition, another
  // size, a short stream or a definition without a layout.
  bool readBody(FILE* stream, TagHeader* header) override;
  // New tags are never made for structure groups: refuses.
  bool create(uint32_t group, const char* name) override;

  // Slots of the editor's OK (save, whether dirty or not, and close) and
  // Cancel (close without saving and without asking).
  void onOk();
  void onCancel();

 private:
  StructEditor* editor_ = nullptr;
};

// The TagEditorFactory of the structure groups.
TagEdit* CreateTagStructEdit(Tag* tag);

// Rebuilds the process-wide structure registry from the loaded definition
// files, collects their layouts, and registers CreateTagStructEdit for every
// definition whose name is four bytes that read as a code of the group
// table. Call it after LoadXmlDefinitions and before RegisterTagEditors, so
// that the special editors replace it for their groups.
void RegisterStructEditors();
