/*
 * Runs the end of a player's turn on hand-built cities and checks the exact sizes, stocks, gold,
 * notices and events that come out. A typical test sets a city's fields just below a threshold,
 * calls turn() so that one turn's yield crosses it, then reads the city and the kept notices. A
 * few tests call a single step directly, where its return value matters or the rest of the turn
 * would disturb the numbers. The global game state, the rule tables and kept_notices are shared by
 * all phases of a test, so later phases clear the notices and table loops reset the case first.
 */
#include <gtest/gtest.h>

#include "city.h"
#include "city_turn_fixture.h"
#include "cityrefresh.h"
#include "cityturn.h"
#include "events.h"
#include "unit.h"

namespace {

using texts = std::vector<std::string>;

// Adds to the shared fixture a way to end one player's turn, set the tax rates and count worked
// squares. The helpers are static because they touch only the global game or the city they are
// given.
class CityTurnStepsTest : public CityTurnTest {
protected:
  // Ends the turn for all cities of this player, not just the one under test. A second city of the
  // same player therefore adds its own notices and gold, which is why unrelated cities in one test
  // often belong to different players.
  static void turn(int player_no)
  {
    player_cities_end_turn(&game.players[player_no]);
  }

  // The three rates are percentages, and callers pass values that sum to 100. Nothing is
  // recomputed here; the new rates show their effect when the turn is run.
  static void rates(int player_no, int tax, int luxury, int science)
  {
    player_economic &economic = game.players[player_no].economic;
    economic.tax = tax;
    economic.luxury = luxury;
    economic.science = science;
  }

  // Counts the centre square too. It is worked without using up a citizen, so a consistent city
  // has worked squares plus specialists equal to size + 1.
  static int worked_squares(const city *pcity)
  {
    int count = 0;
    for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
      for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
        count += city_square_is_worked(pcity, cx, cy);
      }
    }
    return count;
  }
};

TEST_F(CityTurnStepsTest, CitiesGrowWhenTheFoodBoxIsFull)
{
  city *plain = make_city(0, 2, 2, 1, "Plain");
  // A size 1 city has a box of (1 + 1) x 10 = 20. The centre and one worked square give 4 food,
  // the citizen eats 2, so 19 + 2 = 21 fills it. The odd 1 is not carried over: the stock restarts
  // at 0, or at half the next box with a granary.
  plain->food_stock = 19;
  city *granary = make_city(0, 7, 2, 1, "Stores");
  granary->food_stock = 19;
  granary->improvements[B_GRANARY] = 1;
  turn(0);
  EXPECT_EQ(plain->size, 2);
  EXPECT_EQ(plain->food_stock, 0);
  EXPECT_EQ(granary->size, 2);
  EXPECT_EQ(granary->food_stock, 15); // half the new box of 30
  EXPECT_EQ(worked_squares(plain) + plain->nelvis, plain->size + 1);
  EXPECT_EQ(event_of("Game: Plain grows to size 2."), E_CITY_GROWTH);

  // A celebrating city under a government with rapture growth grows every
  // turn and keeps its food.
  city *festive = make_city(1, 4, 5, 3, "Festive");
  rates(1, 0, 100, 0);
  // Celebration needs a second happy turn in a row, so the first one is pretended here and a
  // single turn() is enough.
  festive->was_happy = 1;
  festive->food_stock = 5;
  turn(1);
  EXPECT_EQ(festive->rapture, 1);
  EXPECT_EQ(festive->size, 4);
  // Four worked squares give 8 food and three citizens eat 6, so 5 + 2 = 7. Growth by rapture
  // leaves the food box untouched.
  EXPECT_EQ(festive->food_stock, 7);
  EXPECT_EQ(notices_to(1), (texts{"Game: We Love The King Day celebrated in Festive.",
                                  "Game: Festive grows to size 4."}));
  EXPECT_EQ(event_of("Game: We Love The King Day celebrated in Festive."), E_CITY_LOVE);
}

