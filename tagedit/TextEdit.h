// TextEdit: the editor of the text tags ('ditl', 'scri', 'stli', 'temp',
// 'text'): one editable multi-line text box filling the window. Loading,
// saving, the dirty star and the closing question are TagEdit's.
#pragma once

#include "tagedit/TagEdit.h"

class TextBox;

class TextEdit : public TagEdit {
 public:
  // The text box (type 6) with its changed signal marking the editor dirty;
  // the focus goes to it.
  explicit TextEdit(Tag* tag);

  TextBox* textBox() const { return textBox_; }

  const char* className() const override { return "TextEdit"; }
  // The text box fills the client area.
  void onResized() override;
  // Reads the header's size in bytes (refused when the stream does not hold
  // them) and shows them: free text cut at the first 0 byte, or one line per
  // non-empty line of a list, each followed by a line break.
  bool readBody(FILE* stream, TagHeader* header) override;
  // 64 MiB: the text box keeps a copy per line and redraws what is shown.
  uint64_t maxBodySize() const override { return uint64_t(64) << 20; }
  // Writes the text with carriage returns between lines; an empty text
  // writes nothing and succeeds.
  bool writeBody(FILE* stream, TagHeader* header) override;

 private:
  TextBox* textBox_ = nullptr;
};
