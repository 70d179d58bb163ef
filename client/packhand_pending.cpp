// The handlers that later parts of the client fill in. Each takes its
// packet and, for now, leaves the model as it is.
#include "packhand.h"

// Placeholder until the turn, notice and interaction handlers are built.
void handle_year_advance(const new_year_packet *) {}
// Placeholder until the turn, notice and interaction handlers are built.
void handle_end_of_turn_notice(const void *) {}
// Placeholder until the turn, notice and interaction handlers are built.
void packhand_chat_msg(const generic_message_packet *) {}
// Placeholder until the turn, notice and interaction handlers are built.
void handle_report_page(const generic_message_packet *) {}
// Placeholder until the turn, notice and interaction handlers are built.
void handle_unit_combat(const unit_combat_packet *) {}
// Placeholder until the turn, notice and interaction handlers are built.
void handle_nuclear_explosion(const nuke_tile_packet *) {}
// Placeholder until the turn, notice and interaction handlers are built.
void handle_incite_bribe_cost(const generic_values_packet *) {}
// Placeholder until the turn, notice and interaction handlers are built.
void handle_sabotage_list(const sabotage_list_packet *) {}
// Placeholder until the turn, notice and interaction handlers are built.
void handle_diplomat_action(const diplomat_action_packet *) {}
// Placeholder until the turn, notice and interaction handlers are built.
void handle_city_name_suggest_reply(const city_name_suggestion_packet *) {}
// Placeholder until the turn, notice and interaction handlers are built.
void packhand_city_options(const generic_values_packet *) {}
// Placeholder until the turn, notice and interaction handlers are built.
void handle_spaceship_info(const spaceship_info_packet *) {}
