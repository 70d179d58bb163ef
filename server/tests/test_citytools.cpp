// Cities on hand-made maps: founding with its capital, what the owner and
// a foreign player are sent and remember, the square a new city takes from
// a neighbour, destruction with the units that live on, joining and the
// founding request's refusals, trade routes, name suggestions and the small
// city queries. Every player's output is held and read back as packets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "citytools.h"
#include "cityworkers.h"
#include "handcheck.h"
#include "idex.h"
#include "packets_request.h"
#include "plrhand.h"
#include "ruleset.h"
#include "running_game_fixture.h"
#include "settlers.h"
#include "unithand.h"
#include "unittools.h"
#include "vision_world.h"

namespace {

using held_output::sent_log;
using texts = std::vector<std::string>;

class CityToolsTest : public RunningGameTest {
protected:
  void TearDown() override
  {
    misc_city_names = nullptr;
    RunningGameTest::TearDown();
  }

  // Ann has explored the whole map; the others know only what their
  // cities and units show them.
  void world_rules_set() override
  {
    map_known_to(1u);
    site_claims_init();
    unit_types[U_SETTLERS].vision_range = 1;
    unit_types[U_WARRIORS].vision_range = 1;
    game.add_to_size_limit = 8;
  }

  city *found(int owner, int x, int y, const char *name)
  {
    return city_found_new(&game.players[owner], x, y, name);
  }

  unit *spawn(int owner, int type, int x, int y, int homecity = 0)
  {
    return unit_spawn(&game.players[owner], x, y, type, false, homecity, -1);
  }

  static int worked_squares(const city *pcity)
  {
    int worked = 0;
    for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
      for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
        worked += city_square_is_worked(pcity, cx, cy) ? 1 : 0;
      }
    }
    return worked;
  }

  static bool citizens_add_up(const city *pcity)
  {
    return worked_squares(pcity) + city_specialist_count(pcity) == pcity->size + 1;
  }

  // The last record of the city among those sent.
  static const city_info_packet *last_record(const sent_log &log, int id)
  {
    const city_info_packet *last = nullptr;
    for (const city_info_packet &record : log.cities) {
      if (record.id == id) {
        last = &record;
      }
    }
    return last;
  }
};

TEST_F(CityToolsTest, AFoundedCityStartsSmallAndOnlyThePlayersFirstBecomesItsCapital)
{
  city *first = found(0, 2, 2, "Aaa");
  EXPECT_GE(first->id, 101);
  EXPECT_EQ(first->size, 1);
  EXPECT_EQ(first->food_stock, 0);
  EXPECT_EQ(first->shield_stock, 0);
  EXPECT_EQ(first->did_buy, -1);
  EXPECT_EQ(first->city_options, 15);
  EXPECT_TRUE(city_has_impr(first, B_CAPITAL));
  EXPECT_EQ(first->city_map[2][2], C_TILE_WORKER);
  for (int corner : {0, 4}) {
    EXPECT_EQ(first->city_map[corner][0], C_TILE_UNAVAILABLE);
    EXPECT_EQ(first->city_map[corner][4], C_TILE_UNAVAILABLE);
  }
  EXPECT_TRUE(citizens_add_up(first));
  EXPECT_EQ(city_list_item_at(&game.players[0].cities, 0), first);
  EXPECT_LT(minimap_value(2, 2), 0);

  sent_log owner = take(0);
  const city_info_packet *record = last_record(owner, first->id);
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->name, "Aaa");
  EXPECT_EQ(record->did_buy, 1);
  EXPECT_EQ(record->improvements[B_CAPITAL], '1');
  EXPECT_TRUE(take(1).cities.empty());  // nobody else sees it

  city *second = found(0, 7, 2, "Bbb");
  EXPECT_FALSE(city_has_impr(second, B_CAPITAL));
  EXPECT_EQ(city_list_item_at(&game.players[0].cities, 0), second);  // new cities go first
  city_destroy(first);
  city *third = found(0, 2, 5, "Ccc");
  EXPECT_FALSE(city_has_impr(third, B_CAPITAL));  // also after the capital is lost
  EXPECT_TRUE(city_has_impr(found(1, 5, 6, "Ddd"), B_CAPITAL));
}

