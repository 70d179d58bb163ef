// Placeholders until the reports are built.
#include "repodlgs.h"

#include "gui_iface.h"

void science_dialog_open(int) {}
void science_dialog_refresh() {}
// Placeholder until the trade report is built: there is nothing to refresh.
void trade_report_dialog_refresh() {}
// Placeholder until the reports are built: nothing is delayed or redrawn.
void report_update_delay_on() {}
void report_update_delay_off() {}
void report_dialogs_refresh() {}
