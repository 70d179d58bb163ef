// Find City: every city the client knows, by name; picking one centres
// the map on it, Cancel puts the view back.
#pragma once

// From the Kingdom menu and its key; the main window waits meanwhile.
void find_dialog_open();
