// TagEdit: the base window of every tag editor and viewer. It holds the
// edited tag (with one 'edit' reference on it), a copy of the tag's header
// and the unsaved-changes mark, and runs the parts of the editing cycle that
// every group shares: loading the body through a TagReader, saving it
// through a TagWriter (the Codex's safe save: a failed
// save leaves the previous file as it was), the title with its dirty star,
// the question on closing and Ctrl+S. Subclasses decode and encode their
// group's body (readBody, writeBody) and build their own child windows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "codex/FolderWatcher.h"
#include "codex/Tag.h"
#include "codex/TagHeader.h"
#include "core/OpResult.h"
#include "toolkit/Window.h"

// Bodies of up to 256 MiB open in an editor unless it says otherwise.
constexpr uint64_t kDefaultMaxBodySize = uint64_t(256) << 20;

class TagEdit : public Window {
 public:
  // Style 0x1D6E (hidden), no parent; attaches itself to tag under 'edit'
  // when tag is not null (null: an editor for a tag that create() makes).
  explicit TagEdit(Tag* tag);
  // Releases the 'edit' reference when the window was never closed.
  ~TagEdit() override;

  // ---- queries and setters ---------------------------------------------------------
  Tag* tag() const { return tag_; }
  TagHeader& header() { return header_; }
  const TagHeader& header() const { return header_; }
  bool isDirty() const { return dirty_; }
  // Sets the mark; the title becomes the header's name, with "*" when dirty.
  void setDirty(bool dirty);
  // Saves through save() and shows what it came to: a failure shows "The
  // save operation could not be completed." with its reason and keeps the
  // mark; a save that the user declined (an overwrite question answered
  // "Don't Overwrite") only keeps the mark. True when saved.
  bool saveChanges();
  // Slot for the change signals of child windows: setDirty(true).
  void markDirty();

  // ---- overridden operations ---------------------------------------------------------
  const char* className() const override { return "TagEdit"; }
  int handleEvent(Window* target, int type, Event* event) override;
  // Dirty: asks "Save?" with Save / Discard / Cancel; Cancel, an unanswered
  // box or a failed save refuse the close.
  int requestClose(CloseReason reason) override;
  // Releases the 'edit' reference and forgets the tag.
  void onClose() override;
  // Ctrl+S (a press with modifier bit 4 and key 83) saves and is consumed.
  int onKey(Event* event) override;

  // ---- operations of editors -----------------------------------------------------------
  // Writes the body after the fresh header; the base writes nothing and fails.
  virtual bool writeBody(FILE* stream, TagHeader* header);
  // Writes the tag's local file: TagWriter begin, writeBody, commit.
  // The previous file stays unless the whole write succeeded. A file that
  // another program replaced since this editor read it is replaced only
  // when the user agrees (confirmReplacingChangedFile); a refusal cancels
  // the save.
  virtual OpResult save();
  // Reads the body from a stream standing at its start; the base fails.
  virtual bool readBody(FILE* stream, TagHeader* header);
  // Opens a TagReader and runs readBody. A body larger than maxBodySize is refused
  // before anything is read, with loadError saying so.
  virtual bool load();
  // The largest body this editor loads (bytes): what it can show and edit.
  virtual uint64_t maxBodySize() const { return kDefaultMaxBodySize; }
  // Why the last load was refused, or empty.
  const std::string& loadError() const { return loadError_; }
  // Makes a new local tag of that group and name (CreateTag) and attaches to it.
  virtual bool create(uint32_t group, const char* name);
  // Called when the user discards the changes; the base does nothing.
  virtual bool discardChanges();
  // Places the window at the next cascade position, shows, raises and focuses it.
  virtual void show();

  // Asks "Overwrite Tag?" with text; false for "Don't Overwrite".
  bool confirmOverwrite(const char* text);
  // Between the begin and the commit of a write of tag: true when the file
  // the write replaces is the one whose stamp is read (an empty stamp: there
  // was none), or when the user agrees to replace the file that is there now.
  bool confirmReplacingChangedFile(Tag* tag, const EntryStamp& read);

 protected:
  bool dirty_ = false;
  Tag* tag_ = nullptr;
  TagHeader header_ = {};
  std::string loadError_;
  // The tag's local file as this editor last read or wrote it (empty: none).
  EntryStamp fileStamp_;
};
