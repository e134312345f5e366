// Who receives input: hover tracking with leave notifications and the
// cursor, tab rings, mouse capture with drag and drop, relative mouse mode.
#pragma once

#include "toolkit/Event.h"
#include "toolkit/Window.h"

// Finds the window and part under the mouse, tells the window left, sets
// the cursor.
void UpdateHover();
// Links the windows into a tab cycle in this order and focuses the first.
void SetTabOrder(Window* first, ...);
void SetTabOrderArray(Window** windows, int count);

Window* GetCaptureWindow();
// Ready-made tracker: calls onMouseDrag(start, current, phase) of the window.
void ForwardDragToWindow(Window* window, Point start, Point current, CapturePhase phase);
// Registers or replaces the feedback painter of a payload type.
using DragFeedbackPainterFn = void (*)(Rect* measureOut, Point pos, Window::DragDropData* payload);
void RegisterDragFeedback(int payloadType, DragFeedbackPainterFn painter);
void SetRelativeMouseMode(bool on);

// The handler on top of the stack while a capture lasts.
int CaptureHandler(int type, Event* event);
// Ends a capture owned by a window that is going away: pops the capture
// handler, deletes the payload, calls no tracker.
void EndCaptureOwnedBy(Window* w);
