/*
 * Builds the detail-texture attribute dialog and runs it over one DetailMapEntry.
 * EditDetailMapEntry fills the colour button and description box from the entry, lists every
 * 'dtex' tag with its id as row data, and runs the dialog modally. On OK with a row selected it
 * writes colour, description and tag id back; the result compares the whole entry with a copy
 * taken first.
 */
#include "terrainui/ChoiceDialog.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "codex/CodexIndex.h"
#include "core/StringUtil.h"
#include "terrain/DetailMap.h"
#include "terrain/DtexTag.h"
#include "toolkit/ColorButton.h"
#include "toolkit/ListWindow.h"
#include "toolkit/TextBox.h"

namespace {
// Below the colour row at y 16 and the description row at y 40.
constexpr int kListTop = 56;  // the list starts below the two fields
}  // namespace

ChoiceDialog::ChoiceDialog(const char* title) {
  setText(title);
  list = new ListWindow(0, kWinVisible | kWinEnabled | kWinThinBorder | kWinDarkBackground, this);
  list->itemActivated.connect(this, &ChoiceDialog::onListActivated);
  setContentSize(384, 248);
  centerInParent();
  // Called once the list exists so that it takes its place under the fields; onResized does
  // nothing while list is null.
  onResized();

  TextBox* colorLabel = CreateLabel(this, "Highlight Color:");
  colorLabel->moveTo(16, 16);
  colorButton = new ColorButton(this);
  colorButton->moveTo(16 + colorLabel->frameWidth() + 32, 16);
  TextBox* descriptionLabel = CreateLabel(this, "Description:");
  descriptionLabel->moveTo(16, 40);
  descriptionBox = new TextBox(kTextStringField, this);
  descriptionBox->setMaxLength(31);
  descriptionBox->setBounds(16 + descriptionLabel->frameWidth() + 32, 40, 250, descriptionBox->frameHeight());

  // Tab cycles colour, description, list and back to colour; the dialog's buttons follow the list.
  colorButton->setTabNext(descriptionBox);
  descriptionBox->setTabNext(list);
  list->setTabNext(colorButton);
  insertButtonsInTabOrder(list);
  list->setFocus();
}

void ChoiceDialog::onResized() {
  DialogWindow::onResized();
  if (!list) return;
  const Rect content = contentRect();
  list->setBounds(content.left, content.top + kListTop, content.right - content.left,
                  content.bottom - content.top - kListTop);
}

void ChoiceDialog::onListActivated(ListItem*) { dismiss(0); }

bool EditDetailMapEntry(DetailMapEntry* entry) {
  const DetailMapEntry before = *entry;
  uint8_t* color = entry->color;
  char* description = entry->description;
  ChoiceDialog* dialog = new ChoiceDialog("Edit Detail Texture Attributes");
  // The entry keeps three colour bytes, so the button gets full alpha and only three bytes come
  // back.
  const uint8_t colour[4] = {color[0], color[1], color[2], 255};
  dialog->colorButton->setColor(colour);
  dialog->descriptionBox->setContents(
      std::string(description, strnlen(description, sizeof entry->description)).c_str());

  ListWindow* list = dialog->list;
  // This row carries -1 and stays selected when no listed tag has the entry's id.
  ListItem* selected = list->addItem(nullptr, 0, kItemTextRow, reinterpret_cast<void*>(intptr_t(-1)), "<no tag>");
  std::vector<Tag*> tags;
  ListGroupTags(&tags, kDtexGroup);
  for (Tag* tag : tags) {
    TagHeader header{};
    GetTagHeader(tag, &header);
    const std::string name = TagHeaderName(header);
    ListItem* row = list->addItem(nullptr, 0, kItemTextRow, reinterpret_cast<void*>(uintptr_t(header.tagId)),
                                  name.c_str());
    if (header.tagId == entry->tagId) selected = row;
  }
  list->selectItem(selected, 0);
  // Scrolling to the selected row after sorting keeps it in view wherever the sort puts it.
  list->sort();
  list->updateScrollRange();
  list->scrollToItem(selected);

  const bool accepted = dialog->runModal(kModalKeysToWindow | kModalDim, nullptr) == 1;
  if (accepted && list->selectedItem()) {
    uint8_t chosen[4];
    dialog->colorButton->getColor(chosen);
    std::memcpy(color, chosen, 3);
    std::string text;
    dialog->descriptionBox->getContents(&text);
    // Zeroing first leaves no stale bytes after the new text, so the final memcmp sees only real
    // changes.
    std::memset(description, 0, sizeof entry->description);
    CopyStringLimited(description, text.c_str(), sizeof entry->description);
    entry->tagId = static_cast<uint32_t>(reinterpret_cast<intptr_t>(list->selectedItem()->userData));
  }
  dialog->close();
  return accepted && std::memcmp(entry, &before, sizeof before) != 0;
}
