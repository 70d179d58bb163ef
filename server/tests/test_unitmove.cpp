// Unit movement on hand-made maps: step costs in thirds, the random partial
// move, zones of control, boarding and leaving boats, landing from the
// sea, sentries waking, the refusals and their notices, the diplomat's
// offer and the airlift, with the packets each player is sent.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "citytools.h"
#include "rand.h"
#include "unitmove.h"
#include "units_fixture.h"

namespace {

// Runs single steps through the server's move code on a small map that each test lays out itself.
// A step's result is 1 when the unit moved or an attack took place, and 0 when it was refused or
// failed. The tests then compare the unit's fields, the order of units on the square, the sight
// counts, and the packets and notices held for each player. Those records pile up, so a test
// empties them just before the step it wants to judge.
class UnitMoveTest : public UnitsTest {
public:
  int attempt(unit *punit, int x, int y, bool ignore_zoc = false)
  {
    return unit_move_attempt(unit_owner_player(punit), punit, x, y, ignore_zoc);
  }

  // A unit that arrives is put at the head of its square's list, so index 0 is the latest arrival.
  // The list must not be empty when this is called with a unit that stands on the map.
  static bool first_on_tile(const unit *punit)
  {
    return unit_list_item_at(&map_tile_at(punit->x, punit->y)->units, 0) == punit;
  }
};

TEST_F(UnitMoveTest, AStepCostsItsTerrainInThirdsAndIsSentToWhoeverSeesEitherSquare)
{
  // Moves are counted in thirds, so a terrain cost of 1 takes 3. The rider starts with 6:
  // grassland leaves 6 - 3 = 3, hills leave 6 - 6 = 0, and mountains would take 9 but stop at 0,
  // never below.
  const struct {
    int terrain;
    int movement_cost;
    int moves_after;
  } cases[] = {
    {T_GRASSLAND, 1, 3},
    {T_HILLS, 2, 0},
    {T_MOUNTAINS, 3, 0},  // dearer than what is left: a full rate always moves
  };
  for (const auto &c : cases) {
    world_renew();
    tile_types[c.terrain].movement_cost = c.movement_cost;
    terrain_at(5, 4, c.terrain);
    unit *rider = spawn(0, UW_RIDER, 4, 4);
    unit *other = spawn(0, UW_FOOT, 5, 4);
    // What the two spawns sent is thrown away here. Otherwise the packet announcing the new rider
    // could pass for the packet about its step.
    take(0);
    take(1);
    take(2);
    ASSERT_EQ(attempt(rider, 5, 4), 1) << c.terrain;
    EXPECT_EQ(rider->x, 5);
    EXPECT_EQ(rider->moves_left, c.moves_after) << c.terrain;
    EXPECT_EQ(rider->moved, 1);
    EXPECT_TRUE(first_on_tile(rider));
    EXPECT_EQ(unit_list_item_at(&map_tile_at(5, 4)->units, 1), other);
    EXPECT_EQ(unit_list_count(&map_tile_at(4, 4)->units), 0);
    // Vision moved with it: the column behind fell out of sight.
    EXPECT_EQ(tile_seen_count(3, 4, 0), 0);
    // Both units now stand on (5, 4) and see one square around, so column 6 is counted twice.
    // Column 3 was seen from (4, 4) by the rider alone, hence its count of 0.
    EXPECT_EQ(tile_seen_count(6, 4, 0), 2);
    EXPECT_TRUE(sent_unit(0, rider));
    // Player 2 has no unit near either square, so nothing about the rider may reach it.
    EXPECT_FALSE(sent_unit(2, rider));
  }
}

TEST_F(UnitMoveTest, APlayerWhoSeesOnlyTheOldSquareIsToldOfTheMove)
{
  unit *rider = spawn(0, UW_RIDER, 4, 4);
  spawn(1, UW_FOOT, 2, 4);  // sees x 1..3
  diplstate_both(0, 1, DS_PEACE);
  // The first step brings the rider into player 1's sight at (3, 4), the second takes it out
  // again. The log is emptied by each take, so the two steps are judged apart.
  take(1);
  ASSERT_EQ(attempt(rider, 3, 4), 1);
  EXPECT_TRUE(sent_unit(1, rider));
  ASSERT_EQ(attempt(rider, 4, 4), 1);
  held_output::sent_log away = take(1);
  ASSERT_EQ(away.units.size(), 1u);  // last seen leaving (3, 4)
  // The packet carries the new square, although player 1 cannot see it. Without that packet its
  // client would go on showing the rider at (3, 4).
  EXPECT_EQ(away.units[0].x, 4);
}

TEST_F(UnitMoveTest, ThePartialMoveDrawsOnceFromTheOneGenerator)
{
  int moved = 0;
  int stopped = 0;
  for (uint32_t seed = 1; seed <= 40; seed++) {
    world_renew();
    tile_types[T_HILLS].movement_cost = 2;
    terrain_at(5, 4, T_HILLS);
    unit *rider = spawn(0, UW_RIDER, 4, 4);
    rider->moves_left = 3;  // one move of two, onto a square of cost 6
    rand_seed(seed);
    // The test looks ahead: it saves the generator, takes the draw that the step should make and
    // the one after it, then puts the state back so that the step meets the same numbers.
    rand_state_record before = rand_get_state();
    uint32_t draw = rand_next(7);
    uint32_t next = rand_next(1000);
    rand_set_state(before);
    take(0);
    int result = attempt(rider, 5, 4);
    // If the step had drawn twice or not at all, the generator would stand elsewhere and this
    // number would differ from the one seen in advance.
    EXPECT_EQ(rand_next(1000), next) << "one draw per step";
    // The range of the draw is the cost plus one, 6 + 1 = 7, and the step succeeds when the draw
    // is no greater than the 3 thirds left. A draw of 3 moves the rider, a draw of 4 stops it.
    if (draw <= 3) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(rider->x, 5);
      moved++;
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(rider->x, 4);
      EXPECT_EQ(rider->moves_left, 0);  // the failed draw spends everything
      EXPECT_TRUE(sent_unit(0, rider));
      stopped++;
    }
  }
  // Forty seeds have to produce both outcomes, or one branch of the loop would have passed without
  // being tried.
  EXPECT_GT(moved, 0);
  EXPECT_GT(stopped, 0);

