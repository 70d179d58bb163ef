// The handlers of the ruleset packets: each copies its record into the
// client's tables and looks up the item's pictures. The control packet
// comes first and sizes the tables the others fill; a later control packet
// (a new game, a reconnect) frees them and makes them anew.
//
// A record's help text and lists belong to it until a handler takes them
// over into a table entry (the record's pointer is then cleared, so that
// the dispatcher frees only the record); a refused record keeps them.
#include <cstdlib>
#include <utility>

#include "city.h"
#include "game.h"
#include "government.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "mem.h"
#include "nation.h"
#include "packets_ruleset.h"
#include "packhand.h"
#include "support.h"
#include "tech.h"
#include "tilespec.h"
#include "unittype.h"

namespace {

// The nation choice packs the taken nations into 63 bits.
constexpr int NATION_ID_MAX = 62;

// The headless front end loads no pictures: its tables are filled and no
// sprite is looked up.
bool pictures_loaded()
{
  // The presence of the sprite table is the test, so the handlers can ask here after they have
  // filled an entry; the entry is complete whether or not the lookup follows.
  return sprite_hash != nullptr;
}

// The old value goes, the record's moves into the table.
template <typename T>
void owned_take(T *&table_field, T *&record_field)
{
  // The old text has to go before its pointer is overwritten, or nothing could free it any more.
  // On the first packet for an entry the field is null, which free accepts.
  free(table_field);
  // The exchange hands over the pointer and clears the record's field in one step, so the text has
  // a single owner. A record without a text leaves the table field null.
  table_field = std::exchange(record_field, nullptr);
}

// A count of the packet beyond the client's fixed table is cut to it.
int table_count_clamped(int count, int limit, const char *what)
{
  // With a limit of 3, a count of 5 is logged and becomes 3, while 3 passes unchanged.
  if (count > limit) {
    log_message(LOG_NORMAL, "Ruleset has %d %s; only the first %d are kept.", count, what, limit);
    return limit;
  }
  // A negative count becomes 0, so that a later check of an id against the count refuses every id.
  return count > 0 ? count : 0;
}

// Walks the table by game.government_count, so it must run while that still holds the count the
// table was made with. Titles and help text belong to the entries and go before the table itself.
// The null test in the loop lets the first control packet through, when there is no table yet.
void governments_free()
{
  for (int i = 0; governments && i < game.government_count; i++) {
    free(governments[i].ruler_titles);
    free(governments[i].helptext);
  }
  free(governments);
  governments = nullptr;
}

// The tileset keeps its own storage for each style and is told the old count here, so this too has
// to run before game.city_style_count changes.
void city_styles_free()
{
  tileset_city_styles_free(game.city_style_count);
  free(city_styles);
  city_styles = nullptr;
}

// A count of zero or less gives a null table. The handlers stay clear of it because they check the
// id against the same count before they index.
template <typename T>
T *table_alloc(int count)
{
  return count > 0 ? static_cast<T *>(QEL_CALLOC(count, sizeof(T))) : nullptr;
}

}  // namespace

