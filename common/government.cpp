/*
 * Finds government records by index, player, city or name, and answers questions about their
 * flags, rates, titles and who may adopt them. The lookups share the governments array and
 * game.government_count, and the pointers they return lead into that array. Lookups through
 * government_at assert a valid index, while those built on government_exists accept any index and
 * give a fallback.
 */
#include "government.h"

#include <cassert>

#include "city.h"
#include "game.h"
#include "log.h"
#include "mem.h"
#include "shared.h"
#include "support.h"
#include "tech.h"

government *governments;

// The position is the bit number government_flag_set tests, so the order must follow
// government_flag_id: Has_Senate at index 2 is mask 1 << 2 = 4.
const char *const government_flag_names[G_LAST_FLAG] = {
  "Build_Veteran_Diplomats", "Revolution_When_Unhappy", "Has_Senate",
  "Unbribable", "Inspires_Partisans", "Rapture_City_Growth",
};

const char *const government_hint_names[G_LAST_HINT] = {
  "Is_Nice", "Favors_Growth",
};

namespace {

// The null test lets the tolerant lookups, and the loop in government_by_name, run before the
// array has been allocated.
bool government_exists(int gov)
{
  return governments && gov >= 0 && gov < game.government_count;
}

}  // namespace

government *government_at(int gov)
{
  assert(game.government_count > 0 && gov >= 0 && gov < game.government_count);
  return &governments[gov];
}

government *government_of_player_number(int player_num)
{
  assert(player_num >= 0 && player_num < game.nplayers);
  return government_at(game.players[player_num].government);
}

government *player_government(const player *pplayer)
{
  assert(pplayer);
  return government_at(pplayer->government);
}

government *city_government(const city *pcity)
{
  assert(pcity);
  return player_government(city_owner_player(pcity));
}

government *government_by_name(const char *name)
{
  for (int gov = 0; government_exists(gov); gov++) {
    if (str_casecmp(governments[gov].name, name) == 0) {
      return &governments[gov];
    }
  }
  return nullptr;
}

int government_flag_by_name(const char *name)
{
  return name_table_index(government_flag_names, G_LAST_FLAG, name);
}

bool government_flag_set(const government *pgov, int flag)
{
  assert(flag>=G_FIRST_FLAG && flag<G_LAST_FLAG);
  return (pgov->flags & (1 << flag)) != 0;
}

int government_hint_by_name(const char *name)
{
  return name_table_index(government_hint_names, G_LAST_HINT, name);
}

bool government_hint_set(const government *pgov, int hint)
{
  assert(hint>=G_FIRST_HINT && hint<G_LAST_HINT);
  return (pgov->hints & (1 << hint)) != 0;
}

int government_rate_limit(int gov)
{
  // Tested ahead of the range check: with fewer than 128 governments loaded, G_MAGIC (127) would
  // otherwise fall through to the 50 given to unknown indexes.
  if (gov == G_MAGIC) {
    // Before the rulesets are loaded nothing limits the rates.
    return 100;
  }
  if (government_exists(gov)) {
    return governments[gov].max_single_rate;
  }
  return 50;
}

int government_civil_war_odds(int gov)
{
  return government_exists(gov) ? governments[gov].civil_war_chance : 0;
}

const char *government_name_of(int gov)
{
  return government_exists(gov) ? governments[gov].name : "";
}

// An entry for the exact nation wins wherever it stands; the first RULER_TITLE_ALL_NATIONS entry
// is only held in reserve. With entries for 200 and then 5, nation 5 takes the first, replaces it
// with the second and stops, while nation 7 ends with the first.
const char *get_ruler_title(int gov, bool is_male, int nation)
{
  const government *pgov = government_at(gov);
  const ruler_title *chosen = nullptr;
  for (int i = 0; i < pgov->num_ruler_titles; i++) {
    const ruler_title *title = &pgov->ruler_titles[i];
    if (title->nation == nation) {
      chosen = title;
      break;
    }
    if (title->nation == RULER_TITLE_ALL_NATIONS && !chosen) {
      chosen = title;
    }
  }
  if (chosen) {
    return is_male ? chosen->male_title : chosen->female_title;
  }
  log_message(LOG_NORMAL, "get_ruler_title: found no title for government %d (%s) nation %d",
              gov, pgov->name, nation);
  return is_male ? "Mr." : "Ms.";
}

bool player_may_adopt_government(const player *pplayer, int government)
{
  assert(game.government_count > 0 && government >= 0 && government < game.government_count);
  int tech = governments[government].tech_req;
  // Refused before the wonder is considered, so player_has_active_gov_wonder replaces a missing
  // tech but not an invalid tech_req.
  if (!tech_is_valid(tech)) {
    return false;
  }
  return tech == A_NONE || tech_state_of(pplayer, tech) == TECH_KNOWN
         || player_has_active_gov_wonder(pplayer);
}

void government_add_ruler_title(government *pgov, int nation, const char *male_title,
                                const char *female_title)
{
  size_t count = static_cast<size_t>(pgov->num_ruler_titles) + 1;
  // The block may move, which invalidates earlier pointers into ruler_titles. With two titles
  // present, count is 3 and the new entry is index 2.
  pgov->ruler_titles = static_cast<ruler_title *>(
      QEL_REALLOC(pgov->ruler_titles, count * sizeof(ruler_title)));
  ruler_title *title = &pgov->ruler_titles[count - 1];
  title->nation = nation;
  safe_strcpy_array(title->male_title, male_title);
  safe_strcpy_array(title->female_title, female_title);
  safe_strcpy_array(title->male_title_orig, male_title);
  safe_strcpy_array(title->female_title_orig, female_title);
  pgov->num_ruler_titles = static_cast<int>(count);
}
