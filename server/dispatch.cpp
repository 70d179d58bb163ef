/*
 * Carries each decoded client packet to the code that answers it. dispatch_client_packet settles
 * join requests itself; for a connection that has a player it looks the type up in
 * packet_handlers, asks request_check, and only then calls the entry found. The entries share one
 * signature with an untyped record, so the small adapters ahead of the table cast the record back
 * to its struct and, where a handler wants plain values, unpack them. Nothing but the position in
 * the table ties a type number to a struct, so row, cast and decoded record must agree. The record
 * is released once, after the handler returns, so a handler must neither free it nor keep a
 * pointer to it.
 */
#include "dispatch.h"

#include <cassert>

#include "chat.h"
#include "cityhand.h"
#include "connecthand.h"
#include "diplhand.h"
#include "handcheck.h"
#include "log.h"
#include "nationhand.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "packets_player.h"
#include "packets_world.h"
#include "player.h"
#include "plrhand.h"
#include "report.h"
#include "spacerace.h"
#include "settings.h"
#include "srv_turn.h"
#include "unithand.h"

namespace {

// The request is a single number, so it travels in the general integer record; what the value
// means is decided only by the handler it is passed to.
void report_request_dispatch(player *pplayer, void *packet)
{
  handle_report_request(pplayer, static_cast<generic_integer_packet *>(packet)->value);
}

void chat_message_dispatch(player *pplayer, void *packet)
{
  handle_chat_message(pplayer, static_cast<generic_message_packet *>(packet));
}

// The record parameter has no name because nothing is read from it; the dispatcher still releases
// the record afterwards.
void turn_done_dispatch(player *pplayer, void *)
{
  handle_turn_done(pplayer);
}

void nation_choice_dispatch(player *pplayer, void *packet)
{
  handle_nation_choice(pplayer, static_cast<alloc_nation_packet *>(packet));
}

// The handler checks the number itself: which notice a bad one gets
// depends on the ship's state.
void spaceship_action_dispatch(player *pplayer, void *packet)
{
  auto *request = static_cast<spaceship_action_packet *>(packet);
  handle_spaceship_action(pplayer, request->action, request->num);
}

// A handler that takes its packet's record as it was decoded.
template <typename Packet, void (*handler)(player *, const Packet *)>
void record_dispatch(player *pplayer, void *packet)
{
  // The handler is a template argument, so each pair of record and handler yields its own plain
  // function that fits the table. The compiler checks that the handler accepts Packet, but not
  // that Packet is the record of the row's type number.
  handler(pplayer, static_cast<const Packet *>(packet));
}

// A variable template: each use is itself a constant function pointer, which lets it stand
// directly in the table. It fixes the record type, so a row names only its handler.
template <void (*handler)(player *, const diplomacy_info_packet *)>
constexpr packet_handler_fn meeting_dispatch = record_dispatch<diplomacy_info_packet, handler>;

void city_refresh_dispatch(player *pplayer, void *packet)
{
  handle_city_refresh(pplayer, static_cast<generic_integer_packet *>(packet)->value);
}

void city_name_suggest_dispatch(player *pplayer, void *packet)
{
  handle_city_name_suggest(pplayer, static_cast<generic_integer_packet *>(packet)->value);
}

// Rows 16 to 23 all go through this and so must all be decoded into the same record.
template <void (*handler)(player *, const city_request_packet *)>
constexpr packet_handler_fn city_request_dispatch = record_dispatch<city_request_packet, handler>;

// Serves rows 24, 26 to 28 and 54. Row 25, the revolution, needs no data and has its own adapter.
template <void (*handler)(player *, const player_request_packet *)>
constexpr packet_handler_fn player_request_dispatch = record_dispatch<player_request_packet, handler>;

void player_revolution_dispatch(player *pplayer, void *)
{
  handle_player_revolution(pplayer);
}

void player_cancel_pact_dispatch(player *pplayer, void *packet)
{
  handle_player_cancel_pact(pplayer, static_cast<generic_integer_packet *>(packet)->value);
}

// The handler takes two ids instead of the record, so record_dispatch does not fit here, although
// the other unit requests with this record use it.
void unit_establish_trade_dispatch(player *pplayer, void *packet)
{
  const auto *request = static_cast<unit_request_packet *>(packet);
  handle_unit_establish_trade(pplayer, request->unit_id, request->city_id);
}

// Only the unit type is read from this record; the handler sees none of its other fields.
void unit_upgrade_all_dispatch(player *pplayer, void *packet)
{
  handle_unit_upgrade_all(pplayer, static_cast<unittype_info_packet *>(packet)->unit_type);
}

void incite_bribe_inquiry_dispatch(player *pplayer, void *packet)
{
  handle_incite_bribe_inquiry(pplayer, static_cast<generic_integer_packet *>(packet)->value);
}

}  // namespace