// Each table made to size is handled in the same order: release with the old count, store the new
// count, allocate. Unit types and advances live in fixed tables, so for them only the count is
// cut. Entries of the new tables are filled by the later packets, whose id checks rely on the
// counts stored here.
void handle_ruleset_control(const ruleset_control_packet *packet)
{
  // Must stay ahead of the new government_count. Going from 6 governments to 8, a release after
  // the change would read entries 6 and 7 of a table that ends at 5.
  governments_free();
  game.aqueduct_size = packet->aqueduct_size;
  game.sewer_size = packet->sewer_size;
  game.add_to_size_limit = packet->add_to_size_limit;
  game.bonus_tech = packet->bonus_tech;
  game.cathedral_plus = packet->cathedral_plus;
  game.cathedral_minus = packet->cathedral_minus;
  game.colosseum_plus = packet->colosseum_plus;
  game.temple_plus = packet->temple_plus;
  for (int i = 0; i < MAX_LEN_PARTISAN_REQ; i++) {
    game.partisan_req[i] = packet->partisan_req[i];
  }
  game.anarchy_government = packet->anarchy_government;
  game.initial_government = packet->default_government;
  // Governments have no fixed table, so there is no upper limit to cut to; only a negative count
  // is raised to 0.
  game.government_count = packet->government_count > 0 ? packet->government_count : 0;
  game.num_unit_types = table_count_clamped(packet->num_unit_types, U_LAST, "unit types");
  game.num_tech_types = table_count_clamped(packet->num_tech_types, A_LAST, "advances");
  governments = table_alloc<government>(game.government_count);

  // Takes the count of the nations now in the table, so it comes before nations_loaded is
  // replaced.
  nations_release(game.nations_loaded);
  game.nations_loaded = packet->nations_loaded > 0 ? packet->nations_loaded : 0;
  nations_allocate(game.nations_loaded);
  // The nation dialog shows the first nations_playable of the table, and a
  // choice names a nation in 63 bits.
  int playable_limit = game.nations_loaded < NATION_ID_MAX + 1 ? game.nations_loaded
                                                               : NATION_ID_MAX + 1;
  // The smaller of the two limits applies. With 80 nations loaded and 70 playable the limit is 63
  // and 63 are kept; with 40 loaded and 70 playable it is 40.
  game.nations_playable =
      table_count_clamped(packet->nations_playable, playable_limit, "playable nations");

  // Same order as for the governments: the old styles go while the old count still stands.
  city_styles_free();
  game.city_style_count = packet->city_style_count > 0 ? packet->city_style_count : 0;
  city_styles = table_alloc<citystyle>(game.city_style_count);
  // The tileset's storage is made with the same count as the style table, and city_styles_free
  // later passes that count back.
  tileset_city_styles_alloc(game.city_style_count);
}

// Only plain values are copied, with no id to check and no text to take over, so the packet can
// stay const.
void handle_ruleset_game(const ruleset_game_packet *packet)
{
  game.min_city_center_food = packet->min_city_center_food;
  game.min_city_center_shield = packet->min_city_center_shield;
  game.min_city_center_trade = packet->min_city_center_trade;
  game.min_dist_bw_cities = packet->min_dist_bw_cities;
  game.init_vis_radius_sq = packet->init_vis_radius_sq;
  game.hut_overflight = packet->hut_overflight;
  game.pillage_select = packet->pillage_select;
  game.nuke_contamination = packet->nuke_contamination;
}

// The packet is not const because its help text moves into the table. The id is checked before
// anything is touched, so a refused record still has its text when the dispatcher frees it.
void handle_ruleset_tech(ruleset_tech_packet *packet)
{
  // The announced count is the real limit; the test against A_LAST holds the index inside the
  // fixed array whatever the count says.
  if (packet->id < 0 || packet->id >= game.num_tech_types || packet->id >= A_LAST) {
    log_message(LOG_NORMAL, "Received bad advance id %d in handle_ruleset_tech()", packet->id);
    return;
  }
  advance *a = &advances[packet->id];
  safe_strcpy_array(a->name, packet->name);
  a->req1 = packet->req1;
  a->req2 = packet->req2;
  a->flags = packet->flags;
  owned_take(a->helptext, packet->helptext);
}