  // The counterpart: the cost is now 9 thirds against the rider's 6, but its move rate is
  // untouched. No seed may stop it, and the step takes all it has.
  for (uint32_t seed = 1; seed <= 10; seed++) {
    world_renew();
    tile_types[T_HILLS].movement_cost = 3;
    terrain_at(5, 4, T_HILLS);
    unit *rider = spawn(0, UW_RIDER, 4, 4);
    rand_seed(seed);
    EXPECT_EQ(attempt(rider, 5, 4), 1) << "a full move rate always moves";
    EXPECT_EQ(rider->moves_left, 0);
  }
}

TEST_F(UnitMoveTest, ZonesOfControlHoldBetweenEnemiesOnLandOnly)
{
  // The mover at (4, 4) beside an enemy at (4, 3); the target (5, 4)
  // beside that enemy and one at (6, 4).
  enum setup { EMPTY, OWN_CITY, OWN_UNIT, ENEMIES_AT_SEA, AWAY };
  const struct {
    const char *name;
    int type;
    setup where;
    bool ignore_zoc;
    int target_x;
    int target_y;
    bool moves;
  } cases[] = {
    {"between enemies", UW_FOOT, EMPTY, false, 5, 4, false},
    {"into an own city", UW_FOOT, OWN_CITY, false, 5, 4, true},
    {"onto own units", UW_FOOT, OWN_UNIT, false, 5, 4, true},
    {"a type that ignores zones", UW_SCOUT, EMPTY, false, 5, 4, true},
    {"the caller's exemption", UW_FOOT, EMPTY, true, 5, 4, true},
    {"ships never hold a zone", UW_FOOT, ENEMIES_AT_SEA, false, 5, 4, true},
    {"away from the enemies", UW_FOOT, AWAY, false, 3, 5, true},
  };
  for (const auto &c : cases) {
    world_renew();
    // Ships need ocean under them, so the two squares are changed before the barges are placed.
    // The mover and its target stay on land and the distances stay the same, which leaves the kind
    // of enemy as the difference.
    if (c.where == ENEMIES_AT_SEA) {
      ocean_at(4, 3);
      ocean_at(6, 4);
      spawn(1, UW_BARGE, 4, 3);
      spawn(1, UW_BARGE, 6, 4);
    } else {
      spawn(1, UW_FOOT, 4, 3);
      spawn(1, UW_FOOT, 6, 4);
    }
    if (c.where == OWN_CITY) {
      make_city(0, 5, 4);
    } else if (c.where == OWN_UNIT) {
      spawn(0, UW_FOOT, 5, 4);
    }
    unit *mover = spawn(0, c.type, 4, 4);
    // Laying out the case may have produced notices of its own, and the comparison below is with
    // the complete list.
    kept_notices.clear();
    EXPECT_EQ(attempt(mover, c.target_x, c.target_y, c.ignore_zoc), c.moves ? 1 : 0) << c.name;
    if (c.moves) {
      EXPECT_TRUE(notices_to(0).empty()) << c.name;
    } else {
      EXPECT_EQ(notices_to(0), std::vector<std::string>{
                                   "Game: Footman can only move into your own zone of control."});
      EXPECT_EQ(mover->x, 4);
      // A step refused by a zone costs nothing: the footman still has its full 3 thirds.
      EXPECT_EQ(mover->moves_left, 3);
    }
  }
}

