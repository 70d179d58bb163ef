// The automatic settlers' choice on a running game's hand-made map: terrain
// work for a human's settler and automatic mode given up when there is
// none, a computer's settler founding where it stands or walking to a
// better site, the enemies' reach kept away from, the cities' wants of
// settlers and founders, and the names of new cities.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "aicity.h"
#include "aisteps.h"
#include "aiunit.h"
#include "cityrefresh.h"
#include "citysite.h"
#include "running_game_fixture.h"
#include "settlers.h"
#include "unittools.h"

namespace {

constexpr int XSIZE = 24;
constexpr int YSIZE = 16;

bool terrain_work(int activity)
{
  switch (activity) {
  case ACTIVITY_POLLUTION:
  case ACTIVITY_ROAD:
  case ACTIVITY_MINE:
  case ACTIVITY_IRRIGATE:
  case ACTIVITY_RAILROAD:
  case ACTIVITY_TRANSFORM:
  case ACTIVITY_FALLOUT:
    return true;
  default:
    return false;
  }
}

class SettlerWork : public RunningGameTest {
protected:
  void world_map_make() override
  {
    world_map_fill(XSIZE, YSIZE, T_GRASSLAND);
    tile_type &grass = tile_types[T_GRASSLAND];
    grass.irrigation_food_incr = 1;
    grass.irrigation_time = 5;
    grass.road_trade_incr = 1;
  }

  void world_rules_set() override
  {
    map_known_to(~0u);
    game.add_to_size_limit = 8;
    site_claims_init();
  }

  // The settlers pass's tables, as the pass builds them before the
  // players' settlers choose.
  static void pass_tables_build()
  {
    settler_claims_mark_all();
    enemy_reach_build();
    for (int p = 0; p < game.nplayers; p++) {
      for (city *pcity : genlist_items<city>(&game.players[p].cities)) {
        city_square_values_cache(pcity);
      }
    }
  }

  // Made as the server makes units, with their vision: settlers move.
  static unit *automatic_settler(int owner, int type, int x, int y)
  {
    unit *punit = unit_spawn(&game.players[owner], x, y, type, false, 0, -1);
    punit->ai.control = 1;
    return punit;
  }

