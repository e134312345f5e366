// The signal-receiving, zero-filled base of Window and the type of its
// focusLost signal.
#pragma once

#include "core/Signal.h"
#include "core/SignalListener.h"
#include "toolkit/WindowCodes.h"

// Windows are allocated zero-filled and receive signals.
using WindowListener = CleanHeapObject<has_slots<void>>;
using FocusLostSignal = Signal<FocusCause>;