TEST_F(UnitMoveTest, LandUnitsBoardTravelWithAndLeaveABoat)
{
  ocean_at(5, 4);
  ocean_at(6, 4);
  unit *boat = spawn(0, UW_RAFT, 5, 4);
  unit *foot = spawn(0, UW_FOOT, 4, 4);
  unit *second = spawn(0, UW_FOOT, 4, 4);
  take(0);

  ASSERT_EQ(attempt(foot, 5, 4), 1);
  EXPECT_EQ(foot->activity, ACTIVITY_SENTRY);  // a human's unit at sea waits
  // Boarding alone does not tie the footman to the raft. The link is made when the boat sails, as
  // the check after its move shows.
  EXPECT_EQ(foot->transported_by, -1);
  EXPECT_EQ(attempt(second, 5, 4), 0) << "the raft is full";
  EXPECT_EQ(second->x, 4);
  EXPECT_TRUE(notices_to(0).empty());

  take(0);
  ASSERT_EQ(attempt(boat, 6, 4), 1);
  EXPECT_EQ(foot->x, 6);
  EXPECT_EQ(foot->transported_by, boat->id);
  EXPECT_EQ(foot->activity, ACTIVITY_SENTRY);
  // The boat comes first because arrivals go to the head of the list: the passenger is moved over
  // first, then the raft is put in front of it. The packets below follow the same order.
  EXPECT_EQ(unit_ids(&map_tile_at(6, 4)->units), (std::vector<int>{boat->id, foot->id}));
  EXPECT_EQ(unit_list_count(&map_tile_at(5, 4)->units), 0);
  EXPECT_EQ(tile_seen_count(4, 4, 0), 1);  // only the second footman sees it now
  held_output::sent_log log = take(0);
  ASSERT_EQ(log.units.size(), 2u);
  EXPECT_EQ(log.units[0].id, foot->id);  // the passenger first, carried
  EXPECT_EQ(log.units[0].carried, 1);
  EXPECT_EQ(log.units[1].id, boat->id);
  EXPECT_EQ(log.units[1].carried, 0);

  // The footman spent its moves on boarding and stands on sentry, so it is woken and given a fresh
  // turn's 3 thirds by hand before it lands on (7, 4).
  unit_set_activity(foot, ACTIVITY_IDLE);
  foot->moves_left = 3;
  ASSERT_EQ(attempt(foot, 7, 4), 1);
  EXPECT_EQ(foot->activity, ACTIVITY_IDLE);
  EXPECT_EQ(boat->x, 6);
  // Being turned away from the full raft cost the second footman nothing, so it can still walk.
  EXPECT_EQ(attempt(second, 3, 3), 1);
}

