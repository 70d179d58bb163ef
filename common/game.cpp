/*
 * Holds the single game record and the operations that keep its model consistent. Dropping a
 * player drops that player's units and then the cities, and each of those leaves the map, its
 * owner's list and the id index before its memory is freed. Slots below game.nplayers are the
 * players in use; emptying a slot and closing the gap are separate steps, game_drop_player first
 * and game_shift_players_down after it. The calendar and research cost are computed from the same
 * record, in wide integers clamped back to int.
 */
#include "game.h"

#include <cstdlib>
#include <utility>

#include "city.h"
#include "government.h"
#include "idex.h"
#include "map.h"
#include "nation.h"
#include "shared.h"
#include "support.h"
#include "unit.h"
#include "unittype.h"
#include "worklist.h"

game_record game;

namespace {

// Stays null until a program sets it; game_drop_unit tests it before each call.
game_id_release_fn id_release_hook;

// Spaceship parts whose advance some player knows shorten the calendar.
int spaceship_parts_in_reach()
{
  if (game.spacerace != 1) {
    return 0;
  }
  int parts = 0;
  for (int id = B_SPACE_COMPONENT; id <= B_SPACE_STRUCTURAL; id++) {
    int tech = impr_types[id].tech_req;
    // Validity is tested first, so that only a valid advance is used as an index into the holder
    // counts.
    if (tech_is_valid(tech) && game.tech_holder_counts[tech] > 0) {
      parts++;
    }
  }
  return parts;
}

// Keeps the name as read and shows the text after a translation qualifier.
void name_keep_original(char *name, char *original)
{
  // The full text is saved first and the shown part copied back from that copy, so source and
  // target do not overlap. Run this once per loaded name: a second run would overwrite the
  // original with the already shortened text.
  safe_strlcpy(original, name, 32);
  const char *shown = skip_translation_qualifier(original);
  if (shown != original) {
    safe_strlcpy(name, shown, 32);
  }
}

int table_count(int loaded, int table_size)
{
  // Caps a loaded count at the size of the fixed table, so the loops over it stay inside the
  // array.
  return loaded < table_size ? loaded : table_size;
}

}  // namespace

void game_set_defaults()
{
  game.fresh_game = 1;

  game.globalwarming = 0;
  game.heating = 0;
  game.warminglevel = 8;
  game.nuclearwinter = 0;
  game.cooling = 0;
  game.coolinglevel = 8;

  game.gold = 50;
  game.settlers = 2;
  game.explorer = 1;
  game.dispersion = 0;
  game.tech = 3;
  game.skill_level = 3;
  game.timeout = 0;
  game.end_year = 2000;
  game.year = -4000;
  game.techlevel = 10;
  game.diplcost = 0;
  game.freecost = 0;
  game.conquercost = 0;
  game.diplchance = 80;
  game.cityfactor = 14;
  game.civilwarsize = 10;
  game.min_players = 1;
  game.max_players = 30;
  game.nplayers = 0;
  game.aifill = 0;
  game.barbarians = 2;
  game.onsetbarbs = -2000;
  game.barbarian_count = 0;
  game.occupychance = 0;
  game.unhappysize = 4;

  game.foodbox = 10;
  game.aqueductloss = 0;
  game.killcitizen = 1;
  game.scorelog = 0;
  game.techpenalty = 100;
  game.qelstyle = 2;
  game.razechance = 20;
  game.spacerace = 1;
  game.fogofwar = 1;
  game.fogofwar_previous = 1;
  game.auto_ai_toggle = 0;
  game.turnblock = 0;
  game.fixedlength = 0;

  game.barbarians = 2;
  game.onsetbarbs = -2000;
  game.occupychance = 0;

  game.globalwarming = 0;
  game.nuclearwinter = 0;

  safe_strcpy_array(game.save_name, "qelgame");
  game.save_nturns = 10;
  game.compress = 6;
  game.randseed = 0;

  safe_strcpy_array(game.ruleset.techs, "default");
  safe_strcpy_array(game.ruleset.units, "default");
  safe_strcpy_array(game.ruleset.buildings, "default");
  safe_strcpy_array(game.ruleset.terrain, "default");
  safe_strcpy_array(game.ruleset.governments, "default");
  safe_strcpy_array(game.ruleset.nations, "default");
  safe_strcpy_array(game.ruleset.cities, "default");
  safe_strcpy_array(game.ruleset.game, "default");

  game.firepower_factor = 1;

  game.num_unit_types = 0;
  game.num_tech_types = 0;
  game.government_count = 0;
  game.initial_government = G_MAGIC;
  game.anarchy_government = G_MAGIC;
  game.ai_target_government = G_MAGIC;

  safe_strcpy_array(game.demography, "NASRLPEMOqrb");

  map_set_defaults();
  // game_drop_unit finds its unit through this index, so units of an earlier game have to be
  // dropped before the defaults are set.
  id_index_reset();
  for (player &slot : game.players) {
    player_set_defaults(&slot);
  }
  for (int &count : game.tech_holder_counts) {
    count = 0;
  }
  // game_rebuild_wonder_table writes only the wonders it finds in cities and clears nothing, so it
  // relies on this reset for the others.
  for (int &id : game.wonder_city_ids) {
    id = 0;
  }
  game.own_player_index = 0;
  // The pointer and the index name the same slot and must change together, as
  // game_shift_players_down also does.
  game.own_player = &game.players[0];
  // The text belongs to the terrain ruleset and is not freed here.
  terrain_rules.river_help_text = nullptr;
}