TEST_F(CityToolsTest, AForeignPlayerIsSentTheCityAsSeenFromOutsideAndRemembersIt)
{
  unit *scout = spawn(1, U_WARRIORS, 4, 2);
  take(1);
  city *town = found(0, 3, 3, "Aaa");
  town->improvements[B_CITY_WALLS] = 1;
  town->improvements[B_TEMPLE] = 1;
  town->citizens_unhappy[CITY_MOOD_FINAL] = 1;  // in disorder
  town->citizens_content[CITY_MOOD_FINAL] = 0;
  city_info_send(nullptr, town);

  sent_log seen = take(1);
  const city_info_packet *copy = last_record(seen, town->id);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->owner, 0);
  EXPECT_EQ(copy->size, 1);
  EXPECT_EQ(copy->ppl_content, 0);
  EXPECT_EQ(copy->ppl_unhappy, 1);  // disorder shows while the square is in sight
  EXPECT_EQ(copy->ppl_elvis, 1);
  EXPECT_EQ(copy->food_surplus, 0);
  std::string shown(copy->improvements);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '1'), 2);
  EXPECT_EQ(shown[B_CAPITAL], '1');
  EXPECT_EQ(shown[B_CITY_WALLS], '1');
  // The wire leaves out the corners and the centre.
  EXPECT_STREQ(copy->city_map, "2000200000001000000020002");
  // Meeting at the founding: the owner's city stood next to the scout.
  EXPECT_EQ(game.players[1].diplstates[0].type, DS_NEUTRAL);

  // Out of sight the city grows; the scout's owner keeps the old picture.
  vision_unit_step(scout, 5, 2);
  vision_unit_step(scout, 6, 2);
  take(1);
  town->size = 3;
  city_info_send(nullptr, town);
  EXPECT_TRUE(take(1).cities.empty());
  city_info_send(&game.players[1], town);
  sent_log remembered = take(1);
  copy = last_record(remembered, town->id);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->size, 1);
  EXPECT_EQ(copy->ppl_content, 1);  // unseen, the copy looks calm
  EXPECT_EQ(copy->ppl_unhappy, 0);

  // Destroyed out of sight: forgotten only when the square is seen again.
  int id = town->id;
  city_destroy(town);
  EXPECT_EQ(take(1).count("remove city " + std::to_string(id)), 0);
  vision_unit_step(scout, 5, 2);
  vision_unit_step(scout, 4, 2);
  EXPECT_EQ(take(1).count("remove city " + std::to_string(id)), 1);
}

TEST_F(CityToolsTest, ANewCityTakesItsSquareFromTheCityThatWorkedIt)
{
  // The richest square of a city at (2, 3) is (4, 3), its city-map (4, 2).
  // Bo knows the land too: his city's squares are free for work.
  map_known_to(3u);
  tile_types[T_PLAINS].food = 4;
  tile_set_terrain(4, 3, T_PLAINS);
  city *older = found(0, 2, 3, "Old");
  ASSERT_TRUE(city_square_is_worked(older, 4, 2));
  take(0);

  found(1, 4, 3, "New");
  EXPECT_EQ(city_square_state(older, 4, 2), C_TILE_UNAVAILABLE);
  EXPECT_TRUE(city_square_is_worked(older, 1, 2));  // the first square outwards
  EXPECT_TRUE(citizens_add_up(older));
  sent_log owner = take(0);
  const city_info_packet *record = last_record(owner, older->id);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->city_map[2 * CITY_MAP_SIZE + 4], '2');
}