TEST_F(UnitMoveTest, AComputerPlayersUnitStaysIdleAboard)
{
  // Computer control is the one thing that matters here: the same boarding by a human's footman
  // ends in sentry.
  game.players[0].ai.control = 1;
  ocean_at(5, 4);
  spawn(0, UW_BARGE, 5, 4);
  unit *foot = spawn(0, UW_FOOT, 4, 4);
  ASSERT_EQ(attempt(foot, 5, 4), 1);
  EXPECT_EQ(foot->activity, ACTIVITY_IDLE);
}

TEST_F(UnitMoveTest, OnlyMarinesLandInAnEnemyCityFromTheSea)
{
  for (bool marines_exist : {true, false}) {
    world_renew();
    // The notice names the type that is able to land, and that type is looked up through the role
    // cache. After the flag is taken away the cache must be rebuilt, or it would still offer the
    // marine.
    if (!marines_exist) {
      unit_types[UW_MARINE].flags = 0;
      role_cache_rebuild();
    }
    ocean_at(5, 4);
    spawn(0, UW_BARGE, 5, 4);
    // The marine takes the city: it must see its area, as a founded one.
    city_vision_add(make_city(1, 6, 4, 1, "Fort"));
    unit *foot = spawn(0, UW_FOOT, 5, 4);
    unit_set_activity(foot, ACTIVITY_IDLE);
    // No unit defends the city, yet walking in from a boat is already refused as an attack. The
    // refusal leaves the footman its moves, which the landing on (5, 5) below needs.
    EXPECT_EQ(attempt(foot, 6, 4), 0);
    EXPECT_EQ(notices_to(0), std::vector<std::string>{marines_exist
                                                          ? "Game: Only Marine can attack from sea."
                                                          : "Game: Cannot attack from sea."});
    EXPECT_EQ(attempt(foot, 5, 5), 1) << "an empty coast is no attack";
    if (marines_exist) {
      unit *marine = spawn(0, UW_MARINE, 5, 4);
      EXPECT_EQ(attempt(marine, 6, 4), 1);
      EXPECT_EQ(marine->x, 6);
    }
  }
}

TEST_F(UnitMoveTest, AMoveWakesTheSentriesOfOthersAroundItsNewSquare)
{
  // The scout will stop on (5, 4). The sentries at (6, 5), (4, 5) and (6, 3) touch that square,
  // while the one at (7, 4) is two columns off. Of the three neighbours, the ally's and the
  // scout's own side must sleep on.
  unit *enemy_near = spawn(1, UW_FOOT, 6, 5);
  unit *enemy_far = spawn(1, UW_FOOT, 7, 4);
  unit *friend_near = spawn(2, UW_FOOT, 4, 5);
  unit *own_near = spawn(0, UW_FOOT, 6, 3);
  diplstate_both(0, 2, DS_ALLIANCE);
  for (unit *sentry : {enemy_near, enemy_far, friend_near, own_near}) {
    unit_set_activity(sentry, ACTIVITY_SENTRY);
  }
  unit *scout = spawn(0, UW_SCOUT, 4, 4);
  take(1);
  ASSERT_EQ(attempt(scout, 5, 4), 1);
  EXPECT_EQ(enemy_near->activity, ACTIVITY_IDLE);
  EXPECT_EQ(enemy_far->activity, ACTIVITY_SENTRY);
  EXPECT_EQ(friend_near->activity, ACTIVITY_SENTRY);
  EXPECT_EQ(own_near->activity, ACTIVITY_SENTRY);
  held_output::sent_log told = take(1);
  ASSERT_FALSE(told.units.empty());
  // The woken sentry's packet is the last one player 1 gets, so its client ends up with the sentry
  // shown as idle.
  EXPECT_EQ(told.units.back().id, enemy_near->id);
  EXPECT_EQ(told.units.back().activity, ACTIVITY_IDLE);
}

