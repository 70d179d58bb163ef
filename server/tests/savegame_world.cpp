/*
 * Fills the global game, map and player records with one invented running game, empties them
 * again, and prints them as text so that two states can be compared. A build clears first, then
 * sets options and seed and makes the map, players, treaties, spaceships, cities, units, wonders,
 * the dead player and fog, with agents and anarchy last if asked for. Later steps find each
 * player's first city in `firsts`, where null means none. Map, players, cities and units draw on
 * one random stream seeded once, so an added draw or a moved step shifts the later choices.
 */
#include "savegame_world.h"

#include <cstring>
#include <sstream>
#include <vector>

#include "city.h"
#include "citytools.h"
#include "game.h"
#include "government.h"
#include "idex.h"
#include "improvement.h"
#include "map.h"
#include "mapgen.h"
#include "meta.h"
#include "maphand.h"
#include "nation.h"
#include "player.h"
#include "rand.h"
#include "spacerace.h"
#include "srv_ids.h"
#include "srv_main.h"
#include "startpos.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unittools.h"
#include "unittype.h"
#include "worklist.h"

namespace {

// What the rulesets put into the game record that the defaults reset.
struct ruleset_counts {
  int num_unit_types;
  int num_tech_types;
  int government_count;
  int initial_government;
  int anarchy_government;
  int ai_target_government;
  int firepower_factor;
  // Only the pointer is kept, so the text itself has to outlive the reset of the defaults.
  char *river_help_text;
};

// The values are matched to the fields by position. All but the last are ints, so a swapped pair
// would compile and go unnoticed.
ruleset_counts ruleset_counts_keep()
{
  return {game.num_unit_types, game.num_tech_types, game.government_count,
          game.initial_government, game.anarchy_government, game.ai_target_government,
          game.firepower_factor, terrain_rules.river_help_text};
}

// A field added to the struct needs a line here as well as in ruleset_counts_keep, or the default
// stays in the game record after a clear.
void ruleset_counts_restore(const ruleset_counts &kept)
{
  game.num_unit_types = kept.num_unit_types;
  game.num_tech_types = kept.num_tech_types;
  game.government_count = kept.government_count;
  game.initial_government = kept.initial_government;
  game.anarchy_government = kept.anarchy_government;
  game.ai_target_government = kept.ai_target_government;
  game.firepower_factor = kept.firepower_factor;
  terrain_rules.river_help_text = kept.river_help_text;
}

// Takes the lowest type number that fits. With no match it gives 0, itself a type number, so a
// caller cannot tell the two apart; type_with_flags below gives -1 instead.
int first_type_where(bool (*fits)(const unit_type &))
{
  for (int type = 0; type < game.num_unit_types; type++) {
    if (fits(unit_types[type])) {
      return type;
    }
  }
  return 0;
}

// Type numbers looked up once per build, after the ruleset counts are back in place, and handed to
// units_place and fog_make.
struct world_types {
  int settlers;
  int explorer;
  int soldier;
  int boat;
};

world_types world_types_find()
{
  world_types types;
  types.settlers = role_unit_at(F_CITIES, 0);
  types.explorer = role_unit_at(L_EXPLORER, 0);
  types.soldier = first_type_where([](const unit_type &t) {
    return t.move_type == LAND_MOVING && t.attack > 0 && t.defense > 0;
  });
  // Room for two is the least that will do, as units_place puts two soldiers on each boat.
  types.boat = first_type_where(
      [](const unit_type &t) { return t.move_type == SEA_MOVING && t.transport_cap >= 2; });
  return types;
}

bool tile_is_land(int x, int y)
{
  return map_get_terrain(x, y) != T_OCEAN;
}

// A city as founding makes one: the centre and `size` free squares worked.
city *world_city_found(player *pplayer, int x, int y, const char *name, int size)
{
  city *pcity = city_alloc();
  pcity->id = id_next_free();
  pcity->owner = pplayer->player_no;
  pcity->original = pplayer->player_no;
  pcity->x = x;
  pcity->y = y;
  safe_strcpy_array(pcity->name, name);
  pcity->size = size;
  pcity->worklist = worklist_allocate();
  pcity->shield_bonus = pcity->tax_bonus = pcity->science_bonus = 100;
  pcity->ai.trade_retention = 12;
  pcity->city_options = 15;
  pcity->incite_cost = -1;
  pcity->currently_building = B_TEMPLE;
  pcity->changed_from_id = B_TEMPLE;
  pcity->turn_last_built = -4000;
  pcity->turn_changed_target = -4000;
  for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
    for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
      // Only (0,0), (0,4), (4,0) and (4,4) are out of the city's reach. The city itself is at
      // (2,2).
      bool corner = (cx == 0 || cx == 4) && (cy == 0 || cy == 4);
      pcity->city_map[cx][cy] = corner ? C_TILE_UNAVAILABLE : C_TILE_EMPTY;
    }
  }
  tile_set_city(x, y, pcity);
  city_list_put_back(&pplayer->cities, pcity);
  id_index_add_city(pcity);
  city_vision_add(pcity);
  // The centre is worked besides the `size` squares and is not counted in `workers`.
  city_square_set_state(pcity, 2, 2, C_TILE_WORKER);
  int workers = 0;
  // Tries the eight squares round the centre row by row, so a city of size 3 in open country works
  // (1,1), (2,1) and (3,1). City square (1,3) of a city at (10,10) is map square (9,11).
  for (int cy = 1; cy <= 3 && workers < size; cy++) {
    for (int cx = 1; cx <= 3 && workers < size; cx++) {
      int mx = x + cx - 2;
      int my = y + cy - 2;
      if ((cx != 2 || cy != 2) && map_row_valid(my) && !map_tile_at(mx, my)->worked) {
        city_square_set_state(pcity, cx, cy, C_TILE_WORKER);
        workers++;
      }
    }
  }
  // Citizens who found no free square become specialists, so that workers and specialists add up
  // to the size.
  pcity->nelvis = size - workers;
  // An outer square another city may not take.
  city_square_set_state(pcity, 0, 2, C_TILE_UNAVAILABLE);
  city_info_send(nullptr, pcity);
  return pcity;
}

