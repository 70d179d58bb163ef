// The terrain ruleset: the terrain rules and the 12 terrain types.
#include <cstring>

#include "log.h"
#include "map.h"
#include "mem.h"
#include "ruleset.h"
#include "support.h"

namespace {

// One row ties a key in the file to the int member that receives it, through a pointer to member.
// The fallback is stored when the file has no such key, so a new integer rule needs just a member
// and a row.
struct terrain_rule_entry {
  const char *key;
  int terrain_rules_record::*field;
  int fallback;
};

// In the order the file is read; the river help text sits between the
// river trade and the fortress values.
const terrain_rule_entry terrain_rules_before_help[] = {
  {"options.river_style", &terrain_rules_record::river_style, 2},
  {"options.may_road", &terrain_rules_record::may_road, 1},
  {"options.may_irrigate", &terrain_rules_record::may_irrigate, 1},
  {"options.may_mine", &terrain_rules_record::may_mine, 1},
  {"options.may_transform", &terrain_rules_record::may_transform, 1},
  {"parameters.ocean_reclaim_requirement",
   &terrain_rules_record::ocean_reclaim_requirement, 9},
  {"parameters.land_channel_requirement",
   &terrain_rules_record::land_channel_requirement, 9},
  {"parameters.river_move_mode", &terrain_rules_record::river_move_mode, 1},
  {"parameters.river_defense_bonus", &terrain_rules_record::river_defense_bonus, 50},
  {"parameters.river_trade_incr", &terrain_rules_record::river_trade_incr, 1},
};

// These rows are read once the river help text has been fetched. A file without
// parameters.rail_shield_bonus gets 50 there, while one without parameters.rail_food_bonus gets 0.
const terrain_rule_entry terrain_rules_after_help[] = {
  {"parameters.fortress_defense_bonus",
   &terrain_rules_record::fortress_defense_bonus, 100},
  {"parameters.road_superhighway_trade_bonus",
   &terrain_rules_record::road_superhighway_trade_bonus, 50},
  {"parameters.rail_food_bonus", &terrain_rules_record::rail_food_bonus, 0},
  {"parameters.rail_shield_bonus", &terrain_rules_record::rail_shield_bonus, 50},
  {"parameters.rail_trade_bonus", &terrain_rules_record::rail_trade_bonus, 0},
  {"parameters.farmland_supermarket_food_bonus",
   &terrain_rules_record::farmland_supermarket_food_bonus, 50},
  {"parameters.pollution_food_penalty",
   &terrain_rules_record::pollution_food_penalty, 50},
  {"parameters.pollution_shield_penalty",
   &terrain_rules_record::pollution_shield_penalty, 50},
  {"parameters.pollution_trade_penalty",
   &terrain_rules_record::pollution_trade_penalty, 50},
  {"parameters.fallout_food_penalty", &terrain_rules_record::fallout_food_penalty, 50},
  {"parameters.fallout_shield_penalty",
   &terrain_rules_record::fallout_shield_penalty, 50},
  {"parameters.fallout_trade_penalty",
   &terrain_rules_record::fallout_trade_penalty, 50},
};

// N is deduced from the array passed in, so the two tables can differ in length and no count has
// to be kept in step with their rows.
template <size_t N>
void terrain_read_rules(sectionfile *sf, const terrain_rule_entry (&entries)[N])
{
  for (const terrain_rule_entry &entry : entries) {
    // The key is passed as an argument to "%s" rather than as the format itself, so its text is
    // never read as a format.
    terrain_rules.*entry.field = sectionfile_get_int_or(sf, entry.fallback, "%s",
                                                        entry.key);
  }
}

// "none" stands for no special.
void terrain_read_special_name(sectionfile *sf, const char *section, int n,
                               char (&name)[32])
{
  // The special number becomes part of the key: n = 2 reads special_2_name. The name parameter is
  // a reference to an array, which keeps the size 32 in its type, where a plain pointer would lose
  // it. The comparison is case sensitive, so "None" would be kept as a real name.
  const char *text = sectionfile_get_str(sf, "%s.special_%d_name", section, n);
  safe_strcpy_array(name, strcmp(text, "none") == 0 ? "" : text);
}

// Joins section and entry with a dot, so "terrain_x" and "food" read "terrain_x.food". Unlike the
// rule tables, it passes no fallback.
int terrain_int(sectionfile *sf, const char *section, const char *entry)
{
  return sectionfile_get_int(sf, "%s.%s", section, entry);
}

// The own argument is the number of the terrain being read. It goes along with the word so that a
// result can be worked out relative to that terrain.
int terrain_result(sectionfile *sf, const char *section, const char *entry, int own)
{
  return ruleset_terrain_result(sectionfile_get_str(sf, "%s.%s", section, entry), own);
}

// Fills in everything but the terrain name, which the caller stores earlier for all terrains. The
// index t serves both as the slot in tile_types and as the terrain's own number for the three
// result entries.
void terrain_read_type(sectionfile *sf, const char *section, int t)
{
  tile_type *type = &tile_types[t];
  safe_strcpy_array(type->graphic, sectionfile_get_str(sf, "%s.graphic", section));
  safe_strcpy_array(type->graphic_alt,
                    sectionfile_get_str(sf, "%s.graphic_alt", section));
  type->movement_cost = terrain_int(sf, section, "movement_cost");
  type->defense_bonus = terrain_int(sf, section, "defense_bonus");
  type->food = terrain_int(sf, section, "food");
  type->shield = terrain_int(sf, section, "shield");
  type->trade = terrain_int(sf, section, "trade");
  terrain_read_special_name(sf, section, 1, type->special_1_name);
  type->food_special_1 = terrain_int(sf, section, "food_special_1");
  type->shield_special_1 = terrain_int(sf, section, "shield_special_1");
  type->trade_special_1 = terrain_int(sf, section, "trade_special_1");
  terrain_read_special_name(sf, section, 2, type->special_2_name);
  type->food_special_2 = terrain_int(sf, section, "food_special_2");
  type->shield_special_2 = terrain_int(sf, section, "shield_special_2");
  type->trade_special_2 = terrain_int(sf, section, "trade_special_2");
  // The array counts from 0 but the keys count from 1: special[0] takes graphic_special_1 and
  // graphic_special_1a, and special[1] takes graphic_special_2 and graphic_special_2a. The
  // trailing "a" marks the alternative graphic.
  for (int n = 0; n < 2; n++) {
    special_graphic *graphic = &type->special[n];
    safe_strcpy_array(graphic->graphic,
                      sectionfile_get_str(sf, "%s.graphic_special_%d", section, n + 1));
    safe_strcpy_array(graphic->graphic_alt, sectionfile_get_str(
                                                sf, "%s.graphic_special_%da", section,
                                                n + 1));
  }
  type->road_trade_incr = terrain_int(sf, section, "road_trade_incr");
  type->road_time = terrain_int(sf, section, "road_time");
  type->irrigation_result = terrain_result(sf, section, "irrigation_result", t);
  type->irrigation_food_incr = terrain_int(sf, section, "irrigation_food_incr");
  type->irrigation_time = terrain_int(sf, section, "irrigation_time");
  type->mining_result = terrain_result(sf, section, "mining_result", t);
  type->mining_shield_incr = terrain_int(sf, section, "mining_shield_incr");
  type->mining_time = terrain_int(sf, section, "mining_time");
  type->transform_result = terrain_result(sf, section, "transform_result", t);
  type->transform_time = terrain_int(sf, section, "transform_time");
  type->helptext = ruleset_helptext(sf, section);
}

}  // namespace

