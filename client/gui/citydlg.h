// The city dialog: one window per open city with its citizens, its 5 x 5
// map, its figures, production, improvements and units, and the command
// buttons (citydlg_commands.cpp). Its gui_iface.h entries open, refresh
// and close it; these are what its X actions call.
#pragma once

#include <X11/Intrinsic.h>

struct city;

// The action "btn-select-citymap": a click on a dialog's city map.
void city_dialog_map_click(Widget w, XEvent *event);
// The action "key-dialog-city-close" on the dialog's close button.
void city_dialog_key_close(Widget w);
// The window manager's close message ("msg-close-city") on a dialog shell.
void city_dialog_destroy_by_shell(Widget w);
// The city options popup, of whichever city, destroyed.
void destroy_cityopt_dialog();

// What the refreshes have changed since the counters were cleared: the
// labels set anew, the improvement lists handed over, the citizen icons
// redrawn and the unit icons drawn. A refresh that changes nothing in the
// city draws only the unit icons.
struct city_dialog_counters {
  long labels_set;
  long lists_replaced;
  long citizen_icons_set;
  long unit_icons_drawn;
};
extern city_dialog_counters city_dialog_changes;
