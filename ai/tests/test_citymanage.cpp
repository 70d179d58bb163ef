// A computer player's city pass on hand-made cities: the domestic
// advisor's proposal, the most wanted building, each city's production
// from the two advisors, the sale of what a city does not need, the
// spending of the treasury, the caravans' reach and the research hints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advdomestic.h"
#include "ai_city_fixture.h"
#include "aicity.h"
#include "events.h"
#include "gotohand.h"
#include "ruleset.h"
#include "settlers.h"

namespace {

using texts = std::vector<std::string>;

// Further cities are placed by adding to CITY_X in the same row, so the distance between two
// cities is the difference of their columns.
constexpr int CITY_X = 10;
constexpr int CITY_Y = 6;

// Sets the same known rules before each test and again after each reset inside a test, so that a
// case depends only on what it writes itself.
class CityManagement : public AiCityTest {
protected:
  void SetUp() override
  {
    AiCityTest::SetUp();
    game_rules();
  }

  // Takes the place of the base version under the same name. Calling the base version directly
  // would leave out game_rules, and the later cases of a table would run under other values than
  // the first.
  void case_reset()
  {
    AiCityTest::case_reset();
    game_rules();
  }

  static void game_rules()
  {
    game.unhappysize = 20;
    // The name turns up in expected log lines such as "Ardan disbanding Warriors".
    safe_strcpy_array(game.players[0].name, "Ardan");
    // Something is being researched by default, which matters for the sale of science buildings; a
    // test that wants them sold sets A_NONE.
    game.players[0].research.researching = T_BRIDGE;
    game.players[0].economic.gold = 0;
    game.players[0].ai.buy_wanted = 0;
    game.players[0].ai.expense = 0;
    // The hints are global and would outlast a test, so all are blanked. Only hints a test enters
    // itself can then add to tech_want.
    for (ai_tech_hint &hint : ai_tech_hints) {
      hint = {A_LAST, 0, 0, 0, 0};
    }
  }

  // The city belongs to player 0 and is recomputed at once, so that its derived values fit its
  // size before an advisor reads them.
  city *town(int size = 3, int x = CITY_X, const char *name = "Town")
  {
    city *pcity = make_city(0, x, CITY_Y, size, name);
    city_recompute(pcity);
    return pcity;
  }

  // Makes these types unavailable by tying them to T_BRIDGE, the advance the player is still
  // researching. Otherwise a caravan at want 1 would be chosen whenever nothing else is wanted.
  static void no_caravans_or_diplomats()
  {
    for (int type : {U_CARAVAN, U_DIPLOMAT, U_SPY}) {
      unit_types[type].tech_req = T_BRIDGE;
    }
  }

