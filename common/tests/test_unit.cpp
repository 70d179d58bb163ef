/*
 * Checks the unit rules on a small map: movement, diplomat actions, caravans, cities, transport,
 * upgrades, role lists, texts and sorting. Most tests run a table of cases, resetting the shared
 * rules before a case that would otherwise inherit changes, then placing units and cities and
 * asking one question. The map, the unit types and the game record are global, so what one line
 * sets stays in force for later lines until the next reset. Many checks rely on this and change a
 * single condition between two calls.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "unit_rules_fixture.h"

namespace {

class UnitTest : public UnitRulesTest {};

// Indices into the wonders. In the cases below the first gives a sea unit 3 more move points, the
// second 6, or 3 under variant 1.
constexpr int WONDER_SEA_MOVES = 54;
constexpr int WONDER_SEA_MOVES_MORE = 55;
constexpr int WONDER_NUKES = 56;

TEST_F(UnitTest, MovesPerTurnScaleWithDamageAndSeaBonuses)
{
  struct moves_case {
    const char *what;
    int type;
    int move_rate;
    int hp;
    // A plain function pointer, so the lambdas cannot capture the fixture. It is passed in for the
    // rows that call its members.
    void (*setup)(UnitTest *);
    int moves;
  };
  auto none = [](UnitTest *) {};
  // Three move points make one move. At 5 of 10 hit points, 12 points become 6, and 3 become 1,
  // which is raised to the land minimum of 3. Sea units have a minimum of 6. The two boat advances
  // add up: 9 + 3 + 3 = 15.
  const moves_case cases[] = {
    {"damaged land unit, raised to one move", U_WARRIORS, 3, 5, none, 3},
    {"land unit at half strength", U_WARRIORS, 12, 5, none, 6},
    {"sea unit with no bonus, raised to two moves", U_TRIREME, 3, 10, none, 6},
    {"damaged sea unit", U_TRIREME, 12, 5, none, 6},
    {"air units are not slowed", U_FIGHTER, 30, 1, none, 30},
    {"helicopters are not slowed", U_HELI, 18, 1, none, 18},
    {"sea wonder", U_TRIREME, 9, 10, [](UnitTest *t) { t->wonder_give(0, WONDER_SEA_MOVES); }, 12},
    {"greater sea wonder", U_TRIREME, 9, 10, [](UnitTest *t) { t->wonder_give(0, WONDER_SEA_MOVES_MORE); }, 15},
    {"greater sea wonder, variant 1", U_TRIREME, 9, 10,
     [](UnitTest *t) { t->wonder_give(0, WONDER_SEA_MOVES_MORE, 1); }, 12},
    {"a foreign wonder", U_TRIREME, 9, 10, [](UnitTest *t) { t->wonder_give(1, WONDER_SEA_MOVES); }, 9},
    {"fast boats, twice", U_TRIREME, 9, 10, [](UnitTest *) { know(0, T_BOAT); know(0, T_BOAT2); }, 15},
    {"a type without hit points", U_WARRIORS, 6, 0, [](UnitTest *) { unit_types[U_WARRIORS].hitpoints = 0; }, 6},
  };
  for (const moves_case &c : cases) {
    // Without the reset, move rates, wonders and advances from one row would carry over into the
    // next.
    rules_reset();
    unit_types[c.type].move_rate = c.move_rate;
    unit *punit = add_unit(0, c.type, 4, 3);
    punit->hp = c.hp;
    // The setup runs last, once the unit exists. The final row sets the type's hit points to zero
    // there, where a scaling by hit points would divide by zero; the full 6 points are expected.
    c.setup(this);
    EXPECT_EQ(unit_moves_per_turn(punit), c.moves) << c.what;
  }
}

// Diplomat at (3, 3) of player 0; the target at (4, 3) of player 1.
TEST_F(UnitTest, DiplomatActionsAgainstACity)
{
  struct city_case {
    int type;
    int action;
    int diplstate;
    void (*setup)(city *);
    bool legal;
  };
  auto none = [](city *) {};
  // Embassies are kept as one bit for each player, and bit 1 stands for player 1, the owner of the
  // target city.
  auto embassy = [](city *) { game.players[0].embassy = 1u << 1; };
  auto barbarian = [](city *) { game.players[1].ai.is_barbarian = 1; };
  auto size_2 = [](city *pcity) { pcity->size = 2; };
  // Each action has its own conditions. Action 1 is refused once an embassy exists, and actions 1
  // and 3 are refused against barbarians. Action 5 needs a spy, a war and a city raised to size 2.
  // Actions 0 and 7 are turned down here but accepted for a spy against a lone unit in the next
  // test. The general action passes even in an alliance.
  const city_case cases[] = {
    {U_DIPLOMAT, 1, DS_PEACE, none, true},
    {U_DIPLOMAT, 1, DS_PEACE, embassy, false},
    {U_DIPLOMAT, 1, DS_WAR, barbarian, false},
    {U_DIPLOMAT, 2, DS_WAR, none, true},
    {U_DIPLOMAT, 2, DS_PEACE, none, false},
    {U_DIPLOMAT, 3, DS_PEACE, none, true},
    {U_DIPLOMAT, 3, DS_PEACE, barbarian, false},
    {U_DIPLOMAT, 4, DS_PEACE, none, true},
    {U_DIPLOMAT, 4, DS_ALLIANCE, none, false},
    {U_SPY, 5, DS_WAR, size_2, true},
    {U_SPY, 5, DS_WAR, none, false},
    {U_DIPLOMAT, 5, DS_WAR, size_2, false},
    {U_SPY, 5, DS_PEACE, size_2, false},
    {U_DIPLOMAT, 6, DS_ALLIANCE, none, true},
    {U_SPY, 8, DS_WAR, none, true},
    {U_DIPLOMAT, 8, DS_WAR, none, false},
    {U_DIPLOMAT, DIPLOMAT_ANY_ACTION, DS_ALLIANCE, none, true},
    {U_SPY, 0, DS_WAR, none, false},
    {U_SPY, 7, DS_WAR, none, false},
    {U_SPY, 10, DS_WAR, none, false},
  };
  for (const city_case &c : cases) {
    rules_reset();
    diplstate_both(0, 1, c.diplstate);
    unit *punit = add_unit(0, c.type, 3, 3);
    city *pcity = add_city(1, 4, 3);
    // The setup needs the city to exist, because one of the variants changes its size.
    c.setup(pcity);
    EXPECT_EQ(diplomat_action_legal(punit, c.action, 4, 3), c.legal)
        << "type " << c.type << " action " << c.action << " state " << c.diplstate;
  }

  rules_reset();
  unit *punit = add_unit(0, U_SPY, 3, 3);
  add_city(0, 4, 3);
  add_city(1, 5, 3);
  EXPECT_FALSE(diplomat_action_legal(punit, 6, 4, 3)); // its own city
  EXPECT_FALSE(diplomat_action_legal(punit, 6, 5, 3)); // two squares away
}

TEST_F(UnitTest, DiplomatActionsAgainstALoneUnit)
{
  struct unit_case {
    int type;
    int action;
    int diplstate;
    bool legal;
  };
  // For a spy the general action gives the same answer as action 7: no in peace, yes in war.
  // Action 0 is open to a spy even in peace. A diplomat is refused actions 6 and 7 against a unit,
  // though the general action passes in peace.
  const unit_case cases[] = {
    {U_SPY, 7, DS_PEACE, false},
    {U_SPY, DIPLOMAT_ANY_ACTION, DS_PEACE, false}, // decided by the spy's rule alone
    {U_SPY, 0, DS_PEACE, true},
    {U_SPY, 7, DS_WAR, true},
    {U_SPY, DIPLOMAT_ANY_ACTION, DS_WAR, true},
    {U_DIPLOMAT, DIPLOMAT_ANY_ACTION, DS_PEACE, true},
    {U_DIPLOMAT, 0, DS_ALLIANCE, false},
    {U_DIPLOMAT, 7, DS_WAR, false},
    {U_DIPLOMAT, 6, DS_WAR, false},
  };
  for (const unit_case &c : cases) {
    rules_reset();
    diplstate_both(0, 1, c.diplstate);
    unit *punit = add_unit(0, c.type, 3, 3);
    add_unit(1, U_WARRIORS, 4, 3);
    EXPECT_EQ(diplomat_action_legal(punit, c.action, 4, 3), c.legal)
        << "type " << c.type << " action " << c.action << " state " << c.diplstate;
  }

  rules_reset();
  diplstate_both(0, 1, DS_WAR);
  unit *punit = add_unit(0, U_SPY, 3, 3);
  add_unit(1, U_WARRIORS, 4, 3);
  add_unit(1, U_WARRIORS, 4, 3);
  // The three squares now hold two units, none and one. Only the last can be a target, as these
  // actions need exactly one unit there.
  add_unit(1, U_WARRIORS, 6, 3);
  EXPECT_FALSE(diplomat_action_legal(punit, 0, 4, 3)); // a stack
  EXPECT_FALSE(diplomat_action_legal(punit, 0, 5, 3)); // nobody
  // Against a unit, this check passes at a distance of three columns. Only
  // diplomat_action_possible asks for a neighbouring square and for moves left.
  EXPECT_TRUE(diplomat_action_legal(punit, 0, 6, 3));
  EXPECT_FALSE(diplomat_action_possible(punit, 0, 6, 3)); // too far
  add_unit(1, U_WARRIORS, 2, 2);
  EXPECT_TRUE(diplomat_action_possible(punit, 0, 2, 2));
  punit->moves_left = 0;
  EXPECT_FALSE(diplomat_action_possible(punit, 0, 2, 2));
}

TEST_F(UnitTest, CaravansHelpWondersAndOpenRoutes)
{
  // A requirement of T_NONE brings an improvement into the game. Number 40 is made a wonder and
  // number 5 is left an ordinary building, so the two can be swapped as the city's project below.
  impr_types[40].tech_req = T_NONE;
  impr_types[40].is_wonder = 1;
  impr_types[40].build_cost = 100;
  impr_types[5].tech_req = T_NONE;
  city *home = add_city(0, 1, 1, "Home");
  city *own = add_city(0, 5, 5, "Own");
  city *foreign = add_city(1, 8, 3, "Foreign");
  own->currently_building = 40;
  // At 99 of 100 shields there is still one to give. At 100 the wonder is paid for and help is
  // refused.
  own->shield_stock = 99;
  unit *caravan = add_unit(0, U_CARAVAN, 4, 4);
  EXPECT_TRUE(unit_may_help_wonder(caravan, own));
  EXPECT_FALSE(unit_may_help_wonder_here(caravan)); // not inside a city
  // Each of these three units fails for one reason: the wrong type, two columns away from the
  // city, or the wrong owner.
  EXPECT_FALSE(unit_may_help_wonder(add_unit(0, U_WARRIORS, 4, 4), own));
  EXPECT_FALSE(unit_may_help_wonder(add_unit(0, U_CARAVAN, 3, 4), own));
  EXPECT_FALSE(unit_may_help_wonder(add_unit(1, U_CARAVAN, 4, 4), own));
  own->shield_stock = 100;
  EXPECT_FALSE(unit_may_help_wonder(caravan, own));
  own->shield_stock = 0;
  own->currently_building = 5;
  EXPECT_FALSE(unit_may_help_wonder(caravan, own));
  own->currently_building = 40;
  // The project number alone does not decide: with this flag set the city is building a unit, and
  // 40 no longer means the wonder.
  own->is_building_unit = 1;
  EXPECT_FALSE(unit_may_help_wonder(caravan, own));
  own->is_building_unit = 0;
  EXPECT_TRUE(unit_may_help_wonder_here(add_unit(0, U_CARAVAN, 5, 5)));

  unit *trader = add_unit(0, U_CARAVAN, 8, 3);
  EXPECT_FALSE(unit_may_open_route_here(trader)); // no home city
  trader->homecity = home->id;
  EXPECT_TRUE(unit_may_open_route_here(trader));
  // The same trader is moved instead of making a new one, so only the place differs between the
  // accepted and the refused call.
  trader->x = 5;
  trader->y = 5; // a city of one owner within 8 squares
  EXPECT_FALSE(unit_may_open_route_here(trader));
  trader->x = 8;
  trader->y = 3;
  // Four routes fill every slot of the foreign city, and the place that was accepted before is now
  // refused.
  foreign->traderoute[0] = 1;
  foreign->traderoute[1] = 2;
  foreign->traderoute[2] = 3;
  foreign->traderoute[3] = 4;
  EXPECT_FALSE(unit_may_open_route_here(trader)); // no free slot
}

TEST_F(UnitTest, JoiningAndFoundingCities)
{
  game.add_to_size_limit = 8;
  game.aqueduct_size = 8;
  game.sewer_size = 12;
  game.min_dist_bw_cities = 2;
  city *pcity = add_city(0, 4, 4);
  unit *settlers = add_unit(0, U_SETTLERS, 4, 4);
  // The size before joining is what counts: a city at the limit of 8 still takes the settlers, one
  // at 9 does not.
  pcity->size = 8;
  EXPECT_TRUE(unit_may_join_city(settlers)); // the aqueduct is not in the game
  // Once improvement 1 is in the game, a city at aqueduct_size needs it before anyone may join.
  impr_types[1].tech_req = T_NONE;
  EXPECT_FALSE(unit_may_join_city(settlers));
  pcity->improvements[1] = 1;
  EXPECT_TRUE(unit_may_join_city(settlers));
  pcity->size = 9;
  EXPECT_FALSE(unit_may_join_city(settlers)); // above the limit
  // The limit goes up to 20 so that at size 12 only the rule for sewer_size can refuse.
  // Improvement 29 then works there as improvement 1 did at size 8.
  game.add_to_size_limit = 20;
  pcity->size = 12;
  impr_types[29].tech_req = T_NONE;
  EXPECT_FALSE(unit_may_join_city(settlers));
  pcity->improvements[29] = 1;
  EXPECT_TRUE(unit_may_join_city(settlers));
  EXPECT_FALSE(unit_may_join_city(add_unit(0, U_WARRIORS, 4, 4)));
  EXPECT_FALSE(unit_may_join_city(add_unit(1, U_SETTLERS, 4, 4)));
  settlers->moves_left = 0;
  EXPECT_FALSE(unit_may_join_city(settlers));

  // Column 6 is two away from the city in column 4, which just meets the minimum distance of 2.
  // Column 5 is one away and passes only after the minimum drops to 1.
  unit *founder = add_unit(0, U_SETTLERS, 6, 4);
  EXPECT_TRUE(unit_may_found_city(founder));
  founder->x = 5; // beside the city
  EXPECT_FALSE(unit_may_found_city(founder));
  game.min_dist_bw_cities = 1;
  EXPECT_TRUE(unit_may_found_city(founder));
  // The founder still stands at (5, 4), so the ground under it turns to ocean while the distance
  // stays acceptable.
  tile_set_terrain(5, 4, T_OCEAN);
  EXPECT_FALSE(unit_may_found_city(founder));
  founder->x = 6;
  founder->moves_left = 0;
  EXPECT_FALSE(unit_may_found_city(founder));
  EXPECT_FALSE(unit_may_found_city(add_unit(0, U_WARRIORS, 6, 4)));
}

TEST_F(UnitTest, ParadropAirliftAutomateAndConnect)
{
  city *from = add_city(0, 2, 2, "From");
  city *to = add_city(0, 6, 5, "To");
  city *foreign = add_city(1, 8, 2, "Foreign");
  unit *para = add_unit(0, U_PARATROOPERS, 2, 2);
  EXPECT_TRUE(unit_may_paradrop(para));
  // A drop needs more than 2 move points; 3 are enough.
  para->moves_left = 2;
  EXPECT_FALSE(unit_may_paradrop(para));
  para->moves_left = 3;
  // The points are back at 3, so the refusal comes from the earlier drop alone.
  para->paradropped = 1;
  EXPECT_FALSE(unit_may_paradrop(para));
  unit *outside = add_unit(0, U_PARATROOPERS, 4, 4);
  EXPECT_FALSE(unit_may_paradrop(outside));
  // An airbase on the square does the same for paratroopers as a city.
  tile_add_specials(4, 4, S_AIRBASE);
  EXPECT_TRUE(unit_may_paradrop(outside));
  EXPECT_FALSE(unit_may_paradrop(add_unit(0, U_WARRIORS, 2, 2)));

  unit *lifted = add_unit(0, U_WARRIORS, 2, 2);
  from->airlift = 1;
  to->airlift = 1;
  foreign->airlift = 1;
  // Both cities need airlift capacity, the unit must stand in one of them with moves left, and the
  // target must be another city of the same owner. The refusals below break these conditions one
  // at a time, putting back what they changed where a later call needs it.
  EXPECT_TRUE(unit_may_airlift_to(lifted, to));
  EXPECT_FALSE(unit_may_airlift_to(lifted, from));
  EXPECT_FALSE(unit_may_airlift_to(lifted, foreign));
  EXPECT_FALSE(unit_may_airlift_to(add_unit(0, U_WARRIORS, 3, 2), to));
  to->airlift = 0;
  EXPECT_FALSE(unit_may_airlift_to(lifted, to));
  to->airlift = 1;
  lifted->moves_left = 0;
  EXPECT_FALSE(unit_may_airlift_to(lifted, to));

  // Settlers may be automated in the open, a military unit only inside a city, and a diplomat not
  // even there.
  EXPECT_TRUE(unit_may_automate(add_unit(0, U_SETTLERS, 4, 4)));
  EXPECT_TRUE(unit_may_automate(add_unit(0, U_WARRIORS, 2, 2)));
  EXPECT_FALSE(unit_may_automate(add_unit(0, U_WARRIORS, 4, 4)));
  EXPECT_FALSE(unit_may_automate(add_unit(0, U_DIPLOMAT, 2, 2)));

  unit *worker = add_unit(0, U_SETTLERS, 4, 4);
  for (int activity : {ACTIVITY_IDLE, ACTIVITY_ROAD, ACTIVITY_IRRIGATE}) {
    EXPECT_TRUE(unit_may_connect(worker, activity)) << activity;
    EXPECT_FALSE(unit_may_connect(add_unit(0, U_WARRIORS, 4, 4), activity)) << activity;
  }
  // Railroad and fortress are refused for lack of an advance and pass once it is known. A mine is
  // not something that can be connected.
  EXPECT_FALSE(unit_may_connect(worker, ACTIVITY_RAILROAD));
  EXPECT_FALSE(unit_may_connect(worker, ACTIVITY_FORTRESS));
  EXPECT_FALSE(unit_may_connect(worker, ACTIVITY_MINE));
  know(0, T_RAIL);
  know(0, T_FORT);
  EXPECT_TRUE(unit_may_connect(worker, ACTIVITY_RAILROAD));
  EXPECT_TRUE(unit_may_connect(worker, ACTIVITY_FORTRESS));
}

TEST_F(UnitTest, RoomOnCarriersAndTransports)
{
  const int x = 5, y = 5;
  tile_set_terrain(x, y, T_OCEAN);
  player *owner = &game.players[0];
  add_unit(0, U_CARRIER, x, y);   // 4 places
  add_unit(0, U_SUBMARINE, x, y); // 8 missile places
  add_unit(0, U_FIGHTER, x, y);
  add_unit(0, U_FIGHTER, x, y);
  add_unit(0, U_MISSILE, x, y);
  add_unit(1, U_FIGHTER, x, y); // not the owner's
  // Two of the carrier's four places are taken by fighters. The missile goes into the submarine,
  // so it costs no carrier place, and the foreign fighter is not counted.
  EXPECT_EQ(carrier_air_room(owner, x, y), 2);
  // Seven free missile places and the two free carrier places, since missiles may use either.
  EXPECT_EQ(carrier_missile_room(owner, x, y), 7 + 2);
  for (int i = 0; i < 3; i++) {
    add_unit(0, U_FIGHTER, x, y);
  }
  // Five fighters for four places give -1: a shortage is reported as a negative number and not cut
  // off at zero. It does not eat into the missile places, so seven remain for missiles.
  EXPECT_EQ(carrier_air_room(owner, x, y), -1);
  EXPECT_EQ(carrier_missile_room(owner, x, y), 7);

  // Missiles beyond the missile places take carrier places.
  rules_reset();
  tile_set_terrain(x, y, T_OCEAN);
  add_unit(0, U_CARRIER, x, y);
  add_unit(0, U_MISSILE, x, y);
  add_unit(0, U_MISSILE, x, y);
  // With no submarine, two missiles use two of the carrier's four places, which leaves two for
  // either kind.
  EXPECT_EQ(carrier_air_room(owner, x, y), 2);
  EXPECT_EQ(carrier_missile_room(owner, x, y), 2);

  rules_reset();
  tile_set_terrain(x, y, T_OCEAN);
  add_unit(0, U_TRIREME, x, y);
  add_unit(0, U_CARRIER, x, y); // carries air units only
  add_unit(0, U_WARRIORS, x, y);
  // The trireme has two places and the warriors take one. The carrier adds nothing for land units.
  EXPECT_EQ(player_land_transport_room(owner, x, y), 1);
  add_unit(0, U_LAND_TRANSPORT, x, y); // carried itself
  // At sea the land transport is cargo: it takes the last place on the trireme and offers none of
  // its own.
  EXPECT_EQ(player_land_transport_room(owner, x, y), 0);
  add_unit(1, U_TRIREME, x, y);
  EXPECT_EQ(player_land_transport_room(owner, x, y), 0);
  add_unit(0, U_LAND_TRANSPORT, 2, 2);
  add_unit(0, U_WARRIORS, 2, 2);
  EXPECT_EQ(player_land_transport_room(owner, 2, 2), 0);
}

TEST_F(UnitTest, ThreatsNearASquare)
{
  diplstate_both(0, 1, DS_WAR);
  diplstate_both(0, 2, DS_PEACE);
  add_unit(1, U_WARRIORS, 7, 6);
  add_unit(1, U_DIPLOMAT, 3, 2);
  add_unit(1, U_WARRIORS, 8, 4);  // three columns away
  add_unit(1, U_SETTLERS, 5, 5);  // not military
  add_unit(1, U_TRIREME, 5, 5);   // not on land
  add_unit(2, U_WARRIORS, 5, 4);  // at peace
  add_unit(0, U_WARRIORS, 5, 4);  // own
  // Two squares away still counts, corners included, so the units at (7, 6) and (3, 2) are found.
  // The others fail by distance, kind, treaty or owner.
  EXPECT_EQ(enemy_land_units_near(&game.players[0], 5, 4), 2);
  // Columns wrap; rows off the map are skipped.
  add_unit(1, U_WARRIORS, 9, 0);
  // Column 9 is next to column 0, and the search around row 0 has to leave out rows above the map.
  EXPECT_EQ(enemy_land_units_near(&game.players[0], 0, 0), 1);
  EXPECT_FALSE(unit_threatens_player(add_unit(1, U_FIGHTER, 5, 4), &game.players[0]));
  EXPECT_TRUE(unit_threatens_player(add_unit(1, U_SPY, 5, 4), &game.players[0]));
}

TEST_F(UnitTest, UpgradesFollowTheChainToTheLastBuildableType)
{
  struct upgrade_case {
    std::initializer_list<int> known;
    int type;
    int target;
  };
  // Pikemen follow Warriors and Musketeers follow Pikemen. The walk goes on past a type the player
  // cannot build and keeps the last one that can be built; -1 means there is nothing to change to.
  const upgrade_case cases[] = {
    {{}, U_WARRIORS, -1},
    {{T_FEUDAL}, U_WARRIORS, U_PIKEMEN},
    {{T_FEUDAL, T_GUNPOWDER}, U_WARRIORS, U_MUSKETEERS},
    {{T_GUNPOWDER}, U_WARRIORS, U_MUSKETEERS}, // past a type it cannot build
    {{T_GUNPOWDER}, U_PIKEMEN, -1},            // cannot build the type itself
    {{T_FEUDAL, T_GUNPOWDER}, U_MUSKETEERS, -1},
  };
  for (const upgrade_case &c : cases) {
    rules_reset();
    for (int tech : c.known) {
      know(0, tech);
    }
    EXPECT_EQ(unit_type_upgrade_target(&game.players[0], c.type), c.target) << c.type;
  }

  // A chain that comes round again ends.
  unit_types[U_MUSKETEERS].obsolete_by = U_WARRIORS;
  // The last row's advances are still known here, as nothing was reset after the loop. The walk
  // ends when it meets Warriors again and keeps Musketeers.
  EXPECT_EQ(unit_type_upgrade_target(&game.players[0], U_WARRIORS), U_MUSKETEERS);
  unit_types[U_PIKEMEN].obsolete_by = U_GONE; // a type that does not exist ends it
  EXPECT_EQ(unit_type_upgrade_target(&game.players[0], U_WARRIORS), U_PIKEMEN);

  // Nuclear types wait for wonder 56.
  unit_types[U_MISSILE].obsolete_by = U_NUCLEAR;
  EXPECT_EQ(unit_type_upgrade_target(&game.players[0], U_MISSILE), -1);
  // A wonder counts as built once a city id is recorded for it. No city with this id is placed on
  // the map.
  game.wonder_city_ids[WONDER_NUKES] = 999;
  EXPECT_EQ(unit_type_upgrade_target(&game.players[0], U_MISSILE), U_NUCLEAR);

  struct gold_case {
    int from_cost;
    int to_cost;
    int gold;
  };
  // The price rests on the new cost less half the old one, d, as 2d + d * d / 20. For 30 to 60, d
  // is 45 and the price 90 + 101 = 191. For 60 to 30, d is 0. For 0 to 300000 the sum is about 4.5
  // thousand million and is held at INT_MAX.
  const gold_case prices[] = {
    {30, 60, 191}, // 2 x 45 + 2025 / 20
    {60, 30, 0},
    {60, 31, 2 + 1 / 20},
    {0, 200000, 2000400000}, // the square alone passes 32 bits
    {0, 300000, INT_MAX},
  };
  for (const gold_case &c : prices) {
    unit_types[U_WARRIORS].build_cost = c.from_cost;
    unit_types[U_PIKEMEN].build_cost = c.to_cost;
    EXPECT_EQ(unit_upgrade_gold(&game.players[0], U_WARRIORS, U_PIKEMEN), c.gold)
        << c.from_cost << " to " << c.to_cost;
  }
}

TEST_F(UnitTest, RoleCachesListExistingTypesInOrder)
{
  // Role numbers start at L_FIRST, so a role's bit is its distance from there, while flags are
  // counted from zero.
  unit_types[U_WARRIORS].roles = 1u << (L_DEFEND_GOOD - L_FIRST);
  unit_types[U_PIKEMEN].roles = 1u << (L_DEFEND_GOOD - L_FIRST);
  unit_types[U_MUSKETEERS].roles = 1u << (L_DEFEND_GOOD - L_FIRST);
  // Gone gets the role as well, yet the count below stays at 3 because a type that does not exist
  // is left out.
  unit_types[U_GONE].roles = 1u << (L_DEFEND_GOOD - L_FIRST);
  unit_types[U_TRIREME].roles = 1u << (L_FERRYBOAT - L_FIRST);
  role_cache_rebuild();
  role_cache_rebuild(); // the second rebuild frees the first one's lists

  EXPECT_EQ(role_unit_count(F_SETTLERS), 2); // Gone does not exist
  EXPECT_EQ(role_unit_at(F_SETTLERS, 0), U_SETTLERS);
  // An index of -1 asks for the last type in the list.
  EXPECT_EQ(role_unit_at(F_SETTLERS, -1), U_ENGINEERS);
  EXPECT_EQ(role_unit_count(L_DEFEND_GOOD), 3);
  EXPECT_EQ(role_unit_at(L_DEFEND_GOOD, 1), U_PIKEMEN);
  EXPECT_EQ(role_unit_count(F_IGWALL), 0);
  EXPECT_EQ(role_unit_count(L_BARBARIAN), 0);

  struct names_case {
    int role;
    const char *text;
  };
  // Names run from the last type in the list to the first, with "and" before the final one. A role
  // without types gives a null pointer, which free accepts.
  const names_case names[] = {
    {L_DEFEND_GOOD, "Musketeers, Pikemen and Warriors"},
    {F_SETTLERS, "Engineers and Settlers"},
    {F_CARAVAN, "Caravan"},
    {F_IGWALL, nullptr},
  };
  for (const names_case &c : names) {
    char *text = role_unit_names_text(c.role);
    if (c.text) {
      EXPECT_STREQ(text, c.text);
    } else {
      EXPECT_EQ(text, nullptr);
    }
    free(text);
  }

  EXPECT_DEATH(role_unit_count(F_LAST),
               "\\(role>=0 && role<F_LAST\\) \\|\\| \\(role>=L_FIRST && role<L_LAST\\)");
  EXPECT_DEATH(role_unit_at(L_LAST, 0), "role>=L_FIRST && role<L_LAST");
  // Two types have the flag, so 2 is one past the end. In an empty list -1 finds no last entry and
  // stops at the same check.
  EXPECT_DEATH(role_unit_at(F_SETTLERS, 2), "index>=0 && index<n_with_role\\[role\\]");
  EXPECT_DEATH(role_unit_at(F_IGWALL, -1), "index>=0 && index<n_with_role\\[role\\]");
}

TEST_F(UnitTest, BestTypeOfARoleForACity)
{
  unit_types[U_WARRIORS].roles = 1u << (L_DEFEND_GOOD - L_FIRST);
  unit_types[U_PIKEMEN].roles = 1u << (L_DEFEND_GOOD - L_FIRST);
  unit_types[U_MUSKETEERS].roles = 1u << (L_DEFEND_GOOD - L_FIRST);
  unit_types[U_TRIREME].roles = 1u << (L_FERRYBOAT - L_FIRST);
  role_cache_rebuild();
  city *inland = add_city(0, 4, 4);
  // The list is searched for the last type the city can build, so the answer moves on from
  // Warriors as advances are learned.
  EXPECT_EQ(role_unit_best_for_city(inland, L_DEFEND_GOOD), U_WARRIORS);
  know(0, T_FEUDAL);
  EXPECT_EQ(role_unit_best_for_city(inland, L_DEFEND_GOOD), U_PIKEMEN);
  know(0, T_GUNPOWDER);
  EXPECT_EQ(role_unit_best_for_city(inland, L_DEFEND_GOOD), U_MUSKETEERS);
  // The city has no ocean beside it yet, so no boat can be built and U_LAST is returned. The next
  // line turns a neighbouring square into sea.
  EXPECT_EQ(role_unit_best_for_city(inland, L_FERRYBOAT), U_LAST);
  tile_set_terrain(5, 5, T_OCEAN);
  EXPECT_EQ(role_unit_best_for_city(inland, L_FERRYBOAT), U_TRIREME);
  EXPECT_EQ(role_unit_best_for_city(inland, L_BARBARIAN), U_LAST);
}

TEST_F(UnitTest, ActivityAndUnitTexts)
{
  struct text_case {
    int type;
    int activity;
    int moves_left;
    int fuel;
    int target;
    const char *text;
  };
  // Move points are shown in thirds: 4 points read as 1 1/3, and 0 as 0/3. For types with fuel the
  // bracket gives the whole moves left, with 10 more for each further turn of fuel.
  const text_case cases[] = {
    {U_WARRIORS, ACTIVITY_IDLE, 4, 0, 0, "Moves: 1 1/3"},
    {U_WARRIORS, ACTIVITY_IDLE, 2, 0, 0, "Moves: 2/3"},
    {U_WARRIORS, ACTIVITY_IDLE, 6, 0, 0, "Moves: 2"},
    {U_WARRIORS, ACTIVITY_IDLE, 0, 0, 0, "Moves: 0/3"},
    {U_FIGHTER, ACTIVITY_IDLE, 4, 2, 0, "Moves: (11)1 1/3"}, // 1 + 10 x (2 - 1)
    {U_FIGHTER, ACTIVITY_IDLE, 1, 1, 0, "Moves: (0)1/3"},
    {U_FIGHTER, ACTIVITY_IDLE, 30, 1, 0, "Moves: (10)10"},
    {U_WARRIORS, ACTIVITY_PILLAGE, 3, 0, S_RAILROAD, "Pillage: Railroad"},
    {U_WARRIORS, ACTIVITY_PILLAGE, 3, 0, 0, "Pillage"},
    {U_WARRIORS, ACTIVITY_FORTIFIED, 3, 0, 0, "Fortified"},
    {U_SETTLERS, ACTIVITY_IRRIGATE, 3, 0, 0, "Irrigation"},
    {U_SETTLERS, ACTIVITY_FALLOUT, 3, 0, 0, "Fallout"},
  };
  for (const text_case &c : cases) {
    unit *punit = add_unit(0, c.type, 1, 1);
    punit->moves_left = c.moves_left;
    punit->fuel = c.fuel;
    unit_set_activity_on(punit, c.activity, c.target);
    EXPECT_STREQ(unit_activity_text(punit), c.text);
  }
  EXPECT_STREQ(activity_name_text(ACTIVITY_AIRBASE), "Airbase");
  EXPECT_STREQ(activity_name_text(ACTIVITY_UNKNOWN), "Unknown");
  EXPECT_STREQ(activity_name_text(-1), "Unknown");
  unit *lost = add_unit(0, U_WARRIORS, 1, 1);
  // The activity is written directly into the unit, so that the text function meets a value it has
  // no name for.
  lost->activity = ACTIVITY_UNKNOWN;
  log_reset(); // the fatal line goes to standard error

  // Each death check runs in a child process, so this process goes on and can try the next value.
  EXPECT_DEATH(unit_activity_text(lost), "Unknown unit activity:13 in unit_activity_text\\(\\)");
  lost->activity = 40;
  EXPECT_DEATH(unit_activity_text(lost), "Unknown unit activity:40 in unit_activity_text\\(\\)");

  unit_types[U_FIGHTER].attack = 4;
  unit_types[U_FIGHTER].defense = 3;
  unit_types[U_FIGHTER].fuel = 2;
  // Ten moves a turn, and 10 x 2 = 20 in brackets for two turns of fuel. Types without fuel have
  // no bracket.
  EXPECT_STREQ(unit_type_summary(U_FIGHTER), "Fighter [4/3/10(20)]");
  unit_types[U_WARRIORS].attack = 1;
  unit_types[U_WARRIORS].defense = 1;
  EXPECT_STREQ(unit_type_summary(U_WARRIORS), "Warriors [1/1/1]");

  city *home = add_city(0, 2, 2, "Hometown");
  city *foreign = add_city(1, 6, 6, "Elsewhere");
  unit *veteran = add_unit(0, U_WARRIORS, 1, 1);
  veteran->veteran = 1;
  veteran->homecity = home->id;
  EXPECT_STREQ(unit_info_text(veteran), "Warriors (veteran)\nMoves: 1\nHometown");
  unit *stranger = add_unit(1, U_TRIREME, 1, 1);
  stranger->homecity = foreign->id;
  unit_set_activity(stranger, ACTIVITY_SENTRY);
  // The last line stays empty although the stranger has a home city; its line break is still
  // written.
  EXPECT_STREQ(unit_info_text(stranger), "Trireme\nSentry\n");
}

TEST_F(UnitTest, NameLookups)
{
  // Unit type names must match in case, while the lookups for move types, classes, flags and roles
  // ignore it. A name that is not found gives the end value of its own enumeration, or
  // MOVETYPE_NONE.
  EXPECT_EQ(unit_type_by_name("Spy"), U_SPY);
  EXPECT_EQ(unit_type_by_name("spy"), U_LAST);
  EXPECT_EQ(unit_type_by_name("Gone"), U_GONE); // loaded, though it does not exist
  EXPECT_EQ(move_type_by_name("heli"), HELI_MOVING);
  EXPECT_EQ(move_type_by_name("Air"), AIR_MOVING);
  EXPECT_EQ(move_type_by_name(""), MOVETYPE_NONE);
  EXPECT_EQ(move_type_by_name("Space"), MOVETYPE_NONE);
  EXPECT_EQ(unit_class_by_name("helicopter"), UCL_HELICOPTER);
  EXPECT_EQ(unit_class_by_name("Heli"), UCL_LAST);
  EXPECT_EQ(unit_flag_by_name("no_land_attack"), F_NO_LAND_ATTACK);
  EXPECT_EQ(unit_flag_by_name("Caravan"), F_CARAVAN);
  // Flags and roles are separate lists: FirstBuild is only a role and Caravan only a flag.
  EXPECT_EQ(unit_flag_by_name("FirstBuild"), F_LAST);
  EXPECT_EQ(unit_role_by_name("barbarianseatech"), L_BARBARIAN_SEA_TECH);
  EXPECT_EQ(unit_role_by_name("FirstBuild"), L_FIRSTBUILD);
  EXPECT_EQ(unit_role_by_name("Caravan"), L_LAST);
  EXPECT_STREQ(unit_class_text(UCL_NUCLEAR), "Nuclear");
  EXPECT_STREQ(unit_class_text(UCL_LAST), "");
  EXPECT_STREQ(unit_class_text(-1), "");
}

TEST_F(UnitTest, TypeAndUnitPredicates)
{
  struct type_case {
    int type;
    bool carries_land;
    bool carries_air;
  };
  const type_case types[] = {
    {U_TRIREME, true, false}, {U_CARRIER, false, true}, {U_SUBMARINE, false, true},
    {U_WARRIORS, false, false}, {U_LAND_TRANSPORT, true, false},
  };
  for (const type_case &c : types) {
    EXPECT_EQ(unit_type_carries_land(c.type), c.carries_land) << c.type;
    EXPECT_EQ(unit_type_carries_air(c.type), c.carries_air) << c.type;
  }
  EXPECT_EQ(unit_type_shield_price(U_CARRIER), 160);
  EXPECT_FALSE(unit_type_has_role(U_WARRIORS, L_FIRST));
  EXPECT_DEATH(unit_type_has_flag(U_WARRIORS, F_LAST), "flag>=0 && flag<F_LAST");
  // A flag number is outside the range of roles, so passing one here stops the program instead of
  // answering no.
  EXPECT_DEATH(unit_type_has_role(U_WARRIORS, F_CARAVAN), "role>=L_FIRST && role<L_LAST");

  tile_set_terrain(5, 5, T_OCEAN);
  unit *swimmer = add_unit(0, U_WARRIORS, 5, 5);
  unit *walker = add_unit(0, U_WARRIORS, 1, 1);
  unit *boat = add_unit(0, U_TRIREME, 5, 5);
  unit *heli = add_unit(0, U_HELI, 1, 1);
  unit *plane = add_unit(0, U_FIGHTER, 1, 1);
  // A land unit at sea cannot defend, and the boat on the same square does not change that.
  EXPECT_FALSE(unit_may_defend_here(swimmer));
  EXPECT_TRUE(unit_may_defend_here(walker));
  EXPECT_TRUE(unit_may_defend_here(boat));
  EXPECT_TRUE(unit_is_sea(boat) && unit_is_heli(heli) && unit_is_air(plane));
  EXPECT_FALSE(unit_is_air(heli) || unit_is_sea(walker) || is_ground_unit(boat));
  EXPECT_EQ(unit_transport_capacity(boat), 2);

  // Each kind of movement has its own bit. Only land and helicopters are set, so attacks by the
  // boat and the plane leave the city's size alone.
  game.killcitizen = 1 | 4; // land and helicopters
  EXPECT_TRUE(attack_reduces_city(walker));
  EXPECT_FALSE(attack_reduces_city(boat));
  EXPECT_TRUE(attack_reduces_city(heli));
  EXPECT_FALSE(attack_reduces_city(plane));

  add_city(0, 1, 1);
  add_city(1, 2, 2);
  EXPECT_TRUE(unit_inside_own_city(walker));
  EXPECT_FALSE(unit_inside_own_city(add_unit(0, U_WARRIORS, 2, 2)));
  EXPECT_FALSE(unit_inside_own_city(add_unit(0, U_WARRIORS, 3, 3)));

  EXPECT_TRUE(unit_is_diplomat(add_unit(0, U_SPY, 1, 1)));
  EXPECT_FALSE(unit_is_military(add_unit(0, U_CARAVAN, 1, 1)));
  EXPECT_TRUE(unit_is_military(walker));
  // The flag goes onto the type after the walker was made and still applies, because units look up
  // their type's flags when asked.
  unit_types[U_WARRIORS].flags |= flag_bit(F_FIELDUNIT);
  EXPECT_TRUE(unit_is_field(walker));

  // Missiles hide at sea inside a hidden missile carrier.
  unit *missile = add_unit(0, U_MISSILE, 5, 5);
  EXPECT_FALSE(unit_is_hidden(missile));
  // The submarine is created inside this check, and the next line depends on it: the missile that
  // was visible before is now hidden.
  EXPECT_TRUE(unit_is_hidden(add_unit(0, U_SUBMARINE, 5, 5)));
  EXPECT_TRUE(unit_is_hidden(missile));
  EXPECT_FALSE(unit_is_hidden(add_unit(0, U_MISSILE, 1, 1)));
}

TEST_F(UnitTest, UpkeepUnderAGovernment)
{
  government gov{};
  gov.unit_shield_factor = 2;
  gov.unit_food_factor = 0;
  gov.unit_unhappy_factor = 1;
  gov.unit_gold_factor = 3;
  unit_type &settlers = unit_types[U_SETTLERS];
  settlers.uk_shield = 1;
  settlers.uk_food = 1;
  settlers.uk_happy = 1;
  settlers.uk_gold = 2;
  // Upkeep is the type's own cost times the government's factor: 1 x 2 shields, 1 x 0 food, 1 x 1
  // unhappiness and 2 x 3 gold.
  EXPECT_EQ(unit_type_shield_upkeep(U_SETTLERS, &gov), 2);
  EXPECT_EQ(unit_type_food_upkeep(U_SETTLERS, &gov), 0);
  EXPECT_EQ(unit_type_unhappy_upkeep(U_SETTLERS, &gov), 1);
  EXPECT_EQ(unit_type_gold_upkeep(U_SETTLERS, &gov), 6);
  // Three times 2^30 does not fit an int, so the result is held at INT_MAX instead of wrapping
  // round.
  settlers.uk_gold = 1 << 30;
  EXPECT_EQ(unit_type_gold_upkeep(U_SETTLERS, &gov), INT_MAX);
}

TEST_F(UnitTest, UnitListsSortByTheirOrderKeys)
{
  // Units get the ids 101, 102 and 103 in this order. By the first key, 1, 3, 5 gives 102, 103,
  // 101; by the second, 0, 2, 9 gives 103, 101, 102.
  const int keys[][2] = {{5, 2}, {1, 9}, {3, 0}};
  for (const auto &key : keys) {
    unit *punit = add_unit(0, U_WARRIORS, 2, 2);
    punit->ord_map = key[0];
    punit->ord_city = key[1];
  }
  genlist *list = &map_tile_at(2, 2)->units;
  unit_list_order_for_map(list);
  EXPECT_EQ(unit_ids(list), (std::vector<int>{102, 103, 101}));
  unit_list_order_for_city(list);
  EXPECT_EQ(unit_ids(list), (std::vector<int>{103, 101, 102}));

  // Keys far apart still compare the right way round.
  unit a{};
  unit b{};
  a.ord_map = INT_MAX;
  b.ord_map = -2;
  // The compare functions take pointers to unit pointers, as a sort over an array of pointers
  // passes them.
  const unit *pa = &a;
  const unit *pb = &b;
  // Subtracting -2 from INT_MAX would overflow and could turn the sign round, so the map keys have
  // to be compared without a plain difference.
  EXPECT_GT(unit_compare_map_order(&pa, &pb), 0);
  EXPECT_LT(unit_compare_map_order(&pb, &pa), 0);
  a.ord_city = 7;
  b.ord_city = 4;
  EXPECT_EQ(unit_compare_city_order(&pa, &pb), 3);
}

}  // namespace
