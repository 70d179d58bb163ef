#include "savegame_player.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "city.h"
#include "citytools.h"
#include "game.h"
#include "government.h"
#include "idex.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "mem.h"
#include "nation.h"
#include "player.h"
#include "registry.h"
#include "savegame.h"
#include "savegame_check.h"
#include "savegame_map.h"
#include "spacerace.h"
#include "spaceship.h"
#include "srv_ids.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"
#include "worklist.h"

namespace {

constexpr int MAX_FUEL_PARTS = 8;        // of each kind of component
constexpr int MAX_MODULE_PARTS = 4;      // of each kind of module
constexpr int FIRST_FORM_FLIGHT_YEARS = 15;
constexpr int CITY_WORKERS_LENGTH = CITY_MAP_SIZE * CITY_MAP_SIZE;

// ---- Writing -------------------------------------------------------------

void worklist_entries_put(sectionfile *sf, const worklist *pwl, const char *format, int n,
                          int index)
{
  worklist empty;
  if (!pwl) {
    worklist_set_empty(&empty);
    pwl = &empty;
  }
  for (int k = 0; k < MAX_LEN_WORKLIST; k++) {
    if (index < 0) {
      sectionfile_put_int(sf, pwl->ids[k], format, n, k);
    } else {
      sectionfile_put_int(sf, pwl->ids[k], format, n, index, k);
    }
  }
}

void spaceship_write(sectionfile *sf, const spaceship *ship, int n)
{
  sectionfile_put_int(sf, ship->state, "player%d.spaceship.state", n);
  if (ship->state == SSHIP_NONE) {
    return;
  }
  sectionfile_put_int(sf, ship->structurals, "player%d.spaceship.structurals", n);
  sectionfile_put_int(sf, ship->components, "player%d.spaceship.components", n);
  sectionfile_put_int(sf, ship->modules, "player%d.spaceship.modules", n);
  sectionfile_put_int(sf, ship->fuel, "player%d.spaceship.fuel", n);
  sectionfile_put_int(sf, ship->propulsion, "player%d.spaceship.propulsion", n);
  sectionfile_put_int(sf, ship->habitation, "player%d.spaceship.habitation", n);
  sectionfile_put_int(sf, ship->life_support, "player%d.spaceship.life_support", n);
  sectionfile_put_int(sf, ship->solar_panels, "player%d.spaceship.solar_panels", n);
  char structure[NUM_SS_STRUCTURALS + 1];
  for (int i = 0; i < NUM_SS_STRUCTURALS; i++) {
    structure[i] = ship->structure[i] ? '1' : '0';
  }
  structure[NUM_SS_STRUCTURALS] = '\0';
  sectionfile_put_str(sf, structure, "player%d.spaceship.structure", n);
  if (ship->state >= SSHIP_LAUNCHED) {
    sectionfile_put_int(sf, ship->launch_year, "player%d.spaceship.launch_year", n);
  }
}

void unit_write(sectionfile *sf, const unit *punit, int n, int i)
{
  sectionfile_put_int(sf, punit->id, "player%d.u%d.id", n, i);
  sectionfile_put_int(sf, punit->x, "player%d.u%d.x", n, i);
  sectionfile_put_int(sf, punit->y, "player%d.u%d.y", n, i);
  sectionfile_put_int(sf, punit->veteran, "player%d.u%d.veteran", n, i);
  sectionfile_put_int(sf, punit->foul, "player%d.u%d.foul", n, i);
  sectionfile_put_int(sf, punit->hp, "player%d.u%d.hp", n, i);
  sectionfile_put_int(sf, punit->homecity, "player%d.u%d.homecity", n, i);
  sectionfile_put_int(sf, punit->type, "player%d.u%d.type", n, i);
  sectionfile_put_int(sf, punit->activity, "player%d.u%d.activity", n, i);
  sectionfile_put_int(sf, punit->activity_count, "player%d.u%d.activity_count", n, i);
  sectionfile_put_int(sf, punit->activity_target, "player%d.u%d.activity_target", n, i);
  sectionfile_put_int(sf, punit->connecting, "player%d.u%d.connecting", n, i);
  sectionfile_put_int(sf, punit->moves_left, "player%d.u%d.moves", n, i);
  sectionfile_put_int(sf, punit->fuel, "player%d.u%d.fuel", n, i);
  sectionfile_put_int(sf, punit->goto_x, "player%d.u%d.goto_x", n, i);
  sectionfile_put_int(sf, punit->goto_y, "player%d.u%d.goto_y", n, i);
  sectionfile_put_int(sf, punit->ai.control, "player%d.u%d.ai", n, i);
  sectionfile_put_int(sf, punit->ord_map, "player%d.u%d.ord_map", n, i);
  sectionfile_put_int(sf, punit->ord_city, "player%d.u%d.ord_city", n, i);
  sectionfile_put_int(sf, punit->moved, "player%d.u%d.moved", n, i);
  sectionfile_put_int(sf, punit->paradropped, "player%d.u%d.paradropped", n, i);
  sectionfile_put_int(sf, punit->transported_by, "player%d.u%d.transported_by", n, i);
}

void city_write(sectionfile *sf, const city *pcity, int n, int i)
{
  sectionfile_put_int(sf, pcity->id, "player%d.c%d.id", n, i);
  sectionfile_put_int(sf, pcity->x, "player%d.c%d.x", n, i);
  sectionfile_put_int(sf, pcity->y, "player%d.c%d.y", n, i);
  sectionfile_put_str(sf, pcity->name, "player%d.c%d.name", n, i);
  sectionfile_put_int(sf, pcity->original, "player%d.c%d.original", n, i);
  sectionfile_put_int(sf, pcity->size, "player%d.c%d.size", n, i);
  sectionfile_put_int(sf, pcity->steal, "player%d.c%d.steal", n, i);
  sectionfile_put_int(sf, pcity->nelvis, "player%d.c%d.nelvis", n, i);
  sectionfile_put_int(sf, pcity->nscientist, "player%d.c%d.nscientist", n, i);
  sectionfile_put_int(sf, pcity->ntaxman, "player%d.c%d.ntaxman", n, i);
  for (int r = 0; r < NUM_TRADEROUTES; r++) {
    sectionfile_put_int(sf, pcity->traderoute[r], "player%d.c%d.traderoute%d", n, i, r);
  }
  sectionfile_put_int(sf, pcity->food_stock, "player%d.c%d.food_stock", n, i);
  sectionfile_put_int(sf, pcity->shield_stock, "player%d.c%d.shield_stock", n, i);
  sectionfile_put_int(sf, pcity->turn_last_built, "player%d.c%d.turn_last_built", n, i);
  sectionfile_put_int(sf, pcity->turn_changed_target, "player%d.c%d.turn_changed_target", n,
                      i);
  sectionfile_put_int(sf, pcity->changed_from_id, "player%d.c%d.changed_from_id", n, i);
  sectionfile_put_int(sf, pcity->changed_from_is_unit, "player%d.c%d.changed_from_is_unit",
                      n, i);
  sectionfile_put_int(sf, pcity->before_change_shields,
                      "player%d.c%d.before_change_shields", n, i);
  sectionfile_put_int(sf, pcity->anarchy, "player%d.c%d.anarchy", n, i);
  sectionfile_put_int(sf, pcity->rapture, "player%d.c%d.rapture", n, i);
  sectionfile_put_int(sf, pcity->was_happy, "player%d.c%d.was_happy", n, i);
  sectionfile_put_int(sf, pcity->did_buy, "player%d.c%d.did_buy", n, i);
  sectionfile_put_int(sf, pcity->did_sell, "player%d.c%d.did_sell", n, i);
  sectionfile_put_int(sf, pcity->airlift, "player%d.c%d.airlift", n, i);
  sectionfile_put_int(sf, pcity->city_options, "player%d.c%d.options", n, i);
  char workers[CITY_WORKERS_LENGTH + 1];
  for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
    for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
      workers[cy * CITY_MAP_SIZE + cx] = static_cast<char>('0' + pcity->city_map[cx][cy]);
    }
  }
  workers[CITY_WORKERS_LENGTH] = '\0';
  sectionfile_put_str(sf, workers, "player%d.c%d.workers", n, i);
  sectionfile_put_int(sf, pcity->is_building_unit, "player%d.c%d.is_building_unit", n, i);
  sectionfile_put_int(sf, pcity->currently_building, "player%d.c%d.currently_building", n,
                      i);
  char improvements[B_LAST + 1];
  for (int id = 0; id < B_LAST; id++) {
    improvements[id] = pcity->improvements[id] ? '1' : '0';
  }
  improvements[B_LAST] = '\0';
  sectionfile_put_str(sf, improvements, "player%d.c%d.improvements", n, i);
  worklist_entries_put(sf, pcity->worklist, "player%d.c%d.worklist%d", n, i);
}

