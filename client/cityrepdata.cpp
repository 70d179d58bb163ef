/*
 * Turns a city into the strings of the city report, one formatter per column, and holds the table
 * that ties each formatter to its headers, width and options tag. A formatter writes into the
 * static buffer of its own column and returns it, so texts of different columns can be held
 * together, while a second city's text overwrites the first in the same column. Small helpers
 * shared by the formatters write number triples, single numbers and moods.
 */
#include "cityrepdata.h"

#include <cstdlib>
#include <cstring>

#include "city.h"
#include "game.h"
#include "improvement.h"
#include "options.h"
#include "support.h"
#include "unittype.h"
#include "worklist.h"

namespace {

// Names of up to 15 bytes are shown whole; a longer one becomes its first 14 bytes and a dot. Both
// forms take at most 15 bytes, which with the terminator just fills cityname_text.
constexpr int NAME_SHOWN_MAX = 15;
constexpr int NAME_CUT_LENGTH = 14;

// One buffer per column, sized for what the column shows.
char cityname_text[16];
char size_text[8];
char hstate_verbose_text[16];
char hstate_concise_text[4];
char workers_text[32];
char specialists_text[32];
char resources_text[32];
char output_text[32];
char num_trade_text[8];
char food_text[32];
char pollution_text[8];
char corruption_text[8];
char building_text[128];

// The parameter is a reference to an array of exactly 32, so sizeof gives the buffer's size and
// not that of a pointer.
const char *slash_triple(char (&text)[32], int first, int second, int third)
{
  safe_snprintf(text, sizeof(text), "%d/%d/%d", first, second, third);
  return text;
}

// Size is deduced from the array passed, so the bound follows the column's own buffer. The format
// must hold exactly one int conversion.
template <size_t Size>
const char *number_text(char (&text)[Size], const char *format, int value)
{
  safe_snprintf(text, Size, format, value);
  return text;
}

// Celebrating comes before disorder.
template <size_t Size>
const char *mood_text(char (&text)[Size], const city *pcity, const char *celebrating,
                      const char *disorder, const char *peace)
{
  const char *mood = city_is_celebrating(pcity)          ? celebrating
                     : city_is_in_disorder_state(pcity) ? disorder
                                                         : peace;
  safe_strlcpy(text, mood, Size);
  return text;
}

// The result is a literal, empty when there is nothing queued, so the caller can append it without
// a test.
const char *worklist_mark(const city *pcity)
{
  if (!pcity->worklist || worklist_has_no_entries(pcity->worklist)) {
    return "";
  }
  return concise_city_production ? "*" : "(worklist)";
}

}  // namespace

const char *cityrep_text_cityname(const city *pcity)
{
  // City names are the players' data: copied, never a format.
  if (strlen(pcity->name) > NAME_SHOWN_MAX) {
    safe_snprintf(cityname_text, sizeof(cityname_text), "%.*s.", NAME_CUT_LENGTH, pcity->name);
  } else {
    safe_strcpy_array(cityname_text, pcity->name);
  }
  return cityname_text;
}

const char *cityrep_text_size(const city *pcity)
{
  return number_text(size_text, "%2d", pcity->size);
}

const char *cityrep_text_hstate_verbose(const city *pcity)
{
  return mood_text(hstate_verbose_text, pcity, "Rapture", "Disorder", "Peace");
}

const char *cityrep_text_hstate_concise(const city *pcity)
{
  return mood_text(hstate_concise_text, pcity, "*", "X", " ");
}

const char *cityrep_text_workers(const city *pcity)
{
  return slash_triple(workers_text, pcity->citizens_happy[CITY_MOOD_FINAL],
                      pcity->citizens_content[CITY_MOOD_FINAL],
                      pcity->citizens_unhappy[CITY_MOOD_FINAL]);
}

const char *cityrep_text_specialists(const city *pcity)
{
  return slash_triple(specialists_text, pcity->nelvis, pcity->nscientist, pcity->ntaxman);
}

const char *cityrep_text_resources(const city *pcity)
{
  return slash_triple(resources_text, pcity->food_net, pcity->shield_net, pcity->trade_output);
}

const char *cityrep_text_output(const city *pcity)
{
  // The sign is written apart from the absolute value, so a gain shows a plus and zero shows no
  // sign: gold 5, luxury 2 and science 3 give "+5/2/3".
  int gold = city_net_gold(pcity);
  const char *sign = gold > 0 ? "+" : gold < 0 ? "-" : "";
  safe_snprintf(output_text, sizeof(output_text), "%s%d/%d/%d", sign, abs(gold),
                pcity->luxury_sum, pcity->science_sum);
  return output_text;
}

