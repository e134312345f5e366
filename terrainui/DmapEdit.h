// DmapEdit: the viewer of detail maps ('dmap' tags). It lists, one line per
// used slot, the 'dtex' tag each slot names and that tag's name, so that a
// user sees which detail textures a map needs and whether they exist. It
// never changes or saves its tag; painting happens in the mesh editor.
#pragma once

#include "tagedit/TagEdit.h"

class TextBox;

class DmapEdit : public TagEdit {
 public:
  // A selectable, read-only text box; the frame is 500 x 500.
  explicit DmapEdit(Tag* tag);

  TextBox* textBox() const { return textBox_; }
  const char* className() const override { return "DmapEdit"; }
  // The text box fills the client area.
  void onResized() override;
  // Decodes the map and appends "<id> - <name>\n" for every slot whose tag
  // id is not kNoTagId ("<not found>" for a tag not indexed); false when the
  // body does not decode.
  bool readBody(FILE* stream, TagHeader* header) override;
  // A viewer: writes nothing, touches no file, succeeds.
  OpResult save() override { return OpResult::Done(); }

 private:
  TextBox* textBox_ = nullptr;
};
