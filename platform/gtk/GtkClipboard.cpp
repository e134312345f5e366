// Clipboard over GTK 3: text as UTF-8, images as GdkPixbuf converted from and
// to the DIB blocks of the common code, so both go to and come from other
// programs in their usual forms.
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/Backend.h"
#include "core/Dib.h"
#include "platform/gtk/GtkSession.h"

namespace {

GtkClipboard* Clipboard() {
  if (!GtkReady()) return nullptr;
  return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

void FreePixels(guchar* pixels, gpointer) { g_free(pixels); }

// Another program owns the clipboard and answers our request when it likes,
// or never. We wait at most this long; a request given up on frees its
// answer whenever that arrives.
constexpr double kReplyTimeout = 3.0;

struct Request {
  bool done = false;
  bool abandoned = false;
  gchar* text = nullptr;
  GdkPixbuf* image = nullptr;
};

void FreeRequest(Request* r) {
  g_free(r->text);
  if (r->image) g_object_unref(r->image);
  delete r;
}

void OnText(GtkClipboard*, const gchar* text, gpointer data) {
  Request* r = static_cast<Request*>(data);
  r->text = text ? g_strdup(text) : nullptr;
  r->done = true;
  if (r->abandoned) FreeRequest(r);
}

void OnImage(GtkClipboard*, GdkPixbuf* image, gpointer data) {
  Request* r = static_cast<Request*>(data);
  r->image = image ? static_cast<GdkPixbuf*>(g_object_ref(image)) : nullptr;
  r->done = true;
  if (r->abandoned) FreeRequest(r);
}

// Runs GTK until the request is answered or the time is up; true when answered.
bool Await(Request* r) {
  const auto start = std::chrono::steady_clock::now();
  while (!r->done) {
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (r->done) break;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > kReplyTimeout) {
      r->abandoned = true;
      return false;
    }
  }
  return true;
}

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
  Request* r = new Request;
  gtk_clipboard_request_text(cb, OnText, r);
  if (!Await(r)) return false;
  const bool ok = r->text != nullptr;
  if (ok) utf8->assign(r->text);
  FreeRequest(r);
  return ok;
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
  Request* r = new Request;
  gtk_clipboard_request_image(cb, OnImage, r);
  if (!Await(r)) return false;
  GdkPixbuf* pb = r->image;
  r->image = nullptr;
  FreeRequest(r);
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
