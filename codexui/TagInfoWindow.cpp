/*
 * Builds a fixed-size form of five label-and-field rows for one tag, of which only the name and
 * subgroup fields can be edited, and keeps the window's title in step with those edits. The window
 * holds one reference on its tag under kRefInfoWindow from construction to destruction, and setTag
 * moves that reference whenever the tag is replaced. apply checks the two editable fields and
 * calls ChangeTagInfo. requestClose offers to save when isChanged reports a difference from the
 * tag's current header.
 */
#include "codexui/TagInfoWindow.h"

#include <cstring>
#include <string>

#include "codex/CodexIndex.h"
#include "codex/Tag.h"
#include "codex/TagOperations.h"
#include "core/StringUtil.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/TextBox.h"
#include "toolkit/WindowSystem.h"
#include "toolkitdata/BitmapFont.h"

namespace {

// Not resizable, no zoom box.
constexpr uint32_t kInfoWindowStyle = kWinVisible | kWinEnabled | kWinTitleBar | kWinShadow | kWinThickBorder |
                                      kWinBackground | kWinDarkBackground | kWinCloseBox | kWinCollapseBox;

// Every row, and the client height, is derived from the line height of the window's font.
int RowHeight(const Window* w) { return BitmapFont::lineHeight(w->font()); }

}  // namespace

TagInfoWindow::TagInfoWindow(Tag* tag) : Window(kInfoWindowStyle, nullptr) {
  TagHeader header;
  // The header is zeroed first, so the fields start from zeros and an empty name rather than stack
  // garbage.
  std::memset(&header, 0, sizeof header);
  GetTagHeader(tag, &header);

  nameField_ = addRow(0, "Tag Name:", TagHeaderName(header).c_str());
  nameField_->setMaxLength(31);  // a tag name holds at most 31 characters
  // The tag id is shown as four characters; the length limit matches apply's rule that the
  // subgroup must be exactly 4 characters.
  subgroupField_ = addRow(1, "Tag Subgroup:", FourCCToText(header.tagId).c_str());
  subgroupField_->setMaxLength(4);
  infoFields_[0] = addRow(2, "Tag Group:", FourCCToText(header.group).c_str());
  infoFields_[0]->setMaxLength(4);
  char size[16];
  std::snprintf(size, sizeof size, "%d", static_cast<int>(header.size));
  infoFields_[1] = addRow(3, "Tag Size:", size);
  infoFields_[2] = addRow(4, "Tag Location:", tag ? TagLocationName(tag) : "unknown");
  // Group, size and location are display-only. The tab order below cycles between the two editable
  // fields alone.
  for (TextBox* box : infoFields_) box->setEnabled(false);

  const int h = RowHeight(this);
  // With a line height of 12: 4 + 4 * 16 + 12 + 4 = 84, which is the fifth row's top (68) plus its
  // height plus a 4-pixel margin.
  setClientSize(kClientWidth, 4 + 4 * (h + 4) + h + 4);
  nameField_->setTabNext(subgroupField_);
  subgroupField_->setTabNext(nameField_);
  // Each edit retitles the window, so the change star appears and disappears as the user types.
  nameField_->changed.connect(this, &TagInfoWindow::updateTitle);
  subgroupField_->changed.connect(this, &TagInfoWindow::updateTitle);

  // setTag must come before updateTitle, which reads the header of tag_.
  setTag(tag);
  updateTitle();
  moveToPoint(NextCascadePosition());
  nameField_->setFocus();
}

// Releases the window's reference on its tag.
TagInfoWindow::~TagInfoWindow() { setTag(nullptr); }

TextBox* TagInfoWindow::addRow(int row, const char* label, const char* text) {
  const int h = RowHeight(this);
  // Rows are spaced by the line height plus 4; with h = 12, row 2 starts at y 36.
  const int y = 4 + row * (h + 4);
  TextBox* caption = CreateLabel(this, label);
  caption->setAlignment(TextAlign::Right);
  caption->setBounds(4, y, kLabelWidth, h);
  TextBox* field = new TextBox(kTextStringField, this);
  field->addFlags(kWinDarkBackground);
  // The field runs from x 102 for 294 pixels, to x 396, leaving a 4-pixel right margin in the
  // 400-wide client.
  field->setBounds(kFieldX, y, kClientWidth - 106, h);
  field->setContents(text);
  return field;
}

