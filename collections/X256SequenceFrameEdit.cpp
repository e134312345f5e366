/*
 * Runs the window that edits one cell of a sequence: a frame view, a side panel of marker check
 * boxes, background swatches and a zoom combo, and a bottom bar of sequence, frame and view combos
 * with previous, animate and next buttons. The window holds the current sequence, frame and view
 * indices plus a reference cell. Every change of cell through setFrame, setView or switchSequence
 * first reads the registration point's screen position, makes the old cell the reference, changes
 * the index, asks the view to keep the registration point where it was, and refreshes the title
 * and combos. Animation is driven by onFrame, which derives the frame from elapsed time and passes
 * it to setFrame.
 */
#include "collections/X256SequenceFrameEdit.h"

#include <algorithm>

#include "collections/SequenceDrop.h"
#include "collections/SequenceEditorHost.h"
#include "collections/X256SequenceEdit.h"
#include "collections/X256SequenceFrameView.h"
#include "core/StringUtil.h"
#include "images/Collection.h"
#include "platform/Platform.h"
#include "toolkit/Button.h"
#include "toolkit/ComboBox.h"
#include "toolkit/Event.h"
#include "toolkit/Focus.h"
#include "toolkit/ListItem.h"
#include "toolkit/Render.h"
#include "toolkit/ScrollableWindow.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/TextBox.h"

namespace {

// Must stay in the order of the enum below: box i gets text i, and each kShow* value indexes both
// arrays.
const char* const kShowBoxTexts[7] = {"Show Reg Point", "Show Key Point", "Show Selection Box", "Show Origin",
                                      "Show Bitmap",    "Show Shadow",    "Show Contrail"};
// kShowBitmap also marks where onResized opens a gap that starts the second group of boxes.
enum { kShowRegPoint, kShowKeyPoint, kShowSelectionBox, kShowOrigin, kShowBitmap, kShowShadow, kShowContrail };
// The combo items carry these percents as user data; setZoomPercent clamps to 50..500 in any case.
constexpr int kZoomPercents[6] = {50, 100, 200, 300, 400, 500};

// Combo items hold ints as void* user data; going through intptr_t keeps the value intact in both
// directions.
void* AsUserData(int v) { return reinterpret_cast<void*>(static_cast<intptr_t>(v)); }
int FromUserData(void* p) { return static_cast<int>(reinterpret_cast<intptr_t>(p)); }

// Zero when there is no skin painter, so sizing and layout still work without a skin.
int SkinBorder() {
  SkinPainter* skin = GetSkinPainter();
  return skin ? skin->borderWidth() : 0;
}

int SkinScrollBar() { return ScrollableWindow::barThickness(); }

}  // namespace

// For example name "walk", frame 3 gives "walk (Frame 3 @ …)", the part after @ being
// SequenceViewTitle's text for the view.
std::string FrameEditTitle(const char* name, int frame, int view, int views) {
  return FormatString("%s (Frame %d @ %s)", name, frame, SequenceViewTitle(view, views).c_str());
}

// Example: 2.5 s is 75 ticks; with ticksPerFrame 10 and startFrame 2 the result is 75 / 10 + 2 =
// 9. A ticksPerFrame of 0 counts as 1, so there is no division by zero. The result is not wrapped
// here; setFrame wraps it into the frame count.
uint32_t AnimationFrame(double elapsedSeconds, uint32_t ticksPerFrame, uint32_t startFrame) {
  const auto ticks = static_cast<uint32_t>(elapsedSeconds * 30.0);
  return ticks / std::max<uint32_t>(ticksPerFrame, 1) + startFrame;
}

// ---- background swatches ------------------------------------------------------------------

BackgroundPicker::BackgroundPicker(int value, X256SequenceFrameView* view, Window* parent)
    : Window(kWinVisible | kWinEnabled | kWinThickBorder, parent), value_(value), frameView_(view) {
  // The swatch is 24 x 24; onResized spaces the swatches 27 apart.
  setClientSize(24, 24);
}

void BackgroundPicker::draw() {
  if (IsHeadlessRendering()) return;
  beginDraw(1, false);
  FillFrameViewBackground(localClientRect(), value_);
  EndDraw();
}

// Releases are ignored. The press sets the view's background and repaints it; no change signal is
// sent, since nothing in the sequence changes.
void BackgroundPicker::onMouseButton(Event* event) {
  if (!event->buttonPressed()) return;
  frameView_->background = value_;
  frameView_->invalidate(false);
}

// ---- the window ----------------------------------------------------------------------------

