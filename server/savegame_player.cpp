/*
 * Writes one player's part of a saved game and reads it back: the player record, spaceship, units,
 * cities and private map, each value under a key built from the player's number and, for list
 * items, a kind and an index. Loading runs in two phases. First savegame_read_player is called for
 * each player and links cities, then units, into the player's lists, the map tiles and the id
 * index, after creating the private map that their vision writes to. Once all players are in,
 * savegame_read_player_maps restores or rebuilds what each of them remembers of the map. Values
 * are checked while a record is still unlinked, and every reader depends on the text layout its
 * writer produces.
 */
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

// Upper limits for a single kind of part. They apply on top of the limits for all components or
// all modules together, so spaceship_part_check takes the smaller of the two.
constexpr int MAX_FUEL_PARTS = 8;        // of each kind of component
constexpr int MAX_MODULE_PARTS = 4;      // of each kind of module
// The older spaceship form stores the arrival year in place of the launch year; this many years
// are subtracted to get the launch year.
constexpr int FIRST_FORM_FLIGHT_YEARS = 15;
constexpr int MAX_CITY_CITIZENS = 255;
// One character per square of the city map, corners included. Writer and readers share the index
// cy * CITY_MAP_SIZE + cx, so a change of order on one side must be made on the other too.
constexpr int CITY_WORKERS_LENGTH = CITY_MAP_SIZE * CITY_MAP_SIZE;

// ---- Writing -------------------------------------------------------------

// The 16 entries, "<field><k>" for k = 0..15.
void worklist_entries_put(sectionfile *sf, const worklist *pwl, savegame_key &key,
                          const char *field)
{
  // A city may have no worklist at all. It is written as an empty one, so the file has the same
  // keys for every city; city_read allocates a list in either case, so a null pointer does not
  // survive a save and a load.
  worklist empty;
  if (!pwl) {
    worklist_set_empty(&empty);
    pwl = &empty;
  }
  for (int k = 0; k < MAX_LEN_WORKLIST; k++) {
    sectionfile_put_int(sf, pwl->ids[k], "%s", key(field, k));
  }
}

// Writes the form that spaceship_second_form_read expects. Without a ship only the state is
// stored, and the reader stops at the same point; a key added after that early return must be read
// after the reader's early return as well.
void spaceship_write(sectionfile *sf, const spaceship *ship, savegame_key &kp)
{
  sectionfile_put_int(sf, ship->state, "%s", kp("spaceship.state"));
  if (ship->state == SSHIP_NONE) {
    return;
  }
  sectionfile_put_int(sf, ship->structurals, "%s", kp("spaceship.structurals"));
  sectionfile_put_int(sf, ship->components, "%s", kp("spaceship.components"));
  sectionfile_put_int(sf, ship->modules, "%s", kp("spaceship.modules"));
  sectionfile_put_int(sf, ship->fuel, "%s", kp("spaceship.fuel"));
  sectionfile_put_int(sf, ship->propulsion, "%s", kp("spaceship.propulsion"));
  sectionfile_put_int(sf, ship->habitation, "%s", kp("spaceship.habitation"));
  sectionfile_put_int(sf, ship->life_support, "%s", kp("spaceship.life_support"));
  sectionfile_put_int(sf, ship->solar_panels, "%s", kp("spaceship.solar_panels"));
  // One '1' or '0' per structural, at the structural's own index. Which ones are placed matters
  // here, not just how many, and spaceship_structurals_count later compares the flags with the
  // stored number built.
  char structure[NUM_SS_STRUCTURALS + 1];
  for (int i = 0; i < NUM_SS_STRUCTURALS; i++) {
    structure[i] = ship->structure[i] ? '1' : '0';
  }
  structure[NUM_SS_STRUCTURALS] = '\0';
  sectionfile_put_str(sf, structure, "%s", kp("spaceship.structure"));
  // The launch year is stored from SSHIP_LAUNCHED on, under the same condition the reader uses
  // before it asks for the key.
  if (ship->state >= SSHIP_LAUNCHED) {
    sectionfile_put_int(sf, ship->launch_year, "%s", kp("spaceship.launch_year"));
  }
}

// Stores the unit as record i of player n; i is its position in the player's unit list. Units
// refer to their home city and transport by id, not by record number, so renumbering at each save
// breaks no reference.
void unit_write(sectionfile *sf, const unit *punit, int n, int i)
{
  savegame_key ku(n, "u", i);
  sectionfile_put_int(sf, punit->id, "%s", ku("id"));
  sectionfile_put_int(sf, punit->x, "%s", ku("x"));
  sectionfile_put_int(sf, punit->y, "%s", ku("y"));
  sectionfile_put_int(sf, punit->veteran, "%s", ku("veteran"));
  sectionfile_put_int(sf, punit->foul, "%s", ku("foul"));
  sectionfile_put_int(sf, punit->hp, "%s", ku("hp"));
  sectionfile_put_int(sf, punit->homecity, "%s", ku("homecity"));
  sectionfile_put_int(sf, punit->type, "%s", ku("type"));
  sectionfile_put_int(sf, punit->activity, "%s", ku("activity"));
  sectionfile_put_int(sf, punit->activity_count, "%s", ku("activity_count"));
  sectionfile_put_int(sf, punit->activity_target, "%s", ku("activity_target"));
  sectionfile_put_int(sf, punit->connecting, "%s", ku("connecting"));
  sectionfile_put_int(sf, punit->moves_left, "%s", ku("moves"));
  sectionfile_put_int(sf, punit->fuel, "%s", ku("fuel"));
  sectionfile_put_int(sf, punit->goto_x, "%s", ku("goto_x"));
  sectionfile_put_int(sf, punit->goto_y, "%s", ku("goto_y"));
  sectionfile_put_int(sf, punit->ai.control, "%s", ku("ai"));
  sectionfile_put_int(sf, punit->ord_map, "%s", ku("ord_map"));
  sectionfile_put_int(sf, punit->ord_city, "%s", ku("ord_city"));
  sectionfile_put_int(sf, punit->moved, "%s", ku("moved"));
  sectionfile_put_int(sf, punit->paradropped, "%s", ku("paradropped"));
  sectionfile_put_int(sf, punit->transported_by, "%s", ku("transported_by"));
}