TEST_F(CityTurnStepsTest, AqueductAndSewerLimits)
{
  // Each row gives a city about to fill its box and what one turn makes of it. A blocked city
  // loses aqueductloss percent of its food: at size 8 the box is 90, and 90 - 18 = 72. A granary
  // halves the loss, giving 90 - 9 = 81. At size 12 it is 130 - 26 = 104.
  const struct {
    int size;
    bool aqueduct;
    bool granary;
    bool building_aqueduct;
    int size_after;
    int stock_after;
    const char *notice;
    int event;
  } cases[] = {
    {7, false, false, false, 8, 0, "Game: Town grows to size 8.", E_CITY_GROWTH},
    {8, false, false, false, 8, 72, "Game: Town needs Aqueduct to grow any further.",
     E_CITY_AQUEDUCT},
    {8, false, true, false, 8, 81, "Game: Town needs Aqueduct to grow any further.",
     E_CITY_AQUEDUCT},
    {8, false, false, true, 8, 72,
     "Game: Town needs Aqueduct (being built) to grow any further.", E_CITY_AQ_BUILDING},
    {8, true, false, false, 9, 0, "Game: Town grows to size 9.", E_CITY_GROWTH},
    {12, true, false, false, 12, 104, "Game: Town needs Sewer to grow any further.",
     E_CITY_AQUEDUCT},
  };
  for (const auto &c : cases) {
    // Every case puts its city on the same square, so the previous one has to be gone before
    // make_city. The rules are set after the reset so that it cannot put them back.
    case_reset();
    // Keeps even the size 12 city content. Entertainers forced by unrest would work no square, and
    // the surplus of 2 that the stocks rely on would be missing.
    game.unhappysize = 20;
    game.aqueductloss = 20;
    city *pcity = make_city(0, 4, 4, c.size);
    // Two short of the full box, exactly the surplus of one turn. Size 7 starts at 80 - 2 = 78 and
    // reaches 80, so the test also shows that an exactly full box is enough to grow.
    pcity->food_stock = static_cast<int>((c.size + 1) * game.foodbox) - 2;
    pcity->improvements[B_AQUEDUCT] = c.aqueduct;
    pcity->improvements[B_GRANARY] = c.granary;
    if (c.building_aqueduct) {
      building_set(pcity, B_AQUEDUCT);
    }
    turn(0);
    EXPECT_EQ(pcity->size, c.size_after) << c.notice;
    EXPECT_EQ(pcity->food_stock, c.stock_after) << c.notice;
    EXPECT_EQ(event_of(c.notice), c.event) << c.notice;
  }
}

// Starvation is settled in stages: a unit that eats food goes first, and a citizen only when no
// such unit is left. Each famine handles one loss per turn.
TEST_F(CityTurnStepsTest, FamineTakesAUnitFirstThenACitizen)
{
  city *pcity = make_city(0, 4, 4, 3);
  city_workers_set(pcity, 0);
  pcity->nelvis = 3; // the centre's 2 food for 3 citizens
  // Three citizens eat 6 and the settlers 1 against 2 food, a net of -5. The stock falls from 2 to
  // below zero, which costs the settlers and leaves the stock at 0, not negative.
  pcity->food_stock = 2;
  unit_types[U_SETTLERS].uk_food = 1;
  unit *settlers = add_supported(pcity, U_SETTLERS, 4, 4);
  // The id is copied beforehand because the turn removes the unit, and its pointer must not be
  // read afterwards.
  int settlers_id = settlers->id;
  turn(0);
  EXPECT_EQ(unit_lookup_id(settlers_id), nullptr);
  EXPECT_EQ(pcity->size, 3);
  EXPECT_EQ(pcity->food_stock, 0);
  EXPECT_EQ(event_of("Game: Famine feared in Town, Settlers lost!"), E_UNIT_LOST);

  kept_notices.clear();
  pcity->improvements[B_GRANARY] = 1;
  turn(0);
  EXPECT_EQ(pcity->size, 2);
  EXPECT_EQ(pcity->nelvis, 2);
  EXPECT_EQ(pcity->food_stock, 15); // half the box of size 2, from the old size
  EXPECT_EQ(event_of("Game: Famine feared in Town."), E_CITY_FAMINE);

  // A city of size 1 that starves is gone, and its turn ends.
  city *barren = make_city(1, 4, 1, 1, "Barren");
  tile_set_terrain(4, 1, T_DESERT);
  city_workers_set(barren, 0);
  barren->nelvis = 1;
  int barren_id = barren->id;
  // The return value 0 tells the caller that the city no longer exists. From then on only the
  // saved id may be used, as the lookup below does.
  EXPECT_EQ(city_end_of_turn(&game.players[1], barren), 0);
  EXPECT_EQ(city_lookup_id(barren_id), nullptr);
  EXPECT_EQ(city_list_count(&game.players[1].cities), 0);
}

