// TextBoxAction: the undo record of one text-box edit. Positions are kept as
// paragraph index and column, so they survive the paragraphs being rebuilt.
#pragma once

#include <cstdint>
#include <string>

#include "core/UndoHistory.h"

class TextBox;

class TextBoxAction : public UndoableAction {
 public:
  enum Kind : int8_t {
    kType = 0,             // a character typed
    kPaste = 1,            // text inserted
    kDeleteBackward = 2,   // Backspace
    kDeleteForward = 3,    // Delete
    kDeleteSelection = 4,  // cut, or Backspace / Delete over a selection
  };

  // Records the box's current caret and anchor as `before`.
  TextBoxAction(TextBox* box, Kind kind, uint8_t character, const char* insertedText);

  // Applies the edit; 0 when it changed nothing (the history then drops it).
  int redo() override;
  void undo() override;

  int32_t before[4] = {};  // caret paragraph, caret column, anchor paragraph, anchor column
  int32_t after[4] = {};
  TextBox* box = nullptr;
  Kind kind = kType;
  uint8_t character = 0;     // typed (kType) or removed (kDeleteBackward / kDeleteForward)
  std::string insertedText;  // kPaste
  std::string removedText;   // the selection the edit removed, captured on the first redo
  bool removedCaptured = false;
  bool characterInserted = false;  // kType: the filter took the character
};
