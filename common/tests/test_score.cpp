// The score by its formula on small worlds: the counters a city adds,
// advances, wonders and an arrived ship; and the claim map that gives each
// player its land and settled area.
#include <gtest/gtest.h>

#include "city_rules_fixture.h"
#include "score.h"
#include "spaceship.h"

namespace {

class Score : public CityRulesTest {
protected:
  void TearDown() override
  {
    score_claims_release();
    CityRulesTest::TearDown();
  }

  static void know_everything(int player_no)
  {
    for (int i = 0; i < map.xsize * map.ysize; i++) {
      map.tiles[i].known |= 1u << player_no;
    }
  }

  static void ocean_column(int x)
  {
    for (int y = 0; y < map.ysize; y++) {
      tile_set_terrain(x, y, T_OCEAN);
    }
  }
};

TEST_F(Score, APlayerWithoutCitiesScoresItsAdvancesAndAnArrivedShip)
{
  player *p = &game.players[1];
  know(1, T_BRIDGE);
  know(1, T_RAIL);
  p->futuretech = 3;  // 3 x 5 / 2 = 7
  spaceship &ship = p->spaceship;
  ship.habitation = 3;
  ship.success_rate = 0.505;
  ship.state = SSHIP_LAUNCHED;
  EXPECT_EQ(player_score_fill(p), 2 * 10);
  EXPECT_EQ(p->score.techs, 3 + 7);  // "None" is known as well
  EXPECT_EQ(p->score.spaceship, 0);

  ship.state = SSHIP_ARRIVED;
  EXPECT_EQ(player_score_fill(p), 2 * 10 + 151);
  EXPECT_EQ(p->score.spaceship, 151);
  EXPECT_EQ(p->score.cities, 0);
  EXPECT_EQ(player_citizen_sum(p), 0);
}

TEST_F(Score, CitiesAddTheirCitizensOutputAndLiteracy)
{
  player *p = &game.players[0];
  city *library = make_city(0, 2, 2, 5, "Aaa");
  library->citizens_happy[CITY_MOOD_FINAL] = 2;
  library->citizens_content[CITY_MOOD_FINAL] = 1;
  library->citizens_unhappy[CITY_MOOD_FINAL] = 1;
  library->citizens_happy[0] = 9;  // only the last stage counts
  library->nscientist = 1;
  library->pollution = 4;
  library->science_sum = 6;
  library->trade_output = 7;
  library->shield_net = 3;
  library->improvements[B_SCIENCE_1] = 1;
  city *university = make_city(0, 6, 5, 3, "Bbb");
  university->citizens_content[CITY_MOOD_FINAL] = 1;
  university->ntaxman = 1;
  university->nelvis = 1;
  university->improvements[B_SCIENCE_1] = 1;
  university->improvements[B_SCIENCE_2] = 1;
  add_unit(0, U_WARRIORS, 2, 2);
  add_unit(0, U_SETTLERS, 2, 2);
  add_unit(0, U_DIPLOMAT, 6, 5);
  // Its own wonder counts; one held by another player's city, and one
  // that does not exist in this game, do not.
  library->improvements[B_WONDER_TRADE] = 1;
  game.wonder_city_ids[B_WONDER_TRADE] = library->id;
  city *other = make_city(1, 8, 1, 1, "Ccc");
  other->improvements[B_WONDER_HAPPY] = 1;
  game.wonder_city_ids[B_WONDER_HAPPY] = other->id;
  library->improvements[B_WONDER_POWER] = 1;
  game.wonder_city_ids[B_WONDER_POWER] = library->id;
  impr_types[B_WONDER_POWER].tech_req = A_LAST;

  int total = player_score_fill(p);
  const player_score &s = p->score;
  int pop5 = city_nominal_population(library);
  int pop3 = city_nominal_population(university);
  EXPECT_EQ(s.happy, 2);
  EXPECT_EQ(s.content, 2);
  EXPECT_EQ(s.unhappy, 1);
  EXPECT_EQ(s.scientists, 1);
  EXPECT_EQ(s.taxmen, 1);
  EXPECT_EQ(s.elvis, 1);
  EXPECT_EQ(s.cities, 2);
  EXPECT_EQ(s.population, pop5 + pop3);
  EXPECT_EQ(s.pollution, 4);
  EXPECT_EQ(s.techout, 6);
  EXPECT_EQ(s.bnp, 7);
  EXPECT_EQ(s.mfg, 3);
  EXPECT_EQ(s.literacy, pop5 / 2 + pop3);
  EXPECT_EQ(s.units, 1);
  EXPECT_EQ(s.wonders, 1);
  EXPECT_EQ(s.techs, 1);
  EXPECT_EQ(total, 2 * 2 + 2 + 1 + 1 + 1 + 1 + 2 * 1 + 5 * 1);
}

TEST_F(Score, ABarbarianScoresNothing)
{
  player *p = &game.players[2];
  p->ai.is_barbarian = 1;
  make_city(2, 4, 4, 4);
  add_unit(2, U_WARRIORS, 4, 4);
  know(2, T_FEUDAL);
  EXPECT_EQ(player_score_fill(p), 0);
  EXPECT_EQ(p->score.cities, 0);
  EXPECT_EQ(p->score.techs, 0);
  EXPECT_EQ(p->score.units, 0);
}

// The claim map is made when player 0 is scored and gone after the last
// slot, a barbarian's included; a whole pass never leaves it behind.
TEST_F(Score, TheClaimMapLivesForOnePass)
{
  player_score_fill(&game.players[0]);
  EXPECT_TRUE(score_claims_alive());
  player_score_fill(&game.players[1]);
  EXPECT_TRUE(score_claims_alive());
  game.players[2].ai.is_barbarian = 1;
  player_score_fill(&game.players[2]);
  EXPECT_FALSE(score_claims_alive());

  game.players[2].ai.is_barbarian = 0;
  game.nplayers = 2;
  players_score_fill_all();
  EXPECT_FALSE(score_claims_alive());
  // Player 0 scored alone, then the pass stops: the next full pass starts
  // over and releases it.
  player_score_fill(&game.players[0]);
  players_score_fill_all();
  EXPECT_FALSE(score_claims_alive());
}

// Two islands (columns 1..5 and 7..9) between ocean columns 0 and 6.
// Player 0's city on the first island settles it; its explorer on the
// second claims that island too, but unsettled.
TEST_F(Score, LandSpreadsOverKnownLandAndStopsAtTheOcean)
{
  ocean_column(0);
  ocean_column(6);
  know_everything(0);
  make_city(0, 3, 3, 1);
  add_unit(0, U_WARRIORS, 8, 6);
  players_score_fill_all();
  const player_score &s = game.players[0].score;
  EXPECT_EQ(s.landarea, 1000 * (5 * 8 + 3 * 8));
  // The radius: 5 x 5 squares without the corners, all on the island.
  EXPECT_EQ(s.settledarea, 1000 * 21);

  // Land the player does not know is never reached: the far column of
  // the first island stays out, and the squares behind it.
  for (int y = 0; y < map.ysize; y++) {
    map_tile_at(4, y)->known = 0;
  }
  player_score_fill(&game.players[0]);
  EXPECT_EQ(score_claims_owner(4, 3), MAX_NUM_PLAYERS);
  EXPECT_EQ(score_claims_owner(5, 3), MAX_NUM_PLAYERS);
  EXPECT_EQ(score_claims_owner(0, 3), MAX_NUM_PLAYERS);
  EXPECT_EQ(score_claims_owner(2, 0), 0);
  EXPECT_EQ(score_claims_land(0), 3 * 8 + 3 * 8);
}

// Warriors two squares apart: the squares between them are reached by
// both in the same pass and stay nobody's; their counts are given back.
TEST_F(Score, ClaimsMeetingInOnePassLeaveTheSquareToNobody)
{
  know_everything(0);
  know_everything(1);
  add_unit(0, U_WARRIORS, 2, 3);
  add_unit(1, U_WARRIORS, 4, 3);
  score_claims_allocate();
  score_claims_seed();
  EXPECT_EQ(score_claims_land(0), 1);
  EXPECT_EQ(score_claims_settled(0), 0);  // a unit outside any city radius
  score_claims_spread();
  for (int y = 2; y <= 4; y++) {
    EXPECT_EQ(score_claims_owner(3, y), MAX_NUM_PLAYERS) << y;
  }
  EXPECT_EQ(score_claims_owner(1, 3), 0);
  EXPECT_EQ(score_claims_owner(5, 3), 1);
  // Each reaches half of the wrapped map but the contested column.
  int owned[MAX_NUM_PLAYERS + 1] = {};
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      owned[score_claims_owner(x, y)]++;
    }
  }
  EXPECT_EQ(owned[0], score_claims_land(0));
  EXPECT_EQ(owned[1], score_claims_land(1));
  EXPECT_EQ(owned[0] + owned[1] + owned[MAX_NUM_PLAYERS], map.xsize * map.ysize);
  EXPECT_EQ(owned[MAX_NUM_PLAYERS], 2 * map.ysize);  // columns 3 and 8
  EXPECT_EQ(owned[0], owned[1]);
}

}  // namespace
