// The governments ruleset: the governments with their default ruler
// titles, the three governments the game names, and the computer players'
// advance hints.
#include <cstring>

#include "game.h"
#include "government.h"
#include "log.h"
#include "mem.h"
#include "player.h"
#include "ruleset.h"
#include "support.h"
#include "tech.h"

namespace {

// Ties an entry name in a government's section to the field that takes its value. The loops in
// government_read_values store each number through gov->*e.field, so a further plain integer needs
// a row in one of the tables and no new code. The tables are kept apart because their values are
// read at different moments or by a different function.
struct government_int_entry {
  const char *entry;
  int government::*field;
};

// Read in this order after the graphics; the unit_free values allow the
// word City_Size and come between.
const government_int_entry government_ints_first[] = {
  {"martial_law_max", &government::martial_law_max},
  {"martial_law_per", &government::martial_law_per},
  {"max_single_rate", &government::max_single_rate},
  {"civil_war_chance", &government::civil_war_chance},
  {"empire_size_mod", &government::empire_size_mod},
};

const government_int_entry government_unit_free[] = {
  {"unit_free_unhappy", &government::unit_free_unhappy},
  {"unit_free_shield", &government::unit_free_shield},
  {"unit_free_food", &government::unit_free_food},
  {"unit_free_gold", &government::unit_free_gold},
};

// The loop over this table is what fills corruption_modifier, so the test for 0 in
// government_read_values has to stay behind that loop.
const government_int_entry government_ints_then[] = {
  {"unit_unhappy_factor", &government::unit_unhappy_factor},
  {"unit_shield_factor", &government::unit_shield_factor},
  {"unit_food_factor", &government::unit_food_factor},
  {"unit_gold_factor", &government::unit_gold_factor},
  {"corruption_level", &government::corruption_level},
  {"corruption_modifier", &government::corruption_modifier},
  {"corruption_fixed_distance", &government::corruption_fixed_distance},
  {"corruption_distance_factor", &government::corruption_distance_factor},
  {"corruption_extra_distance", &government::corruption_extra_distance},
};

// Each vector's first element is the normal value, its second the value
// while a city celebrates.
struct government_pair_entry {
  // One entry name serves two fields: for "production_food_bonus" the plain path fills
  // production_food_bonus, and the same path with ",1" added fills celeb_production_food_bonus.
  const char *entry;
  int government::*normal;
  int government::*celebrating;
};

const government_pair_entry government_bonuses[] = {
  {"production_trade_bonus", &government::production_trade_bonus,
   &government::celeb_production_trade_bonus},
  {"production_shield_bonus", &government::production_shield_bonus,
   &government::celeb_production_shield_bonus},
  {"production_food_bonus", &government::production_food_bonus,
   &government::celeb_production_food_bonus},
};

const government_pair_entry government_penalties[] = {
  {"production_trade_penalty", &government::production_trade_penalty,
   &government::celeb_production_trade_penalty},
  {"production_shield_penalty", &government::production_shield_penalty,
   &government::celeb_production_shield_penalty},
  {"production_food_penalty", &government::production_food_penalty,
   &government::celeb_production_food_penalty},
};

// The table is taken by reference to an array, so N follows from the table and a new row is read
// without changing a count. Three rows give six reads, the three normal values first and then the
// three celebrating ones.
template <size_t N>
void government_read_pairs(sectionfile *sf, const char *section, government *gov,
                           const government_pair_entry (&pairs)[N])
{
  for (const government_pair_entry &e : pairs) {
    gov->*e.normal = sectionfile_get_int(sf, "%s.%s", section, e.entry);
  }
  for (const government_pair_entry &e : pairs) {
    gov->*e.celebrating = sectionfile_get_int(sf, "%s.%s,1", section, e.entry);
  }
}

// Expects gov->name to be filled in, since it is handed to the advance lookup. The flags, hints,
// ruler titles and subgoal are left to later passes of ruleset_read_governments.
void government_read_values(sectionfile *sf, const char *section, government *gov,
                            const char *path)
{
  gov->tech_req = ruleset_tech_id(sf, section, "tech_req", 0, path, gov->name);
  safe_strcpy_array(gov->graphic, sectionfile_get_str(sf, "%s.graphic", section));
  safe_strcpy_array(gov->graphic_alt,
                    sectionfile_get_str(sf, "%s.graphic_alt", section));
  for (const government_int_entry &e : government_ints_first) {
    gov->*e.field = sectionfile_get_int(sf, "%s.%s", section, e.entry);
  }
  // The one number here that is read with a fallback: a section without this entry gets 0.
  gov->empire_size_inc = sectionfile_get_int_or(sf, 0, "%s.empire_size_inc", section);
  gov->rapture_size = sectionfile_get_int(sf, "%s.rapture_size", section);
  for (const government_int_entry &e : government_unit_free) {
    gov->*e.field = ruleset_city_size_value(sf, section, e.entry, path);
  }
  for (const government_int_entry &e : government_ints_then) {
    gov->*e.field = sectionfile_get_int(sf, "%s.%s", section, e.entry);
  }
  // City corruption divides by the modifier.
  if (gov->corruption_modifier == 0) {
    log_message(LOG_FATAL, "Bad value 0 for %s.corruption_modifier: it must not be 0 (%s)",
                section, path);
    fatal_exit();
  }
  government_read_pairs(sf, section, gov, government_bonuses);
  government_read_pairs(sf, section, gov, government_penalties);
  gov->helptext = ruleset_helptext(sf, section);
}

// The bits of a vector of names; "-" stands for none and any other unknown
// word ends the program.
int government_read_bits(sectionfile *sf, const char *section, const char *entry,
                         int (*lookup)(const char *), int none,
                         const government *gov, const char *unknown)
{
  // A vector that is empty or holds just "-" leaves this at 0, so no flag or hint is set.
  int bits = 0;
  int count = 0;
  const char **words = sectionfile_get_str_vector(sf, &count, "%s.%s", section, entry);
  for (int i = 0; i < count; i++) {
    if (strcmp(words[i], "-") == 0) {
      continue;
    }
    int bit = lookup(words[i]);
    // The caller passes as none the value that its lookup gives for an unknown word: G_LAST_FLAG
    // for flags, G_LAST_HINT for hints.
    if (bit == none) {
      // The text in unknown is used as the format and must take two strings, the government's name
      // and then the word. The message reads words[i], so it has to come before the free.
      log_message(LOG_FATAL, unknown, gov->name, words[i]);
      free(words);
      fatal_exit();
    }
    // The lookup gives a bit number, not a mask: words numbered 0 and 3 give 1 | 8 = 9. A word
    // that is listed twice changes nothing.
    bits |= 1 << bit;
  }
  free(words);
  return bits;
}

// Called once the names of all the governments are stored, so a section may name a government
// whose own section comes later.
void government_read_subgoal(sectionfile *sf, const char *section, government *gov,
                             const char *path)
{
  // A government, not an advance: the step a computer player takes on its
  // way to this one.
  const char *text = sectionfile_get_str(sf, "%s.subgoal", section);
  if (strcmp(text, "-") == 0) {
    // No subgoal is stored as -1. The test further down takes a negative number for a failed
    // lookup, so this case has to return before it.
    gov->subgoal = -1;
    return;
  }
  gov->subgoal = ruleset_find_government(text);
  if (gov->subgoal < 0) {
    // A computer player would step toward a government that is not there.
    log_message(LOG_FATAL, "Bad subgoal government \"%s\" for gov \"%s\" (%s)", text,
                gov->name, path);
    fatal_exit();
  }
}

// Hints are numbered from 0 without gaps, and the first number without a tech entry ends the list.
// With hints 0, 1 and 3 in the file, 0 and 1 are read and 3 is never looked at.
void government_read_hints_for_ai(sectionfile *sf, const char *path)
{
  int j = 0;
  for (;; j++) {
    const char *name =
        sectionfile_get_str_or(sf, nullptr, "governments.ai_tech_hints%d.tech", j);
    if (!name) {
      break;
    }
    // Tested after the name was found, so a list of exactly MAX_NUM_TECH_HINTS hints is accepted:
    // the next number has no entry and leaves the loop above.
    if (j >= MAX_NUM_TECH_HINTS) {
      log_message(LOG_FATAL, "Too many ai tech_hints in %s", path);
      fatal_exit();
    }
    ai_tech_hint *hint = &ai_tech_hints[j];
    hint->tech = tech_by_name(name);
    // A_LAST also marks the end of the hints, so an unmatched name must not stay in the array,
    // where it would cut the list short.
    if (hint->tech == A_LAST) {
      log_message(LOG_FATAL, "Could not match tech %s for gov ai_tech_hint %d (%s)",
                  name, j, path);
      fatal_exit();
    }
    if (!tech_is_valid(hint->tech)) {
      log_message(LOG_FATAL, "For gov ai_tech_hint %d, tech \"%s\" is removed (%s)", j,
                  name, path);
      fatal_exit();
    }
    hint->turns_factor =
        sectionfile_get_int(sf, "governments.ai_tech_hints%d.turns_factor", j);
    hint->const_factor =
        sectionfile_get_int(sf, "governments.ai_tech_hints%d.const_factor", j);
    hint->get_first = sectionfile_get_int(sf, "governments.ai_tech_hints%d.get_first", j);
    hint->done = sectionfile_get_int(sf, "governments.ai_tech_hints%d.done", j);
  }
  // A list shorter than the array is closed with A_LAST: after two hints, element 2 gets it. A
  // full array has no room for the mark, so code that walks the hints must stop at
  // MAX_NUM_TECH_HINTS as well.
  if (j < MAX_NUM_TECH_HINTS) {
    ai_tech_hints[j].tech = A_LAST;
  }
}

}  // namespace

