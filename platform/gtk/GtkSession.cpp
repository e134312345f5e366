#include "platform/gtk/GtkSession.h"

#include <gdk/gdkx.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/DialogRequest.h"
#include "platform/NativeDialogs.h"
#include "platform/Platform.h"

namespace {

enum class State { kUnknown, kReady, kFailed };
State g_state = State::kUnknown;

void OnResponse(GtkDialog*, gint response, gpointer data) { *static_cast<int*>(data) = response; }

// Escape and the window's close button would destroy the dialog under us:
// turn them into a cancel and keep the widget.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  *static_cast<int*>(data) = GTK_RESPONSE_DELETE_EVENT;
  return TRUE;
}

// Keeps the dialog above the program's window: the window manager is told
// that the dialog belongs to it. GDK keeps a pointer to the parent, so the
// foreign window stays referenced for as long as the program's window id does.
void SetOwner(GtkWidget* dialog) {
  static GdkWindow* owner = nullptr;
  static uintptr_t ownerId = 0;
  const uintptr_t id = OsGetNativeWindow();
  GdkDisplay* display = gdk_display_get_default();
  if (!id || !display || !GDK_IS_X11_DISPLAY(display)) return;
  if (id != ownerId) {
    if (owner) g_object_unref(owner);
    owner = gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(id));
    ownerId = owner ? id : 0;
  }
  gtk_widget_realize(dialog);
  if (owner) gdk_window_set_transient_for(gtk_widget_get_window(dialog), owner);
}

}  // namespace

bool GtkReady() {
  if (g_state == State::kUnknown) {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    bool display = (x && *x) || (wl && *wl);
    if (display) {
      gtk_disable_setlocale();
      display = gtk_init_check(nullptr, nullptr);
    }
    g_state = display ? State::kReady : State::kFailed;
  }
  return g_state == State::kReady;
}

bool GtkStarted() { return g_state == State::kReady; }

void GtkPump() {
  if (!GtkStarted()) return;
  for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

int GtkRunDialog(GtkWidget* dialog) {
  const int kPending = 1;  // GTK responses are negative or the dialog's own ids (>= 0 unused here)
  int response = kPending;
  gulong id = g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &response);
  gulong deleteId = g_signal_connect(dialog, "delete-event", G_CALLBACK(OnDelete), &response);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  SetOwner(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
  const double timeout = OsNativeDialogTimeout();
  const auto start = std::chrono::steady_clock::now();
  bool timedOut = false;
  while (response == kPending) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    if (response != kPending) break;
    // The program's window keeps answering refresh requests meanwhile (its
    // input is ignored while the window system is suspended).
    OsPollEvents();
    if (timeout > 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > timeout) {
      response = GTK_RESPONSE_DELETE_EVENT;
      timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  g_signal_handler_disconnect(dialog, id);
  g_signal_handler_disconnect(dialog, deleteId);
  gtk_widget_hide(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  NoteNativeDialogEnded(timedOut);
  return response;
}