// Rows of one nibble of each private tile's field.
template <typename Field>
void private_rows_write(sectionfile *sf, const player *pplayer, const char *prefix,
                        int shift, char *buffer, Field field)
{
  const player_tile *tiles = pplayer->private_map.tiles;
  savegame_rows_write(sf, prefix, buffer, [tiles, shift, field](int x, int y) {
    return savegame_hex_digit(static_cast<int>(field(&tiles[y * map.xsize + x]) >> shift));
  });
}

unsigned private_special(const player_tile *ptile)
{
  return static_cast<unsigned>(ptile->special);
}

unsigned private_last_seen(const player_tile *ptile)
{
  return static_cast<uint16_t>(ptile->last_seen_year);
}

void private_map_write(sectionfile *sf, const player *pplayer, int n)
{
  const player_tile *tiles = pplayer->private_map.tiles;
  if (!tiles) {
    return;  // read back as a map rebuilt from the known bits
  }
  char prefix[32];
  std::vector<char> buffer(map.xsize + 1);
  safe_snprintf(prefix, sizeof(prefix), "player%d.map_t", n);
  savegame_rows_write(sf, prefix, buffer.data(), [tiles](int x, int y) {
    int terrain = tiles[y * map.xsize + x].terrain;
    return terrain >= 0 && terrain < TERRAIN_LETTERS_PRIVATE ? TERRAIN_LETTERS[terrain] : 'u';
  });
  const char *const special_prefixes[3] = {"l", "u", "n"};
  for (int i = 0; i < 3; i++) {
    safe_snprintf(prefix, sizeof(prefix), "player%d.map_%s", n, special_prefixes[i]);
    private_rows_write(sf, pplayer, prefix, 4 * i, buffer.data(), private_special);
  }
  const char *const seen_prefixes[4] = {"ua", "ub", "uc", "ud"};
  for (int i = 0; i < 4; i++) {
    safe_snprintf(prefix, sizeof(prefix), "player%d.map_%s", n, seen_prefixes[i]);
    private_rows_write(sf, pplayer, prefix, 4 * i, buffer.data(), private_last_seen);
  }
  int count = 0;
  bool final_bits = false;
  for (int x = 0; x < map.xsize; x++) {
    for (int y = 0; y < map.ysize; y++) {
      const player_tile *ptile = &tiles[y * map.xsize + x];
      final_bits = final_bits || (ptile->special & 0xf000);
      const player_city_copy *copy = ptile->city;
      if (!copy) {
        continue;
      }
      sectionfile_put_int(sf, copy->id, "player%d.dc%d.id", n, count);
      sectionfile_put_int(sf, x, "player%d.dc%d.x", n, count);
      sectionfile_put_int(sf, y, "player%d.dc%d.y", n, count);
      sectionfile_put_str(sf, copy->name, "player%d.dc%d.name", n, count);
      sectionfile_put_int(sf, copy->size, "player%d.dc%d.size", n, count);
      sectionfile_put_int(sf, copy->has_walls, "player%d.dc%d.has_walls", n, count);
      sectionfile_put_int(sf, copy->owner, "player%d.dc%d.owner", n, count);
      count++;
    }
  }
  sectionfile_put_int(sf, count, "player%d.total_ncities", n);
  // Only fallout lives in bits 12 to 15; a file without it stays as short
  // as ever.
  if (final_bits) {
    safe_snprintf(prefix, sizeof(prefix), "player%d.map_f", n);
    private_rows_write(sf, pplayer, prefix, 12, buffer.data(), private_special);
  }
}

