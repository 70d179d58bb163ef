// Placeholders until the information panel is built: the labels keep
// their resource texts.
#include "infopanel.h"

#include "gui_iface.h"

void timeout_label_refresh() {}
void indicator_icons_set(int, int, int, int) {}
void info_label_refresh() {}
void unit_info_label_refresh(unit *) {}
void turn_done_button_blink(int) {}
