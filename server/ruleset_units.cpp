// The units ruleset: the unit types, the adjustment values, the partisan
// advances and the values derived from the table.
#include <climits>
#include <cstring>

#include "game.h"
#include "log.h"
#include "map.h"
#include "mem.h"
#include "ruleset.h"
#include "shared.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"

namespace {

// Unit packets carry these values in one byte each.
constexpr int UNIT_PACKET_BYTE_MAX = 255;

// Upper limits for all unit types in the ruleset. Zero, which is also the fallback when the entry
// is absent, means no limit.
struct units_adjust {
  int max_hitpoints;
  int max_firepower;
};

// The first existing type with the flag (0..26) or role (64..81), or -1;
// after the role caches are rebuilt.
int units_first_with(int flag_or_role)
{
  // The count is tested first, so entry 0 is not asked for when the list is empty. Callers test
  // for a negative result.
  return role_unit_count(flag_or_role) > 0 ? role_unit_at(flag_or_role, 0) : -1;
}

// The file gives whole moves, while the table holds them in units of SINGLE_MOVE: an entry of 2 is
// stored as 2 * SINGLE_MOVE.
int units_scaled_int(sectionfile *sf, const char *section, const char *entry)
{
  return sectionfile_get_int(sf, "%s.%s", section, entry) * SINGLE_MOVE;
}

void units_read_move_type(sectionfile *sf, const char *section, unit_type *type,
                          const char *path)
{
  const char *word = sectionfile_get_str(sf, "%s.move_type", section);
  type->move_type = move_type_by_name(word);
  // An unknown word ends the load, as there is no default move type to fall back on. The message
  // needs type->name, which the caller has stored in an earlier pass.
  if (type->move_type == MOVETYPE_NONE) {
    log_message(LOG_FATAL, "for unit_type \"%s\": bad move_type %s (%s)", type->name,
                word, path);
    fatal_exit();
  }
}

// Reads a value that has to fit in one packet byte: 255 is within the range, 256 is not.
int units_byte_value(sectionfile *sf, const char *section, const char *entry,
                     const char *path)
{
  int value = sectionfile_get_int(sf, "%s.%s", section, entry);
  ruleset_value_check(value, 0, UNIT_PACKET_BYTE_MAX, section, entry, path);
  return value;
}

void units_read_values(sectionfile *sf, const char *section, unit_type *type,
                       const units_adjust &adjust, const char *path)
{
  units_read_move_type(sf, section, type, path);
  safe_strcpy_array(type->graphic, sectionfile_get_str(sf, "%s.graphic", section));
  safe_strcpy_array(type->graphic_alt,
                    sectionfile_get_str(sf, "%s.graphic_alt", section));
  type->build_cost = sectionfile_get_int(sf, "%s.build_cost", section);
  ruleset_value_check(type->build_cost, 1, INT_MAX, section, "build_cost", path);
  type->attack = units_byte_value(sf, section, "attack", path);
  type->defense = units_byte_value(sf, section, "defense", path);
  int moves = sectionfile_get_int(sf, "%s.move_rate", section);
  // The check is made on whole moves, before scaling. The division rounds down, so the largest
  // accepted value times SINGLE_MOVE still fits in 255.
  ruleset_value_check(moves, 0, UNIT_PACKET_BYTE_MAX / SINGLE_MOVE, section, "move_rate",
                      path);
  type->move_rate = moves * SINGLE_MOVE;
  type->vision_range = units_byte_value(sf, section, "vision_range", path);
  type->transport_cap = sectionfile_get_int(sf, "%s.transport_cap", section);
  type->hitpoints = sectionfile_get_int(sf, "%s.hitpoints", section);
  // The limit is applied before the range check, so the check sees the lowered value. With a limit
  // of 20, an entry of 30 becomes 20, and with a limit of 0 it stays 30.
  if (adjust.max_hitpoints != 0 && type->hitpoints > adjust.max_hitpoints) {
    type->hitpoints = adjust.max_hitpoints;
  }
  // The packets carry the hit points divided by the firepower factor.
  long long hp_max = (UNIT_PACKET_BYTE_MAX + 1LL) * game.firepower_factor - 1;
  // hp_max is the largest value that still gives 255 after the division. With a factor of 10 it is
  // 2559, as 2559 / 10 is 255 but 2560 / 10 is 256. The factor may be as large as INT_MAX, so the
  // product is formed in long long and then brought back into int range.
  ruleset_value_check(type->hitpoints, 1, clamp_to_int(hp_max), section, "hitpoints",
                      path);
  type->firepower = sectionfile_get_int(sf, "%s.firepower", section);
  if (adjust.max_firepower != 0 && type->firepower > adjust.max_firepower) {
    type->firepower = adjust.max_firepower;
  }
  type->fuel = sectionfile_get_int(sf, "%s.fuel", section);
  ruleset_value_check(type->fuel, 0, MAXFUEL, section, "fuel", path);
  type->uk_happy = sectionfile_get_int(sf, "%s.uk_happy", section);
  type->uk_shield = sectionfile_get_int(sf, "%s.uk_shield", section);
  type->uk_food = sectionfile_get_int(sf, "%s.uk_food", section);
  type->uk_gold = sectionfile_get_int(sf, "%s.uk_gold", section);
  type->helptext = ruleset_helptext(sf, section);
}

// The old word for a submerged boat stands for three flags.
unsigned units_old_flag_word(const char *word, const char *path)
{
  // Zero means that the word is not an old one and adds no flags.
  if (strcmp(word, "Submarine") != 0) {
    return 0;
  }
  log_message(LOG_NORMAL, "Old-style \"Submarine\" flag in %s (ok)", path);
  return (1u << F_MISSILE_CARRIER) | (1u << F_NO_LAND_ATTACK) | (1u << F_PARTIAL_INVIS);
}

void units_read_flags(sectionfile *sf, const char *section, unit_type *type,
                      const char *path)
{
  static const ruleset_bit_names flags = {
      unit_flag_by_name, F_LAST, 0, "for unit_type \"%s\": bad flag name \"%s\" (%s)",
      units_old_flag_word};
  type->flags = ruleset_name_bits(sf, section, "flags", flags, type->name, path);

  // The three values are cleared first, so a type without the paratroopers flag ends up with zeros
  // whatever the table held before. Their entries are read only for types with the flag, which is
  // why the flags come first.
  type->paratroopers_range = 0;
  type->paratroopers_mr_req = 0;
  type->paratroopers_mr_sub = 0;
  if (type->flags & (1u << F_PARATROOPERS)) {
    type->paratroopers_range =
        sectionfile_get_int(sf, "%s.paratroopers_range", section);
    type->paratroopers_mr_req = units_scaled_int(sf, section, "paratroopers_mr_req");
    type->paratroopers_mr_sub = units_scaled_int(sf, section, "paratroopers_mr_sub");
  }
  // A type that can found cities must also count as a settler; the load stops otherwise.
  if ((type->flags & (1u << F_CITIES)) && !(type->flags & (1u << F_SETTLERS))) {
    log_message(LOG_NORMAL,
                "for unit_type \"%s\": \"Cities\" flag without \"Settlers\" flag (%s)",
                type->name, path);
    fatal_exit();
  }
}

void units_read_roles(sectionfile *sf, const char *section, unit_type *type,
                      const char *path)
{
  // Roles are numbered from L_FIRST and not from 0 as the flags are, so the table gives L_FIRST as
  // the base. There are no old-style role words, hence the null at the end.
  static const ruleset_bit_names roles = {
      unit_role_by_name, L_LAST, L_FIRST,
      "for unit_type \"%s\": bad role name \"%s\" (%s)", nullptr};
  type->roles = ruleset_name_bits(sf, section, "roles", roles, type->name, path);
}

// Types whose advance or upgrade was removed are taken out, in number
// order, so a type removed here still counts for the types before it.
void units_drop_removed(const char *path)
{
  for (int i = 0; i < game.num_unit_types; i++) {
    unit_type *type = &unit_types[i];
    if (!unit_type_is_valid(i)) {
      continue;
    }
    // Looks up the advance in the table that ruleset_read_techs fills, so the techs must be loaded
    // before the units.
    if (!tech_is_valid(type->tech_req)) {
      log_message(LOG_NORMAL, "unit_type \"%s\" depends on removed tech \"%s\" (%s)",
                  type->name, advances[type->tech_req].name, path);
      // A_LAST as the needed advance is the mark of a removed type.
      type->tech_req = A_LAST;
    }
    // The test for -1 must come first, since -1 means no upgrade and is not an index into the
    // table. Only the link is cleared here: if type 2 was removed earlier in this loop, type 7
    // with obsolete_by = 2 stays in the game with no upgrade.
    if (type->obsolete_by != -1 && !unit_type_is_valid(type->obsolete_by)) {
      log_message(LOG_NORMAL, "unit_type \"%s\" obsoleted by removed unit \"%s\" (%s)",
                  type->name, unit_types[type->obsolete_by].name, path);
      type->obsolete_by = -1;
    }
  }
}

// The missing text is used as a log format and must hold exactly one %s, for the path.
struct units_requirement {
  int flag_or_role;
  const char *missing;
};

// The rules pick these types by flag or role; a ruleset without them could
// not start or run a game.
const units_requirement units_required[] = {
  {F_CITIES, "No flag=cities units? (%s)"},
  {F_SETTLERS, "No flag=settler units? (%s)"},
  {L_EXPLORER, "No role=explorer units? (%s)"},
  {L_FERRYBOAT, "No role=ferryboat units? (%s)"},
  {L_HUT, "No role=hut units? (%s)"},
  {L_FIRSTBUILD, "No role=firstbuild units? (%s)"},
  {L_BARBARIAN, "No role=barbarian units? (%s)"},
  {L_BARBARIAN_LEADER, "No role=barbarian leader units? (%s)"},
  {L_BARBARIAN_BUILD, "No role=barbarian build units? (%s)"},
  {L_BARBARIAN_BOAT, "No role=barbarian ship units? (%s)"},
  {L_BARBARIAN_SEA, "No role=sea raider barbarian units? (%s)"},
};

// Works from the role lists, so they must be rebuilt after the last change to the unit table.
void units_check_required(const char *path)
{
  for (const units_requirement &need : units_required) {
    int first = units_first_with(need.flag_or_role);
    if (first < 0) {
      log_message(LOG_FATAL, need.missing, path);
      fatal_exit();
    }
    // Only the first firstbuild type is tested. It must need no advance, so that it can be built
    // from the start.
    if (need.flag_or_role == L_FIRSTBUILD && unit_types[first].tech_req != A_NONE) {
      log_message(LOG_FATAL,
                  "First role=firstbuild unit (%s) should have req None (%s)",
                  unit_types[first].name, path);
      fatal_exit();
    }
  }
  // The result needs no test for -1, because L_BARBARIAN_BOAT is in the table checked above.
  // Taking that row out would make this index unchecked.
  int boat = units_first_with(L_BARBARIAN_BOAT);
  if (unit_types[boat].move_type != SEA_MOVING) {
    log_message(LOG_FATAL, "Barbarian boat (%s) needs to be a sea unit (%s)",
                unit_types[boat].name, path);
    fatal_exit();
  }
}

void units_set_derived()
{
  // Takes the advance of the first ferryboat that is not a trireme. If the list holds a trireme
  // and then type 9, ferry_tech is what type 9 needs; if it holds only triremes, A_LAST stays.
  game.ferry_tech = A_LAST;
  for (int i = 0; i < role_unit_count(L_FERRYBOAT); i++) {
    int type = role_unit_at(L_FERRYBOAT, i);
    if (!unit_type_has_flag(type, F_TRIREME)) {
      game.ferry_tech = unit_types[type].tech_req;
      break;
    }
  }
  int partisan = units_first_with(L_PARTISAN);
  // The partisan role is not among the required ones, so a ruleset may lack it, and A_LAST then
  // stands for no advance.
  game.partisan_unit_tech = partisan < 0 ? A_LAST : unit_types[partisan].tech_req;
}

}  // namespace