// Stores the city as record i of player n. The keys come in the order city_read looks them up,
// apart from the two production keys, which the reader fetches first; keep both orders in step
// when adding a key.
void city_write(sectionfile *sf, const city *pcity, int n, int i)
{
  savegame_key kc(n, "c", i);
  sectionfile_put_int(sf, pcity->id, "%s", kc("id"));
  sectionfile_put_int(sf, pcity->x, "%s", kc("x"));
  sectionfile_put_int(sf, pcity->y, "%s", kc("y"));
  sectionfile_put_str(sf, pcity->name, "%s", kc("name"));
  sectionfile_put_int(sf, pcity->original, "%s", kc("original"));
  sectionfile_put_int(sf, pcity->size, "%s", kc("size"));
  sectionfile_put_int(sf, pcity->steal, "%s", kc("steal"));
  sectionfile_put_int(sf, pcity->nelvis, "%s", kc("nelvis"));
  sectionfile_put_int(sf, pcity->nscientist, "%s", kc("nscientist"));
  sectionfile_put_int(sf, pcity->ntaxman, "%s", kc("ntaxman"));
  for (int r = 0; r < NUM_TRADEROUTES; r++) {
    sectionfile_put_int(sf, pcity->traderoute[r], "%s", kc("traderoute", r));
  }
  sectionfile_put_int(sf, pcity->food_stock, "%s", kc("food_stock"));
  sectionfile_put_int(sf, pcity->shield_stock, "%s", kc("shield_stock"));
  sectionfile_put_int(sf, pcity->turn_last_built, "%s", kc("turn_last_built"));
  sectionfile_put_int(sf, pcity->turn_changed_target, "%s", kc("turn_changed_target"));
  sectionfile_put_int(sf, pcity->changed_from_id, "%s", kc("changed_from_id"));
  sectionfile_put_int(sf, pcity->changed_from_is_unit, "%s", kc("changed_from_is_unit"));
  sectionfile_put_int(sf, pcity->before_change_shields, "%s", kc("before_change_shields"));
  sectionfile_put_int(sf, pcity->anarchy, "%s", kc("anarchy"));
  sectionfile_put_int(sf, pcity->rapture, "%s", kc("rapture"));
  sectionfile_put_int(sf, pcity->was_happy, "%s", kc("was_happy"));
  sectionfile_put_int(sf, pcity->did_buy, "%s", kc("did_buy"));
  sectionfile_put_int(sf, pcity->did_sell, "%s", kc("did_sell"));
  sectionfile_put_int(sf, pcity->airlift, "%s", kc("airlift"));
  sectionfile_put_int(sf, pcity->city_options, "%s", kc("options"));
  // city_map is indexed [cx][cy], but the text runs row by row with cx changing fastest. The state
  // is written as '0' plus its value, and the reader compares with the characters '0' and '1', so
  // the numeric values of the tile states are part of the file format.
  char workers[CITY_WORKERS_LENGTH + 1];
  for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
    for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
      workers[cy * CITY_MAP_SIZE + cx] = static_cast<char>('0' + pcity->city_map[cx][cy]);
    }
  }
  workers[CITY_WORKERS_LENGTH] = '\0';
  sectionfile_put_str(sf, workers, "%s", kc("workers"));
  sectionfile_put_int(sf, pcity->is_building_unit, "%s", kc("is_building_unit"));
  sectionfile_put_int(sf, pcity->currently_building, "%s", kc("currently_building"));
  // One '1' or '0' per improvement id, so the position in the text is the id. A file with a
  // shorter text still loads, its missing ids counting as not built.
  char improvements[B_LAST + 1];
  for (int id = 0; id < B_LAST; id++) {
    improvements[id] = pcity->improvements[id] ? '1' : '0';
  }
  improvements[B_LAST] = '\0';
  sectionfile_put_str(sf, improvements, "%s", kc("improvements"));
  worklist_entries_put(sf, pcity->worklist, kc, "worklist");
}

// Rows of one nibble of each private tile's field: "player%d.map_<rows>".
template <typename Field>
void private_rows_write(sectionfile *sf, const player *pplayer, savegame_key &kp,
                        const char *rows, int shift, char *buffer, Field field)
{
  char prefix[32];
  safe_strlcpy(prefix, kp(rows), sizeof(prefix));
  const player_tile *tiles = pplayer->private_map.tiles;
  savegame_rows_write(sf, prefix, buffer, [tiles, shift, field](int x, int y) {
    return savegame_hex_digit(static_cast<int>(field(&tiles[y * map.xsize + x]) >> shift));
  });
}

unsigned private_special(const player_tile *ptile)
{
  return static_cast<unsigned>(ptile->special);
}

// The year is signed; going through uint16_t keeps exactly its 16 bits. The year 1850 is 0x073a,
// giving the nibbles 10, 3, 7 and 0 for map_ua to map_ud; -4000 is 0xf060, giving 0, 6, 0 and 15.
// private_map_read reverses the cast.
unsigned private_last_seen(const player_tile *ptile)
{
  return static_cast<uint16_t>(ptile->last_seen_year);
}

// A terrain outside the range of the private map's letters is written as 'u', which also keeps the
// lookup inside TERRAIN_LETTERS.
unsigned private_terrain_letter(const player_tile *ptile)
{
  int terrain = ptile->terrain;
  return terrain >= 0 && terrain < TERRAIN_LETTERS_PRIVATE ? TERRAIN_LETTERS[terrain] : 'u';
}

