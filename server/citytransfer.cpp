/*
 * Hands a city to another player and splits an empire in a civil war, which is a run of such
 * handovers to a newly made player. A handover never changes the owner of the old record: it
 * builds a second record under a new id, recreates the units for their new owners, destroys the
 * old city and only then puts the new one on the map. Units pass in the same way, as new units
 * whose originals are wiped. For a while both records describe one square, so the order of the
 * steps matters. The civil war reuses the handover with stack resolving switched off and settles
 * the stacks once at its end.
 */
#include "citytransfer.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "advmilitary.h"
#include "aicmd.h"
#include "aifill.h"
#include "city.h"
#include "cityrefresh.h"
#include "citytools.h"
#include "cityworkers.h"
#include "game.h"
#include "gamehand.h"
#include "government.h"
#include "idex.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "nation.h"
#include "packets.h"
#include "packets_generic.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "settlers.h"
#include "srv_ids.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unittools.h"
#include "unittype.h"
#include "worklist.h"

namespace {

// The city's fields in a new record with its own worklist; the new record
// supports no units yet, the old one keeps its list.
city *city_record_copy(city *pcity)
{
  city *copy = city_alloc();
  // A move of the record moves its list along: the list is set aside
  // first, and the plain fields the move copies stay in the old record.
  genlist supported = std::move(pcity->supported_units);
  *copy = std::move(*pcity);
  pcity->supported_units = std::move(supported);
  // After the move both records point at the same worklist, so the new one gets a list of its own
  // and only the entries are copied. Sharing it would tie the new city to a list that belongs to
  // the record about to be destroyed.
  copy->worklist = worklist_allocate();
  if (pcity->worklist) {
    worklist_copy(copy->worklist, pcity->worklist);
  }
  return copy;
}

const char *type_name_of(const unit *punit)
{
  return unit_type_of(punit->type)->name;
}

// The verbose log line of one unit's passing and, when verbose, the
// giver's notice of it.
void transfer_told(player *giver, bool verbose, const char *text)
{
  log_message(LOG_VERBOSE, "%s", text);
  if (verbose) {
    player_notify(giver, "Game: %s.", text);
  }
}

// The unit passes to the player as a new unit on its square, with the
// same type, health, moves and veteran state, and the home city given.
void unit_pass_to(player *pplayer, const unit *punit, const city *home)
{
  // Only the new unit is made here. The original still exists afterwards, and the caller has to
  // wipe it or the unit would be there twice.
  unit_spawn_full(pplayer, punit->x, punit->y, punit->type, punit->veteran != 0, home->id,
                  punit->moves_left, punit->hp);
}

// The giver's units in the city pass to the taker with the city.
void city_square_units_pass(player *taker, player *giver, city *new_city, city *old_city,
                            bool verbose)
{
  genlist_cursor cursor;
  genlist_cursor_at(&cursor, &map_tile_at(old_city->x, old_city->y)->units, 0);
  while (unit *punit = static_cast<unit *>(genlist_cursor_next(&cursor))) {
    // Units of other players may stand on the square too; they keep their owner.
    if (punit->owner != giver->player_no) {
      continue;
    }
    char text[MAX_LEN_MSG];
    safe_snprintf(text, sizeof(text), "Transfered %s in %s from %s to %s", type_name_of(punit),
                  old_city->name, giver->name, taker->name);
    transfer_told(giver, verbose, text);
    // New units go to the front of the square's list, behind the walk.
    unit_pass_to(taker, punit, new_city);
    unit_wipe_in_loop(punit, &cursor);
  }
}

// Where one unit that the old city supported goes before it is removed.
void supported_unit_pass(player *taker, player *giver, city *new_city, const city *old_city,
                         const unit *punit, int kill_outside, bool verbose)
{
  // The map square still leads to the old record at this point, because the new city is placed
  // only after the old one is destroyed. That is why the comparisons here are with old_city.
  const city *here = map_tile_at(punit->x, punit->y)->city;
  if (here && here != old_city) {
    // A unit inside some other city goes to that city's owner, who need not be the giver or the
    // taker, and is supported from there. The distance limit does not apply to it.
    player *owner = city_owner_player(here);
    if (owner == giver) {
      log_message(LOG_VERBOSE, "Changed homecity of %s's %s in %s", giver->name,
                  type_name_of(punit), here->name);
      if (verbose) {
        player_notify(giver, "Game: Changed homecity of %s in %s.", type_name_of(punit),
                      here->name);
      }
    } else {
      char text[MAX_LEN_MSG];
      safe_snprintf(text, sizeof(text), "Transfered %s in %s from %s to %s", type_name_of(punit),
                    here->name, giver->name, owner->name);
      transfer_told(giver, verbose, text);
    }
    unit_pass_to(owner, punit, here);
    return;
  }
  // With no city to take them over, the remaining units get no successor and end when the caller
  // wipes them.
  if (!new_city) {
    return;
  }
  if (here == old_city) {
    unit_pass_to(taker, punit, new_city);
    return;
  }
  // A negative kill_outside keeps every unit in the field, 0 keeps none, and a positive value is
  // the greatest distance that survives: with 3, a unit 3 steps from the city passes to the taker
  // and one 4 steps away is lost.
  bool survives = kill_outside < 0
                  || (kill_outside > 0
                      && map_step_dist(punit->x, punit->y, old_city->x, old_city->y)
                             <= kill_outside);
  if (!survives) {
    return;
  }
  char text[MAX_LEN_MSG];
  safe_snprintf(text, sizeof(text), "Transfered %s at (%d, %d) from %s to %s", type_name_of(punit),
                punit->x, punit->y, giver->name, taker->name);
  transfer_told(giver, verbose, text);
  unit_pass_to(taker, punit, new_city);
}

// The wonder table stores city ids, so it must be pointed at the new record, and only after that
// record has received its new id.
void wonders_follow(const city *pcity)
{
  for (int id = 0; id < B_LAST; id++) {
    if (pcity->improvements[id] && impr_is_wonder(id)) {
      game.wonder_city_ids[id] = pcity->id;
    }
  }
}

// Positions are copied out because the units themselves are wiped during the transfer. A square
// that holds two of the units appears twice.
std::vector<map_position> supported_unit_squares(city *pcity)
{
  std::vector<map_position> squares;
  squares.reserve(static_cast<size_t>(unit_list_count(&pcity->supported_units)));
  for (const unit *punit : genlist_items<unit>(&pcity->supported_units)) {
    squares.push_back({punit->x, punit->y});
  }
  return squares;
}

std::vector<map_position> player_unit_squares(player *pplayer)
{
  std::vector<map_position> squares;
  squares.reserve(static_cast<size_t>(unit_list_count(&pplayer->units)));
  for (const unit *punit : genlist_items<unit>(&pplayer->units)) {
    squares.push_back({punit->x, punit->y});
  }
  return squares;
}

// Works on copied positions, so units may vanish while stacks are resolved without disturbing the
// walk.
void stacks_resolve(const std::vector<map_position> &squares, bool notify)
{
  for (map_position at : squares) {
    unit_stack_resolve(at.x, at.y, notify);
  }
}

// A taker who knows railroads lays them in a city taken from a player who
// knows none.
void city_rails_surprise(player *taker, player *giver, const city *pcity)
{
  // Any one of these is enough to stop the gift: roads not allowed by the terrain rules, a taker
  // without the advance, a giver who has it, or rails already on the square.
  if (!terrain_rules.may_road || player_flagged_tech_count(taker, TF_RAILROAD) == 0
      || player_flagged_tech_count(giver, TF_RAILROAD) > 0
      || (tile_specials_at(pcity->x, pcity->y) & S_RAILROAD)) {
    return;
  }
  player_notify(taker, "Game: The people in %s are stunned by your technological insight!\n"
                       "      Workers spontaneously gather and upgrade the city with railroads.",
                pcity->name);
  tile_add_specials(pcity->x, pcity->y, S_RAILROAD);
  tile_info_send(nullptr, pcity->x, pcity->y);
}

}  // namespace

