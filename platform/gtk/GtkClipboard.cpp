// Clipboard over GTK 3: text as UTF-8, images as GdkPixbuf converted from and
// to the DIB blocks of the common code, so both go to and come from other
// programs in their usual forms.
#include <cstring>

#include "platform/Backend.h"
#include "platform/Dib.h"
#include "platform/gtk/GtkSession.h"

namespace {

GtkClipboard* Clipboard() {
  if (!GtkReady()) return nullptr;
  return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

void FreePixels(guchar* pixels, gpointer) { g_free(pixels); }

}  // namespace

namespace backend {

bool ClipboardSetText(const std::string& utf8) {
  GtkClipboard* cb = Clipboard();
  if (!cb) return false;
  gtk_clipboard_set_text(cb, utf8.data(), static_cast<gint>(utf8.size()));
  return true;
}

bool ClipboardGetText(std::string* utf8) {
  GtkClipboard* cb = Clipboard();
  if (!cb) return false;
  gchar* text = gtk_clipboard_wait_for_text(cb);
  if (!text) return false;
  utf8->assign(text);
  g_free(text);
  return true;
}

bool ClipboardSetDib(const std::vector<uint8_t>& dib) {
  GtkClipboard* cb = Clipboard();
  if (!cb) return false;
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  if (DecodeDib(dib.data(), dib.size(), &rgb, &w, &h) != DibError::kNone) return false;
  guchar* pixels = static_cast<guchar*>(g_malloc(rgb.size()));
  std::memcpy(pixels, rgb.data(), rgb.size());
  GdkPixbuf* pb = gdk_pixbuf_new_from_data(pixels, GDK_COLORSPACE_RGB, FALSE, 8, w, h, w * 3, FreePixels, nullptr);
  if (!pb) {
    g_free(pixels);
    return false;
  }
  gtk_clipboard_set_image(cb, pb);
  g_object_unref(pb);
  return true;
}

bool ClipboardGetDib(std::vector<uint8_t>* dib) {
  GtkClipboard* cb = Clipboard();
  if (!cb) return false;
  GdkPixbuf* pb = gtk_clipboard_wait_for_image(cb);
  if (!pb) return false;
  bool ok = false;
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  const int channels = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
  if (gdk_pixbuf_get_bits_per_sample(pb) == 8 && (channels == 3 || channels == 4) && w > 0 && h > 0 &&
      w <= DibLayout::kMaxDimension && h <= DibLayout::kMaxDimension) {
    // Drop the alpha channel: the clipboard image of the program is 24-bit.
    const guchar* src = gdk_pixbuf_read_pixels(pb);
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
      const guchar* row = src + static_cast<size_t>(y) * stride;
      uint8_t* out = &rgb[static_cast<size_t>(y) * w * 3];
      for (int x = 0; x < w; ++x) std::memcpy(out + x * 3, row + x * channels, 3);
    }
    ok = EncodeDib(rgb.data(), w, h, dib);
  }
  g_object_unref(pb);
  return ok;
}

}  // namespace backend
