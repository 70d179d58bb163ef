// The spaceship windows: one per player at most, each with the picture of
// the parts built, the ship's figures and, for the own ship, Launch.
#pragma once

#include <X11/Intrinsic.h>

struct player;

void spaceship_dialog_open(player *pplayer);
// The window whose shell this is goes; another widget: nothing (the window
// manager's close message, action msg-close-spaceship).
void spaceship_dialog_destroy_by_shell(Widget shell);
// Return in a window (action key-dialog-spaceship-close): the shell two
// levels above the widget.
void spaceship_dialog_key_close(Widget w);

// The shell of the player's window, or none, for the tests.
Widget spaceship_dialog_shell(const player *pplayer);
