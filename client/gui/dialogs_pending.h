// What the menus and the key actions open or close in dialogs that are
// still to be built. Each dialog's module takes its entries over, with
// its own header, when it is built.
#pragma once

#include <X11/Intrinsic.h>

struct player;

void option_dialog_open();
void messageopt_dialog_open();
void worklists_dialog_open(player *pplayer);
void activeunits_report_dialog_open(int modal);
void trade_report_dialog_open(int modal);

// The window manager's close message of each dialog, given the widget
// that received it.
void activeunits_report_dialog_destroy(Widget w);
void science_dialog_destroy(Widget w);
void trade_report_dialog_destroy(Widget w);