TEST_F(CityTurnStepsTest, CompletedImprovementTakesTheNextWorklistEntry)
{
  city *pcity = make_city(0, 4, 4, 2);
  building_set(pcity, B_TEMPLE);
  // The centre and two worked squares give 3 shields, so 58 + 3 = 61 pays for the temple's 60 and
  // the 1 left over goes towards the next production.
  pcity->shield_stock = 58;
  // Buildings and units share one list of numbers: a plain number is a building, and units are
  // shifted by WORKLIST_UNIT_BASE. An entry taken into production leaves the list, so the warriors
  // move to the front.
  worklist_fill(pcity, {B_COLOSSEUM, WORKLIST_UNIT_BASE + U_WARRIORS});
  turn(0);
  EXPECT_TRUE(city_has_impr(pcity, B_TEMPLE));
  EXPECT_EQ(pcity->shield_stock, 1);
  EXPECT_EQ(pcity->turn_last_built, game.year);
  EXPECT_EQ(pcity->currently_building, B_COLOSSEUM);
  EXPECT_EQ(pcity->is_building_unit, 0);
  EXPECT_EQ(worklist_raw_first(pcity->worklist), WORKLIST_UNIT_BASE + U_WARRIORS);
  EXPECT_EQ(notices_to(0), (texts{"Game: Town has finished building Temple.",
                                  "Game: Town is building Building 9 from the worklist."}));
  EXPECT_EQ(event_of("Game: Town has finished building Temple."), E_IMP_BUILD);
  EXPECT_EQ(event_of("Game: Town is building Building 9 from the worklist."), E_WORKLIST);

  // Without a worklist the advisor takes the most wanted building: a
  // granary for the city's food surplus.
  city *idle = make_city(1, 4, 1, 2, "Idle");
  building_set(idle, B_TEMPLE);
  idle->shield_stock = 60;
  turn(1);
  EXPECT_EQ(idle->currently_building, B_GRANARY);
  EXPECT_EQ(notices_to(1), (texts{"Game: Idle has finished building Temple.",
                                  "Game: Idle is building Granary."}));
  EXPECT_EQ(event_of("Game: Idle is building Granary."), E_IMP_AUTO);
}

TEST_F(CityTurnStepsTest, CompletedUnitIsCreatedAtHomeAndTheWorklistMovesOn)
{
  city *pcity = make_city(0, 4, 4, 2);
  unit_build_set(pcity, U_WARRIORS);
  // 9 + 3 = 12 shields pay for warriors at 10 and leave 2. The list is empty once the settlers are
  // taken, which brings a notice of its own.
  pcity->shield_stock = 9;
  worklist_fill(pcity, {WORKLIST_UNIT_BASE + U_SETTLERS});
  turn(0);
  ASSERT_EQ(unit_list_count(&pcity->supported_units), 1);
  unit *built = unit_list_item_at(&pcity->supported_units, 0);
  EXPECT_EQ(built->type, U_WARRIORS);
  EXPECT_EQ(built->homecity, pcity->id);
  EXPECT_EQ(built->x, 4);
  EXPECT_EQ(unit_lookup_id(built->id), built);
  EXPECT_EQ(pcity->shield_stock, 2);
  EXPECT_EQ(pcity->currently_building, U_SETTLERS);
  EXPECT_EQ(notices_to(0), (texts{"Game: Town is finished building Warriors.",
                                  "Game: Town is building Settlers from the worklist.",
                                  "Game: Town's worklist is now empty."}));
  EXPECT_EQ(event_of("Game: Town is finished building Warriors."), E_UNIT_BUILD);

  // A unit that costs a citizen takes it.
  kept_notices.clear();
  // With the turn's 3 shields the stock covers the settlers. The city drops from size 2 to 1, and
  // its workers have to be reduced as well: the centre and one citizen make 2.
  pcity->shield_stock = 29;
  turn(0);
  EXPECT_EQ(pcity->size, 1);
  EXPECT_EQ(worked_squares(pcity) + pcity->nelvis, 2);
  EXPECT_EQ(unit_list_count(&pcity->supported_units), 2);

  // Production follows the units that make the current one obsolete.
  kept_notices.clear();
  unit_build_set(pcity, U_WARRIORS);
  know(0, T_FEUDAL);
  turn(0);
  EXPECT_EQ(pcity->currently_building, U_PIKEMEN);
  EXPECT_EQ(event_of("Game: Production of Warriors is upgraded to Pikemen in Town."),
            E_UNIT_UPGRADED);
}

