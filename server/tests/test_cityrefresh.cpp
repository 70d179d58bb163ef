/*
 * Checks the arithmetic of a city refresh on small hand-made cities. A test sets up squares,
 * rates, buildings, units or rule values, calls city_recompute, and reads the results back from
 * the city's own fields; some helpers, such as the corruption and content functions, are called
 * directly. The tests write straight into shared state (the game, governments, unit and terrain
 * types), so a changed rule shows in the city only after the next city_recompute. Within a test,
 * settings and buildings carry over from one step to the next, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include "city.h"
#include "city_turn_fixture.h"
#include "cityrefresh.h"

namespace {

class CityRefreshTest : public CityTurnTest {
protected:
  // Writes the three rates straight into the player's economy. Nothing is checked here, so the
  // caller must pass shares that add up to 100.
  static void rates(int player_no, int tax, int luxury, int science)
  {
    player_economic &economic = game.players[player_no].economic;
    economic.tax = tax;
    economic.luxury = luxury;
    economic.science = science;
  }

  // Gives happy, content and unhappy counts, in that order, after one step of the mood
  // calculation. Stage 0 is the base mood, 1 follows luxury, 2 buildings, 3 units abroad and
  // martial law, and 4 the wonders. Specialists are in none of the three, so the sum can be less
  // than the city's size.
  static std::vector<int> moods(const city *pcity, int stage)
  {
    return {pcity->citizens_happy[stage], pcity->citizens_content[stage],
            pcity->citizens_unhappy[stage]};
  }
};

TEST_F(CityRefreshTest, OutputsAndSurplusesOfTheWorkedSquares)
{
  city *pcity = make_city(0, 4, 4, 3);
  EXPECT_EQ(city_recompute(pcity), 0);
  // The centre is worked on top of one square per citizen, so size 3 works four squares of 2 food,
  // 1 shield and 1 trade. Three citizens eat 2 food each, which leaves 8 - 6 = 2.
  EXPECT_EQ(pcity->food_output, 8);
  EXPECT_EQ(pcity->food_net, 2);
  EXPECT_EQ(pcity->shield_output, 4);
  EXPECT_EQ(pcity->shield_net, 4);
  EXPECT_EQ(pcity->trade_from_squares, 4);
  EXPECT_EQ(pcity->trade_output, 4);
  EXPECT_EQ(pcity->corruption, 0);
  EXPECT_EQ(pcity->ai.trade_retention, 12);

  // A trade route adds its value; an empty slot or a vanished partner
  // adds nothing.
  city *partner = make_city(1, 8, 1, 1, "Partner");
  partner->trade_from_squares = 20;
  tile_set_continent(8, 1, 1);
  pcity->traderoute[0] = partner->id;
  pcity->traderoute[1] = 9999;
  city_recompute(pcity);
  EXPECT_EQ(pcity->route_values[0], 3); // (4 + 20 + 4) / 8
  EXPECT_EQ(pcity->route_values[1], 0);
  EXPECT_EQ(pcity->trade_output, 7);
}

TEST_F(CityRefreshTest, AnEntertainerAloneHasNoMood)
{
  city *pcity = make_city(0, 4, 4, 1);
  // Workers and specialists are set separately and have to add up to the size by hand: here 0 + 1
  // = 1.
  city_workers_set(pcity, 0);
  pcity->nelvis = 1;
  rates(0, 100, 0, 0);
  city_recompute(pcity);
  for (int stage = 0; stage < CITY_MOOD_STAGES; stage++) {
    EXPECT_EQ(moods(pcity, stage), (std::vector<int>{0, 0, 0})) << stage;
  }
  // The tax rate is 100, so these 2 points come from the entertainer and not from trade.
  EXPECT_EQ(pcity->luxury_sum, 2);
  EXPECT_EQ(pcity->tax_sum, 1); // the centre's trade
}

TEST_F(CityRefreshTest, TradeSplitGivesOutEveryPoint)
{
  // Keeps all nine citizens content. Disorder would set tax and science to zero and hide the
  // split.
  game.unhappysize = 9;
  city *pcity = make_city(0, 4, 4, 9); // ten squares of trade 1
  rates(0, 30, 30, 40);
  city_recompute(pcity);
  EXPECT_EQ(pcity->tax_sum, 3);
  EXPECT_EQ(pcity->luxury_sum, 3);
  EXPECT_EQ(pcity->science_sum, 4);

  game.players[0].government = G_ANARCHY;
  city_recompute(pcity);
  // Under anarchy the set rates are ignored and all ten points of trade become luxury.
  EXPECT_EQ(pcity->luxury_sum, 10);
  EXPECT_EQ(pcity->tax_sum + pcity->science_sum, 0);

  // Specialists add theirs, and the buildings scale the sums.
  game.players[0].government = G_MONARCHY;
  // Seven workers and the centre give 8 trade, and the two specialists below bring the citizens
  // back to nine.
  city_workers_set(pcity, 7);
  pcity->nscientist = 1;
  pcity->ntaxman = 1;
  rates(0, 100, 0, 0);
  pcity->improvements[B_TAX_1] = 1;
  city_recompute(pcity);
  // The taxman's 3 points are added before the building's 150 percent applies: 11 * 150 / 100 =
  // 16, rounded down.
  EXPECT_EQ(pcity->tax_sum, (8 + 3) * 150 / 100);
  EXPECT_EQ(pcity->science_sum, 3);
}

TEST_F(CityRefreshTest, LuxuryMakesCitizensHappyTwoPointsAtATime)
{
  // Luxury 3, two content citizens: one happy, the odd point is lost.
  city *pcity = make_city(0, 4, 4, 2);
  rates(0, 0, 100, 0);
  city_recompute(pcity);
  EXPECT_EQ(pcity->luxury_sum, 3);
  EXPECT_EQ(moods(pcity, 1), (std::vector<int>{1, 1, 0}));

  // Luxury 6 and two unhappy citizens: one happy (4), one content (2).
  game.unhappysize = 0;
  pcity = make_city(0, 4, 1, 5, "Entertained");
  city_workers_set(pcity, 2);
  pcity->nelvis = 3;
  // With all trade going to tax, the luxury comes from the three entertainers alone, 2 points
  // each.
  rates(0, 100, 0, 0);
  city_recompute(pcity);
  EXPECT_EQ(moods(pcity, 0), (std::vector<int>{0, 0, 2}));
  EXPECT_EQ(pcity->luxury_sum, 6);
  EXPECT_EQ(moods(pcity, 1), (std::vector<int>{1, 1, 0}));
}

TEST_F(CityRefreshTest, BaseContentShrinksWithTheEmpire)
{
  player *owner = &game.players[0];
  government &gov = test_governments[G_MONARCHY];
  // The first content citizen is lost somewhere above four cities, as the counts for four and six
  // cities show.
  gov.empire_size_mod = -10; // base 4
  for (int i = 0; i < 4; i++) {
    make_city(0, 2 * i + 1, 1);
  }
  EXPECT_EQ(city_base_content_count(owner), 4);
  make_city(0, 1, 5);
  make_city(0, 3, 5);
  EXPECT_EQ(city_base_content_count(owner), 3);
  // Beyond the first loss, the increment sets how many more cities cost another citizen. With six
  // cities, 1 takes two more and 3 takes none yet.
  gov.empire_size_inc = 1;
  EXPECT_EQ(city_base_content_count(owner), 1);
  gov.empire_size_inc = 3;
  EXPECT_EQ(city_base_content_count(owner), 3);

  // Specialists come out of the content citizens first.
  city *pcity = make_city(0, 5, 5, 6);
  city_workers_set(pcity, 4);
  pcity->nelvis = 2;
  // An increment of 0 turns the further losses off, so seven cities still have a base of 3.
  gov.empire_size_inc = 0;
  city_recompute(pcity); // 7 cities: 3 content, less 2 specialists
  EXPECT_EQ(moods(pcity, 0), (std::vector<int>{0, 1, 3}));
}

TEST_F(CityRefreshTest, BuildingsAndWondersCalmTheCitizens)
{
  // Every working citizen starts unhappy, so the content ones counted below are exactly those that
  // were calmed.
  game.unhappysize = 0;
  city *pcity = make_city(0, 4, 4, 8);
  rates(0, 100, 0, 0);
  pcity->improvements[B_TEMPLE] = 1;
  pcity->improvements[B_COLOSSEUM] = 1;
  city_recompute(pcity);
  EXPECT_EQ(moods(pcity, 2), (std::vector<int>{0, 4, 4}));
  game.temple_plus = T_FEUDAL;
  game.colosseum_plus = T_FEUDAL;
  know(0, T_FEUDAL);
  city_recompute(pcity);
  EXPECT_EQ(moods(pcity, 2), (std::vector<int>{0, 6, 2}));
  // The city has no cathedral: the function tells what one would be worth and does not look for
  // the building.
  EXPECT_EQ(content_effect_cathedral(pcity), 3);
  game.cathedral_minus = T_FEUDAL;
  EXPECT_EQ(content_effect_cathedral(pcity), 2);
  wonder_give(0, B_WONDER_TEMPLE);
  EXPECT_EQ(content_effect_temple(pcity), 4);

  // A courthouse calms one citizen where there is no corruption.
  pcity->improvements[B_COURTHOUSE] = 1;
  city_recompute(pcity);
  EXPECT_EQ(moods(pcity, 2), (std::vector<int>{0, 8, 0}));

  city *other = make_city(0, 4, 1, 4, "Other");
  wonder_give(0, B_WONDER_HAPPY);
  wonder_give(0, B_WONDER_CONTENT_2);
  rates(0, 0, 100, 0);
  city_recompute(other); // luxury 5: one happy
  // Four of the five luxury points turn one unhappy citizen happy; the fifth is not enough for
  // another step.
  EXPECT_EQ(moods(other, 3), (std::vector<int>{1, 0, 3}));
  // The happy wonder finds nobody content and passes its one on; the
  // content wonder adds two.
  EXPECT_EQ(moods(other, 4), (std::vector<int>{1, 3, 0}));
  rates(0, 100, 0, 0);
  other->size = 8;
  city_workers_set(other, 8);
  city_recompute(other);
  // All eight start unhappy and there is no luxury now. The two wonders calm 1 + 2 = 3, which
  // leaves five.
  EXPECT_EQ(other->citizens_unhappy[4], 5);
  other->improvements[B_WONDER_NO_UNHAPPY] = 1;
  city_recompute(other);
  EXPECT_EQ(moods(other, 4), (std::vector<int>{0, 8, 0}));
}

TEST_F(CityRefreshTest, BuildingPercentages)
{
  city *pcity = make_city(0, 4, 4, 1);
  // The rows build on each other, since no building is removed between them; each holds the totals
  // with all earlier rows still standing. B_TAX_2 and B_SCIENCE_2 come before B_TAX_1 and
  // B_SCIENCE_1 on purpose: alone they add nothing, and once the other is there both count, so the
  // value jumps from 100 to 200.
  const struct {
    int building;
    int shield;
    int tax;
    int science;
  } steps[] = {
    {B_FACTORY, 150, 100, 100},  {B_FACTORY_2, 200, 100, 100}, {B_POWER_PLANT, 250, 100, 100},
    {B_TAX_2, 250, 100, 100},    {B_TAX_1, 250, 200, 100},     {B_TAX_3, 250, 250, 100},
    {B_SCIENCE_2, 250, 250, 100}, {B_SCIENCE_1, 250, 250, 200}, {B_SCIENCE_3, 250, 250, 250},
  };
  for (const auto &step : steps) {
    pcity->improvements[step.building] = 1;
    city_recompute(pcity);
    EXPECT_EQ(pcity->shield_bonus, step.shield) << step.building;
    EXPECT_EQ(pcity->tax_bonus, step.tax) << step.building;
    EXPECT_EQ(pcity->science_bonus, step.science) << step.building;
  }
  EXPECT_EQ(city_shield_factor_pct(pcity), 250);
  EXPECT_EQ(pcity->shield_output, 5); // 2 shields, 250 %

  city *bare = make_city(0, 4, 1, 1, "Bare");
  bare->improvements[B_WONDER_SCIENCE_2] = 1;
  EXPECT_EQ(city_science_factor(bare), 200);
  EXPECT_EQ(city_science_factor_pct(bare), 200);
}

TEST_F(CityRefreshTest, CorruptionNeverTakesTheLastPoint)
{
  city *pcity = make_city(0, 4, 4);
  government &gov = test_governments[G_MONARCHY];
  gov.corruption_level = 100;
  gov.corruption_distance_factor = 1;
  // Without a capital the loss is that of a distance of 36. The capital founded next is 3 squares
  // away, which brings it down to 3.
  EXPECT_EQ(city_corruption_amount(pcity, 100), 36); // no capital
  city *capital = make_city(0, 4, 1, 1, "Capital");
  capital->improvements[B_CAPITAL] = 1;
  EXPECT_EQ(city_corruption_amount(pcity, 100), 3);
  EXPECT_EQ(city_corruption_amount(capital, 100), 0);
  pcity->improvements[B_COURTHOUSE] = 1;
  // The courthouse halves the loss and rounds down: 3 / 2 = 1.
  EXPECT_EQ(city_corruption_amount(pcity, 100), 1);
  // A lost capital is noticed.
  capital->improvements[B_CAPITAL] = 0;
  // Back to 36, still halved by the courthouse.
  EXPECT_EQ(city_corruption_amount(pcity, 100), 18);

  // So small a modifier would push the loss above the trade itself, so the cap shows: at most
  // trade - 1 is taken, 1 of 2 points and 0 of 1.
  gov.corruption_modifier = 1;
  gov.corruption_fixed_distance = 10;
  EXPECT_EQ(city_corruption_amount(pcity, 1), 0);
  EXPECT_EQ(city_corruption_amount(pcity, 0), 0);
  EXPECT_EQ(city_corruption_amount(pcity, 2), 1);
  // A modifier of 0 means no corruption at all.
  gov.corruption_modifier = 0;
  EXPECT_EQ(city_corruption_amount(pcity, 100), 0);

  gov.corruption_modifier = 100;
  gov.corruption_level = 50;
  pcity->improvements[B_COURTHOUSE] = 0;
  city_recompute(pcity); // trade 2, distance 10: 2 * 10 / 100 = 0
  EXPECT_EQ(pcity->corruption, 0);
  EXPECT_EQ(pcity->ai.trade_retention, 12);
}

TEST_F(CityRefreshTest, DisorderStopsTaxAndScienceButKeepsDeficits)
{
  // All three citizens are unhappy and none is happy, which puts the city in disorder.
  game.unhappysize = 0;
  city *pcity = make_city(0, 4, 4, 3);
  unit_types[U_WARRIORS].uk_shield = 1;
  for (int i = 0; i < 5; i++) {
    add_supported(pcity, U_WARRIORS, 4, 4);
  }
  city_recompute(pcity);
  EXPECT_TRUE(city_is_in_disorder_state(pcity));
  // The surplus of 8 - 6 = 2 food is dropped, while the shield deficit of 4 - 5 = -1 below stays.
  EXPECT_EQ(pcity->food_net, 0);
  EXPECT_EQ(pcity->shield_net, -1);
  EXPECT_EQ(pcity->tax_sum, 0);
  EXPECT_EQ(pcity->science_sum, 0);
}

TEST_F(CityRefreshTest, OnlyAggressiveUnitsCauseUnhappiness)
{
  city *pcity = make_city(0, 2, 2);
  unit *defender = add_unit(0, U_WARRIORS, 8, 6);
  EXPECT_EQ(unit_is_aggressive(defender), 0); // attack 0
  unit_types[U_WARRIORS].attack = 1;
  unit_types[U_TRIREME].attack = 1;
  EXPECT_EQ(unit_is_aggressive(defender), 1);
  tile_add_specials(8, 6, S_FORTRESS);
  EXPECT_EQ(unit_is_aggressive(defender), 1); // 4 squares from the city
  // At (5, 5) the unit is 3 squares from the city, near enough for the fortress to make it
  // harmless. The boat on the same square gets no such shelter.
  unit *close = add_unit(0, U_WARRIORS, 5, 5);
  tile_add_specials(5, 5, S_FORTRESS);
  EXPECT_EQ(unit_is_aggressive(close), 0);
  unit *boat = add_unit(0, U_TRIREME, 5, 5);
  EXPECT_EQ(unit_is_aggressive(boat), 1);
  unit *home = add_unit(0, U_WARRIORS, 2, 2);
  EXPECT_EQ(unit_is_aggressive(home), 0);

  // Abroad, a unit makes a content citizen unhappy; a field unit away
  // from danger still costs one.
  unit_types[U_WARRIORS].uk_happy = 2;
  unit_types[U_PARATROOPERS].uk_happy = 2;
  unit_types[U_PARATROOPERS].flags |= flag_bit(F_FIELDUNIT);
  pcity->size = 3;
  city_workers_set(pcity, 3);
  unit *abroad = add_supported(pcity, U_WARRIORS, 8, 1);
  unit *field = add_supported(pcity, U_PARATROOPERS, 2, 2);
  city_recompute(pcity);
  // The unit abroad costs its full 2 and the field unit at home 1, together enough to turn all
  // three content citizens unhappy. The units placed with add_unit have no part in this.
  EXPECT_EQ(abroad->unhappiness, 2);
  EXPECT_EQ(field->unhappiness, 1);
  EXPECT_EQ(moods(pcity, 3), (std::vector<int>{0, 0, 3}));
}

TEST_F(CityRefreshTest, MartialLawAndFreeUpkeep)
{
  game.unhappysize = 2;
  city *pcity = make_city(0, 4, 4, 4);
  government &gov = test_governments[G_MONARCHY];
  // Up to three units impose martial law and each calms one citizen, so the fourth warrior has no
  // effect: of four unhappy citizens one remains.
  gov.martial_law_max = 3;
  gov.martial_law_per = 1;
  for (int i = 0; i < 4; i++) {
    add_unit(0, U_WARRIORS, 4, 4);
  }
  add_unit(0, U_SETTLERS, 4, 4); // not military
  city_recompute(pcity);
  EXPECT_EQ(moods(pcity, 3), (std::vector<int>{0, 4, 0})); // only two were unhappy
  game.unhappysize = 0;
  city_recompute(pcity);
  EXPECT_EQ(moods(pcity, 3), (std::vector<int>{0, 3, 1}));

  // The free shield upkeep covers the first unit; food and gold likewise.
  game.unhappysize = 4;
  unit_types[U_SETTLERS].uk_shield = 1;
  unit_types[U_SETTLERS].uk_food = 1;
  unit_types[U_SETTLERS].uk_gold = 2;
  gov.unit_free_shield = 1;
  // The first settler uses 2 of the 3 free gold, and the last one pays half of the second's cost.
  // Free food is not set, so both eat.
  gov.unit_free_gold = 3;
  unit *first = add_supported(pcity, U_SETTLERS, 4, 4);
  unit *second = add_supported(pcity, U_SETTLERS, 4, 4);
  city_recompute(pcity);
  EXPECT_EQ(first->upkeep, 0);
  EXPECT_EQ(second->upkeep, 1);
  EXPECT_EQ(pcity->shield_net, pcity->shield_output - 1);
  EXPECT_EQ(first->upkeep_food + second->upkeep_food, 2);
  EXPECT_EQ(pcity->food_net, pcity->food_output - 8 - 2);
  EXPECT_EQ(first->upkeep_gold, 0);
  EXPECT_EQ(second->upkeep_gold, 1);

  int free_shields = 3;
  int cost = 5;
  // Takes the smaller amount from both, returns what is left of the free units and leaves the
  // unpaid rest in the cost: 3 against 5 gives 0 and 2.
  EXPECT_EQ(reduce_by_common_minimum(&free_shields, &cost), 0);
  EXPECT_EQ(cost, 2);
  free_shields = 5;
  cost = 3;
  EXPECT_EQ(reduce_by_common_minimum(&free_shields, &cost), 2);
  EXPECT_EQ(cost, 0);
  free_shields = 0;
  cost = 3;
  EXPECT_EQ(reduce_by_common_minimum(&free_shields, &cost), 0);
  EXPECT_EQ(cost, 3);
}

TEST_F(CityRefreshTest, PollutionStartsAboveTwentyPoints)
{
  // Five shields a square, so size 3 reaches exactly 20, the most that does not pollute.
  tile_types[T_GRASSLAND].shield = 5;
  city *pcity = make_city(0, 4, 4, 3); // 20 shields
  city_recompute(pcity);
  EXPECT_EQ(pcity->pollution, 0);
  city_workers_set(pcity, 4);
  city_recompute(pcity);
  EXPECT_EQ(pcity->pollution, 5);
  pcity->improvements[B_POWER_RIVER] = 1;
  city_recompute(pcity); // 12 of 25
  EXPECT_EQ(pcity->pollution, 0);

  // Advances that make people pollute.
  advances[T_FEUDAL].flags = 1 << TF_POPULATION_POLLUTION_INC;
  advances[T_GUNPOWDER].flags = 1 << TF_POPULATION_POLLUTION_INC;
  know(0, T_FEUDAL);
  know(0, T_GUNPOWDER);
  pcity->size = 20;
  pcity->nelvis = 16;
  pcity->improvements[B_POWER_RIVER] = 0;
  city_recompute(pcity);
  // 25 shields, plus 20 citizens times 2 advances over 4, less the free 20, makes 15. The building
  // below removes only the citizens' 10.
  EXPECT_EQ(pcity->pollution, 25 + 20 * 2 / 4 - 20);
  pcity->improvements[B_NO_POP_POLLUTION] = 1;
  city_recompute(pcity);
  EXPECT_EQ(pcity->pollution, 5);
}

TEST_F(CityRefreshTest, CelebratesInItsSecondHappyRefresh)
{
  city *pcity = make_city(0, 4, 4, 3);
  rates(0, 0, 100, 0);
  EXPECT_EQ(city_recompute(pcity), 0);
  EXPECT_TRUE(city_is_happy_state(pcity));
  // The first refresh was happy but returned 0. The earlier happy turn is entered by hand here,
  // and only then does the refresh return 1.
  pcity->was_happy = 1;
  EXPECT_EQ(city_recompute(pcity), 1);
  player_cities_recompute_buffered(&game.players[0]);
  EXPECT_EQ(pcity->luxury_sum, 4);
}

}  // namespace
