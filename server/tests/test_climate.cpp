// Global warming and nuclear winter on hand-made maps: the terrain each
// event leaves near water and away from it, the draws (x then y, two per
// try, at most one try per square), the lost specials, the workers whose
// work stops, what the players are sent and told.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "city_turn_fixture.h"
#include "climate.h"
#include "events.h"
#include "game.h"
#include "held_output.h"
#include "map.h"
#include "maphand.h"
#include "rand.h"
#include "rand_script.h"
#include "srv_main.h"
#include "unit.h"
#include "unittools.h"

namespace {

using texts = std::vector<std::string>;
using square = std::pair<int, int>;

// Both texts are compared whole and in this order, against the notices each player gets and
// against everything else that was sent.
const texts warming_messages = {
  "Game: Global warming has occurred!",
  "Game: Coastlines have been flooded and vast ranges of grassland have become deserts.",
};
const texts winter_messages = {
  "Game: Nuclear winter has occurred!",
  "Game: Wetlands have dried up and vast ranges of grassland have become tundra.",
};

// What each land terrain becomes: {near water, away from water}.
struct climate_row {
  int terrain;
  int warming_near, warming_away;
  int winter_near, winter_away;
};
// The ocean has no row, and the map test skips ocean squares for that reason. Results feed back
// into the table when a square is drawn again: under nuclear winter inland grassland becomes
// tundra, and a second draw turns that tundra into arctic.
const climate_row climate_rows[] = {
  {T_ARCTIC, T_ARCTIC, T_ARCTIC, T_ARCTIC, T_ARCTIC},
  {T_DESERT, T_SWAMP, T_DESERT, T_DESERT, T_DESERT},
  {T_FOREST, T_JUNGLE, T_DESERT, T_FOREST, T_FOREST},
  {T_GRASSLAND, T_SWAMP, T_DESERT, T_DESERT, T_TUNDRA},
  {T_HILLS, T_HILLS, T_HILLS, T_HILLS, T_HILLS},
  {T_JUNGLE, T_JUNGLE, T_JUNGLE, T_DESERT, T_TUNDRA},
  {T_MOUNTAINS, T_MOUNTAINS, T_MOUNTAINS, T_MOUNTAINS, T_MOUNTAINS},
  {T_PLAINS, T_SWAMP, T_DESERT, T_DESERT, T_TUNDRA},
  {T_RIVER, T_RIVER, T_RIVER, T_RIVER, T_RIVER},
  {T_SWAMP, T_SWAMP, T_SWAMP, T_DESERT, T_TUNDRA},
  {T_TUNDRA, T_TUNDRA, T_TUNDRA, T_ARCTIC, T_ARCTIC},
};

// Adds player maps, a running game and captured client output to the city fixture, with helpers
// that look ahead in the random generator. Tests foresee the drawn squares from the generator's
// state, so nothing may draw between the look ahead and the event.
class ClimateTest : public CityTurnTest {
protected:
  // Opened once the player maps exist and closed before they are freed, both here and in
  // world_renew.
  held_peers peers;

  void SetUp() override
  {
    // The base set-up comes first because the loop below needs the player count.
    CityTurnTest::SetUp();
    for (int i = 0; i < game.nplayers; i++) {
      player_map_create(&game.players[i]);
    }
    server_state = RUN_GAME_STATE;
    peers.open();
  }

  void TearDown() override
  {
    peers.close();
    // This is a global, so it is put back for the tests that run afterwards.
    server_state = PRE_GAME_STATE;
    // Walks every slot, not just the first nplayers, so player_map_free is also called for slots
    // that were given no map.
    for (player &slot : game.players) {
      player_map_free(&slot);
    }
    CityTurnTest::TearDown();
  }

  // A fresh world for the next case of a table of cases.
  void world_renew()
  {
    // Follows the order of TearDown and then SetUp, with case_reset in between instead of the base
    // class's own steps. The old maps have to go before the reset, and the new ones are made for
    // the players present after it.
    peers.close();
    for (player &slot : game.players) {
      player_map_free(&slot);
    }
    case_reset();
    for (int i = 0; i < game.nplayers; i++) {
      player_map_create(&game.players[i]);
    }
    peers.open();
  }

