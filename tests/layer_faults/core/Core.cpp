/*
 * Defines core(), which returns zero and calls nothing else.
 */
#include "core/Core.h"
#include <vector>
int core() { return 0; }