// The unit steps from where it stands to (x, y) as a move does: its new
// square comes into sight before the old one leaves it.
void unit_teleport(unit *punit, int x, int y)
{
  // The old position is noted first, because unit_vision_moved needs it after the unit's own
  // coordinates have been overwritten.
  int ox = punit->x;
  int oy = punit->y;
  unit_list_drop(&map_tile_at(ox, oy)->units, punit);
  punit->x = x;
  punit->y = y;
  unit_list_put_front(&map_tile_at(x, y)->units, punit);
  unit_vision_moved(punit, ox, oy);
}

// Land squares far enough apart for cities, in a shuffled order.
std::vector<map_position> city_sites(int spacing)
{
  std::vector<map_position> sites;
  // Keeping two rows clear at the top and bottom lets the five rows of a city's map fit. With 25
  // rows and a spacing of 3, y runs 2, 5, 8 and so on up to 20.
  for (int y = 2; y < map.ysize - 2; y += spacing) {
    // Every other row of sites is shifted one column: with a spacing of 3, y = 2 starts at x = 0,
    // y = 5 at x = 1 and y = 8 at x = 0 again.
    for (int x = (y / spacing) % 2; x < map.xsize; x += spacing) {
      if (tile_is_land(x, y)) {
        sites.push_back({x, y});
      }
    }
  }
  // A shuffle from the back: each place swaps with a random one at or before it. The draws come
  // from the game's own generator, so the seed settles which player gets which site.
  for (size_t i = sites.size(); i > 1; i--) {
    size_t j = rand_next(static_cast<uint32_t>(i));
    std::swap(sites[i - 1], sites[j]);
  }
  return sites;
}

// A square next to (x, y) of the wanted kind, or (x, y) itself.
map_position square_beside(int x, int y, bool land)
{
  // Columns wrap round the map but rows do not, so only the row needs a check. Squares with a city
  // on them are passed over.
  for (int dir = 0; dir < 8; dir++) {
    int nx = map_wrap_x(x + DIR_DX[dir]);
    int ny = y + DIR_DY[dir];
    if (map_row_valid(ny) && tile_is_land(nx, ny) == land && !map_tile_at(nx, ny)->city) {
      return {nx, ny};
    }
  }
  // Getting the start square back means that no neighbour fits. A caller that depends on the kind
  // has to test it again, as units_place does before it launches a boat.
  return {x, y};
}

