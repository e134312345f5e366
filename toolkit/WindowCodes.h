// The small codes that window calls pass: how the focus moved, why a window
// is asked to close, a state set, cleared or toggled, and the phases of a
// mouse capture and of a drop.
#pragma once

// How the focus came to move.
enum class FocusCause : int { Program, MousePress, Keyboard };

// Why requestClose is asked: the program is quitting, or the user closes
// this window.
enum class CloseReason : int { Quitting, ByUser };

// A mouse capture (CaptureTracker, onMouseDrag): the press, each move, the
// release.
enum class CapturePhase : int { Start, Move, Release };

// What collapse and zoom do with their state: set it, clear it, or toggle
// it.
enum class StateChange : int { Clear, Set, Toggle };

// A drag over a window that takes drops (onDragDrop): the drop, or the
// payload passing over.
enum class DropPhase : int { Drop, Over };