X256SequenceFrameEdit::X256SequenceFrameEdit(SequenceEditorHost* editor, Sequence* sequence, int view, int frame)
    : Window(kWinEditorStyle, nullptr),
      editor_(editor),
      collection_(editor->collection()),
      sequence_(sequence),
      viewIndex_(view),
      frameIndex_(frame),
      referenceSequence_(sequence),
      referenceView_(view),
      referenceFrame_(frame) {
  // Created first because the background pickers and onViewToggle both need the view.
  frameView_ = new X256SequenceFrameView(editor, this, this);
  for (int i = 0; i < 7; ++i) {
    showBoxes_[i] = new CheckBox(this, 0);
    showBoxes_[i]->setText(kShowBoxTexts[i]);
    showBoxes_[i]->sizeToFit();
    // Every box starts checked; contrail and origin are then cleared, and onViewToggle copies the
    // resulting states into the view.
    showBoxes_[i]->setState(1, 1);
    showBoxes_[i]->clicked.connect(this, &X256SequenceFrameEdit::onViewToggle);
  }
  showBoxes_[kShowContrail]->setState(0, 0);
  showBoxes_[kShowOrigin]->setState(0, 0);
  onViewToggle();

  backgroundLabel_ = CreateLabel(this, "Background:");
  // Picker values 1 to 3; FillFrameViewBackground draws 1 and 2 from the skin, and 3 falls to its
  // plain white fill.
  for (int i = 0; i < 3; ++i) backgroundPickers_[i] = new BackgroundPicker(i + 1, frameView_, this);
  zoomLabel_ = CreateLabel(this, "Zoom:");
  zoomCombo_ = new ComboBox(this, 0);
  for (int percent : kZoomPercents) zoomCombo_->addItem(AsUserData(percent), FormatString("%d%%", percent).c_str(), 0);
  zoomCombo_->setWidth(115);
  zoomCombo_->setVisibleRows(6, 0);
  // Selected before selectionChanged is connected, so this selection cannot reach setZoomPercent.
  zoomCombo_->selectByUserData(AsUserData(100));
  zoomCombo_->selectionChanged.connect(this, &X256SequenceFrameEdit::onZoomChosen);

  sequenceCombo_ = new ComboBox(this, 1);
  sequenceCombo_->selectionChanged.connect(this, &X256SequenceFrameEdit::onSequenceChosen);
  frameCombo_ = new ComboBox(this, 0);
  frameCombo_->setWidth(86);
  frameCombo_->selectionChanged.connect(this, &X256SequenceFrameEdit::onFrameChosen);
  viewCombo_ = new ComboBox(this, 0);
  viewCombo_->setWidth(56);
  viewCombo_->selectionChanged.connect(this, &X256SequenceFrameEdit::onViewChosen);

  previousButton_ = new Button(this, 0);
  previousButton_->setText("<");
  previousButton_->setSize(40, 22);
  previousButton_->clicked.connect(this, &X256SequenceFrameEdit::onPrevious);
  nextButton_ = new Button(this, 0);
  nextButton_->setText(">");
  nextButton_->setSize(40, 22);
  nextButton_->clicked.connect(this, &X256SequenceFrameEdit::onNext);
  animateButton_ = new Button(this, 0);
  animateButton_->setText("Animate");
  animateButton_->setSize(69, 22);
  animateButton_->clicked.connect(this, &X256SequenceFrameEdit::toggleAnimation);

  // The list of windows ends with a null pointer.
  SetTabOrder(frameView_, sequenceCombo_, frameCombo_, viewCombo_, showBoxes_[0], showBoxes_[1], showBoxes_[2],
              showBoxes_[3], showBoxes_[4], showBoxes_[5], showBoxes_[6], zoomCombo_, previousButton_, animateButton_,
              nextButton_, static_cast<Window*>(nullptr));
  // The sequence combo is filled first; refreshTitleAndLists then fills the frame and view combos
  // and sets the title.
  refreshSequenceList();
  refreshTitleAndLists();

  // Large enough for the largest bitmap of the sequence.
  int w = kFrameViewMinimum, h = kFrameViewMinimum;
  // Every cell with a bitmap widens the client, so the view fits the largest one and is never
  // below kFrameViewMinimum; the panel width, bar height, border and scroll bar are added on top.
  for (const SequenceGridCell& c : SequenceCellOrder(*sequence, true))
    if (const Bitmap* b = sequence->cellBitmap(static_cast<uint32_t>(c.row), static_cast<uint32_t>(c.column))) {
      w = std::max<int>(w, b->width);
      h = std::max<int>(h, b->height);
    }
  const int extra = SkinBorder() + SkinScrollBar();
  setClientSize(w + kFramePanelWidth + extra, h + kFrameBarHeight + extra);
  // Clamped and centred once the size is final; relayout(true) then recentres the view's scroll
  // area for that size.
  clampToDesktop();
  centerInParent();
  frameView_->relayout(true);
  bringToFront();
  setVisible(true);
  frameView_->setFocus();
}

