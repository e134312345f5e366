// X256SequenceFrameEdit: a top-level window in which one cell of a sequence
// is positioned by eye in a frame view. A side panel chooses the markers,
// the background and the zoom; a bottom bar steps through frames and views,
// switches to another sequence and plays the sequence as an animation.
#pragma once

#include <cstdint>
#include <string>

#include "core/Signal.h"
#include "toolkit/Window.h"

class Button;
class CheckBox;
class Collection;
class ComboBox;
class Sequence;
class TextBox;
class SequenceEditorHost;
class X256SequenceFrameView;
struct FrameCell;
struct ListItem;

// Width of the side panel and height of the bottom bar.
constexpr int kFramePanelWidth = 175;
constexpr int kFrameBarHeight = 21;

// "<name> (Frame <frame> @ <angle>)", the angle as SequenceViewTitle.
std::string FrameEditTitle(const char* name, int frame, int view, int views);
// The frame the animation shows: ticks at 30 per second since the start,
// each frame ticksPerFrame ticks (at least 1), from startFrame on.
uint32_t AnimationFrame(double elapsedSeconds, uint32_t ticksPerFrame, uint32_t startFrame);

// A swatch of a view background style; a press gives it to the view.
class BackgroundPicker : public Window {
 public:
  BackgroundPicker(int value, X256SequenceFrameView* view, Window* parent);
  void draw() override;
  void onMouseButton(Event* event) override;

 private:
  int32_t value_ = 0;
  X256SequenceFrameView* frameView_ = nullptr;
};

class X256SequenceFrameEdit : public Window {
 public:
  X256SequenceFrameEdit(SequenceEditorHost* editor, Sequence* sequence, int view, int frame);
  ~X256SequenceFrameEdit() override;

  Sequence* sequence() const { return sequence_; }
  int view() const { return viewIndex_; }
  int frame() const { return frameIndex_; }
  Collection* collection() const { return collection_; }
  X256SequenceFrameView* frameView() const { return frameView_; }
  bool animating() const { return animating_ != 0; }
  // The current cell and the cell shown before the last change of cell
  // (the current one when that no longer exists).
  FrameCell& currentCell() const;
  const FrameCell& referenceCell() const;

  void setFrame(int frame);
  void setView(int view);
  // Switches to the collection's sequence at index; frame and view are
  // lowered into it. Sequences without frames or views are refused.
  void switchSequence(int index);
  void refreshSequenceList();
  void refreshTitleAndLists();
  void toggleAnimation();
  void setZoomPercent(int percent);
  // The view told the sequence changed.
  void emitChanged();

  Signal<Sequence*> changed;
  Signal<X256SequenceFrameEdit*> sequenceSwitched;
  Signal<X256SequenceFrameEdit*> closing;

  const char* className() const override { return "X256SequenceFrameEdit"; }
  void frameSizeForClient(Point* out, Point clientSize) override;
  void onFrame() override;
  void onResized() override;
  void drawBackground() override;

 private:
  void onViewToggle();
  void onPrevious() { setFrame(frameIndex_ - 1); }
  void onNext() { setFrame(frameIndex_ + 1); }
  void onFrameChosen(ListItem* item, void* userData);
  void onViewChosen(ListItem* item, void* userData);
  void onSequenceChosen(ListItem* item, void* userData);
  void onZoomChosen(ListItem* item, void* userData);
  // The current cell becomes the reference cell.
  void keepReference();

  SequenceEditorHost* editor_ = nullptr;
  Collection* collection_ = nullptr;
  Sequence* sequence_ = nullptr;
  int32_t viewIndex_ = 0, frameIndex_ = 0;
  Sequence* referenceSequence_ = nullptr;
  int32_t referenceView_ = 0, referenceFrame_ = 0;
  int32_t animating_ = 0;
  int32_t animationStartFrame_ = 0;
  double animationStartTime_ = 0.0;
  X256SequenceFrameView* frameView_ = nullptr;
  CheckBox* showBoxes_[7] = {};
  TextBox* backgroundLabel_ = nullptr;
  BackgroundPicker* backgroundPickers_[3] = {};
  TextBox* zoomLabel_ = nullptr;
  ComboBox* zoomCombo_ = nullptr;
  ComboBox* sequenceCombo_ = nullptr;
  ComboBox* frameCombo_ = nullptr;
  ComboBox* viewCombo_ = nullptr;
  Button* previousButton_ = nullptr;
  Button* nextButton_ = nullptr;
  Button* animateButton_ = nullptr;
};
