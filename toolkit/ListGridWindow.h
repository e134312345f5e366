// ListGridWindow: shows the same items either as a list or as a grid, one
// at a time, below a 32-pixel header strip whose button switches between
// them ("Grid" while the list shows, "List" while the grid shows). The owner
// creates both views as children, installs them and keeps their selections
// in step on viewChanged.
#pragma once

#include "core/Signal.h"
#include "toolkit/Window.h"

class Button;
class GridWindow;
class ListWindow;

class ListGridWindow : public Window {
 public:
  // ---- construction ---------------------------------------------------------
  ListGridWindow(uint32_t style, Window* parent);
  ~ListGridWindow() override;

  // ---- views ------------------------------------------------------------------------
  // The first view installed is shown first; each rebuilds the tab ring.
  void setListView(ListWindow* list);
  void setGridView(GridWindow* grid);
  Window* currentView() const { return currentViewWindow_; }
  Button* toggleButton() const { return toggleButton_; }
  // Height of the header strip above the views.
  static constexpr int kHeaderHeight = 32;

  // ---- signals ------------------------------------------------------------------------
  // After every switch.
  Signal<> viewChanged;

  // ---- overridden operations -----------------------------------------------------------
  const char* className() const override { return "ListGridWindow"; }
  void onResized() override;
  void drawBackground() override;
  Window* onFocusGained(Window* oldFocus, FocusCause how) override;
  // A view closed by someone else is forgotten.
  void onChildRemoved(Window* child) override;

  // ---- new virtual operations ------------------------------------------------------------
  // Shows the other view; also what the button does.
  virtual void toggleView();

 private:
  void onButton(int id);
  void installed(Window* view, const char* buttonText);

  Button* toggleButton_ = nullptr;
  ListWindow* listViewWindow_ = nullptr;
  GridWindow* gridViewWindow_ = nullptr;
  Window* currentViewWindow_ = nullptr;
};