// Stores terrain, specials, last seen years and remembered cities of one player. The key
// total_ncities marks the map as stored: player_map_read looks for it, so it has to be written
// even when the count is 0.
void private_map_write(sectionfile *sf, const player *pplayer, int n)
{
  const player_tile *tiles = pplayer->private_map.tiles;
  if (!tiles) {
    return;  // read back as a map rebuilt from the known bits
  }
  savegame_key kp(n);
  // Room for one row of the map and its terminator; all the row sets below reuse it.
  std::vector<char> buffer(map.xsize + 1);
  char prefix[32];
  safe_strlcpy(prefix, kp("map_t"), sizeof(prefix));
  savegame_rows_write(sf, prefix, buffer.data(), [tiles](int x, int y) {
    return static_cast<char>(private_terrain_letter(&tiles[y * map.xsize + x]));
  });
  // The lower three nibbles of the specials, with shifts 0, 4 and 8. The fourth is held back until
  // the loop over the tiles has shown whether any square needs it.
  const char *const special_rows[3] = {"map_l", "map_u", "map_n"};
  for (int i = 0; i < 3; i++) {
    private_rows_write(sf, pplayer, kp, special_rows[i], 4 * i, buffer.data(),
                       private_special);
  }
  const char *const seen_rows[4] = {"map_ua", "map_ub", "map_uc", "map_ud"};
  for (int i = 0; i < 4; i++) {
    private_rows_write(sf, pplayer, kp, seen_rows[i], 4 * i, buffer.data(), private_last_seen);
  }
  // Counts the remembered cities and numbers their "dc" records at the same time, from 0 without
  // gaps, as remembered_cities_read runs from 0 to the total.
  int count = 0;
  bool final_bits = false;
  for (int x = 0; x < map.xsize; x++) {
    for (int y = 0; y < map.ysize; y++) {
      const player_tile *ptile = &tiles[y * map.xsize + x];
      // Must stand before the continue below: squares without a remembered city can carry these
      // bits too, and would otherwise not be looked at.
      final_bits = final_bits || (ptile->special & 0xf000);
      const player_city_copy *copy = ptile->city;
      if (!copy) {
        continue;
      }
      savegame_key kd(n, "dc", count++);
      sectionfile_put_int(sf, copy->id, "%s", kd("id"));
      sectionfile_put_int(sf, x, "%s", kd("x"));
      sectionfile_put_int(sf, y, "%s", kd("y"));
      sectionfile_put_str(sf, copy->name, "%s", kd("name"));
      sectionfile_put_int(sf, copy->size, "%s", kd("size"));
      sectionfile_put_int(sf, copy->has_walls, "%s", kd("has_walls"));
      sectionfile_put_int(sf, copy->owner, "%s", kd("owner"));
    }
  }
  sectionfile_put_int(sf, count, "%s", kp("total_ncities"));
  // Only fallout lives in bits 12 to 15; a file without it stays as short
  // as ever.
  if (final_bits) {
    private_rows_write(sf, pplayer, kp, "map_f", 12, buffer.data(), private_special);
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

// The same ownership rule for a unit. The memory starts zeroed, and after the handover the
// destructor calls free on a null pointer, which does nothing.
struct unlinked_unit {
  unit *punit = static_cast<unit *>(QEL_CALLOC(1, sizeof(unit)));
  ~unlinked_unit() { free(punit); }
};

// Copies a text value into a fixed field; def stands in when the key is absent, and a text longer
// than the field is cut to size.
void text_read(sectionfile *sf, char *field, size_t size, const char *def, const char *key)
{
  safe_strlcpy(field, sectionfile_get_str_or(sf, def, "%s", key), size);
}

// Improvements are 0..67, unit types follow from 68; the end mark closes
// the list, and what stands after it is never read.
void worklist_read(sectionfile *sf, worklist *pwl, savegame_key &key, const char *field)
{
  // A missing entry reads as WORKLIST_END, so files with fewer entries, or with none, give a
  // shorter or empty list. The upper bound follows the loaded rules: with 50 unit types and a unit
  // base of 68 the highest valid entry is 68 + 50 - 1 = 117.
  bool ended = false;
  for (int k = 0; k < MAX_LEN_WORKLIST; k++) {
    const char *entry_key = key(field, k);
    int entry = sectionfile_get_int_or(sf, WORKLIST_END, "%s", entry_key);
    if (!ended && entry != WORKLIST_END) {
      savegame_value_check(sf, entry_key, entry, 0,
                           WORKLIST_UNIT_BASE + game.num_unit_types - 1);
    }
    ended = ended || entry == WORKLIST_END;
    pwl->ids[k] = entry;
  }
}

// The same number means an improvement or a unit type depending on is_unit, so is_unit must
// already hold the value that belongs to this target. Both ranges start at 0 and end one below the
// number of kinds.
void production_check(sectionfile *sf, const char *key, int is_unit, int target)
{
  savegame_value_check(sf, key, target, 0, is_unit ? game.num_unit_types - 1 : B_LAST - 1);
}

// Placed parts are built parts, and the ship has room for so many.
void spaceship_part_check(sectionfile *sf, savegame_key &kp, const char *kind, int value,
                          int built_left, int most)
{
  savegame_value_check(sf, kp(kind), value, 0, built_left < most ? built_left : most);
}

// Reads the older form, which stores only totals. The division into kinds and the placed
// structurals are worked out from those totals, so no part checks are needed here.
void spaceship_first_form_read(sectionfile *sf, spaceship *ship, savegame_key &kp)
{
  int arrival = sectionfile_get_int(sf, "%s", kp("spaceship.arrival_year"));
  ship->structurals = savegame_int_in(sf, 0, NUM_SS_STRUCTURALS, kp("spaceship.structurals"));
  ship->components = savegame_int_in(sf, 0, NUM_SS_COMPONENTS, kp("spaceship.components"));
  ship->modules = savegame_int_in(sf, 0, NUM_SS_MODULES, kp("spaceship.modules"));
  ship->state = savegame_int_in(sf, SSHIP_NONE, SSHIP_ARRIVED, kp("spaceship.state"));
  // The arrival year is looked up whatever the state, but counts only for a launched ship: an
  // arrival in 1915 gives a launch in 1915 - 15 = 1900.
  if (ship->state >= SSHIP_LAUNCHED) {
    ship->launch_year = arrival - FIRST_FORM_FLIGHT_YEARS;
  }
  // Deals the modules out in turn to habitation, life support and solar panels, so that the three
  // add up to the total. Seven modules give (7 + 2) / 3 = 3, (7 + 1) / 3 = 2 and 7 / 3 = 2.
  // Components alternate in the same way, fuel first: five give 3 fuel and 2 propulsion.
  ship->habitation = (ship->modules + 2) / 3;
  ship->life_support = (ship->modules + 1) / 3;
  ship->solar_panels = ship->modules / 3;
  ship->fuel = (ship->components + 1) / 2;
  ship->propulsion = ship->components / 2;
  // This form has no list of placed parts, so the first ones are taken as placed, as many as were
  // built. The range check on structurals keeps the index within the array.
  for (int i = 0; i < ship->structurals; i++) {
    ship->structure[i] = 1;
  }
  spaceship_derive_stats(ship);
}

// Reads the form spaceship_write produces. The totals are range-checked first because the checks
// of the single kinds use them as bounds.
void spaceship_second_form_read(sectionfile *sf, spaceship *ship, savegame_key &kp)
{
  ship->state = savegame_int_in(sf, SSHIP_NONE, SSHIP_ARRIVED, kp("spaceship.state"));
  if (ship->state == SSHIP_NONE) {
    return;
  }
  ship->structurals = savegame_int_in(sf, 0, NUM_SS_STRUCTURALS, kp("spaceship.structurals"));
  ship->components = savegame_int_in(sf, 0, NUM_SS_COMPONENTS, kp("spaceship.components"));
  ship->modules = savegame_int_in(sf, 0, NUM_SS_MODULES, kp("spaceship.modules"));
  ship->fuel = sectionfile_get_int(sf, "%s", kp("spaceship.fuel"));
  ship->propulsion = sectionfile_get_int(sf, "%s", kp("spaceship.propulsion"));
  ship->habitation = sectionfile_get_int(sf, "%s", kp("spaceship.habitation"));
  ship->life_support = sectionfile_get_int(sf, "%s", kp("spaceship.life_support"));
  ship->solar_panels = sectionfile_get_int(sf, "%s", kp("spaceship.solar_panels"));
  spaceship_part_check(sf, kp, "spaceship.fuel", ship->fuel, ship->components, MAX_FUEL_PARTS);
  spaceship_part_check(sf, kp, "spaceship.propulsion", ship->propulsion,
                       ship->components - ship->fuel, MAX_FUEL_PARTS);
  spaceship_part_check(sf, kp, "spaceship.habitation", ship->habitation, ship->modules,
                       MAX_MODULE_PARTS);
  spaceship_part_check(sf, kp, "spaceship.life_support", ship->life_support,
                       ship->modules - ship->habitation, MAX_MODULE_PARTS);
  spaceship_part_check(sf, kp, "spaceship.solar_panels", ship->solar_panels,
                       ship->modules - ship->habitation - ship->life_support,
                       MAX_MODULE_PARTS);
  const char *structure = sectionfile_get_str(sf, "%s", kp("spaceship.structure"));
  // Stops at the end of a short text; the structurals beyond it keep the value they had after
  // spaceship_clear.
  for (int i = 0; i < NUM_SS_STRUCTURALS && structure[i] != '\0'; i++) {
    ship->structure[i] = structure[i] == '1' ? 1 : 0;
  }
  // Runs only after the flags are set, since it counts them. Fewer placed than built is accepted,
  // more is not.
  spaceship_part_check(sf, kp, "spaceship.structure", spaceship_structurals_count(ship),
                       ship->structurals, NUM_SS_STRUCTURALS);
  if (ship->state >= SSHIP_LAUNCHED) {
    ship->launch_year = sectionfile_get_int(sf, "%s", kp("spaceship.launch_year"));
  }
  // Comes last because the derived figures depend on the parts, which must be complete and checked
  // by then.
  spaceship_derive_stats(ship);
}

// The options named in the file decide which form its spaceship keys have; the older one is asked
// for first. A file with neither option leaves the ship as it was, and no spaceship key is looked
// up.
void spaceship_read(sectionfile *sf, spaceship *ship, savegame_key &kp)
{
  if (savegame_has_option(sf, "spacerace")) {
    spaceship_clear(ship);
    spaceship_first_form_read(sf, ship, kp);
  } else if (savegame_has_option(sf, "spacerace2")) {
    spaceship_clear(ship);
    spaceship_second_form_read(sf, ship, kp);
  }
}

// One character per advance, by index. After the end of the text ended stays true, so a short text
// is not read past its terminator and the remaining advances become unknown: "11" makes advances 0
// and 1 known and the rest unknown.
void advances_read(sectionfile *sf, player *pplayer, savegame_key &kp)
{
  const char *invs = sectionfile_get_str(sf, "%s", kp("invs"));
  bool ended = false;
  for (int tech = 0; tech < game.num_tech_types && tech < A_LAST; tech++) {
    ended = ended || invs[tech] == '\0';
    bool known = !ended && invs[tech] == '1';
    pplayer->invs[tech] = known ? TECH_KNOWN : TECH_UNKNOWN;
    if (known) {
      // A count over the whole game, to which each player read adds. Reading the same player twice
      // would count his advances twice.
      game.tech_holder_counts[tech]++;
    }
  }
}

void player_record_read(sectionfile *sf, player *pplayer, int n)
{
  savegame_key kp(n);
  // Read before everything else in the record, because the rules for race and skill level further
  // down depend on it.
  pplayer->ai.is_barbarian = sectionfile_get_int_or(sf, 0, "%s", kp("ai.is_barbarian"));
  bool barbarian = player_is_barbarian(pplayer);
  if (barbarian) {
    game.barbarian_count++;
  }
  text_read(sf, pplayer->name, sizeof(pplayer->name), sectionfile_get_str(sf, "%s", kp("name")),
            kp("name"));
  text_read(sf, pplayer->username, sizeof(pplayer->username), "", kp("username"));
  // A barbarian's stored race is looked up but dropped in favour of the last nation loaded, so it
  // needs no range check. For other players a number outside the loaded nations is refused, since
  // it is used as an index soon after.
  if (barbarian) {
    sectionfile_get_int(sf, "%s", kp("race"));
    pplayer->race = game.nations_loaded - 1;
  } else {
    pplayer->race = savegame_int_in(sf, 0, game.nations_loaded - 1, kp("race"));
  }
  pplayer->government = savegame_int_in(sf, 0, game.government_count - 1, kp("government"));
  // A set of bits held in 32 bits but stored as a signed int. The two casts, here and in
  // savegame_write_player, bring the top bit back unchanged even though the number in the file may
  // be negative.
  pplayer->embassy = static_cast<uint32_t>(sectionfile_get_int(sf, "%s", kp("embassy")));
  // The default comes from the nation, so race must be set by now. Both a stored style and the
  // default are meant to lie within the loaded city styles.
  pplayer->city_style = savegame_int_or_in(sf, get_nation_city_style(pplayer->race), 0,
                                           game.city_style_count - 1, kp("city_style"));
  for (int w = 0; w < MAX_NUM_WORKLISTS; w++) {
    worklist *pwl = &pplayer->worklists[w];
    savegame_key kw(n, "worklist", w);
    pwl->is_valid = sectionfile_get_int_or(sf, 0, "%s", kw("is_valid"));
    text_read(sf, pwl->name, sizeof(pwl->name), "", kw("name"));
    worklist_read(sf, pwl, kw, "ids");
  }
  pplayer->is_male = sectionfile_get_int_or(sf, 1, "%s", kp("is_male"));
  pplayer->is_alive = sectionfile_get_int(sf, "%s", kp("is_alive"));
  pplayer->ai.control = sectionfile_get_int(sf, "%s", kp("ai.control"));
  pplayer->ai.tech_goal = savegame_int_in(sf, 0, game.num_tech_types - 1, kp("ai.tech_goal"));
  // A missing level takes the game's own. Level 0 is raised to 5 for a player under computer
  // control, but stays 0 for a human player.
  int skill = savegame_int_or_in(sf, game.skill_level, 0, 10, kp("ai.skill_level"));
  if (pplayer->ai.control && skill == 0) {
    skill = 5;
  }
  // Checked after the change from 0 to 5: a barbarian under computer control with a stored 0
  // passes as 5, while one without computer control is refused at 0.
  if (barbarian) {
    // The skill's name is shown for every barbarian; level 0 has none.
    savegame_value_check(sf, kp("ai.skill_level"), skill, 1, 10);
  }
  pplayer->ai.skill_level = skill;
  pplayer->economic.gold = sectionfile_get_int(sf, "%s", kp("gold"));
  pplayer->economic.tax = sectionfile_get_int(sf, "%s", kp("tax"));
  pplayer->economic.science = sectionfile_get_int(sf, "%s", kp("science"));
  pplayer->economic.luxury = sectionfile_get_int(sf, "%s", kp("luxury"));
  pplayer->futuretech = sectionfile_get_int(sf, "%s", kp("futuretech"));
  pplayer->research.researched = sectionfile_get_int(sf, "%s", kp("researched"));
  pplayer->research.researchpoints = sectionfile_get_int(sf, "%s", kp("researchpoints"));
  pplayer->research.researching =
      savegame_int_in(sf, 0, game.num_tech_types - 1, kp("researching"));
  advances_read(sf, pplayer, kp);
  pplayer->capital = sectionfile_get_int(sf, "%s", kp("capital"));
  pplayer->revolution = sectionfile_get_int_or(sf, 0, "%s", kp("revolution"));
  pplayer->reputation = sectionfile_get_int_or(sf, 1000, "%s", kp("reputation"));
  // Goes through all player slots, not only those in use, as the writer does. A slot absent from
  // the file becomes "no contact" with no turns left and no reason to cancel.
  for (int d = 0; d < MAX_NUM_PLAYERS; d++) {
    player_diplstate &state = pplayer->diplstates[d];
    savegame_key kd(n, "diplstate", d);
    state.type = savegame_int_or_in(sf, DS_NO_CONTACT, 0, DS_LAST - 1, kd("type"));
    state.turns_left = sectionfile_get_int_or(sf, 0, "%s", kd("turns_left"));
    state.has_reason_to_cancel = sectionfile_get_int_or(sf, 0, "%s", kd("has_reason_to_cancel"));
  }
  spaceship_read(sf, &pplayer->spaceship, kp);
}

// The city map's squares: "0" free, "1" worked, anything else unavailable.
// A worked square must lie on the map.
void city_workers_check(sectionfile *sf, const city *pcity, const char *workers,
                        savegame_key &kc)
{
  bool ended = false;
  for (int k = 0; k < CITY_WORKERS_LENGTH; k++) {
    ended = ended || workers[k] == '\0';
    int cx = k % CITY_MAP_SIZE;
    int cy = k / CITY_MAP_SIZE;
    if (!ended && workers[k] == '1' && !map_row_valid(pcity->y + cy - CITY_MAP_CENTER)) {
      savegame_position_check(sf, kc("workers"), map_wrap_x(pcity->x + cx - CITY_MAP_CENTER),
                              pcity->y + cy - CITY_MAP_CENTER);
    }
  }
}

// Turns the text into tile states, going on after its end with "unavailable" so that every square
// is set. It relies on city_workers_check having passed, because map_tile_at is asked for each
// worked square outside the corners.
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
      // A square already worked by another city stays with that city. The citizen who cannot work
      // it becomes an elvis, so workers and specialists together still make up the same number:
      // one worker less, one elvis more. The result can therefore depend on the order in which
      // cities are read.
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

// The keys in the order they are written, so that each lookup finds the
// entry after the one before; the production comes first, since it gives
// the defaults of the change before it.
void city_read(sectionfile *sf, player *pplayer, int n, int i, int version)
{
  unlinked_city guard;
  city *pcity = guard.pcity;
  savegame_key kc(n, "c", i);
  pcity->is_building_unit = sectionfile_get_int(sf, "%s", kc("is_building_unit"));
  pcity->currently_building = sectionfile_get_int(sf, "%s", kc("currently_building"));
  production_check(sf, kc("currently_building"), pcity->is_building_unit,
                   pcity->currently_building);
  pcity->id = sectionfile_get_int(sf, "%s", kc("id"));
  // Claims the id for this city before the rest is read, so that an id used twice in the file can
  // be noticed here, with the key at hand.
  savegame_id_take(sf, kc("id"), pcity->id);
  pcity->owner = n;
  pcity->x = sectionfile_get_int(sf, "%s", kc("x"));
  pcity->y = sectionfile_get_int(sf, "%s", kc("y"));
  safe_strlcpy(pcity->name, sectionfile_get_str(sf, "%s", kc("name")), sizeof(pcity->name));
  pcity->original = savegame_int_or_in(sf, n, 0, MAX_NUM_PLAYERS - 1, kc("original"));
  // Citizens are counted in one byte wherever a city is sent.
  pcity->size = savegame_int_in(sf, 0, MAX_CITY_CITIZENS, kc("size"));
  pcity->steal = sectionfile_get_int(sf, "%s", kc("steal"));
  pcity->nelvis = savegame_int_in(sf, 0, MAX_CITY_CITIZENS, kc("nelvis"));
  pcity->nscientist = savegame_int_in(sf, 0, MAX_CITY_CITIZENS, kc("nscientist"));
  pcity->ntaxman = savegame_int_in(sf, 0, MAX_CITY_CITIZENS, kc("ntaxman"));
  for (int r = 0; r < NUM_TRADEROUTES; r++) {
    pcity->traderoute[r] = sectionfile_get_int(sf, "%s", kc("traderoute", r));
  }
  pcity->food_stock = sectionfile_get_int(sf, "%s", kc("food_stock"));
  pcity->shield_stock = sectionfile_get_int(sf, "%s", kc("shield_stock"));
  // Defaults for files without these keys. Where the change of production is missing, the city
  // counts as having changed from what it builds now, with the shields it has now.
  pcity->turn_last_built = sectionfile_get_int_or(sf, -4000, "%s", kc("turn_last_built"));
  pcity->turn_changed_target =
      sectionfile_get_int_or(sf, -4000, "%s", kc("turn_changed_target"));
  pcity->changed_from_id =
      sectionfile_get_int_or(sf, pcity->currently_building, "%s", kc("changed_from_id"));
  pcity->changed_from_is_unit =
      sectionfile_get_int_or(sf, pcity->is_building_unit, "%s", kc("changed_from_is_unit"));
  // Also covers the defaults taken above, which were already checked as the current production.
  // The unit flag used is the one belonging to the earlier target, not the current one.
  production_check(sf, kc("changed_from_id"), pcity->changed_from_is_unit,
                   pcity->changed_from_id);
  pcity->before_change_shields =
      sectionfile_get_int_or(sf, pcity->shield_stock, "%s", kc("before_change_shields"));
  pcity->anarchy = sectionfile_get_int(sf, "%s", kc("anarchy"));
  pcity->rapture = sectionfile_get_int_or(sf, 0, "%s", kc("rapture"));
  pcity->was_happy = sectionfile_get_int(sf, "%s", kc("was_happy"));
  pcity->did_buy = sectionfile_get_int(sf, "%s", kc("did_buy"));
  pcity->did_sell = sectionfile_get_int_or(sf, 0, "%s", kc("did_sell"));
  // The key is asked for from version 10300 on; for lower versions the field is set to 0 without a
  // lookup.
  pcity->airlift = version > 10299 ? sectionfile_get_int(sf, "%s", kc("airlift")) : 0;
  pcity->city_options = sectionfile_get_int_or(sf, 15, "%s", kc("options"));
  const char *workers = sectionfile_get_str(sf, "%s", kc("workers"));
  // Must precede the check of the workers, which computes its squares from the city's position,
  // and the linking below, which uses the position to find the tile.
  savegame_position_check(sf, kc.record(), pcity->x, pcity->y);
  city_workers_check(sf, pcity, workers, kc);
  const char *improvements = sectionfile_get_str(sf, "%s", kc("improvements"));
  pcity->worklist = worklist_allocate();
  worklist_read(sf, pcity->worklist, kc, "worklist");

  // Every value has passed: the city joins the model as a new city does.
  pcity->ai.trade_retention = 12;
  pcity->shield_bonus = pcity->tax_bonus = pcity->science_bonus = 100;
  pcity->incite_cost = -1;
  // The same reading as for advances: the text may be shorter than the list of improvements, and
  // what it does not mention is not built.
  bool ended = false;
  for (int id = 0; id < B_LAST; id++) {
    ended = ended || improvements[id] == '\0';
    pcity->improvements[id] = !ended && improvements[id] == '1' ? 1 : 0;
  }
  // From here the model owns the city, so the guard must let go before the first call that stores
  // the pointer; otherwise the city would be freed at the end of this function while lists and
  // tiles still point to it.
  guard.pcity = nullptr;
  vision_reveal_city(pplayer, pcity->x, pcity->y);
  city_workers_apply(pcity, workers);
  tile_set_city(pcity->x, pcity->y, pcity);
  // Appending keeps the order of the file, which is the order of the list when it was saved.
  // Record numbers thus stay the same over a load and a save.
  city_list_put_back(&pplayer->cities, pcity);
  id_index_add_city(pcity);
}

// Reads one unit and links it. The player's cities must have been read before, because the home
// city is looked up among them.
void unit_read(sectionfile *sf, player *pplayer, int n, int i)
{
  unlinked_unit guard;
  unit *punit = guard.punit;
  savegame_key ku(n, "u", i);
  punit->id = sectionfile_get_int(sf, "%s", ku("id"));
  savegame_id_take(sf, ku("id"), punit->id);
  punit->owner = n;
  punit->x = sectionfile_get_int(sf, "%s", ku("x"));
  punit->y = sectionfile_get_int(sf, "%s", ku("y"));
  // Checked early, as the vision and the tile list below use the position without testing it
  // again.
  savegame_position_check(sf, ku.record(), punit->x, punit->y);
  punit->veteran = sectionfile_get_int(sf, "%s", ku("veteran"));
  punit->foul = sectionfile_get_int_or(sf, 0, "%s", ku("foul"));
  punit->hp = sectionfile_get_int(sf, "%s", ku("hp"));
  punit->homecity = sectionfile_get_int(sf, "%s", ku("homecity"));
  punit->type = savegame_int_in(sf, 0, game.num_unit_types - 1, ku("type"));
  // Set through unit_set_activity, not directly, and before the count and target are read: the
  // stored values then replace whatever the call puts in those fields.
  unit_set_activity(punit, savegame_int_in(sf, 0, ACTIVITY_LAST - 1, ku("activity")));
  punit->activity_count = sectionfile_get_int(sf, "%s", ku("activity_count"));
  punit->activity_target = sectionfile_get_int_or(sf, 0, "%s", ku("activity_target"));
  punit->connecting = sectionfile_get_int_or(sf, 0, "%s", ku("connecting"));
  punit->moves_left = sectionfile_get_int(sf, "%s", ku("moves"));
  punit->fuel = sectionfile_get_int(sf, "%s", ku("fuel"));
  punit->goto_x = sectionfile_get_int(sf, "%s", ku("goto_x"));
  punit->goto_y = sectionfile_get_int(sf, "%s", ku("goto_y"));
  // The target matters only while the unit is on its way. With another activity the two numbers
  // may be anything, so they are stored without a check.
  if (punit->activity == ACTIVITY_GOTO) {
    savegame_position_check(sf, ku("goto"), punit->goto_x, punit->goto_y);
  }
  punit->ai.control = sectionfile_get_int(sf, "%s", ku("ai"));
  punit->ord_map = sectionfile_get_int_or(sf, 0, "%s", ku("ord_map"));
  punit->ord_city = sectionfile_get_int_or(sf, 0, "%s", ku("ord_city"));
  punit->moved = sectionfile_get_int_or(sf, 0, "%s", ku("moved"));
  punit->paradropped = sectionfile_get_int_or(sf, 0, "%s", ku("paradropped"));
  punit->transported_by = sectionfile_get_int_or(sf, -1, "%s", ku("transported_by"));
  punit->bribe_cost = -1;

  // Only a city of the owner supports a unit: its list is the one the
  // unit's removal leaves.
  guard.punit = nullptr;
  // An id that is not one of this player's cities, be it a lost city or another player's, becomes
  // 0, so homecity and the lists of supported units agree.
  city *home = player_city_by_id(pplayer, punit->homecity);
  if (home) {
    unit_list_put_front(&home->supported_units, punit);
  } else {
    punit->homecity = 0;
  }
  vision_reveal_area(pplayer, punit->x, punit->y, unit_type_at(punit->type)->vision_range);
  // The player's own list keeps the file's order, while the home city's and the tile's lists are
  // filled from the front. Units 0, 1 and 2 on one tile end up there as 2, 1, 0.
  unit_list_put_back(&pplayer->units, punit);
  unit_list_put_front(&map_tile_at(punit->x, punit->y)->units, punit);
  id_index_add_unit(punit);
}

// The stored private map: what the player last saw of every square.
void private_map_read(sectionfile *sf, player *pplayer, savegame_key &kp)
{
  // The array must exist already; savegame_read_player creates it before anything else. The
  // terrain of every square is replaced, known or not.
  player_tile *tiles = pplayer->private_map.tiles;
  char prefix[32];
  safe_strlcpy(prefix, kp("map_t"), sizeof(prefix));
  for (int y = 0; y < map.ysize; y++) {
    const char *row = savegame_row(sf, prefix, y, true);
    for (int x = 0; x < map.xsize; x++) {
      // Only the letters valid for a private map are accepted, the same range that
      // private_terrain_letter writes. The refused character is passed on so the message can show
      // it together with its position.
      int terrain = savegame_terrain_of(row[x], TERRAIN_LETTERS_PRIVATE);
      if (terrain < 0) {
        savegame_row_refused(SAVEGAME_TERRAIN_MESSAGE, x, y, row[x]);
      }
      tiles[y * map.xsize + x].terrain = terrain;
    }
  }
  // Describes one set of rows: the end of its key, whether a file must have it, the message for a
  // bad digit, the place of the nibble in the field, and which of the two fields it belongs to.
  struct nibble_set {
    const char *rows;
    bool required;
    const char *message;
    int shift;
    bool last_seen;
  };
  // Order matters within each field: map_l and map_ua, with shift 0, must come before the sets
  // that add to them. Sets marked as not required may be absent, as map_f is when the writer found
  // no bits for it.
  const nibble_set sets[] = {
    {"map_l", true, SAVEGAME_SPECIAL_MESSAGES[0], 0, false},
    {"map_u", true, SAVEGAME_SPECIAL_MESSAGES[1], 4, false},
    {"map_n", false, SAVEGAME_SPECIAL_MESSAGES[2], 8, false},
    {"map_ua", true, "unknown last seen year (map_ua) in map at position(%d,%d): %d '%c'", 0,
     true},
    {"map_ub", true, "unknown last seen year (map_ub) in map at position(%d,%d): %d '%c'", 4,
     true},
    {"map_uc", true, "unknown last seen year (map_uc) in map at position(%d,%d): %d '%c'", 8,
     true},
    {"map_ud", true, "unknown last seen year (map_ud) in map at position(%d,%d): %d '%c'", 12,
     true},
    {"map_f", false, SAVEGAME_SPECIAL_MESSAGES[3], 12, false},
  };
  for (const nibble_set &set : sets) {
    safe_strlcpy(prefix, kp(set.rows), sizeof(prefix));
    // The first nibble of a field replaces what the field held, the others
    // add to it.
    const int shift = set.shift;
    // A mask: 0 clears the whole field, -1 has all bits set and keeps it. With the digits 3 in
    // map_l, 2 in map_u and 1 in map_f, the specials grow from 0x0003 to 0x0023 to 0x1023; nothing
    // from before the load remains.
    const int kept = shift == 0 ? 0 : -1;
    for (int y = 0; y < map.ysize; y++) {
      player_tile *row = &tiles[y * map.xsize];
      if (set.last_seen) {
        savegame_hex_row_read(sf, prefix, y, set.required, set.message,
                              [row, shift, kept](int x, int digit) {
                                // Put together as unsigned 16 bits, since the nibble of map_ud may
                                // set the sign bit. The nibbles 0, 6, 0 and 15 give 0xf060, which
                                // the cast back to int16_t turns into -4000.
                                auto seen = static_cast<uint16_t>(row[x].last_seen_year & kept);
                                seen |= static_cast<uint16_t>(digit << shift);
                                row[x].last_seen_year = static_cast<int16_t>(seen);
                              });
      } else {
        savegame_hex_row_read(sf, prefix, y, set.required, set.message,
                              [row, shift, kept](int x, int digit) {
                                row[x].special = (row[x].special & kept) | digit << shift;
                              });
      }
    }
  }
}

void remembered_cities_read(sectionfile *sf, player *pplayer, int n, savegame_key &kp)
{
  // The copies made while the units and cities were read give way to the
  // stored ones; the squares in sight are renewed afterwards.
  for (int i = 0; i < pplayer->private_map.count; i++) {
    free(pplayer->private_map.tiles[i].city);
    pplayer->private_map.tiles[i].city = nullptr;
  }
  // The upper limit excludes nothing an int can hold; the check is there for negative totals.
  int total = savegame_int_in(sf, 0, INT_MAX, kp("total_ncities"));
  for (int j = 0; j < total; j++) {
    savegame_key kd(n, "dc", j);
    int id = sectionfile_get_int(sf, "%s", kd("id"));
    // A remembered city carries the id of the city it copies.
    savegame_value_check(sf, kd("id"), id, 1, 65535);
    int x = sectionfile_get_int(sf, "%s", kd("x"));
    int y = sectionfile_get_int(sf, "%s", kd("y"));
    const char *name = sectionfile_get_str(sf, "%s", kd("name"));
    int size = sectionfile_get_int(sf, "%s", kd("size"));
    int has_walls = sectionfile_get_int(sf, "%s", kd("has_walls"));
    int owner = savegame_int_in(sf, 0, MAX_NUM_PLAYERS - 1, kd("owner"));
    // Has to pass before player_tile_at is called with these coordinates.
    savegame_position_check(sf, kd.record(), x, y);
    player_tile *ptile = player_tile_at(x, y, n);
    // Two records for the same square share one copy, and the later one overwrites the earlier, so
    // nothing is leaked. The memory is not zeroed; the fields are all assigned from values read
    // beforehand, so no lookup stands between the allocation and the filling.
    if (!ptile->city) {
      ptile->city = static_cast<player_city_copy *>(QEL_MALLOC(sizeof(player_city_copy)));
    }
    player_city_copy *copy = ptile->city;
    copy->id = id;
    safe_strlcpy(copy->name, name, sizeof(copy->name));
    copy->size = size;
    copy->has_walls = has_walls;
    copy->owner = owner;
    // Marks the id rather than claiming it, since several players may remember the same city, and
    // the city itself may still exist under that id. A new city or unit must not be given an id
    // that a remembered city carries.
    id_mark_taken(id);
  }
}

// What stands on the square now, for a player who knows it: its terrain,
// specials and city.
void private_square_renew(player *pplayer, int x, int y)
{
  player_tile_refresh(pplayer, x, y);
  // The old copy goes first and without condition, so a city that no longer stands there is
  // forgotten. Only then is a new copy made, if there is a city now.
  remove_player_city_copy(pplayer, x, y);
  city *pcity = tile_city_at(x, y);
  if (pcity) {
    update_player_city_copy(pplayer, pcity);
  }
}

// The player's private map as stored, or as seen now without fog; known
// holds the map's known bits square by square.
void player_map_read(player *pplayer, int n, sectionfile *sf, const uint32_t *known)
{
  int area = map.xsize * map.ysize;
  // A player who is no longer alive sees the whole map: raising the count of every square puts it
  // in sight. In a stored map this makes the loop below renew every square he knows, not only
  // those near units.
  if (!pplayer->is_alive) {
    for (int i = 0; i < area; i++) {
      pplayer->private_map.tiles[i].seen++;
    }
  }
  savegame_key kp(n);
  // Both conditions are needed. The fog setting is taken from the file, and total_ncities shows
  // that this player's map was really written, as private_map_write leaves everything out when
  // there are no tiles.
  bool stored = sectionfile_get_int_or(sf, 0, "game.fogofwar") == 1
                && sectionfile_has_entry(sf, "%s", kp("total_ncities"));
  if (stored) {
    private_map_read(sf, pplayer, kp);
    remembered_cities_read(sf, pplayer, n, kp);
  }
  const player_tile *tiles = pplayer->private_map.tiles;
  // Bit n of a square's known value stands for player n, so n has to stay below 32.
  const uint32_t bit = 1u << n;
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      int i = y * map.xsize + x;
      if (!(known[i] & bit)) {
        continue;
      }
      // With a stored map, squares out of sight keep their remembered state and only those in
      // sight are brought up to date. Without one there is no memory to keep, so every known
      // square is stamped as seen and takes its present state.
      if (stored) {
        if (tiles[i].seen > 0) {
          private_square_renew(pplayer, x, y);
        }
      } else {
        player_tile_stamp_seen(pplayer, x, y);
        private_square_renew(pplayer, x, y);
      }
    }
  }
}

}  // namespace

