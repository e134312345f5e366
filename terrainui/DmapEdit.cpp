/*
 * Shows a detail map read-only: readBody decodes the body and appends one line per slot that names
 * a tag, with that tag's indexed name or "<not found>".
 */
#include "terrainui/DmapEdit.h"

#include <memory>
#include <string>

#include "codex/CodexIndex.h"
#include "codex/TagGroup.h"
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
  // A body that does not decode leaves the text box empty and fails the read.
  if (!map->read(stream, *header)) return false;
  for (const DetailMapEntry& entry : map->entries) {
    if (entry.tagId == kNoTagId) continue;
    const uint32_t id = entry.tagId;
    std::string name = "<not found>";
    if (Tag* dtex = FindTag(kDtexGroup, id)) {
      TagHeader found{};
      GetTagHeader(dtex, &found);
      name = TagHeaderName(found);
    }
    textBox_->appendText((std::string(FourCCToSpacedText(id).c_str()) + " - " + name + "\n").c_str());
  }
  return true;
}
