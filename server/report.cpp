/*
 * Builds the text pages that tell players how the world stands, and hands them to the page senders
 * of plrhand. The historian's page ranks the players by one figure and goes to everybody; the
 * wonders, top cities and demographics pages go to the player passed in. Demographics is driven by
 * a table whose rows carry their own value function, so rank, best holder and printed text all
 * follow from the same row. Figures come largely from the stored player scores, which are read
 * here as they stand. Dead players and barbarians are left out of the player rankings, but the
 * city list covers the cities of every slot.
 */
#include "report.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "city.h"
#include "game.h"
#include "government.h"
#include "improvement.h"
#include "nation.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "score.h"
#include "shared.h"
#include "support.h"

namespace {

// A page that a client under computer control leaves closed.
constexpr int EVENT_BROADCAST_REPORT = -2;

// Best first, indexed by a position counted from 0; rank_word covers positions past the end.
const char *const rank_words[] = {
    "Magnificent", "Glorious", "Great", "Decent", "Mediocre", "Hilarious", "Worthless", "Pathetic",
};

// Indexed by report kind, so the order must match the cases of historian_value. Each title is used
// as a format and must keep exactly one %s, for the historian's name.
const char *const historian_titles[HISTORIAN_KINDS] = {
    "%s report on the RICHEST Civilizations in the World.",
    "%s report on the most ADVANCED Civilizations in the World.",
    "%s report on the most MILITARIZED Civilizations in the World.",
    "%s report on the HAPPIEST Civilizations in the World.",
    "%s report on the LARGEST Civilizations in the World.",
};

// Possessive forms, because the titles go on with "report". The size 8 is repeated in the
// rand_next call of historian_report.
const char *const historian_names[8] = {
    "Orrin Vask's",     "Talmae of Ebb's",   "Old Kesri's",      "Brannoch the Lame's",
    "Idrun the Scribe's", "Maelis Thorne's", "Quillan Harrow's", "Sefa of the Reeds'",
};

bool player_is_ranked(player *pplayer)
{
  return pplayer->is_alive && !player_is_barbarian(pplayer);
}

// The figure that ranks a player for one kind of report; any kind outside 0 to 3 gives the
// citizens.
int historian_value(player *pplayer, int kind)
{
  const player_score &s = pplayer->score;
  int citizens = player_citizen_sum(pplayer);
  switch (kind) {
  case 0:
    return pplayer->economic.gold;
  case 1:
    return s.techs + pplayer->futuretech;
  case 2:
    return s.units;
  case 3:
    // Contentment per thousand citizens, so that size alone doesn't win: 12 happy, 4 unhappy and
    // 19 citizens give 8 * 1000 / 20 = 400. The added 1 avoids dividing by zero for a player
    // without citizens, and the wide type keeps the product from overflowing.
    return static_cast<int>(static_cast<long long>(s.happy - s.unhappy) * 1000 / (citizens + 1));
  default:
    return citizens;
  }
}

// Demography: the rows, each with its value and whether more is better.
int literacy_percent(player *pplayer)
{
  int population = player_population_sum(pplayer);
  if (population <= 0) {
    return 0;
  }
  if (population > 9999) {
    // For large populations the division by 100 is moved to the population, so that literacy
    // needn't be multiplied: 9000 literate of 20000 give 9000 / 200 = 45. Small ones keep the
    // exact form, as 300 of 600 give 30000 / 600 = 50.
    return pplayer->score.literacy / (population / 100);
  }
  return pplayer->score.literacy * 100 / population;
}

// Research output as a percentage of the points needed: 30 against a cost of 600 gives 5. A cost
// of zero or less gives 0 instead of a division by zero.
int research_speed(player *pplayer)
{
  int cost = research_points_needed(pplayer);
  return cost > 0 ? static_cast<int>(static_cast<long long>(pplayer->score.techout) * 100 / cost)
                  : 0;
}

int military_service(player *pplayer)
{
  int population = player_population_sum(pplayer);
  // The added 100 keeps the divisor above zero for an empty population and damps the figure for
  // small ones: 4 units and a population of 30000 give 200000 / (300 + 100) = 500.
  return static_cast<int>(static_cast<long long>(pplayer->score.units) * 50000
                          / (population / 100 + 100));
}

// One line of the demographics page. The letter switches the row on in game.demography, and
// higher_is_better sets the direction for both the rank and the best holder.
struct demography_row {
  char letter;
  const char *name;
  int (*value)(player *pplayer);
  const char *unit;
  bool higher_is_better;
};

// The page follows this order, whatever the order of letters in the setting. Row letters are
// capitals and column letters small, so both can share one string without clashing.
const demography_row demography_rows[] = {
    {'N', "Population", [](player *p) { return p->score.population; }, "", true},
    {'A', "Land Area", [](player *p) { return p->score.landarea; }, " sq. mi.", true},
    {'S', "Settled Area", [](player *p) { return p->score.settledarea; }, " sq. mi.", true},
    {'R', "Research Speed", research_speed, "%", true},
    {'L', "Literacy", literacy_percent, "%", true},
    {'P', "Production", [](player *p) { return p->score.mfg; }, " M tons", true},
    {'E', "Economics", [](player *p) { return p->score.bnp; }, " M goods", true},
    {'M', "Military Service", military_service, " months", false},
    {'O', "Pollution", [](player *p) { return p->score.pollution; }, " tons", false},
};

// Separate bits, so that columns can be combined in one int.
enum { DEMOGRAPHY_VALUE = 1, DEMOGRAPHY_RANK = 2, DEMOGRAPHY_BEST = 4 };

int demography_columns(const char *setting)
{
  int columns = 0;
  columns |= strchr(setting, 'q') ? DEMOGRAPHY_VALUE : 0;
  columns |= strchr(setting, 'r') ? DEMOGRAPHY_RANK : 0;
  columns |= strchr(setting, 'b') ? DEMOGRAPHY_BEST : 0;
  return columns;
}

bool demography_has_row(const char *setting)
{
  for (const demography_row &row : demography_rows) {
    if (strchr(setting, row.letter)) {
      return true;
    }
  }
  return false;
}

bool value_is_better(const demography_row &row, int value, int than)
{
  return row.higher_is_better ? value > than : value < than;
}

// One more than the number of ranked players who are strictly better, so ties share a place:
// values 50, 40, 40, 10 rank 1, 2, 2, 4 where higher is better.
int demography_rank(const demography_row &row, player *pplayer)
{
  int value = row.value(pplayer);
  int better = 0;
  for (int i = 0; i < game.nplayers; i++) {
    player *other = &game.players[i];
    if (player_is_ranked(other) && value_is_better(row, row.value(other), value)) {
      better++;
    }
  }
  return better + 1;
}

// The lowest player number wins a tie: only a strictly better value moves
// the choice on.
player *demography_best(const demography_row &row)
{
  player *best = nullptr;
  int best_value = 0;
  for (int i = 0; i < game.nplayers; i++) {
    player *other = &game.players[i];
    if (!player_is_ranked(other)) {
      continue;
    }
    int value = row.value(other);
    // The first ranked player is taken whatever its value; comparing it with the initial 0 would
    // shut everybody out of a row where lower is better and no value is negative. Null comes back
    // only when nobody is ranked.
    if (!best || value_is_better(row, value, best_value)) {
      best = other;
      best_value = value;
    }
  }
  return best;
}

std::string demography_value_text(const demography_row &row, player *pplayer)
{
  std::string number = int_with_commas(row.value(pplayer));
  return demography_join_text(number.c_str(), row.unit);
}

// Columns that are switched off are left out, not padded, so all rows of a page must be given the
// same columns to line up.
std::string demography_line(const demography_row &row, player *pplayer, int columns)
{
  char text[256];
  safe_snprintf(text, sizeof(text), "%-18s", row.name);
  if (columns & DEMOGRAPHY_VALUE) {
    append_snprintf(text, sizeof(text), " %-18s", demography_value_text(row, pplayer).c_str());
  }
  if (columns & DEMOGRAPHY_RANK) {
    append_snprintf(text, sizeof(text), " %6s",
                    demography_row_text(demography_rank(row, pplayer), true).c_str());
  }
  player *best = (columns & DEMOGRAPHY_BEST) ? demography_best(row) : nullptr;
  // The best holder is named only if the player has an embassy with it; otherwise the line simply
  // ends earlier, without a hint.
  if (best && player_embassy_with(pplayer, best)) {
    append_snprintf(text, sizeof(text), "   %s: %s", get_nation_name_plural(best->race),
                    demography_value_text(row, best).c_str());
  }
  return std::string(text) + "\n";
}

struct ranked_player {
  player *pplayer;
  int value;
};

// Highest first; equal values keep the slot order.
void ranking_sort(std::vector<ranked_player> &ranking)
{
  std::stable_sort(ranking.begin(), ranking.end(),
                   [](const ranked_player &a, const ranked_player &b) { return a.value > b.value; });
}

}  // namespace