// ---- Reading -------------------------------------------------------------

// A record being read is linked into the model only once every value of it
// has passed its checks; a load that ends before releases it here (a fatal
// end reaches this only in tests and fuzz drivers).
struct unlinked_city {
  city *pcity = city_alloc();
  ~unlinked_city()
  {
    if (pcity) {
      if (pcity->worklist) {
        worklist_release(pcity->worklist);
      }
      free(pcity);
    }
  }
};

struct unlinked_unit {
  unit *punit = static_cast<unit *>(QEL_CALLOC(1, sizeof(unit)));
  ~unlinked_unit() { free(punit); }
};

void text_read(sectionfile *sf, char *field, size_t size, const char *def, const char *format,
               int n, int i = 0)
{
  char key[128];
  safe_snprintf(key, sizeof(key), format, n, i);
  safe_strlcpy(field, sectionfile_get_str_or(sf, def, "%s", key), size);
}

// Improvements are 0..67, unit types follow from 68; the end mark closes
// the list, and what stands after it is never read.
void worklist_read(sectionfile *sf, worklist *pwl, const char *format, int n, int index)
{
  bool ended = false;
  for (int k = 0; k < MAX_LEN_WORKLIST; k++) {
    char key[128];
    if (index < 0) {
      safe_snprintf(key, sizeof(key), format, n, k);
    } else {
      safe_snprintf(key, sizeof(key), format, n, index, k);
    }
    int entry = sectionfile_get_int_or(sf, WORKLIST_END, "%s", key);
    if (!ended && entry != WORKLIST_END) {
      savegame_value_check(sf, key, entry, 0, WORKLIST_UNIT_BASE + game.num_unit_types - 1);
    }
    ended = ended || entry == WORKLIST_END;
    pwl->ids[k] = entry;
  }
}

void production_check(sectionfile *sf, int n, int i, const char *key, int is_unit, int target)
{
  char full[128];
  safe_snprintf(full, sizeof(full), "player%d.c%d.%s", n, i, key);
  savegame_value_check(sf, full, target, 0, is_unit ? game.num_unit_types - 1 : B_LAST - 1);
}

void spaceship_part_check(sectionfile *sf, int n, const char *kind, int value, int built_left,
                          int most)
{
  char key[64];
  safe_snprintf(key, sizeof(key), "player%d.spaceship.%s", n, kind);
  savegame_value_check(sf, key, value, 0, built_left < most ? built_left : most);
}

void spaceship_first_form_read(sectionfile *sf, spaceship *ship, int n)
{
  int arrival = sectionfile_get_int(sf, "player%d.spaceship.arrival_year", n);
  ship->structurals =
      savegame_int_in(sf, 0, NUM_SS_STRUCTURALS, "player%d.spaceship.structurals", n);
  ship->components =
      savegame_int_in(sf, 0, NUM_SS_COMPONENTS, "player%d.spaceship.components", n);
  ship->modules = savegame_int_in(sf, 0, NUM_SS_MODULES, "player%d.spaceship.modules", n);
  ship->state = savegame_int_in(sf, SSHIP_NONE, SSHIP_ARRIVED, "player%d.spaceship.state", n);
  if (ship->state >= SSHIP_LAUNCHED) {
    ship->launch_year = arrival - FIRST_FORM_FLIGHT_YEARS;
  }
  ship->habitation = (ship->modules + 2) / 3;
  ship->life_support = (ship->modules + 1) / 3;
  ship->solar_panels = ship->modules / 3;
  ship->fuel = (ship->components + 1) / 2;
  ship->propulsion = ship->components / 2;
  for (int i = 0; i < ship->structurals; i++) {
    ship->structure[i] = 1;
  }
  spaceship_derive_stats(ship);
}

