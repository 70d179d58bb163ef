#include "dialogs_pending.h"

// Placeholder until the messages window is built: nothing opens.
void meswin_dialog_open() {}
// Placeholder until the messages window is built: nothing to close.
void meswin_dialog_destroy(Widget) {}
// Placeholder until the find-city and goto dialogs are built: nothing opens.
void find_dialog_open() {}
// Placeholder until the find-city and goto dialogs are built: nothing opens.
void goto_dialog_open() {}
// Placeholder until the revolution dialog is built: nothing opens.
void revolution_dialog_open() {}
// Placeholder until the city report is built: nothing opens.
void city_report_dialog_open(int) {}
// Placeholder until the city report is built: nothing to close.
void city_report_dialog_destroy(Widget) {}
