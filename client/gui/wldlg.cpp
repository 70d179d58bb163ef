// Placeholder until the worklists dialog is built.
#include "gui_iface.h"

void worklists_dialog_refresh() {}