  static void terrain_at(int x, int y, int terrain)
  {
    tile_set_terrain(x, y, terrain);
    // Done after the terrain is set, so that the step costs match the new terrain.
    tile_recompute_step_costs(x, y);
  }

  static void land_only_at(const std::vector<square> &land, int terrain)
  {
    // Floods the whole map first and then raises the listed squares. An empty list therefore gives
    // a map of ocean only, whatever terrain is passed.
    for (int y = 0; y < map.ysize; y++) {
      for (int x = 0; x < map.xsize; x++) {
        terrain_at(x, y, T_OCEAN);
      }
    }
    for (const square &s : land) {
      terrain_at(s.first, s.second, terrain);
    }
  }

  // The squares the next tries will draw, without drawing them.
  static std::vector<square> draws_ahead(int tries)
  {
    // The state is saved here and put back before returning, so the event that follows draws
    // exactly these squares.
    rand_state_record before = rand_get_state();
    std::vector<square> squares;
    for (int i = 0; i < tries; i++) {
      // Two separate statements fix the order: x is drawn before y, as the event does it.
      int x = static_cast<int>(rand_next(map.xsize));
      int y = static_cast<int>(rand_next(map.ysize));
      squares.push_back({x, y});
    }
    rand_set_state(before);
    return squares;
  }

  // The generator as it will be after that many draws.
  static rand_state_record state_after(int draws)
  {
    rand_state_record before = rand_get_state();
    for (int i = 0; i < draws; i++) {
      // The bound of 2 differs from the map sizes the event draws with. The comparison works
      // because a draw moves the state on equally whatever its bound is.
      rand_next(2);
    }
    rand_state_record after = rand_get_state();
    rand_set_state(before);
    return after;
  }

  static bool same_state(const rand_state_record &a, const rand_state_record &b)
  {
    return memcmp(&a, &b, sizeof(a)) == 0;
  }

  // A seed under which the square is among the first `within` tries.
  static void seed_drawing(square target, int within)
  {
    // Ends only when a seed fits, so the target must lie on the map. With 80 tries on 80 squares a
    // given square turns up for roughly 63 seeds in 100, so few seeds are needed. The generator is
    // left freshly seeded, because draws_ahead undoes its own draws.
    for (uint32_t seed = 1;; seed++) {
      rand_seed_mixed(seed);
      for (const square &s : draws_ahead(within)) {
        if (s == target) {
          return;
        }
      }
    }
  }

