// Placeholder until the city report is built.
#include "cityrep.h"

#include "gui_iface.h"

void city_report_dialog_refresh() {}
// Placeholder until the city report is built: there is no row to refresh.
void city_report_dialog_refresh_city(city *) {}
