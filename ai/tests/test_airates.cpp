// A computer player's rates and government on hand-made cities: the
// luxury that disorder and celebration call for under the upkeep the taxes
// must pay, the rearranged cities, and the walk towards the target
// government.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai_city_fixture.h"
#include "airates.h"

namespace {

using texts = std::vector<std::string>;

constexpr int CITY_X = 10;
constexpr int CITY_Y = 6;

class Rates : public AiCityTest {
protected:
  void SetUp() override
  {
    AiCityTest::SetUp();
    game.unhappysize = 20;
    game.players[0].research.researching = T_BRIDGE;
  }

  city *town(int size, const char *name = "Town", int x = CITY_X)
  {
    city *pcity = make_city(0, x, CITY_Y, size, name);
    city_recompute(pcity);
    return pcity;
  }

  static void rates_set(int tax, int luxury, int science)
  {
    game.players[0].economic.tax = tax;
    game.players[0].economic.luxury = luxury;
    game.players[0].economic.science = science;
  }

  static std::vector<int> rates()
  {
    const player_economic &e = game.players[0].economic;
    return {e.tax, e.luxury, e.science};
  }
};

TEST_F(Rates, WithoutTradeTheLuxuryGoesToScienceAndTheCitiesAreOnlyRearranged)
{
  tile_types[T_GRASSLAND].trade = 0;
  city *pcity = town(3);
  pcity->improvements[B_TEMPLE] = 1;
  pcity->improvements[B_GRANARY] = 1;
  pcity->nscientist = 1;
  city_workers_set(pcity, 2);
  rates_set(30, 20, 50);
  ai_rates_set(ai_player());
  EXPECT_EQ(rates(), (std::vector<int>{30, 0, 70}));
  EXPECT_EQ(ai_player()->ai.expense, 2);
  // The specialist went back to science, where the rates pay most.
  EXPECT_EQ(pcity->nscientist, 1);
  EXPECT_EQ(pcity->nelvis + pcity->ntaxman, 0);
}

// A city of 4 at 5 trade celebrates from 80 percent luxury on (4 x 10 x
// 100 needs 8 x 5 x 100): the taxes left at 80 percent are 10 x 5 x 2 /
// 10 = 1 gold, enough for one building's upkeep but not for two.
TEST_F(Rates, CelebrationNeverLeavesTheTaxesShortOfTheUpkeep)
{
  struct celebration_case {
    const char *what;
    int buildings;
    bool rate_limit; // the handicap that keeps to the government's 60
    std::vector<int> rates; // tax, luxury, science
  } cases[] = {
    {"the upkeep is paid", 1, false, {0, 80, 20}},
    {"the upkeep would not be paid", 2, false, {0, 0, 100}},
    {"within the government's limit", 1, true, {40, 0, 60}},
  };
  for (const celebration_case &c : cases) {
    case_reset();
    game.unhappysize = 20;
    game.players[0].research.researching = T_BRIDGE;
    test_governments[G_MONARCHY].rapture_size = 3;
    test_governments[G_MONARCHY].max_single_rate = 60;
    ai_player()->ai.handicap = c.rate_limit ? 256 : 0;
    ai_player()->economic.gold = 1000;
    city *pcity = town(4);
    pcity->was_happy = 1;
    pcity->improvements[B_TEMPLE] = 1;
    pcity->improvements[B_GRANARY] = c.buildings > 1;
    city_recompute(pcity);
    rates_set(40, 0, 60);
    ai_rates_set(ai_player());
    EXPECT_EQ(rates(), c.rates) << c.what;
    EXPECT_EQ(ai_player()->ai.expense, c.buildings) << c.what;
  }
}

TEST_F(Rates, TheTaxesPayTheReserveAndTheUpkeep)
{
  // Two cities of 8 trade, no celebration: a reserve of 2 x 6 citizens,
  // 2 buildings and 2 cities from 4 gold need 10 x (12 - 4 + 2 + 2) / 16,
  // rounded up to 8 tenths.
  test_governments[G_MONARCHY].flags = 0;
  tile_types[T_GRASSLAND].trade = 2;
  city *first = town(3, "First");
  city *second = town(3, "Second", CITY_X + 6);
  first->improvements[B_TEMPLE] = 1;
  second->improvements[B_TEMPLE] = 1;
  city_recompute(first);
  city_recompute(second);
  ai_player()->economic.gold = 4;
  rates_set(40, 0, 60);
  ai_rates_set(ai_player());
  EXPECT_EQ(rates(), (std::vector<int>{80, 0, 20}));

  // Researching nothing, everything goes to taxes.
  ai_player()->research.researching = A_NONE;
  ai_player()->economic.gold = 1000;
  ai_rates_set(ai_player());
  EXPECT_EQ(rates(), (std::vector<int>{100, 0, 0}));
}

TEST_F(Rates, DisorderCallsForLuxuryAndTheCitiesEndCalm)
{
  game.unhappysize = 0;
  tile_types[T_GRASSLAND].trade = 3;
  city *pcity = town(2);
  ai_player()->economic.gold = 1000;
  rates_set(40, 0, 60);
  ai_rates_set(ai_player());
  std::vector<int> chosen = rates();
  EXPECT_GT(chosen[1], 0);
  EXPECT_EQ(chosen[0] + chosen[1] + chosen[2], 100);
  EXPECT_FALSE(city_is_in_disorder_state(pcity));
}

TEST_F(Rates, AShieldDeficitDisbandsAllButTheBestDefender)
{
  log_setup(nullptr, LOG_VERBOSE, capture);
  unit_types[U_WARRIORS].uk_shield = 1;
  unit_types[U_MUSKETEERS].uk_shield = 1;
  unit_types[U_MUSKETEERS].defense = 3;
  unit_types[U_WARRIORS].defense = 1;
  // Size 1 makes 2 shields; five units cost 5.
  city *pcity = town(1);
  unit *away = add_supported(pcity, U_WARRIORS, CITY_X + 3, CITY_Y);
  unit *first = add_supported(pcity, U_WARRIORS, CITY_X, CITY_Y);
  unit *best = add_supported(pcity, U_MUSKETEERS, CITY_X, CITY_Y);
  unit *second = add_supported(pcity, U_WARRIORS, CITY_X, CITY_Y);
  unit *third = add_supported(pcity, U_WARRIORS, CITY_X, CITY_Y);
  (void)third;
  std::vector<int> ids = {away->id, first->id, best->id, second->id, third->id};
  ai_player()->economic.gold = 1000;
  city_recompute(pcity);
  ASSERT_EQ(pcity->shield_net, -3);
  captured.clear();
  ai_rates_set(ai_player());
  // The warriors in the city go, the musketeers stay; the one away is
  // spared once the city pays its way.
  EXPECT_EQ(pcity->shield_net, 0);
  EXPECT_EQ(unit_lookup_id(ids[0]), away);
  EXPECT_EQ(unit_lookup_id(ids[1]), nullptr);
  EXPECT_EQ(unit_lookup_id(ids[2]), best);
  EXPECT_EQ(unit_lookup_id(ids[3]), nullptr);
  EXPECT_EQ(unit_lookup_id(ids[4]), nullptr);
  EXPECT_EQ(captured, (texts{"2: Emergency in Town! (0 unhap, 0 hap, 2 food, -3 prod)",
                             "2: Ignored prodneed? in Town (4)", "2: Emergency unresolved", "2: Disbanding Warriors in Town",
                             "2: last message repeated 2 times"}));
}

// Four governments: anarchy, the initial despotism, monarchy and the
// target republic, whose way leads through monarchy.
class Government : public Rates {
protected:
  enum { ANARCHY, DESPOTISM, MONARCHY, REPUBLIC, COUNT };
  government table[COUNT] = {};

