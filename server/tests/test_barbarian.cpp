// Barbarians on hand-made maps: how many summoning attempts a turn makes,
// the distance, knowledge and odds an uprising needs, land uprisings and
// sea raids with their leader and notices, the barbarian players made and
// revived, and the three ways a hut's barbarians treat its visitors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "barbarian.h"
#include "city_turn_fixture.h"
#include "events.h"
#include "game.h"
#include "held_output.h"
#include "hut.h"
#include "map.h"
#include "maphand.h"
#include "rand.h"
#include "rand_script.h"
#include "srv_main.h"
#include "unit.h"
#include "unittools.h"

namespace {

using texts = std::vector<std::string>;

// The roles the barbarians are made of: the boat takes three, so a raid
// brings two soldiers.
constexpr int FOOT = U_WARRIORS;
constexpr int BOAT = U_TRIREME;
constexpr int SEA_FOOT = U_PIKEMEN;
constexpr int LEADER = U_CARAVAN;

class BarbarianTest : public CityTurnTest {
protected:
  held_peers peers;

  void SetUp() override
  {
    CityTurnTest::SetUp();
    log_setup(nullptr, LOG_VERBOSE, capture);
    map_make(40, 24, T_GRASSLAND);
    barbarian_roles_set();
    safe_strcpy_array(game.players[0].name, "Ann");
    safe_strcpy_array(game.players[1].name, "Bo");
    safe_strcpy_array(game.players[2].name, "Cy");
    test_governments[G_MONARCHY].civil_war_chance = 100;
    game.barbarians = 3;
    game.onsetbarbs = -2000;
    game.year = -1000;
    game.fogofwar = 1;
    server_state = RUN_GAME_STATE;
    peers.open();
  }

  void TearDown() override
  {
    peers.close();
    server_state = PRE_GAME_STATE;
    for (player &slot : game.players) {
      player_map_free(&slot);
    }
    game.nplayers = 3;
    CityTurnTest::TearDown();
  }

  void map_make(int xsize, int ysize, int terrain)
  {
    for (player &slot : game.players) {
      player_map_free(&slot);
    }
    world_map_fill(xsize, ysize, terrain);
    for (int i = 0; i < game.nplayers; i++) {
      player_map_create(&game.players[i]);
    }
  }

  // A fresh world for the next case of a table of cases; the barbarian
  // players of the last case are gone with their units.
  void world_renew(int xsize, int ysize, int terrain)
  {
    case_reset();
    map_make(xsize, ysize, terrain);
    barbarian_roles_set();
    test_governments[G_MONARCHY].civil_war_chance = 100;
    game.barbarians = 3;
    game.year = -1000;
    captured.clear();
  }

  static void barbarian_roles_set()
  {
    unit_types[FOOT].roles = 1u << (L_BARBARIAN - L_FIRST);
    unit_types[BOAT].roles = 1u << (L_BARBARIAN_BOAT - L_FIRST);
    unit_types[BOAT].transport_cap = 3;
    unit_types[SEA_FOOT].roles = 1u << (L_BARBARIAN_SEA - L_FIRST);
    unit_types[LEADER].roles = 1u << (L_BARBARIAN_LEADER - L_FIRST);
    role_cache_rebuild();
  }

  // Made as the server makes units, with their vision.
  static unit *spawn(int owner, int type, int x, int y)
  {
    return unit_spawn(&game.players[owner], x, y, type, false, 0, -1);
  }

  static void terrain_at(int x, int y, int terrain)
  {
    tile_set_terrain(x, y, terrain);
    tile_recompute_step_costs(x, y);
  }

  // A summoning attempt that draws (x, y), then the city-count draw and
  // the government's draw.
  static void attempt_script(int x, int y, int odds, int rebellion = 0)
  {
    rand_script({static_cast<uint32_t>(x), static_cast<uint32_t>(y - 1),
                 static_cast<uint32_t>(odds), static_cast<uint32_t>(rebellion)});
  }

  // Every square known to the player (no vision).
  static void map_known_to(int player_no)
  {
    for (int y = 0; y < map.ysize; y++) {
      for (int x = 0; x < map.xsize; x++) {
        tile_mark_known(x, y, &game.players[player_no]);
      }
    }
  }

