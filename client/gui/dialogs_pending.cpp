#include "dialogs_pending.h"

// Placeholder until the local options dialog is built: nothing opens.
void option_dialog_open() {}
// Placeholder until the message options dialog is built: nothing opens.
void messageopt_dialog_open() {}
// Placeholder until the worklists dialog is built: nothing opens.
void worklists_dialog_open(player *) {}
// Placeholder until the science, trade and military reports are built:
// nothing opens.
void activeunits_report_dialog_open(int) {}
// Placeholder until the science, trade and military reports are built:
// nothing opens.
void trade_report_dialog_open(int) {}
// Placeholder until the science, trade and military reports are built:
// nothing to close.
void activeunits_report_dialog_destroy(Widget) {}
// Placeholder until the science, trade and military reports are built:
// nothing to close.
void science_dialog_destroy(Widget) {}
// Placeholder until the science, trade and military reports are built:
// nothing to close.
void trade_report_dialog_destroy(Widget) {}