  void forget_output()
  {
    // Empties all three records: packets per player, notices and log lines. Building a map may
    // have filled them, so this is called just before the event.
    for (int i = 0; i < game.nplayers; i++) {
      peers.take(i);
    }
    kept_notices.clear();
    captured.clear();
  }
};

TEST_F(ClimateTest, EachEventChangesTerrainByWhetherWaterIsNear)
{
  // The table is checked against the two result functions first; the map part below then relies on
  // it to work out whole maps.
  for (const climate_row &row : climate_rows) {
    EXPECT_EQ(climate_warming_result(row.terrain, true), row.warming_near) << row.terrain;
    EXPECT_EQ(climate_warming_result(row.terrain, false), row.warming_away) << row.terrain;
    EXPECT_EQ(climate_winter_result(row.terrain, true), row.winter_near) << row.terrain;
    EXPECT_EQ(climate_winter_result(row.terrain, false), row.winter_away) << row.terrain;
  }

  // On a map: an ocean column at x 0 (the map wraps, so columns 1 and 9
  // lie by the water), a river square at (5, 1) and a River special at
  // (5, 6); every land terrain in turn, all tries used.
  for (bool warming : {true, false}) {
    for (const climate_row &row : climate_rows) {
      world_renew();
      for (int y = 0; y < map.ysize; y++) {
        terrain_at(0, y, T_OCEAN);
        for (int x = 1; x < map.xsize; x++) {
          terrain_at(x, y, row.terrain);
        }
      }
      // Placed after the fill above, which would otherwise overwrite the river square.
      terrain_at(5, 1, T_RIVER);
      tile_add_specials(5, 6, S_RIVER);
      std::map<square, int> expected;
      for (int y = 0; y < map.ysize; y++) {
        for (int x = 0; x < map.xsize; x++) {
          // Starts as a copy of the map; the draws are then played through it one by one.
          expected[{x, y}] = map_get_terrain(x, y);
        }
      }
      rand_seed_mixed(7);
      // Eighty tries, one per square, is the most an event makes. The magnitude of 1000 passed
      // below is far above that, so this limit is what ends the event.
      for (const square &s : draws_ahead(map.xsize * map.ysize)) {
        // A reference, so a square drawn twice is converted from its already changed terrain the
        // second time.
        int &terrain = expected[s];
        if (terrain == T_OCEAN) {
          continue;
        }
        // Columns 0, 1 and 9 touch the ocean. Columns 4 to 6 touch the river at (5, 1) in rows 0
        // to 2 and the special at (5, 6) in rows 5 to 7; rows 3 and 4 lie between them. Position
        // alone decides, because no table row creates or removes ocean or river.
        bool near = s.first <= 1 || s.first == 9 || (s.first >= 4 && s.first <= 6
                                                      && (s.second <= 2 || s.second >= 5));
        for (const climate_row &r : climate_rows) {
          if (r.terrain == terrain) {
            terrain = warming ? (near ? r.warming_near : r.warming_away)
                              : (near ? r.winter_near : r.winter_away);
            // Without this stop, a later row could match the terrain just written. Inland
            // grassland in winter would become tundra and then, at the tundra row, arctic within a
            // single draw.
            break;
          }
        }
      }
      if (warming) {
        climate_warming_event(1000);
      } else {
        climate_winter_event(1000);
      }
      for (const auto &[s, terrain] : expected) {
        EXPECT_EQ(map_get_terrain(s.first, s.second), terrain)
            << (warming ? "warming " : "winter ") << row.terrain << " at " << s.first << ","
            << s.second;
      }
    }
  }
}

TEST_F(ClimateTest, TheDrawsComeXThenYTwoPerTryAndATileMayChangeTwice)
{
  // Inland grassland everywhere: under nuclear winter each draw changes
  // its square, grassland to tundra, tundra to arctic.
  const int magnitude = 12;
  // Declared outside the loop because the squares of the seed that is finally chosen are needed
  // below.
  std::vector<square> ahead;
  for (uint32_t seed = 1;; seed++) {
    rand_seed_mixed(seed);
    ahead = draws_ahead(magnitude);
    std::map<square, int> seen;
    int most = 0;
    for (const square &s : ahead) {
      most = std::max(most, ++seen[s]);
    }
    // A third draw of one square would find arctic and change nothing.
    if (most == 2) {
      break;
    }
  }
  std::map<square, int> changes;
  for (const square &s : ahead) {
    changes[s]++;
  }
  // Twelve tries take 24 draws. With no square drawn three times, each try changes something, so
  // the event must stop after the twelfth.
  rand_state_record after = state_after(2 * magnitude);
  climate_winter_event(magnitude);
  EXPECT_TRUE(same_state(rand_get_state(), after));
  int arctic = 0;
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      int n = changes.count({x, y}) ? changes[{x, y}] : 0;
      // No draw leaves grassland, one gives tundra, two give arctic.
      int want = n == 0 ? T_GRASSLAND : (n == 1 ? T_TUNDRA : T_ARCTIC);
      EXPECT_EQ(map_get_terrain(x, y), want) << x << "," << y;
      arctic += want == T_ARCTIC;
    }
  }
  // Certain from the choice of seed, and proves that the repeated square was really part of the
  // check.
  EXPECT_GE(arctic, 1);
}