  static int count_of_type(int x, int y, int type, int owner)
  {
    int n = 0;
    for (const unit *punit : genlist_items<unit>(&map_tile_at(x, y)->units)) {
      n += punit->type == type && punit->owner == owner;
    }
    return n;
  }

  static bool logged(const std::string &line)
  {
    for (const std::string &entry : captured) {
      if (entry == line) {
        return true;
      }
    }
    return false;
  }
};

TEST_F(BarbarianTest, ATurnMakesAnAttemptPerTwoThousandSquaresAndLevelAboveOne)
{
  const struct {
    const char *name;
    int barbarians;
    int year;
    int xsize, ysize;
    int attempts;
  } cases[] = {
    {"no barbarians", 0, -1000, 40, 24, 0},
    {"level 1 never summons", 1, -1000, 40, 24, 0},
    {"before the onset", 3, -2500, 40, 24, 0},
    {"a small map still one", 3, -1000, 40, 24, 2},
    {"two per level on 4000 squares", 4, -1000, 100, 40, 6},
  };
  for (const auto &c : cases) {
    map_make(c.xsize, c.ysize, T_GRASSLAND);
    game.barbarians = c.barbarians;
    game.year = c.year;
    rand_seed_mixed(3);
    rand_state_record before = rand_get_state();
    // Without cities an attempt ends after drawing its square.
    barbarians_summon_turn();
    EXPECT_EQ(rand_draws_since(before), 2 * c.attempts) << c.name;
  }
  EXPECT_EQ(game.nplayers, 3);
}

class UprisingTest : public BarbarianTest {
protected:
  city *capital = nullptr;