  // Units and buildings are numbered separately, so the id means nothing without the flag before
  // it: {1, id} is a unit, {0, id} a building.
  static std::vector<int> production(const city *pcity)
  {
    return {pcity->is_building_unit, pcity->currently_building};
  }
};

TEST_F(CityManagement, TheDomesticAdvisorsProposal)
{
  // The highest want wins: founders at 80 beat settlers at 50, and so does a temple at 70. A
  // negative settler want stands for work over the sea and comes out positive, -60 as 60. A
  // founder want of 500 is cut to 199.
  struct domestic_case {
    const char *what;
    int settler_want, founder_want;
    int temple_want;
    build_choice expected;
  } cases[] = {
    // Engineers are the best settlers; the settlers found cities.
    {"settlers for work", 50, 0, 0, {U_ENGINEERS, 50, CHOICE_UNIT}},
    {"founders wanted more", 50, 80, 0, {U_SETTLERS, 80, CHOICE_UNIT}},
    // Over the sea: no boat to build here, the settler itself.
    {"settlers over the sea", -60, 0, 0, {U_ENGINEERS, 60, CHOICE_UNIT}},
    {"a building wanted more", 50, 0, 70, {B_TEMPLE, 70, CHOICE_BUILDING}},
    {"at most 199", 0, 500, 0, {U_SETTLERS, 199, CHOICE_UNIT}},
    // Nothing wanted: the best caravan at want 1.
    {"nothing wanted", 0, 0, 0, {U_CARAVAN, 1, CHOICE_UNIT}},
  };
  for (const domestic_case &c : cases) {
    case_reset();
    city *pcity = town();
    pcity->ai.settler_want = c.settler_want;
    pcity->ai.founder_want = c.founder_want;
    pcity->ai.improvement_want[B_TEMPLE] = c.temple_want;
    build_choice choice;
    advisor_domestic_build_choice(ai_player(), pcity, &choice);
    // Compared as vectors, so that a failure prints choice, want and type together.
    EXPECT_EQ((std::vector<int>{choice.choice, choice.want, choice.type}),
              (std::vector<int>{c.expected.choice, c.expected.want, c.expected.type}))
        << c.what;
  }
}

TEST_F(CityManagement, CaravansGoToAWonderOfTheContinent)
{
  city *pcity = town();
  city *wonder_city = town(3, CITY_X + 6, "Wonder");
  building_set(wonder_city, B_WONDER_TRADE);
  pcity->ai.improvement_want[B_WONDER_TRADE] = 150;
  // Set by hand here; in the city pass city_caravan_reach fills it in. The deduction for the way
  // is 8 x 6 / 3 = 16, which leaves a want of 134.
  pcity->ai.wonder_distance = 6;
  build_choice choice;
  advisor_domestic_build_choice(ai_player(), pcity, &choice);
  // 150 less the way there, 8 x 6 / 3.
  EXPECT_EQ((std::vector<int>{choice.choice, choice.want, choice.type}),
            (std::vector<int>{U_CARAVAN, 150 - 16, CHOICE_UNIT}));

  // Without the caravan's advance its want goes to research.
  unit_types[U_CARAVAN].tech_req = T_RAIL;
  // The same city is asked again. Now that the caravan needs T_RAIL, the 134 is booked as a want
  // for that advance and the proposal has to be something else.
  advisor_domestic_build_choice(ai_player(), pcity, &choice);
  EXPECT_EQ(ai_player()->ai.tech_want[T_RAIL], 150 - 16);
  EXPECT_NE(choice.choice, U_CARAVAN);
}

TEST_F(CityManagement, WondersOnlyWhenTheCityMayTakeThemOn)
{
  // The averages are taken over both cities. Reaches of 1 and 3 average 2, so 1 is too low;
  // dangers of 6 and 4 average 5, so 6 is too high; equal values pass. A city with 100 shields in
  // a wonder skips all these tests and may go on, even with reach 0 against 9 and danger 9 against
  // 0. With 99 shields it may not.
  struct wonder_case {
    const char *what;
    int building;     // the city's production
    int stock;
    bool other_builds_wonder;
    int grave_danger;
    int caravan_reach, other_reach;
    int danger, other_danger;
    int chosen;
  } cases[] = {
    {"free to take one", B_TEMPLE, 0, false, 0, 2, 2, 5, 5, B_WONDER_TRADE},
    {"another city builds one", B_TEMPLE, 0, true, 0, 2, 2, 5, 5, B_GRANARY},
    {"already at one, half of it in stock", B_WONDER_SCIENCE, 100, true, 1, 0, 9, 9, 0,
     B_WONDER_TRADE},
    {"already at one, less in stock", B_WONDER_SCIENCE, 99, true, 0, 2, 2, 5, 5, B_GRANARY},
    {"in grave danger", B_TEMPLE, 0, false, 1, 2, 2, 5, 5, B_GRANARY},
    {"reaching fewer cities than the average", B_TEMPLE, 0, false, 0, 1, 3, 5, 5, B_GRANARY},
    {"in more danger than the average", B_TEMPLE, 0, false, 0, 2, 2, 6, 4, B_GRANARY},
  };
  for (const wonder_case &c : cases) {
    case_reset();
    city *pcity = town();
    city *other = town(3, CITY_X + 6, "Other");
    building_set(pcity, c.building);
    pcity->shield_stock = c.stock;
    building_set(other, c.other_builds_wonder ? B_WONDER_CONTENT : B_TEMPLE);
    pcity->ai.grave_danger = c.grave_danger;
    pcity->ai.caravan_reach = c.caravan_reach;
    other->ai.caravan_reach = c.other_reach;
    pcity->ai.city_danger = c.danger;
    other->ai.city_danger = c.other_danger;
    // The wonder leads with 90, so it is chosen whenever it is allowed. If it is refused, granary
    // and temple tie at 80 and the granary comes out.
    pcity->ai.improvement_want[B_WONDER_TRADE] = 90;
    pcity->ai.improvement_want[B_GRANARY] = 80;
    pcity->ai.improvement_want[B_TEMPLE] = 80;  // equal: the first id wins
    build_choice choice;
    city_best_building(pcity, &choice);
    EXPECT_EQ(choice.choice, c.chosen) << c.what;
    EXPECT_EQ(choice.type, CHOICE_BUILDING) << c.what;
  }
  // Nothing above 0, or nothing the city can build.
  case_reset();
  city *pcity = town();
  pcity->ai.improvement_want[B_WONDER_TRADE] = 90;
  // A city that already has the wonder cannot build it again, and nothing else is wanted after the
  // reset. B_LAST with want 0 is the answer for no building.
  pcity->improvements[B_WONDER_TRADE] = 1;
  build_choice choice;
  city_best_building(pcity, &choice);
  EXPECT_EQ((std::vector<int>{choice.choice, choice.want}), (std::vector<int>{B_LAST, 0}));
}

TEST_F(CityManagement, AMilitaryWantAboveAHundredInAnUrgentCityKeepsTheDomesticAdvisorOut)
{
  // In the urgent city at 101 the temple's 150 would win if the domestic advisor were asked. At
  // 100 it is asked and wins. Without urgency the higher want decides: 180 beats 150, 140 does
  // not.
  struct production_case {
    const char *what;
    int military_want;
    int urgency;
    int temple_want;
    std::vector<int> production;
  } cases[] = {
    {"urgent, 101", 101, 1, 150, {1, U_PIKEMEN}},
    {"urgent, 100", 100, 1, 150, {0, B_TEMPLE}},
    {"not urgent", 150, 0, 180, {0, B_TEMPLE}},
    {"not urgent, wanted less", 150, 0, 140, {1, U_PIKEMEN}},
  };
  for (const production_case &c : cases) {
    case_reset();
    // Pikemen need this advance; without it the military choice could not be built.
    know(0, T_FEUDAL);
    city *pcity = town();
    // The granary is in none of the expected results, so each of them shows that the production
    // was really changed.
    building_set(pcity, B_GRANARY);
    // The military advisor's result is written straight into the city, where city_build_choose
    // finds it and compares it with the domestic proposal.
    pcity->ai.choice = {U_PIKEMEN, c.military_want, CHOICE_DEFENDER};
    pcity->ai.urgency = c.urgency;
    pcity->ai.improvement_want[B_TEMPLE] = c.temple_want;
    city_build_choose(ai_player(), pcity);
    EXPECT_EQ(production(pcity), c.production) << c.what;
  }
}

TEST_F(CityManagement, WithNothingWantedACityBuildsImprovementThreeOrSettlers)
{
  log_setup(nullptr, LOG_VERBOSE, capture);
  // Without this the domestic advisor would propose a caravan at want 1 and the fallback would
  // never be reached.
  no_caravans_or_diplomats();
  city *pcity = town();
  captured.clear();
  city_build_choose(ai_player(), pcity);
  EXPECT_EQ(production(pcity), (std::vector<int>{0, B_VETERAN_LAND}));
  EXPECT_EQ(captured,
            (texts{"2: Falling back - Town didn't want soldiers, settlers, or buildings"}));

  // Once the first fallback stands in the city it cannot be built again, so the best settlers, the
  // engineers, come next.
  pcity->improvements[B_VETERAN_LAND] = 1;
  city_build_choose(ai_player(), pcity);
  EXPECT_EQ(production(pcity), (std::vector<int>{1, U_ENGINEERS}));

  // Falling back from a wonder tells every player once, as any change does.
  building_set(pcity, B_WONDER_TRADE);
  kept_notices.clear();
  city_build_choose(ai_player(), pcity);
  EXPECT_EQ(production(pcity), (std::vector<int>{1, U_ENGINEERS}));
  // Other notices may reach a player as well, so only those with "have stopped" are kept. A list
  // of exactly one text proves that each player is told once.
  for (int p = 0; p < game.nplayers; p++) {
    texts stopped;
    for (const std::string &text : notices_to(p)) {
      if (text.find("have stopped") != std::string::npos) {
        stopped.push_back(text);
      }
    }
    EXPECT_EQ(stopped, (texts{"Game: The Ardani have stopped building The Building 41(w) in Town."}))
        << p;
  }
}

TEST_F(CityManagement, BarbarianCitiesBuildTheirStrongestAttacker)
{
  log_setup(nullptr, LOG_VERBOSE, capture);
  player *barbarian = &game.players[1];
  barbarian->ai.control = 1;
  barbarian->ai.is_barbarian = 1;
  city *first = make_city(1, CITY_X, CITY_Y, 3, "First");
  city *second = make_city(1, CITY_X + 6, CITY_Y, 3, "Second");
  captured.clear();
  // No type has been given the barbarian roles yet, so each call only logs its complaint and the
  // temple stays in production.
  for (city *pcity : {first, second}) {
    city_build_choose(barbarian, pcity);
    EXPECT_EQ(production(pcity), (std::vector<int>{0, B_TEMPLE}));
  }
  // The log holds a repeated line until another comes.
  log_message(LOG_VERBOSE, "done");
  EXPECT_EQ(captured, (texts{"2: Barbarians don't know what to build!\n",
                             "2: Barbarians don't know what to build!\n", "2: done"}));

  // Sets one bit in the role set, counted from L_FIRST, and keeps the others.
  auto role_give = [](int type, int role) { unit_types[type].roles |= 1u << (role - L_FIRST); };
  role_give(U_WARRIORS, L_BARBARIAN_BUILD);
  role_give(U_PARATROOPERS, L_BARBARIAN_BUILD);
  role_give(U_PIKEMEN, L_BARBARIAN_BUILD_TECH);
  unit_types[U_WARRIORS].attack = 2;
  unit_types[U_PARATROOPERS].attack = 2;  // no stronger: the first stays
  unit_types[U_PIKEMEN].attack = 3;
  // Looking up units by role goes through a cache, so it has to be rebuilt after the roles were
  // changed by hand.
  role_cache_rebuild();
  // Pikemen are stronger with 3 against 2, but nobody knows their advance yet. Warriors and
  // paratroopers tie at 2, and the first one is kept.
  city_build_choose(barbarian, first);
  EXPECT_EQ(production(first), (std::vector<int>{1, U_WARRIORS}));
  EXPECT_EQ(first->ai.choice.want, 101);
  EXPECT_EQ(first->ai.choice.type, CHOICE_ATTACKER);
  // Somebody knows the pikemen's advance.
  game.tech_holder_counts[T_FEUDAL] = 1;
  // One holder anywhere in the game is enough: the barbarians were not given the advance
  // themselves, and still they build pikemen.
  city_build_choose(barbarian, second);
  EXPECT_EQ(production(second), (std::vector<int>{1, U_PIKEMEN}));
}

TEST_F(CityManagement, AWonderChangeIsAnnouncedToEveryPlayerOnce)
{
  city *pcity = town();
  building_set(pcity, B_WONDER_SCIENCE);
  pcity->ai.improvement_want[B_WONDER_TRADE] = 150;
  // With a single city its own reach is also the average, so 0 is not below it and the wonder is
  // allowed.
  pcity->ai.caravan_reach = 0;
  kept_notices.clear();
  city_build_choose(ai_player(), pcity);
  EXPECT_EQ(production(pcity), (std::vector<int>{0, B_WONDER_TRADE}));
  for (int p = 0; p < game.nplayers; p++) {
    texts wonder_notices;
    for (const std::string &text : notices_to(p)) {
      // The short text matches both "have stopped" and "have started", so the comparison below
      // also checks that the stop is told before the start.
      if (text.find("have st") != std::string::npos) {
        wonder_notices.push_back(text);
      }
    }
    EXPECT_EQ(wonder_notices,
              (texts{"Game: The Ardani have stopped building The Building 42(w) in Town.",
                     "Game: The Ardani have started building The Building 41(w) in Town."}))
        << p;
  }
  EXPECT_EQ(event_of("Game: The Ardani have stopped building The Building 42(w) in Town."),
            E_WONDER_STOPPED);
  EXPECT_EQ(event_of("Game: Town is building Building 41."), E_IMP_AUTO);
}

TEST_F(CityManagement, ACitySellsWhatItDoesNotNeedOneAtATime)
{
  player *owner = ai_player();
  // With no research going on, the science buildings count as not needed.
  owner->research.researching = A_NONE;
  city *pcity = town();
  for (int id : {B_CITY_WALLS, B_SCIENCE_1, B_SCIENCE_2, B_TEMPLE}) {
    pcity->improvements[id] = 1;
  }
  city_sell_unneeded(pcity);
  // Only one building goes per call: the first science building is sold for 60, while the second
  // has to wait.
  EXPECT_FALSE(city_has_impr(pcity, B_SCIENCE_1));
  EXPECT_TRUE(city_has_impr(pcity, B_SCIENCE_2));
  EXPECT_EQ(owner->economic.gold, 60);
  EXPECT_EQ(notices_to(0), (texts{"Game: You sell Building 15 in Town for 60 gold.",
                                  "Game: Town is selling Building 15 (not needed) for 60."}));
  EXPECT_EQ(event_of("Game: Town is selling Building 15 (not needed) for 60."), E_IMP_SOLD);

  // The second sale of the turn is refused: no notice of a sale.
  kept_notices.clear();
  city_sell_unneeded(pcity);
  EXPECT_EQ(notices_to(0), (texts{"Game: You have already sold something here this turn."}));
  EXPECT_TRUE(city_has_impr(pcity, B_SCIENCE_2));

  // Researching, the science buildings stay; walls stay always.
  pcity->did_sell = 0;
  owner->research.researching = T_BRIDGE;
  kept_notices.clear();
  city_sell_unneeded(pcity);
  // No notice at all means that nothing was sold and no sale was tried and refused.
  EXPECT_TRUE(kept_notices.empty());
  EXPECT_TRUE(city_has_impr(pcity, B_CITY_WALLS));
}

TEST_F(CityManagement, TheGoldLoopSpendsOnTheMostWantedAndSkipsCitiesInDisorder)
{
  player *owner = ai_player();
  owner->economic.gold = 5000;
  city *calm = town(3, CITY_X, "Calm");
  city *riot = town(3, CITY_X + 6, "Riot");
  city *idle = town(3, CITY_X + 12, "Idle");
  for (city *pcity : {calm, riot, idle}) {
    building_set(pcity, B_TEMPLE);
    pcity->shield_stock = 1;
  }
  // The three wants cover the ways through the loop. Riot has the highest but is in disorder, Calm
  // is the one to buy for, and Idle wants nothing.
  calm->ai.choice = {B_TEMPLE, 150, CHOICE_BUILDING};
  riot->ai.choice = {B_TEMPLE, 300, CHOICE_BUILDING};
  idle->ai.choice = {B_TEMPLE, 0, CHOICE_BUILDING};
  // Two unhappy citizens against no happy one put the city in disorder.
  riot->citizens_unhappy[CITY_MOOD_FINAL] = 2;
  riot->citizens_happy[CITY_MOOD_FINAL] = 0;
  player_gold_spend(owner);
  // 59 shields left of the temple: 2 x 59.
  EXPECT_EQ(owner->economic.gold, 5000 - 118);
  EXPECT_EQ(calm->did_buy, 1);
  EXPECT_EQ(riot->did_buy, 0);
  EXPECT_EQ(idle->did_buy, 0);
  // The want is cleared by the purchase, while the skipped city keeps its 300. Gold is no reason
  // for the skipping, since 4882 is left.
  EXPECT_EQ(calm->ai.choice.want, 0);
  EXPECT_EQ(riot->ai.choice.want, 300);
}

TEST_F(CityManagement, AWonderAbove199IsNeverBought)
{
  // The limit lies between the two costs: 200 is refused, 199 is bought.
  struct wonder_buy_case {
    int cost;
    bool bought;
  } cases[] = {{200, false}, {199, true}};
  for (const wonder_buy_case &c : cases) {
    case_reset();
    impr_types[B_WONDER_TRADE].build_cost = c.cost;
    player *owner = ai_player();
    // Plenty for both costs, so a refusal can only come from the limit.
    owner->economic.gold = 5000;
    city *pcity = town();
    building_set(pcity, B_WONDER_TRADE);
    pcity->shield_stock = 1;
    pcity->ai.choice = {B_WONDER_TRADE, 150, CHOICE_BUILDING};
    player_gold_spend(owner);
    EXPECT_EQ(pcity->did_buy, c.bought) << c.cost;
    // A refused wonder is not noted as a purchase put off, so buy_wanted stays 0 in both cases.
    EXPECT_EQ(owner->ai.buy_wanted, 0) << c.cost;
  }
}

TEST_F(CityManagement, OldBoatsAreUpgradedOnlyInTurnsWithoutAPurchasePutOff)
{
  unit_types[U_TRIREME].obsolete_by = U_CARRIER;
  unit_types[U_CARRIER].build_cost = 50;
  struct sweep_case {
    const char *what;
    int temple_want;
    bool upgraded;
  } cases[] = {
    {"nothing put off", 0, true},
    // A temple of 118 that the 110 gold cannot buy.
    {"a temple put off", 150, false},
  };
  for (const sweep_case &c : cases) {
    case_reset();
    // Set again for each case, because the changes made before the loop do not outlast the reset.
    unit_types[U_TRIREME].obsolete_by = U_CARRIER;
    unit_types[U_CARRIER].build_cost = 50;
    player *owner = ai_player();
    // Chosen between the two prices: enough for the upgrade at 105, too little for the temple at
    // 118.
    owner->economic.gold = 110;
    city *pcity = town();
    building_set(pcity, B_TEMPLE);
    pcity->shield_stock = 1;
    pcity->ai.choice = {B_TEMPLE, c.temple_want, CHOICE_BUILDING};
    unit *boat = add_unit(0, U_TRIREME, CITY_X, CITY_Y);
    player_gold_spend(owner);
    EXPECT_EQ(boat->type, c.upgraded ? U_CARRIER : U_TRIREME) << c.what;
    // 2 x (50 - 20) + 30 x 30 / 20.
    EXPECT_EQ(owner->economic.gold, c.upgraded ? 110 - 105 : 110) << c.what;
    // The price of the temple that could not be paid is remembered here, and that holds back the
    // upgrade although the gold would cover it.
    EXPECT_EQ(owner->ai.buy_wanted, c.upgraded ? 0 : 118) << c.what;
    if (c.upgraded) {
      EXPECT_EQ(notices_to(0), (texts{"Game: Trireme upgraded to Carrier in Town for 105 gold."}));
    }
  }
}

TEST_F(CityManagement, UnitsInTheCityUpgradeToOrDisbandForTheWantedUnit)
{
  log_setup(nullptr, LOG_VERBOSE, capture);
  player *owner = ai_player();
  know(0, T_FEUDAL);
  owner->economic.gold = 100;
  city *pcity = town();
  unit_build_set(pcity, U_PIKEMEN);
  pcity->ai.choice = {U_PIKEMEN, 150, CHOICE_DEFENDER};
  unit *warriors = add_unit(0, U_WARRIORS, CITY_X, CITY_Y);
  // The upgrade costs 30 + 11, as 225 / 20 is cut to 11. It gives the city its wanted pikemen for
  // less than building them, so nothing is bought and did_buy stays 0.
  player_gold_spend(owner);
  // 2 x (20 - 5) + 15 x 15 / 20 = 41, below the price of 120.
  EXPECT_EQ(warriors->type, U_PIKEMEN);
  EXPECT_EQ(owner->economic.gold, 100 - 41);
  EXPECT_EQ(pcity->did_buy, 0);
  EXPECT_EQ(notices_to(0), (texts{"Game: Warriors upgraded to Pikemen in Town for 41 gold."}));

  // Musketeers nearly done: the upgrade would cost more than the rest,
  // so the warriors give their 5 shields.
  case_reset();
  know(0, T_GUNPOWDER);
  owner->economic.gold = 100;
  // The city is made anew and the gold is set again, as the reset has cleared away the first half
  // of the test.
  pcity = town();
  unit_build_set(pcity, U_MUSKETEERS);
  pcity->shield_stock = 25;
  pcity->ai.choice = {U_MUSKETEERS, 150, CHOICE_DEFENDER};
  // Only the id is kept, since the unit is gone after the call and a pointer to it would dangle.
  int id = add_unit(0, U_WARRIORS, CITY_X, CITY_Y)->id;
  captured.clear();
  player_gold_spend(owner);
  EXPECT_EQ(unit_lookup_id(id), nullptr);
  // The 25 shields in stock and 5 from the warriors make 30. That completes the musketeers without
  // any gold, so the treasury stays at 100.
  EXPECT_EQ(pcity->shield_stock, 30);
  EXPECT_EQ(owner->economic.gold, 100);
  EXPECT_EQ(notices_to(0), (texts{"Game: Warriors disbanded in Town."}));
  EXPECT_EQ(captured, (texts{"2: Ardan disbanding Warriors in Town to help get Musketeers"}));
}

TEST_F(CityManagement, TheCaravansReachAndTheWayToAWonder)
{
  city *pcity = town();
  city *near = town(3, CITY_X + 4, "Near");
  city *far = town(3, CITY_X + 15, "Far");
  building_set(pcity, B_WONDER_TRADE);
  // The distances are read from this map, so it has to be built from the same city before the
  // reach is worked out.
  warmap_build(pcity, nullptr);
  city_caravan_reach(ai_player(), pcity);
  // Caravans of one move: 5 turns at home, 5 - 4 at 12 thirds, none at 45.
  EXPECT_EQ(pcity->ai.caravan_reach, 5 + 1);
  // Distances count thirds of a move, three for each square here: 4 squares give 12 and 15 squares
  // give 45. The wonder's own city is at 0.
  EXPECT_EQ(near->ai.wonder_distance, 12);
  EXPECT_EQ(far->ai.wonder_distance, 45);
  EXPECT_EQ(pcity->ai.wonder_distance, 0);
}

TEST_F(CityManagement, TheCityPassAddsTheResearchHintsInOrder)
{
  // The fields are the advance, the factor for each step still to research, a constant, the mark
  // for "wanted first" and the mark for "done".
  ai_tech_hints[0] = {T_NONE, 1, 1, 0, 0};   // known: passed over
  ai_tech_hints[1] = {T_BRIDGE, 2, 5, 0, 0};
  ai_tech_hints[2] = {T_RAIL, 1, 7, 1, 0};   // wanted first: the end
  ai_tech_hints[3] = {T_FORT, 1, 1, 0, 0};
  player *owner = ai_player();
  // One step to T_BRIDGE gives 1 x 2 + 5 = 7 and three steps to T_RAIL give 3 x 1 + 7 = 10, each
  // counted once per city: 14 and 20. T_RAIL ends the list, so T_FORT gets nothing.
  owner->ai.tech_steps[T_BRIDGE] = 1;
  owner->ai.tech_steps[T_RAIL] = 3;
  town();
  town(3, CITY_X + 6, "Other");
  ai_cities_turn(owner);
  // Two cities x (steps x turns factor + constant).
  EXPECT_EQ(owner->ai.tech_want[T_BRIDGE], 2 * (1 * 2 + 5));
  EXPECT_EQ(owner->ai.tech_want[T_RAIL], 2 * (3 + 7));
  EXPECT_EQ(owner->ai.tech_want[T_FORT], 0);

  ai_tech_hints[0] = {T_NONE, 1, 1, 0, 1};   // known and done: nothing more
  // The 14 from the first pass is gone as well, so the wants start again from 0 in each pass and
  // do not pile up.
  ai_cities_turn(owner);
  EXPECT_EQ(owner->ai.tech_want[T_BRIDGE], 0);
}

}  // namespace
