// Placeholder until the spaceship dialog is built: no window shows a ship.
#include "gui_iface.h"

void spaceship_dialog_refresh(player *) {}
