/*
 * Edits tags whose body is one structure instance. readBody maps the header's group code to a
 * four-character definition name and makes a StructEditor from it. It then reads the bytes and
 * builds the layout, and connects the editor's change signal to markDirty and its OK and Cancel
 * buttons to the window's own slots. RegisterStructEditors rebuilds the registry and maps each
 * four-byte definition name back to a group code for which the factory is registered.
 */
#include "tagedit/TagStructEdit.h"

#include <string>

#include "codex/TagGroup.h"
#include "tagdata/StructDefinition.h"
#include "tagedit/StructEditor.h"
#include "tagdata/StructRegistry.h"
#include "tagdata/XmlDefinitions.h"
#include "toolkit/Button.h"

namespace {

// After the body is read: no focus, dialog frame, resizing or thick border...
constexpr uint32_t kLoadedClearedFlags = kWinThickBorder | kWinResizable | kWinDialogFrame | kWinFocusable;
// ...but title bar, thick border, background, close and collapse boxes.
constexpr uint32_t kLoadedAddedFlags = kWinTitleBar | kWinThickBorder | kWinBackground | kWinCloseBox | kWinCollapseBox;

// Packs the first four bytes big-endian, the first character in the high byte; the caller ensures
// the name is four bytes long.
uint32_t CodeOfName(const std::string& name) {
  return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
         (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
}

// The inverse of CodeOfName: "abcd" to code and back gives "abcd".
std::string NameOfCode(uint32_t code) {
  std::string name(4, '\0');
  for (int i = 0; i < 4; ++i) name[size_t(i)] = char(uint8_t(code >> (24 - 8 * i)));
  return name;
}

}  // namespace

TagStructEdit::TagStructEdit(Tag* tag) : TagEdit(tag) { setFlags(kWinDialogStyle); }

// The editor is a child window and goes with the window tree.
TagStructEdit::~TagStructEdit() = default;

void TagStructEdit::onResized() {
  if (Window* first = firstChild()) first->fillParent();
}

bool TagStructEdit::writeBody(FILE* stream, TagHeader*) {
  if (!editor_ || !stream) return false;
  return editor_->data().write(stream) != 0;
}

bool TagStructEdit::readBody(FILE* stream, TagHeader* header) {
  // An existing editor means a body was already read, so a second read is refused.
  if (!stream || !header || editor_) return false;
  const std::string name = NameOfCode(header->group);
  const StructDefinition* definition = GetStructRegistry().find(name.c_str());
  if (!definition) return false;

  // The editor is parented before the later checks, so after a failed read it still belongs to
  // this window.
  editor_ = new StructEditor(*definition, nullptr, nullptr);
  editor_->changed.connect(this, &TagEdit::markDirty);
  editor_->setParent(this);

  if (header->size != definition->size()) return false;
  if (editor_->data().read(stream) == 0) return false;
  if (!editor_->buildLayout()) return false;

  // These run after the editor's own handlers, which do nothing at the top.
  editor_->okButton()->clicked.connect(this, &TagStructEdit::onOk);
  editor_->cancelButton()->clicked.connect(this, &TagStructEdit::onCancel);

  editor_->setVisible(true);
  // The window takes the editor's frame size; onResized keeps the editor filling it.
  setClientSize(editor_->frameWidth(), editor_->frameHeight());
  // The thick border is cleared and added back, so the net change removes resizing, the dialog
  // frame and focusability.
  clearFlags(kLoadedClearedFlags);
  addFlags(kLoadedAddedFlags);
  return true;
}

bool TagStructEdit::create(uint32_t, const char*) { return false; }

void TagStructEdit::onOk() {
  // Forcing the mark makes saveChanges write even without changes.
  setDirty(true);
  saveChanges();
  tryClose(CloseReason::Quitting);
}

void TagStructEdit::onCancel() {
  // With the mark cleared, requestClose does not ask "Save?".
  setDirty(false);
  tryClose(CloseReason::Quitting);
}

TagEdit* CreateTagStructEdit(Tag* tag) { return new TagStructEdit(tag); }

void RegisterStructEditors() {
  StructRegistry& registry = GetStructRegistry();
  // The registry is emptied and rebuilt before the layouts are collected from it.
  registry.clear();
  registry.build();
  CollectStructEditLayouts();
  for (uint32_t i = 0; i < registry.count(); ++i) {
    const std::string& name = registry.at(i)->name();
    // Only four-byte names can be codes; a code becomes an editor only when the group table has
    // it.
    if (name.size() != 4) continue;
    const uint32_t code = CodeOfName(name);
    if (FindTagGroup(code)) RegisterTagEditor(code, CreateTagStructEdit);
  }
}