TEST_F(CityToolsTest, ADestroyedCitysUnitInAnotherCityLivesOnThereAndItsRoutesAndCopiesGo)
{
  city *doomed = found(0, 2, 2, "Aaa");
  city *refuge = found(0, 7, 2, "Bbb");
  unit *sheltered = spawn(0, U_SETTLERS, 7, 2, doomed->id);
  sheltered->moves_left = 1;
  sheltered->veteran = 1;
  unit *outside = spawn(0, U_WARRIORS, 4, 5, doomed->id);
  int sheltered_id = sheltered->id;
  int outside_id = outside->id;
  trade_route_open(doomed, refuge);
  ASSERT_EQ(refuge->traderoute[0], doomed->id);
  spawn(1, U_WARRIORS, 3, 3);  // Bo sees the doomed city
  int id = doomed->id;
  take(0);
  take(1);
  kept_notices.clear();

  city_destroy(doomed);
  EXPECT_EQ(city_lookup_id(id), nullptr);
  EXPECT_EQ(unit_lookup_id(sheltered_id), nullptr);
  EXPECT_EQ(unit_lookup_id(outside_id), nullptr);
  ASSERT_EQ(genlist_count(&refuge->supported_units), 1);
  unit *rehomed = unit_list_item_at(&refuge->supported_units, 0);
  EXPECT_EQ(rehomed->type, U_SETTLERS);
  EXPECT_EQ(rehomed->homecity, refuge->id);
  EXPECT_EQ(rehomed->x, 7);
  EXPECT_EQ(rehomed->moves_left, 1);
  EXPECT_EQ(rehomed->veteran, 1);
  EXPECT_EQ(notices_to(0), texts{"Game: Changed homecity of Settlers in Bbb."});
  EXPECT_EQ(std::count(refuge->traderoute, refuge->traderoute + NUM_TRADEROUTES, id), 0);
  EXPECT_EQ(take(1).count("remove city " + std::to_string(id)), 1);
  sent_log owner = take(0);
  EXPECT_EQ(owner.count("remove city " + std::to_string(id)), 1);
  EXPECT_EQ(owner.count("remove unit " + std::to_string(outside_id)), 1);
  EXPECT_EQ(map_tile_at(2, 2)->city, nullptr);
  EXPECT_EQ(map_tile_at(3, 2)->worked, nullptr);
}

TEST_F(CityToolsTest, ASettlerFoundsJoinsOrIsToldWhyNot)
{
  struct request_case {
    const char *what;
    int type;
    int x, y;
    int moves;
    const char *name;
    int city_size;  // a city of the player on the square, 0 for none
    bool aqueduct;
    const char *notice;
    int size_after;  // of the city on the square, 0 for none
  } cases[] = {
    {"a founding", U_SETTLERS, 4, 4, 3, "Aaa", 0, false, nullptr, 1},
    {"a founder only", U_WARRIORS, 4, 4, 3, "Aaa", 0, false,
     "Game: Only Settlers can build or add to a city.", 0},
    {"no moves", U_SETTLERS, 4, 4, 0, "Aaa", 0, false,
     "Game: Settlers unit has no moves left to build city.", 0},
    {"no moves to join", U_SETTLERS, 4, 4, 0, "Aaa", 3, false,
     "Game: Settlers unit has no moves left to add to city.", 3},
    {"on the ocean", U_SETTLERS, 0, 0, 3, "Aaa", 0, false, "Game: Can't place city here.", 0},
    {"an empty name", U_SETTLERS, 4, 4, 3, "", 0, false,
     "Game: Let's not build a city with such a stupid name.", 0},
    {"a name with DEL", U_SETTLERS, 4, 4, 3, "A\x7f", 0, false,
     "Game: Let's not build a city with such a stupid name.", 0},
    {"a join", U_SETTLERS, 4, 4, 3, "", 3, false, "Game: Settlers added to aid Ccc in growing.", 4},
    {"too big", U_SETTLERS, 4, 4, 3, "", 9, true, "Game: Ccc is too big to add Settlers.", 9},
    {"needs an aqueduct", U_SETTLERS, 4, 4, 3, "", 8, false,
     "Game: Ccc needs Aqueduct to grow, so you cannot add Settlers.", 8},
  };
  for (const request_case &c : cases) {
    world_renew();
    game.aqueduct_size = 8;
    tile_set_terrain(0, 0, T_OCEAN);
    city *home = nullptr;
    if (c.city_size > 0) {
      home = found(0, c.x, c.y, "Ccc");
      home->size = c.city_size;
      home->improvements[B_AQUEDUCT] = c.aqueduct ? 1 : 0;
      city_assign_workers(home);
    }
    unit *punit = spawn(0, c.type, c.x, c.y);
    punit->moves_left = c.moves;
    int unit_id = punit->id;
    kept_notices.clear();
    unit_request_packet request = {};
    request.unit_id = unit_id;
    safe_strcpy_array(request.name, c.name);
    handle_unit_build_city(&game.players[0], &request);

    city *there = map_tile_at(c.x, c.y)->city;
    EXPECT_EQ(there ? there->size : 0, c.size_after) << c.what;
    bool used = c.notice == nullptr || (home && there->size > c.city_size);
    EXPECT_EQ(unit_lookup_id(unit_id) == nullptr, used) << c.what;
    EXPECT_EQ(notices_to(0), c.notice ? texts{c.notice} : texts{}) << c.what;
    if (there) {
      EXPECT_TRUE(citizens_add_up(there)) << c.what;
    }
    if (!home && there) {
      EXPECT_STREQ(there->name, c.name) << c.what;
      EXPECT_NE(map_tile_at(c.x, c.y)->special & S_ROAD, 0) << c.what;
    }
  }
}

