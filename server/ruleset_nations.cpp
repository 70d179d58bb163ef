// The cities ruleset (city styles and the join limit) and the nations
// ruleset (nations, their titles and goals, and the shared city names).
#include <cstring>

#include "city.h"
#include "game.h"
#include "government.h"
#include "improvement.h"
#include "log.h"
#include "mem.h"
#include "nation.h"
#include "ruleset.h"
#include "support.h"
#include "tech.h"

namespace {

// Counts the sections, including the one that is not playable, so at most 62 nations can be
// played.
constexpr int NATION_SECTIONS_MAX = 63;
// The file must give exactly this many values. nation_read_advisors copies as many bytes as the
// advisors array of a nation holds, so this number has to match the length of that array.
constexpr int NATION_ADVISORS = 7;
// The number of goal slots that are filled for a nation. Further goals in the file are logged and
// ignored.
constexpr int NATION_TECH_GOALS = 10;

// Stores the index of the style that takes this one's place. The names of all styles must be
// filled in first, so that a style can name one from a later section.
void city_style_read_replacement(sectionfile *sf, const char *section,
                                 citystyle *style)
{
  const char *text = sectionfile_get_str(sf, "%s.replaced_by", section);
  if (strcmp(text, "-") == 0) {
    // No replacement is stored as -1. The check below treats a negative index as an unknown name,
    // so this case returns before reaching it.
    style->replaced_by = -1;
    return;
  }
  style->replaced_by = city_style_by_name(text);
  if (style->replaced_by < 0) {
    log_message(LOG_FATAL, "Style %s replacement %s not found", style->name, text);
    fatal_exit();
  }
}

// Copies of the texts of a vector, ended by none.
char **nation_copy_names(sectionfile *sf, const char *path_format, const char *section)
{
  int count = 0;
  const char **names = sectionfile_get_str_vector(sf, &count, path_format, section);
  // One pointer more than there are names, for the closing null: two names take three pointers,
  // and an empty vector gives a list with just the null. Readers find the end by that null, as the
  // count is not kept.
  auto **copies = static_cast<char **>(QEL_MALLOC((count + 1) * sizeof(char *)));
  for (int i = 0; i < count; i++) {
    // The texts are duplicated, so the list does not depend on the vector freed below or on the
    // section file.
    copies[i] = QEL_STRDUP(names[i]);
  }
  copies[count] = nullptr;
  free(names);
  return copies;
}

// Sets leader_count, which the leader sex check and nation_leader_duplicate rely on, so it has to
// run before both.
void nation_read_leaders(sectionfile *sf, const char *section, nation *pnation)
{
  int count = 0;
  const char **names = sectionfile_get_str_vector(sf, &count, "%s.leader", section);
  // The upper limit keeps the copying below inside the nation's leader array; the lower one makes
  // sure that a nation has someone to lead it.
  if (count < 1 || count > MAX_NUM_LEADERS) {
    free(names);
    log_message(LOG_FATAL, "Nation %s: number of leaders must be 1-%d", pnation->name,
                MAX_NUM_LEADERS);
    fatal_exit();
  }
  pnation->leader_count = count;
  for (int i = 0; i < count; i++) {
    pnation->leader[i] = QEL_STRDUP(names[i]);
  }
  free(names);
}

// Compares nation n with the ones before it, so it needs the names and leaders of nations 0 to n,
// and later entries may still be unread. As it runs once for each nation, every pair is compared
// exactly once. Names are held against names and plurals against plurals.
void nation_check_unique(int n)
{
  const nation *pnation = &nations[n];
  for (int k = 0; k < n; k++) {
    if (strcmp(nations[k].name, pnation->name) == 0) {
      log_message(LOG_FATAL, "Nation %s already defined in section nation%d",
                  pnation->name, k);
      fatal_exit();
    }
    if (strcmp(nations[k].name_plural, pnation->name_plural) == 0) {
      log_message(LOG_FATAL, "Nation %s already defined in section nation%d",
                  pnation->name_plural, k);
      fatal_exit();
    }
  }
  const char *dup = nation_leader_duplicate(n);
  if (dup) {
    log_message(LOG_FATAL, "Nation %s leader %s already defined", pnation->name, dup);
    fatal_exit();
  }
}

// The words run parallel to the leaders: word i belongs to leader i. That is why the two counts
// must be equal, and why the leaders are read first.
void nation_read_leader_sex(sectionfile *sf, const char *section, nation *pnation)
{
  int count = 0;
  const char **words = sectionfile_get_str_vector(sf, &count, "%s.leader_sex", section);
  if (count != pnation->leader_count) {
    free(words);
    log_message(LOG_FATAL, "Nation %s: leader sex count not equal to number of leaders",
                pnation->name);
    fatal_exit();
  }
  for (int i = 0; i < count; i++) {
    if (strcmp(words[i], "Male") == 0) {
      // Male is 1 and Female is 0; ruleset_send_nations passes the number on as is_male.
      pnation->leader_sex[i] = 1;
    } else if (strcmp(words[i], "Female") == 0) {
      pnation->leader_sex[i] = 0;
    } else {
      free(words);
      log_message(LOG_FATAL, "Nation %s leader sex must be Male or Female",
                  pnation->name);
      fatal_exit();
    }
  }
  free(words);
}

// Reads titles numbered from 0 until a number has no government entry. The governments must be
// loaded already, as the titles are stored with them and marked with the nation's index n.
void nation_read_ruler_titles(sectionfile *sf, const char *section, int n)
{
  for (int j = 0;; j++) {
    const char *gov_name = sectionfile_get_str_or(
        sf, nullptr, "%s.ruler_titles%d.government", section, j);
    if (!gov_name) {
      return;
    }
    const char *male = sectionfile_get_str(sf, "%s.ruler_titles%d.male_title", section, j);
    const char *female =
        sectionfile_get_str(sf, "%s.ruler_titles%d.female_title", section, j);
    int gov = ruleset_find_government(gov_name);
    if (gov < 0) {
      // An unknown government costs the nation just this title; the loop goes on with the next
      // number.
      log_message(LOG_VERBOSE, "Nation %s, government %s not found", nations[n].name,
                  gov_name);
    } else {
      government_add_ruler_title(&governments[gov], n, male, female);
    }
  }
}

// The city styles must be loaded before this runs. A missing entry is looked up as "-", and a name
// that matches no style falls back to style 0 with a log message instead of ending the program.
void nation_read_city_style(sectionfile *sf, const char *section, int n)
{
  const char *text = sectionfile_get_str_or(sf, "-", "%s.city_style", section);
  int style = city_style_by_name(text);
  if (style < 0) {
    log_message(LOG_NORMAL, "Nation %d city style %s not known, using default", n, text);
    style = 0;
  }
  // The test comes after the fallback, so style 0 too must need no advance if a nation ends up
  // with it.
  if (city_styles[style].techreq != A_NONE) {
    log_message(LOG_FATAL, "Nation %d city style %s is not available from beginning", n,
                text);
    fatal_exit();
  }
  nations[n].city_style = style;
}

void nation_read_advisors(sectionfile *sf, const char *section, int n)
{
  int count = 0;
  int *values = sectionfile_get_int_vector(sf, &count, "%s.advisors", section);
  if (count != NATION_ADVISORS) {
    free(values);
    log_message(LOG_FATAL, "Nation %d number of advisors must be %d but is %d", n,
                NATION_ADVISORS, count);
    fatal_exit();
  }
  // The size is taken from the destination, and the count check above makes sure that the vector
  // holds enough values.
  memcpy(nations[n].advisors, values, sizeof(nations[n].advisors));
  free(values);
}

// Unusable goals leave their slot empty; later goals keep their places.
void nation_read_tech_goals(sectionfile *sf, const char *section, nation *pnation)
{
  int count = 0;
  const char **names = sectionfile_get_str_vector(sf, &count, "%s.tech_goals", section);
  if (count > NATION_TECH_GOALS) {
    log_message(LOG_VERBOSE, "Only %d techs can used from %d defined for nation %s",
                NATION_TECH_GOALS, count, pnation->name_plural);
  }
  // Filled beforehand so that skipped goals and the slots past the end of a short list hold
  // A_NONE. With three goals of which the second is unknown, slots 0 and 2 get advances, and slots
  // 1 and 3 to 9 stay A_NONE.
  for (int j = 0; j < NATION_TECH_GOALS; j++) {
    pnation->tech_goals[j] = A_NONE;
  }
  for (int j = 0; j < count && j < NATION_TECH_GOALS; j++) {
    int tech = tech_by_name(names[j]);
    if (tech == A_LAST) {
      log_message(LOG_VERBOSE, "Didn't match goal tech %d \"%s\" for %s", j, names[j],
                  pnation->name);
    } else if (!tech_is_valid(tech)) {
      log_message(LOG_VERBOSE, "Goal tech %d \"%s\" for %s doesn't exist", j, names[j],
                  pnation->name);
    } else {
      pnation->tech_goals[j] = tech;
    }
  }
  if (count == 0) {
    log_message(LOG_VERBOSE, "No valid goal techs for %s", pnation->name);
  }
  free(names);
}

// An unusable wonder is logged and leaves the nation with B_LAST, meaning no goal wonder.
void nation_read_goal_wonder(sectionfile *sf, const char *section, nation *pnation)
{
  const char *text = sectionfile_get_str(sf, "%s.wonder", section);
  int id = impr_by_name(text);
  const char *fault = nullptr;
  // This test comes first because B_LAST is no real building, and the two tests after it ask about
  // a building by its id.
  if (id == B_LAST) {
    fault = "Didn't match goal wonder \"%s\" for %s";
  } else if (!impr_is_available(id)) {
    fault = "Goal wonder \"%s\" for %s doesn't exist";
  } else if (!impr_is_wonder(id)) {
    fault = "Goal wonder \"%s\" for %s not a wonder";
  }
  if (fault) {
    // The chosen text serves as the format, so each of the three must take the wonder's name and
    // then the nation's.
    log_message(LOG_VERBOSE, fault, text, pnation->name);
    id = B_LAST;
  }
  pnation->wonder = id;
}

void nation_read_goal_government(sectionfile *sf, const char *section, nation *pnation)
{
  const char *text = sectionfile_get_str(sf, "%s.government", section);
  int gov = ruleset_find_government(text);
  if (gov < 0) {
    log_message(LOG_VERBOSE, "Didn't match goal government name \"%s\" for %s", text,
                pnation->name);
    // Needs the governments ruleset to be loaded, both for the lookup and for this fallback.
    gov = game.anarchy_government;
  }
  pnation->government = gov;
}

// The order matters at the start: the names and leaders are stored first, then checked against the
// earlier nations, and the sexes are matched to the leaders after that.
void nation_read_one(sectionfile *sf, const char *section, int n)
{
  nation *pnation = &nations[n];
  safe_strcpy_array(pnation->name, sectionfile_get_str(sf, "%s.name", section));
  safe_strcpy_array(pnation->name_plural, sectionfile_get_str(sf, "%s.plural", section));
  nation_read_leaders(sf, section, pnation);
  nation_check_unique(n);
  nation_read_leader_sex(sf, section, pnation);
  safe_strcpy_array(pnation->flag_graphic, sectionfile_get_str(sf, "%s.flag", section));
  safe_strcpy_array(pnation->flag_graphic_alt,
                    sectionfile_get_str(sf, "%s.flag_alt", section));
  nation_read_ruler_titles(sf, section, n);
  nation_read_city_style(sf, section, n);
  // Attack, expand and civilized may be left out of a section and are then 2.
  pnation->attack = sectionfile_get_int_or(sf, 2, "%s.attack", section);
  pnation->expand = sectionfile_get_int_or(sf, 2, "%s.expand", section);
  pnation->civilized = sectionfile_get_int_or(sf, 2, "%s.civilized", section);
  nation_read_advisors(sf, section, n);
  nation_read_tech_goals(sf, section, pnation);
  nation_read_goal_wonder(sf, section, pnation);
  nation_read_goal_government(sf, section, pnation);
  pnation->cities = nation_copy_names(sf, "%s.cities", section);
}

}  // namespace