// One call walks the list until it finds something that can be built. Entries whose tech is still
// missing are skipped but kept, entries that can't be built at all are removed, and outdated ones
// are replaced by their successor before being tried.
TEST_F(CityTurnStepsTest, WorklistEntriesAreTakenPostponedUpgradedOrPurged)
{
  city *pcity = make_city(0, 4, 4, 2);
  player *owner = &game.players[0];
  pcity->improvements[B_TEMPLE] = 1;
  impr_types[B_COLOSSEUM].tech_req = T_GUNPOWDER;
  know(0, T_FEUDAL);
  // In order: the colosseum lacks its tech and stays, the temple already stands and goes, the
  // musketeers lack their tech and stay, the gone unit goes, and the warriors are taken as
  // pikemen. What remains is the two postponed entries in their old order.
  worklist_fill(pcity, {B_COLOSSEUM, B_TEMPLE, WORKLIST_UNIT_BASE + U_MUSKETEERS,
                        WORKLIST_UNIT_BASE + U_GONE, WORKLIST_UNIT_BASE + U_WARRIORS});
  EXPECT_EQ(city_worklist_next(owner, pcity), 1);
  EXPECT_EQ(notices_to(0),
            (texts{
                "Game: Town can't build Building 9 from the worklist; tech not yet available.  "
                "Postponing...",
                "Game: Town can't build Temple from the worklist.  Purging...",
                "Game: Town can't build Musketeers from the worklist; tech not yet available.  "
                "Postponing...",
                "Game: Town can't build Gone from the worklist.  Purging...",
                "Game: Production of Warriors is upgraded to Pikemen in Town.",
                "Game: Town is building Pikemen from the worklist.",
            }));
  EXPECT_EQ(event_of("Game: Town can't build Gone from the worklist.  Purging..."),
            E_CITY_CANTBUILD);
  // The same text carries E_UNIT_UPGRADED when the current production is upgraded at the end of a
  // turn. Here the upgrade happens to a worklist entry, so the event differs.
  EXPECT_EQ(event_of("Game: Production of Warriors is upgraded to Pikemen in Town."),
            E_WORKLIST);
  EXPECT_EQ(pcity->currently_building, U_PIKEMEN);
  EXPECT_EQ(pcity->is_building_unit, 1);
  EXPECT_EQ(worklist_raw_at(pcity->worklist, 0), B_COLOSSEUM);
  EXPECT_EQ(worklist_raw_at(pcity->worklist, 1), WORKLIST_UNIT_BASE + U_MUSKETEERS);
  EXPECT_EQ(worklist_raw_at(pcity->worklist, 2), WORKLIST_END);

  // The veteran buildings step up their family.
  kept_notices.clear();
  impr_types[B_VETERAN_LAND].obsolete_by = T_FEUDAL;
  worklist_fill(pcity, {B_VETERAN_LAND});
  EXPECT_EQ(city_worklist_next(owner, pcity), 1);
  EXPECT_EQ(pcity->currently_building, B_VETERAN_LAND_3);
  EXPECT_EQ(notices_to(0), (texts{"Game: Production of Building 3 is upgraded to Building 5 in "
                                  "Town.",
                                  "Game: Town is building Building 5 from the worklist.",
                                  "Game: Town's worklist is now empty."}));

  // Nothing to take leaves the production alone.
  kept_notices.clear();
  // The colosseum still lacks its tech, so a list with only postponed entries returns 0 just as
  // the empty list below does.
  worklist_fill(pcity, {B_COLOSSEUM});
  EXPECT_EQ(city_worklist_next(owner, pcity), 0);
  EXPECT_EQ(pcity->currently_building, B_VETERAN_LAND_3);
  worklist_set_empty(pcity->worklist);
  EXPECT_EQ(city_worklist_next(owner, pcity), 0);
}

TEST_F(CityTurnStepsTest, ShieldDeficitDisbandsUnitsOneAtATime)
{
  city *pcity = make_city(0, 4, 4, 1); // 2 shields
  unit_types[U_WARRIORS].uk_shield = 1;
  // Four warriors cost 4 shields against 2 produced. Disbanding stops as soon as the net is 0, so
  // two go, and two warriors and the settlers remain. The settlers survive because losing them
  // would save no shields.
  for (int i = 0; i < 4; i++) {
    add_supported(pcity, U_WARRIORS, 8, 1);
  }
  add_supported(pcity, U_SETTLERS, 8, 1); // costs no shields
  turn(0);
  EXPECT_EQ(unit_list_count(&pcity->supported_units), 3);
  EXPECT_EQ(pcity->shield_net, 0);
  EXPECT_EQ(notices_to(0), (texts{"Game: Town can't upkeep Warriors, unit disbanded.",
                                  "Game: Town can't upkeep Warriors, unit disbanded."}));
  EXPECT_EQ(event_of("Game: Town can't upkeep Warriors, unit disbanded."), E_UNIT_LOST);
}

