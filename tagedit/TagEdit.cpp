#include "tagedit/TagEdit.h"

#include <cstdio>

#include "codex/CodexIndex.h"
#include "codex/TagOperations.h"
#include "codex/TagReader.h"
#include "codex/TagWriter.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ResultBox.h"
#include "toolkit/WindowSystem.h"

TagEdit::TagEdit(Tag* tag) : Window(kWinEditorStyle, nullptr) {
  tag_ = tag;
  if (tag_) AddTagReference(tag_, kRefEditor, this);
}

// A window deleted without being closed (the whole tree at shut-down) still
// lets go of its tag.
TagEdit::~TagEdit() {
  if (tag_) ReleaseTagReference(tag_, kRefEditor, this);
  tag_ = nullptr;
}

void TagEdit::setDirty(bool dirty) {
  dirty_ = dirty;
  if (dirty_)
    setTextF("%.31s*", header_.name);
  else
    setTextF("%.31s", header_.name);
}

void TagEdit::markDirty() { setDirty(true); }

bool TagEdit::saveChanges() {
  const OpResult saved = save();
  // The user chose not to replace a file: nothing failed.
  if (saved.cancelled()) return false;
  if (saved.failed()) {
    ShowResult(saved, "The save operation could not be completed.");
    return false;
  }
  setDirty(false);
  return true;
}

int TagEdit::handleEvent(Window* target, int type, Event* event) { return Window::handleEvent(target, type, event); }

int TagEdit::requestClose(CloseReason reason) {
  if (dirty_) {
    char text[256];
    std::snprintf(text, sizeof text, "Do you wish to save your changes to '%.31s'?", header_.name);
    int answer = ShowMessageBox("Save?", text, "Save", "Discard", "Cancel", nullptr);
    switch (answer) {
      case 0:
        if (!saveChanges()) return 0;
        break;
      case 1:
        discardChanges();
        break;
      default:  // Cancel, or a box that ended without an answer: nothing is lost
        return 0;
    }
  }
  return Window::requestClose(reason);
}

void TagEdit::onClose() {
  if (tag_) ReleaseTagReference(tag_, kRefEditor, this);
  tag_ = nullptr;
}

int TagEdit::onKey(Event* event) {
  if (event->isPress() && event->ctrl() && event->keyCode() == 'S') {
    saveChanges();
    return 1;
  }
  return 0;
}

bool TagEdit::writeBody(FILE*, TagHeader*) { return false; }

OpResult TagEdit::save() {
  if (!tag_) return OpResult::Failed(std::string());
  TagWriter writer;
  if (const OpResult begun = writer.begin(tag_, &header_); !begun) return begun;
  // Declined: the writer removes what was begun.
  if (!confirmReplacingChangedFile(tag_, fileStamp_)) return OpResult::Cancelled();
  const bool ok = writeBody(writer.stream(), &header_);
  // The commit refuses a failed or unfinished write, and then the tag's
  // previous file stays untouched.
  const OpResult committed = writer.commit(ok);
  if (committed) fileStamp_ = TagLocalFileStamp(tag_);
  return committed;
}

bool TagEdit::confirmOverwrite(const char* text) {
  return ShowMessageBox("Overwrite Tag?", text, "Overwrite", "Don't Overwrite", static_cast<const char*>(nullptr)) == 0;
}

bool TagEdit::confirmReplacingChangedFile(Tag* tag, const EntryStamp& read) {
  const EntryStamp now = TagWriteTargetStamp(tag);
  // No file there now (or gone since): nothing of anyone else's is lost.
  if (now == EntryStamp{} || now == read) return true;
  std::string text = "'" + tag->write().target() +
                     "' was replaced after it was read here, perhaps by another program. Saving writes the "
                     "changes made here over it. Overwrite it?";
  return confirmOverwrite(text.c_str());
}

bool TagEdit::readBody(FILE*, TagHeader*) { return false; }

bool TagEdit::load() {
  if (!tag_) return false;
  loadError_.clear();
  TagReader reader(tag_, &header_);
  if (!reader.isOpen()) {
    loadError_ = reader.error();
    return false;
  }
  if (header_.size > maxBodySize()) {
    // Refused before any allocation: a tag can claim up to 4 GiB.
    loadError_ = "'" + TagHeaderName(header_) + "' holds " + std::to_string(header_.size) +
                 " bytes; this editor opens at most " + std::to_string(maxBodySize()) + " bytes.";
    return false;
  }
  bool ok = readBody(reader.stream(), &header_);
  fileStamp_ = reader.stamp();
  return ok;
}

bool TagEdit::create(uint32_t group, const char* name) {
  Tag* created = CreateTag(group, kNoTagId, name, &header_, false);
  fileStamp_ = EntryStamp{};  // a new tag has no file yet
  if (tag_) ReleaseTagReference(tag_, kRefEditor, this);
  tag_ = created;
  if (tag_) AddTagReference(tag_, kRefEditor, this);
  return tag_ != nullptr;
}

bool TagEdit::discardChanges() { return true; }

void TagEdit::show() {
  moveToPoint(NextCascadePosition());
  clampToDesktop();
  setVisible(true);
  bringToFront();
  setFocus();
}