// Returns null with nothing changed when the city or giver is missing, both players are the same,
// or the giver does not own the city. Otherwise pcity is destroyed on the way, so callers must go
// on with the returned city and drop the old pointer.
city *city_give_to_player(player *taker, player *giver, city *pcity, int kill_outside,
                          bool verbose, bool resolve_stacks, bool raze)
{
  if (!pcity || !giver || taker == giver || pcity->owner != giver->player_no) {
    return nullptr;
  }
  int x = pcity->x;
  int y = pcity->y;
  city *new_city = city_record_copy(pcity);
  // Until this line the copy still carries the old city's id; the index entry and the wonder table
  // both need the new one.
  new_city->id = id_next_free();
  id_index_add_city(new_city);
  wonders_follow(new_city);
  new_city->owner = taker->player_no;
  city_list_put_front(&taker->cities, new_city);

  map_give_cities(pcity, giver, taker);
  vision_reveal_city(taker, x, y);
  // The squares have to be noted before the transfer, which empties the old city's list of
  // supported units.
  std::vector<map_position> squares;
  if (resolve_stacks) {
    squares = supported_unit_squares(pcity);
  }
  // Units leave before the city is destroyed, since destroying a city also removes the units it
  // still supports.
  city_units_transfer(taker, giver, new_city, pcity, kill_outside, verbose);
  city_destroy(pcity);
  tile_set_city(x, y, new_city);
  tile_recompute_step_costs(x, y);
  // Either player may have lost or gained its capital.
  capital_cache_forget(giver);
  capital_cache_forget(taker);
  if (resolve_stacks) {
    stacks_resolve(squares, verbose);
  }

  // Runs after the old city and its routes are gone, so that partners have a slot free again for
  // the new id.
  city_reestablish_trade_routes(new_city);
  city_squares_recheck(taker, new_city);
  city_relink_worked_tiles(new_city);
  city_recompute(new_city);
  city_square_values_cache(new_city);
  // Razing changes the buildings the first refresh counted, hence the second one.
  if (raze) {
    city_raze_buildings(new_city);
    city_recompute(new_city);
  }
  city_info_send(nullptr, new_city);
  city_rails_surprise(taker, giver, new_city);
  // The giver may no longer see the square, so its memory of the city is renewed and sent to it
  // explicitly.
  update_player_city_copy(giver, new_city);
  city_info_send(giver, new_city);
  contact_check_around(x, y, taker->player_no);
  return new_city;
}

