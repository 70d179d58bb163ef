// Placeholders until the reports are built.
#include "gui_iface.h"

void science_dialog_open(int) {}
void science_dialog_refresh() {}