// Has to run before the nations ruleset is read, since each nation looks up its style here. The
// styles are read in two passes, names first, so that replacements can refer to any style.
void ruleset_read_cities(const char *set_name)
{
  sectionfile file;
  sectionfile *sf = &file;
  const char *path = ruleset_load_begin(sf, set_name, "cities", "+1.9");

  game.add_to_size_limit = sectionfile_get_int_or(sf, 9, "parameters.add_to_size_limit");
  int count = 0;
  const char **sections = sectionfile_sections_with_prefix(sf, "citystyle_", &count);
  // Every nation falls back on style 0.
  if (count == 0) {
    log_message(LOG_FATAL, "No city styles?! (%s)", path);
    fatal_exit();
  }
  game.city_style_count = count;
  city_styles = static_cast<citystyle *>(QEL_CALLOC(count, sizeof(citystyle)));
  for (int i = 0; i < count; i++) {
    safe_strcpy_array(city_styles[i].name,
                      sectionfile_get_str(sf, "%s.name", sections[i]));
  }
  for (int i = 0; i < count; i++) {
    citystyle *style = &city_styles[i];
    safe_strcpy_array(style->graphic, sectionfile_get_str(sf, "%s.graphic", sections[i]));
    safe_strcpy_array(style->graphic_alt,
                      sectionfile_get_str(sf, "%s.graphic_alt", sections[i]));
    style->techreq = ruleset_tech_id(sf, sections[i], "tech", 1, path, style->name);
    city_style_read_replacement(sf, sections[i], style);
  }
  free(sections);

  ruleset_load_end(sf, path);
}