// Works in two passes: first the giver's units standing in the city, whatever city supports them,
// then the units the old city supports elsewhere. new_city may be null; then only units inside
// other cities live on.
void city_units_transfer(player *taker, player *giver, city *new_city, city *old_city,
                         int kill_outside, bool verbose)
{
  if (new_city) {
    city_square_units_pass(taker, giver, new_city, old_city, verbose);
  }
  genlist_cursor cursor;
  genlist_cursor_at(&cursor, &old_city->supported_units, 0);
  while (unit *punit = static_cast<unit *>(genlist_cursor_next(&cursor))) {
    // Any successor is created before the original is removed, as its type, health and moves are
    // read from the original.
    supported_unit_pass(taker, giver, new_city, old_city, punit, kill_outside, verbose);
    // The old city goes next: it is not refreshed and sent for each unit
    // that leaves it.
    unit_list_drop(&old_city->supported_units, punit);
    punit->homecity = 0;
    wipe_unit_safe(punit, &cursor, true);
  }
}

// The copied record already marks its worked squares, but the map squares do not yet lead to it.
// Each worked square is therefore set to empty and back to worked.
void city_relink_worked_tiles(city *pcity)
{
  for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
    for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
      if (city_square_is_worked(pcity, cx, cy)) {
        // Only a change of state links the map square.
        city_square_set_state(pcity, cx, cy, C_TILE_EMPTY);
        city_square_set_state(pcity, cx, cy, C_TILE_WORKER);
      }
    }
  }
}

// The copied slots name the old city's partners, but the partners do not know the new id, so each
// route is opened afresh from both sides. A route that is no longer allowed leaves its slot at 0.
void city_reestablish_trade_routes(city *pcity)
{
  for (int &slot : pcity->traderoute) {
    int partner_id = slot;
    city *partner = city_lookup_id(partner_id);
    if (!partner) {
      continue;
    }
    // The slot is cleared first because opening a route fills the first free one. With slots 12,
    // 0, 15, 0, city 12 returns to the first slot and city 15 moves up to the second.
    slot = 0;
    if (trade_route_allowed(pcity, partner)) {
      trade_route_open(pcity, partner);
    }
  }
}