  // The victim Ann: a capital at (10, 10) and more cities far to the
  // south; the map 40 x 32 of the terrain.
  void world_set(int terrain, int more_cities, int war_chance = 100)
  {
    world_renew(40, 32, terrain);
    test_governments[G_MONARCHY].civil_war_chance = war_chance;
    capital = add_city(0, 10, 10, "Ardis");
    for (int i = 0; i < more_cities; i++) {
      add_city(0, 2 * (i % 20), 26 + 2 * (i / 20), "Far");
    }
    kept_notices.clear();
    captured.clear();
  }
};

TEST_F(UprisingTest, OnlyASquareFiveToEightFromTheNearestCityMayRise)
{
  const struct {
    int x;
    int distance;
    bool rises;
  } cases[] = {{14, 4, false}, {15, 5, true}, {18, 8, true}, {19, 9, false}};
  for (const auto &c : cases) {
    world_set(T_GRASSLAND, 9);
    map_known_to(0);
    // Ten cities against 10 / (3 - 1) = 5: a draw of 5 wins.
    attempt_script(c.x, 10, 5);
    rand_state_record before = rand_get_state();
    barbarians_maybe_summon();
    EXPECT_EQ(game.nplayers, c.rises ? 4 : 3) << c.distance;
    if (!c.rises) {
      EXPECT_EQ(rand_draws_since(before), 2) << c.distance;
    }
  }
}

TEST_F(UprisingTest, TheLandMustBeKnownAndBothDrawsWon)
{
  const struct {
    const char *name;
    bool known;
    int odds;
    int war_chance;
    bool rises;
  } cases[] = {
    {"known and won", true, 5, 40, true},
    {"unknown land", false, 5, 40, false},
    {"the city count draw lost", true, 6, 40, false},
    {"the government's draw lost", true, 5, 39, false},
  };
  for (const auto &c : cases) {
    world_set(T_GRASSLAND, 9, c.war_chance);
    if (c.known) {
      map_known_to(0);
    }
    // The government's draw is 40.
    attempt_script(16, 10, c.odds, 40);
    barbarians_maybe_summon();
    EXPECT_EQ(game.nplayers, c.rises ? 4 : 3) << c.name;
  }
}

TEST_F(UprisingTest, NativesRiseByTheLevelAndTheVictimsSizeWithALeader)
{
  const struct {
    int more_cities;
    int barbarians;
    int fewest, most;
  } cases[] = {
    {9, 3, 3, 5},    // rand(3) + 1 x 3
    {9, 4, 4, 6},    // rand(3) + 1 x 4
    {50, 3, 9, 11},  // more than 50 cities: rand(3) + 3 x 3
  };
  for (const auto &c : cases) {
    world_set(T_GRASSLAND, c.more_cities);
    game.barbarians = c.barbarians;
    map_known_to(0);
    tile_add_specials(16, 10, S_HUT);
    attempt_script(16, 10, 0);
    barbarians_maybe_summon();
    ASSERT_EQ(game.nplayers, 4);
    player *natives = &game.players[3];
    EXPECT_TRUE(player_is_land_barbarian(natives));
    // The hut where they rose is gone; they stand on its square.
    EXPECT_FALSE(tile_specials_at(16, 10) & S_HUT);
    int soldiers = count_of_type(16, 10, FOOT, 3);
    EXPECT_GE(soldiers, c.fewest) << c.more_cities << " " << c.barbarians;
    EXPECT_LE(soldiers, c.most) << c.more_cities << " " << c.barbarians;
    EXPECT_EQ(count_of_type(16, 10, LEADER, 3), 1);
    EXPECT_EQ(unit_list_count(&natives->units), soldiers + 1);
    for (const unit *punit : genlist_items<unit>(&natives->units)) {
      EXPECT_EQ(punit->veteran, 0);
    }
    const std::string unrest = "Native unrest near Ardis led by Leader.";
    EXPECT_EQ(notices_to(0), texts{unrest});
    EXPECT_EQ(event_of(unrest), E_UPRISING);
    EXPECT_EQ(kept_notices[0].x, 16);
    // The natives are shown their square's surroundings and the city's.
    EXPECT_TRUE(tile_known_by(19, 13, natives));
    EXPECT_TRUE(tile_known_by(7, 7, natives));
    EXPECT_FALSE(tile_known_by(20, 10, natives));
  }
}

TEST_F(UprisingTest, RaidersComeInAVeteranBoatFullOfVeterans)
{
  for (bool seen : {true, false}) {
    // An island of columns 9..12 round the city; the raid lands at sea.
    world_set(T_OCEAN, 9);
    for (int x = 9; x <= 12; x++) {
      for (int y = 9; y <= 11; y++) {
        terrain_at(x, y, T_GRASSLAND);
      }
    }
    if (seen) {
      tile_mark_known(16, 10, &game.players[0]);
      tile_seen_adjust(16, 10, 0, 1);
    }
    attempt_script(16, 10, 5);
    barbarians_maybe_summon();
    ASSERT_EQ(game.nplayers, 4) << seen;
    player *raiders = &game.players[3];
    EXPECT_TRUE(player_is_sea_barbarian(raiders));
    EXPECT_EQ(count_of_type(16, 10, BOAT, 3), 1);
    EXPECT_EQ(count_of_type(16, 10, SEA_FOOT, 3), 2);  // the boat's three places less one
    EXPECT_EQ(count_of_type(16, 10, LEADER, 3), 1);
    for (const unit *punit : genlist_items<unit>(&raiders->units)) {
      EXPECT_EQ(punit->veteran, punit->type != LEADER) << unit_types[punit->type].name;
    }
    EXPECT_EQ(notices_to(0), seen ? texts{"Sea raiders seen near Ardis!"} : texts{});
    if (seen) {
      EXPECT_EQ(event_of("Sea raiders seen near Ardis!"), E_UPRISING);
    }
  }
}

TEST_F(BarbarianTest, BarbarianPlayersAreMadeOnFirstNeedAndRevivedWhenDead)
{
  player *natives = barbarian_player_get(true);
  ASSERT_EQ(natives, &game.players[3]);
  EXPECT_EQ(game.nplayers, 4);
  EXPECT_EQ(game.max_players, 4);
  EXPECT_EQ(game.barbarian_count, 1);
  EXPECT_STREQ(natives->name, "Leader");
  EXPECT_EQ(natives->race, 2);  // the last nation
  EXPECT_EQ(natives->ai.is_barbarian, LAND_BARBARIAN);
  EXPECT_EQ(natives->ai.control, 1);
  EXPECT_EQ(natives->government, G_ANARCHY);
  EXPECT_EQ(natives->economic.gold, 100);
  EXPECT_EQ(natives->turn_done, 1);
  EXPECT_EQ(natives->is_connected, 0);
  EXPECT_EQ(natives->conn, nullptr);
  EXPECT_TRUE(logged("2: Created barbarian Leader, player 3"));
  for (int i = 0; i < 3; i++) {
    held_output::sent_log sent = peers.take(i);
    EXPECT_EQ(sent.order, (texts{"game info", "player 3"})) << i;
  }

  EXPECT_EQ(barbarian_player_get(true), natives);
  EXPECT_EQ(natives->economic.gold, 200);
  player *raiders = barbarian_player_get(false);
  ASSERT_EQ(raiders, &game.players[4]);
  EXPECT_EQ(raiders->ai.is_barbarian, SEA_BARBARIAN);
  EXPECT_STREQ(raiders->name, "Player 1");
  EXPECT_EQ(game.barbarian_count, 2);

  // Dead natives come back poor, under a new name, knowing nothing.
  vision_show_area(natives, 5, 5, 1);
  ASSERT_TRUE(tile_known_by(5, 5, natives));
  natives->is_alive = 0;
  natives->economic.gold = 37;
  EXPECT_EQ(barbarian_player_get(true), natives);
  EXPECT_EQ(natives->is_alive, 1);
  EXPECT_EQ(natives->economic.gold, 100);
  EXPECT_STREQ(natives->name, "Player 2");
  EXPECT_FALSE(tile_known_by(5, 5, natives));
  EXPECT_EQ(player_tile_at(5, 5, 3)->terrain, T_VOID);
  EXPECT_EQ(game.nplayers, 5);
}

TEST_F(BarbarianTest, NoSlotLeftMeansNoBarbarians)
{
  game.nplayers = MAX_NUM_PLAYERS;
  EXPECT_EQ(barbarian_player_get(true), nullptr);
  EXPECT_TRUE(logged("0: Too many players?"));
  EXPECT_EQ(game.nplayers, MAX_NUM_PLAYERS);

  unit *visitor = spawn(0, U_MUSKETEERS, 5, 5);
  int id = visitor->id;
  EXPECT_EQ(hut_release_barbarians(visitor, 5, 5), HUT_NO_BARBARIANS);
  EXPECT_NE(unit_lookup_id(id), nullptr);
}

class HutTest : public BarbarianTest {
protected:
  unit *visitor = nullptr;
  int visitor_id = 0;