const char *cityrep_text_num_trade(const city *pcity)
{
  return number_text(num_trade_text, "%d", city_trade_route_count(pcity));
}

const char *cityrep_text_food(const city *pcity)
{
  // The second number grows with the city: size 3 and a foodbox of 10 show a stock of 12 as
  // "12/40".
  safe_snprintf(food_text, sizeof(food_text), "%d/%d", pcity->food_stock,
                (pcity->size + 1) * game.foodbox);
  return food_text;
}

const char *cityrep_text_pollution(const city *pcity)
{
  return number_text(pollution_text, "%3d", pcity->pollution);
}

const char *cityrep_text_corruption(const city *pcity)
{
  return number_text(corruption_text, "%3d", pcity->corruption);
}

const char *cityrep_text_building(const city *pcity)
{
  const char *mark = worklist_mark(pcity);
  int target = pcity->currently_building;
  // The flag has to be tested with the number, because currently_building indexes unit types when
  // it is set and improvements when it is clear. Coinage shows only its stock, with X for cost,
  // turns and price.
  if (!pcity->is_building_unit && target == B_COINAGE) {
    safe_snprintf(building_text, sizeof(building_text), "%s (%d/X/X/X)%s",
                  impr_name_marked(pcity, target), pcity->shield_stock, mark);
    return building_text;
  }
  // The turns left only read the city (they commit no change).
  city *writable = const_cast<city *>(pcity);
  const char *name;
  int cost;
  int turns;
  if (pcity->is_building_unit) {
    name = unit_types[target].name;
    cost = unit_types[target].build_cost;
    turns = city_build_turns_left(writable, target, true);
  } else {
    name = impr_name_marked(pcity, target);
    cost = impr_types[target].build_cost;
    turns = city_build_turns_left(writable, target, false);
  }
  // Stock, cost, turns left and completion price, in that order: "(10/40/6/80)" is 10 shields of
  // 40, 6 turns to go, or 80 to complete it at once.
  safe_snprintf(building_text, sizeof(building_text), "%s (%d/%d/%d/%d)%s", name,
                pcity->shield_stock, cost, turns, city_completion_price(pcity), mark);
  return building_text;
}

// Rows are found by position, and their order must keep the city name at 0. The array's size is
// fixed by NUM_CREPORT_COLS: with fewer rows than that, the rest would be zeroed and have a null
// text function.
city_report_column city_report_columns[NUM_CREPORT_COLS] = {
    {1, -15, 0, "", "Name", "City Name", cityrep_text_cityname, "cityname"},
    {0, 2, 1, "", "Sz", "Size", cityrep_text_size, "size"},
    {1, -8, 1, "", "State", "Rapture/Peace/Disorder", cityrep_text_hstate_verbose,
     "hstate_verbose"},
    {0, 1, 1, "", "", "Concise *=Rapture, X=Disorder", cityrep_text_hstate_concise,
     "hstate_concise"},
    {1, 8, 1, "Workers", "H/C/U", "Workers: Happy, Content, Unhappy", cityrep_text_workers,
     "workers"},
    {0, 7, 1, "Special", "E/S/T", "Entertainers, Scientists, Taxmen", cityrep_text_specialists,
     "specialists"},
    {1, 10, 1, "Surplus", "F/P/T", "Surplus: Food, Production, Trade", cityrep_text_resources,
     "resources"},
    {1, 10, 1, "Economy", "G/L/S", "Economy: Gold, Luxuries, Science", cityrep_text_output,
     "output"},
    {0, 1, 1, "n", "T", "Number of Trade Routes", cityrep_text_num_trade, "num_trade"},
    {1, 7, 1, "Food", "Stock", "Food Stock", cityrep_text_food, "food"},
    {0, 3, 1, "", "Pol", "Pollution", cityrep_text_pollution, "pollution"},
    {0, 3, 1, "", "Cor", "Corruption", cityrep_text_corruption, "corruption"},
    {1, 0, 1, "Currently Building", "(Stock,Target,Turns,Buy)", "Currently Building",
     cityrep_text_building, "building"},
};

int city_report_column_count()
{
  return NUM_CREPORT_COLS;
}

// The pointer leads into the live table, so a change of show made through it takes effect for all
// readers. The index must lie between 0 and NUM_CREPORT_COLS - 1.
city_report_column *city_report_column_get(int i)
{
  return &city_report_columns[i];
}

const char *city_report_column_tag(int i)
{
  return city_report_columns[i].tag;
}
