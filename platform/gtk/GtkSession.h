// GTK start-up shared by the dialogs, the clipboard, the beep and the error
// box. GTK is started on first use, in the "C" locale.
#pragma once

#include <gtk/gtk.h>

// Starts GTK once (after gtk_disable_setlocale, so the program stays in the
// "C" locale); false when there is no display to talk to.
bool GtkReady();
// Whether GTK has been started (without starting it).
bool GtkStarted();
// Runs what GTK has pending, a bounded number of events, without waiting.
void GtkPump();

// Shows a dialog and runs GTK (and the program's own event polling, so its
// window keeps redrawing) until the dialog answers or the test deadline
// passes. Returns the GTK response; GTK_RESPONSE_DELETE_EVENT on timeout.
int GtkRunDialog(GtkWidget* dialog);