// Fills one entry of the table made by the control packet and makes an empty title table for it.
// The titles come in packets of their own, so those must follow this one.
void handle_ruleset_government(ruleset_government_packet *packet)
{
  // The count is also the size of the allocated table, so this one test keeps the index in range
  // and, with a count of 0, keeps the null table from being used.
  if (packet->id < 0 || packet->id >= game.government_count) {
    log_message(LOG_NORMAL, "Received bad government id %d in handle_ruleset_government",
                packet->id);
    return;
  }
  government *g = &governments[packet->id];
  g->index = packet->id;
  g->tech_req = packet->tech_req;
  g->max_single_rate = packet->max_single_rate;
  g->civil_war_chance = packet->civil_war_chance;
  g->martial_law_max = packet->martial_law_max;
  g->martial_law_per = packet->martial_law_per;
  g->empire_size_mod = packet->empire_size_mod;
  g->empire_size_inc = packet->empire_size_inc;
  g->rapture_size = packet->rapture_size;
  g->unit_unhappy_factor = packet->unit_unhappy_factor;
  g->unit_shield_factor = packet->unit_shield_factor;
  g->unit_food_factor = packet->unit_food_factor;
  g->unit_gold_factor = packet->unit_gold_factor;
  g->unit_free_unhappy = packet->unit_free_unhappy;
  g->unit_free_shield = packet->unit_free_shield;
  g->unit_free_food = packet->unit_free_food;
  g->unit_free_gold = packet->unit_free_gold;
  g->production_trade_penalty = packet->production_trade_penalty;
  g->production_shield_penalty = packet->production_shield_penalty;
  g->production_food_penalty = packet->production_food_penalty;
  g->celeb_production_trade_penalty = packet->celeb_production_trade_penalty;
  g->celeb_production_shield_penalty = packet->celeb_production_shield_penalty;
  g->celeb_production_food_penalty = packet->celeb_production_food_penalty;
  g->production_trade_bonus = packet->production_trade_bonus;
  g->production_shield_bonus = packet->production_shield_bonus;
  g->production_food_bonus = packet->production_food_bonus;
  g->celeb_production_trade_bonus = packet->celeb_production_trade_bonus;
  g->celeb_production_shield_bonus = packet->celeb_production_shield_bonus;
  g->celeb_production_food_bonus = packet->celeb_production_food_bonus;
  g->corruption_level = packet->corruption_level;
  g->corruption_modifier = packet->corruption_modifier;
  g->corruption_fixed_distance = packet->corruption_fixed_distance;
  g->corruption_distance_factor = packet->corruption_distance_factor;
  g->corruption_extra_distance = packet->corruption_extra_distance;
  g->flags = packet->flags;
  g->hints = packet->hints;
  // This count sizes the title table below and is what handle_ruleset_ruler_title checks its ids
  // against, so the two must change together.
  g->num_ruler_titles = packet->num_ruler_titles > 0 ? packet->num_ruler_titles : 0;
  safe_strcpy_array(g->name, packet->name);
  safe_strcpy_array(g->graphic, packet->graphic_str);
  safe_strcpy_array(g->graphic_alt, packet->graphic_alt);
  // A repeated packet for the government replaces its titles.
  free(g->ruler_titles);
  // The new table holds none of the titles received before; after a repeated government packet the
  // title packets have to come again.
  g->ruler_titles = table_alloc<ruler_title>(g->num_ruler_titles);
  owned_take(g->helptext, packet->helptext);
  // The lookup is given only the id, so it comes after the graphic names have been stored in the
  // entry.
  if (pictures_loaded()) {
    tileset_government_sprite(packet->id);
  }
}

// Two checks in a fixed order: the government must be valid before its own title count can be
// read. Both strings are copied, so the packet keeps nothing that has to be handed over.
void handle_ruleset_ruler_title(const ruleset_ruler_title_packet *packet)
{
  if (packet->gov < 0 || packet->gov >= game.government_count) {
    log_message(LOG_NORMAL, "Received bad government num %d for title", packet->gov);
    return;
  }
  government *g = &governments[packet->gov];
  // Each government has its own count. One with 3 titles accepts the ids 0 to 2 and refuses 3.
  if (packet->id < 0 || packet->id >= g->num_ruler_titles) {
    log_message(LOG_NORMAL, "Received bad ruler title num %d for %s title", packet->id,
                g->name);
    return;
  }
  ruler_title *title = &g->ruler_titles[packet->id];
  title->nation = packet->nation;
  safe_strcpy_array(title->male_title, packet->male_title);
  safe_strcpy_array(title->female_title, packet->female_title);
}

