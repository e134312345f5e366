/*
 * Shows a tag's body in one editable text box and writes it back. The box's changed signal marks
 * the editor dirty. readBody fills the box from the stream's bytes, as free text or as a list of
 * lines depending on the header's group. writeBody stores the box's text as TextTagBody encodes
 * it.
 */
#include "tagedit/TextEdit.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "tagdata/TextTagBody.h"
#include "toolkit/TextBox.h"

TextEdit::TextEdit(Tag* tag) : TagEdit(tag) {
  textBox_ = new TextBox(kTextEditable, this);
  textBox_->changed.connect(this, &TagEdit::markDirty);
  textBox_->setFocus();
}

void TextEdit::onResized() {
  if (textBox_) textBox_->fillParent();
}

bool TextEdit::readBody(FILE* stream, TagHeader* header) {
  const uint32_t n = header->size;
  // The buffer below takes n + 1 bytes, which for the largest 32-bit size would wrap to zero where
  // size_t has 32 bits.
  if (n == 0xFFFFFFFFu) return false;
  // The size comes from a file: it must be there before anything is allocated.
  int64_t left = StreamBytesLeft(stream);
  if (left < 0 || int64_t(n) > left) return false;
  std::vector<uint8_t> buffer(size_t(n) + 1, 0);
  if (n > 0 && std::fread(buffer.data(), 1, n, stream) != n) return false;
  if (TextTagBody::IsFreeTextGroup(header->group)) {
    textBox_->setContents(TextTagBody::FreeText(buffer.data(), n).c_str());
  } else {
    textBox_->clear();
    for (const std::string& line : TextTagBody::Lines(buffer.data(), n)) textBox_->appendText((line + "\n").c_str());
  }
  textBox_->scrollToY(0);
  return true;
}

bool TextEdit::writeBody(FILE* stream, TagHeader*) {
  std::string text;
  textBox_->getContents(&text);
  const std::string bytes = TextTagBody::Encode(text);
  if (bytes.empty()) return true;
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}
