/*
 * Finds, opens and checks ruleset files, and turns the names in their entries into table numbers
 * for the loaders. A loader calls ruleset_load_begin(), reads its entries through the lookups
 * here, and finishes with ruleset_load_end(), which reports unread entries and releases the file.
 * The lookups search tables that earlier loaders filled, so the order in rulesets_read_all()
 * matters. The loader of the game ruleset is here too and shows the pattern. Some bad values end
 * the program, while others are logged and replaced by a default.
 */
#include "ruleset.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "capability.h"
#include "city.h"
#include "game.h"
#include "government.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "mem.h"
#include "shared.h"
#include "support.h"
#include "tech.h"
#include "unittype.h"

ai_tech_hint ai_tech_hints[MAX_NUM_TECH_HINTS];
char **misc_city_names;

namespace {

// The path of the ruleset file opened last; the loaders' messages and the
// report of unread entries refer to it.
char ruleset_filename[512];

[[noreturn]] void ruleset_not_found(const char *first, const char *second)
{
  log_message(LOG_FATAL, "Could not find readable ruleset file \"%s\"", first);
  log_message(LOG_FATAL, "or \"%s\" in data path.", second);
  log_message(LOG_FATAL,
              "The data path may be set via the environment variable MAROVAN_PATH.");
  // Called with null, find_data_file() gives the search path itself instead of looking for a file.
  log_message(LOG_FATAL, "Current data path is: \"%s\"", find_data_file(nullptr));
  fatal_exit();
}

[[noreturn]] void ruleset_options_refused(const char *headline, const char *path,
                                          const char *options, const char *required)
{
  log_message(LOG_FATAL, "%s", headline);
  log_message(LOG_FATAL, "file: \"%s\"", path);
  log_message(LOG_FATAL, "file options: %s", options);
  log_message(LOG_FATAL, "supported options: %s", required);
  fatal_exit();
}

}  // namespace

bool ruleset_set_name_allowed(const char *set_name)
{
  // An empty name would turn the second path tried into "/game.ruleset", and ".." would turn it
  // into "../game.ruleset". Only the exact text ".." needs its own test, since longer climbing
  // paths contain a slash; a name like "a..b" is allowed.
  return set_name[0] != '\0' && strchr(set_name, '/') == nullptr
         && strcmp(set_name, "..") != 0;
}

const char *ruleset_file_open(sectionfile *sf, const char *set_name, const char *kind)
{
  if (!ruleset_set_name_allowed(set_name)) {
    log_message(LOG_FATAL,
                "Bad ruleset set name \"%s\" for %s: only a plain name without "
                "\"/\" or \"..\" is searched in the data path.",
                set_name, kind);
    fatal_exit();
  }
  char first[512];
  char second[512];
  // For the set "abc" and the kind "game" this tries "abc_game.ruleset" first and
  // "abc/game.ruleset" only when that is not found, so the flat file wins if both exist.
  safe_snprintf(first, sizeof(first), "%s_%s.ruleset", set_name, kind);
  safe_snprintf(second, sizeof(second), "%s/%s.ruleset", set_name, kind);
  const char *found = find_data_file(first);
  if (!found) {
    found = find_data_file(second);
  }
  if (!found) {
    ruleset_not_found(first, second);
  }
  safe_strlcpy(ruleset_filename, found, sizeof(ruleset_filename));
  if (!sectionfile_read_lenient(sf, ruleset_filename)) {
    log_message(LOG_FATAL, "Could not load ruleset file \"%s\".", ruleset_filename);
    fatal_exit();
  }
  return ruleset_filename;
}

const char *ruleset_options_check(sectionfile *sf, const char *required,
                                  const char *path)
{
  const char *options = sectionfile_get_str(sf, "datafile.options");
  // The first check fails when the file lacks an option that the loader requires, the second when
  // the file requires one that the loader does not list. The swapped arguments are therefore
  // deliberate.
  if (!mandatory_caps_present(required, options)) {
    ruleset_options_refused("Ruleset datafile appears incompatible:", path,
                            options, required);
  }
  if (!mandatory_caps_present(options, required)) {
    ruleset_options_refused(
        "Ruleset datafile claims required option(s) which we don't support:",
        path, options, required);
  }
  return options;
}

