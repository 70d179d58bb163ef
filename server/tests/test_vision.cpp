// Vision on hand-made maps: what a unit's moves reveal and fog for its
// owner, what stays remembered under fog, the border ring sent once per
// resend, the map exchange, and the senders of units, cities, players and
// spaceships. Every player's output is held and read back as packets.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "capability.h"
#include "citytools.h"
#include "connection.h"
#include "game.h"
#include "gamehand.h"
#include "map.h"
#include "maphand.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "packets_world.h"
#include "plrhand.h"
#include "spacerace.h"
#include "test_log_capture.h"
#include "unittools.h"
#include "held_output.h"
#include "vision_world.h"

namespace {

using held_output::tile_text;

using held_output::sent_log;

// Each test gets a 10 x 8 grassland map with fog, two players and land units that see one square
// around them. The base fixture comes up first and goes down last. The connections open once the
// players exist, and close before the private maps are freed and the world is reset.
class VisionTest : public LogCaptureTest {
protected:
  held_peers peers;

  void SetUp() override
  {
    LogCaptureTest::SetUp();
    vision_world_make(10, 8, 2, 1);
    peers.open();
  }

  void TearDown() override
  {
    peers.close();
    vision_world_release();
    world_reset();
    LogCaptureTest::TearDown();
  }

  // Hands over what the player was sent since the last take, so a bare take(0) throws away the
  // packets of the set-up before the step under test.
  sent_log take(int player_no)
  {
    return peers.take(player_no);
  }

  static unit *spawn(int owner, int x, int y)
  {
    return unit_spawn(&game.players[owner], x, y, TEST_LAND_UNIT, false, 0, -1);
  }

