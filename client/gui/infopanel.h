// The information panel of the main window: the info and unit labels, the
// indicator icons, the tax icons, the turn timeout and the turn-done
// button's colours. info_label_refresh, unit_info_label_refresh and
// turn_done_button_blink are the client core's (gui_iface.h).
#pragma once

// Whether the turn-done button shows its colours swapped (blinking).
extern int turn_done_blink_swapped;

void timeout_label_refresh();
// Each level is kept within the tile set's eight pictures.
void indicator_icons_set(int research, int warming, int cooling, int government);
