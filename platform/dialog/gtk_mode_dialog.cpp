/*
 * Shows the mode dialog with GTK and carries events between its widgets and the dialog's logic.
 * Create builds the widgets from the embedded template and hands them to a GtkModeDialog, whose
 * Run connects the signals, lets the logic fill the lists and then loops until the dialog is
 * answered. During that loop the logic reads and changes the lists through the control methods.
 */
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include "platform/dialog/choose_mode_ui.h"
#include "platform/dialog/mode_dialog_view.h"
#include "platform/dialog/stop_response.h"

namespace {

// The dialog built from its template. Selecting from code blocks the adapter list's change
// signal, so that only the user's picks reach the logic.
class GtkModeDialog final : public ModeDialogView {
 public:
  // Takes over the caller's reference to the builder; the widget pointers are borrowed from it.
  explicit GtkModeDialog(GtkBuilder* builder)
      : builder_(builder),
        dialog_(GTK_DIALOG(gtk_builder_get_object(builder, "dialog"))),
        adapters_(GTK_COMBO_BOX_TEXT(gtk_builder_get_object(builder, "adapters"))),
        modes_(GTK_TREE_VIEW(gtk_builder_get_object(builder, "modes"))),
        lines_(GTK_LIST_STORE(gtk_builder_get_object(builder, "modeLines"))) {}

  ~GtkModeDialog() override {
    // GTK itself keeps a reference to a top-level window, so releasing the builder alone would not
    // close it.
    gtk_widget_destroy(GTK_WIDGET(dialog_));
    g_object_unref(builder_);
    while (gtk_events_pending()) gtk_main_iteration();
  }

  void AddAdapter(const std::string& description) override {
    gtk_combo_box_text_append_text(adapters_, description.c_str());
  }
  void SelectAdapter(int index) override {
    // Setting the active row emits "changed" like a user's pick does. The handler id comes from
    // Run, so this belongs after the signal is connected.
    g_signal_handler_block(adapters_, changedHandler_);
    gtk_combo_box_set_active(GTK_COMBO_BOX(adapters_), index);
    g_signal_handler_unblock(adapters_, changedHandler_);
  }
  int SelectedAdapter() const override {
    return gtk_combo_box_get_active(GTK_COMBO_BOX(adapters_));
  }

  void ClearModes() override { gtk_list_store_clear(lines_); }
  void AddMode(const std::string& line) override {
    // Position -1 appends the row; 0 is the text column and the last -1 ends the column list.
    gtk_list_store_insert_with_values(lines_, nullptr, -1, 0, line.c_str(), -1);
  }
  void SelectMode(int index) override {
    GtkTreeSelection* selection = gtk_tree_view_get_selection(modes_);
    // An index outside the list, such as -1, clears the selection.
    if (index < 0 || index >= ModeCount()) {
      gtk_tree_selection_unselect_all(selection);
      return;
    }
    GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
    gtk_tree_selection_select_path(selection, path);
    gtk_tree_view_scroll_to_cell(modes_, path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
  }
  int SelectedMode() const override {
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    // Needs a list in single or browse selection mode; GTK does not support this call for multiple
    // selection.
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(modes_), &model, &iter))
      return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    // The list is flat, so the path's first number is the row index.
    const int index = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return index;
  }
  std::string ModeLineAt(int index) const override {
    GtkTreeIter iter;
    if (!gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(lines_), &iter, nullptr, index)) return {};
    // gtk_tree_model_get hands out a copy of the string, which has to be freed here. An empty cell
    // gives null, read as an empty line.
    gchar* text = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(lines_), &iter, 0, &text, -1);
    std::string line = text != nullptr ? text : "";
    g_free(text);
    return line;
  }
  int ModeCount() const override {
    return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(lines_), nullptr);
  }

  Result Run(const ModeDialogHandlers& handlers) override {
    // Only the address is kept, so the handlers must outlive the run.
    handlers_ = &handlers;
    changedHandler_ = g_signal_connect(adapters_, "changed", G_CALLBACK(OnAdapterChanged), this);
    g_signal_connect(dialog_, "key-press-event", G_CALLBACK(OnKeyPress), this);
    // Comes after the connections because SelectAdapter needs the handler id, and before the
    // window is shown so that the lists are filled when it appears.
    handlers.initDialog();
    gtk_widget_show_all(GTK_WIDGET(dialog_));
    gtk_widget_grab_focus(GTK_WIDGET(gtk_builder_get_object(builder_, "ok")));
    // A stop signal is the user's Cancel: the program ends without a word and stores nothing.
    const StopResponse stop(dialog_, GTK_RESPONSE_CANCEL);
    // A refused OK runs the same dialog again with its contents kept. Responses other than OK,
    // closing the window included, count as Cancel.
    for (;;) {
      const int response = gtk_dialog_run(dialog_);
      if (response != GTK_RESPONSE_OK) return kCancel;
      if (handlers.ok()) return kOk;
    }
  }

 private:
  static void OnAdapterChanged(GtkComboBox*, gpointer self) {
    static_cast<GtkModeDialog*>(self)->handlers_->adapterChanged();
  }
  // As in a Windows dialog, Return chooses the default button wherever the focus is.
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    // FALSE passes other keys on to GTK's usual handling; TRUE below keeps Return from also
    // reaching the focused widget.
    if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter) return FALSE;
    gtk_dialog_response(static_cast<GtkModeDialog*>(self)->dialog_, GTK_RESPONSE_OK);
    return TRUE;
  }

  // The one reference this class owns, released in the destructor.
  GtkBuilder* builder_;
  GtkDialog* dialog_;
  GtkComboBoxText* adapters_;
  GtkTreeView* modes_;
  GtkListStore* lines_;
  const ModeDialogHandlers* handlers_ = nullptr;
  // 0 until Run connects the signal.
  gulong changedHandler_ = 0;
};

}  // namespace

std::unique_ptr<ModeDialogView> ModeDialogView::Create() {
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  GtkBuilder* builder = gtk_builder_new();
  if (gtk_builder_add_from_string(builder, reinterpret_cast<const char*>(kChooseModeUi),
                                  sizeof kChooseModeUi, nullptr) == 0) {
    // No view has taken the builder over yet, so it is released here.
    g_object_unref(builder);
    return nullptr;
  }
  return std::make_unique<GtkModeDialog>(builder);
}