void TagInfoWindow::setTag(Tag* tag) {
  // Passing the same tag again neither releases nor re-adds the reference.
  if (tag == tag_) return;
  if (tag_) ReleaseTagReference(tag_, kRefInfoWindow, this);
  tag_ = nullptr;
  if (tag) {
    tag_ = tag;
    AddTagReference(tag, kRefInfoWindow, this);
  }
}

// Changed when the name field holds a text other than the header's name (in
// the first 32 characters); else, when the subgroup field holds a code other
// than the header's id. Empty fields never count as a change.
bool TagInfoWindow::isChanged(const TagHeader& header) const {
  const std::string name = FieldText(nameField_);
  if (!name.empty() && std::strncmp(name.c_str(), TagHeaderName(header).c_str(), 32) != 0) return true;
  const std::string subgroup = FieldText(subgroupField_);
  return !subgroup.empty() && ParseFourCC(subgroup) != header.tagId;
}

void TagInfoWindow::updateTitle() {
  TagHeader header;
  std::memset(&header, 0, sizeof header);
  GetTagHeader(tag_, &header);
  const std::string name = FieldText(nameField_);
  if (isChanged(header)) setTextF("Tag Info: %s*", name.c_str());
  else setTextF("Tag Info: %s", name.c_str());
}

bool TagInfoWindow::apply() {
  if (!tag_) return false;
  TagHeader header;
  GetTagHeader(tag_, &header);
  // The window's own reference counts as one, so any other holder of the tag blocks the change.
  if (TagReferenceCount(tag_) > 1) {
    ShowErrorBox("Tag information for '%s' could not be updated because the tag is still in use.",
                 TagHeaderName(header).c_str());
    return false;
  }
  const std::string subgroup = FieldText(subgroupField_);
  if (subgroup.size() != 4) {
    ShowErrorBox("The subgroup id must be exactly 4 characters long.");
    return false;
  }
  const std::string name = FieldText(nameField_);
  if (name.empty()) {
    ShowErrorBox("The name field must not be empty.");
    return false;
  }
  const uint32_t newId = ParseFourCC(subgroup);
  // A clash is checked only when the id changes. A found tag blocks the change only if it has a
  // local file.
  if (newId != header.tagId) {
    Tag* other = FindTag(header.group, newId);
    if (other && TagHasLocalFile(other)) {
      ShowErrorBox("A tag with the specified group and subgroup combination already exists in the local folder.");
      return false;
    }
  }
  Tag* result = ChangeTagInfo(tag_, newId, name.c_str());
  if (!result) {
    ShowErrorBox("The tag information could not be changed because of an error.");
    return false;
  }
  // ChangeTagInfo returns the tag to follow from now on, and the window's reference moves to it.
  setTag(result);
  updateTitle();
  return true;
}

// Returns 1 to let the window close and 0 to keep it open. Answer 0 (Save) closes only if apply
// succeeds, 1 (Discard) closes, and anything else (Cancel) keeps the window open.
int TagInfoWindow::requestClose(CloseReason /*reason*/) {
  TagHeader header;
  std::memset(&header, 0, sizeof header);
  GetTagHeader(tag_, &header);
  if (!tag_ || !isChanged(header)) return 1;
  const int answer = ShowMessageBox("Save?", "Do you wish to save your changes to the tag?", "Save", "Discard",
                                    "Cancel", static_cast<const char*>(nullptr));
  if (answer == 1) return 1;
  if (answer == 0) return apply() ? 1 : 0;
  return 0;
}

int TagInfoWindow::onKey(Event* event) {
  // Ctrl+S is consumed even when apply fails and shows an error.
  if (event->isPress() && event->ctrl() && event->keyCode() == 'S') {
    apply();
    return 1;
  }
  return 0;
}