void spaceship_second_form_read(sectionfile *sf, spaceship *ship, int n)
{
  ship->state = savegame_int_in(sf, SSHIP_NONE, SSHIP_ARRIVED, "player%d.spaceship.state", n);
  if (ship->state == SSHIP_NONE) {
    return;
  }
  ship->structurals =
      savegame_int_in(sf, 0, NUM_SS_STRUCTURALS, "player%d.spaceship.structurals", n);
  ship->components =
      savegame_int_in(sf, 0, NUM_SS_COMPONENTS, "player%d.spaceship.components", n);
  ship->modules = savegame_int_in(sf, 0, NUM_SS_MODULES, "player%d.spaceship.modules", n);
  ship->fuel = sectionfile_get_int(sf, "player%d.spaceship.fuel", n);
  ship->propulsion = sectionfile_get_int(sf, "player%d.spaceship.propulsion", n);
  ship->habitation = sectionfile_get_int(sf, "player%d.spaceship.habitation", n);
  ship->life_support = sectionfile_get_int(sf, "player%d.spaceship.life_support", n);
  ship->solar_panels = sectionfile_get_int(sf, "player%d.spaceship.solar_panels", n);
  // Placed parts are built parts, and the ship has room for so many.
  spaceship_part_check(sf, n, "fuel", ship->fuel, ship->components, MAX_FUEL_PARTS);
  spaceship_part_check(sf, n, "propulsion", ship->propulsion, ship->components - ship->fuel,
                       MAX_FUEL_PARTS);
  spaceship_part_check(sf, n, "habitation", ship->habitation, ship->modules,
                       MAX_MODULE_PARTS);
  spaceship_part_check(sf, n, "life_support", ship->life_support,
                       ship->modules - ship->habitation, MAX_MODULE_PARTS);
  spaceship_part_check(sf, n, "solar_panels", ship->solar_panels,
                       ship->modules - ship->habitation - ship->life_support,
                       MAX_MODULE_PARTS);
  const char *structure = sectionfile_get_str(sf, "player%d.spaceship.structure", n);
  for (int i = 0; i < NUM_SS_STRUCTURALS && structure[i] != '\0'; i++) {
    ship->structure[i] = structure[i] == '1' ? 1 : 0;
  }
  spaceship_part_check(sf, n, "structure", spaceship_structurals_count(ship),
                       ship->structurals, NUM_SS_STRUCTURALS);
  if (ship->state >= SSHIP_LAUNCHED) {
    ship->launch_year = sectionfile_get_int(sf, "player%d.spaceship.launch_year", n);
  }
  spaceship_derive_stats(ship);
}

void spaceship_read(sectionfile *sf, spaceship *ship, int n)
{
  if (savegame_has_option(sf, "spacerace")) {
    spaceship_clear(ship);
    spaceship_first_form_read(sf, ship, n);
  } else if (savegame_has_option(sf, "spacerace2")) {
    spaceship_clear(ship);
    spaceship_second_form_read(sf, ship, n);
  }
}

void advances_read(sectionfile *sf, player *pplayer, int n)
{
  const char *invs = sectionfile_get_str(sf, "player%d.invs", n);
  bool ended = false;
  for (int tech = 0; tech < game.num_tech_types && tech < A_LAST; tech++) {
    ended = ended || invs[tech] == '\0';
    bool known = !ended && invs[tech] == '1';
    pplayer->invs[tech] = known ? TECH_KNOWN : TECH_UNKNOWN;
    if (known) {
      game.tech_holder_counts[tech]++;
    }
  }
}

void player_record_read(sectionfile *sf, player *pplayer, int n)
{
  pplayer->ai.is_barbarian = sectionfile_get_int_or(sf, 0, "player%d.ai.is_barbarian", n);
  bool barbarian = player_is_barbarian(pplayer);
  if (barbarian) {
    game.barbarian_count++;
  }
  safe_strlcpy(pplayer->name, sectionfile_get_str(sf, "player%d.name", n),
               sizeof(pplayer->name));
  text_read(sf, pplayer->username, sizeof(pplayer->username), "", "player%d.username", n);
  if (barbarian) {
    sectionfile_get_int(sf, "player%d.race", n);
    pplayer->race = game.nations_loaded - 1;
  } else {
    pplayer->race = savegame_int_in(sf, 0, game.nations_loaded - 1, "player%d.race", n);
  }
  pplayer->government =
      savegame_int_in(sf, 0, game.government_count - 1, "player%d.government", n);
  pplayer->embassy = static_cast<uint32_t>(sectionfile_get_int(sf, "player%d.embassy", n));
  pplayer->city_style = savegame_int_or_in(sf, get_nation_city_style(pplayer->race), 0,
                                           game.city_style_count - 1, "player%d.city_style", n);
  for (int w = 0; w < MAX_NUM_WORKLISTS; w++) {
    worklist *pwl = &pplayer->worklists[w];
    pwl->is_valid = sectionfile_get_int_or(sf, 0, "player%d.worklist%d.is_valid", n, w);
    text_read(sf, pwl->name, sizeof(pwl->name), "", "player%d.worklist%d.name", n, w);
    worklist_read(sf, pwl, "player%d.worklist%d.ids%d", n, w);
  }
  pplayer->is_male = sectionfile_get_int_or(sf, 1, "player%d.is_male", n);
  pplayer->is_alive = sectionfile_get_int(sf, "player%d.is_alive", n);
  pplayer->ai.control = sectionfile_get_int(sf, "player%d.ai.control", n);
  pplayer->ai.tech_goal =
      savegame_int_in(sf, 0, game.num_tech_types - 1, "player%d.ai.tech_goal", n);
  char key[64];
  safe_snprintf(key, sizeof(key), "player%d.ai.skill_level", n);
  int skill = savegame_int_or_in(sf, game.skill_level, 0, 10, "%s", key);
  if (pplayer->ai.control && skill == 0) {
    skill = 5;
  }
  if (barbarian) {
    // The skill's name is shown for every barbarian; level 0 has none.
    savegame_value_check(sf, key, skill, 1, 10);
  }
  pplayer->ai.skill_level = skill;
  pplayer->economic.gold = sectionfile_get_int(sf, "player%d.gold", n);
  pplayer->economic.tax = sectionfile_get_int(sf, "player%d.tax", n);
  pplayer->economic.science = sectionfile_get_int(sf, "player%d.science", n);
  pplayer->economic.luxury = sectionfile_get_int(sf, "player%d.luxury", n);
  pplayer->futuretech = sectionfile_get_int(sf, "player%d.futuretech", n);
  pplayer->research.researched = sectionfile_get_int(sf, "player%d.researched", n);
  pplayer->research.researchpoints = sectionfile_get_int(sf, "player%d.researchpoints", n);
  pplayer->research.researching =
      savegame_int_in(sf, 0, game.num_tech_types - 1, "player%d.researching", n);
  advances_read(sf, pplayer, n);
  pplayer->capital = sectionfile_get_int(sf, "player%d.capital", n);
  pplayer->revolution = sectionfile_get_int_or(sf, 0, "player%d.revolution", n);
  pplayer->reputation = sectionfile_get_int_or(sf, 1000, "player%d.reputation", n);
  for (int d = 0; d < MAX_NUM_PLAYERS; d++) {
    player_diplstate &state = pplayer->diplstates[d];
    state.type = savegame_int_or_in(sf, DS_NO_CONTACT, 0, DS_LAST - 1,
                                    "player%d.diplstate%d.type", n, d);
    state.turns_left = sectionfile_get_int_or(sf, 0, "player%d.diplstate%d.turns_left", n, d);
    state.has_reason_to_cancel =
        sectionfile_get_int_or(sf, 0, "player%d.diplstate%d.has_reason_to_cancel", n, d);
  }
  spaceship_read(sf, &pplayer->spaceship, n);
}

