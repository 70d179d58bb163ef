// Goto/Airlift: the focus unit sent or flown to a city picked by name.
#pragma once

// From the Orders menu and its key; only in a game with a focus unit.
// The main window waits meanwhile.
void goto_dialog_open();
