// Placeholders until the city dialog is built: no dialog opens.
#include "gui_iface.h"

void city_dialog_open(city *, int) {}
void city_dialog_refresh(city *) {}
void city_dialogs_refresh_for_unit(unit *) {}
void city_dialog_close(city *) {}
void city_dialogs_close_all() {}