const char *ruleset_load_begin(sectionfile *sf, const char *set_name,
                               const char *kind, const char *required)
{
  // The file stays loaded in sf after the return. The caller must pass the same sf and path to
  // ruleset_load_end() once its last entry is read.
  const char *path = ruleset_file_open(sf, set_name, kind);
  ruleset_options_check(sf, required, path);
  // Optional and never shown as unread.
  sectionfile_has_entry(sf, "datafile.description");
  return path;
}

void ruleset_load_end(sectionfile *sf, const char *path)
{
  // The report needs the loaded entries, so it comes before the release. An entry that a loader
  // reads only under some condition is reported whenever that condition does not hold.
  sectionfile_report_unused(sf, path);
  sectionfile_release(sf);
}

// ---- Name lookups --------------------------------------------------------

int ruleset_find_government(const char *name)
{
  const government *gov = government_by_name(name);
  // Turns the null of a failed lookup into -1, which callers test with "< 0".
  return gov ? gov->index : -1;
}

// ---- Entry lookups -------------------------------------------------------

namespace {

// How an entry names one kind of table entry: the word that stands for
// nothing in an optional entry, the table's own lookup with its no-match
// value, and what both give.
struct ruleset_name_kind {
  const char *nothing_word;
  const char *what;
  int (*lookup)(const char *name);
  // What the lookup returns for an unknown name. It is separate from the value below because the
  // two can differ: for unit types the lookup gives U_LAST, but the caller gets -1.
  int no_match;
  int nothing;
};

int ruleset_name_id(sectionfile *sf, const char *section, const char *entry,
                    int required, const char *path, const char *description,
                    const ruleset_name_kind &kind)
{
  const char *name = sectionfile_get_str(sf, "%s.%s", section, entry);
  // The comparison is exact, so "never" is not taken for "Never" and goes on to the lookup. When
  // the entry is required, the word has no special meaning and is looked up like any other name.
  if (!required && strcmp(name, kind.nothing_word) == 0) {
    return kind.nothing;
  }
  int found = kind.lookup(name);
  if (found != kind.no_match) {
    return found;
  }
  // The level follows what happens next: fatal just before the program ends, normal when loading
  // goes on with the value for nothing.
  log_message(required ? LOG_FATAL : LOG_NORMAL, "for %s %s couldn't match %s \"%s\" (%s)",
              description ? description : section, entry, kind.what, name, path);
  if (required) {
    fatal_exit();
  }
  return kind.nothing;
}

}  // namespace

int ruleset_tech_id(sectionfile *sf, const char *section, const char *entry,
                    int required, const char *path, const char *description)
{
  // Both values are A_LAST, so a caller cannot tell "Never" from a name that matched nothing; only
  // the logged message shows the difference.
  static const ruleset_name_kind techs = {"Never", "tech", tech_by_name, A_LAST, A_LAST};
  return ruleset_name_id(sf, section, entry, required, path, description, techs);
}

void ruleset_tech_list(sectionfile *sf, const char *section, const char *entry,
                       int techs[MAX_NUM_TECH_LIST], const char *path)
{
  for (int i = 0; i < MAX_NUM_TECH_LIST; i++) {
    // Filling the whole array first means a shorter list is followed by A_LAST: three names leave
    // positions 3 to 9 at A_LAST. A full list of ten has no such end mark, so readers must also
    // stop at MAX_NUM_TECH_LIST.
    techs[i] = A_LAST;
  }
  int count = 0;
  const char **names = sectionfile_get_str_vector(sf, &count, "%s.%s", section, entry);
  if (count == 0) {
    log_message(LOG_FATAL, "Missing string vector %s.%s (%s)", section, entry, path);
    fatal_exit();
  }
  if (count > MAX_NUM_TECH_LIST) {
    free(names);
    log_message(LOG_FATAL, "String vector %s.%s too long (%d, max %d) (%s)",
                section, entry, count, MAX_NUM_TECH_LIST, path);
    fatal_exit();
  }
  // A vector with no elements is fatal above, so a list without advances is written as one empty
  // text. An empty text within a longer vector gets no such treatment and is looked up as a name.
  if (count == 1 && names[0][0] == '\0') {
    free(names);
    return;
  }
  for (int i = 0; i < count; i++) {
    int tech = tech_by_name(names[i]);
    const char *fault = nullptr;
    // A_LAST means no match, so it is tested before the number is given to tech_is_valid(). Both
    // message formats take the same arguments in the same order, which lets one log call serve
    // them.
    if (tech == A_LAST) {
      fault = "For %s %s (%d) couldn't match tech \"%s\" (%s)";
    } else if (!tech_is_valid(tech)) {
      fault = "For %s %s (%d) tech \"%s\" is removed (%s)";
    }
    if (fault) {
      // The message reads names[i], so it must be logged before the vector is freed.
      log_message(LOG_FATAL, fault, section, entry, i, names[i], path);
      free(names);
      fatal_exit();
    }
    techs[i] = tech;
  }
  free(names);
}

