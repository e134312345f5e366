// X256BitmapBrowser: a bitmap page of the collection editor. Kind 0 lists
// the colour bitmaps ("Bitmaps"), kind 1 the shadow bitmaps ("Shadows",
// grey-bitmap flag set), both in collection order, either as a table (the
// view shown first) or as a zoomable grid of pictures. From it the user
// opens bitmap windows, drags bitmaps onto sequence frames, reorders them
// by dragging table rows and runs the commands of its context menu: the
// ones inside the collection here, the file commands in
// X256BitmapFileCommands.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Signal.h"
#include "toolkit/ListGridWindow.h"

class BitmapWindow;
class Collection;
class DiskFile;
class DiskFileArray;
class GridWindow;
class ListWindow;
class TextBox;
class X256Edit;
struct Bitmap;
struct ListItem;

// One row of the table view; the columns read its character fields in order.
struct BitmapRow {
  char name[64];
  char bits[7];
  char format[4];
  char dimensions[37];
  ListItem* item;
  Bitmap* bitmap;
};

// Context-menu ids.
enum X256BitmapCommand : int {
  kBitmapRename = 0,
  kBitmapExportSelected = 1,
  kBitmapExportAll = 2,
  kBitmapExportPlateSelected = 3,
  kBitmapExportPlateAll = 4,
  kBitmapExportAlphaPlateSelected = 5,
  kBitmapExportAlphaPlateAll = 6,
  kBitmapExportAlphaSelected = 7,
  kBitmapExportAlphaAll = 8,
  kBitmapReplaceSelected = 9,
  kBitmapReplaceAll = 10,
  kBitmapReplaceAlphaSelected = 11,
  kBitmapReplaceAlphaAll = 12,
  kBitmapReplaceFromPlateSelected = 13,
  kBitmapReplaceFromPlateAll = 14,
  kBitmapReplaceAlphaFromPlateSelected = 15,
  kBitmapReplaceAlphaFromPlateAll = 16,
  kBitmapDeleteSelected = 17,
  kBitmapDeleteAll = 18,
  kBitmapRemoveAlphaSelected = 19,
  kBitmapRemoveAlphaAll = 20,
  kBitmapToRleSelected = 21,
  kBitmapToRawSelected = 22,
  kBitmapToRleAll = 23,
  kBitmapToRawAll = 24,
  kBitmapCropSelected = 25,
  kBitmapCropAll = 26,
  kBitmapUncropSelected = 27,
  kBitmapUncropAll = 28,
  kBitmapAddFromFiles = 29,
  kBitmapAddFromPlate = 30,
};

// The "Bits" column text of a bitmap ("8+OL", "16+OL", "16 bit", "8 bit", "32 bit").
const char* BitmapDepthText(const Bitmap& bitmap);
// The count label, "%3d %s%s:".
std::string BitmapCountText(int count, int kind);
// Gives every bitmap of the list the RLE (toRle) or raw encoding, keeping
// its pixels; the number of bitmaps that changed.
int ConvertBitmapEncoding(const std::vector<Bitmap*>& list, bool toRle);
// The uncrop size typed in the prompt: decimal with an optional sign and
// leading digits (0 without any); valid from 1 to 4096.
int ParseUncropSize(const std::string& text);

class X256BitmapBrowser : public ListGridWindow {
 public:
  X256BitmapBrowser(X256Edit* editor, uint32_t style, int kind, Window* parent);
  ~X256BitmapBrowser() override;

  // ---- content ---------------------------------------------------------------------
  // Both views from the collection (the selection is lost).
  void rebuild();
  // rebuild keeping both scroll positions, then changed.
  void refreshAfterChange();
  // Recolours the labels of used and unused bitmaps.
  void updateUsedMarks();
  int kind() const { return kind_; }
  Collection* collection() const { return collection_; }
  const std::vector<BitmapRow*>& rows() const { return rows_; }
  ListWindow* table() const { return table_; }
  GridWindow* grid() const { return grid_; }
  // The selection of the current view, in display order.
  void getSelectedBitmaps(std::vector<Bitmap*>* out) const;
  std::vector<Bitmap*> allBitmaps() const;

  // ---- bitmap windows --------------------------------------------------------------
  void openBitmapWindow(Bitmap* bitmap);
  bool hasOpenWindows() const { return !openWindows_.empty(); }
  const std::vector<BitmapWindow*>& openWindows() const { return openWindows_; }
  void closeOpenWindows();
  // The open-window rule: false (after the "currently open" error naming the
  // first such bitmap) when a bitmap of the list is shown in an open window.
  bool checkNotOpen(const std::vector<Bitmap*>& list, const char* verb);

  // ---- commands inside the collection ------------------------------------------------
  void runCommand(int id);
  void renameSelected();
  void deleteBitmaps(const std::vector<Bitmap*>& list, const char* wording);
  void cropBitmaps(const std::vector<Bitmap*>& list, const char* wording);
  void uncropBitmaps(const std::vector<Bitmap*>& list);
  void removeAlpha(const std::vector<Bitmap*>& list);
  void changeEncoding(const std::vector<Bitmap*>& list, bool toRle);
  void deleteSelected();

  // ---- file commands (X256BitmapFileCommands.cpp) --------------------------------------
  void exportBitmaps(const std::vector<Bitmap*>& list, int alpha);
  void exportPlate(const std::vector<Bitmap*>& list, int alpha);
  void replaceBitmaps(const std::vector<Bitmap*>& list, int alpha);
  void replaceFromPlate(const std::vector<Bitmap*>& list);
  void replaceAlphaFromPlate(const std::vector<Bitmap*>& list);
  void addFromFiles();
  void addFromPlate();

  // ---- signals ------------------------------------------------------------------------
  Signal<> changed;
  Signal<> openWindowsChanged;

  const char* className() const override { return "X256BitmapBrowser"; }
  void onResized() override;

 private:
  static void DrawGridItem(Window* owner, Rect* inner, void* userData);
  static void BeginGridDrag(Window* owner, GridWindow* grid, int index);
  static void ActivateGridItem(Window* owner, void* userData);
  static void DeleteGridSelection(Window* owner);
  void onViewChanged();
  void syncGridSelection();
  void onRowActivated(ListItem* item);
  void onRowMoved(ListItem* item, int row);
  void onContextClick(Point screen);
  void onBitmapWindowClosed(BitmapWindow* window);
  bool isShadow(const Bitmap& bitmap) const;
  int rowOf(const Bitmap* bitmap) const;
  void selectRow(int row);
  // A file pairing's per-bitmap steps (X256BitmapFileCommands.cpp).
  bool replaceBitmapFromFile(Bitmap* bitmap, DiskFile* file);
  bool addShadowFromImage(Bitmap* bitmap, DiskFile* file);
  bool replaceAlphaFromFile(Bitmap* bitmap, DiskFile* file);

  int32_t kind_ = 0;
  TextBox* countLabel_ = nullptr;
  X256Edit* editor_ = nullptr;
  Collection* collection_ = nullptr;
  std::vector<BitmapWindow*> openWindows_;
  std::vector<BitmapRow*> rows_;
  ListWindow* table_ = nullptr;
  GridWindow* grid_ = nullptr;
};
