// Array of object pointers that it does not own.
#pragma once

#include "core/DynArray.h"

template <class T>
class PointerArray : public DynArrayOf<T*> {
 public:
  // Appends value; false when the array cannot grow.
  bool append(T* value) { return DynArrayOf<T*>::append(value); }
};