// The government's base chance rises by 5 for each city in disorder and falls by 5 for each
// celebrating one. With a base of 30, three cities in disorder and one celebrating, prob is 40,
// and a dice of 0 to 39 means war. At 0 or below it never happens, at 100 or more always.
int civil_war_due(player *pplayer)
{
  int dice = static_cast<int>(rand_next(100));
  int prob = player_government(pplayer)->civil_war_chance;
  for (const city *pcity : genlist_items<city>(&pplayer->cities)) {
    if (city_is_in_disorder_state(pcity)) {
      prob += 5;
    }
    if (city_is_celebrating(pcity)) {
      prob -= 5;
    }
  }
  log_message(LOG_VERBOSE, "Civil war chance for %s: prob %d, dice %d", pplayer->name, prob,
              dice);
  return dice < prob;
}

namespace {

bool nation_in_use(int nation)
{
  for (int i = 0; i < game.nplayers; i++) {
    if (game.players[i].race == nation) {
      return true;
    }
  }
  return false;
}

// A playable nation that no player has, drawn at random; NATION_NONE when
// every one is taken.
int free_nation_draw()
{
  // Collecting the free nations first gives each the same chance with a single draw, and the empty
  // case must leave before the draw indexes the list.
  std::vector<int> free_nations;
  for (int n = 0; n < game.nations_playable; n++) {
    if (!nation_in_use(n)) {
      free_nations.push_back(n);
    }
  }
  if (free_nations.empty()) {
    return NATION_NONE;
  }
  return free_nations[rand_next(static_cast<uint32_t>(free_nations.size()))];
}

// Needs the rebel's nation to be set already. The sex is changed only if the picked name is among
// that nation's leaders; otherwise the value from the player setup stays.
void rebel_leader_name(player *rebel)
{
  char name[MAX_LEN_NAME];
  ai_player_name_pick(rebel->race, name);
  safe_strcpy_array(rebel->name, name);
  if (check_nation_leader_name(rebel->race, name)) {
    rebel->is_male = get_nation_leader_sex(rebel->race, name);
  }
}

// The rebels start from what the player had: half its gold, its advances
// and research, its goal.
void rebel_inherit(player *rebel, const player *pplayer)
{
  // Must run before the player's own gold is halved, or the rebel would get a quarter. Division
  // drops the odd coin: of 101 gold each side ends with 50.
  rebel->economic.gold = pplayer->economic.gold / 2;
  rebel->research.researched = 0;
  rebel->research.researchpoints = pplayer->research.researchpoints;
  rebel->research.researching = pplayer->research.researching;
  std::copy(std::begin(pplayer->invs), std::end(pplayer->invs), std::begin(rebel->invs));
  rebel->ai.control = 1;
  rebel->ai.tech_goal = pplayer->ai.tech_goal;
  rebel->ai.handicap = pplayer->ai.handicap;
  rebel->ai.fuzzy = pplayer->ai.fuzzy;
  rebel->ai.expand = pplayer->ai.expand;
  ai_skill_set(rebel, game.skill_level);
}

// The player left behind falls into anarchy and loses its embassies.
void player_after_split(player *pplayer)
{
  // Set before the rates are clamped, so that the full science rate is cut to what anarchy
  // permits.
  pplayer->government = game.anarchy_government;
  pplayer->revolution = 1;
  pplayer->economic.tax = 0;
  pplayer->economic.science = 100;
  pplayer->economic.luxury = 0;
  player_clamp_rates(pplayer);
  pplayer->economic.gold /= 2;
  pplayer->research.researched = 0;
  pplayer->turn_done = 1;
  pplayer->embassy = 0;
}

}  // namespace