int ruleset_unit_type_id(sectionfile *sf, const char *section, const char *entry,
                         int required, const char *path, const char *description)
{
  static const ruleset_name_kind types = {"None", "unit_type", unit_type_by_name, U_LAST,
                                          -1};
  return ruleset_name_id(sf, section, entry, required, path, description, types);
}

int ruleset_impr_id(sectionfile *sf, const char *section, const char *entry,
                    int required, const char *path, const char *description)
{
  static const ruleset_name_kind improvements = {"None", "impr_type", impr_by_name,
                                                 B_LAST, B_LAST};
  return ruleset_name_id(sf, section, entry, required, path, description, improvements);
}

unsigned ruleset_name_bits(sectionfile *sf, const char *section, const char *entry,
                           const ruleset_bit_names &names, const char *owner,
                           const char *path)
{
  unsigned bits = 0;
  int count = 0;
  const char **words = sectionfile_get_str_vector(sf, &count, "%s.%s", section, entry);
  for (int i = 0; i < count; i++) {
    const char *word = words[i];
    if (word[0] == '\0') {
      continue;
    }
    // Zero from the special handler means the word is not one of its own, and the ordinary lookup
    // follows. A handler therefore cannot accept a word and give it no bits.
    unsigned special = names.special ? names.special(word, path) : 0;
    if (special) {
      bits |= special;
      continue;
    }
    int index = names.lookup(word);
    if (index == names.none) {
      log_message(LOG_NORMAL, names.unknown, owner, word, path);
    } else {
      // With first 1, index 4 sets bit 3, which adds 8. The difference must lie from 0 to 31 for
      // the shift to fit a 32-bit unsigned.
      bits |= 1u << (index - names.first);
    }
  }
  free(words);
  return bits;
}

int ruleset_government_id(sectionfile *sf, const char *key, const char *path)
{
  // The key is the full "section.entry" text. It goes through "%s" so that a percent sign in it
  // would not be read as a format.
  const char *name = sectionfile_get_str(sf, "%s", key);
  int gov = ruleset_find_government(name);
  if (gov < 0) {
    log_message(LOG_FATAL, "for %s couldn't match government \"%s\" (%s)", key,
                name, path);
    fatal_exit();
  }
  return gov;
}

int ruleset_city_size_value(sectionfile *sf, const char *section, const char *entry,
                            const char *path)
{
  int value = 0;
  const char *text = sectionfile_get_str_or_int(sf, &value, "%s.%s", section, entry);
  // A null text means the entry held a number, which is already in value. It is returned as it
  // stands, with no range check.
  if (!text) {
    return value;
  }
  if (str_casecmp(text, "City_Size") == 0) {
    return 127;
  }
  log_message(LOG_FATAL, "Bad %s \"%s\" for %s (%s)", entry, text, section, path);
  fatal_exit();
}

char *ruleset_helptext(sectionfile *sf, const char *section)
{
  const char *text = sectionfile_get_str_or(sf, nullptr, "%s.helptext", section);
  if (!text) {
    return nullptr;
  }
  // The cast is needed because isspace() is undefined for negative values, which bytes outside
  // ASCII have where char is signed.
  while (isspace(static_cast<unsigned char>(*text))) {
    text++;
  }
  return *text ? QEL_STRDUP(text) : nullptr;
}