// The city map's squares: "0" free, "1" worked, anything else unavailable.
// A worked square must lie on the map.
void city_workers_check(sectionfile *sf, const city *pcity, const char *workers, int n, int i)
{
  bool ended = false;
  for (int k = 0; k < CITY_WORKERS_LENGTH; k++) {
    ended = ended || workers[k] == '\0';
    int cx = k % CITY_MAP_SIZE;
    int cy = k / CITY_MAP_SIZE;
    if (!ended && workers[k] == '1' && !map_row_valid(pcity->y + cy - CITY_MAP_CENTER)) {
      char key[64];
      safe_snprintf(key, sizeof(key), "player%d.c%d.workers square (%d,%d)", n, i, cx, cy);
      savegame_position_check(sf, key, map_wrap_x(pcity->x + cx - CITY_MAP_CENTER),
                              pcity->y + cy - CITY_MAP_CENTER);
    }
  }
}

void city_workers_apply(city *pcity, const char *workers)
{
  bool ended = false;
  for (int k = 0; k < CITY_WORKERS_LENGTH; k++) {
    ended = ended || workers[k] == '\0';
    int cx = k % CITY_MAP_SIZE;
    int cy = k / CITY_MAP_SIZE;
    char c = ended ? '\0' : workers[k];
    int state = C_TILE_UNAVAILABLE;
    // The corners lie outside the city's reach: never worked.
    bool corner = (cx == 0 || cx == CITY_MAP_SIZE - 1) && (cy == 0 || cy == CITY_MAP_SIZE - 1);
    if (c == '0') {
      state = C_TILE_EMPTY;
    } else if (c == '1' && !corner) {
      const tile *ptile = map_tile_at(pcity->x + cx - CITY_MAP_CENTER,
                                      pcity->y + cy - CITY_MAP_CENTER);
      if (ptile->worked && ptile->worked != pcity) {
        log_message(LOG_VERBOSE, "Inconsistent worked for %s (%d,%d), converting to elvis",
                    pcity->name, cx, cy);
        pcity->nelvis++;
      } else {
        state = C_TILE_WORKER;
      }
    }
    city_square_set_state(pcity, cx, cy, state);
  }
}