TEST_F(CityTurnStepsTest, BuildingUpkeep)
{
  // Player 0 pays one building and must sell the other.
  city *poor = make_city(0, 2, 2, 1, "Poor");
  // With everything in science no tax comes in, so the gold at the end shows upkeep and sales
  // alone: 1 - 1 for the colosseum, then 60 from the temple sold.
  rates(0, 0, 0, 100);
  game.players[0].economic.gold = 1;
  poor->improvements[B_COLOSSEUM] = 1;
  poor->improvements[B_TEMPLE] = 1;
  // Player 1 pays nothing under anarchy.
  city *lawless = make_city(1, 7, 2, 1, "Lawless");
  game.players[1].government = G_ANARCHY;
  game.players[1].economic.gold = 0;
  lawless->improvements[B_TEMPLE] = 1;
  // Player 2 gets something back from an obsolete wonder.
  city *old = make_city(2, 4, 6, 1, "Old");
  rates(2, 0, 0, 100);
  game.players[2].economic.gold = 0;
  old->improvements[B_WONDER_HAPPY] = 1;
  game.wonder_city_ids[B_WONDER_HAPPY] = old->id;
  impr_types[B_WONDER_HAPPY].upkeep = 1;
  impr_types[B_WONDER_HAPPY].obsolete_by = T_RAIL;
  // The wonder counts as obsolete through the number of players holding the tech, without player 2
  // being given it. Player 2 then gains 3 gold instead of paying the upkeep of 1.
  game.tech_holder_counts[T_RAIL] = 1;
  for (int p = 0; p < 3; p++) {
    turn(p);
  }
  EXPECT_TRUE(city_has_impr(poor, B_COLOSSEUM));
  EXPECT_FALSE(city_has_impr(poor, B_TEMPLE));
  EXPECT_EQ(game.players[0].economic.gold, 60);
  EXPECT_EQ(event_of("Game: Can't afford to maintain Temple in Poor, building sold!"),
            E_IMP_AUCTIONED);
  EXPECT_TRUE(city_has_impr(lawless, B_TEMPLE));
  EXPECT_EQ(game.players[1].economic.gold, 0);
  EXPECT_EQ(game.players[2].economic.gold, 3);
}

TEST_F(CityTurnStepsTest, LowFundsWarning)
{
  // From 140 gold, an upkeep of 40 leaves 100 and no warning, while 50 leaves 90 and brings one.
  // prev_gold has to hold the amount from before the upkeep is paid.
  const struct {
    int upkeep;
    bool warned;
  } cases[] = {{40, false}, {50, true}};
  for (const auto &c : cases) {
    case_reset();
    city *pcity = make_city(0, 4, 4, 1);
    rates(0, 0, 0, 100);
    game.players[0].economic.gold = 140;
    pcity->improvements[B_TEMPLE] = 1;
    impr_types[B_TEMPLE].upkeep = c.upkeep;
    turn(0);
    EXPECT_EQ(game.players[0].ai.prev_gold, 140);
    EXPECT_EQ(game.players[0].economic.gold, 140 - c.upkeep);
    bool warned = false;
    for (const kept_notice &notice : kept_notices) {
      // Compares the whole notice, so its event and its other fields must match as well as the
      // text.
      if (notice == kept_notice{0, 0, 0, E_LOW_ON_FUNDS, "Game: WARNING, we're LOW on FUNDS sire."}) {
        warned = true;
      }
    }
    EXPECT_EQ(warned, c.warned) << c.upkeep;
  }
}

TEST_F(CityTurnStepsTest, DisorderCountsItsTurnsAndMayTopple)
{
  game.unhappysize = 0;
  city *pcity = make_city(0, 4, 4, 3);
  // The flag constant is a bit number, hence the shift. With this bit set, the government survives
  // two turns of disorder and falls in the third.
  test_governments[G_MONARCHY].flags |= 1 << G_REVOLUTION_WHEN_UNHAPPY;
  turn(0);
  turn(0);
  EXPECT_EQ(pcity->anarchy, 2);
  EXPECT_EQ(game.players[0].government, G_MONARCHY);
  turn(0);
  EXPECT_EQ(pcity->anarchy, 3);
  EXPECT_EQ(game.players[0].government, G_ANARCHY);
  // The length of the anarchy varies from run to run, so only its range of 1 to 5 turns is
  // checked.
  EXPECT_GE(game.players[0].revolution, 1);
  EXPECT_LE(game.players[0].revolution, 5);
  game.unhappysize = 4;
  turn(0);
  EXPECT_EQ(pcity->anarchy, 0);
  // The notices were not cleared between the four turns, so this list also fixes their order: the
  // disorder is reported before the government falls, and the restored order comes last.
  EXPECT_EQ(notices_to(0),
            (texts{"Game: Civil disorder in Town.", "Game: CIVIL DISORDER CONTINUES in Town.",
                   "Game: CIVIL DISORDER CONTINUES in Town.",
                   "Game: The people have overthrown your Monarchy, your country is in turmoil.",
                   "Game: The Ardani have incited a revolt!", "Game: Order restored in Town."}));
  EXPECT_EQ(event_of("Game: Civil disorder in Town."), E_CITY_DISORDER);
  EXPECT_EQ(event_of("Game: Order restored in Town."), E_CITY_NORMAL);
  EXPECT_EQ(event_of("Game: The people have overthrown your Monarchy, your country is in "
                     "turmoil."),
            E_ANARCHY);
}