TEST_F(UnitMoveTest, RefusedStepsLeaveTheUnitAsItWas)
{
  enum setup { NOTHING, PEACEFUL_UNIT, PEACEFUL_CITY, ENEMY_CITY_BY_SEA, FORTIFIED };
  const struct {
    const char *name;
    setup what;
    int x;
    int y;
    const char *notice;  // none: refused silently
  } cases[] = {
    {"west of the map", NOTHING, -1, 4, nullptr},
    {"south of the map", NOTHING, 4, 8, nullptr},
    {"two squares away", NOTHING, 6, 4, nullptr},
    {"its own square", NOTHING, 4, 4, nullptr},
    {"a fortified unit", FORTIFIED, 5, 4, nullptr},
    {"a unit at peace", PEACEFUL_UNIT, 5, 4, "Game: No war declared against Cy, cannot attack."},
    {"a city at peace", PEACEFUL_CITY, 5, 4,
     "Game: No war declared against Cy, cannot take over city."},
    {"a ship at a city", ENEMY_CITY_BY_SEA, 5, 4, "Game: Only ground troops can take over a city."},
  };
  for (const auto &c : cases) {
    world_renew();
    int type = UW_FOOT;
    if (c.what == PEACEFUL_UNIT) {
      spawn(2, UW_FOOT, 5, 4);
    } else if (c.what == PEACEFUL_CITY) {
      make_city(2, 5, 4, 1, "Calm");
    } else if (c.what == ENEMY_CITY_BY_SEA) {
      // The barge needs water under it while the city stays on land. The mover is at war with the
      // city's owner, so the refusal is about ships and not about peace.
      ocean_at(4, 4);
      make_city(1, 5, 4, 1, "Port");
      type = UW_BARGE;
    }
    unit *mover = spawn(0, type, 4, 4);
    if (c.what == FORTIFIED) {
      unit_set_activity(mover, ACTIVITY_FORTIFIED);
    }
    // The barge and the footman need not have the same move rate, so the value is read from the
    // unit instead of being written into the table.
    int moves = mover->moves_left;
    kept_notices.clear();
    EXPECT_EQ(attempt(mover, c.x, c.y), 0) << c.name;
    EXPECT_EQ(mover->x, 4) << c.name;
    EXPECT_EQ(mover->moves_left, moves) << c.name;
    // A case without a notice leaves this list empty, and the comparison then demands that the
    // refusal was silent.
    std::vector<std::string> expected;
    if (c.notice) {
      expected.push_back(c.notice);
    }
    EXPECT_EQ(notices_to(0), expected) << c.name;
  }
}

TEST_F(UnitMoveTest, ABarbarianNeverStepsOntoAHut)
{
  game.players[1].ai.is_barbarian = 1;
  tile_add_specials(5, 4, S_HUT);
  unit *raider = spawn(1, UW_FOOT, 4, 4);
  EXPECT_EQ(attempt(raider, 5, 4), 0);
  // The second walker shows that the hut itself does not block a step. It starts at (6, 5), two
  // columns from the raider at (4, 4), so its step does not lead from one square beside an enemy
  // to another.
  unit *walker = spawn(0, UW_FOOT, 6, 5);
  EXPECT_EQ(attempt(walker, 5, 4), 1);
}

TEST_F(UnitMoveTest, ADiplomatBesideAForeignCityIsOfferedItsActions)
{
  city *target = make_city(1, 5, 4, 1, "Spire");
  unit *agent = spawn(0, UW_AGENT, 4, 4);
  take(0);
  // The offer is not a move, so the result is 0 and the agent stays put. Its owner gets the unit's
  // own record first and then the offer, which names the agent and the city by id.
  EXPECT_EQ(attempt(agent, 5, 4), 0);
  EXPECT_EQ(agent->x, 4);
  EXPECT_EQ(take(0).order,
            (std::vector<std::string>{"unit " + std::to_string(agent->id),
                                      "diplomat action 0 " + std::to_string(agent->id) + " " +
                                          std::to_string(target->id)}));

  // A computer player's diplomat on its way goes on without asking.
  game.players[0].ai.control = 1;
  unit_set_activity(agent, ACTIVITY_GOTO);
  EXPECT_EQ(attempt(agent, 5, 4), 0);
  EXPECT_TRUE(take(0).order.empty());
}