// Needs the advances, improvements, governments and city styles in place, because a nation's
// goals, titles and style are matched against them. The nations are read in section order, and
// each is checked against those before it.
void ruleset_read_nations(const char *set_name)
{
  sectionfile file;
  sectionfile *sf = &file;
  const char *path = ruleset_load_begin(sf, set_name, "nations", "+1.9");

  int count = 0;
  const char **sections = sectionfile_sections_with_prefix(sf, "nation", &count);
  game.nations_loaded = count;
  // One section is for a nation that nobody can choose. With 2 sections there is 1 playable
  // nation, the fewest allowed; a file without any section gives -1 and is refused as well.
  game.nations_playable = count - 1;
  log_message(LOG_VERBOSE, "There are %d nations defined", game.nations_playable);
  if (game.nations_playable < 1 || game.nations_playable > NATION_SECTIONS_MAX - 1) {
    free(sections);
    log_message(LOG_FATAL, "There must be between 1 and %d nations", NATION_SECTIONS_MAX);
    fatal_exit();
  }
  nations_allocate(count);
  for (int i = 0; i < count; i++) {
    nation_read_one(sf, sections[i], i);
  }
  free(sections);
  misc_city_names = nation_copy_names(sf, "%s.cities", "misc");

  ruleset_load_end(sf, path);
}

// Returns the first leader of nation n whose name stands earlier in the same nation or anywhere in
// nations 0 to n - 1, or null if there is none. The text belongs to the nation and must not be
// freed by the caller.
const char *nation_leader_duplicate(int n)
{
  const nation *pnation = &nations[n];
  for (int i = 0; i < pnation->leader_count; i++) {
    const char *leader = pnation->leader[i];
    // Looking just at the places before i keeps a leader from matching itself: in A, B, A the
    // repeat is found at i = 2 against j = 0.
    for (int j = 0; j < i; j++) {
      if (strcmp(pnation->leader[j], leader) == 0) {
        return leader;
      }
    }
    for (int k = 0; k < n; k++) {
      for (int j = 0; j < nations[k].leader_count; j++) {
        if (strcmp(nations[k].leader[j], leader) == 0) {
          return leader;
        }
      }
    }
  }
  return nullptr;
}
