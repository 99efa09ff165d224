#pragma once

#include <glib-unix.h>
#include <gtk/gtk.h>

#include "platform/system/stop_signals.h"

// While one lives, a stop signal answers the dialog with the response given, as the user's
// Cancel or OK would: gtk_dialog_run then returns and the program ends as it would then.
class StopResponse {
 public:
  StopResponse(GtkDialog* dialog, GtkResponseType response) : dialog_(dialog), response_(response) {
    if (StopSignalFd() >= 0) source_ = g_unix_fd_add(StopSignalFd(), G_IO_IN, OnStop, this);
  }
  StopResponse(const StopResponse&) = delete;
  StopResponse& operator=(const StopResponse&) = delete;
  ~StopResponse() {
    if (source_ != 0) g_source_remove(source_);
  }

 private:
  static gboolean OnStop(gint, GIOCondition, gpointer self) {
    auto* stop = static_cast<StopResponse*>(self);
    gtk_dialog_response(stop->dialog_, stop->response_);
    return G_SOURCE_CONTINUE;
  }

  GtkDialog* dialog_;
  GtkResponseType response_;
  guint source_ = 0;
};
