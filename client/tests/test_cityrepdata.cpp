// The city report's column texts, one case per thing a column tells
// apart: the name's cut, the mood, the signs of the gold, the building
// column's forms and the worklist mark.
#include <gtest/gtest.h>

#include <string>

#include "city_rules_fixture.h"
#include "cityrepdata.h"
#include "options.h"

namespace {

enum column {
  COL_NAME,
  COL_SIZE,
  COL_STATE,
  COL_CONCISE,
  COL_WORKERS,
  COL_SPECIALISTS,
  COL_RESOURCES,
  COL_OUTPUT,
  COL_TRADE,
  COL_FOOD,
  COL_POLLUTION,
  COL_CORRUPTION,
  COL_BUILDING,
};

void mood_set(city *pcity, int happy, int content, int unhappy)
{
  pcity->citizens_happy[CITY_MOOD_FINAL] = happy;
  pcity->citizens_content[CITY_MOOD_FINAL] = content;
  pcity->citizens_unhappy[CITY_MOOD_FINAL] = unhappy;
}

void rapture(city *pcity)
{
  mood_set(pcity, 3, 1, 0);
  pcity->was_happy = 1;
}
void disorder(city *pcity) { mood_set(pcity, 0, 2, 2); }
void peace(city *pcity) { mood_set(pcity, 1, 2, 1); }
// Happy enough, but not the turn before: no rapture yet.
void happy_first_turn(city *pcity) { mood_set(pcity, 3, 1, 0); }

void gold(city *pcity, int net) { pcity->tax_sum = net < 0 ? 0 : net; }

void coinage(city *pcity)
{
  CityRulesTest::building_set(pcity, B_COINAGE);
  pcity->shield_stock = 35;
}

// Unit type 67 in the unit form: 20 shields to go at 5 a turn; the price
// of the rest, 20 * 20 / 20 + 2 * 20.
void unit_67(city *pcity)
{
  safe_strcpy_array(unit_types[67].name, "Galleon");
  unit_types[67].build_cost = 30;
  CityRulesTest::unit_build_set(pcity, 67);
  pcity->shield_stock = 10;
  pcity->shield_net = 5;
}

// A temple of 60 from nothing at 7 a turn: 9 turns, twice 2 * 60.
void temple_from_nothing(city *pcity)
{
  pcity->shield_stock = 0;
  pcity->shield_net = 7;
}

struct column_case {
  const char *what;
  int column;
  void (*setup)(city *pcity);
  const char *expected;
  int concise = 1;
};

const column_case column_cases[] = {
    {"a name of 15 characters", COL_NAME,
     [](city *c) { safe_strcpy_array(c->name, "Abcdefghijklmno"); }, "Abcdefghijklmno"},
    {"a name of 16 characters", COL_NAME,
     [](city *c) { safe_strcpy_array(c->name, "Abcdefghijklmnop"); }, "Abcdefghijklmn."},
    {"the size", COL_SIZE, [](city *) {}, " 4"},
    {"rapture", COL_STATE, rapture, "Rapture"},
    {"disorder", COL_STATE, disorder, "Disorder"},
    {"peace", COL_STATE, peace, "Peace"},
    {"happy for the first turn", COL_STATE, happy_first_turn, "Peace"},
    {"rapture, concise", COL_CONCISE, rapture, "*"},
    {"disorder, concise", COL_CONCISE, disorder, "X"},
    {"peace, concise", COL_CONCISE, peace, " "},
    {"the workers", COL_WORKERS, [](city *c) { mood_set(c, 2, 1, 1); }, "2/1/1"},
    {"the specialists", COL_SPECIALISTS,
     [](city *c) { c->nelvis = 1, c->nscientist = 2, c->ntaxman = 3; }, "1/2/3"},
    {"the surplus", COL_RESOURCES,
     [](city *c) { c->food_net = -2, c->shield_net = 3, c->trade_output = 9; }, "-2/3/9"},
    {"gold -3", COL_OUTPUT,
     [](city *c) {
       c->improvements[B_TEMPLE] = 1;
       impr_types[B_TEMPLE].upkeep = 4;
       gold(c, 1);
       c->luxury_sum = 2, c->science_sum = 6;
     },
     "-3/2/6"},
    {"gold 0", COL_OUTPUT, [](city *c) { gold(c, 0); }, "0/0/0"},
    {"gold 5", COL_OUTPUT, [](city *c) { gold(c, 5), c->science_sum = 11; }, "+5/0/11"},
    {"two trade routes", COL_TRADE, [](city *c) { c->traderoute[0] = 7, c->traderoute[2] = 9; },
     "2"},
    {"the food", COL_FOOD, [](city *c) { c->food_stock = 17; }, "17/50"},
    {"the pollution", COL_POLLUTION, [](city *c) { c->pollution = 7; }, "  7"},
    {"the corruption", COL_CORRUPTION, [](city *c) { c->corruption = 12; }, " 12"},
    {"improvement 67", COL_BUILDING, coinage, "Building 67 (35/X/X/X)"},
    {"unit type 67", COL_BUILDING, unit_67, "Galleon (10/30/4/60)"},
    {"a temple from nothing", COL_BUILDING, temple_from_nothing, "Temple (0/60/9/240)"},
    {"a worklist, concise", COL_BUILDING,
     [](city *c) { CityRulesTest::worklist_fill(c, {B_GRANARY}); }, "Temple (0/60/999/240)*"},
    {"a worklist", COL_BUILDING, [](city *c) { CityRulesTest::worklist_fill(c, {B_GRANARY}); },
     "Temple (0/60/999/240)(worklist)", 0},
};

class CityReportColumns : public CityRulesTest {
protected:
  void TearDown() override
  {
    concise_city_production = 0;
    CityRulesTest::TearDown();
  }
};

TEST_F(CityReportColumns, TextsOfEachColumn)
{
  int number = 0;
  for (const column_case &c : column_cases) {
    city_rules_reset();
    concise_city_production = c.concise;
    city *pcity = make_city(0, number % 5 * 2, number / 5, 4);
    number++;
    c.setup(pcity);
    const city_report_column *col = city_report_column_get(c.column);
    EXPECT_EQ(std::string(col->text(pcity)), c.expected) << c.what;
  }
}

// Each column's text stays in its own buffer until that column's next
// call, so a row can be built from the texts side by side.
TEST_F(CityReportColumns, EachColumnKeepsItsOwnText)
{
  city *first = make_city(0, 1, 1, 4, "First");
  city *second = make_city(0, 5, 1, 6, "Second");
  const char *name = city_report_column_get(COL_NAME)->text(first);
  const char *size = city_report_column_get(COL_SIZE)->text(second);
  EXPECT_STREQ(name, "First");
  EXPECT_STREQ(size, " 6");
  EXPECT_EQ(city_report_column_count(), 13);
  EXPECT_STREQ(city_report_column_tag(COL_BUILDING), "building");
}

}  // namespace
