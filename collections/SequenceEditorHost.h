// What the sequence windows (the sequence list and the sequence and frame
// editors it opens, and the frame view) need of the collection editor that
// opened them: the collection, and the switch between the frame cells'
// high-resolution bitmaps and their own. They talk to the editor through
// this alone.
#pragma once

class Collection;
class Event;

class SequenceEditorHost {
 public:
  virtual Collection* collection() const = 0;
  // Switches the frame cells between their high-resolution alternatives and
  // their own bitmaps; never marks the editor dirty.
  virtual void toggleHighResFrames() = 0;

 protected:
  ~SequenceEditorHost() = default;
};

// Ctrl+T, with which the collection editor and its sequence and frame
// editors toggle the high-resolution frames.
bool IsHighResToggleKey(const Event* event);
