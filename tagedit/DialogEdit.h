// DialogEdit: the editor of interface dialog tags ('bina'). On the left a
// list of the dialog's version, size and position, a few lines of help and
// one row per control; on the right a DialogView that draws the dialog to
// scale. Controls are selected in either, moved and resized with the mouse
// (Ctrl+drag moves, Shift+drag on an edge or corner resizes) or with
// Ctrl/Shift and the arrow keys, added under the mouse (Ctrl+A), deleted
// (Delete, Backspace in the list), reordered (Ctrl+'-', Ctrl+'=') and edited
// in the "Edit Control Data" dialog (Enter or a double click).
//
// Rectangles never turn inside out here: an edge stops at its opposite edge
// (width and height stay at least 0), and no edit carries a coordinate out
// of the 16-bit range the body stores. The last control cannot be deleted,
// since a dialog body holds at least one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tagdata/DialogData.h"
#include "tagedit/TagEdit.h"

class DialogView;
class ListWindow;
class SplitterWindow;
struct ListItem;

// User data of the rows that are not controls (controls have their index).
enum DialogListRowKind : int {
  kDialogRowInfo = -1,  // help lines and separators
  kDialogRowVersion = -2,
  kDialogRowSize = -3,
  kDialogRowPosition = -4,
};

// The parts of a control under the mouse (DialogEdit::hitPart).
enum DialogHitPart : int {
  kDialogPartNone = 0,
  kDialogPartMove = 1,
  kDialogPartLeft = 2,
  kDialogPartRight = 3,
  kDialogPartTop = 4,
  kDialogPartBottom = 5,
  kDialogPartTopLeft = 6,
  kDialogPartBottomRight = 7,
  kDialogPartBottomLeft = 8,
  kDialogPartTopRight = 9,
};

// What the text beside the selected control shows.
enum class DialogOverlay : int { kPosition = 1, kSize = 2 };

struct DialogListRow {
  int userData;
  std::string text;
};

class DialogEdit : public TagEdit {
 public:
  // The splitter with the list (pane 0, focused) and the view (pane 1),
  // each at least 200 wide, in a client area of 892 x 528.
  explicit DialogEdit(Tag* tag);

  // ---- queries ---------------------------------------------------------------------
  DialogData& data() { return data_; }
  const DialogData& data() const { return data_; }
  ListWindow* list() const { return list_; }
  DialogView* view() const { return view_; }
  SplitterWindow* splitter() const { return splitter_; }
  DialogOverlay overlayMode() const { return overlayMode_; }
  // Index of the control of the selected row, or -1.
  int selectedControl() const;

  // ---- the rows, parts and cursors (no window needed) ----------------------------------
  static std::vector<DialogListRow> ListRows(const DialogData& data);
  // "id | type name" with " | text:\"...\"" when the text is not empty.
  static std::string ControlRowText(const DialogControl& control);
  // The CursorShape of a part, hovering or dragging.
  static int PartCursor(int part, bool dragging);
  // The rectangle a drag of part by (dx, dy) makes from start.
  static Rect DraggedRect(const Rect& start, int part, int dx, int dy);
  // Index of the first control whose rectangle (edges included) holds the
  // dialog point, or -1.
  int controlAt(Point p) const;
  // The part of the first control holding the dialog point for the event
  // modifiers: 0 without Shift or Ctrl, 1 (move) with Ctrl, else the edge or
  // corner within 4 pixels.
  int hitPart(Point p, int modifiers) const;
  // The id a new control gets: the largest id + 1, at least 1.
  static int16_t NextControlId(const DialogData& data);

  // ---- list --------------------------------------------------------------------------
  // With rebuild the rows are made again and the selected row's user data is
  // selected again; always the view's scroll range is set, the list focused
  // and the editor redrawn.
  void refresh(int rebuild);
  void rebuildList();
  // Selects the first row with that user data and scrolls to it; -1 selects
  // the first help row. False when there is no such row.
  bool selectControlRow(int userData);

  // ---- commands ----------------------------------------------------------------------
  // A new 100 x 50 button centred on the dialog point, after the "Edit Control
  // Data" dialog accepted it.
  void addControlAt(Point p);
  // Swaps the selected control with the one before (up) or after it.
  void moveControl(bool up);
  // Removes the selected control; the last control stays (with a beep).
  void deleteSelectedControl();
  // Enter or a double click on a row: the control's dialog or the prompt of
  // the version, size or position.
  void onControlActivated(ListItem* item);
  // Edits control i in the dialog; true when it was accepted.
  bool editControl(size_t i);

  // ---- view input (dialog coordinates) ---------------------------------------------------
  // A mouse press in the view: selects the control under p and starts a
  // drag of its part; returns the part (0: no drag).
  int pressAt(Point p, int modifiers);
  void updateHoverCursor(Point p, int modifiers);
  void setDragCursor(int part);
  // Keys of the view; 1 when handled.
  int handleKey(Event* event, Point mouse);
  // Draws the dialog and its controls into the view's client area.
  void drawDialog();

  // ---- overridden operations -------------------------------------------------------------
  int handleEvent(Window* target, int type, Event* event) override;
  void onResized() override;
  // Drag steps of the view, in dialog coordinates.
  void onMouseDrag(Point start, Point current, CapturePhase phase) override;
  bool readBody(FILE* stream, TagHeader* header) override;
  bool writeBody(FILE* stream, TagHeader* header) override;

 private:
  void redraw() { invalidate(false); }
  void setOverlayMode(DialogOverlay mode);
  // Replaces control i's rectangle when it fits the body; true when it did.
  bool applyRect(size_t i, const Rect& r);
  void promptVersion();
  void promptPoint(int row);

  DialogOverlay overlayMode_ = DialogOverlay::kPosition;
  int32_t dragPart_ = 0;
  DialogData data_;
  Rect dragStartRect_ = {};
  int32_t dragged_ = -1;  // index of the dragged control
  SplitterWindow* splitter_ = nullptr;
  ListWindow* list_ = nullptr;
  DialogView* view_ = nullptr;
};
