#include "dialogs_pending.h"

// Placeholder until the local options dialog is built: nothing opens.
void option_dialog_open() {}
// Placeholder until the message options dialog is built: nothing opens.
void messageopt_dialog_open() {}
// Placeholder until the players dialog is built: nothing opens.
void players_dialog_open() {}
// Placeholder until the players dialog is built: nothing to close.
void players_dialog_destroy(Widget) {}
// Placeholder until the messages window is built: nothing opens.
void meswin_dialog_open() {}
// Placeholder until the messages window is built: nothing to close.
void meswin_dialog_destroy(Widget) {}
// Placeholder until the rates dialog is built: nothing opens.
void rates_dialog_open() {}
// Placeholder until the worklists dialog is built: nothing opens.
void worklists_dialog_open(player *) {}
// Placeholder until the city report is built: nothing opens.
void city_report_dialog_open(int) {}
// Placeholder until the city report is built: nothing to close.
void city_report_dialog_destroy(Widget) {}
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
// Placeholder until the spaceship dialog is built: nothing opens.
void spaceship_dialog_open(player *) {}
// Placeholder until the spaceship dialog is built: nothing to close.
void spaceship_dialog_destroy_by_shell(Widget) {}
// Placeholder until the spaceship dialog is built: nothing to close.
void spaceship_dialog_key_close(Widget) {}
// Placeholder until the diplomacy meeting dialog is built: no gold field.
void diplodlg_gold_key(Widget) {}
