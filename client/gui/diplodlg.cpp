// Placeholders until the diplomacy meeting dialog is built: no meeting
// opens.
#include "gui_iface.h"

void diplodlg_handle_init_meeting(const diplomacy_info_packet *) {}
void diplodlg_handle_create_clause(const diplomacy_info_packet *) {}
void diplodlg_handle_remove_clause(const diplomacy_info_packet *) {}
void diplodlg_handle_cancel_meeting(const diplomacy_info_packet *) {}
void diplodlg_handle_accept_treaty(const diplomacy_info_packet *) {}