// Writes all of player n. The keys have to match those read by player_record_read, city_read and
// unit_read; the private map is added only when the game is played with fog of war.
void savegame_write_player(player *pplayer, int n, sectionfile *sf)
{
  savegame_key kp(n);
  sectionfile_put_str(sf, pplayer->name, "%s", kp("name"));
  sectionfile_put_str(sf, pplayer->username, "%s", kp("username"));
  sectionfile_put_int(sf, pplayer->race, "%s", kp("race"));
  sectionfile_put_int(sf, pplayer->government, "%s", kp("government"));
  sectionfile_put_int(sf, static_cast<int>(pplayer->embassy), "%s", kp("embassy"));
  for (int w = 0; w < MAX_NUM_WORKLISTS; w++) {
    const worklist *pwl = &pplayer->worklists[w];
    savegame_key kw(n, "worklist", w);
    sectionfile_put_int(sf, pwl->is_valid, "%s", kw("is_valid"));
    sectionfile_put_str(sf, pwl->name, "%s", kw("name"));
    worklist_entries_put(sf, pwl, kw, "ids");
  }
  sectionfile_put_int(sf, pplayer->city_style, "%s", kp("city_style"));
  sectionfile_put_int(sf, pplayer->is_male, "%s", kp("is_male"));
  sectionfile_put_int(sf, pplayer->is_alive, "%s", kp("is_alive"));
  sectionfile_put_int(sf, pplayer->ai.control, "%s", kp("ai.control"));
  sectionfile_put_int(sf, pplayer->ai.tech_goal, "%s", kp("ai.tech_goal"));
  sectionfile_put_int(sf, pplayer->ai.skill_level, "%s", kp("ai.skill_level"));
  sectionfile_put_int(sf, pplayer->ai.is_barbarian, "%s", kp("ai.is_barbarian"));
  sectionfile_put_int(sf, pplayer->economic.gold, "%s", kp("gold"));
  sectionfile_put_int(sf, pplayer->economic.tax, "%s", kp("tax"));
  sectionfile_put_int(sf, pplayer->economic.science, "%s", kp("science"));
  sectionfile_put_int(sf, pplayer->economic.luxury, "%s", kp("luxury"));
  sectionfile_put_int(sf, pplayer->futuretech, "%s", kp("futuretech"));
  sectionfile_put_int(sf, pplayer->research.researched, "%s", kp("researched"));
  sectionfile_put_int(sf, pplayer->research.researchpoints, "%s", kp("researchpoints"));
  sectionfile_put_int(sf, pplayer->research.researching, "%s", kp("researching"));
  sectionfile_put_int(sf, pplayer->capital, "%s", kp("capital"));
  sectionfile_put_int(sf, pplayer->revolution, "%s", kp("revolution"));
  char invs[A_LAST + 1];
  // Limited to A_LAST so that the text and its terminator fit in the buffer. advances_read stops
  // at the same two limits.
  int num_techs = game.num_tech_types < A_LAST ? game.num_tech_types : A_LAST;
  for (int tech = 0; tech < num_techs; tech++) {
    invs[tech] = pplayer->invs[tech] == TECH_KNOWN ? '1' : '0';
  }
  invs[num_techs > 0 ? num_techs : 0] = '\0';
  sectionfile_put_str(sf, invs, "%s", kp("invs"));
  sectionfile_put_int(sf, pplayer->reputation, "%s", kp("reputation"));
  for (int d = 0; d < MAX_NUM_PLAYERS; d++) {
    const player_diplstate &state = pplayer->diplstates[d];
    savegame_key kd(n, "diplstate", d);
    sectionfile_put_int(sf, state.type, "%s", kd("type"));
    sectionfile_put_int(sf, state.turns_left, "%s", kd("turns_left"));
    sectionfile_put_int(sf, state.has_reason_to_cancel, "%s", kd("has_reason_to_cancel"));
  }
  spaceship_write(sf, &pplayer->spaceship, kp);
  // The counts come from the same lists as the records written below, so the reader's loops from 0
  // to the count find a record for each number.
  sectionfile_put_int(sf, genlist_count(&pplayer->units), "%s", kp("nunits"));
  sectionfile_put_int(sf, genlist_count(&pplayer->cities), "%s", kp("ncities"));
  int i = 0;
  for (const unit *punit : genlist_items<unit>(&pplayer->units)) {
    unit_write(sf, punit, n, i++);
  }
  // Cities are numbered from 0 again; the "u" and "c" in the keys keep the two series apart.
  i = 0;
  for (const city *pcity : genlist_items<city>(&pplayer->cities)) {
    city_write(sf, pcity, n, i++);
  }
  if (game.fogofwar) {
    private_map_write(sf, pplayer, n);
  }
}