TEST_F(ClimateTest, NothingToChangeStillLogsAndTellsEveryone)
{
  const struct {
    const char *name;
    bool ocean_map;
    int magnitude;
    bool warming;
    int draws;  // expected
  } cases[] = {
    {"warming of magnitude 0", false, 0, true, 0},
    {"winter of magnitude 0", false, 0, false, 0},
    {"warming on the ocean", true, 5, true, 2 * 10 * 8},
    {"winter on hills", false, 5, false, 2 * 10 * 8},
  };
  // With magnitude 0 no draw is made. Where nothing can change, the event gives up after one try
  // per square, which is 80 tries or 160 draws.
  for (const auto &c : cases) {
    world_renew();
    // Two different values, so that a log line quoting the other event's counter would fail.
    game.heating = 17;
    game.cooling = 4;
    land_only_at({}, T_OCEAN);
    if (!c.ocean_map) {
      for (int y = 0; y < map.ysize; y++) {
        for (int x = 0; x < map.xsize; x++) {
          // At magnitude 0 the land is grassland, which would change if drawn, so only the
          // magnitude holds the event back. Hills stay hills under either event.
          terrain_at(x, y, c.magnitude == 0 ? T_GRASSLAND : T_HILLS);
        }
      }
    }
    forget_output();
    rand_state_record after = state_after(c.draws);
    if (c.warming) {
      climate_warming_event(c.magnitude);
    } else {
      climate_winter_event(c.magnitude);
    }
    EXPECT_TRUE(same_state(rand_get_state(), after)) << c.name;
    EXPECT_EQ(captured, texts{c.warming ? "1: Global warming: 17" : "1: Nuclear winter: 4"})
        << c.name;
    const texts &messages = c.warming ? warming_messages : winter_messages;
    for (int i = 0; i < game.nplayers; i++) {
      EXPECT_EQ(notices_to(i), messages) << c.name;
      held_output::sent_log sent = peers.take(i);
      EXPECT_TRUE(sent.tile_texts().empty()) << c.name;
      // The full list of what was sent equals the two messages, so no other packet may go out.
      EXPECT_EQ(sent.order, messages) << c.name;
    }
    EXPECT_EQ(event_of(messages[0]), E_GLOBAL_ECO);
    EXPECT_EQ(event_of(messages[1]), E_NOEVENT);
    EXPECT_EQ(kept_notices[0].x, 0);
    EXPECT_EQ(kept_notices[0].y, 0);
  }
}

TEST_F(ClimateTest, ASwampFromWarmingLosesItsFarmsWhileOtherChangesKeepTheirSpecials)
{
  // Only these two specials are lost when warming makes a swamp. Winter turns the same grassland
  // to desert and leaves them.
  const int farms = S_FARMLAND | S_IRRIGATION;
  const struct {
    const char *name;
    int terrain;
    bool warming;
    int before;
    int terrain_after;
    int after;
  } cases[] = {
    {"grassland flooded", T_GRASSLAND, true, farms | S_ROAD | S_SPECIAL_1, T_SWAMP,
     S_ROAD | S_SPECIAL_1},
    {"forest to jungle", T_FOREST, true, S_ROAD | S_SPECIAL_2, T_JUNGLE, S_ROAD | S_SPECIAL_2},
    {"winter dries farms", T_GRASSLAND, false, farms | S_MINE, T_DESERT, farms | S_MINE},
  };
  for (const auto &c : cases) {
    world_renew();
    // A single land square in the ocean counts as near water, and tries that hit the ocean change
    // nothing.
    land_only_at({{4, 4}}, c.terrain);  // by the sea
    tile_add_specials(4, 4, c.before);
    // The event stops after 80 tries, so a square found within the first 80 draws is sure to be
    // reached even with magnitude 1.
    seed_drawing({4, 4}, 80);
    if (c.warming) {
      climate_warming_event(1);
    } else {
      climate_winter_event(1);
    }
    EXPECT_EQ(map_get_terrain(4, 4), c.terrain_after) << c.name;
    EXPECT_EQ(tile_specials_at(4, 4), c.after) << c.name;
  }
}