// Works like the advance handler, with the addition of the picture lookup; the help text is the
// one field that changes owner.
void handle_ruleset_unit(ruleset_unit_packet *packet)
{
  // Ids beyond a count that was cut to U_LAST land here, so the surplus unit types of a large
  // ruleset are logged and skipped.
  if (packet->id < 0 || packet->id >= game.num_unit_types || packet->id >= U_LAST) {
    log_message(LOG_NORMAL, "Received bad unit_type id %d in handle_ruleset_unit()",
                packet->id);
    return;
  }
  unit_type *u = &unit_types[packet->id];
  safe_strcpy_array(u->name, packet->name);
  safe_strcpy_array(u->graphic, packet->graphic_str);
  safe_strcpy_array(u->graphic_alt, packet->graphic_alt);
  u->move_type = packet->move_type;
  u->build_cost = packet->build_cost;
  u->attack = packet->attack_strength;
  u->defense = packet->defense_strength;
  u->move_rate = packet->move_rate;
  u->tech_req = packet->tech_requirement;
  u->vision_range = packet->vision_range;
  u->transport_cap = packet->transport_capacity;
  u->hitpoints = packet->hp;
  u->firepower = packet->firepower;
  u->obsolete_by = packet->obsoleted_by;
  u->fuel = packet->fuel;
  u->flags = static_cast<unsigned>(packet->flags);
  u->roles = static_cast<unsigned>(packet->roles);
  u->uk_happy = packet->happy_cost;
  u->uk_shield = packet->shield_cost;
  u->uk_food = packet->food_cost;
  u->uk_gold = packet->gold_cost;
  u->paratroopers_range = packet->paratroopers_range;
  u->paratroopers_mr_req = packet->paratroopers_mr_req;
  u->paratroopers_mr_sub = packet->paratroopers_mr_sub;
  owned_take(u->helptext, packet->helptext);
  if (pictures_loaded()) {
    tileset_unit_type_sprite(packet->id);
  }
}

// There is a single set of terrain rules, so no id is checked. The whole record is copied at once,
// which makes the help text need special care.
void handle_ruleset_terrain_control(ruleset_terrain_control_packet *packet)
{
  // Kept aside because the assignment below overwrites the pointer, and the old text could then no
  // longer be freed.
  char *old_help = terrain_rules.river_help_text;
  terrain_rules = *packet;
  // After the assignment the table and the record point to the same text. Putting the old pointer
  // back lets owned_take free the right one: with old text A and new text B it frees A, stores B
  // and clears the record. Without this line it would free B and then store it.
  terrain_rules.river_help_text = old_help;
  owned_take(terrain_rules.river_help_text, packet->river_help_text);
}

// Terrains are not counted in the control packet as handled here; the id is checked against the
// fixed table's size alone.
void handle_ruleset_terrain(ruleset_terrain_packet *packet)
{
  if (packet->id < 0 || packet->id >= T_LAST) {
    log_message(LOG_NORMAL, "Received bad terrain id %d in handle_ruleset_terrain", packet->id);
    return;
  }
  tile_type *t = &tile_types[packet->id];
  safe_strcpy_array(t->terrain_name, packet->terrain_name);
  safe_strcpy_array(t->graphic, packet->graphic_str);
  safe_strcpy_array(t->graphic_alt, packet->graphic_alt);
  t->movement_cost = packet->movement_cost;
  t->defense_bonus = packet->defense_bonus;
  t->food = packet->food;
  t->shield = packet->shield;
  t->trade = packet->trade;
  safe_strcpy_array(t->special_1_name, packet->special_1_name);
  t->food_special_1 = packet->food_special_1;
  t->shield_special_1 = packet->shield_special_1;
  t->trade_special_1 = packet->trade_special_1;
  safe_strcpy_array(t->special_2_name, packet->special_2_name);
  t->food_special_2 = packet->food_special_2;
  t->shield_special_2 = packet->shield_special_2;
  t->trade_special_2 = packet->trade_special_2;
  // The graphic names of the two specials sit in an array, while their names and yields are
  // separate numbered fields.
  for (int k = 0; k < 2; k++) {
    safe_strcpy_array(t->special[k].graphic, packet->special[k].graphic_str);
    safe_strcpy_array(t->special[k].graphic_alt, packet->special[k].graphic_alt);
  }
  t->road_trade_incr = packet->road_trade_incr;
  t->road_time = packet->road_time;
  t->irrigation_result = packet->irrigation_result;
  t->irrigation_food_incr = packet->irrigation_food_incr;
  t->irrigation_time = packet->irrigation_time;
  t->mining_result = packet->mining_result;
  t->mining_shield_incr = packet->mining_shield_incr;
  t->mining_time = packet->mining_time;
  t->transform_result = packet->transform_result;
  t->transform_time = packet->transform_time;
  owned_take(t->helptext, packet->helptext);
  if (pictures_loaded()) {
    tileset_terrain_sprites(packet->id);
  }
}

