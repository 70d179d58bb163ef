// The worklists dialog and the worklist editor.
#pragma once

#include <X11/Intrinsic.h>

struct city;
struct worklist;

// The editor's OK hands over the edited worklist (with a city, its first
// entry is the current production); its cancel only says so.
using worklist_ok_callback = void (*)(const worklist *edited, void *user_data);
using worklist_cancel_callback = void (*)(void *user_data);
// Opens an editor on the worklist, of the city or of none, as a popup of
// the parent; returns its shell.
Widget worklist_editor_open(worklist *pwl, city *pcity, Widget parent, void *user_data,
                            worklist_ok_callback ok, worklist_cancel_callback cancel);
