// How a window tells what an operation it ran came to.
#pragma once

#include "core/OpResult.h"

// A failed result is shown in the "Error" box with "OK": what failed (may be
// null), then on the next line the result's own sentence, which names the
// file and the reason; a result without either says so plainly. Done and
// cancelled results show nothing. Returns the result's value (0 unless done).
int ShowResult(const OpResult& result, const char* what = nullptr);