// Returns null, with neither player changed, when no slot or nation is free. Otherwise the rebel
// has its state and map knowledge but no cities yet; those are handed over by the caller.
player *civil_war_player_create(player *pplayer)
{
  if (game.nplayers >= MAX_NUM_PLAYERS) {
    log_message(LOG_NORMAL, "No player slot is free: no civil war.");
    return nullptr;
  }
  int nation = free_nation_draw();
  if (nation == NATION_NONE) {
    log_message(LOG_NORMAL, "No nation is free: no civil war.");
    return nullptr;
  }
  // The first slot beyond the players in use. It is not counted until it is filled in, so walks
  // over the players do not meet a half-made one.
  player *rebel = &game.players[game.nplayers];
  player_server_setup(rebel, true);
  rebel->race = nation;
  rebel->city_style = get_nation_city_style(nation);
  rebel_leader_name(rebel);
  rebel->is_connected = 0;
  rebel->conn = nullptr;
  rebel->government = game.anarchy_government;
  // Rebel cities never get a free palace.
  rebel->capital = 1;
  for (player_diplstate &state : rebel->diplstates) {
    state.type = DS_NEUTRAL;
    state.has_reason_to_cancel = 0;
  }
  rebel_inherit(rebel, pplayer);
  player_after_split(pplayer);
  map_give_world(pplayer, rebel);
  game.nplayers++;
  player_danger_assess(rebel);
  if (pplayer->ai.control) {
    player_danger_assess(pplayer);
  }
  return rebel;
}

// Moves up to half of the player's cities, rounded down, to a new computer player. The city with
// the capital building always stays.
void civil_war_split(player *pplayer)
{
  player *rebel = civil_war_player_create(pplayer);
  if (!rebel) {
    return;
  }
  game_info_send(nullptr);
  player_info_send(pplayer, nullptr);
  player_info_send(rebel, nullptr);
  log_message(LOG_VERBOSE, "%s's nation is thrust into civil war, created AI player %s",
              pplayer->name, rebel->name);
  player_notify(pplayer, "Game: Your nation is thrust into civil war,  %s is declared the "
                         "leader of the rebel states.",
                rebel->name);

  // to_visit counts the cities left, including the current one, and to_go those still owed to the
  // rebels. Each city goes on a coin toss until the two meet, then every remaining one is taken.
  // With 5 cities, 2 are owed; if the capital comes first and the next two tosses fail, to_go
  // equals to_visit at 2 and the last two go.
  int to_visit = city_list_count(&pplayer->cities);
  int to_go = to_visit / 2;
  // The handover destroys the visited city and so takes it out of the list being walked, which
  // calls for a cursor.
  genlist_cursor cursor;
  genlist_cursor_at(&cursor, &pplayer->cities, 0);
  for (; city *pcity = static_cast<city *>(genlist_cursor_next(&cursor)); to_visit--) {
    if (city_has_impr(pcity, B_CAPITAL)
        || !(to_go >= to_visit || (to_go > 0 && rand_next(2) == 1))) {
      continue;
    }
    // The -1 lets all units in the field follow their city. Stacks are not resolved per city,
    // because later handovers can still change who owns the units on a square.
    city *rebel_city = city_give_to_player(rebel, pplayer, pcity, -1, false, false, false);
    if (!rebel_city) {
      log_message(LOG_VERBOSE, "Transfer city returned no city - aborting civil war.");
      // Cities passed before the failure stay with the rebels, so mixed stacks must be settled on
      // this way out too.
      stacks_resolve(player_unit_squares(pplayer), false);
      return;
    }
    log_message(LOG_VERBOSE, "%s declares allegiance to %s", rebel_city->name, rebel->name);
    player_notify(pplayer, "Game: %s declares allegiance to %s.", rebel_city->name, rebel->name);
    to_go--;
  }
  // Taken after the last handover, the list holds the units the player kept, which are the ones
  // that may now share a square with rebel units.
  stacks_resolve(player_unit_squares(pplayer), false);
  player_notify(nullptr,
                "Game: The capture of %s's capital and the destruction of the empire's "
                "administrative\n      structures have sparked a civil war.  Opportunists have "
                "flocked to the rebel cause,\n      and the upstart %s now holds power in %d "
                "rebel provinces.",
                pplayer->name, rebel->name, city_list_count(&rebel->cities));
}
