// Desktop services over GTK 3: display check, bell and the error box.
#include "platform/Backend.h"
#include "platform/gtk/GtkSession.h"

namespace backend {

bool HasDisplay() { return GtkReady(); }

void PollDesktop() { GtkPump(); }

void Beep() {
  if (!GtkReady()) return;
  // Without a default display there is no bell. The flush sends the beep at once rather than at
  // the next event pass.
  if (GdkDisplay* d = gdk_display_get_default()) {
    gdk_display_beep(d);
    gdk_display_flush(d);
  }
}

bool ShowErrorBox(const char* title, const char* text) {
  if (!GtkReady()) return false;
  // The text goes through "%s", so any '%' in it is shown as typed and not read as a format code.
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                          text ? text : "");
  gtk_window_set_title(GTK_WINDOW(box), title ? title : "");
  GtkRunDialog(box);
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return true;
}

}  // namespace backend
