// The worker arrangement on hand-made cities, by exact numbers: where the
// full arrangement, the completion and the per-turn check put citizens,
// what the specialists become, and the repair of a miscounted city. The
// map is grassland of 2 food, 1 shield and 1 trade; a size-1 city values
// such a square at 2 x 38 + 17 + 12 = 105 (rates 40 tax, 60 science).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "city_turn_fixture.h"
#include "citytools.h"
#include "cityrefresh.h"
#include "cityworkers.h"
#include "settlers.h"
#include "test_log_capture.h"

namespace {

using square = std::pair<int, int>;
using squares = std::vector<square>;
using texts = std::vector<std::string>;

constexpr int CITY_X = 4;
constexpr int CITY_Y = 4;

class CityWorkersTest : public CityTurnTest {
protected:
  void SetUp() override
  {
    CityTurnTest::SetUp();
    arrangement_rules_set();
  }

  void case_reset()
  {
    CityTurnTest::case_reset();
    arrangement_rules_set();
  }

  static void arrangement_rules_set()
  {
    game.unhappysize = 20;  // content citizens: nobody must stay an entertainer
    site_claims_init();
  }

  // City-map square (cx, cy) of the test city gets a terrain yielding so.
  static void square_yields(int cx, int cy, int terrain, int food, int shields, int trade)
  {
    tile_types[terrain].food = food;
    tile_types[terrain].shield = shields;
    tile_types[terrain].trade = trade;
    tile_set_terrain(CITY_X - 2 + cx, CITY_Y - 2 + cy, terrain);
  }

  // Every square but the centre yields nothing.
  static void barren_around()
  {
    for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
      for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
        if (cx != 2 || cy != 2) {
          square_yields(cx, cy, T_DESERT, 0, 0, 0);
        }
      }
    }
  }

  // Every square but the centre and the given ones is out of reach.
  static void only_squares_free(city *pcity, const squares &open)
  {
    for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
      for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
        bool keep = (cx == 2 && cy == 2);
        for (const square &s : open) {
          keep = keep || (s.first == cx && s.second == cy);
        }
        if (!keep) {
          city_square_set_state(pcity, cx, cy, C_TILE_UNAVAILABLE);
        }
      }
    }
  }

  // The worked squares other than the centre, row by row.
  static squares worked(const city *pcity)
  {
    squares list;
    for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
      for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
        if (city_square_is_worked(pcity, cx, cy) && !(cx == 2 && cy == 2)) {
          list.emplace_back(cx, cy);
        }
      }
    }
    return list;
  }

  // Entertainers, taxmen, scientists.
  static std::vector<int> specialists(const city *pcity)
  {
    return {pcity->nelvis, pcity->ntaxman, pcity->nscientist};
  }

  // Worked squares (the centre among them) and specialists make size + 1.
  static bool citizens_add_up(const city *pcity)
  {
    return static_cast<int>(worked(pcity).size()) + 1 + city_specialist_count(pcity)
           == pcity->size + 1;
  }
};

TEST_F(CityWorkersTest, TheFullArrangementPlacesByNeedThenGivesSpecialitiesBack)
{
  struct arrangement_case {
    const char *what;
    int size;
    void (*setup)(city *pcity);
    squares worked;
    std::vector<int> specialists;
  } cases[] = {
    // Every square scores 105 + 1: the outward order decides.
    {"equal squares go outwards in order", 2, [](city *) {}, {{2, 1}, {1, 2}}, {0, 0, 0}},
    // 3 food: 3 x 38 + 17 + 12 = 143 beats 105 even far out.
    {"a better square wins wherever it is", 1,
     [](city *) { square_yields(4, 3, T_PLAINS, 3, 1, 1); }, {{4, 3}}, {0, 0, 0}},
    // Size 5 weighs food 15: 4 shields (68) before grass (59), the earlier
    // of two equal squares first. The shield square leaves its worker's 2
    // food to find: grass is then worth (2 + 18) x 15 + 17 + 12 = 329 and
    // the second shield square only 68.
    {"food that a chosen square lacks is looked for next", 5,
     [](city *) {
       square_yields(3, 3, T_PLAINS, 0, 4, 0);
       square_yields(1, 1, T_PLAINS, 0, 4, 0);
     },
     {{1, 1}, {2, 1}, {1, 2}, {3, 2}, {2, 3}}, {0, 0, 0}},
    // A square worth nothing scores 0 - 0 where one city claims it.
    {"no square worth 0 or less is chosen", 1,
     [](city *) {
       barren_around();
       site_claims_add_city(CITY_X, CITY_Y);
     },
     {}, {1, 0, 0}},
    // Unclaimed, the same squares score 0 + 1: the first one is worked.
    {"an unclaimed square worth nothing still scores 1", 1, [](city *) { barren_around(); },
     {{1, 2}}, {0, 0, 0}},
    // Two taxmen and a scientist, one square: taxman, scientist, taxman,
    // and the two left over entertain.
    {"specialists keep their speciality, taxmen first", 6,
     [](city *pcity) {
       only_squares_free(pcity, {{3, 3}});
       pcity->ntaxman = 2;
       pcity->nscientist = 1;
     },
     {{3, 3}}, {2, 2, 1}},
  };
  for (const arrangement_case &c : cases) {
    case_reset();
    city *pcity = make_city(0, CITY_X, CITY_Y, c.size);
    city_workers_set(pcity, 0);
    c.setup(pcity);
    city_assign_workers(pcity);
    EXPECT_EQ(worked(pcity), c.worked) << c.what;
    EXPECT_EQ(specialists(pcity), c.specialists) << c.what;
    EXPECT_TRUE(citizens_add_up(pcity)) << c.what;
  }
}