// Most values are worked out from the player's index, so that a load which mixes up two players
// shows in the dump. At least two players are needed, since the last two slots get special parts.
void players_create(const savegame_world_options &options)
{
  game.nplayers = options.players;
  for (int i = 0; i < options.players; i++) {
    player *pplayer = &game.players[i];
    safe_snprintf(pplayer->name, sizeof(pplayer->name), "Ruler %d", i);
    safe_snprintf(pplayer->username, sizeof(pplayer->username), "user%d", i);
    pplayer->race = i % game.nations_playable;
    pplayer->city_style = get_nation_city_style(pplayer->race);
    // Goes round governments 1 to government_count - 1 and leaves out 0. With six governments,
    // player 4 gets 5 and player 5 gets 1 again.
    pplayer->government = 1 + i % (game.government_count - 1);
    pplayer->is_male = i % 2;
    // The last three numbers are rates and add up to 100. The first grows by 7 a player: 100, 107,
    // 114.
    pplayer->economic = {100 + 7 * i, 30, 60, 10};
    pplayer->research.researched = 3 * i;
    pplayer->research.researchpoints = 2 + i;
    pplayer->futuretech = i % 3;
    pplayer->capital = i % 2;
    pplayer->revolution = i % 4 == 3 ? 2 : 0;
    pplayer->reputation = 1000 - 10 * i;
    // Each player has the bit of the next one, and the last wraps round to player 0. Player 0 also
    // gets the top bit of a 32-bit word, which makes 0x80000002, a value that must survive as
    // unsigned.
    pplayer->embassy = (1u << ((i + 1) % options.players)) | (i == 0 ? 0x80000000u : 0);
    player_map_create(pplayer);
    // Each technology is known with a chance of one in three, whatever it requires. The states are
    // recomputed once, after the whole set is in place.
    for (int tech = 1; tech < game.num_tech_types; tech++) {
      if (rand_next(3) == 0) {
        tech_state_set(pplayer, tech, TECH_KNOWN);
      }
    }
    research_recompute_states(pplayer);
    // Adding 1 to the draw keeps the result from 1 to num_tech_types - 1, so 0 never comes up
    // here, while the goal below may be 0.
    pplayer->research.researching = 1 + static_cast<int>(rand_next(game.num_tech_types - 1));
    pplayer->ai.tech_goal = static_cast<int>(rand_next(game.num_tech_types));
    pplayer->ai.skill_level = i % 2 == 0 ? 3 : 7;
    // One valid list a player, in a slot that moves with the index. A unit is entered as
    // WORKLIST_UNIT_BASE plus its type, a building by its plain number, and WORKLIST_END closes
    // the list.
    worklist *pwl = &pplayer->worklists[i % MAX_NUM_WORKLISTS];
    pwl->is_valid = 1;
    safe_snprintf(pwl->name, sizeof(pwl->name), "Plan of %d", i);
    pwl->ids[0] = B_GRANARY;
    pwl->ids[1] = WORKLIST_UNIT_BASE + 1;
    pwl->ids[2] = WORKLIST_END;
  }
  // With the default six players, 0 to 3 are human, 4 is the computer player and 5 the barbarian.
  player *computer = &game.players[options.players - 2];
  computer->ai.control = 1;
  player *barbarian = &game.players[options.players - 1];
  barbarian->ai.control = 1;
  barbarian->ai.is_barbarian = 1;
  // Replaces the race given in the loop, which came from the playable nations only, with the last
  // nation loaded.
  barbarian->race = game.nations_loaded - 1;
  game.barbarian_count = 1;
}

// Humans keep every kind of pact; computer players are at war or have not
// met, since a load cancels their pacts.
void diplomacy_set(const savegame_world_options &options)
{
  // Writes the state on both sides but the reason to cancel only on the first. After the
  // cease-fire below, player 1 holds a reason of 2 and player 3 holds 0.
  auto both = [](int a, int b, int type, int turns, int reason) {
    game.players[a].diplstates[b] = {type, turns, reason};
    game.players[b].diplstates[a] = {type, turns, 0};
  };
  // The fixed numbers 0 to 3 are all human only with six players or more. Pairs not named here or
  // in the loop, such as 0 and 2, keep the state they had.
  both(0, 1, DS_ALLIANCE, 0, 0);
  both(1, 3, DS_CEASEFIRE, 12, 2);
  both(0, 3, DS_PEACE, 0, 1);
  both(1, 2, DS_NEUTRAL, 0, 0);
  for (int human = 0; human < options.players - 2; human++) {
    // Humans with an even number are at war with the computer player, and those with an odd number
    // have not met it.
    both(human, options.players - 2, human % 2 == 0 ? DS_WAR : DS_NO_CONTACT, 0, 0);
    both(human, options.players - 1, DS_WAR, 0, 0);
  }
}