// Reads player n apart from the private map, whose turn comes when all players are in. The fields
// set first have no key in the file and get fixed starting values.
void savegame_read_player(player *pplayer, int n, sectionfile *sf)
{
  // Comes first because reading cities and units reveals the squares around them, which needs the
  // player's private map.
  player_map_create(pplayer);
  safe_strcpy_array(pplayer->addr, "---.---.---.---");
  pplayer->nturns_idle = 0;
  pplayer->ai.handicap = 0;
  pplayer->ai.fuzzy = 0;
  pplayer->ai.expand = 100;
  player_record_read(sf, pplayer, n);

  savegame_key kp(n);
  int version = savegame_version(sf);
  int ncities = savegame_int_in(sf, 0, INT_MAX, kp("ncities"));
  int nunits = savegame_int_in(sf, 0, INT_MAX, kp("nunits"));
  // Cities before units, so that unit_read can find the home city by its id. Each count is checked
  // against negative values only; the records themselves must then be present.
  for (int i = 0; i < ncities; i++) {
    city_read(sf, pplayer, n, i, version);
  }
  for (int i = 0; i < nunits; i++) {
    unit_read(sf, pplayer, n, i);
  }
}

// To be called once after every player has been read: renewing a square copies the city standing
// on it, which may belong to a player with a higher number.
void savegame_read_player_maps(sectionfile *sf)
{
  // Every square is looked at once for each player: its known bits are
  // copied out of the map's big tile records once for all of them.
  int area = map.xsize * map.ysize;
  // One value per square at index y * map.xsize + x, the same index player_map_read and the
  // private tiles use.
  std::vector<uint32_t> known(area);
  for (int i = 0; i < area; i++) {
    known[i] = map.tiles[i].known;
  }
  for (int n = 0; n < game.nplayers; n++) {
    player_map_read(&game.players[n], n, sf, known.data());
  }
}
