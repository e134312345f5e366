/*
 * Defines image(), which returns core()'s result and sits above core.
 */
#include "Images.h"
#include "../core/Core.h"
int image() { return core(); }
