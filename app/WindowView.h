// The Window Spy: a debugging window listing the toolkit's whole window tree
// with each window's text, class name and address. F5 fills it anew.
#pragma once

#include <cstddef>
#include <vector>

#include "toolkit/Window.h"

struct ListItem;
class ListWindow;

// The record of one list row; the columns read its character fields.
struct WindowRow {
  char text[32];       // the window's text, or "(unnamed)"
  char className[32];
  char address[24];    // "0x..." of the window, every bit of the pointer
  Window* window;      // not owned
};

class WindowView : public Window {
 public:
  static constexpr const char* kTitle = "Window Spy";
  static constexpr const char* kPlacementKey = "WindowSpyPlacement";

  WindowView();
  ~WindowView() override;
  const char* className() const override { return "WindowView"; }
  void onClose() override;
  void onResized() override;
  int onKey(Event* event) override;

  // Lists the tree from the root window as it is now.
  void refresh();

  ListWindow* list = nullptr;
  std::vector<WindowRow*> rows;

 private:
  void addRows(Window* window, ListItem* parent);
  void freeRows();
  // Wide enough for the address of any window in this build.
  int addressColumnWidth() const;
};

// Raises the open spy, or opens a new one filled with the current tree.
WindowView* OpenWindowSpy();