void ruleset_read_units(const char *set_name)
{
  sectionfile file;
  sectionfile *sf = &file;
  const char *path = ruleset_load_begin(sf, set_name, "units", "+1.9");

  // These values are read before any unit, because the hit point range depends on the firepower
  // factor. The factor must be at least 1, as hit points are divided by it.
  units_adjust adjust;
  adjust.max_hitpoints = sectionfile_get_int_or(sf, 0, "units_adjust.max_hitpoints");
  adjust.max_firepower = sectionfile_get_int_or(sf, 0, "units_adjust.max_firepower");
  game.firepower_factor = sectionfile_get_int_or(sf, 1, "units_adjust.firepower_factor");
  ruleset_value_check(game.firepower_factor, 1, INT_MAX, "units_adjust",
                      "firepower_factor", path);

  int count = 0;
  // The prefix ends in an underscore, so the units_adjust section does not match and is not
  // counted as a unit type.
  const char **sections = sectionfile_sections_with_prefix(sf, "unit_", &count);
  log_message(LOG_VERBOSE, "%d unit types (including possibly unused)", count);
  if (count == 0) {
    log_message(LOG_FATAL, "No units?! (%s)", path);
    fatal_exit();
  }
  // Unit numbers start at 0 with no slot set aside, so exactly U_LAST types still fit, unlike the
  // advances, which lose one slot to "None".
  if (count > U_LAST) {
    free(sections);
    log_message(LOG_FATAL, "Too many units (%d, max %d) (%s)", count, U_LAST, path);
    fatal_exit();
  }
  game.num_unit_types = count;

  // The table is filled in passes over all types. Names come first, since obsolete_by may refer to
  // a type in a later section and the messages of the later passes print them.
  for (int i = 0; i < count; i++) {
    safe_strcpy_array(unit_types[i].name,
                      sectionfile_get_str(sf, "%s.name", sections[i]));
  }
  for (int i = 0; i < count; i++) {
    unit_types[i].tech_req =
        ruleset_tech_id(sf, sections[i], "tech_req", 0, path, unit_types[i].name);
  }
  // Needs the tech_req values of the pass before, which decide whether a type counts as removed.
  for (int i = 0; i < count; i++) {
    if (unit_type_is_valid(i)) {
      unit_types[i].obsolete_by = ruleset_unit_type_id(sf, sections[i], "obsolete_by",
                                                       0, path, unit_types[i].name);
    } else {
      // The result is ignored: a removed type gets no upgrade, whatever its entry says.
      sectionfile_has_entry(sf, "%s.obsolete_by", sections[i]);
      unit_types[i].obsolete_by = -1;
    }
  }
  for (int i = 0; i < count; i++) {
    units_read_values(sf, sections[i], &unit_types[i], adjust, path);
  }
  for (int i = 0; i < count; i++) {
    units_read_flags(sf, sections[i], &unit_types[i], path);
  }
  for (int i = 0; i < count; i++) {
    units_read_roles(sf, sections[i], &unit_types[i], path);
  }
  free(sections);
  // This reads from the section file too, so it has to come before the load is ended.
  ruleset_tech_list(sf, "u_specials", "partisan_req", game.partisan_req, path);
  ruleset_load_end(sf, path);

  // The order matters. Removed types are dropped first, the role lists are then rebuilt from the
  // final table, and the check and the derived values both read those lists. Derived values taken
  // earlier could come from outdated lists.
  units_drop_removed(path);
  role_cache_rebuild();
  units_check_required(path);
  units_set_derived();
}
