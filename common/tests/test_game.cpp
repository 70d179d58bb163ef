/*
 * Checks the operations on the global game state: the calendar, the defaults, dropping units,
 * cities and players, shifting player slots, the wonder table, ruleset names and the lookups. Each
 * test starts from a fresh 10 by 8 grassland world, acts on it, and then looks at the same object
 * from the several lists and tables that refer to it. A hook records the ids that are given back,
 * so a test can also check which were released and in what order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "game.h"
#include "government.h"
#include "nation.h"
#include "test_world.h"
#include "tech.h"

namespace {

// Filled by the hook in call order. It lives outside the fixture because the hook is a plain
// function that receives nothing but the id.
std::vector<int> released_ids;

void record_release(int id)
{
  released_ids.push_back(id);
}

class GameTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    world_reset(10, 8, T_GRASSLAND);
    released_ids.clear();
    game_id_release_hook_set(record_release);
  }
  // The hook is global and would otherwise go on recording for tests outside this fixture.
  void TearDown() override { game_id_release_hook_set(nullptr); }
};

TEST_F(GameTest, CalendarSteps)
{
  // Pairs of a year and its successor. The year a step starts from decides its length: 999 still
  // moves by 20 to 1019, while 1000 moves by 10. There is no year 0 on the way, so -25 goes to 1,
  // and 1 then goes to the round 20. INT_MAX stays put instead of overflowing.
  const int cases[][2] = {
    {-4000, -3950}, {-1050, -1000}, {-1000, -975}, {-25, 1}, {1, 20}, {0, 20},
    {980, 1000}, {999, 1019}, {1000, 1010}, {1500, 1505}, {1749, 1754},
    {1750, 1752}, {1899, 1901}, {1900, 1901}, {INT_MAX, INT_MAX},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(year_after(c[0]), c[1]) << c[0];
  }
  game.year = -25;
  game_step_year();
  EXPECT_EQ(game.year, 1);
}

TEST_F(GameTest, SpaceshipPartsInReachShortenTheSteps)
{
  game.num_tech_types = 4;
  for (int t = 0; t < 4; t++) {
    advances[t] = advance{};
  }
  // Each kind of part gets its own advance, so raising one holder count at a time brings the parts
  // in reach one by one.
  impr_types[B_SPACE_COMPONENT].tech_req = 1;
  impr_types[B_SPACE_MODULE].tech_req = 2;
  impr_types[B_SPACE_STRUCTURAL].tech_req = 3;
  EXPECT_EQ(year_after(10), 30);
  game.tech_holder_counts[1] = 1;
  // One part in reach cuts the step to 5 years; the second part, below, cuts it to 2.
  EXPECT_EQ(year_after(-500), -495);
  game.tech_holder_counts[2] = 2;
  EXPECT_EQ(year_after(-500), -498);
  game.tech_holder_counts[3] = 1;
  // With three parts the step is 1 year from year 10, but from -500 it remains 2.
  EXPECT_EQ(year_after(10), 11);
  EXPECT_EQ(year_after(-500), -498);
  // A part whose advance does not exist is out of reach.
  advances[3].req1 = A_LAST;
  EXPECT_EQ(year_after(10), 12);
  // Without the space race the parts no longer count, and year 10 moves by the ordinary 20 again.
  game.spacerace = 0;
  EXPECT_EQ(year_after(10), 30);
  // The loop relies on the three part ids being consecutive, with the component first and the
  // structural last.
  for (int id = B_SPACE_COMPONENT; id <= B_SPACE_STRUCTURAL; id++) {
    impr_types[id] = impr_type{};
  }
  advances[3] = advance{};
}

TEST_F(GameTest, DefaultsClearTheTablesAndSetUpEverySlot)
{
  // These values differ from the defaults, so a field that the call forgets to reset shows up
  // below. The last three game fields set here are meant to survive.
  game.wonder_city_ids[5] = 300;
  game.tech_holder_counts[7] = 2;
  game.players[4].ai.control = 1;
  safe_strcpy_array(game.players[31].name, "Olga");
  game.own_player_index = 3;
  safe_strcpy_array(game.metaserver, "dir.example:9999");
  game.turn_start = 12345;
  game.aqueduct_size = 8;
  // The help text points at a local array, so the defaults may clear the pointer but must not free
  // it.
  char river_text[] = "rivers";
  terrain_rules.river_help_text = river_text;
  game_set_defaults();

  for (int count : game.tech_holder_counts) {
    EXPECT_EQ(count, 0);
  }
  for (int id : game.wonder_city_ids) {
    EXPECT_EQ(id, 0);
  }
  for (int i = 0; i < MAX_NUM_PLAYERS; i++) {
    const player &slot = game.players[i];
    EXPECT_EQ(slot.player_no, i);
    EXPECT_STREQ(slot.name, "YourName");
    EXPECT_STREQ(slot.username, "UserName");
    EXPECT_STREQ(slot.addr, "---.---.---.---");
    EXPECT_EQ(slot.government, G_MAGIC);
    EXPECT_EQ(slot.race, NATION_NONE);
    EXPECT_EQ(slot.ai.control, 0);
    EXPECT_EQ(slot.ai.expand, 100);
    EXPECT_EQ(slot.economic.science, 100);
    EXPECT_EQ(slot.research.changed_from, -1);
    EXPECT_EQ(slot.spaceship.launch_year, 9999);
    EXPECT_EQ(slot.diplstates[17].type, DS_NO_CONTACT);
    EXPECT_EQ(slot.worklists[15].is_valid, 0);
    EXPECT_EQ(slot.worklists[15].ids[0], WORKLIST_END);
  }
  // The index and the pointer name the same player and have to be reset together.
  EXPECT_EQ(game.own_player_index, 0);
  EXPECT_EQ(game.own_player, &game.players[0]);
  EXPECT_EQ(terrain_rules.river_help_text, nullptr);
  EXPECT_TRUE(map_has_no_tiles());

  // Fields without a default keep their values.
  EXPECT_STREQ(game.metaserver, "dir.example:9999");
  EXPECT_EQ(game.turn_start, 12345);
  EXPECT_EQ(game.aqueduct_size, 8);

  EXPECT_EQ(game.fresh_game, 1);
  EXPECT_EQ(game.year, -4000);
  EXPECT_EQ(game.end_year, 2000);
  EXPECT_EQ(game.gold, 50);
  EXPECT_EQ(game.max_players, 30);
  EXPECT_EQ(game.onsetbarbs, -2000);
  EXPECT_EQ(game.qelstyle, 2);
  EXPECT_EQ(game.killcitizen, 1);
  EXPECT_EQ(game.compress, 6);
  EXPECT_STREQ(game.save_name, "qelgame");
  EXPECT_STREQ(game.ruleset.techs, "default");
  EXPECT_STREQ(game.ruleset.game, "default");
  EXPECT_STREQ(game.demography, "NASRLPEMOqrb");
  EXPECT_EQ(game.anarchy_government, G_MAGIC);
  EXPECT_EQ(game.warminglevel, 8);
  EXPECT_EQ(game.coolinglevel, 8);
}

TEST_F(GameTest, DroppingAUnitTakesItOutOfEveryList)
{
  world_players(2);
  city *home = world_add_city(0, 101, 2, 2);
  // Both units stand on one square and share a home, so each list must lose 102 and keep 103.
  world_add_unit(0, 102, 3, 3, TEST_LAND_UNIT, 101);
  world_add_unit(0, 103, 3, 3, TEST_LAND_UNIT, 101);
  game_drop_unit(102);
  EXPECT_EQ(unit_lookup_id(102), nullptr);
  EXPECT_EQ(unit_ids(&home->supported_units), std::vector<int>{103});
  EXPECT_EQ(unit_ids(&map_tile_at(3, 3)->units), std::vector<int>{103});
  EXPECT_EQ(unit_ids(&game.players[0].units), std::vector<int>{103});
  EXPECT_EQ(released_ids, std::vector<int>{102});

  // An id that names no unit changes nothing and releases nothing.
  game_drop_unit(102);
  // 101 is the id of the city, not of a unit, so the city has to survive the call.
  game_drop_unit(101);
  EXPECT_EQ(released_ids, std::vector<int>{102});
  EXPECT_EQ(city_lookup_id(101), home);
}

TEST_F(GameTest, AHomeCityOfAnotherPlayerKeepsItsList)
{
  world_players(2);
  city *home = world_add_city(1, 101, 2, 2);
  unit *punit = world_add_unit(0, 102, 3, 3, TEST_LAND_UNIT, 101);
  // The city changed hands; its list was not the unit's owner's to touch.
  EXPECT_EQ(unit_list_count(&home->supported_units), 1);
  // The home city belongs to player 1 and the unit to player 0, so the drop leaves the city's list
  // as it is.
  game_drop_unit(102);
  EXPECT_EQ(unit_list_count(&home->supported_units), 1);
  // The pointer is only compared, not followed, as the unit has been dropped. The clear then
  // empties the list before anything walks it.
  EXPECT_EQ(unit_list_item_at(&home->supported_units, 0), punit);
  unit_list_clear(&home->supported_units);
}

TEST_F(GameTest, DroppingACityFreesItsSquares)
{
  world_players(2);
  city *pcity = world_add_city(0, 101, 0, 0);
  city *other = world_add_city(1, 102, 4, 0);
  // City squares are counted from a corner, with the city itself at (2, 2). For the city at (0,
  // 0), square (1, 3) is therefore map position (-1, 1), and (2, 0) is (0, -2).
  city_square_set_state(pcity, 2, 2, C_TILE_WORKER);
  city_square_set_state(pcity, 1, 3, C_TILE_WORKER);
  city_square_set_state(pcity, 2, 0, C_TILE_WORKER); // row -2: off the map
  // A square this city cannot use stays with the city working it.
  city_square_set_state(other, 0, 2, C_TILE_WORKER);
  // Square (4, 2) of this city and square (0, 2) of the other are both map position (2, 0).
  // Marking it unavailable here must not clear the other city's claim.
  city_square_set_state(pcity, 4, 2, C_TILE_UNAVAILABLE);
  EXPECT_EQ(map_tile_at(-1, 1)->worked, pcity);
  EXPECT_EQ(map_tile_at(2, 0)->worked, other);
  // Working the square off the map must not have left a mark on the shared blank tile.
  EXPECT_EQ(blank_tile.worked, nullptr);
  unit *supported = world_add_unit(0, 103, 5, 5, TEST_LAND_UNIT, 101);
  pcity->worklist = static_cast<worklist *>(QEL_CALLOC(1, sizeof(worklist)));

  game_drop_city(pcity);
  EXPECT_EQ(city_lookup_id(101), nullptr);
  EXPECT_EQ(tile_city_at(0, 0), nullptr);
  EXPECT_EQ(map_tile_at(0, 0)->worked, nullptr);
  EXPECT_EQ(map_tile_at(-1, 1)->worked, nullptr);
  EXPECT_EQ(map_tile_at(2, 0)->worked, other);
  EXPECT_EQ(city_list_count(&game.players[0].cities), 0);
  // Dropping a city leaves the units it supported alone: 103 still names 101 as its home, although
  // that id no longer finds a city. The release hook is not called for the city either.
  EXPECT_EQ(unit_lookup_id(103), supported);
  EXPECT_EQ(supported->homecity, 101);
  EXPECT_TRUE(released_ids.empty());
}

TEST_F(GameTest, DroppingAPlayerRemovesItsUnitsAndCities)
{
  world_players(3);
  game.barbarian_count = 1;
  game.players[1].ai.is_barbarian = 1;
  world_add_city(1, 101, 2, 2);
  world_add_unit(1, 102, 2, 2, TEST_LAND_UNIT, 101);
  world_add_unit(1, 103, 2, 2);
  // A unit of another player on the same square, which has to remain there.
  world_add_unit(2, 104, 2, 2);
  game_drop_player(1);
  EXPECT_EQ(unit_list_count(&game.players[1].units), 0);
  EXPECT_EQ(city_list_count(&game.players[1].cities), 0);
  EXPECT_EQ(unit_ids(&map_tile_at(2, 2)->units), std::vector<int>{104});
  EXPECT_EQ(city_lookup_id(101), nullptr);
  // The barbarian count falls at once, but the number of players does not: the slot stays in place
  // until the players are shifted down.
  EXPECT_EQ(game.barbarian_count, 0);
  EXPECT_EQ(game.nplayers, 3);
  // Only the two units are reported, in list order; city 101 is not.
  EXPECT_EQ(released_ids, (std::vector<int>{102, 103}));

  game_drop_all_players();
  EXPECT_EQ(game.nplayers, 0);
  EXPECT_EQ(unit_lookup_id(104), nullptr);
}

TEST_F(GameTest, ShiftingPlayersDownKeepsTheirLists)
{
  world_players(5);
  for (int i = 0; i < 5; i++) {
    // The players are named A to E by slot, so after the shift a name tells which slot its record
    // came from.
    safe_strcpy_array(game.players[i].name, std::string(1, 'A' + i).c_str());
  }
  world_add_city(3, 101, 1, 1, "Delta");
  world_add_unit(3, 102, 1, 1);
  world_add_unit(3, 103, 4, 4);
  world_add_unit(4, 104, 6, 6);
  game.own_player_index = 4;
  game.own_player = &game.players[4];

  // The drop comes first because it empties the slot's lists; the shift then overwrites the slot.
  // Slots 3 and 4 move to 2 and 3, and the own player moves along from 4 to 3.
  game_drop_player(2);
  game_shift_players_down(2);
  EXPECT_EQ(game.nplayers, 4);
  EXPECT_EQ(game.own_player_index, 3);
  EXPECT_EQ(game.own_player, &game.players[3]);
  EXPECT_STREQ(game.players[2].name, "D");
  EXPECT_STREQ(game.players[3].name, "E");
  EXPECT_EQ(game.players[2].player_no, 2);
  EXPECT_EQ(game.players[3].player_no, 3);
  // The moved lists walk from their new homes, both ways, and still take
  // insertions and removals.
  EXPECT_EQ(unit_ids(&game.players[2].units), (std::vector<int>{102, 103}));
  EXPECT_EQ(unit_list_item_at(&game.players[2].units, -1)->id, 103);
  EXPECT_EQ(unit_ids(&game.players[3].units), std::vector<int>{104});
  EXPECT_STREQ(city_list_item_at(&game.players[2].cities, 0)->name, "Delta");
  // Taking 102 out leaves 103 alone, and putting it in front restores the order, which exercises
  // the head link in both directions.
  unit_list_drop(&game.players[2].units, unit_lookup_id(102));
  unit_list_put_front(&game.players[2].units, unit_lookup_id(102));
  EXPECT_EQ(unit_ids(&game.players[2].units), (std::vector<int>{102, 103}));
  EXPECT_EQ(unit_list_count(&game.players[4].units), 0);

  // A slot before the own player leaves the own index alone.
  game.own_player_index = 1;
  game.own_player = &game.players[1];
  game_drop_player(3);
  game_shift_players_down(3);
  EXPECT_EQ(game.own_player_index, 1);
  EXPECT_EQ(game.nplayers, 3);
  // Slot 7 is beyond the 3 players left, so the call does nothing.
  game_shift_players_down(7);
  EXPECT_EQ(game.nplayers, 3);
}

TEST_F(GameTest, WonderTableFromTheCities)
{
  world_players(2);
  // Three cases: 40 is a proper wonder, 41 is built but no wonder, and 42 is a wonder whose
  // advance does not exist. Only 40 gets a city id; 0 stands for no city.
  impr_types[40].tech_req = A_NONE;
  impr_types[40].is_wonder = 1;
  impr_types[41].tech_req = A_NONE;
  impr_types[41].is_wonder = 0;
  impr_types[42].tech_req = A_LAST;
  impr_types[42].is_wonder = 1;
  city *a = world_add_city(0, 101, 1, 1);
  city *b = world_add_city(1, 105, 5, 5);
  a->improvements[41] = 1;
  a->improvements[42] = 1;
  b->improvements[40] = 1;
  game_rebuild_wonder_table();
  EXPECT_EQ(game.wonder_city_ids[40], 105);
  EXPECT_EQ(game.wonder_city_ids[41], 0);
  EXPECT_EQ(game.wonder_city_ids[42], 0);
  impr_types[40] = impr_type{};
  impr_types[41] = impr_type{};
  impr_types[42] = impr_type{};
}

TEST_F(GameTest, NamesKeepTheirOriginalsAndLoseTheQualifier)
{
  game.num_tech_types = 2;
  // A qualifier is the leading part from the question mark to the colon. It is cut from the name
  // used in play and kept in the original, while "Boat" has none and is the same in both.
  safe_strcpy_array(advances[1].name, "?science:Writing");
  safe_strcpy_array(tile_types[T_HILLS].special_2_name, "?ore:Coal");
  safe_strcpy_array(unit_types[1].name, "Boat");
  government govs[1] = {};
  ruler_title titles[1] = {};
  safe_strcpy_array(govs[0].name, "?gov:Council");
  safe_strcpy_array(titles[0].female_title, "?female:Chair");
  govs[0].ruler_titles = titles;
  govs[0].num_ruler_titles = 1;
  governments = govs;
  game.government_count = 1;
  nation peoples[1] = {};
  // Nothing follows the qualifier, so the name becomes empty.
  safe_strcpy_array(peoples[0].name_plural, "?plural:");
  nations = peoples;
  game.nations_loaded = 1;
  // A count beyond the table reads no further than the table.
  game.num_unit_types = 100000;

  ruleset_names_keep_originals();
  EXPECT_STREQ(advances[1].name, "Writing");
  EXPECT_STREQ(advances[1].name_orig, "?science:Writing");
  EXPECT_STREQ(tile_types[T_HILLS].special_2_name, "Coal");
  EXPECT_STREQ(tile_types[T_HILLS].special_2_name_orig, "?ore:Coal");
  EXPECT_STREQ(unit_types[1].name, "Boat");
  EXPECT_STREQ(unit_types[1].name_orig, "Boat");
  EXPECT_STREQ(govs[0].name, "Council");
  EXPECT_STREQ(titles[0].female_title, "Chair");
  EXPECT_STREQ(titles[0].female_title_orig, "?female:Chair");
  EXPECT_STREQ(peoples[0].name_plural, "");
  // These globals point at arrays on this test's stack and must let go of them before it returns.
  governments = nullptr;
  nations = nullptr;
  game.num_unit_types = 2;
  advances[1] = advance{};
}

TEST_F(GameTest, Lookups)
{
  world_players(3);
  game.players[1].ai.is_barbarian = 1;
  game.barbarian_count = 1;
  world_add_city(1, 101, 1, 1, "Harbor");
  city *second = world_add_city(2, 102, 5, 5, "harbor");
  world_add_city(2, 103, 7, 7, "Hill");
  // Case is ignored, so both "Harbor" and "harbor" match; the city of the lower player slot is
  // found first.
  EXPECT_EQ(game_city_by_name("HARBOR")->id, 101);
  EXPECT_EQ(game_city_by_name("hill")->id, 103);
  EXPECT_EQ(game_city_by_name("Port"), nullptr);
  EXPECT_EQ(player_by_number(2), &game.players[2]);
  EXPECT_EQ(player_count_non_barbarian(), 2);

  second->size = 3;
  // A city of size 3 counts 10000 * (1 + 2 + 3) = 60000, and "Hill" adds 10000.
  EXPECT_EQ(player_population_sum(&game.players[2]), 60000 + 10000);
  second->size = 1000;
  // Size 1000 would give 5000 * 1000 * 1001, about 5 billion, so the sum stops at INT_MAX.
  EXPECT_EQ(player_population_sum(&game.players[2]), INT_MAX);

  player &p = game.players[0];
  p.research.researchpoints = 7;
  game.techlevel = 10;
  game.year = 0;
  // 7 points times tech level 10 make 70, and from year 1 on the cost doubles to 140.
  EXPECT_EQ(research_points_needed(&p), 70);
  game.year = 1;
  EXPECT_EQ(research_points_needed(&p), 140);
  p.research.researchpoints = 200000000;
  // 200000000 * 10 * 2 is 4 billion, more than an int holds, so the result is capped.
  EXPECT_EQ(research_points_needed(&p), INT_MAX);
}

}  // namespace