void city_read(sectionfile *sf, player *pplayer, int n, int i, int version)
{
  unlinked_city guard;
  city *pcity = guard.pcity;
  char key[64];
  safe_snprintf(key, sizeof(key), "player%d.c%d.id", n, i);
  pcity->id = sectionfile_get_int(sf, "%s", key);
  savegame_id_take(sf, key, pcity->id);
  pcity->owner = n;
  pcity->x = sectionfile_get_int(sf, "player%d.c%d.x", n, i);
  pcity->y = sectionfile_get_int(sf, "player%d.c%d.y", n, i);
  safe_snprintf(key, sizeof(key), "player%d.c%d", n, i);
  savegame_position_check(sf, key, pcity->x, pcity->y);
  safe_strlcpy(pcity->name, sectionfile_get_str(sf, "player%d.c%d.name", n, i),
               sizeof(pcity->name));
  pcity->original =
      savegame_int_or_in(sf, n, 0, MAX_NUM_PLAYERS - 1, "player%d.c%d.original", n, i);
  pcity->size = savegame_int_in(sf, 0, INT_MAX, "player%d.c%d.size", n, i);
  pcity->steal = sectionfile_get_int(sf, "player%d.c%d.steal", n, i);
  pcity->nelvis = savegame_int_in(sf, 0, INT_MAX, "player%d.c%d.nelvis", n, i);
  pcity->nscientist = savegame_int_in(sf, 0, INT_MAX, "player%d.c%d.nscientist", n, i);
  pcity->ntaxman = savegame_int_in(sf, 0, INT_MAX, "player%d.c%d.ntaxman", n, i);
  for (int r = 0; r < NUM_TRADEROUTES; r++) {
    pcity->traderoute[r] = sectionfile_get_int(sf, "player%d.c%d.traderoute%d", n, i, r);
  }
  pcity->food_stock = sectionfile_get_int(sf, "player%d.c%d.food_stock", n, i);
  pcity->shield_stock = sectionfile_get_int(sf, "player%d.c%d.shield_stock", n, i);
  pcity->turn_last_built =
      sectionfile_get_int_or(sf, -4000, "player%d.c%d.turn_last_built", n, i);
  pcity->turn_changed_target =
      sectionfile_get_int_or(sf, -4000, "player%d.c%d.turn_changed_target", n, i);
  pcity->is_building_unit = sectionfile_get_int(sf, "player%d.c%d.is_building_unit", n, i);
  pcity->currently_building = sectionfile_get_int(sf, "player%d.c%d.currently_building", n, i);
  production_check(sf, n, i, "currently_building", pcity->is_building_unit,
                   pcity->currently_building);
  pcity->changed_from_id = sectionfile_get_int_or(sf, pcity->currently_building,
                                                  "player%d.c%d.changed_from_id", n, i);
  pcity->changed_from_is_unit = sectionfile_get_int_or(sf, pcity->is_building_unit,
                                                       "player%d.c%d.changed_from_is_unit", n, i);
  production_check(sf, n, i, "changed_from_id", pcity->changed_from_is_unit,
                   pcity->changed_from_id);
  pcity->before_change_shields = sectionfile_get_int_or(
      sf, pcity->shield_stock, "player%d.c%d.before_change_shields", n, i);
  pcity->anarchy = sectionfile_get_int(sf, "player%d.c%d.anarchy", n, i);
  pcity->rapture = sectionfile_get_int_or(sf, 0, "player%d.c%d.rapture", n, i);
  pcity->was_happy = sectionfile_get_int(sf, "player%d.c%d.was_happy", n, i);
  pcity->did_buy = sectionfile_get_int(sf, "player%d.c%d.did_buy", n, i);
  pcity->did_sell = sectionfile_get_int_or(sf, 0, "player%d.c%d.did_sell", n, i);
  pcity->airlift =
      version > 10299 ? sectionfile_get_int(sf, "player%d.c%d.airlift", n, i) : 0;
  pcity->city_options = sectionfile_get_int_or(sf, 15, "player%d.c%d.options", n, i);
  const char *workers = sectionfile_get_str(sf, "player%d.c%d.workers", n, i);
  city_workers_check(sf, pcity, workers, n, i);
  const char *improvements = sectionfile_get_str(sf, "player%d.c%d.improvements", n, i);
  pcity->worklist = worklist_allocate();
  worklist_read(sf, pcity->worklist, "player%d.c%d.worklist%d", n, i);

  // Every value has passed: the city joins the model as a new city does.
  pcity->ai.trade_retention = 12;
  pcity->shield_bonus = pcity->tax_bonus = pcity->science_bonus = 100;
  pcity->incite_cost = -1;
  bool ended = false;
  for (int id = 0; id < B_LAST; id++) {
    ended = ended || improvements[id] == '\0';
    pcity->improvements[id] = !ended && improvements[id] == '1' ? 1 : 0;
  }
  guard.pcity = nullptr;
  vision_reveal_city(pplayer, pcity->x, pcity->y);
  city_workers_apply(pcity, workers);
  tile_set_city(pcity->x, pcity->y, pcity);
  city_list_put_back(&pplayer->cities, pcity);
  id_index_add_city(pcity);
}

void unit_read(sectionfile *sf, player *pplayer, int n, int i)
{
  unlinked_unit guard;
  unit *punit = guard.punit;
  char key[64];
  safe_snprintf(key, sizeof(key), "player%d.u%d.id", n, i);
  punit->id = sectionfile_get_int(sf, "%s", key);
  savegame_id_take(sf, key, punit->id);
  punit->owner = n;
  punit->x = sectionfile_get_int(sf, "player%d.u%d.x", n, i);
  punit->y = sectionfile_get_int(sf, "player%d.u%d.y", n, i);
  safe_snprintf(key, sizeof(key), "player%d.u%d", n, i);
  savegame_position_check(sf, key, punit->x, punit->y);
  punit->veteran = sectionfile_get_int(sf, "player%d.u%d.veteran", n, i);
  punit->foul = sectionfile_get_int_or(sf, 0, "player%d.u%d.foul", n, i);
  punit->hp = sectionfile_get_int(sf, "player%d.u%d.hp", n, i);
  punit->homecity = sectionfile_get_int(sf, "player%d.u%d.homecity", n, i);
  punit->type = savegame_int_in(sf, 0, game.num_unit_types - 1, "player%d.u%d.type", n, i);
  unit_set_activity(punit, savegame_int_in(sf, 0, ACTIVITY_LAST - 1,
                                           "player%d.u%d.activity", n, i));
  punit->activity_count = sectionfile_get_int(sf, "player%d.u%d.activity_count", n, i);
  punit->activity_target = sectionfile_get_int_or(sf, 0, "player%d.u%d.activity_target", n, i);
  punit->connecting = sectionfile_get_int_or(sf, 0, "player%d.u%d.connecting", n, i);
  punit->moves_left = sectionfile_get_int(sf, "player%d.u%d.moves", n, i);
  punit->fuel = sectionfile_get_int(sf, "player%d.u%d.fuel", n, i);
  punit->goto_x = sectionfile_get_int(sf, "player%d.u%d.goto_x", n, i);
  punit->goto_y = sectionfile_get_int(sf, "player%d.u%d.goto_y", n, i);
  if (punit->activity == ACTIVITY_GOTO) {
    safe_snprintf(key, sizeof(key), "player%d.u%d.goto", n, i);
    savegame_position_check(sf, key, punit->goto_x, punit->goto_y);
  }
  punit->ai.control = sectionfile_get_int(sf, "player%d.u%d.ai", n, i);
  punit->ord_map = sectionfile_get_int_or(sf, 0, "player%d.u%d.ord_map", n, i);
  punit->ord_city = sectionfile_get_int_or(sf, 0, "player%d.u%d.ord_city", n, i);
  punit->moved = sectionfile_get_int_or(sf, 0, "player%d.u%d.moved", n, i);
  punit->paradropped = sectionfile_get_int_or(sf, 0, "player%d.u%d.paradropped", n, i);
  punit->transported_by = sectionfile_get_int_or(sf, -1, "player%d.u%d.transported_by", n, i);
  punit->bribe_cost = -1;

  // Only a city of the owner supports a unit: its list is the one the
  // unit's removal leaves.
  guard.punit = nullptr;
  city *home = player_city_by_id(pplayer, punit->homecity);
  if (home) {
    unit_list_put_front(&home->supported_units, punit);
  } else {
    punit->homecity = 0;
  }
  vision_reveal_area(pplayer, punit->x, punit->y, unit_type_at(punit->type)->vision_range);
  unit_list_put_back(&pplayer->units, punit);
  unit_list_put_front(&map_tile_at(punit->x, punit->y)->units, punit);
  id_index_add_unit(punit);
}