void spaceships_set()
{
  spaceship *building = &game.players[0].spaceship;
  building->state = SSHIP_STARTED;
  building->structurals = 6;
  // Five of the six structurals are placed and one is left over, so the count and the placed parts
  // differ. The components differ in the same way: three built, two in use as fuel and propulsion.
  for (int i = 0; i < 5; i++) {
    building->structure[i] = 1;
  }
  building->components = 3;
  building->fuel = 1;
  building->propulsion = 1;
  building->modules = 4;
  building->habitation = 1;
  building->life_support = 1;
  building->solar_panels = 2;
  // Has to follow the counts it works from. The mass and success rate that the dump prints are not
  // set by hand.
  spaceship_derive_stats(building);
  spaceship *launched = &game.players[1].spaceship;
  launched->state = SSHIP_LAUNCHED;
  launched->structurals = 32;
  memset(launched->structure, 1, sizeof(launched->structure));
  launched->components = 16;
  launched->fuel = 8;
  launched->propulsion = 8;
  launched->modules = 12;
  launched->habitation = 4;
  launched->life_support = 4;
  launched->solar_panels = 4;
  // Lies between the year the build starts with, -3750, and the -3550 that fog_make leaves behind.
  launched->launch_year = -3600;
  spaceship_derive_stats(launched);
}

void cities_found(const savegame_world_options &options, std::vector<city *> &firsts)
{
  std::vector<map_position> sites = city_sites(options.city_spacing);
  size_t next = 0;
  int alive = options.players - 1;  // the barbarian founds nothing
  // Hands out one city a player in each round, so that when sites run short the players still
  // differ by one city at most.
  for (int c = 0; c < options.cities_per_player; c++) {
    for (int i = 0; i < alive && next < sites.size(); i++) {
      // The dead player's entry in `firsts` stays null, and later steps have to allow for that.
      if (options.dead_player && i == 2) {
        continue;
      }
      player *pplayer = &game.players[i];
      char name[32];
      safe_snprintf(name, sizeof(name), "Town %d-%d", i, c);
      map_position at = sites[next++];
      // Sizes run from 1 to 4: player 4 in round 1 gets 1 + 5 % 4 = 2.
      city *pcity = world_city_found(pplayer, at.x, at.y, name, 1 + (i + c) % 4);
      if (c == 0) {
        firsts[i] = pcity;
        pcity->improvements[B_CAPITAL] = 1;
      }
      pcity->food_stock = 5 * c + i;
      pcity->shield_stock = 3 * c;
      pcity->steal = c % 2;
      pcity->anarchy = c == 1 ? 1 : 0;
      pcity->rapture = c == 2 ? 3 : 0;
      pcity->was_happy = c % 2;
      pcity->did_buy = (i + c) % 2;
      pcity->did_sell = c == 0;
      pcity->airlift = c == 1;
      pcity->city_options = 15 + 16 * (c % 3);
      pcity->turn_last_built = -3800 + c;
      pcity->before_change_shields = c;
      pcity->improvements[B_GRANARY] = c % 2;
      // This flag and the next number go together, since the number is a unit type in odd rounds
      // and a building in even ones.
      pcity->is_building_unit = c % 2;
      pcity->currently_building = c % 2 ? 1 : B_TEMPLE;
      pcity->worklist->ids[0] = WORKLIST_UNIT_BASE + c;
      pcity->worklist->ids[1] = B_GRANARY;
      pcity->worklist->ids[2] = WORKLIST_END;
      pcity->worklist->ids[5] = 17;  // stale, past the end
      // The city was already sent when it was founded; this send follows the changes made to it
      // since then.
      city_info_send(nullptr, pcity);
    }
  }
  map.num_start_positions = 0;
  for (int i = 0; i < options.players; i++) {
    if (firsts[i]) {
      // Positions are packed, so the index is not the player's number: with player 2 dead, player
      // 3's city is entry 2. Players without a city are made up for below from the sites left
      // over.
      map.start_positions[map.num_start_positions++] = {firsts[i]->x, firsts[i]->y};
    }
  }
  // Every player slot had a position when the game started.
  while (map.num_start_positions < options.players && next < sites.size()) {
    map.start_positions[map.num_start_positions++] = sites[next++];
  }
}

