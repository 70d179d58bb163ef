#include "handcheck.h"

#include "city.h"
#include "diplomats.h"
#include "diptreaty.h"
#include "game.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "nation.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "packets_world.h"
#include "player.h"
#include "plrhand.h"
#include "shared.h"
#include "srv_main.h"
#include "tech.h"
#include "unit.h"
#include "worklist.h"

namespace {

using request_check_fn = bool (*)(player *pplayer, const void *packet);

bool report_request_check(player *pplayer, const void *packet)
{
  int report = static_cast<const generic_integer_packet *>(packet)->value;
  switch (report) {
  case 0:
  case 1:
  case 2:
  case 4:
  case 5:
    return true;
  default:
    player_notify(pplayer, "Game: request for unknown report (type %d)", report);
    return false;
  }
}

// Only a human still without a nation chooses one, only while nations are
// chosen, and only among the playable nations and the city styles; the
// leader's name must be one that can be shown. Anything else is ignored.
bool nation_choice_check(player *pplayer, const void *packet)
{
  const auto *choice = static_cast<const alloc_nation_packet *>(packet);
  return server_state == SELECT_RACES_STATE && pplayer->race == NATION_NONE
         && choice->nation_no >= 0 && choice->nation_no < game.nations_playable
         && choice->city_style >= 0 && choice->city_style < game.city_style_count
         && choice->name[0] != '\0' && printable_name(choice->name);
}

// Before the game runs there is no government to overthrow: a new game
// would start in anarchy.
bool revolution_check(player *, const void *)
{
  return server_state == RUN_GAME_STATE;
}

bool tech_index_check(player *, const void *packet)
{
  int tech = static_cast<const player_request_packet *>(packet)->tech;
  return tech >= 0 && tech < game.num_tech_types && tech < A_LAST;
}

bool government_index_check(player *, const void *packet)
{
  int gov = static_cast<const player_request_packet *>(packet)->government;
  return gov >= 0 && gov < game.government_count;
}

// Every entry before the end mark names an improvement or a unit type of
// the rules; what follows the end mark is never read.
bool worklist_entries_check(const worklist *pwl)
{
  for (int id : pwl->ids) {
    if (id == WORKLIST_END) {
      return true;
    }
    bool improvement = id >= 0 && id < B_LAST;
    bool unit_type = id >= WORKLIST_UNIT_BASE && id < WORKLIST_UNIT_BASE + game.num_unit_types;
    if (!improvement && !unit_type) {
      return false;
    }
  }
  return true;
}

bool player_worklist_check(player *, const void *packet)
{
  const auto *request = static_cast<const player_request_packet *>(packet);
  return request->wl_idx >= 0 && request->wl_idx < MAX_NUM_WORKLISTS
         && worklist_entries_check(&request->worklist);
}

// A unit request names one of the sender's own units; any other id is
// ignored without an answer.
bool own_unit_check(player *pplayer, const void *packet)
{
  const auto *request = static_cast<const unit_request_packet *>(packet);
  return player_unit_by_id(pplayer, request->unit_id) != nullptr;
}

bool city_map_square_valid(int cx, int cy)
{
  return cx >= 0 && cx < CITY_MAP_SIZE && cy >= 0 && cy < CITY_MAP_SIZE;
}

// A city request names a city of the sender, and the values that its type
// uses as indices lie within their tables; anything else is ignored
// without an answer.
bool city_request_check(player *pplayer, int type, const city_request_packet *request)
{
  if (!player_city_by_id(pplayer, request->city_id)) {
    if (type == PKT_CITY_CHANGE && !city_lookup_id(request->city_id)) {
      log_message(LOG_NORMAL, "Pcity null in handle_city_change (%s, id = %d)!", pplayer->name,
                  request->city_id);
    }
    return false;
  }
  switch (type) {
  case PKT_CITY_SELL:
    return request->build_id >= 0 && request->build_id < B_LAST;
  case PKT_CITY_CHANGE:
    return request->build_id >= 0
           && request->build_id < (request->is_build_id_unit_id ? game.num_unit_types : B_LAST);
  case PKT_CITY_WORKLIST:
    return worklist_entries_check(&request->worklist);
  case PKT_CITY_MAKE_SPECIALIST:
  case PKT_CITY_MAKE_WORKER:
    return city_map_square_valid(request->worker_x, request->worker_y);
  default:
    return true;
  }
}

template <int type>
bool city_request_check_of(player *pplayer, const void *packet)
{
  return city_request_check(pplayer, type, static_cast<const city_request_packet *>(packet));
}

// A city whose copy is asked for exists; 0 asks for all the sender's.
bool city_refresh_check(player *, const void *packet)
{
  int id = static_cast<const generic_integer_packet *>(packet)->value;
  return id == 0 || city_lookup_id(id) != nullptr;
}

bool city_options_check(player *pplayer, const void *packet)
{
  return player_city_by_id(pplayer, static_cast<const generic_values_packet *>(packet)->id)
         != nullptr;
}

bool tile_on_map(int x, int y)
{
  return x >= 0 && x < map.xsize && y >= 0 && y < map.ysize;
}

// A request that sends the unit somewhere names a square of the map:
// movement, paths and landings read the map there.
bool own_unit_to_tile_check(player *pplayer, const void *packet)
{
  const auto *request = static_cast<const unit_request_packet *>(packet);
  return own_unit_check(pplayer, packet) && tile_on_map(request->x, request->y);
}

bool unit_move_check(player *pplayer, const void *packet)
{
  const auto *request = static_cast<const move_unit_packet *>(packet);
  return player_unit_by_id(pplayer, request->unit_id) && tile_on_map(request->x, request->y);
}

// An activity of the rules; a target is none or one special, the thing
// pillaged.
bool activity_valid(int activity, int target)
{
  bool one_special = target > 0 && target < (1 << S_NUM_BITS) && (target & (target - 1)) == 0;
  return activity >= 0 && activity < ACTIVITY_LAST && (target == 0 || one_special);
}

bool unit_info_check(player *pplayer, const void *packet)
{
  const auto *request = static_cast<const unit_info_packet *>(packet);
  return player_unit_by_id(pplayer, request->id) && tile_on_map(request->x, request->y)
         && activity_valid(request->activity, request->activity_target);
}

bool unit_type_check(player *, const void *packet)
{
  int type = static_cast<const unittype_info_packet *>(packet)->unit_type;
  return type >= 0 && type < game.num_unit_types;
}

// A pact is cancelled with another player of the game.
bool cancel_pact_check(player *pplayer, const void *packet)
{
  int other = static_cast<const generic_integer_packet *>(packet)->value;
  return other >= 0 && other < game.nplayers && other != pplayer->player_no;
}

bool unit_connect_check(player *, const void *packet)
{
  const auto *request = static_cast<const unit_connect_packet *>(packet);
  return tile_on_map(request->dest_x, request->dest_y) && request->activity >= 0
         && request->activity < ACTIVITY_LAST;
}

// A meeting's two parties are players of the game, two of them, and the
// sender is one: nobody speaks for others in a meeting.
bool meeting_parties_valid(const player *pplayer, const diplomacy_info_packet *packet)
{
  auto in_game = [](int player_no) { return player_no >= 0 && player_no < game.nplayers; };
  return in_game(packet->plrno0) && in_game(packet->plrno1) && packet->plrno0 != packet->plrno1
         && (pplayer->player_no == packet->plrno0 || pplayer->player_no == packet->plrno1);
}

bool meeting_check(player *pplayer, const void *packet)
{
  return meeting_parties_valid(pplayer, static_cast<const diplomacy_info_packet *>(packet));
}

// Only the opener asks for a meeting.
bool meeting_opening_check(player *pplayer, const void *packet)
{
  const auto *request = static_cast<const diplomacy_info_packet *>(packet);
  return meeting_parties_valid(pplayer, request) && request->plrno0 == pplayer->player_no;
}

// A clause is given by one of the parties and names an advance of the
// rules or an amount of gold that is not negative: a negative amount would
// move gold from the receiver to the giver.
bool clause_check(player *pplayer, const void *packet)
{
  const auto *request = static_cast<const diplomacy_info_packet *>(packet);
  if (!meeting_parties_valid(pplayer, request)
      || (request->plrno_from != request->plrno0 && request->plrno_from != request->plrno1)
      || request->clause_type < 0 || request->clause_type >= CLAUSE_LAST) {
    return false;
  }
  switch (request->clause_type) {
  case CLAUSE_ADVANCE:
    return request->value >= 0 && request->value < game.num_tech_types;
  case CLAUSE_GOLD:
    return request->value >= 0;
  default:
    return true;
  }
}

// The diplomat is the sender's own unit, the target is the kind of thing
// the action works on, and the value names a sabotage target (the
// improvement plus one; 0 the production, 69 any) or an advance (the
// number of advances: any).
bool diplomat_action_check(player *pplayer, const void *packet)
{
  const auto *request = static_cast<const diplomat_action_packet *>(packet);
  if (!player_unit_by_id(pplayer, request->diplomat_id)) {
    return false;
  }
  bool names_city = city_lookup_id(request->target_id) != nullptr;
  switch (request->action_type) {
  case ACTION_BRIBE_UNIT:
  case ACTION_SABOTAGE_UNIT:
    return unit_lookup_id(request->target_id) != nullptr;
  case ACTION_SABOTAGE:
    return names_city && request->value >= 0 && request->value <= SABOTAGE_RANDOM + 1;
  case ACTION_STEAL_TECH:
    return names_city && request->value >= 0 && request->value <= game.num_tech_types;
  case ACTION_EMBASSY:
  case ACTION_INCITE:
  case ACTION_POISON:
  case ACTION_INVESTIGATE:
  case ACTION_SABOTAGE_LIST:
    return names_city;
  default:
    return false;
  }
}

// The check of each type whose handler uses what the packet carries; each
// handler still to be built brings its check along.
request_check_fn request_check_of(int type)
{
  switch (type) {
  case PKT_REPORT_REQUEST:
    return report_request_check;
  case PKT_ALLOC_NATION:
    return nation_choice_check;
  case PKT_UNIT_INFO:
    return unit_info_check;
  case PKT_MOVE_UNIT:
    return unit_move_check;
  case PKT_UNIT_PARADROP:
    return own_unit_to_tile_check;
  case PKT_UNIT_UPGRADE_ALL:
    return unit_type_check;
  case PKT_UNIT_GOTO_TILE:
    return own_unit_to_tile_check;
  case PKT_UNIT_CONNECT:
    return unit_connect_check;
  case PKT_PLAYER_REVOLUTION:
    return revolution_check;
  case PKT_PLAYER_RESEARCH:
  case PKT_PLAYER_TECH_GOAL:
    return tech_index_check;
  case PKT_PLAYER_GOVERNMENT:
    return government_index_check;
  case PKT_PLAYER_WORKLIST:
    return player_worklist_check;
  case PKT_UNIT_BUILD_CITY:
  case PKT_UNIT_DISBAND:
  case PKT_UNIT_CHANGE_HOMECITY:
  case PKT_UNIT_ESTABLISH_TRADE:
  case PKT_UNIT_HELP_BUILD_WONDER:
  case PKT_UNIT_AUTO:
  case PKT_UNIT_UNLOAD:
  case PKT_UNIT_UPGRADE:
  case PKT_UNIT_NUKE:
    return own_unit_check;
  case PKT_CITY_SELL:
    return city_request_check_of<PKT_CITY_SELL>;
  case PKT_CITY_BUY:
    return city_request_check_of<PKT_CITY_BUY>;
  case PKT_CITY_CHANGE:
    return city_request_check_of<PKT_CITY_CHANGE>;
  case PKT_CITY_WORKLIST:
    return city_request_check_of<PKT_CITY_WORKLIST>;
  case PKT_CITY_MAKE_SPECIALIST:
    return city_request_check_of<PKT_CITY_MAKE_SPECIALIST>;
  case PKT_CITY_MAKE_WORKER:
    return city_request_check_of<PKT_CITY_MAKE_WORKER>;
  case PKT_CITY_CHANGE_SPECIALIST:
    return city_request_check_of<PKT_CITY_CHANGE_SPECIALIST>;
  case PKT_CITY_RENAME:
    return city_request_check_of<PKT_CITY_RENAME>;
  case PKT_CITY_REFRESH:
    return city_refresh_check;
  case PKT_CITY_OPTIONS:
    return city_options_check;
  case PKT_PLAYER_CANCEL_PACT:
    return cancel_pact_check;
  case PKT_DIPLOMAT_ACTION:
    return diplomat_action_check;
  case PKT_DIPLOMACY_INIT_MEETING:
    return meeting_opening_check;
  case PKT_DIPLOMACY_CREATE_CLAUSE:
  case PKT_DIPLOMACY_REMOVE_CLAUSE:
    return clause_check;
  case PKT_DIPLOMACY_CANCEL_MEETING:
  case PKT_DIPLOMACY_ACCEPT_TREATY:
    return meeting_check;
  default:
    return nullptr;
  }
}

}  // namespace

bool request_check(player *pplayer, int type, const void *packet)
{
  request_check_fn check = request_check_of(type);
  return !check || check(pplayer, packet);
}
