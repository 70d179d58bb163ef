// The handlers of a client's unit orders in a running game on the city
// rules' small map: Ann (player 0) gives the orders, Bo (player 1) is at
// war with her, Cy (player 2) her ally. Ann's city Home stands at (1, 1),
// Bo's city Far at (8, 6), Cy's city Ally at (4, 1); everybody knows every
// square.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aisteps.h"
#include "handcheck.h"
#include "packets.h"
#include "packets_request.h"
#include "packets_world.h"
#include "rand_script.h"
#include "running_game_fixture.h"
#include "unithand.h"
#include "unitmove.h"
#include "unittools.h"
#include "unitturn.h"

namespace {

using texts = std::vector<std::string>;

// Indexes into game.players. The same numbers name the owner in spawn and make_city, the two sides
// in diplstate_both, and whose output take and notices_to return.
enum { ANN, BO, CY };

// Gives the tests three cities and helpers that spawn units and fill packets. Most tests call a
// handler directly with a packet built here, then look at the unit, the city, the notices and the
// output held for a player.
class UnitRequestTest : public RunningGameTest {
public:
  // Assigned in world_rules_set, so null before it has run. Tests take city ids and squares from
  // these pointers instead of repeating the numbers.
  city *home = nullptr;
  city *far = nullptr;
  city *ally = nullptr;

  void world_rules_set() override
  {
    map_known_to(~0u);
    diplstate_both(ANN, BO, DS_WAR);
    diplstate_both(ANN, CY, DS_ALLIANCE);
    home = make_city(ANN, 1, 1, 3, "Home");
    far = make_city(BO, 8, 6, 3, "Far");
    ally = make_city(CY, 4, 1, 3, "Ally");
  }

  void TearDown() override
  {
    // ai_steps is global and the exploring test puts its own function into it. Without the reset
    // that function would still be there for the next test in the same process.
    ai_steps_reset();
    RunningGameTest::TearDown();
  }

  // Tests that depend on support or trade pass a real city id as homecity; the others leave it 0.
  static unit *spawn(int owner, int type, int x, int y, int homecity = 0)
  {
    return unit_spawn(&game.players[owner], x, y, type, false, homecity, -1);
  }

  // Braces set the fields not filled here to zero. The packet holds the unit's id, not the unit,
  // so a request for another unit needs a new packet.
  static unit_request_packet request(const unit *punit, int city_id = 0, int x = 0, int y = 0)
  {
    unit_request_packet packet{};
    packet.unit_id = punit->id;
    packet.city_id = city_id;
    packet.x = x;
    packet.y = y;
    return packet;
  }

  // Reports the square the unit stands on, so by itself the packet asks for no move. A test that
  // wants a move, or a square off the map, changes x afterwards.
  static unit_info_packet info_of(const unit *punit, int activity, int target = 0, int select = 0)
  {
    unit_info_packet packet{};
    packet.id = punit->id;
    packet.x = punit->x;
    packet.y = punit->y;
    packet.activity = activity;
    packet.activity_target = target;
    packet.select_it = select;
    return packet;
  }

  static player *ann() { return &game.players[ANN]; }