// Sent from the destructor so listeners can drop their pointers to this window.
X256SequenceFrameEdit::~X256SequenceFrameEdit() { closing.emit(this); }

// Indexed as (frame, view), in that order.
FrameCell& X256SequenceFrameEdit::currentCell() const {
  return sequence_->cell(static_cast<uint32_t>(frameIndex_), static_cast<uint32_t>(viewIndex_));
}

const FrameCell& X256SequenceFrameEdit::referenceCell() const {
  // The reference may have been shrunk away or changed since, so bounds are checked on each call;
  // the fallback is the current cell, which draw() treats as no contrail while the bitmap is
  // shown.
  if (referenceSequence_ && referenceFrame_ >= 0 && referenceView_ >= 0 &&
      referenceFrame_ < referenceSequence_->frameCount() && referenceView_ < referenceSequence_->viewCount())
    return referenceSequence_->cell(static_cast<uint32_t>(referenceFrame_), static_cast<uint32_t>(referenceView_));
  return currentCell();
}

// Called just before each index change, so the reference is always the cell shown last.
void X256SequenceFrameEdit::keepReference() {
  referenceSequence_ = sequence_;
  referenceView_ = viewIndex_;
  referenceFrame_ = frameIndex_;
}

void X256SequenceFrameEdit::emitChanged() { changed.emit(sequence_); }

void X256SequenceFrameEdit::setFrame(int frame) {
  // Wraps the index: with 8 frames, -1 becomes 7 and 8 becomes 0, which makes previous, next and
  // the animation cycle. max(..., 1) avoids a modulo by zero on an empty sequence. An unchanged
  // index returns before the reference is touched.
  const int f = PositiveModulo(frame, std::max<int>(sequence_->frameCount(), 1));
  if (f == frameIndex_) return;
  // Read before the index changes, because regPointPosition lays out the current cell;
  // keepRegPoint then pans so the new cell's registration point lands on the same spot.
  const Point earlier = frameView_->regPointPosition();
  keepReference();
  frameIndex_ = f;
  frameView_->keepRegPoint(earlier);
  // Keeps the frame combo in step even while it is open, which refreshTitleAndLists skips; should
  // this re-enter through onFrameChosen, the equal index returns at once.
  frameCombo_->selectByUserData(AsUserData(f));
  refreshTitleAndLists();
  invalidate(false);
}

void X256SequenceFrameEdit::setView(int view) {
  // Same wrapping as setFrame; the view combo is reselected only by refreshTitleAndLists, so an
  // open view combo keeps its old selection.
  const int v = PositiveModulo(view, std::max<int>(sequence_->viewCount(), 1));
  if (v == viewIndex_) return;
  const Point earlier = frameView_->regPointPosition();
  keepReference();
  viewIndex_ = v;
  frameView_->keepRegPoint(earlier);
  refreshTitleAndLists();
  invalidate(false);
}

void X256SequenceFrameEdit::switchSequence(int index) {
  Sequence* next = index >= 0 ? collection_->sequence(static_cast<uint32_t>(index)) : nullptr;
  // A sequence without frames or views has no cell to show.
  if (next == nullptr || next->frameCount() == 0 || next->viewCount() == 0) {
    // Puts the combo back on the current sequence's entry after a refused choice.
    sequenceCombo_->selectByUserData(AsUserData(collection_->indexOfSequence(sequence_)));
    return;
  }
  if (next == sequence_) return;
  const Point earlier = frameView_->regPointPosition();
  keepReference();
  sequence_ = next;
  // Indices are lowered to the last valid one: view 5 in a 4-view sequence becomes 3. Both counts
  // are above zero here, so the result is never negative.
  viewIndex_ = std::min<int>(viewIndex_, next->viewCount() - 1);
  frameIndex_ = std::min<int>(frameIndex_, next->frameCount() - 1);
  frameView_->keepRegPoint(earlier);
  refreshTitleAndLists();
  invalidate(false);
  // Sent after the switch, so listeners already see the new sequence().
  sequenceSwitched.emit(this);
}