// This record hands over the most: four lists of requirements and equivalents, the effects and the
// help text. Each goes through owned_take, so a repeated packet frees the earlier lists instead of
// losing them. No picture is looked up here.
void handle_ruleset_building(ruleset_building_packet *packet)
{
  if (packet->id < 0 || packet->id >= B_LAST) {
    log_message(LOG_NORMAL, "Received bad building id %d in handle_ruleset_building()",
                packet->id);
    return;
  }
  impr_type *b = &impr_types[packet->id];
  safe_strcpy_array(b->name, packet->name);
  b->tech_req = packet->tech_req;
  b->bldg_req = packet->bldg_req;
  // The list is replaced as a whole, never merged; a record without one leaves the entry without
  // one.
  owned_take(b->terr_gate, packet->terr_gate);
  owned_take(b->spec_gate, packet->spec_gate);
  b->equiv_range = packet->equiv_range;
  owned_take(b->equiv_dupl, packet->equiv_dupl);
  owned_take(b->equiv_repl, packet->equiv_repl);
  b->obsolete_by = packet->obsolete_by;
  b->is_wonder = packet->is_wonder;
  b->build_cost = packet->build_cost;
  b->upkeep = packet->upkeep;
  b->sabotage = packet->sabotage;
  owned_take(b->effects, packet->effect);
  b->variant = packet->variant;
  owned_take(b->helptext, packet->helptext);
}

// Unlike the handlers that take texts over, this one duplicates the leader names, so the packet
// stays const and keeps its own.
void handle_ruleset_nation(const ruleset_nation_packet *packet)
{
  // Two limits apply: the size of the nation table and the 63 bits of the choice. With 80 nations
  // loaded, id 62 is stored and id 63 is refused although the table has room for it.
  if (packet->id < 0 || packet->id >= game.nations_loaded || packet->id > NATION_ID_MAX) {
    log_message(LOG_NORMAL, "Received bad nation id %d in handle_ruleset_nation()",
                packet->id);
    return;
  }
  nation *n = &nations[packet->id];
  safe_strcpy_array(n->name, packet->name);
  safe_strcpy_array(n->name_plural, packet->name_plural);
  safe_strcpy_array(n->flag_graphic, packet->graphic_str);
  safe_strcpy_array(n->flag_graphic_alt, packet->graphic_alt);
  // A repeated packet for the nation replaces its leaders.
  for (int k = 0; k < n->leader_count; k++) {
    // The old leader_count is still in place here, so the earlier copies are freed before the
    // count and the pointers are replaced.
    free(n->leader[k]);
  }
  // Leaders beyond the fixed array are dropped without a message; the next line raises a negative
  // count to 0.
  n->leader_count = packet->leader_count < MAX_NUM_LEADERS ? packet->leader_count
                                                           : MAX_NUM_LEADERS;
  n->leader_count = n->leader_count > 0 ? n->leader_count : 0;
  for (int k = 0; k < n->leader_count; k++) {
    // The copy belongs to the table entry and is freed by the loop above when the nation's packet
    // comes again.
    n->leader[k] = QEL_STRDUP(packet->leaders[k].name);
    n->leader_sex[k] = packet->leaders[k].is_male;
  }
  n->city_style = packet->city_style;
  if (pictures_loaded()) {
    tileset_nation_flag_sprite(packet->id);
  }
}

// The style table and the tileset's storage for it are both made by the control packet with the
// count checked here, so one test covers the entry and the sprites looked up at the end.
void handle_ruleset_city(const ruleset_city_packet *packet)
{
  if (packet->style_id < 0 || packet->style_id >= game.city_style_count) {
    log_message(LOG_NORMAL, "Received bad citystyle id %d in handle_ruleset_city()",
                packet->style_id);
    return;
  }
  citystyle *cs = &city_styles[packet->style_id];
  cs->techreq = packet->techreq;
  cs->replaced_by = packet->replaced_by;
  safe_strcpy_array(cs->name, packet->name);
  safe_strcpy_array(cs->graphic, packet->graphic_str);
  safe_strcpy_array(cs->graphic_alt, packet->graphic_alt);
  if (pictures_loaded()) {
    tileset_all_city_style_sprites(packet->style_id);
  }
}
