// The help browser: the help topics in a list on the left and, on the
// right, the page of the chosen topic laid out for its kind (a text; the
// figures of an improvement, wonder, unit type or terrain; the advances a
// thing needs as a tree that unfolds by clicking). It is closed through
// gui_iface.h when the help is reloaded.
#pragma once

#include <X11/Intrinsic.h>

#include "helpdata.h"

// Open the dialog (or bring it up) on the topic of that name, of any kind
// or of the kind given; an unknown name shows a page saying so.
void help_dialog_open_string(const char *name);
void help_dialog_open_typed(const char *name, help_topic_type type);
// The window manager's close message on the dialog.
void help_dialog_destroy(Widget w);
