/*
 * Builds a one-list city chooser from the shared city_pick functions. A pick recentres the map
 * straight away while the window stays up, the centre button does the same and then closes, and
 * cancel closes with the flag set to true instead of false.
 */
#include "finddlg.h"

#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>

#include "citypick.h"
#include "gui_stuff.h"

namespace {

city_pick_window find_window;

void find_select_callback(Widget, XtPointer, XtPointer)
{
  city_pick_centre_on_selected(find_window, false);
}

void find_center_callback(Widget, XtPointer, XtPointer)
{
  city_pick_centre_on_selected(find_window, false);
  city_pick_window_close(find_window, false);
}

void find_cancel_callback(Widget, XtPointer, XtPointer)
{
  city_pick_window_close(find_window, true);
}

}  // namespace

void find_dialog_open()
{
  // A non-null shell makes a repeated call do nothing, so find_window is never built over itself.
  if (find_window.shell) {
    return;
  }
  city_pick_window_create(find_window, "find");
  Widget center = labelled_widget_create("findcentercommand", commandWidgetClass, find_window.form);
  Widget cancel = labelled_widget_create("findcancelcommand", commandWidgetClass, find_window.form);
  XtAddCallback(find_window.list, XtNcallback, find_select_callback, nullptr);
  XtAddCallback(center, XtNcallback, find_center_callback, nullptr);
  XtAddCallback(cancel, XtNcallback, find_cancel_callback, nullptr);
  XtRealizeWidget(find_window.shell);
  city_pick_names_fill(find_window, true, false);
  city_pick_window_popup(find_window);
}
