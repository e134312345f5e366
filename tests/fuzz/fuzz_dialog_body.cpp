// Interface dialog bodies ('bina'): the input is the body itself. Reading
// must never touch memory outside what it allocated, whatever the count
// says; a body that reads writes back to the same bytes except the reserved
// fields and text bytes after the last string.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tagdata/DialogControlTypes.h"
#include "tagdata/DialogData.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  DialogData dialog;
  // A declared body shorter than the bytes: the read stays within it.
  const int64_t half = int64_t(size / 2);
  const uint64_t bounded = ReadDialogBody(dialog, f, half);
  Check(bounded == 0 || (bounded <= uint64_t(half) && bounded > 12 + 24 * dialog.controls.size()));
  std::rewind(f);
  dialog = DialogData();
  const uint64_t read = ReadDialogBody(dialog, f);
  std::fclose(f);
  if (read == 0) return 0;
  Check(read == size);
  const size_t n = dialog.controls.size();
  Check(n >= 1 && n <= 32767 && read > 12 + 24 * n);
  size_t textBytes = 0;
  for (const DialogControl& c : dialog.controls) {
    (void)DialogControlTypeName(c.type);
    textBytes += c.text.size();
  }
  Check(textBytes <= size - 12 - 24 * n);

  char* out = nullptr;
  size_t outSize = 0;
  FILE* w = open_memstream(&out, &outSize);
  if (!w) return 0;
  const uint64_t written = WriteDialogBody(dialog, w);
  std::fclose(w);
  Check(written == outSize && written >= 12 + 24 * n);
  // Read back, the written body gives the same dialog.
  FILE* again = fmemopen(out, outSize, "rb");
  DialogData copy;
  Check(again && ReadDialogBody(copy, again) == written);
  std::fclose(again);
  Check(copy.version == dialog.version && copy.rect == dialog.rect && copy.controls.size() == n);
  for (size_t i = 0; i < n; ++i) {
    const DialogControl& a = dialog.controls[i];
    const DialogControl& b = copy.controls[i];
    Check(a.type == b.type && a.id == b.id && a.rect == b.rect && a.text == b.text);
  }
  std::free(out);
  return 0;
}
