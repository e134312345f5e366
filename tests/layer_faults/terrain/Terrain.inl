#include <core/Core.h>
inline int inlined() { return core(); }