// The stored private map: what the player last saw of every square.
void private_map_read(sectionfile *sf, player *pplayer, int n)
{
  player_tile *tiles = pplayer->private_map.tiles;
  char prefix[32];
  safe_snprintf(prefix, sizeof(prefix), "player%d.map_t", n);
  for (int y = 0; y < map.ysize; y++) {
    const char *row = savegame_row(sf, prefix, y, true);
    for (int x = 0; x < map.xsize; x++) {
      int terrain = savegame_terrain_of(row[x], TERRAIN_LETTERS_PRIVATE);
      if (terrain < 0) {
        savegame_row_refused(SAVEGAME_TERRAIN_MESSAGE, x, y, row[x]);
      }
      tiles[y * map.xsize + x].terrain = terrain;
    }
  }
  struct nibble_set {
    const char *rows;
    bool required;
    const char *message;
    int shift;
    bool last_seen;
  };
  const nibble_set sets[] = {
    {"l", true, SAVEGAME_SPECIAL_MESSAGES[0], 0, false},
    {"u", true, SAVEGAME_SPECIAL_MESSAGES[1], 4, false},
    {"n", false, SAVEGAME_SPECIAL_MESSAGES[2], 8, false},
    {"f", false, SAVEGAME_SPECIAL_MESSAGES[3], 12, false},
    {"ua", true, "unknown last seen year (map_ua) in map at position(%d,%d): %d '%c'", 0, true},
    {"ub", true, "unknown last seen year (map_ub) in map at position(%d,%d): %d '%c'", 4, true},
    {"uc", true, "unknown last seen year (map_uc) in map at position(%d,%d): %d '%c'", 8, true},
    {"ud", true, "unknown last seen year (map_ud) in map at position(%d,%d): %d '%c'", 12, true},
  };
  for (const nibble_set &set : sets) {
    safe_snprintf(prefix, sizeof(prefix), "player%d.map_%s", n, set.rows);
    for (int y = 0; y < map.ysize; y++) {
      savegame_hex_row_read(sf, prefix, y, set.required, set.message,
                            [tiles, &set, y](int x, int digit) {
                              player_tile *ptile = &tiles[y * map.xsize + x];
                              if (set.last_seen) {
                                uint16_t seen = set.shift == 0
                                    ? 0 : static_cast<uint16_t>(ptile->last_seen_year);
                                seen |= static_cast<uint16_t>(digit << set.shift);
                                ptile->last_seen_year = static_cast<int16_t>(seen);
                              } else if (set.shift == 0) {
                                ptile->special = digit;
                              } else {
                                ptile->special |= digit << set.shift;
                              }
                            });
    }
  }
}

void remembered_cities_read(sectionfile *sf, player *pplayer, int n)
{
  // The copies made while the units and cities were read give way to the
  // stored ones; the squares in sight are renewed afterwards.
  for (int i = 0; i < pplayer->private_map.count; i++) {
    free(pplayer->private_map.tiles[i].city);
    pplayer->private_map.tiles[i].city = nullptr;
  }
  int total = savegame_int_in(sf, 0, INT_MAX, "player%d.total_ncities", n);
  for (int j = 0; j < total; j++) {
    char key[64];
    safe_snprintf(key, sizeof(key), "player%d.dc%d.id", n, j);
    int id = sectionfile_get_int(sf, "%s", key);
    // A remembered city carries the id of the city it copies.
    savegame_value_check(sf, key, id, 1, 65535);
    int x = sectionfile_get_int(sf, "player%d.dc%d.x", n, j);
    int y = sectionfile_get_int(sf, "player%d.dc%d.y", n, j);
    safe_snprintf(key, sizeof(key), "player%d.dc%d", n, j);
    savegame_position_check(sf, key, x, y);
    const char *name = sectionfile_get_str(sf, "player%d.dc%d.name", n, j);
    int size = sectionfile_get_int(sf, "player%d.dc%d.size", n, j);
    int has_walls = sectionfile_get_int(sf, "player%d.dc%d.has_walls", n, j);
    int owner = savegame_int_in(sf, 0, MAX_NUM_PLAYERS - 1, "player%d.dc%d.owner", n, j);
    player_tile *ptile = player_tile_at(x, y, n);
    if (!ptile->city) {
      ptile->city = static_cast<player_city_copy *>(QEL_MALLOC(sizeof(player_city_copy)));
    }
    player_city_copy *copy = ptile->city;
    copy->id = id;
    safe_strlcpy(copy->name, name, sizeof(copy->name));
    copy->size = size;
    copy->has_walls = has_walls;
    copy->owner = owner;
    id_mark_taken(id);
  }
}

// What stands on the square now, for a player who knows it: its terrain,
// specials and city.
void private_square_renew(player *pplayer, int x, int y)
{
  player_tile_refresh(pplayer, x, y);
  remove_player_city_copy(pplayer, x, y);
  city *pcity = tile_city_at(x, y);
  if (pcity) {
    update_player_city_copy(pplayer, pcity);
  }
}

}  // namespace