  // One choice of the settler with the pass's tables fresh; the settler
  // looked up again, null when the choice took it away.
  static unit *settler_choose_afresh(player *pplayer, int id)
  {
    pass_tables_build();
    EXPECT_EQ(settler_choose_work(pplayer, unit_lookup_id(id)), 0);
    return unit_lookup_id(id);
  }
};

TEST_F(SettlerWork, AHumansSettlerWorksTerrainAroundItsCityAndNeverFounds)
{
  player *ann = &game.players[0];
  city *home = make_city(0, 10, 8, 3);
  tile_add_specials(12, 8, S_RIVER);
  unit *settler = automatic_settler(0, U_SETTLERS, 11, 8);
  int id = settler->id;
  settler = settler_choose_afresh(ann, id);
  ASSERT_NE(settler, nullptr);
  EXPECT_EQ(settler->ai.control, 1);
  EXPECT_EQ(settler->ai.role, AI_AUTO_SETTLER);
  EXPECT_TRUE(terrain_work(settler->activity) || settler->activity == ACTIVITY_GOTO)
      << settler->activity;
  // Its square is its own from now on, and nobody founded anything.
  int tx = settler->activity == ACTIVITY_GOTO ? settler->goto_x : settler->x;
  int ty = settler->activity == ACTIVITY_GOTO ? settler->goto_y : settler->y;
  EXPECT_TRUE(map_tile_at(tx, ty)->assigned & 1u);
  EXPECT_LE(map_step_dist(tx, ty, home->x, home->y), 2);
  EXPECT_EQ(genlist_count(&ann->cities), 1);
}

TEST_F(SettlerWork, AHumansSettlerWithNothingToDoLeavesAutomaticMode)
{
  // Without a city there is no terrain work, and a human's settler never
  // looks for city sites however good.
  player *ann = &game.players[0];
  unit *settler = settler_choose_afresh(ann, automatic_settler(0, U_SETTLERS, 11, 8)->id);
  ASSERT_NE(settler, nullptr);
  EXPECT_EQ(settler->ai.control, 0);
  EXPECT_EQ(settler->activity, ACTIVITY_IDLE);
  EXPECT_EQ(genlist_count(&ann->cities), 0);
  for (int y = 0; y < YSIZE; y++) {
    for (int x = 0; x < XSIZE; x++) {
      ASSERT_EQ(minimap_value(x, y), 0) << x << "," << y;
    }
  }
}

TEST_F(SettlerWork, AComputersSettlerFoundsWhereItStandsWhenThatIsBest)
{
  player *bo = &game.players[1];
  bo->ai.control = 1;
  unit *settler = automatic_settler(1, U_SETTLERS, 11, 8);
  EXPECT_EQ(settler_choose_afresh(bo, settler->id), nullptr);
  city *founded = tile_city_at(11, 8);
  ASSERT_NE(founded, nullptr);
  EXPECT_EQ(founded->owner, 1);
  EXPECT_STREQ(founded->name, "city 0");
  // The settler's claim on the site went with it: the city claims alone.
  EXPECT_EQ(minimap_value(11, 8), -1);
  EXPECT_EQ(minimap_value(12, 9), -1);
  EXPECT_EQ(minimap_value(13, 8), -1);
  EXPECT_EQ(minimap_value(13, 10), 0);
}

TEST_F(SettlerWork, AComputersSettlerWalksToABetterSiteAndClaimsIt)
{
  player *bo = &game.players[1];
  bo->ai.control = 1;
  // A desert around the settler, grass three squares east.
  for (int y = 0; y < YSIZE; y++) {
    for (int x = 0; x < 13; x++) {
      tile_set_terrain(x, y, T_DESERT);
    }
  }
  unit *settler = automatic_settler(1, U_SETTLERS, 10, 8);
  int id = settler->id;
  settler = settler_choose_afresh(bo, id);
  ASSERT_NE(settler, nullptr);
  EXPECT_EQ(settler->ai.role, AI_SETTLER_FOUND);
  EXPECT_EQ(settler->activity, ACTIVITY_GOTO);
  EXPECT_GE(settler->goto_x, 13);
  EXPECT_EQ(minimap_value(settler->goto_x, settler->goto_y), -1);
  EXPECT_TRUE(map_tile_at(settler->goto_x, settler->goto_y)->assigned & 2u);
  EXPECT_EQ(settler->x, 11);  // one move a turn, and it went at once
  EXPECT_EQ(settler->moves_left, 0);

  // Choosing again next turn gives the claim up before it is made anew.
  settler->moves_left = unit_types[U_SETTLERS].move_rate;
  unit_set_activity(settler, ACTIVITY_IDLE);
  int gx = settler->goto_x;
  int gy = settler->goto_y;
  settler = settler_choose_afresh(bo, id);
  ASSERT_NE(settler, nullptr);
  EXPECT_EQ(minimap_value(gx, gy), settler->goto_x == gx && settler->goto_y == gy ? -1 : 0);
}

TEST_F(SettlerWork, NoSettlerGoesWhereAnEnemyMayReachThisTurn)
{
  player *bo = &game.players[1];
  bo->ai.control = 1;
  unit_types[U_WARRIORS].attack = 1;
  add_unit(0, U_WARRIORS, 8, 8);  // reaches 6..10
  unit *settler = automatic_settler(1, U_SETTLERS, 10, 8);
  int id = settler->id;
  settler = settler_choose_afresh(bo, id);
  ASSERT_NE(settler, nullptr);
  EXPECT_EQ(tile_city_at(10, 8), nullptr);
  EXPECT_EQ(genlist_count(&bo->cities), 0);
  ASSERT_EQ(settler->ai.role, AI_SETTLER_FOUND);
  EXPECT_GT(map_step_dist(settler->goto_x, settler->goto_y, 8, 8), 2);
}

TEST_F(SettlerWork, ACitysWantsAreThoseOfTheSettlerItWouldBuild)
{
  player *bo = &game.players[1];
  bo->ai.control = 1;
  city *home = make_city(1, 10, 8, 2);
  unit_types[U_ENGINEERS].tech_req = T_GUNPOWDER;  // not yet
  site_claims_init();
  pass_tables_build();
  int units_before = genlist_count(&bo->units);
  std::vector<int> claims_before = minimap.values;
  city_settler_wants(bo, home);
  int founders_want = home->ai.settler_want;
  EXPECT_GT(founders_want, 0);
  EXPECT_EQ(home->ai.founder_want, founders_want);
  // The rating moved nobody, founded nothing and claimed nothing; it may
  // have cached the values of free sites.
  EXPECT_EQ(genlist_count(&bo->units), units_before);
  EXPECT_EQ(genlist_count(&bo->cities), 1);
  ASSERT_EQ(minimap.values.size(), claims_before.size());
  for (size_t i = 0; i < claims_before.size(); i++) {
    if (claims_before[i] < 0) {
      ASSERT_EQ(minimap.values[i], claims_before[i]) << i;
    } else {
      ASSERT_GE(minimap.values[i], -1) << i;
    }
  }

  // Engineers do terrain work only; the founders' want stays the Settlers'.
  know(1, T_GUNPOWDER);
  pass_tables_build();
  city_settler_wants(bo, home);
  EXPECT_EQ(home->ai.founder_want, founders_want);
  EXPECT_GE(home->ai.settler_want, 0);

  // A city that can build neither wants neither.
  unit_types[U_SETTLERS].tech_req = T_BRIDGE;
  unit_types[U_ENGINEERS].tech_req = T_BRIDGE;
  city_settler_wants(bo, home);
  EXPECT_EQ(home->ai.settler_want, 0);
  EXPECT_EQ(home->ai.founder_want, 0);
}

// The city pass works out once what each city's squares offer every
// settler and where cities leave room for another: the wants within a
// pass are those rated alone, and the next pass sees what changed since.
TEST_F(SettlerWork, APassKeepsTheSquaresTermsForItselfOnly)
{
  player *bo = &game.players[1];
  bo->ai.control = 1;
  city *cities[] = {make_city(1, 6, 8, 2), make_city(1, 12, 8, 4, "Other")};
  know(1, T_GUNPOWDER);  // Engineers work terrain, Settlers found
  auto wants = [&](bool in_pass) {
    std::vector<int> all;
    std::optional<advice_pass> pass;
    if (in_pass) {
      pass.emplace();
    }
    for (city *pcity : cities) {
      pass_tables_build();
      city_settler_wants(bo, pcity);
      all.push_back(pcity->ai.settler_want);
      all.push_back(pcity->ai.founder_want);
    }
    return all;
  };
  std::vector<int> before = wants(false);
  EXPECT_GT(before[0], 0);
  EXPECT_GT(before[1], 0);
  EXPECT_EQ(wants(true), before);

  // Bigger cities weigh food more: every square is worth another amount
  // to them now. New cities leave no room around them.
  for (city *pcity : cities) {
    pcity->size += 3;
    city_workers_set(pcity, pcity->size);
  }
  for (int y = 1; y < YSIZE; y += 3) {
    for (int x = 0; x < XSIZE; x += 3) {
      if (map_step_dist(x, y, 6, 8) > 2 && map_step_dist(x, y, 12, 8) > 2) {
        make_city(1, x, y, 1, "Near");
      }
    }
  }
  std::vector<int> in_pass = wants(true);
  std::vector<int> after = wants(false);
  EXPECT_NE(after[0], before[0]);
  EXPECT_NE(after[1], before[1]);
  EXPECT_EQ(in_pass, after);
}

TEST_F(SettlerWork, EmptySuggestionsNameCitiesByACountAcrossPlayers)
{
  // A nation whose only name is empty suggests nothing.
  static char *blank[] = {const_cast<char *>(""), nullptr};
  nations[0].cities = blank;
  nations[1].cities = blank;
  EXPECT_STREQ(settler_city_name(&game.players[0]), "city0");
  EXPECT_STREQ(settler_city_name(&game.players[1]), "city1");
  EXPECT_STREQ(settler_city_name(&game.players[0]), "city2");
  nations[0].cities = nullptr;
  nations[1].cities = nullptr;
  // A name to suggest is taken as it is.
  EXPECT_STREQ(settler_city_name(&game.players[0]), "city 0");
}

}  // namespace
