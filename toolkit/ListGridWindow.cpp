/*
 * Hosts a list view and a grid view as children below a header strip, showing one at a time.
 * installed places each view under the header, makes the first one current and sized, syncs
 * visibility and rebuilds the tab ring. toggleView swaps the current view, the button text and
 * sizes, then emits viewChanged. onChildRemoved drops pointers to removed children so later calls
 * skip them.
 */
#include "toolkit/ListGridWindow.h"

#include "toolkit/Button.h"
#include "toolkit/Focus.h"
#include "toolkit/GridWindow.h"
#include "toolkit/ListWindow.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"

// ---- construction -------------------------------------------------------------------

ListGridWindow::ListGridWindow(uint32_t style, Window* parent) : Window(style, parent) {
  toggleButton_ = new Button(this, 0);
  toggleButton_->setText("Grid");
  toggleButton_->sizeToFit();
  // Each click toggles the view.
  toggleButton_->clickedId.connect(this, &ListGridWindow::onButton);
}

ListGridWindow::~ListGridWindow() = default;

// ---- views ----------------------------------------------------------------------------

void ListGridWindow::installed(Window* view, const char* buttonText) {
  view->moveTo(0, kHeaderHeight);
  // Only the first installed view becomes current and takes the button text; later ones stay
  // hidden until toggled.
  if (!currentViewWindow_) {
    currentViewWindow_ = view;
    view->setSize(frameWidth(), frameHeight() - kHeaderHeight);
    toggleButton_->setText(buttonText);
  }
  if (listViewWindow_) listViewWindow_->setVisible(currentViewWindow_ == listViewWindow_);
  if (gridViewWindow_) gridViewWindow_->setVisible(currentViewWindow_ == gridViewWindow_);
  view->setFocus();
  // Tab ring: button, then grid, then list, skipping missing views.
  Window* ring[3];
  int n = 0;
  ring[n++] = toggleButton_;
  if (gridViewWindow_) ring[n++] = gridViewWindow_;
  if (listViewWindow_) ring[n++] = listViewWindow_;
  SetTabOrderArray(ring, n);
}

void ListGridWindow::setListView(ListWindow* list) {
  if (!list) return;
  listViewWindow_ = list;
  installed(list, "Grid");
}

void ListGridWindow::setGridView(GridWindow* grid) {
  if (!grid) return;
  gridViewWindow_ = grid;
  installed(grid, "List");
}

void ListGridWindow::onButton(int) { toggleView(); }

void ListGridWindow::toggleView() {
  if (currentViewWindow_ == gridViewWindow_) {
    currentViewWindow_ = listViewWindow_;
    toggleButton_->setText("Grid");
    if (gridViewWindow_) gridViewWindow_->setVisible(false);
  } else {
    currentViewWindow_ = gridViewWindow_;
    toggleButton_->setText("List");
    if (listViewWindow_) listViewWindow_->setVisible(false);
  }
  // Current may be null when the other view was never installed or was removed.
  if (currentViewWindow_) {
    currentViewWindow_->setSize(frameWidth(), frameHeight() - kHeaderHeight);
    currentViewWindow_->setVisible(true);
    currentViewWindow_->setFocus();
  }
  // Also re-places the button at the right edge.
  onResized();
  viewChanged.emit();
}

// ---- overridden operations --------------------------------------------------------------

void ListGridWindow::onResized() {
  if (currentViewWindow_) currentViewWindow_->setSize(frameWidth(), frameHeight() - kHeaderHeight);
  // Right-aligned with 1 pixel spare: frame 400 and button 60 give x 339.
  if (toggleButton_) toggleButton_->moveTo(frameWidth() - toggleButton_->frameWidth() - 1, 3);
}

void ListGridWindow::drawBackground() {
  SkinPainter* skin = GetSkinPainter();
  // Nothing is painted without a skin or while rendering headless; only the header strip is drawn.
  if (!skin || IsHeadlessRendering()) return;
  beginDraw(1, false);
  const Rect header = {0, 0, clientWidth(), kHeaderHeight};
  skin->drawBackground(&header);
  skin->drawBorder(&header, kBorderBottom);
  EndDraw();
}

Window* ListGridWindow::onFocusGained(Window*, FocusCause) { return currentViewWindow_; }

void ListGridWindow::onChildRemoved(Window* child) {
  if (child == listViewWindow_) listViewWindow_ = nullptr;
  if (child == gridViewWindow_) gridViewWindow_ = nullptr;
  if (child == currentViewWindow_) currentViewWindow_ = nullptr;
  if (child == toggleButton_) toggleButton_ = nullptr;
  // Pointers are cleared before the base handling runs.
  Window::onChildRemoved(child);
}
