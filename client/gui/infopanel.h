// The information panel of the main window: the info and unit labels, the
// indicator icons, the turn timeout and the turn-done button's colours.
#pragma once

void timeout_label_refresh();
void indicator_icons_set(int research, int warming, int cooling, int government);