void units_place(const savegame_world_options &options, const world_types &types,
                 const std::vector<city *> &firsts)
{
  for (int i = 0; i < options.players; i++) {
    player *pplayer = &game.players[i];
    if (options.dead_player && i == 2) {
      continue;
    }
    // Copied into a vector so that units can be dealt out to the cities by index.
    std::vector<city *> cities;
    for (city *pcity : genlist_items<city>(&pplayer->cities)) {
      cities.push_back(pcity);
    }
    for (int u = 0; u < options.units_per_player; u++) {
      // Of the default eight units, 0, 3 and 6 are soldiers, 1, 4 and 7 settlers, and 2 and 5
      // explorers.
      int type = u % 3 == 0 ? types.soldier : u % 3 == 1 ? types.settlers : types.explorer;
      unit *punit;
      if (cities.empty()) {
        // Initialisers in braces are evaluated from left to right, so x is drawn before y. As two
        // arguments of one call the order would be open, and the same seed could give other
        // squares.
        map_position at = {static_cast<int>(rand_next(map.xsize)),
                           static_cast<int>(rand_next(map.ysize))};
        punit = unit_spawn(pplayer, at.x, at.y, type, u % 2, 0, -1);
      } else {
        // Stacks in the cities, supported by them.
        city *home = cities[u % cities.size()];
        punit = unit_spawn(pplayer, home->x, home->y, type, u % 2, home->id, -1);
      }
      punit->activity_count = u;
      punit->ai.control = u % 4 == 3;
      punit->moved = u % 2;
      punit->paradropped = u == 5;
      punit->foul = u == 6;
      punit->hp = unit_type_at(type)->hitpoints - u % 2;
      punit->moves_left = u;
      // Remainders 0 and 1 keep the activity the unit was spawned with. Of the two default
      // explorers, number 2 gets a goto here, which leaves number 5 as the one that travels in
      // fog_make.
      if (u % 5 == 4) {
        unit_set_activity(punit, ACTIVITY_FORTIFIED);
      } else if (u % 5 == 2) {
        unit_set_activity(punit, ACTIVITY_GOTO);
        // A different target for each player: on a map 40 wide, player 0 heads for (39,0) and
        // player 3 for (36,3).
        punit->goto_x = map.xsize - 1 - i;
        punit->goto_y = i;
      } else if (u % 5 == 3) {
        unit_set_activity_on(punit, ACTIVITY_PILLAGE, S_ROAD);
        // Set after the activity, so that 2 is the count that stands and not the `u` from above.
        punit->activity_count = 2;
      }
    }
    // A boat beside the first city, carrying two land units.
    if (i < 2 && firsts[i]) {
      map_position sea = square_beside(firsts[i]->x, firsts[i]->y, false);
      // An inland city gets its own square back from square_beside, and then no boat is made.
      if (!tile_is_land(sea.x, sea.y)) {
        unit *boat = unit_spawn(pplayer, sea.x, sea.y, types.boat, false, firsts[i]->id, -1);
        for (int p = 0; p < 2; p++) {
          unit *passenger = unit_spawn(pplayer, sea.x, sea.y, types.soldier, true, 0, 0);
          // The link is the boat's id, so the boat has to be spawned first. Both passengers stand
          // on the boat's square.
          passenger->transported_by = boat->id;
          unit_set_activity(passenger, ACTIVITY_SENTRY);
        }
      }
    }
  }
}

// Fog: every player's explorer travels; what it saw on the way stays
// remembered as it was, at the year it left.
void fog_make(const savegame_world_options &options, const world_types &types)
{
  for (int step = 0; step < 4; step++) {
    // The year moves on before the explorers do, so the squares left behind in the four steps
    // carry -3700, -3650, -3600 and -3550 when the build starts at -3750.
    game.year += 50;
    for (int i = 0; i < options.players; i++) {
      for (unit *punit : genlist_items<unit>(&game.players[i].units)) {
        if (punit->type == types.explorer && punit->activity == ACTIVITY_IDLE) {
          // Player 0 goes three columns a step and each later player one more. The row changes by
          // -1, 0, 1 and 2, held inside the map. Only the lists of the squares are relinked by the
          // teleport, not the player's list walked here.
          unit_teleport(punit, map_wrap_x(punit->x + 3 + i), map_clip_y(punit->y + step - 1));
        }
      }
    }
  }
  // Work on squares in and out of sight: roads, irrigation and fallout.
  for (int i = 0; i < options.players; i++) {
    for (city *pcity : genlist_items<city>(&game.players[i].cities)) {
      tile_add_specials(pcity->x, pcity->y, S_ROAD);
      // Without a free land neighbour this is the city's own square, which then gets all three
      // specials.
      map_position beside = square_beside(pcity->x, pcity->y, true);
      tile_add_specials(beside.x, beside.y, S_IRRIGATION | S_FALLOUT);
      tile_info_send(nullptr, pcity->x, pcity->y);
      tile_info_send(nullptr, beside.x, beside.y);
    }
  }
  // Cities grow while some who saw them look elsewhere.
  for (int i = 0; i < options.players; i++) {
    for (city *pcity : genlist_items<city>(&game.players[i].cities)) {
      // Size and specialists rise together, so the worked squares still add up with them.
      pcity->size++;
      pcity->nelvis++;
      city_info_send(nullptr, pcity);
    }
  }
}