TEST_F(CityTurnStepsTest, CelebrationStartsInTheSecondHappyTurnAndEnds)
{
  // Growth would change the size between turns and add notices to the exact list checked at the
  // end.
  test_governments[G_MONARCHY].flags = 0; // no growth by rapture
  city *pcity = make_city(0, 4, 4, 3);
  rates(0, 0, 100, 0);
  turn(0);
  EXPECT_EQ(pcity->was_happy, 1);
  EXPECT_EQ(pcity->rapture, 0);
  turn(0);
  EXPECT_EQ(pcity->rapture, 1);
  // The third happy turn raises the counter but sends no notice. Only the start and the end of a
  // celebration are announced.
  turn(0);
  EXPECT_EQ(pcity->rapture, 2);
  rates(0, 100, 0, 0);
  turn(0);
  EXPECT_EQ(pcity->rapture, 0);
  EXPECT_EQ(pcity->was_happy, 0);
  EXPECT_EQ(notices_to(0), (texts{"Game: We Love The King Day celebrated in Town.",
                                  "Game: We Love The King Day canceled in Town."}));
  EXPECT_EQ(event_of("Game: We Love The King Day canceled in Town."), E_CITY_NORMAL);
}

TEST_F(CityTurnStepsTest, UnitsThatCostACitizenAtSizeOne)
{
  city *pcity = make_city(0, 4, 4, 1);
  unit_build_set(pcity, U_SETTLERS);
  pcity->shield_stock = 30;
  turn(0);
  // Nothing is spent on the refused settlers: 30 + 2 = 32 stays in stock, and the attempt is
  // repeated with a notice each turn.
  EXPECT_EQ(pcity->shield_stock, 32);
  turn(0);
  EXPECT_EQ(notices_to(0), (texts{"Game: Town can't build Settlers yet.",
                                  "Game: Town can't build Settlers yet."}));
  EXPECT_EQ(event_of("Game: Town can't build Settlers yet."), E_CITY_CANTBUILD);

  kept_notices.clear();
  // The option lets a city of size 1 dissolve into the unit, but not while it is the player's only
  // city. The second city made further down is what lifts this bar.
  pcity->city_options |= CITYO_DISBAND;
  turn(0);
  EXPECT_EQ(notices_to(0),
            (texts{"Game: Town can't build Settlers yet, and we can't disband our only city."}));
  ASSERT_EQ(city_list_count(&game.players[0].cities), 1);

  kept_notices.clear();
  city *other = make_city(0, 8, 1, 1, "Other");
  add_supported(pcity, U_WARRIORS, 4, 4);
  int id = pcity->id;
  // Called directly to see the return value: 0 means that the city is gone, so pcity must not be
  // used after this line.
  EXPECT_EQ(city_production_step(&game.players[0], pcity), 0);
  EXPECT_EQ(city_lookup_id(id), nullptr);
  EXPECT_EQ(event_of("Game: Town is disbanded into Settlers."), E_UNIT_BUILD);
  // The new unit and the city's own units now belong to the other city.
  ASSERT_EQ(unit_list_count(&other->supported_units), 2);
  const unit *settlers = nullptr;
  for (const unit *punit : genlist_items<unit>(&other->supported_units)) {
    settlers = punit->type == U_SETTLERS ? punit : settlers;
  }
  ASSERT_NE(settlers, nullptr);
  // The settlers stand where the disbanded city was, although their home is now the other city.
  EXPECT_EQ(settlers->x, 4);
  EXPECT_EQ(settlers->homecity, other->id);
}

