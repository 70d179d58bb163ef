// The X application: the toolkit with the application class and its
// resources, the main window, the event loop with the server socket and
// the 500 ms timer, and the main window's small services.
#pragma once

#include <X11/Intrinsic.h>

#include "gui_iface.h"

struct unit;

extern XtAppContext app_context;
extern Widget toplevel;
extern Display *display;
extern int screen_number;
// Every pixmap is made at this depth against the root window.
extern int display_depth;
extern Window root_window;

struct app_resources_record {
  Boolean got_app_def_file;  // set by an installed application-defaults file
  String version;            // null when no resource names one
};
extern app_resources_record app_resources;

constexpr int MAX_NUM_UNITS_BELOW = 4;
extern int unit_below_ids[MAX_NUM_UNITS_BELOW];  // 0: none
extern int more_arrow_shown;
extern int blink_phase;
extern XtIntervalId main_timer_id;
extern XtInputId net_input_id;
extern Atom wm_delete_window;
// Scratch space of one tile for the animations.
extern Pixmap single_tile_pixmap;

// The main window; resources address the widgets by their names.
extern Widget main_form;
extern Widget menu_form;
extern Widget below_menu_form;
extern Widget left_column_form;
extern Widget map_form;
extern Widget bottom_form;
extern Widget overview_canvas;
extern Widget info_command;
constexpr int NUM_ECON_LABELS = 10;
extern Widget econ_labels[NUM_ECON_LABELS];
extern Widget bulb_label;
extern Widget sun_label;
extern Widget flake_label;
extern Widget government_label;
extern Widget timeout_label;
extern Widget turn_done_button;
extern Widget unit_info_label;
extern Widget unit_pix_canvas;
extern Widget unit_below_canvas[MAX_NUM_UNITS_BELOW];
extern Widget more_arrow_label;
extern Widget map_vertical_scrollbar;
extern Widget map_canvas;
extern Widget map_horizontal_scrollbar;
extern Widget output_window_text;
extern Widget input_line_text;

// The toolkit with the application class and the fallback resources, the
// two application resources and the display globals.
void toolkit_open(int argc, char **argv);

// Everything of gui_main_run (gui_iface.h) before the event loop: the
// toolkit, the checks of the resources, colours, fonts and pictures, the
// main window, the idle procedure and the timer.
void gui_main_setup(int argc, char **argv);

// Whether the game's version begins with the resource's text.
bool resource_version_matches(const char *version);
// The number of unit-below canvases for a tile width.
int units_below_count(int tile_width);

// turn_done_button_enable, unit_icon_set, unit_icons_more_arrow and
// ring_bell are the client core's (gui_iface.h).
[[noreturn]] void client_quit();
void full_info_popup(Widget w, XEvent *event);

void main_timer_callback(XtPointer client_data, XtIntervalId *id);
void unit_below_callback(Widget w, XtPointer client_data, XtPointer call_data);
// Whether the own player is the last one that has not ended the turn.
bool turn_done_blink_wanted();