const char *rank_word(int position)
{
  constexpr int named = sizeof(rank_words) / sizeof(rank_words[0]);
  return position >= 0 && position < named ? rank_words[position] : "Useless";
}

// Ranks the live, non-barbarian players by the chosen figure and sends the page to every player.
void historian_report(int kind)
{
  std::vector<ranked_player> ranking;
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if (player_is_ranked(pplayer)) {
      ranking.push_back({pplayer, historian_value(pplayer, kind)});
    }
  }
  ranking_sort(ranking);
  char body[4096] = "";
  int rank = 0;
  for (size_t i = 0; i < ranking.size(); i++) {
    // Equal values share the rank of the first of them; a lower value
    // takes the rank of its own position.
    if (i > 0 && ranking[i].value != ranking[i - 1].value) {
      // With values 90, 70, 70, 40 the rank runs 0, 1, 1, 3, printed as 1, 2, 2, 4. It stays
      // counted from 0 because rank_word expects that.
      rank = static_cast<int>(i);
    }
    append_snprintf(body, sizeof(body), "%2d: The %s %s\n", rank + 1, rank_word(rank),
                    get_nation_name_plural(ranking[i].pplayer->race));
  }
  char headline[1024];
  // Keeps the title index inside the table for an unknown kind.
  int which = kind >= 0 && kind < HISTORIAN_KINDS ? kind : 0;
  safe_snprintf(headline, sizeof(headline), historian_titles[which], historian_names[rand_next(8)]);
  page_player_generic(nullptr, "Historian Publishes!", headline, body, EVENT_BROADCAST_REPORT);
}

