/*
 * Shows a detail map as read-only text. readBody prints one line for each entry that has a tag id:
 * the id as four characters, then the name of the 'dtex' tag found under that id, or "<not
 * found>". The lines go into a selectable text box that is resized to fill its parent.
 */
#include "terrain/DmapEdit.h"

#include <memory>
#include <cstring>
#include <string>

#include "codex/CodexIndex.h"
#include "terrain/DetailMap.h"
#include "terrain/DtexTag.h"
#include "toolkit/TextBox.h"

DmapEdit::DmapEdit(Tag* tag) : TagEdit(tag) {
  textBox_ = new TextBox(kTextSelectable, this);
  setSize(500, 500);
}

void DmapEdit::onResized() {
  if (textBox_) textBox_->fillParent();
}

bool DmapEdit::readBody(FILE* stream, TagHeader* header) {
  std::unique_ptr<DetailMap> map(new DetailMap());
  if (!map->read(stream, *header)) return false;
  for (const DetailMapEntry& entry : map->entries) {
    if (entry.tagId == kNoTagId) continue;
    const uint32_t id = entry.tagId;
    // The id's most significant byte becomes the first character.
    char code[5] = {char(id >> 24), char(id >> 16), char(id >> 8), char(id), 0};
    // A code byte of 0 would end the text early: show it as a space.
    for (int i = 0; i < 4; ++i)
      if (code[i] == 0) code[i] = ' ';
    std::string name = "<not found>";
    if (Tag* dtex = FindTag(kDtexGroup, id)) {
      TagHeader found{};
      GetTagHeader(dtex, &found);
      name.assign(found.name, strnlen(found.name, sizeof found.name));
    }
    textBox_->appendText((std::string(code) + " - " + name + "\n").c_str());
  }
  return true;
}
