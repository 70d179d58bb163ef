// The worklists dialog (the own player's global worklists, kept by the
// server: every change is a request and the list follows the player
// information) and the worklist editor, which edits one worklist for its
// caller and sends nothing itself. worklists_dialog_refresh is the client
// core's (gui_iface.h).
#pragma once

#include <X11/Intrinsic.h>

struct city;
struct player;
struct worklist;

// Opens the dialog on the player's worklists unless it is up.
void worklists_dialog_open(player *pplayer);

// The editor's OK hands over the edited worklist (with a city, its first
// entry is the current production); its cancel only says so.
using worklist_ok_callback = void (*)(const worklist *edited, void *user_data);
using worklist_cancel_callback = void (*)(void *user_data);
// Opens an editor on the worklist, of the city or of none, as a popup of
// the parent; returns its shell. Either callback may be none.
Widget worklist_editor_open(worklist *pwl, city *pcity, Widget parent, void *user_data,
                            worklist_ok_callback ok, worklist_cancel_callback cancel);