  // How many sights the player has on a square, not whether it is known: 0 means fogged or
  // unknown, and two units on one square give 2.
  static int seen(int x, int y, int player_no = 0)
  {
    return tile_seen_count(x, y, player_no);
  }
};

// Keeps the order of the squares given, because whole packet sequences are compared. In known, 0
// stands for unknown, 1 for known but fogged and 2 for in sight.
std::vector<std::string> tiles_known(std::initializer_list<std::pair<int, int>> squares,
                                     int known)
{
  std::vector<std::string> texts;
  for (auto [x, y] : squares) {
    texts.push_back(tile_text(x, y, known));
  }
  return texts;
}

// Puts the expected groups end to end, so the order between groups, such as ring before square, is
// checked too.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
  std::vector<std::string> all;
  for (const auto &part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// With radius 1 a unit at (3, 3) sees x and y from 2 to 4, and the ring around that runs from 1 to
// 5, sixteen squares. The step to (4, 3) moves the sight to x 3 to 5, so just the columns x = 2
// and x = 5 change state.
TEST_F(VisionTest, AMoveRevealsAheadAndFogsBehindForItsOwnerOnly)
{
  unit *warrior = spawn(0, 3, 3);
  sent_log created = take(0);
  // The ring just outside first, as unknown; then the 3 x 3 square in sight.
  EXPECT_EQ(created.tile_texts(),
            joined({tiles_known({{1, 1}, {5, 1}, {1, 2}, {5, 2}, {1, 3}, {5, 3}, {1, 4}, {5, 4},
                                 {1, 5}, {5, 5}, {2, 1}, {2, 5}, {3, 1}, {3, 5}, {4, 1}, {4, 5}},
                                0),
                    tiles_known({{2, 2}, {3, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}, {2, 4}, {3, 4},
                                 {4, 4}},
                                2)}));
  EXPECT_EQ(created.count("unit " + std::to_string(warrior->id)), 2);
  EXPECT_TRUE(tile_known_by(3, 3, &game.players[0]));
  EXPECT_FALSE(tile_known_by(5, 3, &game.players[0]));

  // The new sight is counted before the old one is dropped: column x = 2 goes out in the ring as 2
  // and afterwards as 1. Dropping first would fog and reveal again the columns x = 3 and 4, which
  // both views share.
  vision_unit_step(warrior, 4, 3);
  EXPECT_EQ(take(0).tile_texts(),
            joined({// the new ring: the column behind (known, still in sight), the new column
                    {tile_text(6, 1, 0), tile_text(2, 2, 2), tile_text(6, 2, 0),
                     tile_text(2, 3, 2), tile_text(6, 3, 0), tile_text(2, 4, 2),
                     tile_text(6, 4, 0), tile_text(6, 5, 0)},
                    // the new column comes into sight, the old one falls into fog
                    tiles_known({{5, 2}, {5, 3}, {5, 4}}, 2),
                    tiles_known({{2, 2}, {2, 3}, {2, 4}}, 1)}));
  EXPECT_EQ(seen(2, 3), 0);
  EXPECT_EQ(seen(3, 3), 1);
  EXPECT_EQ(seen(5, 3), 1);
  EXPECT_TRUE(tile_known_by(2, 3, &game.players[0]));  // fogged, still known
  EXPECT_TRUE(take(1).order.empty());
}

// Sight is a count, not a flag. At (2, 3) it is 2 after both spawns, 1 when the first unit leaves,
// with no packet saying fogged, and 0 when the second leaves, which sends the square as fogged.
TEST_F(VisionTest, ATileSeenByTwoUnitsFogsOnlyWhenBothLeave)
{
  unit *first = spawn(0, 3, 3);
  unit *second = spawn(0, 3, 3);
  EXPECT_EQ(seen(2, 3), 2);
  take(0);
  vision_unit_step(first, 4, 3);
  EXPECT_EQ(seen(2, 3), 1);
  EXPECT_EQ(take(0).count(tile_text(2, 3, 1)), 0);
  vision_unit_step(second, 4, 3);
  EXPECT_EQ(seen(2, 3), 0);
  EXPECT_EQ(take(0).count(tile_text(2, 3, 1)), 1);
}

// A square sent in a ring is marked and left out of later rings until known_tiles_send clears the
// marks. (1, 3) is two columns from the unit, so it is ring and never sight: sent on arrival,
// silent during the step away and back.
TEST_F(VisionTest, BorderTilesGoOutOnceUntilTheNextFullResend)
{
  tile_set_terrain(1, 3, T_HILLS);
  unit *warrior = spawn(0, 3, 3);
  sent_log first = take(0);
  ASSERT_EQ(first.count(tile_text(1, 3, 0)), 1);
  for (const tile_info_packet &t : first.tiles) {
    if (t.x == 1 && t.y == 3) {
      EXPECT_EQ(t.type, T_HILLS);  // unknown, but with its real terrain
    }
  }
  vision_unit_step(warrior, 4, 3);
  vision_unit_step(warrior, 3, 3);
  EXPECT_EQ(take(0).count(tile_text(1, 3, 0)), 0);

  // A full resend clears the marks: every known tile once more, and the
  // border once more.
  known_tiles_send(&game.players[0]);
  sent_log resend = take(0);
  EXPECT_EQ(resend.count(tile_text(1, 3, 0)), 1);
  EXPECT_EQ(resend.count(tile_text(3, 3, 2)), 2);  // as a neighbour's ring, and itself
  EXPECT_EQ(resend.count(tile_text(2, 3, 1)), 0);
  EXPECT_EQ(resend.count(tile_text(5, 3, 1)), 2);  // fogged after the step back
  // The known area now spans x 2 to 5, so (6, 3) is its border and goes out once, while (7, 3)
  // lies one column further and does not.
  EXPECT_EQ(resend.count(tile_text(6, 3, 0)), 1);
  EXPECT_EQ(resend.count(tile_text(7, 3, 0)), 0);

  // Along the top row the ring's squares off the map stand for the row.
  spawn(0, 8, 0);
  take(0);
  known_tiles_send(&game.players[0]);
  EXPECT_EQ(take(0).count(tile_text(8, 0, 2)), 2);
  // Reaching past the top edge for sight and ring must not log anything, unlike a direct
  // player_tile_at call with y = -1.
  EXPECT_TRUE(captured.empty());
}

// The city at (6, 3) is in sight from (5, 3) and one column out of sight from (4, 3), so a single
// step switches the player between live data and memory.
TEST_F(VisionTest, FoggedTilesAndCitiesStayAsLastSeen)
{
  city *far = world_add_city(1, 500, 6, 3, "Far");
  far->size = 3;
  city_vision_add(far);
  unit *scout = spawn(0, 5, 3);
  sent_log seen_once = take(0);
  EXPECT_EQ(seen_once.count("city 500 size 3"), 1);
  ASSERT_EQ(seen_once.cities.size(), 1u);
  EXPECT_STREQ(seen_once.cities[0].name, "Far");
  EXPECT_EQ(seen_once.cities[0].ppl_content, 3);  // a foreign city as seen from outside

  vision_unit_step(scout, 4, 3);
  EXPECT_EQ(take(0).count(tile_text(6, 3, 1)), 1);
  take(1);

  // The city grows and the square gets a road out of sight.
  far->size = 5;
  tile_add_specials(6, 3, S_ROAD);
  // A null receiver means those who see the square now: the fogged player gets nothing, the owner
  // gets the new size.
  tile_info_send(nullptr, 6, 3);
  city_info_send(nullptr, far);
  EXPECT_TRUE(take(0).order.empty());
  EXPECT_EQ(take(1).count("city 500 size 5"), 1);  // the owner

  // Naming a receiver sends even under fog, but what goes out is that player's memory: size 3
  // instead of 5, and no road.
  tile_info_send(&game.players[0], 6, 3);
  city_info_send(&game.players[0], far);
  sent_log remembered = take(0);
  EXPECT_EQ(remembered.order, (std::vector<std::string>{tile_text(6, 3, 1), "city 500 size 3"}));
  EXPECT_EQ(remembered.tiles[0].special, 0);

  // Destroyed under fog: remembered until the square is seen again.
  city_destroy(far);
  EXPECT_TRUE(take(0).order.empty());
  // Seeing the square again delivers both overdue facts at once: the city is gone and the road is
  // there.
  vision_unit_step(scout, 5, 3);
  sent_log back = take(0);
  EXPECT_EQ(back.count("remove city 500"), 1);
  EXPECT_EQ(back.count(tile_text(6, 3, 2)), 1);
  for (const tile_info_packet &t : back.tiles) {
    if (t.x == 6 && t.y == 3) {
      EXPECT_EQ(t.special, S_ROAD);
    }
  }
}

// The unit at (1, 1) knows x and y from 0 to 2. The city adds one sight to the squares of its own
// area: (2, 2) goes from 1 to 2, while (4, 2) goes from 0 to 1 and stays unknown.
TEST_F(VisionTest, ANewCityRaisesTheCountsOfUnseenLandWithoutRevealingIt)
{
  spawn(0, 1, 1);
  take(0);
  city *town = world_add_city(0, 600, 2, 2, "Town");
  city_vision_add(town);
  EXPECT_EQ(seen(2, 2), 2);  // known: revealed once more
  EXPECT_EQ(seen(4, 2), 1);  // never seen: counted, not revealed
  EXPECT_FALSE(tile_known_by(4, 2, &game.players[0]));
  EXPECT_EQ(take(0).count(tile_text(4, 2, 2)), 0);

  // Removal must take back exactly what was added, also from unrevealed squares; otherwise (4, 2)
  // would keep a sight without a viewer.
  city_vision_remove(town);
  EXPECT_EQ(seen(2, 2), 1);
  EXPECT_EQ(seen(4, 2), 0);
}

TEST_F(VisionTest, WithoutFogASquareStaysInSightAfterItsViewerLeaves)
{
  game.fogofwar = 0;
  // The private map is made again after the setting changes, so that it starts with a base sight:
  // (6, 6), with no viewer, counts 1, and (3, 3) counts 2 with the unit on it.
  player_map_create(&game.players[0]);
  unit *warrior = spawn(0, 3, 3);
  EXPECT_EQ(seen(3, 3), 2);
  vision_unit_step(warrior, 4, 3);
  EXPECT_EQ(seen(2, 3), 1);
  EXPECT_EQ(take(0).count(tile_text(2, 3, 1)), 0);
  EXPECT_EQ(seen(6, 6), 1);
  EXPECT_FALSE(tile_known_by(6, 6, &game.players[0]));
}

// Turning the fog off adds one sight and turning it on takes it away, on top of what units give:
// (3, 3) goes 1, 2, 1 and the fogged (5, 3) goes 0, 1, 0.
TEST_F(VisionTest, SwitchingTheFogAddsOrTakesOneSightEverywhere)
{
  unit *warrior = spawn(0, 3, 3);
  city *far = world_add_city(1, 750, 6, 3, "Far");
  vision_unit_step(warrior, 4, 3);
  vision_unit_step(warrior, 3, 3);  // (6, 3) never seen; (5, 3) fogged
  // Makes (6, 3) known without the player ever having seen the city there; switching the fog off
  // has to supply the copy, with the present size 7.
  tile_mark_known(6, 3, &game.players[0]);
  far->size = 7;
  player_fog_turn_off(&game.players[0]);
  EXPECT_EQ(seen(3, 3), 2);
  EXPECT_EQ(seen(5, 3), 1);
  EXPECT_EQ(seen(8, 7), 1);
  ASSERT_NE(player_tile_at(6, 3, 0)->city, nullptr);  // known squares' cities renewed
  EXPECT_EQ(player_tile_at(6, 3, 0)->city->size, 7);
  EXPECT_EQ(take(0).count("city 750 size 7"), 1);

  // A year set just before the switch shows that the stamp dates from the moment the fog returns,
  // not from the unit's earlier step away.
  game.year = -3000;
  player_fog_turn_on(&game.players[0]);
  EXPECT_EQ(seen(3, 3), 1);
  EXPECT_EQ(seen(5, 3), 0);
  EXPECT_EQ(player_tile_at(5, 3, 0)->last_seen_year, -3000);
  EXPECT_EQ(take(0).count(tile_text(5, 3, 1)), 2);  // the full resend: ring and itself
}

// Showing an area gives memory without sight: squares and cities are copied and dated this year,
// but the count stays 0, so the tile goes out as fogged.
TEST_F(VisionTest, ShownAreasAreKnownButNotSeen)
{
  world_add_city(1, 700, 5, 5, "Seen");
  vision_show_area(&game.players[0], 5, 5, 1);
  sent_log shown = take(0);
  EXPECT_EQ(shown.count(tile_text(5, 5, 1)), 1);
  EXPECT_EQ(shown.count("city 700 size 1"), 1);
  EXPECT_TRUE(tile_known_by(4, 4, &game.players[0]));
  EXPECT_EQ(seen(4, 4), 0);
  EXPECT_EQ(player_tile_at(5, 5, 0)->last_seen_year, game.year);
  EXPECT_NE(player_tile_at(5, 5, 0)->city, nullptr);
}

// Each square of the 10 x 8 map goes out once, 80 packets with no ring packets on top. The unit
// and city are player 1's and out of player 0's sight, so only the grant can deliver them.
TEST_F(VisionTest, TheWholeMapGrantedIsKnownAndSeenWithWhatStandsOnIt)
{
  unit *far = spawn(1, 8, 6);
  world_add_city(1, 760, 8, 1, "Edge");
  take(0);
  vision_grant_all(&game.players[0]);
  sent_log granted = take(0);
  EXPECT_EQ(granted.tiles.size(), 80u);
  EXPECT_EQ(granted.count("unit " + std::to_string(far->id)), 1);
  EXPECT_EQ(granted.count("city 760 size 1"), 1);
  EXPECT_TRUE(tile_known_and_seen_by(0, 7, 0));
  EXPECT_EQ(seen(0, 7), 1);
}

// The terrain tells whose version the receiver ends with: hills are the giver's, desert the
// receiver's memory, grassland its present sight. Knowledge passes when the giver knows the square
// and the receiver does not see it, and either does not know it or has an older year: -1000 beats
// -2000, but equal years change nothing.
TEST_F(VisionTest, MapExchangeKeepsWhatTheReceiverSeesOrRemembersLater)
{
  struct exchange_case {
    const char *what;
    bool receiver_sees;
    int giver_year, receiver_year;  // 0: does not know
    int expected_terrain;
  };
  const exchange_case cases[] = {
    {"unknown to the receiver", false, -1000, 0, T_HILLS},
    {"remembered earlier", false, -1000, -2000, T_HILLS},
    {"remembered later", false, -2000, -1000, T_DESERT},
    {"remembered as recently", false, -1000, -1000, T_DESERT},
    {"in the receiver's sight", true, -1000, -3000, T_GRASSLAND},
    {"unknown to the giver", false, 0, -3000, T_DESERT},
  };
  for (const exchange_case &c : cases) {
    SCOPED_TRACE(c.what);
    player *giver = &game.players[0];
    player *receiver = &game.players[1];
    player_map_create(giver);
    player_map_create(receiver);
    for (player *p : {giver, receiver}) {
      tile_unmark_known(7, 6, p);
    }
    if (c.giver_year) {
      tile_mark_known(7, 6, giver);
      *player_tile_at(7, 6, 0) = {T_HILLS, 0, 0, static_cast<int16_t>(c.giver_year), nullptr};
    }
    if (c.receiver_year) {
      tile_mark_known(7, 6, receiver);
      *player_tile_at(7, 6, 1) = {T_DESERT, 0, 0, static_cast<int16_t>(c.receiver_year),
                                  nullptr};
    }
    // Overwrites the remembered entry made just above. The 1 in the third place is the sight
    // count, which protects the square although the receiver's year -3000 is older than the
    // giver's.
    if (c.receiver_sees) {
      tile_mark_known(7, 6, receiver);
      *player_tile_at(7, 6, 1) = {T_GRASSLAND, 0, 1, static_cast<int16_t>(c.receiver_year),
                                  nullptr};
    }
    take(1);
    map_give_world(giver, receiver);
    EXPECT_EQ(player_tile_at(7, 6, 1)->terrain, c.expected_terrain);
    bool learnt = c.expected_terrain == T_HILLS;
    EXPECT_EQ(take(1).count(tile_text(7, 6, 1)), learnt ? 1 : 0);
    // The copy keeps the giver's year; with the present year, old news would look fresh in a later
    // exchange.
    if (learnt) {
      EXPECT_EQ(player_tile_at(7, 6, 1)->last_seen_year, c.giver_year);
    }
  }
}

TEST_F(VisionTest, AGiverSharesTheCitiesItRemembers)
{
  city *far = world_add_city(0, 800, 6, 3, "Far");
  spawn(0, 6, 3);
  unit *looker = spawn(1, 4, 3);
  vision_unit_step(looker, 5, 3);  // sees the city, then leaves
  vision_unit_step(looker, 4, 3);
  ASSERT_EQ(player_tile_at(6, 3, 1)->city->size, 1);
  far->size = 4;
  // Setting the size by hand does not touch the copies, so the giver's is renewed before it is
  // shared. Player 1 still remembers size 1 here.
  update_player_city_copy(&game.players[0], far);
  take(1);
  map_give_cities(far, &game.players[0], &game.players[1]);
  sent_log given = take(1);
  EXPECT_EQ(given.count("city 800 size 4"), 1);
  EXPECT_EQ(player_tile_at(6, 3, 1)->city->size, 4);
}

// Nobody sees (5, 5), so its count is 0, and taking one away wraps the unsigned value past 60000,
// which ends the program.
TEST_F(VisionTest, ASeenCountBelowZeroIsAnInternalFault)
{
  EXPECT_DEATH(
      {
        log_reset();
        vision_cover_area(&game.players[0], 5, 5, 0);
      },
      "square 5,5 has a seen value > 60000 \\(wrap\\)for player YourName");
}

// Columns wrap and rows clamp: on this map x = 13 becomes 3, y = -1 becomes 0 and y = 8 becomes 7.
// The log shows the coordinates as asked for.
TEST_F(VisionTest, APlayerTileOffTheMapIsLoggedAndClamped)
{
  EXPECT_EQ(player_tile_at(3, -1, 0), player_tile_at(3, 0, 0));
  EXPECT_EQ(player_tile_at(13, 8, 1), player_tile_at(3, 7, 1));
  EXPECT_EQ(captured, (std::vector<std::string>{"0: Trying to get nonexistant tile at 3,-1",
                                                "0: Trying to get nonexistant tile at 13,8"}));
}

// At (8, 6) player 1's unit is out of player 0's sight; at (4, 4) each unit stands inside the
// other's 3 x 3 view.
TEST_F(VisionTest, UnitsGoToThoseWhoSeeThemAndRemovalToEverybody)
{
  unit *near = spawn(0, 3, 3);
  unit *far = spawn(1, 8, 6);
  take(0);
  take(1);
  unit_info_send(nullptr, far);
  EXPECT_TRUE(take(0).order.empty());
  EXPECT_EQ(take(1).order, std::vector<std::string>{"unit " + std::to_string(far->id)});

  // Player 1 comes into sight: it sees the unit there; player 0 sees its.
  vision_unit_step(far, 4, 4);
  EXPECT_EQ(take(1).count("unit " + std::to_string(near->id)), 1);
  unit_info_send(nullptr, far);
  EXPECT_EQ(take(0).order, std::vector<std::string>{"unit " + std::to_string(far->id)});

  // The id is read before the wipe, because near must not be used after it.
  int id = near->id;
  unit_wipe(near);
  EXPECT_EQ(take(1).count("remove unit " + std::to_string(id)), 1);
  EXPECT_EQ(seen(3, 3), 0);
}

// With 3 unhappy against 1 happy among 4 citizens the town is in disorder. A foreigner does not
// get those figures: in sight it is told of 4 unhappy, under fog of 4 content.
TEST_F(VisionTest, ForeignCitiesShowDisorderOnlyWhileInSight)
{
  city *town = world_add_city(1, 900, 6, 3, "Riot");
  town->size = 4;
  town->citizens_unhappy[CITY_MOOD_FINAL] = 3;
  town->citizens_happy[CITY_MOOD_FINAL] = 1;
  town->improvements[B_CAPITAL] = 1;
  town->city_map[1][0] = C_TILE_WORKER;  // square (1, 0)
  unit *scout = spawn(0, 5, 3);
  sent_log seen_now = take(0);
  ASSERT_EQ(seen_now.cities.size(), 1u);
  const city_info_packet &copy = seen_now.cities[0];
  EXPECT_EQ(copy.ppl_unhappy, 4);
  EXPECT_EQ(copy.ppl_content, 0);
  EXPECT_EQ(copy.ppl_elvis, 4);
  EXPECT_EQ(copy.improvements[B_CAPITAL], '1');
  EXPECT_STREQ(copy.city_map, "2000200000001000000020002");  // nothing worked

  vision_unit_step(scout, 4, 3);
  take(0);
  city_info_send(&game.players[0], town);
  sent_log remembered = take(0);
  ASSERT_EQ(remembered.cities.size(), 1u);
  EXPECT_EQ(remembered.cities[0].ppl_unhappy, 0);
  EXPECT_EQ(remembered.cities[0].ppl_content, 4);

  // The owner gets the whole record, the city map y outer and x inner.
  city_info_send(&game.players[1], town);
  sent_log full = take(1);
  ASSERT_EQ(full.cities.size(), 1u);
  EXPECT_EQ(full.cities[0].ppl_unhappy, 3);
  // The worker at city_map[1][0] must land at index 1; with x and y swapped it would be at index
  // 5, which is therefore checked too.
  EXPECT_EQ(full.cities[0].city_map[0 * 5 + 1], '1');
  EXPECT_EQ(full.cities[0].city_map[1 * 5 + 0], '0');
}

TEST_F(VisionTest, PlayerAndSpaceshipInformationGoesToEachReceiver)
{
  player *ann = &game.players[0];
  player *bob = &game.players[1];
  safe_strcpy_array(ann->name, "Ann");
  ann->invs[0] = TECH_KNOWN;
  // Cuts the inventions string to three characters: known gives 1 and merely reachable gives 0,
  // hence 101.
  game.num_tech_types = 3;
  ann->invs[1] = TECH_REACHABLE;
  ann->invs[2] = TECH_KNOWN;
  safe_strcpy_array(ann->conn->capability, "+1.11 caps");
  connection *bob_conn = bob->conn;
  bob->conn = nullptr;  // without a connection: nothing sent, no capability
  player_info_send(nullptr, nullptr);
  bob->conn = bob_conn;
  sent_log to_ann = take(0);
  EXPECT_EQ(to_ann.order, (std::vector<std::string>{"player 0", "player 1"}));
  EXPECT_STREQ(to_ann.players[0].name, "Ann");
  EXPECT_STREQ(to_ann.players[0].inventions, "101");
  EXPECT_STREQ(to_ann.players[0].capability, "+1.11 caps");
  EXPECT_STREQ(to_ann.players[1].capability, "");
  EXPECT_TRUE(take(1).order.empty());

  // The packet carries coarser figures than the ship: 0.87654 arrives as 0.8765 and 12500 as
  // 12000. No launch is set here, and the year goes out as 9999.
  ann->spaceship.success_rate = 0.87654;
  ann->spaceship.population = 12500;
  ann->spaceship.structure[3] = 1;
  spaceship_info_send(ann, nullptr);
  for (int receiver : {0, 1}) {
    sent_log ships = take(receiver);
    ASSERT_EQ(ships.order, std::vector<std::string>{"ship 0"});
    EXPECT_FLOAT_EQ(ships.ships[0].success_rate, 0.8765f);
    EXPECT_EQ(ships.ships[0].population, 12000);
    EXPECT_EQ(ships.ships[0].launch_year, 9999);
    EXPECT_STREQ(ships.ships[0].structure, "00010000000000000000000000000000");
  }
}

// The time left is the timeout less the time since the turn began: 60 - 45 = 15. Without a timeout
// it is 0 and not -45, and an overrun turn gives a negative value, 10 - 12 = -2.
TEST_F(VisionTest, GameInformationCarriesEachReceiversNumberAndTheTimeLeft)
{
  struct timeout_case {
    int timeout, started_ago, expected;
  };
  for (const timeout_case &c : {timeout_case{60, 45, 15}, timeout_case{0, 45, 0},
                                timeout_case{10, 12, -2}}) {
    game.timeout = c.timeout;
    game.turn_start = time(nullptr) - c.started_ago;
    game_info_send(nullptr);
    for (int receiver : {0, 1}) {
      sent_log log = take(receiver);
      ASSERT_EQ(log.games.size(), 1u);
      EXPECT_EQ(log.games[0].player_idx, receiver);
      // The clock may tick between setting turn_start and sending, hence the tolerance of one
      // second.
      EXPECT_NEAR(log.games[0].seconds_to_turndone, c.expected, 1);
    }
  }
}

// Announcing the year also does bookkeeping: turn_done is cleared and the idle count rises from 4
// to 5, even for a player without a connection.
TEST_F(VisionTest, TheNewYearReachesEveryPlayerWithItsNotice)
{
  game.players[1].turn_done = 1;
  game.players[1].nturns_idle = 4;
  connection *bob_conn = game.players[1].conn;
  game.players[1].conn = nullptr;  // counted, but nothing to send
  game.year = -3950;
  year_notice_send(game.year);
  game.players[1].conn = bob_conn;
  EXPECT_EQ(game.players[1].turn_done, 0);
  EXPECT_EQ(game.players[1].nturns_idle, 5);
  EXPECT_EQ(take(0).order, (std::vector<std::string>{"type 6", "Year: 3950 BC"}));
  EXPECT_TRUE(take(1).order.empty());
}

// Both players see the city's square, player 1 from (4, 4). The notice goes to the city's owner
// alone, ahead of the tile, and the changed tile goes to both.
TEST_F(VisionTest, RailroadsReachEveryCityOfThePlayer)
{
  terrain_rules.may_road = 1;
  world_add_city(0, 950, 3, 3, "Rail");
  spawn(0, 3, 3);
  spawn(1, 4, 4);
  take(0);
  take(1);
  city_rails_upgrade(&game.players[0], true);
  EXPECT_TRUE(tile_specials_at(3, 3) & S_RAILROAD);
  sent_log own = take(0);
  ASSERT_EQ(own.order.size(), 2u);
  EXPECT_EQ(own.order[0], "Game: New hope sweeps like fire through the country as the "
                          "discovery of railroad is announced.\n      Workers spontaneously "
                          "gather and upgrade all cities with railroads.");
  EXPECT_EQ(own.order[1], tile_text(3, 3, 2));
  EXPECT_EQ(take(1).order, std::vector<std::string>{tile_text(3, 3, 2)});

  // Where the rules allow no roads, the call must end without a notice or a tile.
  terrain_rules.may_road = 0;
  city_rails_upgrade(&game.players[0], false);
  EXPECT_TRUE(take(0).order.empty());
}

}  // namespace