TEST_F(UnitMoveTest, AnAirliftFliesBetweenTwoMarkedCities)
{
  city *from = make_city(0, 1, 1, 1, "Here");
  city *to = make_city(0, 7, 6, 1, "There");
  unit *foot = spawn(0, UW_FOOT, 1, 1);
  // With a single mark the step falls back to the ordinary rules, and (7, 6) is far more than one
  // square from (1, 1). The mark must survive this failure, because the second attempt needs both.
  from->airlift = 1;
  EXPECT_EQ(attempt(foot, 7, 6), 0) << "one mark is not enough; the city is far";
  to->airlift = 1;
  take(0);
  ASSERT_EQ(attempt(foot, 7, 6), 1);
  EXPECT_EQ(foot->x, 7);
  EXPECT_EQ(foot->moves_left, 0);
  // Each mark is 0 or 1, so a sum of 0 means that the flight used up both. Another flight would
  // need both cities marked again.
  EXPECT_EQ(from->airlift + to->airlift, 0);
  EXPECT_EQ(notices_to(0), std::vector<std::string>{"Game: Footman transported succesfully."});
  held_output::sent_log log = take(0);
  // A city may be sent more than once during the flight, so the test asks for at least one packet
  // for each end.
  EXPECT_GE(log.count("city " + std::to_string(from->id) + " size 1"), 1);
  EXPECT_GE(log.count("city " + std::to_string(to->id) + " size 1"), 1);
}

TEST_F(UnitMoveTest, AMoveRefreshesTheCitiesItConcernsArrivalHomeDeparture)
{
  enum place { OPEN, OWN_CITY, FORTRESS };
  const struct {
    const char *name;
    // The unit goes from (4, 4) to (5, 4). A home at (2, 1) lies within three squares of either,
    // so a fortress there concerns it; a home at (0, 1) is five columns from the fortress at (5,
    // 4) and is left alone.
    place from, to;
    int home_x;  // the home city on row 1
    bool computer;
    std::vector<std::string> expected;  // A the arrival, H the home, D the departure
  } cases[] = {
    {"between two own cities", OWN_CITY, OWN_CITY, 1, false, {"A", "H", "D"}},
    {"into an own city", OPEN, OWN_CITY, 1, false, {"A", "H"}},
    {"out of an own city", OWN_CITY, OPEN, 1, false, {"H", "D"}},
    {"onto a fortress near home", OPEN, FORTRESS, 2, false, {"H"}},
    {"off a fortress near home", FORTRESS, OPEN, 2, false, {"H"}},
    {"onto a fortress far from home", OPEN, FORTRESS, 0, false, {}},
    {"a computer player's unit", OWN_CITY, OWN_CITY, 1, true, {}},
  };
  for (const auto &c : cases) {
    world_renew();
    game.players[0].ai.control = c.computer ? 1 : 0;
    city *home = make_city(0, c.home_x, 1, 1, "Home");
    std::map<int, std::string> label = {{home->id, "H"}};
    const int xs[] = {4, 5};
    const place places[] = {c.from, c.to};
    for (int i = 0; i < 2; i++) {
      if (places[i] == OWN_CITY) {
        label[make_city(0, xs[i], 4, 1, i == 0 ? "Left" : "Right")->id] = i == 0 ? "D" : "A";
      } else if (places[i] == FORTRESS) {
        tile_add_specials(xs[i], 4, S_FORTRESS);
      }
    }
    unit *foot = unit_spawn(&game.players[0], 4, 4, UW_FOOT, false, home->id, -1);
    take(0);
    ASSERT_EQ(attempt(foot, 5, 4), 1) << c.name;
    std::vector<std::string> refreshed;
    for (const city_info_packet &packet : take(0).cities) {
      // Looking up a city without a label gives an empty string, so a refresh of an unexpected
      // city shows up as an extra entry. The order counts too: arrival, home, departure.
      refreshed.push_back(label[packet.id]);
    }
    EXPECT_EQ(refreshed, c.expected) << c.name;
  }
}

}  // namespace