// Indexed by packet type, purely by position: a row added or dropped in the middle shifts every
// later type to a wrong handler and a wrong cast. Type 42, for example, must find
// report_request_dispatch in the 43rd row. A null row means that the dispatcher logs the packet
// and drops it. Rows missing at the end would become null without a compile error. Row 0 is null
// because joins are settled before the lookup.
packet_handler_fn packet_handlers[PKT_LAST] = {
  nullptr,                  // 0 PKT_JOIN_REQUEST: the join handshake
  nullptr,                  // 1 PKT_JOIN_REPLY
  nullptr,                  // 2 PKT_SERVER_SHUTDOWN
  record_dispatch<unit_info_packet, handle_unit_info>, // 3 PKT_UNIT_INFO
  record_dispatch<move_unit_packet, handle_unit_move>, // 4 PKT_MOVE_UNIT
  turn_done_dispatch,       // 5 PKT_TURN_DONE
  nullptr,                  // 6 PKT_NEW_YEAR
  nullptr,                  // 7 PKT_TILE_INFO
  nullptr,                  // 8 PKT_SELECT_NATION
  nation_choice_dispatch,   // 9 PKT_ALLOC_NATION
  nullptr,                  // 10 PKT_UNUSED_10
  nullptr,                  // 11 PKT_PLAYER_INFO
  nullptr,                  // 12 PKT_GAME_INFO
  nullptr,                  // 13 PKT_MAP_INFO
  chat_message_dispatch,    // 14 PKT_CHAT_MSG
  nullptr,                  // 15 PKT_CITY_INFO
  city_request_dispatch<handle_city_sell>, // 16 PKT_CITY_SELL
  city_request_dispatch<handle_city_buy>, // 17 PKT_CITY_BUY
  city_request_dispatch<handle_city_change>, // 18 PKT_CITY_CHANGE
  city_request_dispatch<handle_city_worklist>, // 19 PKT_CITY_WORKLIST
  city_request_dispatch<handle_city_make_specialist>, // 20 PKT_CITY_MAKE_SPECIALIST
  city_request_dispatch<handle_city_make_worker>, // 21 PKT_CITY_MAKE_WORKER
  city_request_dispatch<handle_city_change_specialist>, // 22 PKT_CITY_CHANGE_SPECIALIST
  city_request_dispatch<handle_city_rename>, // 23 PKT_CITY_RENAME
  player_request_dispatch<handle_player_rates>,       // 24 PKT_PLAYER_RATES
  player_revolution_dispatch,                         // 25 PKT_PLAYER_REVOLUTION
  player_request_dispatch<handle_player_government>,  // 26 PKT_PLAYER_GOVERNMENT
  player_request_dispatch<handle_player_research>,    // 27 PKT_PLAYER_RESEARCH
  player_request_dispatch<handle_player_worklist>,    // 28 PKT_PLAYER_WORKLIST
  record_dispatch<unit_request_packet, handle_unit_build_city>, // 29 PKT_UNIT_BUILD_CITY
  record_dispatch<unit_request_packet, handle_unit_disband>, // 30 PKT_UNIT_DISBAND
  nullptr,                  // 31 PKT_REMOVE_UNIT
  nullptr,                  // 32 PKT_REMOVE_CITY
  record_dispatch<unit_request_packet, handle_unit_change_homecity>, // 33 PKT_UNIT_CHANGE_HOMECITY
  nullptr,                  // 34 PKT_UNIT_COMBAT
  unit_establish_trade_dispatch, // 35 PKT_UNIT_ESTABLISH_TRADE
  record_dispatch<unit_request_packet, handle_unit_help_build_wonder>, // 36 PKT_UNIT_HELP_BUILD_WONDER
  record_dispatch<unit_request_packet, handle_unit_goto_tile>,  // 37 PKT_UNIT_GOTO_TILE
  nullptr,                  // 38 PKT_GAME_STATE
  nullptr,                  // 39 PKT_NUKE_TILE
  record_dispatch<diplomat_action_packet, handle_diplomat_request>, // 40 PKT_DIPLOMAT_ACTION
  nullptr,                  // 41 PKT_PAGE_MSG
  report_request_dispatch,  // 42 PKT_REPORT_REQUEST
  meeting_dispatch<handle_diplomacy_init_meeting>, // 43 PKT_DIPLOMACY_INIT_MEETING
  meeting_dispatch<handle_diplomacy_create_clause>, // 44 PKT_DIPLOMACY_CREATE_CLAUSE
  meeting_dispatch<handle_diplomacy_remove_clause>, // 45 PKT_DIPLOMACY_REMOVE_CLAUSE
  meeting_dispatch<handle_diplomacy_cancel_meeting>, // 46 PKT_DIPLOMACY_CANCEL_MEETING
  meeting_dispatch<handle_diplomacy_accept_treaty>, // 47 PKT_DIPLOMACY_ACCEPT_TREATY
  nullptr,                  // 48 PKT_UNUSED_48
  record_dispatch<unit_request_packet, handle_unit_auto>, // 49 PKT_UNIT_AUTO
  nullptr,                  // 50 PKT_END_OF_TURN_NOTICE
  nullptr,                  // 51 PKT_REMOVE_PLAYER
  unit_upgrade_all_dispatch, // 52 PKT_UNIT_UPGRADE_ALL
  record_dispatch<unit_request_packet, handle_unit_unload>, // 53 PKT_UNIT_UNLOAD
  player_request_dispatch<handle_player_tech_goal>,   // 54 PKT_PLAYER_TECH_GOAL
  city_refresh_dispatch,    // 55 PKT_CITY_REFRESH
  incite_bribe_inquiry_dispatch, // 56 PKT_INCITE_BRIBE_INQUIRY
  nullptr,                  // 57 PKT_INCITE_BRIBE_COST
  record_dispatch<unit_request_packet, handle_unit_upgrade>, // 58 PKT_UNIT_UPGRADE
  player_cancel_pact_dispatch, // 59 PKT_PLAYER_CANCEL_PACT
  nullptr,                  // 60 PKT_RULESET_TECH
  nullptr,                  // 61 PKT_RULESET_UNIT
  nullptr,                  // 62 PKT_RULESET_BUILDING
  record_dispatch<generic_values_packet, handle_city_options>, // 63 PKT_CITY_OPTIONS
  nullptr,                  // 64 PKT_SPACESHIP_INFO
  spaceship_action_dispatch, // 65 PKT_SPACESHIP_ACTION
  record_dispatch<unit_request_packet, handle_unit_nuke>, // 66 PKT_UNIT_NUKE
  nullptr,                  // 67 PKT_RULESET_TERRAIN
  nullptr,                  // 68 PKT_RULESET_TERRAIN_CONTROL
  nullptr,                  // 69 PKT_RULESET_GOVERNMENT
  nullptr,                  // 70 PKT_RULESET_RULER_TITLE
  nullptr,                  // 71 PKT_RULESET_CONTROL
  city_name_suggest_dispatch, // 72 PKT_CITY_NAME_SUGGEST_REQUEST
  nullptr,                  // 73 PKT_CITY_NAME_SUGGESTION
  nullptr,                  // 74 PKT_RULESET_NATION
  record_dispatch<unit_request_packet, handle_unit_paradrop>, // 75 PKT_UNIT_PARADROP
  nullptr,                  // 76 PKT_RULESET_CITY
  record_dispatch<unit_connect_packet, handle_unit_connect>,    // 77 PKT_UNIT_CONNECT
  nullptr,                  // 78 PKT_SABOTAGE_LIST
  nullptr,                  // 79 PKT_ADVANCE_FOCUS
  nullptr,                  // 80 PKT_RULESET_GAME
};