TEST_F(CityWorkersTest, CompletionPlacesTheMissingCitizensAndRefusesTooManyWorkers)
{
  // One citizen more: the next square outwards.
  city *grown = make_city(0, CITY_X, CITY_Y, 2);
  city_recompute(grown);
  grown->size = 3;
  EXPECT_EQ(city_fill_specialists(grown), 1);
  EXPECT_EQ(worked(grown), (squares{{2, 1}, {1, 2}, {3, 2}}));
  EXPECT_TRUE(citizens_add_up(grown));

  // Without a free square the new citizen entertains.
  case_reset();
  city *hemmed = make_city(0, CITY_X, CITY_Y, 1);
  only_squares_free(hemmed, {{1, 2}});
  hemmed->size = 2;
  EXPECT_EQ(city_fill_specialists(hemmed), 1);
  EXPECT_EQ(specialists(hemmed), (std::vector<int>{1, 0, 0}));
  EXPECT_TRUE(citizens_add_up(hemmed));

  // A lost square: its citizen goes to the next best one.
  case_reset();
  city *losing = make_city(0, CITY_X, CITY_Y, 2);
  city_recompute(losing);
  city_square_withdraw(losing, 1, 2);
  EXPECT_EQ(city_square_state(losing, 1, 2), C_TILE_UNAVAILABLE);
  EXPECT_EQ(worked(losing), (squares{{2, 1}, {3, 2}}));
  EXPECT_TRUE(citizens_add_up(losing));

  // More workers than citizens: nothing changes.
  case_reset();
  city *crowded = make_city(0, CITY_X, CITY_Y, 2);
  crowded->size = 1;
  EXPECT_EQ(city_fill_specialists(crowded), 0);
  EXPECT_EQ(worked(crowded).size(), 2u);
}

TEST_F(CityWorkersTest, TheTurnsCheckTakesSquaresFromEnemiesAndNeighboursAndGivesThemBack)
{
  diplstate_both(0, 1, DS_WAR);
  city *pcity = make_city(0, CITY_X, CITY_Y, 2);
  // A neighbour at (8, 4) works (6, 4), this city's square (4, 2).
  city *neighbour = make_city(0, 8, 4, 1, "Next");
  city_workers_set(neighbour, 0);
  city_square_set_state(neighbour, 0, 2, C_TILE_WORKER);
  city_recompute(pcity);
  // An enemy on (3, 4), the worked square (1, 2).
  unit *enemy = add_unit(1, U_WARRIORS, 3, 4);
  // A friend on (4, 3), the worked square (2, 1), takes nothing.
  add_unit(0, U_WARRIORS, 4, 3);

  city_squares_recheck(&game.players[0], pcity);
  EXPECT_EQ(city_square_state(pcity, 1, 2), C_TILE_UNAVAILABLE);
  EXPECT_EQ(city_square_state(pcity, 4, 2), C_TILE_UNAVAILABLE);
  EXPECT_EQ(worked(pcity), (squares{{2, 1}, {3, 2}}));
  EXPECT_TRUE(citizens_add_up(pcity));

  // The enemy leaves and the neighbour gives its square up: both free again.
  game_drop_unit(enemy->id);
  city_square_set_state(neighbour, 0, 2, C_TILE_EMPTY);
  city_squares_recheck(&game.players[0], pcity);
  EXPECT_EQ(city_square_state(pcity, 1, 2), C_TILE_EMPTY);
  EXPECT_EQ(city_square_state(pcity, 4, 2), C_TILE_EMPTY);
  EXPECT_EQ(worked(pcity), (squares{{2, 1}, {3, 2}}));
}

TEST_F(CityWorkersTest, AMiscountedCityIsLoggedAndArrangedAnew)
{
  log_setup(nullptr, LOG_NORMAL, capture);
  city *pcity = make_city(0, CITY_X, CITY_Y, 3);
  city_workers_set(pcity, 0);
  pcity->ntaxman = 1;
  captured.clear();
  city_sanity_check(pcity);
  EXPECT_EQ(captured, (texts{"1: Town is bugged: size:3 workers:0 elvis: 0 tax:1 sci:0"}));
  EXPECT_EQ(worked(pcity), (squares{{2, 1}, {1, 2}, {3, 2}}));
  EXPECT_EQ(specialists(pcity), (std::vector<int>{0, 0, 0}));

  // A city that adds up is left alone.
  captured.clear();
  city_sanity_check(pcity);
  EXPECT_TRUE(captured.empty());
}

}  // namespace