// The first wonder by number goes to player 0's first city and the second counts as destroyed. A
// held wonder is recorded twice, in the city and in the game's table, and the two must agree.
void wonders_set(const std::vector<city *> &firsts)
{
  int held = -1;
  int destroyed = -1;
  for (int id = 0; id < B_LAST; id++) {
    if (impr_is_wonder(id)) {
      if (held < 0) {
        held = id;
      } else if (destroyed < 0) {
        destroyed = id;
      }
    }
  }
  if (held >= 0 && firsts[0]) {
    firsts[0]->improvements[held] = 1;
    game.wonder_city_ids[held] = firsts[0]->id;
  }
  if (destroyed >= 0) {
    game.wonder_city_ids[destroyed] = 64000;  // a city gone long ago
  }
}

// A type must have all the wanted flags and none of the refused ones; -1 means there is none.
int type_with_flags(unsigned wanted, unsigned refused)
{
  for (int type = 0; type < game.num_unit_types; type++) {
    unsigned flags = unit_types[type].flags;
    if ((flags & wanted) == wanted && (flags & refused) == 0) {
      return type;
    }
  }
  return -1;
}

// Has to run after wonders_set, because it looks for a wonder whose entry in the game's table is
// still 0.
void agents_place(const savegame_world_options &options, const std::vector<city *> &firsts)
{
  player *own = &game.players[0];
  city *target = firsts[options.players - 2];
  // Spies are refused here, so a type that carries both flags is taken as the spy and not as the
  // diplomat.
  int diplomat = type_with_flags(1u << F_DIPLOMAT, 1u << F_SPY);
  int spy = type_with_flags(1u << F_SPY, 0);
  if (target && diplomat >= 0 && spy >= 0) {
    map_position beside = square_beside(target->x, target->y, true);
    unit_spawn(own, beside.x, beside.y, diplomat, false, 0, -1);
    unit_spawn(own, beside.x, beside.y, spy, false, 0, -1);
  }
  int caravan = type_with_flags(1u << F_CARAVAN, 0);
  int wonder = -1;
  // The loop does not stop at a match, so the free wonder with the highest number is taken.
  for (int id = 0; id < B_LAST; id++) {
    if (impr_is_wonder(id) && !game.wonder_city_ids[id]) {
      wonder = id;
    }
  }
  if (caravan < 0 || wonder < 0 || !firsts[0]) {
    return;
  }
  for (city *pcity : genlist_items<city>(&own->cities)) {
    if (pcity != firsts[0]) {
      pcity->is_building_unit = 0;
      pcity->currently_building = wonder;
      pcity->shield_stock = 0;
      map_position beside = square_beside(pcity->x, pcity->y, true);
      // The caravan belongs to the first city but stands beside the one that builds the wonder.
      // Only one city is changed, as the return ends the walk.
      unit_spawn(own, beside.x, beside.y, caravan, false, firsts[0]->id, -1);
      return;
    }
  }
}

// Player 2 has nothing to remove at this point, since cities_found and units_place passed it over.
void dead_player_set(const savegame_world_options &options)
{
  if (!options.dead_player) {
    return;
  }
  player *dead = &game.players[2];
  dead->is_alive = 0;
  // A player who lost everything sees the whole map for good.
  vision_grant_all(dead);
}

}  // namespace

void savegame_world_clear()
{
  game_drop_all_players();
  for (player &slot : game.players) {
    player_map_free(&slot);
    // memset fills single bytes, so this holds only while TECH_UNKNOWN is 0 or the entries are one
    // byte wide.
    memset(slot.invs, TECH_UNKNOWN, sizeof(slot.invs));
  }
  // The counts have to be read before the defaults are set and put back after, since the type and
  // technology loops of the next build run up to them.
  ruleset_counts kept = ruleset_counts_keep();
  game_set_defaults();
  ruleset_counts_restore(kept);
  // What the server's start sets before any load.
  safe_strcpy_array(game.metastring, "(default)");
  safe_strcpy_array(game.metaserver, DEFAULT_META_SERVER_ADDR);
  game.metaserver_port = DEFAULT_META_SERVER_PORT;
  ids_reset();
  server_state = PRE_GAME_STATE;
}

