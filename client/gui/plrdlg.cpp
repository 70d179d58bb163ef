// Placeholder until the players dialog is built.
#include "gui_iface.h"

void players_dialog_refresh() {}
