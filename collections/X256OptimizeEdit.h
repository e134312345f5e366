// X256OptimizeEdit: the "Optimize" page of the collection editor: five
// buttons that clean up the whole collection (see CollectionOptimize.h) and
// report the result. The editor forbids them while a bitmap window,
// sequence editor or frame editor is open, since those hold pointers to
// bitmaps the commands may free.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Signal.h"
#include "toolkit/Window.h"

class Button;
class Collection;

// Button ids, in button order.
enum X256OptimizeCommand : int {
  kOptimizeDeleteUnused = 0,
  kOptimizeMergeIdentical = 1,
  kOptimizeCropAll = 2,
  kOptimizeAutoRename = 3,
  kOptimizeRuntimeSize = 4,
};

class X256OptimizeEdit : public Window {
 public:
  X256OptimizeEdit(Collection* collection, uint32_t windowFlags, Window* parent);

  void setAllowed(int allowed) { allowed_ = allowed; }
  int allowed() const { return allowed_; }
  Button* button(int id) const { return buttons_[static_cast<size_t>(id)]; }
  // Runs a command as its button does.
  void onButton(int id);

  // A command changed the collection.
  Signal<> changed;

  const char* className() const override { return "X256OptimizeEdit"; }

 private:
  Collection* collection_ = nullptr;
  std::vector<Button*> buttons_;
  int32_t allowed_ = 1;
};