TEST_F(CityTurnStepsTest, WondersAndSpacePartsAreAnnounced)
{
  city *pcity = make_city(0, 4, 4, 1);
  building_set(pcity, B_WONDER_HAPPY);
  pcity->shield_stock = 199;
  turn(0);
  EXPECT_EQ(game.wonder_city_ids[B_WONDER_HAPPY], pcity->id);
  const char *finished = "Game: The Ardani have finished building Building 48(B) in Town.";
  for (int p = 0; p < 3; p++) {
    // The announcement goes to all three players and comes ahead of the owner's own message, which
    // is therefore at index 1 for player 0.
    EXPECT_EQ(notices_to(p).front(), finished) << p;
  }
  EXPECT_EQ(event_of(finished), E_WONDER_BUILD);
  EXPECT_EQ(notices_to(0).at(1), "Game: Town has finished building Building 48.");

  // A space part keeps the production and the worklist.
  kept_notices.clear();
  game.spacerace = 1;
  game.wonder_city_ids[B_WONDER_SPACE] = 999;
  building_set(pcity, B_SPACE_STRUCTURAL);
  worklist_fill(pcity, {B_COLOSSEUM});
  // 118 + 2 = 120 shields pay for the first part, and what is left must pay for the second one a
  // turn later. Only the first part starts the spaceship, so the other players are told once.
  pcity->shield_stock = 118;
  turn(0);
  turn(0);
  EXPECT_EQ(game.players[0].spaceship.structurals, 2);
  EXPECT_EQ(game.players[0].spaceship.state, SSHIP_STARTED);
  EXPECT_EQ(pcity->currently_building, B_SPACE_STRUCTURAL);
  EXPECT_EQ(worklist_raw_first(pcity->worklist), B_COLOSSEUM);
  EXPECT_EQ(notices_to(1), (texts{"Game: The Ardani have started building a spaceship!"}));
  EXPECT_EQ(event_of("Game: The Ardani have started building a spaceship!"), E_SPACESHIP);
}

TEST_F(CityTurnStepsTest, CapitalAndCoinage)
{
  city *old_capital = make_city(0, 2, 2, 1, "Old");
  old_capital->improvements[B_CAPITAL] = 1;
  city *pcity = make_city(0, 7, 5, 1, "New");
  building_set(pcity, B_CAPITAL);
  pcity->shield_stock = 60;
  turn(0);
  EXPECT_TRUE(city_has_impr(pcity, B_CAPITAL));
  // A player has one capital at a time: finishing the new one takes the building from the old
  // city, and the cached capital has to follow.
  EXPECT_FALSE(city_has_impr(old_capital, B_CAPITAL));
  EXPECT_EQ(capital_cache_lookup(&game.players[0]), pcity);

  building_set(pcity, B_COINAGE);
  pcity->shield_stock = 5;
  rates(0, 0, 0, 100);
  int gold = game.players[0].economic.gold;
  turn(0);
  // Coinage empties the stock. The gold rises only by the turn's 2 shields, and the 5 already
  // stocked bring none.
  EXPECT_EQ(pcity->shield_stock, 0);
  EXPECT_EQ(game.players[0].economic.gold, gold + 2 - 1); // shields in, upkeep of the capital out
}

TEST_F(CityTurnStepsTest, PollutionFallsOnALandSquare)
{
  city *pcity = make_city(0, 4, 4, 1);
  pcity->pollution = 0;
  city_pollution_step(pcity);
  EXPECT_TRUE(kept_notices.empty());
  pcity->pollution = 99;
  city_pollution_step(pcity);
  ASSERT_EQ(kept_notices.size(), 1u);
  // The polluted square is picked at random, so the test checks the notice's own position: it must
  // carry the pollution and lie within 2 squares of the city.
  const kept_notice &notice = kept_notices[0];
  EXPECT_EQ(notice.text, "Game: Pollution near Town.");
  EXPECT_EQ(notice.event, E_POLLUTION);
  EXPECT_TRUE(tile_specials_at(notice.x, notice.y) & S_POLLUTION);
  EXPECT_LE(map_step_dist(notice.x, notice.y, 4, 4), 2);

  // With every square polluted or ocean, the search gives up.
  kept_notices.clear();
  // Covers the whole 5 x 5 block around (4, 4). The search must then end without a notice rather
  // than go on looking for a free square.
  for (int y = 2; y <= 6; y++) {
    for (int x = 2; x <= 6; x++) {
      tile_add_specials(x, y, S_POLLUTION);
    }
  }
  city_pollution_step(pcity);
  EXPECT_TRUE(kept_notices.empty());
}

