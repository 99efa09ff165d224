#include <gtk/gtk.h>

#include "platform/dialog/dialog_message_box.h"
#include "platform/dialog/stop_response.h"

bool ShowDialogMessageBox(const char* caption, const char* text, bool error) {
  if (!gtk_init_check(nullptr, nullptr)) return false;
  // The text is shown as it is, never read as markup.
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL,
                                          error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO,
                                          GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), caption);
  // Above every other window, as a system-modal box is.
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  {
    const StopResponse stop(GTK_DIALOG(box), GTK_RESPONSE_OK);
    gtk_dialog_run(GTK_DIALOG(box));
  }
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration();
  return true;
}
