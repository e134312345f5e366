/*
 * Records one TextBox edit as an undoable action. The constructor saves the caret and anchor, redo
 * replays the edit through the box's editing paths and saves where they end, and undo starts from
 * those saved positions, reverses the edit and puts back the positions from before it.
 */
#include "toolkit/TextBoxAction.h"

#include "toolkit/TextBox.h"

TextBoxAction::TextBoxAction(TextBox* b, Kind k, uint8_t ch, const char* text)
    : box(b), kind(k), character(ch), insertedText(text ? text : "") {
  box->getPositions(before);
}

int TextBoxAction::redo() {
  box->setPositions(before);
  // The selection is captured only on the first redo, so a repeated redo keeps the original text
  // for undo to reinsert.
  const bool captureNow = !removedCaptured;
  if ((kind == kType || kind == kPaste || kind == kDeleteSelection) && captureNow) {
    removedText = box->selectedText();
    removedCaptured = true;
  }
  switch (kind) {
    case kType: {
      box->inserting_ = 1;
      box->deleteSelection();
      const char s[2] = {static_cast<char>(character), 0};
      characterInserted = box->insertText(s) != 0;
      box->inserting_ = 0;
      // A refused character over no selection changed nothing.
      if (!characterInserted && removedText.empty()) return 0;
      break;
    }
    case kPaste: {
      box->deleteSelection();
      int32_t start[4];
      box->getPositions(start);
      box->insertText(insertedText.c_str());
      int32_t end[4];
      box->getPositions(end);
      // The caret goes at the paste start and the anchor at its end, so undo's deleteSelection
      // removes exactly the pasted text.
      after[0] = start[0];
      after[1] = start[1];
      after[2] = end[0];
      after[3] = end[1];
      return 1;
    }
    case kDeleteBackward:
    case kDeleteForward: {
      const int removed = kind == kDeleteBackward ? box->deleteBackward() : box->deleteForward();
      if (removed < 0) return 0;
      // Keeps the removed byte (10 for a joined paragraph) so that undo can insert it back.
      character = static_cast<uint8_t>(removed);
      break;
    }
    case kDeleteSelection:
      if (removedText.empty()) return 0;
      box->deleteSelection();
      break;
  }
  box->getPositions(after);
  return 1;
}

void TextBoxAction::undo() {
  // Starting from the post-edit positions puts the caret just after a typed character, so
  // deleteBackward removes that character.
  box->setPositions(after);
  switch (kind) {
    case kType:
      // Only a character that went in is taken out again.
      if (characterInserted) box->deleteBackward();
      if (!removedText.empty()) box->insertText(removedText.c_str());
      break;
    case kPaste:
      box->deleteSelection();
      if (!removedText.empty()) box->insertText(removedText.c_str());
      break;
    case kDeleteBackward:
    case kDeleteForward: {
      const char s[2] = {static_cast<char>(character), 0};
      box->insertText(s);
      break;
    }
    case kDeleteSelection:
      box->insertText(removedText.c_str());
      break;
  }
  box->setPositions(before);
}