int ruleset_terrain_result(const char *name, int own_terrain)
{
  // The result of changing a terrain: empty, "none" or "no" gives T_NO_RESULT, "yes" gives the
  // terrain's own number, and anything else is looked up as a terrain name. These words must be in
  // lower case. An unknown name gives the lookup's no-match value without a message, so the caller
  // has to check for it.
  if (name[0] == '\0' || strcmp(name, "none") == 0 || strcmp(name, "no") == 0) {
    return T_NO_RESULT;
  }
  if (strcmp(name, "yes") == 0) {
    return own_terrain;
  }
  return terrain_by_name(name);
}

void ruleset_value_check(int value, int low, int high, const char *section,
                         const char *entry, const char *path)
{
  if (value >= low && value <= high) {
    return;
  }
  // INT_MAX as the upper bound stands for no limit, so the message names only the lower one. A
  // cost of 0 checked against 1 to INT_MAX is reported as "must be at least 1".
  if (high == INT_MAX) {
    log_message(LOG_FATAL, "Bad value %d for %s.%s: it must be at least %d (%s)",
                value, section, entry, low, path);
  } else {
    log_message(LOG_FATAL, "Bad value %d for %s.%s: it must be %d to %d (%s)",
                value, section, entry, low, high, path);
  }
  fatal_exit();
}

// ---- The game ruleset ----------------------------------------------------

void ruleset_read_game(const char *set_name)
{
  sectionfile file;
  sectionfile *sf = &file;
  const char *path = ruleset_load_begin(sf, set_name, "game", "+1.11.1");

  game.min_city_center_food = sectionfile_get_int(sf, "qelstyle.min_city_center_food");
  game.min_city_center_shield =
      sectionfile_get_int(sf, "qelstyle.min_city_center_shield");
  game.min_city_center_trade = sectionfile_get_int(sf, "qelstyle.min_city_center_trade");
  game.min_dist_bw_cities = sectionfile_get_int(sf, "qelstyle.min_dist_bw_cities");
  game.init_vis_radius_sq = sectionfile_get_int(sf, "qelstyle.init_vis_radius_sq");
  const char *overflight = sectionfile_get_str(sf, "qelstyle.hut_overflight");
  game.pillage_select = sectionfile_get_int(sf, "qelstyle.pillage_select");
  const char *contamination = sectionfile_get_str(sf, "qelstyle.nuke_contamination");

  // Zero or less is replaced here instead of ending the program, so the rest of the game can count
  // on a distance of at least 1.
  if (game.min_dist_bw_cities <= 0) {
    log_message(LOG_NORMAL, "Bad value %i for min_dist_bw_cities. Using 2.",
                game.min_dist_bw_cities);
    game.min_dist_bw_cities = 2;
  }
  // Stored as 1 for "Nothing" and 2 for "Frighten", in any case of letters. An unknown word is
  // logged and then treated as "Frighten".
  if (str_casecmp(overflight, "Nothing") == 0) {
    game.hut_overflight = 1;
  } else {
    if (str_casecmp(overflight, "Frighten") != 0) {
      log_message(LOG_NORMAL, "Bad value %s for hut_overflight. Using \"Frighten\".",
                  overflight);
    }
    game.hut_overflight = 2;
  }
  // Stored as 2 for "Fallout" and 1 for "Pollution"; an unknown word is logged and becomes 1.
  if (str_casecmp(contamination, "Fallout") == 0) {
    game.nuke_contamination = 2;
  } else {
    if (str_casecmp(contamination, "Pollution") != 0) {
      log_message(LOG_NORMAL,
                  "Bad value %s for nuke_contamination. Using \"Pollution\".",
                  contamination);
    }
    game.nuke_contamination = 1;
  }

  ruleset_load_end(sf, path);
}

// ---- All eight -----------------------------------------------------------

void rulesets_read_all()
{
  log_message(LOG_NORMAL, "Loading rulesets");
  // Loaders resolve names against tables already filled. The buildings, for example, look up
  // advances, governments and terrains, so all three must be loaded before them; moved earlier,
  // valid names would fail to match.
  ruleset_read_game(game.ruleset.game);
  ruleset_read_techs(game.ruleset.techs);
  ruleset_read_cities(game.ruleset.cities);
  ruleset_read_governments(game.ruleset.governments);
  ruleset_read_units(game.ruleset.units);
  ruleset_read_terrain(game.ruleset.terrain);
  ruleset_read_buildings(game.ruleset.buildings);
  ruleset_read_nations(game.ruleset.nations);
  ruleset_names_keep_originals();
}