// Takes over the record: the caller must not use it after this call, whether the packet was
// handled or dropped.
void dispatch_client_packet(connection *pc, void *packet, int type)
{
  // Guards the table index below. It disappears when NDEBUG is defined, so callers must pass a
  // type already in range.
  assert(type >= 0 && type < PKT_LAST);
  // Null as long as the connection has no player; the branches below rest on this.
  player *pplayer = player_of_connection(pc);
  // Joins come first, as the only type accepted from a connection without a player.
  if (type == PKT_JOIN_REQUEST) {
    if (pplayer) {
      // A second join would give the connection a second player, or close
      // it under its first one.
      log_message(LOG_NORMAL, "%s is already in the game: join request ignored.",
                  pplayer->name);
    } else {
      handle_join_request(pc, static_cast<join_request_packet *>(packet));
    }
  } else if (!pplayer) {
    log_message(LOG_VERBOSE, "got game packet from unaccepted connection");
  } else {
    // Reset ahead of the checks below, so even a packet that is then dropped, such as one from a
    // dead player, counts as activity. A repeated join does not get here.
    pplayer->nturns_idle = 0;
    // A dead player may still chat, and do nothing else.
    if (pplayer->is_alive || type == PKT_CHAT_MSG) {
      packet_handler_fn handler = packet_handlers[type];
      // Tested before request_check, which therefore sees only types that have a handler.
      if (!handler) {
        log_message(LOG_NORMAL, "uh got an unknown packet from %s", pplayer->name);
      } else if (request_check(pplayer, type, packet)) {
        // Handlers may rely on what request_check has established. When it returns false the
        // packet is dropped without a log line here.
        handler(pplayer, packet);
      }
    }
  }
  // Every branch above falls through to this point; an early return added there would skip the
  // release. The type goes along because the pointer alone does not tell which record it is.
  packet_record_free(type, packet);
}

// There is no default case: a number without one, such as 3, sends nothing.
void handle_report_request(player *pplayer, int report)
{
  // Other numbers were answered at the check.
  switch (report) {
  case 0:
    wonders_report(pplayer);
    break;
  case 1:
    top_cities_report(pplayer);
    break;
  case 2:
    demographics_report(pplayer);
    break;
  // Reports 4 and 5 share one function and differ only in its second argument, 1 for report 4 and
  // 2 for report 5.
  case 4:
    report_server_options(pplayer, 1);
    break;
  case 5:
    report_server_options(pplayer, 2);
    break;
  }
}
