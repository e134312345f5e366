// The window that shows one tag's name, id (its subgroup), group, size and
// location, and renames the tag or gives it a new id. It attaches itself to
// its tag under the 'info' reference key, so the archive browser raises an
// existing window instead of opening a second one.
#pragma once

#include <cstdint>

#include "codex/TagHeader.h"
#include "toolkit/Window.h"

struct Tag;
class TextBox;

class TagInfoWindow : public Window {
 public:
  // Client width; labels are 90 wide at x 4, fields start at x 102.
  static constexpr int kClientWidth = 400;
  static constexpr int kLabelWidth = 90;
  static constexpr int kFieldX = 102;

  // Builds the window for the tag, attaches it under 'info', titles it and
  // shows it at the next cascade position with the name field focused.
  explicit TagInfoWindow(Tag* tag);
  ~TagInfoWindow() override;

  // Moves the 'info' reference from the current tag to tag (null: none).
  void setTag(Tag* tag);
  Tag* tag() const { return tag_; }
  // True when the fields differ from header (see the .cpp for the rule).
  bool isChanged(const TagHeader& header) const;
  // "Tag Info: <name field>", with a star while isChanged(current header).
  void updateTitle();
  // Validates the fields and changes the tag; false after an error box.
  bool apply();

  TextBox* nameField() const { return nameField_; }
  TextBox* subgroupField() const { return subgroupField_; }
  // Fields of rows 3 to 5 (group, size, location), for inspection.
  TextBox* infoField(int row) const { return (row >= 0 && row < 3) ? infoFields_[row] : nullptr; }

  const char* className() const override { return "TagInfoWindow"; }
  int requestClose(CloseReason reason) override;
  int onKey(Event* event) override;

 private:
  TextBox* addRow(int row, const char* label, const char* text);

  Tag* tag_ = nullptr;
  TextBox* nameField_ = nullptr;
  TextBox* subgroupField_ = nullptr;
  TextBox* infoFields_[3] = {};
};