// Works in passes over all the sections, because later steps refer to governments by name: first
// the names, then the three special governments, then values, flags, hints, default titles and
// subgoals. The advances must be loaded beforehand, since requirements and hints are matched
// against them.
void ruleset_read_governments(const char *set_name)
{
  sectionfile file;
  sectionfile *sf = &file;
  const char *path = ruleset_load_begin(sf, set_name, "governments", "+1.9");

  int count = 0;
  const char **sections = sectionfile_sections_with_prefix(sf, "government_", &count);
  if (count == 0) {
    log_message(LOG_FATAL, "No governments!? (%s)", path);
    fatal_exit();
  }
  // G_MAGIC stands in a player's slot for a government not yet set. With at most G_MAGIC
  // governments the highest index is G_MAGIC - 1, so no real government collides with that mark.
  if (count > G_MAGIC) {
    free(sections);
    log_message(LOG_FATAL, "Too many governments! (%d, max %d; %s)", count, G_MAGIC,
                path);
    fatal_exit();
  }
  game.government_count = count;
  governments = static_cast<government *>(QEL_CALLOC(count, sizeof(government)));

  // Names and indices come first, because the lookups below search for governments by name.
  for (int i = 0; i < count; i++) {
    governments[i].index = i;
    safe_strcpy_array(governments[i].name,
                      sectionfile_get_str(sf, "%s.name", sections[i]));
  }
  game.initial_government = ruleset_government_id(sf, "governments.default", path);
  game.anarchy_government = ruleset_government_id(sf, "governments.when_anarchy", path);
  game.ai_target_government = ruleset_government_id(sf, "governments.ai_goal", path);
  for (player &slot : game.players) {
    // Slots that already have a government keep it; the others start with the ruleset's default
    // one.
    if (slot.government == G_MAGIC) {
      slot.government = game.initial_government;
    }
  }

  for (int i = 0; i < count; i++) {
    government_read_values(sf, sections[i], &governments[i], path);
  }
  for (int i = 0; i < count; i++) {
    governments[i].flags =
        government_read_bits(sf, sections[i], "flags", government_flag_by_name,
                             G_LAST_FLAG, &governments[i],
                             "government %s has unknown flag %s");
  }
  for (int i = 0; i < count; i++) {
    governments[i].hints =
        government_read_bits(sf, sections[i], "hints", government_hint_by_name,
                             G_LAST_HINT, &governments[i],
                             "government %s has unknown hint %s");
  }
  // These are the titles for any nation. A nation's own titles are added to the same governments
  // when the nations ruleset is read.
  for (int i = 0; i < count; i++) {
    government_add_ruler_title(
        &governments[i], RULER_TITLE_ALL_NATIONS,
        sectionfile_get_str(sf, "%s.ruler_male_title", sections[i]),
        sectionfile_get_str(sf, "%s.ruler_female_title", sections[i]));
  }
  for (int i = 0; i < count; i++) {
    government_read_subgoal(sf, sections[i], &governments[i], path);
  }
  free(sections);
  government_read_hints_for_ai(sf, path);

  ruleset_load_end(sf, path);
}
