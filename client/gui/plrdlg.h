// The players dialog (one row per non-barbarian player, with the
// intelligence report, the meeting request, the pact cancellation and the
// spaceship of the selected row's player) and the intelligence report.
#pragma once

#include <X11/Intrinsic.h>

struct player;

void players_dialog_open();
// The window manager's close message (action msg-close-players).
void players_dialog_destroy(Widget w);

// The report about one foreign player; while it is up the main window is
// insensitive and further opens are ignored.
void intel_dialog_open(player *pplayer);
