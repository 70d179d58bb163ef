// Placeholder until the messages window is built.
#include "gui_iface.h"

void meswin_clear() {}
