// The science, trade and military reports: three windows of the own
// player's advisors that live until the player closes them and follow the
// game at each refresh. The city report shares their title, their delay
// and their refresh of all reports.
#pragma once

#include <X11/Intrinsic.h>

// science_dialog_open, science_dialog_refresh, report_update_delay_on,
// report_update_delay_off and report_dialogs_refresh are the client core's
// (gui_iface.h). A report that is up already stays as it is, however it is
// asked for; a modal one keeps the main window insensitive until closed.
void trade_report_dialog_open(int modal);
void activeunits_report_dialog_open(int modal);

// Nothing while the reports are delayed or the report is closed.
void trade_report_dialog_refresh();
void activeunits_report_dialog_refresh();

// The window manager's close message, given the widget that received it.
void science_dialog_destroy(Widget w);
void trade_report_dialog_destroy(Widget w);
void activeunits_report_dialog_destroy(Widget w);

// Between the end of a turn and the new year: the reports keep what they
// show.
bool report_updates_delayed();

// The advisor's name over the government, nation, ruler and year, each
// line centred; the caller frees it.
char *report_title_text(const char *advisor_name);