void game_id_release_hook_set(game_id_release_fn release)
{
  id_release_hook = release;
}

void game_drop_unit(int id)
{
  // An id that is not in the index is ignored, so the caller need not check it first.
  unit *punit = unit_lookup_id(id);
  if (!punit) {
    return;
  }
  player *owner = player_by_number(punit->owner);
  // A home city that changed hands keeps its list; the unit is not in it.
  city *home = player_city_by_id(owner, punit->homecity);
  if (home) {
    unit_list_drop(&home->supported_units, punit);
  }
  unit_list_drop(&map_tile_at(punit->x, punit->y)->units, punit);
  unit_list_drop(&owner->units, punit);
  id_index_drop_unit(punit);
  free(punit);
  // Runs after the unit is freed, which is why the hook gets the number and not the unit.
  if (id_release_hook) {
    id_release_hook(id);
  }
}

void game_drop_city(city *pcity)
{
  // Freeing every square also clears the worked-by marks of the map.
  for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
    for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
      // The city area is the square grid without its four corner cells, so those are skipped.
      bool corner = (cx == 0 || cx == CITY_MAP_SIZE - 1)
                    && (cy == 0 || cy == CITY_MAP_SIZE - 1);
      if (!corner) {
        city_square_set_state(pcity, cx, cy, C_TILE_EMPTY);
      }
    }
  }
  city_list_drop(&city_owner_player(pcity)->cities, pcity);
  tile *ptile = map_tile_at(pcity->x, pcity->y);
  // The tile is cleared only while it still names this city; a different city recorded there is
  // kept.
  if (ptile->city == pcity) {
    ptile->city = nullptr;
  }
  id_index_drop_city(pcity);
  if (pcity->worklist) {
    worklist_release(pcity->worklist);
  }
  // The supported units stay as they are; only the list's links go.
  unit_list_clear(&pcity->supported_units);
  free(pcity);
}

void game_drop_player(int player_no)
{
  player *pplayer = player_by_number(player_no);
  // Units go before cities, so each one can still be taken off its home city's list. The walk has
  // already moved past the unit when it is freed.
  for (unit *punit : genlist_items<unit>(&pplayer->units)) {
    game_drop_unit(punit->id);
  }
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    game_drop_city(pcity);
  }
  // The slot and game.nplayers stay as they are. Until the caller shifts the slots down,
  // player_count_non_barbarian still counts a dropped barbarian's slot.
  if (player_is_barbarian(pplayer)) {
    game.barbarian_count--;
  }
}

void game_drop_all_players()
{
  for (int i = 0; i < game.nplayers; i++) {
    game_drop_player(i);
  }
  game.nplayers = 0;
}

void game_shift_players_down(int player_no)
{
  if (player_no < 0 || player_no >= game.nplayers) {
    return;
  }
  for (int i = player_no; i < game.nplayers - 1; i++) {
    // The slots must be moved, not copied: a player holds lists whose end links point into its own
    // record. Moving onto a slot releases that slot's old links but not their elements, so the
    // removed player's units and cities must be dropped beforehand.
    game.players[i] = std::move(game.players[i + 1]);
    game.players[i].player_no = i;
  }
  // With own index 5, removing player 2 makes it 4. Removing a higher slot leaves it alone.
  if (player_no < game.own_player_index) {
    game.own_player_index--;
    game.own_player = &game.players[game.own_player_index];
  }
  game.nplayers--;
}