TEST_F(CityToolsTest, OnlyTheSendersOwnUnitsReachTheFoundingRequest)
{
  unit *own = spawn(0, U_SETTLERS, 4, 4);
  unit *foreign = spawn(1, U_SETTLERS, 6, 6);
  unit_request_packet request = {};
  request.unit_id = own->id;
  EXPECT_TRUE(request_check(&game.players[0], PKT_UNIT_BUILD_CITY, &request));
  for (int id : {foreign->id, 0, 65535}) {
    request.unit_id = id;
    EXPECT_FALSE(request_check(&game.players[0], PKT_UNIT_BUILD_CITY, &request)) << id;
  }
}

TEST_F(CityToolsTest, TradeRouteRevenueByDistanceTradeContinentOwnerAndAdvances)
{
  struct revenue_case {
    const char *what;
    int b_owner;
    int b_continent;
    int reducing_advances;
    int revenue;
  } cases[] = {
    // Distance 4 + 5 = 9: (9 + 10) x (10 + 14) / 24 = 19.
    {"apart", 1, 2, 0, 19},
    {"one continent", 1, 1, 0, 9},
    {"one continent and owner", 0, 1, 0, 4},
    {"an advance that reduces", 1, 2, 1, 12},
    {"two of them", 1, 2, 2, 8},
  };
  for (const revenue_case &c : cases) {
    world_renew();
    advances[T_FEUDAL].flags = 1u << TF_TRADE_REVENUE_REDUCE;
    advances[T_GUNPOWDER].flags = 1u << TF_TRADE_REVENUE_REDUCE;
    city *a = make_city(0, 1, 1, 1, "A");
    city *b = make_city(c.b_owner, 6, 5, 1, "B");
    a->trade_output = 10;
    b->trade_output = 14;
    tile_set_continent(1, 1, 1);
    tile_set_continent(6, 5, c.b_continent);
    const int techs[] = {T_FEUDAL, T_GUNPOWDER};
    for (int i = 0; i < c.reducing_advances; i++) {
      know(0, techs[i]);
    }
    know(1, T_FEUDAL);  // the partner's advances do not count
    EXPECT_EQ(trade_route_open(a, b), c.revenue) << c.what;
    EXPECT_EQ(a->traderoute[0], b->id) << c.what;
    EXPECT_EQ(b->traderoute[0], a->id) << c.what;
  }

  // A city with four routes takes no fifth; closing skips a city that is
  // gone.
  city *full = make_city(0, 1, 6, 1, "Full");
  city *other = make_city(0, 8, 2, 1, "Other");
  for (int i = 0; i < NUM_TRADEROUTES; i++) {
    full->traderoute[i] = 900 + i;
  }
  trade_route_open(full, other);
  EXPECT_EQ(std::count(full->traderoute, full->traderoute + NUM_TRADEROUTES, other->id), 0);
  EXPECT_EQ(other->traderoute[0], full->id);
  trade_route_close(other->id, full->id);
  EXPECT_EQ(other->traderoute[0], 0);
  trade_route_close(other->id, 12345);
  EXPECT_EQ(full->traderoute[3], 903);
}