// Can be called again and again, as it clears first. The same options on the same rulesets start
// the random stream from the same seed.
void savegame_world_build(const savegame_world_options &options)
{
  savegame_world_clear();
  game.fresh_game = 0;
  game.fogofwar = options.fog ? 1 : 0;
  game.fogofwar_previous = game.fogofwar;
  game.year = -3750;
  game.randseed = static_cast<int>(options.seed);
  game.max_players = options.players;
  map.xsize = options.xsize;
  map.ysize = options.ysize;
  map.landpercent = options.landpercent;
  map.seed = static_cast<int>(options.seed);
  rand_seed(options.seed);
  map_generate_world();
  continents_number();

  players_create(options);
  diplomacy_set(options);
  spaceships_set();
  world_types types = world_types_find();
  // One entry a player, filled by cities_found. It stays null for the barbarian, for the dead
  // player and for anyone the sites did not reach.
  std::vector<city *> firsts(options.players, nullptr);
  cities_found(options, firsts);
  units_place(options, types, firsts);
  wonders_set(firsts);
  dead_player_set(options);
  fog_make(options, types);
  if (options.agents) {
    agents_place(options, firsts);
  }
  if (options.anarchy) {
    game.players[0].government = game.anarchy_government;
    game.players[0].revolution = 0;
  }
  // The numbers are thrown away; what counts is that the generator, whose state the dump prints,
  // moves on.
  for (int i = 0; i < 17; i++) {
    rand_next(1000);
  }
  // Set last, so the whole build runs in the pregame state that the clear left.
  server_state = RUN_GAME_STATE;
}

namespace {

void dump_city(std::ostringstream &out, city *pcity)
{
  out << "city " << pcity->id << " owner " << pcity->owner << " at " << pcity->x << ","
      << pcity->y << " '" << pcity->name << "' original " << pcity->original << " size "
      << pcity->size << " steal " << pcity->steal << " specialists " << pcity->nelvis << "/"
      << pcity->nscientist << "/" << pcity->ntaxman << " routes";
  for (int route : pcity->traderoute) {
    out << " " << route;
  }
  out << " stocks " << pcity->food_stock << "/" << pcity->shield_stock << " turns "
      << pcity->turn_last_built << "/" << pcity->turn_changed_target << " changed "
      << pcity->changed_from_id << "/" << pcity->changed_from_is_unit << "/"
      << pcity->before_change_shields << " moods " << pcity->anarchy << "/" << pcity->rapture
      << "/" << pcity->was_happy << " bought " << pcity->did_buy << "/" << pcity->did_sell
      << "/" << pcity->airlift << " options " << pcity->city_options << " building "
      << pcity->is_building_unit << "/" << pcity->currently_building << "\n  map";
  for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
    out << " ";
    for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
      out << pcity->city_map[cx][cy];
    }
  }
  out << " improvements ";
  for (int id = 0; id < B_LAST; id++) {
    out << (pcity->improvements[id] ? '1' : '0');
  }
  out << " worklist";
  // Prints every slot, also those after WORKLIST_END, so the stale 17 from cities_found shows up
  // too.
  for (int entry : pcity->worklist->ids) {
    out << " " << entry;
  }
  out << " supports";
  // Goes in list order, so the same units in another order make a different dump.
  for (const unit *punit : genlist_items<unit>(&pcity->supported_units)) {
    out << " " << punit->id;
  }
  out << "\n";
}

void dump_unit(std::ostringstream &out, const unit *punit)
{
  out << "unit " << punit->id << " owner " << punit->owner << " type " << punit->type
      << " at " << punit->x << "," << punit->y << " veteran " << punit->veteran << " foul "
      << punit->foul << " hp " << punit->hp << " home " << punit->homecity << " activity "
      << punit->activity << "/" << punit->activity_count << "/" << punit->activity_target
      << "/" << punit->connecting << " moves " << punit->moves_left << " fuel " << punit->fuel
      << " goto " << punit->goto_x << "," << punit->goto_y << " ai " << punit->ai.control
      << " moved " << punit->moved << "/" << punit->paradropped << " carrier "
      << punit->transported_by << "\n";
}