TEST_F(ClimateTest, WorkersWhoseWorkNoLongerFitsStopButConnectingOnesGoOn)
{
  terrain_rules.may_mine = 1;
  // Mining has a result on grassland and hills but none on swamp, so the flood is what makes the
  // miners' work impossible.
  tile_types[T_GRASSLAND].mining_result = T_FOREST;
  tile_types[T_HILLS].mining_result = T_HILLS;
  tile_types[T_SWAMP].mining_result = T_NO_RESULT;
  // (4, 4) floods; (5, 4) is hills and stays.
  land_only_at({{4, 4}}, T_GRASSLAND);
  terrain_at(5, 4, T_HILLS);
  unit *miner = add_unit(0, U_SETTLERS, 4, 4);
  unit *connecting = add_unit(0, U_SETTLERS, 4, 4);
  unit *fortified = add_unit(0, U_WARRIORS, 4, 4);
  unit *on_hills = add_unit(0, U_SETTLERS, 5, 4);
  unit_set_activity(miner, ACTIVITY_MINE);
  unit_set_activity(connecting, ACTIVITY_MINE);
  // The only difference from the other miner, so this flag alone accounts for its work going on.
  connecting->connecting = 1;
  unit_set_activity(fortified, ACTIVITY_FORTIFIED);
  // Irrigating hills needs water the rules here never allow.
  unit_set_activity(on_hills, ACTIVITY_IRRIGATE);
  // Known and seen through a raised count, so player 0 is sent what changes at (4, 4).
  tile_mark_known(4, 4, &game.players[0]);
  tile_seen_adjust(4, 4, 0, 1);
  // Both squares drawn, the hills first.
  for (uint32_t seed = 1;; seed++) {
    rand_seed_mixed(seed);
    std::vector<square> ahead = draws_ahead(80);
    auto hills = std::find(ahead.begin(), ahead.end(), square{5, 4});
    auto flood = std::find(ahead.begin(), ahead.end(), square{4, 4});
    // The flood uses up the magnitude of 1 and ends the event, so the hills must be drawn before
    // it. If the flood is missing, the second test fails; if the hills are missing, the first one
    // does.
    if (hills < flood && flood != ahead.end()) {
      break;
    }
  }
  forget_output();
  climate_warming_event(1);
  ASSERT_EQ(map_get_terrain(4, 4), T_SWAMP);
  EXPECT_EQ(miner->activity, ACTIVITY_IDLE);
  EXPECT_EQ(connecting->activity, ACTIVITY_MINE);
  EXPECT_EQ(fortified->activity, ACTIVITY_FORTIFIED);
  // Its terrain has not changed, so workers are checked on a drawn square even when the event
  // leaves the terrain alone.
  EXPECT_EQ(on_hills->activity, ACTIVITY_IDLE);
  // The stopped units are sent; the owner sees (4, 4) only.
  held_output::sent_log sent = peers.take(0);
  EXPECT_EQ(sent.count("unit " + std::to_string(miner->id)), 1);
  EXPECT_EQ(sent.count("unit " + std::to_string(connecting->id)), 0);
}

TEST_F(ClimateTest, OnlyPlayersWhoSeeAChangedSquareAreSentIt)
{
  land_only_at({{4, 4}}, T_GRASSLAND);
  // Anna sees the square, Boris only remembers it, Carla never saw it.
  tile_mark_known(4, 4, &game.players[0]);
  // Only the raised seen count sets Anna apart from Boris, who merely has the square marked as
  // known.
  tile_seen_adjust(4, 4, 0, 1);
  tile_mark_known(4, 4, &game.players[1]);
  seed_drawing({4, 4}, 80);
  forget_output();
  climate_warming_event(1);
  ASSERT_EQ(map_get_terrain(4, 4), T_SWAMP);
  EXPECT_EQ(peers.take(0).tile_texts(), texts{held_output::tile_text(4, 4, 2)});
  EXPECT_TRUE(peers.take(1).tile_texts().empty());
  EXPECT_TRUE(peers.take(2).tile_texts().empty());
  EXPECT_EQ(player_tile_at(4, 4, 0)->terrain, T_SWAMP);
  // Marking a square as known does not fill in its terrain here, so Boris's copy stays void and
  // shows that no update reached it.
  EXPECT_EQ(player_tile_at(4, 4, 1)->terrain, T_VOID);
}

}  // namespace
