// The catalogue: the decoder of every packet type, 0 to 80. Many types
// share one layout (a family) and so one decoder.
#include "packets_catalogue.h"

#include "packets.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "packets_request.h"
#include "packets_ruleset.h"
#include "packets_world.h"

// Only ruleset records own anything beyond themselves.
void packet_record_free(int type, void *record)
{
  ruleset_packet_free(type, record);
}

packet_decoder_fn packet_decoders[PKT_LAST] = {
  read_packet_join_request,       // 0 PKT_JOIN_REQUEST
  read_packet_join_reply,         // 1 PKT_JOIN_REPLY
  read_packet_generic_message,    // 2 PKT_SERVER_SHUTDOWN
  read_packet_unit_info,          // 3 PKT_UNIT_INFO
  read_packet_move_unit,          // 4 PKT_MOVE_UNIT
  read_packet_generic_message,    // 5 PKT_TURN_DONE
  read_packet_new_year,           // 6 PKT_NEW_YEAR
  read_packet_tile_info,          // 7 PKT_TILE_INFO
  read_packet_generic_values,     // 8 PKT_SELECT_NATION
  read_packet_alloc_nation,       // 9 PKT_ALLOC_NATION
  read_packet_generic_message,    // 10 PKT_UNUSED_10
  read_packet_player_info,        // 11 PKT_PLAYER_INFO
  read_packet_game_info,          // 12 PKT_GAME_INFO
  read_packet_map_info,           // 13 PKT_MAP_INFO
  read_packet_generic_message,    // 14 PKT_CHAT_MSG
  read_packet_city_info,          // 15 PKT_CITY_INFO
  read_packet_city_request,       // 16 PKT_CITY_SELL
  read_packet_city_request,       // 17 PKT_CITY_BUY
  read_packet_city_request,       // 18 PKT_CITY_CHANGE
  read_packet_city_request,       // 19 PKT_CITY_WORKLIST
  read_packet_city_request,       // 20 PKT_CITY_MAKE_SPECIALIST
  read_packet_city_request,       // 21 PKT_CITY_MAKE_WORKER
  read_packet_city_request,       // 22 PKT_CITY_CHANGE_SPECIALIST
  read_packet_city_request,       // 23 PKT_CITY_RENAME
  read_packet_player_request,     // 24 PKT_PLAYER_RATES
  read_packet_player_request,     // 25 PKT_PLAYER_REVOLUTION
  read_packet_player_request,     // 26 PKT_PLAYER_GOVERNMENT
  read_packet_player_request,     // 27 PKT_PLAYER_RESEARCH
  read_packet_player_request,     // 28 PKT_PLAYER_WORKLIST
  read_packet_unit_request,       // 29 PKT_UNIT_BUILD_CITY
  read_packet_unit_request,       // 30 PKT_UNIT_DISBAND
  read_packet_generic_integer,    // 31 PKT_REMOVE_UNIT
  read_packet_generic_integer,    // 32 PKT_REMOVE_CITY
  read_packet_unit_request,       // 33 PKT_UNIT_CHANGE_HOMECITY
  read_packet_unit_combat,        // 34 PKT_UNIT_COMBAT
  read_packet_unit_request,       // 35 PKT_UNIT_ESTABLISH_TRADE
  read_packet_unit_request,       // 36 PKT_UNIT_HELP_BUILD_WONDER
  read_packet_unit_request,       // 37 PKT_UNIT_GOTO_TILE
  read_packet_generic_integer,    // 38 PKT_GAME_STATE
  read_packet_nuke_tile,          // 39 PKT_NUKE_TILE
  read_packet_diplomat_action,    // 40 PKT_DIPLOMAT_ACTION
  read_packet_generic_message,    // 41 PKT_PAGE_MSG
  read_packet_generic_integer,    // 42 PKT_REPORT_REQUEST
  read_packet_diplomacy_info,     // 43 PKT_DIPLOMACY_INIT_MEETING
  read_packet_diplomacy_info,     // 44 PKT_DIPLOMACY_CREATE_CLAUSE
  read_packet_diplomacy_info,     // 45 PKT_DIPLOMACY_REMOVE_CLAUSE
  read_packet_diplomacy_info,     // 46 PKT_DIPLOMACY_CANCEL_MEETING
  read_packet_diplomacy_info,     // 47 PKT_DIPLOMACY_ACCEPT_TREATY
  read_packet_diplomacy_info,     // 48 PKT_UNUSED_48
  read_packet_unit_request,       // 49 PKT_UNIT_AUTO
  read_packet_generic_empty,      // 50 PKT_END_OF_TURN_NOTICE
  read_packet_generic_integer,    // 51 PKT_REMOVE_PLAYER
  read_packet_unittype_info,      // 52 PKT_UNIT_UPGRADE_ALL
  read_packet_unit_request,       // 53 PKT_UNIT_UNLOAD
  read_packet_player_request,     // 54 PKT_PLAYER_TECH_GOAL
  read_packet_generic_integer,    // 55 PKT_CITY_REFRESH
  read_packet_generic_integer,    // 56 PKT_INCITE_BRIBE_INQUIRY
  read_packet_generic_values,     // 57 PKT_INCITE_BRIBE_COST
  read_packet_unit_request,       // 58 PKT_UNIT_UPGRADE
  read_packet_generic_integer,    // 59 PKT_PLAYER_CANCEL_PACT
  read_packet_ruleset_tech,       // 60 PKT_RULESET_TECH
  read_packet_ruleset_unit,       // 61 PKT_RULESET_UNIT
  read_packet_ruleset_building,   // 62 PKT_RULESET_BUILDING
  read_packet_generic_values,     // 63 PKT_CITY_OPTIONS
  read_packet_spaceship_info,     // 64 PKT_SPACESHIP_INFO
  read_packet_spaceship_action,   // 65 PKT_SPACESHIP_ACTION
  read_packet_unit_request,       // 66 PKT_UNIT_NUKE
  read_packet_ruleset_terrain,    // 67 PKT_RULESET_TERRAIN
  read_packet_ruleset_terrain_control, // 68 PKT_RULESET_TERRAIN_CONTROL
  read_packet_ruleset_government, // 69 PKT_RULESET_GOVERNMENT
  read_packet_ruleset_ruler_title, // 70 PKT_RULESET_RULER_TITLE
  read_packet_ruleset_control,    // 71 PKT_RULESET_CONTROL
  read_packet_generic_integer,    // 72 PKT_CITY_NAME_SUGGEST_REQUEST
  read_packet_city_name_suggestion, // 73 PKT_CITY_NAME_SUGGESTION
  read_packet_ruleset_nation,     // 74 PKT_RULESET_NATION
  read_packet_unit_request,       // 75 PKT_UNIT_PARADROP
  read_packet_ruleset_city,       // 76 PKT_RULESET_CITY
  read_packet_unit_connect,       // 77 PKT_UNIT_CONNECT
  read_packet_sabotage_list,      // 78 PKT_SABOTAGE_LIST
  read_packet_generic_integer,    // 79 PKT_ADVANCE_FOCUS
  read_packet_ruleset_game,       // 80 PKT_RULESET_GAME
};
