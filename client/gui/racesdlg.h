// The nation dialog: the player chooses nation, leader, sex and city style
// while the server offers the nations (client state 2). It is opened,
// greyed and closed through gui_iface.h; Ok sends the choice and the
// dialog stays until the server accepts it.
#pragma once

#include <X11/Intrinsic.h>

// Return in the dialog presses Ok.
void races_key_ok(Widget w);