// Rebuilds the combo from the collection. When the reference sequence is no longer among the
// collection's sequences, the current cell becomes the reference.
void X256SequenceFrameEdit::refreshSequenceList() {
  sequenceCombo_->clear();
  bool referenceKept = false;
  for (uint32_t i = 0; i < collection_->sequenceCount(); ++i) {
    Sequence* s = collection_->sequence(i);
    sequenceCombo_->addItem(AsUserData(static_cast<int>(i)), s->name, 0);
    referenceKept = referenceKept || s == referenceSequence_;
  }
  sequenceCombo_->selectByUserData(AsUserData(collection_->indexOfSequence(sequence_)));
  sequenceCombo_->setVisibleRows(8, 0);
  if (!referenceKept) keepReference();
}

// The title is always updated; an open combo is not rebuilt, so its drop-down is not cleared while
// in use.
void X256SequenceFrameEdit::refreshTitleAndLists() {
  const int views = sequence_->viewCount();
  setText(FrameEditTitle(sequence_->name, frameIndex_, viewIndex_, views).c_str());
  if (!frameCombo_->isOpen()) {
    frameCombo_->clear();
    for (int f = 0; f < sequence_->frameCount(); ++f)
      frameCombo_->addItem(AsUserData(f), FormatString("Frame %u", static_cast<unsigned>(f)).c_str(), 0);
    frameCombo_->selectByUserData(AsUserData(frameIndex_));
    frameCombo_->setVisibleRows(8, 0);
  }
  if (!viewCombo_->isOpen()) {
    viewCombo_->clear();
    for (int v = 0; v < views; ++v)
      viewCombo_->addItem(AsUserData(v), SequenceViewTitle(v, views).c_str(), 0);
    viewCombo_->selectByUserData(AsUserData(viewIndex_));
    viewCombo_->setVisibleRows(8, 0);
  }
}

// Any nonzero box state counts as on.
void X256SequenceFrameEdit::onViewToggle() {
  X256SequenceFrameView* v = frameView_;
  v->showRegPoint = showBoxes_[kShowRegPoint]->state ? 1 : 0;
  v->showKeyPoint = showBoxes_[kShowKeyPoint]->state ? 1 : 0;
  v->showSelectionBox = showBoxes_[kShowSelectionBox]->state ? 1 : 0;
  v->showOrigin = showBoxes_[kShowOrigin]->state ? 1 : 0;
  v->showBitmap = showBoxes_[kShowBitmap]->state ? 1 : 0;
  v->showShadow = showBoxes_[kShowShadow]->state ? 1 : 0;
  v->showContrail = showBoxes_[kShowContrail]->state ? 1 : 0;
  v->invalidate(false);
}

void X256SequenceFrameEdit::onFrameChosen(ListItem*, void* userData) { setFrame(FromUserData(userData)); }
void X256SequenceFrameEdit::onViewChosen(ListItem*, void* userData) { setView(FromUserData(userData)); }
void X256SequenceFrameEdit::onSequenceChosen(ListItem*, void* userData) { switchSequence(FromUserData(userData)); }
void X256SequenceFrameEdit::onZoomChosen(ListItem*, void* userData) { setZoomPercent(FromUserData(userData)); }

// 700 becomes 5.0 and 20 becomes 0.5. The layout under the new zoom is then recorded as the
// placement later relayouts restore.
void X256SequenceFrameEdit::setZoomPercent(int percent) {
  frameView_->zoom = static_cast<float>(std::clamp(percent, 50, 500)) / 100.0f;
  frameView_->recordBitmapPosition();
  invalidate(false);
}

// Starting records the frame and time that AnimationFrame counts from. While playing, the frame
// view, previous and next buttons and the sequence and frame combos are disabled; the view combo,
// zoom and marker boxes stay usable.
void X256SequenceFrameEdit::toggleAnimation() {
  animating_ = !animating_;
  if (animating_) {
    animationStartFrame_ = frameIndex_;
    animationStartTime_ = OsGetTime();
  }
  animateButton_->setText(animating_ ? "Stop" : "Animate");
  for (Window* w : {static_cast<Window*>(frameView_), static_cast<Window*>(previousButton_),
                    static_cast<Window*>(nextButton_), static_cast<Window*>(sequenceCombo_),
                    static_cast<Window*>(frameCombo_)})
    w->setEnabled(!animating_);
  invalidate(false);
}

// The frame is computed from the start time on each call rather than incremented, so it follows
// elapsed time however irregular the calls are; setFrame wraps it.
void X256SequenceFrameEdit::onFrame() {
  if (!animating_) return;
  setFrame(static_cast<int>(AnimationFrame(OsGetTime() - animationStartTime_, sequence_->header.ticksPerFrame,
                                           static_cast<uint32_t>(animationStartFrame_))));
}