  // The hut at (5, 5) with the visitor and a second unit of Ann's; Bo's
  // units hold the neighbours in the list, ocean takes those of `sea`.
  void hut_set(std::initializer_list<int> held, std::initializer_list<int> sea = {})
  {
    world_renew(12, 12, T_GRASSLAND);
    for (int dir : sea) {
      terrain_at(5 + DIR_DX[dir], 5 + DIR_DY[dir], T_OCEAN);
    }
    for (int dir : held) {
      spawn(1, U_MUSKETEERS, 5 + DIR_DX[dir], 5 + DIR_DY[dir]);
    }
    visitor = spawn(0, U_MUSKETEERS, 5, 5);
    visitor_id = visitor->id;
    spawn(0, U_SETTLERS, 5, 5);
  }

  std::vector<const unit *> barbarian_units() const
  {
    std::vector<const unit *> units;
    for (int i = 3; i < game.nplayers; i++) {
      for (const unit *punit : genlist_items<unit>(&game.players[i].units)) {
        units.push_back(punit);
      }
    }
    return units;
  }
};

TEST_F(HutTest, WithoutBarbariansOrBeforeTheirTimeTheVisitorsDie)
{
  const struct {
    const char *name;
    int barbarians;
    int year;
    int outcome;
  } cases[] = {
    {"no barbarians", 0, -1000, HUT_VISITORS_KILLED},
    {"before the onset", 3, -2001, HUT_VISITORS_KILLED},
    {"level 1 still releases", 1, -1000, HUT_BARBARIANS_UNLEASHED},
  };
  for (const auto &c : cases) {
    hut_set({});
    game.barbarians = c.barbarians;
    game.year = c.year;
    EXPECT_EQ(hut_release_barbarians(visitor, 5, 5), c.outcome) << c.name;
    bool killed = c.outcome == HUT_VISITORS_KILLED;
    EXPECT_EQ(unit_lookup_id(visitor_id) == nullptr, killed) << c.name;
    EXPECT_EQ(unit_list_count(&game.players[0].units), killed ? 0 : 2) << c.name;
    EXPECT_EQ(game.nplayers, killed ? 3 : 4) << c.name;
  }
}

TEST_F(HutTest, AHutVisitHearsWhatTheBarbariansDid)
{
  // Outcome 10 of a hut, far from cities: the horde spreads, or, with
  // two free squares only, kills the visitors.
  const struct {
    std::initializer_list<int> held;
    int result;
    const char *notice;
  } cases[] = {
    {{0, 1, 2, 3, 5}, 1, "Game: You have unleashed a horde of barbarians!"},
    {{0, 1, 2, 3, 5, 6}, 0, "Game: Your unit has been killed by barbarians."},
  };
  for (const auto &c : cases) {
    hut_set(c.held);
    tile_add_specials(5, 5, S_HUT);
    kept_notices.clear();
    rand_script({10});
    EXPECT_EQ(unit_hut_enter(visitor), c.result) << c.notice;
    EXPECT_EQ(unit_lookup_id(visitor_id) != nullptr, c.result == 1) << c.notice;
    EXPECT_EQ(notices_to(0), std::vector<std::string>{c.notice});
  }
}

TEST_F(HutTest, ASurroundedHutKillsItsVisitors)
{
  // Two free land squares, no sea.
  hut_set({0, 1, 2, 3, 5, 6});
  rand_seed_mixed(5);
  EXPECT_EQ(hut_release_barbarians(visitor, 5, 5), HUT_VISITORS_KILLED);
  EXPECT_EQ(unit_lookup_id(visitor_id), nullptr);
  EXPECT_EQ(unit_list_count(&game.players[0].units), 0);
  EXPECT_EQ(unit_list_count(&game.players[1].units), 6);  // the neighbours live
  std::vector<const unit *> barbarians = barbarian_units();
  EXPECT_GE(barbarians.size(), 3u);
  EXPECT_LE(barbarians.size(), 6u);
  for (const unit *punit : barbarians) {
    EXPECT_EQ(punit->type, FOOT);
    EXPECT_TRUE(punit->x == 5 && punit->y == 5);
  }
  // Shown round the hut.
  EXPECT_TRUE(tile_known_by(8, 8, &game.players[3]));
  // Everybody who sees the square was sent them.
  EXPECT_EQ(unit_list_count(&map_tile_at(5, 5)->units), static_cast<int>(barbarians.size()));
}

TEST_F(HutTest, ThreeFreeSquaresLetTheHordeSpreadAndTheVisitorLive)
{
  for (uint32_t seed : {1u, 2u, 3u}) {
    hut_set({0, 1, 2, 3, 5});
    rand_seed_mixed(seed);
    EXPECT_EQ(hut_release_barbarians(visitor, 5, 5), HUT_BARBARIANS_UNLEASHED);
    EXPECT_NE(unit_lookup_id(visitor_id), nullptr);
    EXPECT_EQ(unit_list_count(&map_tile_at(5, 5)->units), 2) << seed;
    std::vector<const unit *> barbarians = barbarian_units();
    EXPECT_GE(barbarians.size(), 3u);
    for (const unit *punit : barbarians) {
      // Onto the free squares only: east, south and south-east.
      bool free_square = (punit->x == 6 && punit->y == 5) || (punit->x == 5 && punit->y == 6)
                         || (punit->x == 6 && punit->y == 6);
      EXPECT_TRUE(free_square) << punit->x << "," << punit->y;
    }
  }
}

TEST_F(HutTest, AHutByTheSeaPutsTheHordeInBoats)
{
  // Every land neighbour held, three of sea.
  for (uint32_t seed : {1u, 2u, 3u}) {
    hut_set({0, 1, 2, 3, 5}, {4, 6, 7});
    rand_seed_mixed(seed);
    EXPECT_EQ(hut_release_barbarians(visitor, 5, 5), HUT_BARBARIANS_UNLEASHED);
    EXPECT_NE(unit_lookup_id(visitor_id), nullptr);
    int soldiers = 0;
    int boats = 0;
    for (const unit *punit : barbarian_units()) {
      EXPECT_EQ(map_get_terrain(punit->x, punit->y), T_OCEAN) << unit_types[punit->type].name;
      soldiers += punit->type == FOOT;
      boats += punit->type == BOAT;
    }
    EXPECT_GE(soldiers, 3) << seed;
    // Three to a boat; a new boat only when the last one is full.
    EXPECT_EQ(boats, (soldiers + 2) / 3) << seed;
  }
}

}  // namespace
