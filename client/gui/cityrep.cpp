// Placeholder until the city report is built.
#include "gui_iface.h"

void city_report_dialog_refresh() {}