TEST_F(CityTurnStepsTest, IncitePrice)
{
  city *pcity = make_city(0, 4, 4, 2);
  game.players[0].economic.gold = 1000;
  // The division comes first and drops the remainder, so the order matters: 2000 / 35 = 57, times
  // size 2 is 114, halved to 57 while no unit stands in the city.
  EXPECT_EQ(city_incite_price(pcity), 2000 / 35 * 2 / 2); // no capital, no unit
  add_unit(0, U_WARRIORS, 4, 4);
  EXPECT_EQ(city_incite_price(pcity), 2000 / 35 * 2);
  city *capital = make_city(0, 4, 1, 1, "Capital");
  capital->improvements[B_CAPITAL] = 1;
  // A capital has a flat price that depends on neither gold nor size.
  EXPECT_EQ(city_incite_price(capital), 1000000);
  // With a capital 3 squares away the divisor drops from 35 to 6: 2000 / 6 = 333, times 2 is 666.
  // The courthouse lowers it to 4, which gives 1000, so a better tied city costs more.
  EXPECT_EQ(city_incite_price(pcity), 2000 / 6 * 2);
  pcity->improvements[B_COURTHOUSE] = 1;
  EXPECT_EQ(city_incite_price(pcity), 2000 / 4 * 2);
  // A negative fixed distance must not bring the divisor to zero or below. It stops at 1, and the
  // price is the full 2000 x 2 = 4000.
  test_governments[G_MONARCHY].corruption_fixed_distance = -5;
  EXPECT_EQ(city_incite_price(pcity), 2000 * 2);
}

TEST_F(CityTurnStepsTest, GrowthAdviceAndObsoleteBuildings)
{
  city *pcity = make_city(0, 4, 4, 1);
  // The advice reads the stored surplus, so the test sets food_net and shield_net by hand instead
  // of running a turn.
  pcity->food_net = 2;
  pcity->food_stock = 19;
  city_growth_advice(pcity);
  pcity->food_stock = 14;
  building_set(pcity, B_GRANARY);
  pcity->shield_net = 3;
  pcity->shield_stock = 50; // 3 turns to build, 2 to grow
  city_growth_advice(pcity);
  // Without a food surplus the city never fills its box, so the third call must add no notice to
  // the two expected below.
  pcity->food_net = 0;
  city_growth_advice(pcity);
  EXPECT_EQ(notices_to(0),
            (texts{"Game: Town may soon grow to size 2.",
                   "Game: Suggest throttling growth in Town to use Granary (being built) more "
                   "effectively."}));
  EXPECT_EQ(event_of("Game: Town may soon grow to size 2."), E_CITY_MAY_SOON_GROW);

  kept_notices.clear();
  pcity->improvements[B_TEMPLE] = 1;
  pcity->improvements[B_WONDER_HAPPY] = 1;
  impr_types[B_TEMPLE].obsolete_by = T_RAIL;
  impr_types[B_WONDER_HAPPY].obsolete_by = T_RAIL;
  know(0, T_RAIL);
  int gold = game.players[0].economic.gold;
  // Sells the obsolete temple for 60 gold but leaves the wonder standing, although the same tech
  // makes both obsolete.
  player_sell_outdated(&game.players[0]);
  EXPECT_FALSE(city_has_impr(pcity, B_TEMPLE));
  EXPECT_TRUE(city_has_impr(pcity, B_WONDER_HAPPY));
  EXPECT_EQ(game.players[0].economic.gold, gold + 60);
  EXPECT_EQ(notices_to(0), (texts{"Game: Town is selling Temple (obsolete) for 60."}));
  EXPECT_EQ(event_of("Game: Town is selling Temple (obsolete) for 60."), E_IMP_SOLD);
}

TEST_F(CityTurnStepsTest, ProductionRememberedAtTurnStartRestoresTheStock)
{
  game.year = -3000;
  city *pcity = make_city(0, 4, 4, 1);
  building_set(pcity, B_TEMPLE);
  pcity->shield_stock = 40;
  // Stores the production and its stock as they are at the start of the turn. Later changes are
  // judged against this record, not against whatever was chosen in between.
  player_cities_remember_production(&game.players[0]);
  EXPECT_EQ(pcity->changed_from_id, B_TEMPLE);
  EXPECT_EQ(pcity->before_change_shields, 40);
  // Switching from a building to a unit costs half the stock, 40 to 20. Going on to another
  // building brings back the full 40, because the remembered production was a building too.
  EXPECT_EQ(city_stock_after_change(pcity, U_WARRIORS, true, true), 20);
  unit_build_set(pcity, U_WARRIORS);
  EXPECT_EQ(city_stock_after_change(pcity, B_COLOSSEUM, false, true), 40);
}

}  // namespace