  // Taking a player's output empties it. Called just before a handler, this drops what spawning
  // has sent, so a later take shows the handler's own output.
  void take_all()
  {
    for (int i = 0; i < game.nplayers; i++) {
      take(i);
    }
  }
};

TEST_F(UnitRequestTest, UnitInfoChangesTheActivityOnlyWhenItAsksForSomething)
{
  const struct {
    int activity;
    int select;
    int automated;
    int activity_after;
    // Whether Ann is sent the unit again. An idle packet for an idle unit leads to that just when
    // it selects the unit or ends its automation.
    bool sent;
  } cases[] = {
    {ACTIVITY_IDLE, 0, 0, ACTIVITY_IDLE, false},       // what the client shows: nothing
    {ACTIVITY_IDLE, 1, 0, ACTIVITY_IDLE, true},        // selected again
    {ACTIVITY_IDLE, 0, 1, ACTIVITY_IDLE, true},        // taken back from automation
    {ACTIVITY_SENTRY, 0, 0, ACTIVITY_SENTRY, true},
    {ACTIVITY_FORTIFYING, 0, 0, ACTIVITY_FORTIFYING, true},
    {ACTIVITY_MINE, 0, 0, ACTIVITY_IDLE, false},       // warriors dig no mines
  };
  for (const auto &c : cases) {
    // A fresh world for each case, so that no activity or automation of the case before is left
    // over.
    world_renew();
    unit *warriors = spawn(ANN, U_WARRIORS, 5, 5);
    warriors->ai.control = c.automated;
    take_all();
    unit_info_packet packet = info_of(warriors, c.activity, 0, c.select);
    handle_unit_info(ann(), &packet);
    EXPECT_EQ(warriors->activity, c.activity_after) << c.activity;
    // Holds for the refused mine order and the plain idle packet too: whatever the packet asks,
    // the unit ends under its player's control.
    EXPECT_EQ(warriors->ai.control, 0) << c.activity;
    held_output::sent_log sent = take(ANN);
    EXPECT_EQ(sent.count("unit " + std::to_string(warriors->id)) > 0, c.sent) << c.activity;
    if (c.sent) {
      // The last copy sent must carry the select flag of the request, 1 in the second case and 0
      // in the others.
      EXPECT_EQ(sent.units.back().select_it, c.select);
    }
  }
}

TEST_F(UnitRequestTest, UnitInfoAtAnotherSquareIsOneMove)
{
  unit *warriors = spawn(ANN, U_WARRIORS, 5, 5);
  // Starts automated, so that the check after the move shows that moving by hand ends automation
  // as well.
  warriors->ai.control = 1;
  unit_info_packet packet = info_of(warriors, ACTIVITY_IDLE);
  packet.x = 6;
  handle_unit_info(ann(), &packet);
  EXPECT_EQ(warriors->x, 6);
  EXPECT_EQ(warriors->ai.control, 0);
  // Two squares away is no move.
  packet.x = 8;
  // The unit is now at x 6, so 8 is two columns away and the packet leaves it where it is.
  handle_unit_info(ann(), &packet);
  EXPECT_EQ(warriors->x, 6);
}

TEST_F(UnitRequestTest, ExploringStartsAtOnceAndGoesOnWhileTheExplorerFindsMore)
{
  // Static, because the lambda has no captures and could not use an ordinary local. It keeps its
  // value if the test is repeated in one process, hence the separate reset to 0.
  static int steps;
  steps = 0;
  ai_steps.unit_explore_step = [](player *, unit *punit) {
    steps++;
    punit->activity = ACTIVITY_IDLE;  // the explorer leaves the unit idle
    return 1;
  };
  unit *warriors = spawn(ANN, U_WARRIORS, 5, 5);
  unit_request_activity(warriors, ACTIVITY_EXPLORE);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(warriors->activity, ACTIVITY_EXPLORE);
  // Without moves the explorer waits for the next turn.
  warriors->moves_left = 0;
  // Back to idle first, so that the next order starts exploring anew. The count staying at 1 then
  // shows that a unit without moves takes no step.
  unit_request_activity(warriors, ACTIVITY_IDLE);
  unit_request_activity(warriors, ACTIVITY_EXPLORE);
  EXPECT_EQ(steps, 1);
}

TEST_F(UnitRequestTest, EndingAPillageFreesThoseWhoPillageItsPrerequisite)
{
  game.pillage_select = 1;
  tile_add_specials(5, 5, S_ROAD | S_RAILROAD);
  unit *rail = spawn(ANN, U_WARRIORS, 5, 5);
  unit *road = spawn(ANN, U_WARRIORS, 5, 5);
  // The railroad lies on the road, so its pillage is ordered first and the road's second.
  unit_request_activity_targeted(rail, ACTIVITY_PILLAGE, S_RAILROAD, false);
  unit_request_activity_targeted(road, ACTIVITY_PILLAGE, S_ROAD, false);
  // If the road order had been refused, the unit would be idle already and the last check would
  // pass without proving anything.
  ASSERT_EQ(road->activity, ACTIVITY_PILLAGE);
  unit_request_activity(rail, ACTIVITY_IDLE);
  EXPECT_EQ(road->activity, ACTIVITY_IDLE);
}

TEST_F(UnitRequestTest, DisbandingInAnyCityAddsHalfTheCost)
{
  // Ann's own city and her ally's gain the same 15 shields. At (6, 3) there is no city: the unit
  // still disappears, and nothing is credited.
  const struct {
    city *where;
    int stock_added;
  } cases[] = {{home, 15}, {ally, 15}, {nullptr, 0}};
  for (const auto &c : cases) {
    int x = c.where ? c.where->x : 6;
    int y = c.where ? c.where->y : 3;
    int stock = c.where ? c.where->shield_stock : 0;
    unit *settlers = spawn(ANN, U_SETTLERS, x, y);
    // Kept apart because the unit is gone after the handler, and its pointer must not be read
    // then.
    int id = settlers->id;
    unit_request_packet packet = request(settlers);
    handle_unit_disband(ann(), &packet);
    EXPECT_EQ(unit_lookup_id(id), nullptr);
    if (c.where) {
      EXPECT_EQ(c.where->shield_stock, stock + c.stock_added) << c.where->name;
    }
  }
}

TEST_F(UnitRequestTest, ANewHomeCitySupportsTheUnitAndTheOldOneLetsGo)
{
  city *second = make_city(ANN, 1, 5, 2, "Second");
  unit *warriors = spawn(ANN, U_WARRIORS, 1, 5, home->id);
  // Makes sure that Home supports the unit at the start; otherwise the 0 expected later would hold
  // without any change of home.
  ASSERT_EQ(unit_list_count(&home->supported_units), 1);
  unit_request_packet packet = request(warriors, second->id);
  handle_unit_change_homecity(ann(), &packet);
  EXPECT_EQ(warriors->homecity, second->id);
  EXPECT_EQ(unit_list_count(&home->supported_units), 0);
  // Both sides must agree: the unit names its home by id, and that city's list holds the unit.
  EXPECT_EQ(unit_list_item_at(&second->supported_units, 0), warriors);
  // The same home again keeps the unit in its list once.
  handle_unit_change_homecity(ann(), &packet);
  EXPECT_EQ(unit_list_count(&second->supported_units), 1);
  // Another player's city is no home.
  packet.city_id = ally->id;
  handle_unit_change_homecity(ann(), &packet);
  EXPECT_EQ(warriors->homecity, second->id);
}

TEST_F(UnitRequestTest, ACaravanOpensATradeRouteOrIsToldWhyNot)
{
  unit *caravan = spawn(ANN, U_CARAVAN, 8, 5, home->id);
  int gold = ann()->economic.gold;
  int id = caravan->id;
  // The caravan stands at (8, 5), next to Far at (8, 6). A result of 1 means the route was made,
  // and the caravan is used up by it.
  ASSERT_EQ(handle_unit_establish_trade(ann(), caravan->id, far->id), 1);
  EXPECT_EQ(unit_lookup_id(id), nullptr);
  EXPECT_EQ(home->traderoute[0], far->id);
  // Taken from the change in Ann's gold, so the test ties the notice to the sum really paid
  // without fixing the formula for it.
  int revenue = ann()->economic.gold - gold;
  std::string arrival = "Game: Your Caravan from Home has arrived in Far, and revenues amount to "
                        + std::to_string(revenue) + " in gold and research.";
  EXPECT_EQ(notices_to(ANN), texts{arrival});
  EXPECT_EQ(kept_notices.front().x, far->x);

  const struct {
    int routes_of_far;  // besides the one to Home, when already there
    bool existing;
    texts told;
  } refusals[] = {
    {0, true, {"Game: Sorry, your Caravan cannot establish a trade route here!",
               "      A traderoute already exists between Home and Far!"}},
    {4, false, {"Game: Sorry, your Caravan cannot establish a trade route here!",
                "      The city of Far already has 4 trade routes!"}},
  };
  for (const auto &c : refusals) {
    // Both cities are cleared, since the successful trade above, or the case before, has left
    // entries in them.
    for (int &route : far->traderoute) {
      route = 0;
    }
    for (int &route : home->traderoute) {
      route = 0;
    }
    if (c.existing) {
      home->traderoute[0] = far->id;
      far->traderoute[0] = home->id;
    }
    // Fills from slot 0, where the route to Home would be, so a case with an existing route needs
    // a count of 0 here. The ids from 900 to 903 stand for other cities, which makes the refusal
    // one of number.
    for (int i = 0; i < c.routes_of_far; i++) {
      far->traderoute[i] = 900 + i;
    }
    kept_notices.clear();
    unit *again = spawn(ANN, U_CARAVAN, 8, 6 - 1, home->id);
    // A refusal returns 0 and the caravan survives, so it is wiped by hand below.
    EXPECT_EQ(handle_unit_establish_trade(ann(), again->id, far->id), 0);
    EXPECT_NE(unit_lookup_id(again->id), nullptr);
    EXPECT_EQ(notices_to(ANN), c.told);
    unit_wipe(again);
  }
}

TEST_F(UnitRequestTest, ACaravanHelpsBuildAWonderUpToItsCost)
{
  impr_types[B_WONDER_WALLS].is_wonder = 1;
  impr_types[B_WONDER_WALLS].build_cost = 120;
  safe_strcpy_array(impr_types[B_WONDER_WALLS].name, "Great Wall");
  building_set(home, B_WONDER_WALLS);
  // With 40 in stock the first caravan brings 50, giving 90 of 120 and the 30 remaining of the
  // notice. A further 50 would make 140, which is cut to 120.
  home->shield_stock = 40;
  // In the city it spends no move: nothing is drawn.
  unit *inside = spawn(ANN, U_CARAVAN, 1, 1);
  unit_request_packet packet = request(inside, home->id);
  rand_state_record before = rand_get_state();
  handle_unit_help_build_wonder(ann(), &packet);
  EXPECT_EQ(rand_draws_since(before), 0);
  EXPECT_EQ(home->shield_stock, 90);
  EXPECT_EQ(notices_to(ANN), texts{"Game: Your Caravan helps build the Great Wall in Home (30 remaining)."});
  // Next to it the caravan must make the step: short of moves, the draw
  // may refuse it.
  unit *short_of_moves = spawn(ANN, U_CARAVAN, 2, 1);
  // Too little for a sure step, so a random draw decides. The scripted 3 makes it fail: the stock
  // stays at 90, yet the last move is lost.
  short_of_moves->moves_left = 1;
  packet = request(short_of_moves, home->id);
  rand_script({3});
  handle_unit_help_build_wonder(ann(), &packet);
  EXPECT_EQ(home->shield_stock, 90);
  EXPECT_EQ(short_of_moves->moves_left, 0);
  // With its moves it helps; the stock is capped at the cost.
  unit *beside = spawn(ANN, U_CARAVAN, 2, 1);
  packet = request(beside, home->id);
  int id = beside->id;
  handle_unit_help_build_wonder(ann(), &packet);
  EXPECT_EQ(home->shield_stock, 120);
  EXPECT_EQ(unit_lookup_id(id), nullptr);
  // A full stock takes no more help.
  unit *late = spawn(ANN, U_CARAVAN, 1, 1);
  packet = request(late, home->id);
  handle_unit_help_build_wonder(ann(), &packet);
  EXPECT_NE(unit_lookup_id(late->id), nullptr);
}

TEST_F(UnitRequestTest, OneUpgradeInACityOfAnyOwnerAndItsRefusals)
{
  know(ANN, T_FEUDAL);
  int price = unit_upgrade_gold(ann(), U_WARRIORS, U_PIKEMEN);
  // The notices and gold amounts below are written for a price of 41, so the test stops here if
  // the rules give another.
  ASSERT_EQ(price, 41);
  const struct {
    int type;
    city *in;
    int gold;
    const char *told;
    int type_after;
  } cases[] = {
    {U_WARRIORS, nullptr, 100, "Game: Illegal move, unit not in city!", U_WARRIORS},
    {U_SETTLERS, home, 100, "Game: Illegal package, can't upgrade Settlers (yet).", U_SETTLERS},
    {U_WARRIORS, home, 40, "Game: Insufficient funds, upgrade costs 41.", U_WARRIORS},
    {U_WARRIORS, ally, 41, "Game: Warriors upgraded to Pikemen for 41 gold.", U_PIKEMEN},
  };
  for (const auto &c : cases) {
    kept_notices.clear();
    ann()->economic.gold = c.gold;
    // Outside a city the packet still names Home, so the refusal comes from where the unit stands
    // and not from a missing city id.
    unit *punit = c.in ? spawn(ANN, c.type, c.in->x, c.in->y) : spawn(ANN, c.type, 6, 3);
    unit_request_packet packet = request(punit, c.in ? c.in->id : home->id);
    handle_unit_upgrade(ann(), &packet);
    EXPECT_EQ(punit->type, c.type_after) << c.told;
    EXPECT_EQ(notices_to(ANN), texts{c.told});
    EXPECT_EQ(ann()->economic.gold, c.type_after == c.type ? c.gold : c.gold - price);
    // The world is not renewed between cases, so the unit is removed and gold and notices are set
    // again at the top of the loop.
    unit_wipe(punit);
  }
}

TEST_F(UnitRequestTest, UpgradingAllStopsAtTheFirstUnitAfterTheGoldRunsShort)
{
  know(ANN, T_FEUDAL);
  // List order is newest first: the walk stops at the warriors outside,
  // reached after the second upgrade, and never reaches the last ones.
  unit *last = spawn(ANN, U_WARRIORS, 1, 1);
  spawn(ANN, U_SETTLERS, 1, 1);
  unit *outside = spawn(ANN, U_WARRIORS, 6, 3);
  unit *second = spawn(ANN, U_WARRIORS, 4, 1);
  unit *first = spawn(ANN, U_WARRIORS, 1, 1);
  // 122 gold: two upgrades take 82 and leave 40, one short of a third.
  ann()->economic.gold = 41 * 3 - 1;
  handle_unit_upgrade_all(ann(), U_WARRIORS);
  EXPECT_EQ(first->type, U_PIKEMEN);
  EXPECT_EQ(second->type, U_PIKEMEN);
  EXPECT_EQ(outside->type, U_WARRIORS);
  EXPECT_EQ(last->type, U_WARRIORS);
  EXPECT_EQ(ann()->economic.gold, 40);
  EXPECT_EQ(notices_to(ANN), texts{"Game: 2 Warriors upgraded to Pikemen for 82 gold."});

  kept_notices.clear();
  // With 40 gold left not even one upgrade is possible, and the player is told so instead of
  // getting a count of 0.
  handle_unit_upgrade_all(ann(), U_WARRIORS);
  EXPECT_EQ(notices_to(ANN), texts{"Game: No units could be upgraded."});
  kept_notices.clear();
  handle_unit_upgrade_all(ann(), U_SETTLERS);
  EXPECT_EQ(notices_to(ANN), texts{"Game: Illegal package, can't upgrade Settlers (yet)."});
}

TEST_F(UnitRequestTest, UnloadWakesTheSentriesAndAutomationTakesWhatItMay)
{
  unit *sleeper = spawn(ANN, U_WARRIORS, 5, 5);
  unit *other = spawn(CY, U_WARRIORS, 5, 5);
  unit *asker = spawn(ANN, U_SETTLERS, 5, 5);
  // Set directly, not by an order of the player, so that the test begins with both units asleep
  // whoever owns them.
  unit_set_activity(sleeper, ACTIVITY_SENTRY);
  unit_set_activity(other, ACTIVITY_SENTRY);
  unit_request_packet packet = request(asker);
  handle_unit_unload(ann(), &packet);
  EXPECT_EQ(sleeper->activity, ACTIVITY_IDLE);
  // Cy's unit on the square wakes too, though the request came from Ann.
  EXPECT_EQ(other->activity, ACTIVITY_IDLE);

  // Settlers may be automated in the open at (5, 5); the soldiers tried next are refused there and
  // accepted inside Home.
  handle_unit_auto(ann(), &packet);
  EXPECT_EQ(asker->ai.control, 1);
  packet = request(sleeper);
  handle_unit_auto(ann(), &packet);
  EXPECT_EQ(sleeper->ai.control, 0);  // a soldier only in a city
  unit *guard = spawn(ANN, U_WARRIORS, 1, 1);
  packet = request(guard);
  handle_unit_auto(ann(), &packet);
  EXPECT_EQ(guard->ai.control, 1);
}

TEST_F(UnitRequestTest, OnlyANuclearUnitDetonates)
{
  unit *fighter = spawn(ANN, U_FIGHTER, 5, 5);
  unit_request_packet packet = request(fighter);
  take_all();
  handle_unit_nuke(ann(), &packet);
  EXPECT_NE(unit_lookup_id(fighter->id), nullptr);
  // An empty list means that nothing at all was sent to Ann, so the order had no visible effect
  // either.
  EXPECT_EQ(take(ANN).order, std::vector<std::string>{});
}

TEST_F(UnitRequestTest, ParatroopersJumpFromACityOnceUntilTheTurnEnds)
{
  unit_types[U_PARATROOPERS].paratroopers_range = 3;
  unit *jumper = spawn(ANN, U_PARATROOPERS, 1, 1);
  // From (1, 1) to (3, 3) is two diagonal steps, inside the range of 3.
  unit_request_packet packet = request(jumper, 0, 3, 3);
  handle_unit_paradrop(ann(), &packet);
  EXPECT_EQ(jumper->x, 3);
  EXPECT_EQ(jumper->paradropped, 1);
  // Out of a city there is no second jump; the turn's end lets it jump
  // again from a city.
  packet = request(jumper, 0, 1, 1);
  handle_unit_paradrop(ann(), &packet);
  EXPECT_EQ(jumper->x, 3);
  // Puts the unit back into Home without a jump, so that the next one starts from a city again.
  unit_move_apply(jumper, 1, 1, false, false, 0);
  player_units_turn_end(ann());
  player_units_activity_step(ann());
  EXPECT_EQ(jumper->paradropped, 0);
  packet = request(jumper, 0, 2, 3);
  handle_unit_paradrop(ann(), &packet);
  EXPECT_EQ(jumper->x, 2);
}

TEST_F(UnitRequestTest, TheInciteCostIsHalvedForTheFounderAndStoredWhole)
{
  // Makes Ann the founder of Far, though Bo owns it.
  far->original = ANN;
  handle_incite_bribe_inquiry(ann(), far->id);
  int whole = far->incite_cost;
  // Above 1, so that the half sent to Ann, rounded down, is not 0.
  ASSERT_GT(whole, 1);
  held_output::sent_log sent = take(ANN);
  EXPECT_EQ(sent.count("incite cost " + std::to_string(far->id) + " " + std::to_string(whole / 2)), 1);
  // Cy did not found Far and is told the whole price. The stored cost is unchanged, so Ann's
  // discount touched only her answer.
  handle_incite_bribe_inquiry(&game.players[CY], far->id);
  EXPECT_EQ(far->incite_cost, whole);
  EXPECT_EQ(take(CY).count("incite cost " + std::to_string(far->id) + " " + std::to_string(whole)), 1);

  unit *enemy = spawn(BO, U_WARRIORS, 6, 6);
  // The same inquiry takes a unit's id; the answer then carries the bribe price, which is also
  // stored in the unit.
  handle_incite_bribe_inquiry(ann(), enemy->id);
  EXPECT_GT(enemy->bribe_cost, 0);
  EXPECT_EQ(take(ANN).count("incite cost " + std::to_string(enemy->id) + " "
                            + std::to_string(enemy->bribe_cost)), 1);
  // An id of neither a city nor a unit gets no answer.
  handle_incite_bribe_inquiry(ann(), 29999);
  EXPECT_TRUE(take(ANN).order.empty());
}

TEST_F(UnitRequestTest, RequestsNamingNothingNeverReachTheHandlers)
{
  unit *own = spawn(ANN, U_WARRIORS, 5, 5);
  unit *foreign = spawn(BO, U_WARRIORS, 7, 7);
  // The packets are named locals because the table below stores their addresses and they must live
  // until the loop ends.
  move_unit_packet off_map{250, 250, own->id};
  move_unit_packet foreign_move{6, 7, foreign->id};
  move_unit_packet fine_move{6, 5, own->id};
  unit_info_packet bad_activity = info_of(own, 200);
  // Two specials in one target are refused, while the road alone, in the next packet, passes.
  unit_info_packet bad_target = info_of(own, ACTIVITY_PILLAGE, S_ROAD | S_RAILROAD);
  unit_info_packet fine_info = info_of(own, ACTIVITY_PILLAGE, S_ROAD);
  unit_info_packet info_off_map = info_of(own, ACTIVITY_IDLE);
  // Columns count from 0, so xsize is the first one off the map, as ysize is for the rows in the
  // paradrop below.
  info_off_map.x = map.xsize;
  unittype_info_packet bad_type{0, 255};
  unittype_info_packet fine_type{0, U_WARRIORS};
  unit_request_packet drop_off_map = request(own, 0, 3, map.ysize);
  unit_request_packet foreign_disband = request(foreign);
  unit_request_packet fine_disband = request(own);
  const struct {
    int type;
    // The pointer has lost its type, so each row must pair a packet with the type number that
    // belongs to it.
    const void *packet;
    bool passes;
  } cases[] = {
    {PKT_MOVE_UNIT, &off_map, false},
    {PKT_MOVE_UNIT, &foreign_move, false},
    {PKT_MOVE_UNIT, &fine_move, true},
    {PKT_UNIT_INFO, &bad_activity, false},
    {PKT_UNIT_INFO, &bad_target, false},
    {PKT_UNIT_INFO, &info_off_map, false},
    {PKT_UNIT_INFO, &fine_info, true},
    {PKT_UNIT_UPGRADE_ALL, &bad_type, false},
    {PKT_UNIT_UPGRADE_ALL, &fine_type, true},
    {PKT_UNIT_PARADROP, &drop_off_map, false},
    {PKT_UNIT_DISBAND, &foreign_disband, false},
    {PKT_UNIT_DISBAND, &fine_disband, true},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(request_check(ann(), c.type, c.packet), c.passes) << c.type;
  }
}

}  // namespace