int city_wonder_count(const city *pcity)
{
  int count = 0;
  for (int id = 0; id < B_LAST; id++) {
    if (impr_is_wonder(id) && city_has_impr(pcity, id)) {
      count++;
    }
  }
  return count;
}

void wonders_report(player *pplayer)
{
  std::string body;
  char line[256];
  for (int id = 0; id < B_LAST; id++) {
    // An id of 0 means that no city is recorded for the wonder, so it gets no line. An id that no
    // longer finds a city is reported as destroyed.
    int holder = game.wonder_city_ids[id];
    if (!impr_is_wonder(id) || holder == 0) {
      continue;
    }
    const city *pcity = city_lookup_id(holder);
    if (pcity) {
      safe_snprintf(line, sizeof(line), "%s in %s (%s)\n", impr_name_marked(pcity, id),
                    pcity->name, get_nation_name(city_owner_player(pcity)->race));
    } else {
      safe_snprintf(line, sizeof(line), "%s has been DESTROYED\n", impr_name_of(id));
    }
    body += line;
  }
  page_player(pplayer, "Traveler's Report:", "Wonders of the World", body.c_str());
}

// Keeps the five best cities in a small sorted array while walking all players' cities, so the
// full list is never collected or sorted.
void top_cities_report(player *pplayer)
{
  struct slot {
    const city *pcity;
    int value;
  };
  slot slots[5] = {};
  for (int i = 0; i < game.nplayers; i++) {
    for (const city *pcity : genlist_items<city>(&game.players[i].cities)) {
      // A wonder counts as much as five citizens: size 12 with 2 wonders scores 22 and passes a
      // size 21 city without any.
      int value = 5 * city_wonder_count(pcity) + pcity->size;
      if (value > slots[4].value) {
        // The last slot always holds the lowest value, so it is the one to give up. The strict
        // comparison and the stable sort leave the city found first ahead on a tie.
        slots[4] = {pcity, value};
        std::stable_sort(std::begin(slots), std::end(slots),
                         [](const slot &a, const slot &b) { return a.value > b.value; });
      }
    }
  }
  std::string body;
  char line[256];
  for (int i = 0; i < 5; i++) {
    const city *pcity = slots[i].pcity;
    // With fewer than five cities the unused slots keep a null city and value 0, which sorts them
    // to the end.
    if (!pcity) {
      continue;
    }
    safe_snprintf(line, sizeof(line), "%2d: The %s City of %s of size %d, with %d wonders\n", i + 1,
                  get_nation_name(city_owner_player(pcity)->race), pcity->name, pcity->size,
                  city_wonder_count(pcity));
    body += line;
  }
  page_player(pplayer, "Traveler's Report:", "The Five Greatest Cities in the World!",
              body.c_str());
}

void demographics_report(player *pplayer)
{
  const char *setting = game.demography;
  int columns = demography_columns(setting);
  // The setting must switch on at least one column and one row: "NSqr" shows population and
  // settled area with value and rank, while "NS" or "qr" alone gives the apology.
  if (columns == 0 || !demography_has_row(setting)) {
    page_player(pplayer, "Demographics Report:", "Sorry, the Demographics report is unavailable.",
                "");
    return;
  }
  std::string body;
  for (const demography_row &row : demography_rows) {
    if (strchr(setting, row.letter)) {
      body += demography_line(row, pplayer, columns);
    }
  }
  char headline[256];
  safe_snprintf(headline, sizeof(headline), "The %s of the %s",
                government_name_of(pplayer->government), get_nation_name_plural(pplayer->race));
  page_player(pplayer, "Demographics Report:", headline, body.c_str());
}

// Adds no space of its own; units that need one, such as " tons", bring it along, while "%"
// follows the number directly.
std::string demography_join_text(const char *value, const char *unit)
{
  return std::string(value) + unit;
}

std::string demography_row_text(int rank, bool parentheses)
{
  char text[32];
  if (rank < 1) {
    safe_snprintf(text, sizeof(text), parentheses ? "(%s%s)" : "%s%s", "??", "th");
    return text;
  }
  const char *suffix = rank == 1 ? "st" : rank == 2 ? "nd" : rank == 3 ? "rd" : "th";
  safe_snprintf(text, sizeof(text), parentheses ? "(%d%s)" : "%d%s", rank, suffix);
  return text;
}
