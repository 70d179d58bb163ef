// Placeholder until the output window is built: its lines are not shown.
#include "gui_iface.h"

void output_window_append(const char *) {}
