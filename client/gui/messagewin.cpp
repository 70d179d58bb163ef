// Placeholder until the messages window is built: messages routed there
// are not kept.
#include "gui_iface.h"

void meswin_add(const generic_message_packet *) {}
void meswin_clear() {}
void meswin_dialog_refresh() {}
void meswin_update_delay_on() {}
void meswin_update_delay_off() {}