void savegame_write_player(player *pplayer, int n, sectionfile *sf)
{
  sectionfile_put_str(sf, pplayer->name, "player%d.name", n);
  sectionfile_put_str(sf, pplayer->username, "player%d.username", n);
  sectionfile_put_int(sf, pplayer->race, "player%d.race", n);
  sectionfile_put_int(sf, pplayer->government, "player%d.government", n);
  sectionfile_put_int(sf, static_cast<int>(pplayer->embassy), "player%d.embassy", n);
  for (int w = 0; w < MAX_NUM_WORKLISTS; w++) {
    const worklist *pwl = &pplayer->worklists[w];
    sectionfile_put_int(sf, pwl->is_valid, "player%d.worklist%d.is_valid", n, w);
    sectionfile_put_str(sf, pwl->name, "player%d.worklist%d.name", n, w);
    worklist_entries_put(sf, pwl, "player%d.worklist%d.ids%d", n, w);
  }
  sectionfile_put_int(sf, pplayer->city_style, "player%d.city_style", n);
  sectionfile_put_int(sf, pplayer->is_male, "player%d.is_male", n);
  sectionfile_put_int(sf, pplayer->is_alive, "player%d.is_alive", n);
  sectionfile_put_int(sf, pplayer->ai.control, "player%d.ai.control", n);
  sectionfile_put_int(sf, pplayer->ai.tech_goal, "player%d.ai.tech_goal", n);
  sectionfile_put_int(sf, pplayer->ai.skill_level, "player%d.ai.skill_level", n);
  sectionfile_put_int(sf, pplayer->ai.is_barbarian, "player%d.ai.is_barbarian", n);
  sectionfile_put_int(sf, pplayer->economic.gold, "player%d.gold", n);
  sectionfile_put_int(sf, pplayer->economic.tax, "player%d.tax", n);
  sectionfile_put_int(sf, pplayer->economic.science, "player%d.science", n);
  sectionfile_put_int(sf, pplayer->economic.luxury, "player%d.luxury", n);
  sectionfile_put_int(sf, pplayer->futuretech, "player%d.futuretech", n);
  sectionfile_put_int(sf, pplayer->research.researched, "player%d.researched", n);
  sectionfile_put_int(sf, pplayer->research.researchpoints, "player%d.researchpoints", n);
  sectionfile_put_int(sf, pplayer->research.researching, "player%d.researching", n);
  sectionfile_put_int(sf, pplayer->capital, "player%d.capital", n);
  sectionfile_put_int(sf, pplayer->revolution, "player%d.revolution", n);
  char invs[A_LAST + 1];
  int num_techs = game.num_tech_types < A_LAST ? game.num_tech_types : A_LAST;
  for (int tech = 0; tech < num_techs; tech++) {
    invs[tech] = pplayer->invs[tech] == TECH_KNOWN ? '1' : '0';
  }
  invs[num_techs > 0 ? num_techs : 0] = '\0';
  sectionfile_put_str(sf, invs, "player%d.invs", n);
  sectionfile_put_int(sf, pplayer->reputation, "player%d.reputation", n);
  for (int d = 0; d < MAX_NUM_PLAYERS; d++) {
    const player_diplstate &state = pplayer->diplstates[d];
    sectionfile_put_int(sf, state.type, "player%d.diplstate%d.type", n, d);
    sectionfile_put_int(sf, state.turns_left, "player%d.diplstate%d.turns_left", n, d);
    sectionfile_put_int(sf, state.has_reason_to_cancel,
                        "player%d.diplstate%d.has_reason_to_cancel", n, d);
  }
  spaceship_write(sf, &pplayer->spaceship, n);
  sectionfile_put_int(sf, genlist_count(&pplayer->units), "player%d.nunits", n);
  sectionfile_put_int(sf, genlist_count(&pplayer->cities), "player%d.ncities", n);
  int i = 0;
  for (const unit *punit : genlist_items<unit>(&pplayer->units)) {
    unit_write(sf, punit, n, i++);
  }
  i = 0;
  for (const city *pcity : genlist_items<city>(&pplayer->cities)) {
    city_write(sf, pcity, n, i++);
  }
  if (game.fogofwar) {
    private_map_write(sf, pplayer, n);
  }
}

void savegame_read_player(player *pplayer, int n, sectionfile *sf)
{
  player_map_create(pplayer);
  safe_strcpy_array(pplayer->addr, "---.---.---.---");
  pplayer->nturns_idle = 0;
  pplayer->ai.handicap = 0;
  pplayer->ai.fuzzy = 0;
  pplayer->ai.expand = 100;
  player_record_read(sf, pplayer, n);

  int version = savegame_version(sf);
  int ncities = savegame_int_in(sf, 0, INT_MAX, "player%d.ncities", n);
  int nunits = savegame_int_in(sf, 0, INT_MAX, "player%d.nunits", n);
  for (int i = 0; i < ncities; i++) {
    city_read(sf, pplayer, n, i, version);
  }
  for (int i = 0; i < nunits; i++) {
    unit_read(sf, pplayer, n, i);
  }
}

void savegame_read_player_map(player *pplayer, int n, sectionfile *sf)
{
  int area = map.xsize * map.ysize;
  if (!pplayer->is_alive) {
    for (int i = 0; i < area; i++) {
      pplayer->private_map.tiles[i].seen++;
    }
  }
  bool stored = sectionfile_get_int_or(sf, 0, "game.fogofwar") == 1
                && sectionfile_has_entry(sf, "player%d.total_ncities", n);
  if (stored) {
    private_map_read(sf, pplayer, n);
    remembered_cities_read(sf, pplayer, n);
  }
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      if (stored) {
        if (tile_known_and_seen_by(x, y, n)) {
          private_square_renew(pplayer, x, y);
        }
      } else if (tile_known_by(x, y, pplayer)) {
        player_tile_stamp_seen(pplayer, x, y);
        private_square_renew(pplayer, x, y);
      }
    }
  }
}
