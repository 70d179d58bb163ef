// Placeholder until the connect dialog is built: nothing opens.
#include "gui_iface.h"

void connect_dialog_open() {}