// The requested client size is ignored; the frame size is always computed for the minimum client.
void X256SequenceFrameEdit::frameSizeForClient(Point* out, Point) {
  const int extra = SkinBorder() + SkinScrollBar();
  Point client{kFrameViewMinimum + kFramePanelWidth + extra, kFrameViewMinimum + kFrameBarHeight + extra};
  Window::frameSizeForClient(out, client);
}

// animateButton_ is the last child created, so until it exists the children are not laid out.
void X256SequenceFrameEdit::onResized() {
  if (!frameView_ || !animateButton_) return;
  const int W = clientWidth(), H = clientHeight(), B = SkinBorder(), S = SkinScrollBar();
  frameView_->moveTo(0, 0);
  frameView_->setClientSize(std::max(0, W - S - kFramePanelWidth), std::max(0, H - S - kFrameBarHeight));
  // Column of the side panel: with W 500 and B 0, px is 331, which is 6 px inside the panel
  // starting at 325.
  const int px = W + B - 169;
  const int L = lineHeight() + 2;
  int y = 6;
  for (int i = 0; i < 7; ++i) {
    // This gap splits the boxes into two groups, matching the divider drawBackground draws under
    // the origin box.
    if (i == kShowBitmap) y += B + 9;
    showBoxes_[i]->moveTo(px, y);
    y += L;
  }
  y += B + 9;
  backgroundLabel_->moveTo(px, y);
  int sx = backgroundLabel_->rect().right + 5;
  for (BackgroundPicker* p : backgroundPickers_) {
    // Swatches sit 4 px above the label's line, 27 px apart.
    p->moveTo(sx, y - 4);
    sx += 27;
  }
  y += 24 + B + 9;
  zoomLabel_->moveTo(px, y);
  zoomCombo_->moveTo(zoomLabel_->rect().right + 5, y);
  y += zoomCombo_->frameHeight() + B + 9;
  previousButton_->moveTo(px, y);
  animateButton_->moveTo(previousButton_->rect().right, y);
  // Right-aligned 6 px from the window edge, independent of the other two buttons.
  nextButton_->moveTo(W - nextButton_->frameWidth() - 6, y);
  // The bottom-bar combos share one top. The view combo ends at the panel's left edge, the frame
  // combo sits B to its left, and the sequence combo fills the rest from x 0, at least 40 wide.
  const int comboTop = H - viewCombo_->frameHeight();
  viewCombo_->moveTo(W - kFramePanelWidth - viewCombo_->frameWidth(), comboTop);
  frameCombo_->moveTo(viewCombo_->rect().left - B - frameCombo_->frameWidth(), comboTop);
  sequenceCombo_->moveTo(0, comboTop);
  sequenceCombo_->setWidth(std::max(40, frameCombo_->rect().left - B));
}

// The four dividers sit 4 px below the origin box, the contrail box, the swatches and the zoom
// combo, matching the gaps onResized leaves. Like onResized, nothing is drawn before all children
// exist.
void X256SequenceFrameEdit::drawBackground() {
  Window::drawBackground();
  SkinPainter* skin = GetSkinPainter();
  if (IsHeadlessRendering() || !skin || !animateButton_) return;
  beginDraw(1, false);
  const int W = clientWidth(), H = clientHeight();
  const Rect panel{W - kFramePanelWidth, 0, W, H};
  skin->drawBackground(&panel);
  skin->drawBorder(&panel, kBorderLeft);
  for (Window* below : {static_cast<Window*>(showBoxes_[kShowOrigin]), static_cast<Window*>(showBoxes_[kShowContrail]),
                        static_cast<Window*>(backgroundPickers_[0]), static_cast<Window*>(zoomCombo_)}) {
    const int y = below->rect().bottom + 4;
    const Rect line{W - kFramePanelWidth, y, W, y + 2};
    skin->drawBorder(&line, kBorderTop);
  }
  const Rect bar{0, H - kFrameBarHeight, W - kFramePanelWidth, H};
  skin->drawBackground(&bar);
  skin->drawBorder(&bar, kBorderTop);
  // Separators in the gaps after the sequence and the frame combo.
  for (Window* combo : {static_cast<Window*>(sequenceCombo_), static_cast<Window*>(frameCombo_)}) {
    const int x = combo->rect().right;
    const Rect gap{x, H - kFrameBarHeight, x + SkinBorder(), H};
    skin->drawBorder(&gap, kBorderLeft);
  }
  EndDraw();
}