TEST_F(CityToolsTest, NameSuggestionsTakeTheFirstFreeNameAndNeverComeBackEmpty)
{
  static char *own[] = {const_cast<char *>("Aldor"), const_cast<char *>("Brin"), nullptr};
  static char *general[] = {const_cast<char *>("Misc A"), const_cast<char *>("Misc B"),
                            const_cast<char *>("Misc C"), nullptr};
  nations[0].cities = own;
  misc_city_names = general;
  player *ann = &game.players[0];
  EXPECT_STREQ(city_name_suggest(ann), "Aldor");
  make_city(1, 8, 6, 1, "aldor");  // any player's, in any case
  EXPECT_STREQ(city_name_suggest(ann), "Brin");
  make_city(2, 5, 6, 1, "Brin");
  std::string drawn = city_name_suggest(ann);
  EXPECT_EQ(drawn.rfind("Misc ", 0), 0u) << drawn;
  // The general list is walked on from the drawn name, around its end.
  make_city(1, 1, 6, 1, drawn.c_str());
  std::string next = city_name_suggest(ann);
  EXPECT_NE(next, drawn);
  EXPECT_EQ(next.rfind("Misc ", 0), 0u) << next;

  // Past every listed name the numbers count on beyond 999.
  for (const char *name : {"Misc A", "Misc B", "Misc C"}) {
    if (name != drawn) {
      make_city(1, 3, 1, 1, name);
    }
  }
  EXPECT_STREQ(city_name_suggest(ann), "city 0");
  char name[32];
  for (int i = 0; i < 1000; i++) {
    safe_snprintf(name, sizeof(name), "City %d", i);
    city *numbered = city_alloc();
    numbered->id = 1000 + i;
    numbered->owner = 2;
    safe_strcpy_array(numbered->name, name);
    city_list_put_back(&game.players[2].cities, numbered);
    id_index_add_city(numbered);
  }
  EXPECT_STREQ(city_name_suggest(ann), "city 1000");
  nations[0].cities = nullptr;
}

TEST_F(CityToolsTest, VeteranUnitsNearestCitiesAndNeighboursRechecked)
{
  // Improvement 3 makes land units veterans; with variant 1 every kind.
  struct veteran_case {
    int type;
    int variant;
    bool veteran;
  } cases[] = {
    {U_WARRIORS, 0, true}, {U_TRIREME, 0, false}, {U_FIGHTER, 0, false},
    {U_TRIREME, 1, true},  {U_FIGHTER, 1, true},  {U_DIPLOMAT, 1, false},
  };
  city *barracks = make_city(0, 2, 2, 1, "Barracks");
  barracks->improvements[B_VETERAN_LAND] = 1;
  for (const veteran_case &c : cases) {
    impr_types[B_VETERAN_LAND].variant = c.variant;
    EXPECT_EQ(city_makes_veteran(barracks, c.type), c.veteran) << c.type << " " << c.variant;
  }
  impr_types[B_VETERAN_LAND].variant = 0;

  // An inland city nearer than the coastal one.
  tile_set_terrain(8, 6, T_OCEAN);
  city *coastal = make_city(0, 7, 6, 1, "Coast");
  EXPECT_EQ(player_nearest_city(&game.players[0], 3, 3, false, nullptr), barracks);
  EXPECT_EQ(player_nearest_city(&game.players[0], 3, 3, true, nullptr), coastal);
  EXPECT_EQ(player_nearest_city(&game.players[0], 3, 3, false, barracks), coastal);
  EXPECT_EQ(player_nearest_city(&game.players[1], 3, 3, false, nullptr), nullptr);
  EXPECT_EQ(wonder_holder_city(B_WONDER_SPACE), nullptr);

  // Within 4 columns, around the wrap, a neighbour is checked and sent.
  city *across = make_city(1, 8, 2, 1, "Across");
  city *beyond = make_city(1, 7, 7, 1, "Beyond");
  take(1);
  nearby_cities_recompute(barracks);
  sent_log neighbours = take(1);
  EXPECT_EQ(neighbours.count("city " + std::to_string(across->id) + " size 1"), 1);
  EXPECT_EQ(neighbours.count("city " + std::to_string(beyond->id) + " size 1"), 0);
  // Its squares are unknown to its owner: none but the worked one stays.
  EXPECT_EQ(city_square_state(across, 3, 2), C_TILE_UNAVAILABLE);
  EXPECT_TRUE(city_square_is_worked(across, 1, 2));
}

}  // namespace
