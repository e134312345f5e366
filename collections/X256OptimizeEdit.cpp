/*
 * Builds five stacked buttons, 200 pixels wide, whose ids are the command values, and runs the
 * chosen whole-collection operation in onButton. While allowed_ is zero every command is refused
 * with a message. Otherwise changed is emitted only when the operation reports more than zero
 * items handled, and any result text is then shown in a message box.
 */
#include "collections/X256OptimizeEdit.h"

#include <string>

#include "collectiondata/CollectionOptimize.h"
#include "core/StringUtil.h"
#include "images/Collection.h"
#include "toolkit/Button.h"
#include "toolkit/Focus.h"
#include "toolkit/MessageBoxWindow.h"

namespace {

const char* const kButtonTexts[5] = {"Delete Unused Bitmaps", "Merge Identical Bitmaps", "Crop All Bitmaps",
                                     "Auto Rename Bitmaps", "Get Runtime Size"};

void Report(const char* title, const std::string& text) {
  ShowMessageBox(title, text.c_str(), "OK", static_cast<const char*>(nullptr));
}

}  // namespace

X256OptimizeEdit::X256OptimizeEdit(Collection* collection, uint32_t windowFlags, Window* parent)
    : Window(windowFlags, parent), collection_(collection) {
  int y = 12;
  // The loop index is the button id, the index into kButtonTexts and the matching
  // X256OptimizeCommand value.
  for (int id = 0; id < 5; ++id) {
    Button* button = new Button(this, id);
    button->moveTo(12, y);
    button->setText(kButtonTexts[id]);
    button->sizeToFit();
    button->setWidth(200);
    y += button->frameHeight() + 6;
    button->clickedId.connect(this, &X256OptimizeEdit::onButton);
    buttons_.push_back(button);
  }
  std::vector<Window*> ring(buttons_.begin(), buttons_.end());
  SetTabOrderArray(ring.data(), static_cast<int>(ring.size()));
}

void X256OptimizeEdit::onButton(int id) {
  if (!allowed_) {
    Report("", "Please close all bitmap, sequence and sequence edit windows before performing optimizations.");
    return;
  }
  // The pages are rebuilt before the report's modal loop draws anything,
  // so no view is left pointing at a deleted bitmap.
  bool didChange = false;
  const char* title = "";
  std::string text;
  switch (id) {
    case kOptimizeDeleteUnused: {
      const int deleted = DeleteUnusedBitmaps(collection_);
      text = DeleteUnusedReport(deleted);
      didChange = deleted > 0;
      break;
    }
    case kOptimizeMergeIdentical: {
      const int merged = MergeIdenticalBitmaps(collection_);
      text = MergeReport(merged);
      didChange = merged > 0;
      break;
    }
    case kOptimizeCropAll: {
      const CropAllResult result = CropAllBitmaps(collection_);
      text = CropAllReport(result);
      didChange = result.cropped > 0;
      break;
    }
    case kOptimizeAutoRename: {
      const int renamed = AutoRenameBitmaps(collection_);
      // Auto rename reports only when something was renamed; with zero, text stays empty and no
      // box is shown.
      if (renamed > 0) {
        title = "Rename operation";
        text = FormatString("%d Bitmaps Renamed.", renamed);
      }
      didChange = renamed > 0;
      break;
    }
    // The runtime size only reads the collection, so it emits no change and returns after its
    // report.
    case kOptimizeRuntimeSize:
      Report("Information", RuntimeSizeReport(ComputeRuntimeSize(*collection_)));
      return;
    default:
      return;
  }
  if (didChange) changed.emit();
  if (!text.empty()) Report(title, text);
}