  void SetUp() override
  {
    Rates::SetUp();
    const char *names[COUNT] = {"Anarchy", "Despotism", "Monarchy", "Republic"};
    const int techs[COUNT] = {T_NONE, T_NONE, T_FEUDAL, T_BRIDGE};
    for (int i = 0; i < COUNT; i++) {
      government_setup(&table[i], i, names[i]);
      table[i].tech_req = techs[i];
      table[i].subgoal = -1;
    }
    table[REPUBLIC].subgoal = MONARCHY;
    governments = table;
    game.government_count = COUNT;
    game.anarchy_government = ANARCHY;
    game.initial_government = DESPOTISM;
    game.ai_target_government = REPUBLIC;
    safe_strcpy_array(ai_player()->name, "Ardan");
  }

  void TearDown() override
  {
    for (government &gov : table) {
      free(gov.ruler_titles);
      gov.ruler_titles = nullptr;
    }
    governments = nullptr;
    Rates::TearDown();
  }

  static void knows(std::vector<int> techs)
  {
    for (int tech : {T_FEUDAL, T_BRIDGE}) {
      game.players[0].invs[tech] = TECH_UNKNOWN;
    }
    for (int tech : techs) {
      know(0, tech);
    }
  }
};

TEST_F(Government, TheWalkTowardsTheTargetGovernment)
{
  struct government_case {
    const char *what;
    int government, revolution;
    std::vector<int> known;
    int government_after, revolution_after;
  } cases[] = {
    {"the target already", REPUBLIC, 0, {}, REPUBLIC, 0},
    {"the target adopted at once", DESPOTISM, 0, {T_FEUDAL, T_BRIDGE}, REPUBLIC, -1},
    {"the subgoal on the way", DESPOTISM, 0, {T_FEUDAL}, MONARCHY, -1},
    {"nothing to adopt", DESPOTISM, 0, {}, DESPOTISM, 0},
    {"a revolution under way is left alone", ANARCHY, 3, {}, ANARCHY, 3},
    {"a revolution under way, the subgoal adoptable", ANARCHY, 3, {T_FEUDAL}, MONARCHY, -1},
    {"a revolution over: the initial government", ANARCHY, 0, {}, DESPOTISM, -1},
  };
  for (const government_case &c : cases) {
    knows(c.known);
    player *pplayer = ai_player();
    pplayer->government = c.government;
    pplayer->revolution = c.revolution;
    ai_manage_government(pplayer);
    EXPECT_EQ(pplayer->government, c.government_after) << c.what;
    EXPECT_EQ(pplayer->revolution, c.revolution_after) << c.what;
  }
}

TEST_F(Government, ALoopOfSubgoalsIsLoggedAndLeft)
{
  table[MONARCHY].subgoal = REPUBLIC;
  knows({});
  ai_player()->government = DESPOTISM;
  ai_manage_government(ai_player());
  EXPECT_EQ(ai_player()->government, DESPOTISM);
  EXPECT_EQ(captured, (texts{"1: Loop in ai_manage_government? (Ardan)"}));
}

TEST_F(Government, TheAdvanceForTheNationsPreferredGovernment)
{
  nations[ai_player()->race].government = REPUBLIC;
  knows({});
  EXPECT_EQ(get_gov_tech(ai_player()), T_FEUDAL);
  knows({T_FEUDAL});
  EXPECT_EQ(get_gov_tech(ai_player()), T_BRIDGE);
  knows({T_FEUDAL, T_BRIDGE});
  EXPECT_EQ(get_gov_tech(ai_player()), 0);
}

}  // namespace