void dump_player(std::ostringstream &out, player *pplayer)
{
  out << "player " << pplayer->player_no << " '" << pplayer->name << "' '"
      << pplayer->username << "' race " << pplayer->race << " gov " << pplayer->government
      << " embassy " << pplayer->embassy << " style " << pplayer->city_style << " male "
      << pplayer->is_male << " alive " << pplayer->is_alive << " ai " << pplayer->ai.control
      << "/" << pplayer->ai.tech_goal << "/" << pplayer->ai.skill_level << "/"
      << pplayer->ai.is_barbarian << " economy " << pplayer->economic.gold << "/"
      << pplayer->economic.tax << "/" << pplayer->economic.science << "/"
      << pplayer->economic.luxury << " research " << pplayer->futuretech << "/"
      << pplayer->research.researched << "/" << pplayer->research.researchpoints << "/"
      << pplayer->research.researching << " capital " << pplayer->capital << " revolution "
      << pplayer->revolution << " reputation " << pplayer->reputation << "\n  known ";
  for (int tech = 0; tech < game.num_tech_types; tech++) {
    // Any state other than TECH_KNOWN prints as 0.
    out << (pplayer->invs[tech] == TECH_KNOWN ? '1' : '0');
  }
  out << "\n  diplomacy";
  for (const player_diplstate &state : pplayer->diplstates) {
    out << " " << state.type << "/" << state.turns_left << "/" << state.has_reason_to_cancel;
  }
  const spaceship &ship = pplayer->spaceship;
  out << "\n  ship " << ship.state << " " << ship.structurals << "/" << ship.components << "/"
      << ship.modules << " parts " << ship.fuel << "/" << ship.propulsion << "/"
      << ship.habitation << "/" << ship.life_support << "/" << ship.solar_panels
      << " launch " << ship.launch_year << " mass " << ship.mass << " success "
      << ship.success_rate << " structure ";
  for (unsigned char placed : ship.structure) {
    out << (placed ? '1' : '0');
  }
  out << "\n";
  for (const worklist &list : pplayer->worklists) {
    out << "  worklist " << list.is_valid << " '" << list.name << "'";
    for (int entry : list.ids) {
      out << " " << entry;
    }
    out << "\n";
  }
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    dump_city(out, pcity);
  }
  for (const unit *punit : genlist_items<unit>(&pplayer->units)) {
    dump_unit(out, punit);
  }
  const player_tile *tiles = pplayer->private_map.tiles;
  // A player without a private map gets no memory lines; otherwise there is one for each square,
  // 1000 on the default map.
  for (int i = 0; tiles && i < map.xsize * map.ysize; i++) {
    const player_tile &t = tiles[i];
    // Without fog the years are not saved: a load stamps its own.
    out << "  memory " << i << " " << t.terrain << "/" << t.special << "/" << t.seen << "/"
        << (game.fogofwar ? t.last_seen_year : 0);
    // This is the city as the player remembers it, which may differ in size from the real one
    // printed above.
    if (t.city) {
      out << " city " << t.city->id << " '" << t.city->name << "' " << t.city->size << "/"
          << t.city->has_walls << "/" << t.city->owner;
    }
    out << "\n";
  }
}

}  // namespace

std::string savegame_model_dump()
{
  std::ostringstream out;
  out << "game nplayers " << game.nplayers << " max " << game.max_players << " year "
      << game.year << " fog " << game.fogofwar << " barbarians " << game.barbarian_count
      << " fresh " << game.fresh_game << "\nwonders";
  for (int id : game.wonder_city_ids) {
    out << " " << id;
  }
  out << "\nholders";
  for (int tech = 0; tech < game.num_tech_types; tech++) {
    out << " " << game.tech_holder_counts[tech];
  }
  rand_state_record rstate = rand_get_state();
  out << "\nrandom " << rstate.j << " " << rstate.k << " " << rstate.x << " " << rstate.is_init;
  // The whole table is printed, since two generators that agree only in their indices would still
  // draw different numbers.
  for (uint32_t word : rstate.v) {
    out << " " << word;
  }
  out << "\nmap " << map.xsize << "x" << map.ysize << " earth " << map.is_earth
      << " specials " << map.specials_placed << " continents " << map.num_continents
      << " starts";
  for (int i = 0; i < map.num_start_positions; i++) {
    out << " " << map.start_positions[i].x << "," << map.start_positions[i].y;
  }
  out << "\n";
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      tile *ptile = map_tile_at(x, y);
      out << "tile " << x << "," << y << " " << ptile->terrain << "/" << ptile->special << "/"
          << ptile->known << "/" << ptile->continent << " city "
          << (ptile->city ? ptile->city->id : 0) << " worked "
          << (ptile->worked ? ptile->worked->id : 0) << " units";
      for (const unit *punit : genlist_items<unit>(&ptile->units)) {
        out << " " << punit->id;
      }
      out << "\n";
    }
  }
  for (int i = 0; i < game.nplayers; i++) {
    dump_player(out, &game.players[i]);
  }
  out << "ids";
  // Goes through the ids that fit in 16 bits, leaving out 0, which the dump uses for none.
  for (int id = 1; id < 65536; id++) {
    if (id_is_taken(id)) {
      out << " " << id;
    }
  }
  out << "\n";
  return out.str();
}