void game_rebuild_wonder_table()
{
  for (int i = 0; i < game.nplayers; i++) {
    for (const city *pcity : genlist_items<city>(&game.players[i].cities)) {
      for (int id = 0; id < B_LAST; id++) {
        // If two cities have the same wonder, the one walked last is recorded.
        if (city_has_impr(pcity, id) && impr_is_wonder(id)) {
          game.wonder_city_ids[id] = pcity->id;
        }
      }
    }
  }
}

int year_after(int year)
{
  int parts = spaceship_parts_in_reach();
  // Year 1 stands in for the absent year 0 and is counted as 0, so the calendar returns to round
  // numbers: 1 gives 20, not 21.
  long long y = year == 1 ? 0 : year;
  int step;
  // The first match wins, so the order of the tests matters. Without parts, -4000 steps by 50 to
  // -3950, -1000 by 25 to -975, and 1750 by 2 to 1752. One part gives at least the 5-year pace
  // even in early years, two give 2, and three give 1 once the year is above 0.
  if (y > 1899 || (parts == 3 && y > 0)) {
    step = 1;
  } else if (y > 1749 || parts >= 2) {
    step = 2;
  } else if (y > 1499 || parts == 1) {
    step = 5;
  } else if (y > 999) {
    step = 10;
  } else if (y >= 0) {
    step = 20;
  } else if (y >= -1000) {
    step = 25;
  } else {
    step = 50;
  }
  // The sum is made in 64 bits and clamped, so a year near the int limit stays there instead of
  // wrapping. From -25 the sum is 0, which becomes 1.
  int next = clamp_to_int(y + step);
  // There is no year 0.
  return next == 0 ? 1 : next;
}

void game_step_year()
{
  game.year = year_after(game.year);
}

void ruleset_names_keep_originals()
{
  for (int i = 0; i < table_count(game.num_tech_types, A_LAST); i++) {
    name_keep_original(advances[i].name, advances[i].name_orig);
  }
  for (int i = 0; i < table_count(game.num_unit_types, U_LAST); i++) {
    name_keep_original(unit_types[i].name, unit_types[i].name_orig);
  }
  for (impr_type &type : impr_types) {
    name_keep_original(type.name, type.name_orig);
  }
  for (int i = 0; i < T_LAST; i++) {
    tile_type &type = tile_types[i];
    name_keep_original(type.terrain_name, type.terrain_name_orig);
    name_keep_original(type.special_1_name, type.special_1_name_orig);
    name_keep_original(type.special_2_name, type.special_2_name_orig);
  }
  // Tables reached through a pointer may still be null; the test in the loop condition then skips
  // them whole.
  for (int i = 0; governments && i < game.government_count; i++) {
    government &gov = governments[i];
    name_keep_original(gov.name, gov.name_orig);
    for (int t = 0; t < gov.num_ruler_titles; t++) {
      ruler_title &title = gov.ruler_titles[t];
      name_keep_original(title.male_title, title.male_title_orig);
      name_keep_original(title.female_title, title.female_title_orig);
    }
  }
  for (int i = 0; nations && i < game.nations_loaded; i++) {
    name_keep_original(nations[i].name, nations[i].name_orig);
    name_keep_original(nations[i].name_plural, nations[i].name_plural_orig);
  }
  for (int i = 0; city_styles && i < game.city_style_count; i++) {
    name_keep_original(city_styles[i].name, city_styles[i].name_orig);
  }
}

player *player_by_number(int player_no)
{
  // There is no range check: the number must be a valid slot index, though not necessarily below
  // game.nplayers.
  return &game.players[player_no];
}

unit *unit_lookup_id(int id)
{
  return id_index_unit(id);
}

city *city_lookup_id(int id)
{
  return id_index_city(id);
}

city *game_city_by_name(const char *name)
{
  // Players are searched in slot order, and the first city found with the name is returned.
  for (int i = 0; i < game.nplayers; i++) {
    city *pcity = city_list_by_name(&game.players[i].cities, name);
    if (pcity) {
      return pcity;
    }
  }
  return nullptr;
}

int player_count_non_barbarian()
{
  return game.nplayers - game.barbarian_count;
}

int player_population_sum(player *pplayer)
{
  long long sum = 0;
  for (const city *pcity : genlist_items<city>(&pplayer->cities)) {
    sum += city_nominal_population(pcity);
  }
  return clamp_to_int(sum);
}

int research_points_needed(const player *pplayer)
{
  // With 5 research points and a tech level of 10 the cost is 50 up to year 0 and 100 from year 1
  // on. The cast comes before the multiplication, so the product does not overflow int.
  long long points = static_cast<long long>(pplayer->research.researchpoints)
                     * game.techlevel;
  if (game.year > 0) {
    points *= 2;
  }
  return clamp_to_int(points);
}
