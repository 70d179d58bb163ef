// The client's packet dispatcher and the handlers that keep its copy of
// the world in step with the server: cities, units, tiles, the map size,
// players, the game record and the removals.
//
// Everything a packet carries is the server's word, not a promise: a
// handler checks every number it uses to index the model (players, unit
// types, improvements, advances, positions) and drops a packet that names
// nothing, with a line in the log.
#pragma once

struct city;
struct player;
struct spaceship;
struct city_info_packet;
struct city_name_suggestion_packet;
struct diplomat_action_packet;
struct game_info_packet;
struct generic_integer_packet;
struct generic_message_packet;
struct generic_values_packet;
struct map_info_packet;
struct move_unit_packet;
struct new_year_packet;
struct nuke_tile_packet;
struct player_info_packet;
struct ruleset_building_packet;
struct ruleset_city_packet;
struct ruleset_control_packet;
struct ruleset_game_packet;
struct ruleset_government_packet;
struct ruleset_nation_packet;
struct ruleset_ruler_title_packet;
struct ruleset_tech_packet;
struct ruleset_terrain_packet;
struct ruleset_unit_packet;
struct terrain_rules_record;
struct sabotage_list_packet;
struct spaceship_info_packet;
struct tile_info_packet;
struct unit_combat_packet;
struct unit_info_packet;

// Hands the decoded packet to the handler of its type and frees it. A type
// the client has no handler for ends the program.
void client_handle_packet(void *packet, int type);

// The serial number of the last investigation whose units arrived.
extern int last_investigate_serial;
// The city whose work area the map view shades, or none; set by the map
// view, cleared when that city changes or goes.
extern city *city_workers_overlay_city;
// Seconds left in the turn, counted down by the front end's timer.
extern int seconds_to_turndone;
// The change of the own gold over the last turn, and the gold then.
extern int net_income;
extern int last_turn_gold_amount;

void handle_server_shutdown(const generic_message_packet *packet);
void handle_city_info(const city_info_packet *packet);
void packhand_unit_info(const unit_info_packet *packet);
void handle_tile_info(const tile_info_packet *packet);
void handle_map_info(const map_info_packet *packet);
void handle_player_info(const player_info_packet *packet);
void handle_game_info(const game_info_packet *packet);
void packhand_move_unit(const move_unit_packet *packet);
void handle_remove_unit(const generic_integer_packet *packet);
void handle_remove_city(const generic_integer_packet *packet);
void handle_remove_player(const generic_integer_packet *packet);

// The handlers of the turn rhythm, the notices and the interactions.
void handle_year_advance(const new_year_packet *packet);
void handle_end_of_turn_notice(const void *packet);
void handle_game_state(const generic_integer_packet *packet);
void handle_select_nation(const generic_values_packet *packet);
void packhand_chat_msg(const generic_message_packet *packet);
void handle_report_page(const generic_message_packet *packet);
void handle_unit_combat(const unit_combat_packet *packet);
void handle_nuclear_explosion(const nuke_tile_packet *packet);
void handle_incite_bribe_cost(const generic_values_packet *packet);
void handle_sabotage_list(const sabotage_list_packet *packet);
void handle_diplomat_action(const diplomat_action_packet *packet);
void handle_city_name_suggest_reply(const city_name_suggestion_packet *packet);
void packhand_city_options(const generic_values_packet *packet);
void handle_spaceship_info(const spaceship_info_packet *packet);
// Sends the placement of the player's next built part (one request), 1
// when it did, 0 when nothing is left to place.
int client_spaceship_place_part(const player *pplayer, const spaceship *ship);

// The checks that handlers share: each logs what it refused.
bool packet_player_checked(int player_no);
bool packet_position_checked(int x, int y);

// The handlers of the rulesets (packhand_ruleset.cpp). Those given a
// record they may change take its help text and lists over and clear the
// record's pointers.
void handle_ruleset_control(const ruleset_control_packet *packet);
void handle_ruleset_game(const ruleset_game_packet *packet);
void handle_ruleset_tech(ruleset_tech_packet *packet);
void handle_ruleset_government(ruleset_government_packet *packet);
void handle_ruleset_ruler_title(const ruleset_ruler_title_packet *packet);
void handle_ruleset_unit(ruleset_unit_packet *packet);
void handle_ruleset_terrain_control(terrain_rules_record *packet);
void handle_ruleset_terrain(ruleset_terrain_packet *packet);
void handle_ruleset_building(ruleset_building_packet *packet);
void handle_ruleset_nation(const ruleset_nation_packet *packet);
void handle_ruleset_city(const ruleset_city_packet *packet);
