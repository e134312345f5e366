// The control types of interface dialogs: four-character codes and the
// names shown for them, in the order of the Type choice box. The table ends
// with a row whose code is 0xFFFFFFFF and whose name is null.
#pragma once

#include <cstdint>
#include <string>

struct DialogControlType {
  uint32_t code;
  const char* name;
};

constexpr int kDialogControlTypeCount = 37;
extern const DialogControlType DialogControlTypes[kDialogControlTypeCount + 1];

// The name of a type, or "Unknown(xxxx)" with its four characters.
std::string DialogControlTypeName(uint32_t code);