void ruleset_read_terrain(const char *set_name)
{
  sectionfile file;
  sectionfile *sf = &file;
  const char *path = ruleset_load_begin(sf, set_name, "terrain", "+1.9");

  terrain_read_rules(sf, terrain_rules_before_help);
  const char *help = sectionfile_get_str_or(sf, "", "parameters.river_help_text");
  // A missing text and an empty one both end up as null, so users of the rules have a single case
  // to test for. Other text is duplicated, because the section file is local to this function and
  // the rules outlive it.
  terrain_rules.river_help_text = help[0] ? QEL_STRDUP(help) : nullptr;
  terrain_read_rules(sf, terrain_rules_after_help);

  int count = 0;
  const char **sections = sectionfile_sections_with_prefix(sf, "terrain_", &count);
  // The count must match exactly. The loops below index sections up to T_LAST - 1, so with fewer
  // sections they would read past the end of the array, and extra ones would have no slot.
  if (count != T_LAST) {
    free(sections);
    log_message(LOG_FATAL, "Bad number of terrains %d (%s)", count, path);
    fatal_exit();
  }
  // A section's place in the list decides the terrain number, not its name, so moving sections
  // around in the file changes which terrain they describe. A terrain called "unused" keeps its
  // slot but gets an empty name.
  for (int t = 0; t < T_LAST; t++) {
    const char *name = sectionfile_get_str(sf, "%s.terrain_name", sections[t]);
    safe_strcpy_array(tile_types[t].terrain_name, strcmp(name, "unused") == 0 ? "" : name);
  }
  // This is a second pass because the irrigation, mining and transform results can refer to other
  // terrains, including those with higher numbers, whose names must be in place by then.
  for (int t = 0; t < T_LAST; t++) {
    terrain_read_type(sf, sections[t], t);
  }
  // The section names are last used in the loop above, so the array can go now.
  free(sections);

  ruleset_load_end(sf, path);
}
