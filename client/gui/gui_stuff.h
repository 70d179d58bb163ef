// Small services shared by every window: taking the _("...") wrapper off
// texts from the resources, setting a label with an immediate redraw,
// forcing a redraw, simulating a click, placing widgets and popups, and
// scaling a pixmap.
#pragma once

#include <X11/Intrinsic.h>

#include <vector>

// The text inside a _("...") wrapper, in a buffer the next call reuses;
// null when the text is not written that way.
const char *text_unwrap(const char *text);

// Each returns the widget it was given.
Widget unwrap_label(Widget w);
Widget unwrap_label_keep_width(Widget w);
Widget unwrap_shell_title(Widget shell);
Widget unwrap_icon_name(Widget shell);
Widget unwrap_text_keep_width(Widget w);

// A managed widget of the class with its label unwrapped: the labels,
// buttons and toggles of the dialogs.
Widget labelled_widget_create(const char *name, WidgetClass widget_class, Widget parent);
// The text of an Athena text widget; "" when it has none.
const char *text_field_value(Widget w);

// The shell's global becomes none when the shell is destroyed, by
// whoever destroys it; a later dialog in the same global stays.
void shell_forget_on_destroy(Widget shell, Widget *global);

Dimension widget_width_get(Widget w);

// False when the label already shows the text, which it then leaves alone.
bool label_text_set(Widget w, const char *text);
void label_bitmap_set(Widget w, Pixmap pixmap);
void force_widget_expose(Widget w);
void simulate_button_click(Widget w);
void center_widget_horizontally(Widget w);
void place_popup_relative(Widget reference, Widget shell, int px, int py);
// The shell takes the window manager's close message and runs the
// translation's action for it; the table is parsed once into *parsed (the
// toolkit keeps every table it parses).
void shell_wm_close_set(Widget shell, XtTranslations *parsed, const char *translation);
// The highlighted row of an Athena list, -1 for none.
int list_current_row(Widget list);

// For each of the new_size destination positions, the nearest of the size
// source positions.
std::vector<int> scale_index_table(int size, int new_size);
Pixmap scale_pixmap(Pixmap source, int width, int height, int new_width, int new_height,
                    Drawable drawable);