namespace {

// An enemy on the target square turns the step into an attack, and each case with a notice breaks
// one condition for it. Refusals must leave both units untouched.
TEST_F(UnitMoveTest, AStepOntoAnEnemyBecomesAnAttackOrIsRefused)
{
  enum setup { OPEN, AT_SEA, IN_NEUTRAL_CITY };
  const struct {
    const char *name;
    int type;
    setup where;
    int moves;
    int activity;
    bool computer;
    const char *notice;  // none: the attack takes place
  } cases[] = {
    {"a plain attack", UW_RIDER, OPEN, 6, ACTIVITY_IDLE, false, nullptr},
    {"a goto onto the enemy itself", UW_RIDER, OPEN, 6, ACTIVITY_GOTO, false, nullptr},
    {"a goto further on", UW_RIDER, OPEN, 6, ACTIVITY_GOTO, false,
     "Game: Rider aborted GOTO as there are units in the way."},
    {"a computer player's goto", UW_RIDER, OPEN, 6, ACTIVITY_GOTO, true,
     "Game: Aborting GOTO for AI attack procedures."},
    {"no moves left", UW_RIDER, OPEN, 0, ACTIVITY_IDLE, false, "Game: This unit has no moves left."},
    {"no attack value", UW_SCOUT, OPEN, 3, ACTIVITY_IDLE, false,
     "Game: A Scout cannot attack other units."},
    {"a ship from the shore", UW_RIDER, AT_SEA, 6, ACTIVITY_IDLE, false,
     "Game: You can't attack there."},
    {"in a city at peace", UW_RIDER, IN_NEUTRAL_CITY, 6, ACTIVITY_IDLE, false,
     "Game: Can't attack Bo's unit in the city of Calm because you are not at war with Cy."},
  };
  for (const auto &c : cases) {
    world_renew();
    game.players[0].ai.control = c.computer ? 1 : 0;
    int enemy_type = UW_FOOT;
    if (c.where == AT_SEA) {
      ocean_at(5, 4);
      enemy_type = UW_BARGE;
    } else if (c.where == IN_NEUTRAL_CITY) {
      // Bo's unit may stand in Cy's city because the two are allied. Ann is at war with Bo but not
      // with Cy, and the city's owner decides.
      diplstate_both(1, 2, DS_ALLIANCE);
      make_city(2, 5, 4, 1, "Calm");
    }
    unit *enemy = spawn(1, enemy_type, 5, 4);
    unit *attacker = spawn(0, c.type, 4, 4);
    attacker->moves_left = c.moves;
    attacker->activity = c.activity;
    // One case is picked out by its name and aims past the enemy, at (6, 4). The computer player's
    // goto aims at the enemy's own square and is still called off, unlike the human's.
    attacker->goto_x = std::string(c.name) == "a goto further on" ? 6 : 5;
    attacker->goto_y = 4;
    // The fight destroys one of the two units, so its pointer must not be used afterwards. The ids
    // are kept for looking up who is left, and the test accepts either winner.
    int attacker_id = attacker->id;
    int enemy_id = enemy->id;
    kept_notices.clear();
    int result = attempt(attacker, 5, 4);
    if (c.notice) {
      EXPECT_EQ(result, 0) << c.name;
      EXPECT_EQ(notices_to(0), std::vector<std::string>{c.notice}) << c.name;
      EXPECT_EQ(attacker->x, 4) << c.name;
      EXPECT_EQ(attacker->moves_left, c.moves) << c.name;
      EXPECT_EQ(enemy->hp, 10) << c.name;
    } else {
      EXPECT_EQ(result, 1) << c.name;
      EXPECT_TRUE(unit_lookup_id(attacker_id) == nullptr || unit_lookup_id(enemy_id) == nullptr)
          << c.name;
    }
  }
}

}  // namespace
