// The sprite stacks of tiles, cities and units on small hand-made worlds,
// drawn with the shipped tile set read over the tests' graphics layer. The
// lists are compared as the tags of their sprites ("-" for an empty
// entry; a cell that several tags share shows them all, joined by '|').
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "city.h"
#include "control.h"
#include "game.h"
#include "graphics_fake.h"
#include "hash.h"
#include "map.h"
#include "nation.h"
#include "options.h"
#include "packets_world.h"
#include "player.h"
#include "spritestack.h"
#include "test_fatal_capture.h"
#include "test_world.h"
#include "tilespec.h"
#include "unittype.h"

namespace {

// Builds small worlds from rows of letters, asks the client for the sprite list of a tile or unit,
// and compares it with the names of the expected tags. The suite loads the tile set once and turns
// its sprite hash round into a map from picture to name; expected and drawn names both come out of
// that map, so tags that share a picture still compare equal. Each test starts with fresh nations,
// players and one city style, and teardown puts the changed globals back. The last tests leave the
// lists aside and check player colours, overview colours and the choice of the unit that stands
// for a tile.
const char *const terrain_tags[T_LAST] = {
  "t.arctic", "t.desert", "t.forest", "t.grassland", "t.hills", "t.jungle",
  "t.mountains", "t.ocean", "t.plains", "t.river", "t.swamp", "t.tundra",
};

// Map letters: the first letter of each terrain but 'o' for the ocean and
// 'r' for the river terrain.
int terrain_of_letter(char c)
{
  // A letter without a case, a mistyped one too, becomes tundra without any error.
  switch (c) {
  case 'a': return T_ARCTIC;
  case 'd': return T_DESERT;
  case 'f': return T_FOREST;
  case 'g': return T_GRASSLAND;
  case 'h': return T_HILLS;
  case 'j': return T_JUNGLE;
  case 'm': return T_MOUNTAINS;
  case 'o': return T_OCEAN;
  case 'p': return T_PLAINS;
  case 'r': return T_RIVER;
  case 's': return T_SWAMP;
  default: return T_TUNDRA;
  }
}

// Keyed by sprite address, so the names hold only for the tile set that was loaded when they were
// collected.
std::map<const sprite *, std::string> sprite_names;

// A missing tag fails the test but does not stop it: the caller goes on with a null sprite.
sprite *tagged(const char *tag)
{
  sprite *found = static_cast<sprite *>(hash_map_get(sprite_hash, tag));
  EXPECT_NE(found, nullptr) << tag;
  return found;
}

// Every tag of every sprite, for reading lists back.
void sprite_names_collect()
{
  // Grouping by address first is what finds shared cells: two tags with the same sprite pointer
  // end up in one vector.
  std::map<const sprite *, std::vector<std::string>> tags;
  for (unsigned i = 0; i < sprite_hash->num_buckets; i++) {
    const hash_slot &slot = sprite_hash->buckets[i];
    // The walk goes over the raw bucket array, so slots that hold no live entry have to be passed
    // over here.
    if (slot.used == HASH_SLOT_USED) {
      tags[static_cast<const sprite *>(slot.data)].push_back(static_cast<const char *>(slot.key));
    }
  }
  sprite_names.clear();
  for (auto &[picture, names] : tags) {
    // The order of the buckets says nothing about the names, so they are sorted first: a picture
    // under "b" and "a" reads back as "a|b" every time.
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string &name : names) {
      joined += (joined.empty() ? "" : "|") + name;
    }
    sprite_names[picture] = joined;
  }
}

std::vector<std::string> names_of(sprite **list, int count)
{
  std::vector<std::string> names;
  for (int i = 0; i < count; i++) {
    // The lookup adds an empty name for a sprite that has no tag, so such a sprite reads as "" and
    // stays apart from the "-" of a null entry.
    names.push_back(list[i] ? sprite_names[list[i]] : "-");
  }
  return names;
}

// The name a tag's sprite reads back as.
std::string name_of(const char *tag)
{
  return sprite_names[tagged(tag)];
}

// Loading the tile set is done once for the suite, while worlds, nations and options belong to
// each test. A test may call world_draw again for other ground; the nations and the city style
// from SetUp stay in place.
class SpriteStackTest : public FatalCaptureTest {
protected:
  static void SetUpTestSuite()
  {
    tileset_read_main_file(nullptr);
    tileset_load_all();
    // Reads sprite_hash, so it has to come after the loading.
    sprite_names_collect();
  }
  static void TearDownTestSuite() { tileset_free_all(); }

  void SetUp() override
  {
    FatalCaptureTest::SetUp();
    // These options are globals of the whole program and the tests change them, so the old values
    // are kept for TearDown.
    saved_flags = flags_are_transparent;
    saved_solid = solid_color_behind_units;
    saved_diagonal = draw_diagonal_roads;
    solid_color_behind_units = 0;
    draw_diagonal_roads = 1;
    nations_allocate(2);
    // The flags are set straight from their tags. Player p gets race p in world_people, so player
    // 0 flies f.arvessian and player 1 f.brennish.
    nations[0].flag_sprite = tagged("f.arvessian");
    nations[1].flag_sprite = tagged("f.brennish");
    // Zeroed memory that the fixture owns; TearDown hands it back with free.
    city_styles = static_cast<citystyle *>(calloc(1, sizeof(citystyle)));
    strcpy(city_styles[0].graphic, "cs.sunbrick");
    strcpy(city_styles[0].graphic_alt, "cs.generic");
    tileset_city_styles_alloc(1);
    // Finds the pictures by the graphic names, so the names and the table for one style must be
    // there first.
    tileset_all_city_style_sprites(0);
    world_draw({"gggggg", "gggggg", "gggggg"});
  }
  void TearDown() override
  {
    // Focus, combat marks and the hidden flag may still refer to units of this test, so they are
    // cleared before the players are dropped.
    unit_focus_set(nullptr);
    combat_units_mark(nullptr, nullptr);
    set_focus_unit_hidden(0);
    // The style's sprite table goes before the array of styles, with the same count of 1 that
    // SetUp allocated.
    tileset_city_styles_free(1);
    free(city_styles);
    city_styles = nullptr;
    nations_release(2);
    game_drop_all_players();
    game_set_defaults();
    flags_are_transparent = saved_flags;
    solid_color_behind_units = saved_solid;
    draw_diagonal_roads = saved_diagonal;
    FatalCaptureTest::TearDown();
  }

  // A world of the rows' terrains, every tile known and seen, with the
  // shipped tile set's pictures for every terrain.
  void world_draw(const std::vector<std::string> &rows)
  {
    // The first row sets the width. All rows must be as long as it, since the loop below reads
    // rows[y][x] for every column.
    world_reset(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    // The table is read by terrain number, so terrain_tags must keep the order of the T_
    // constants.
    for (int t = 0; t < T_LAST; t++) {
      tile_type &type = tile_types[t];
      // The + 2 skips the "t.": "t.hills" gives the name "hills".
      strcpy(type.terrain_name, terrain_tags[t] + 2);
      strcpy(type.graphic, terrain_tags[t]);
      strcpy(type.graphic_alt, "t.generic_land");
      strcpy(type.special_1_name, "first");
      strcpy(type.special[0].graphic, "ts.generic");
      // Looks the sprites up by the graphic names, so it follows the copies above.
      tileset_terrain_sprites(t);
    }
    for (int y = 0; y < map.ysize; y++) {
      for (int x = 0; x < map.xsize; x++) {
        tile_set_terrain(x, y, terrain_of_letter(rows[y][x]));
        map_tile_at(x, y)->known = TILE_KNOWN_SEEN;
      }
    }
    // Runs at each drawing, so a test that draws a second world also has its players and unit
    // types set up anew.
    world_people();
  }

  // Two players, of nations 0 and 1 and city style 0, and two unit types:
  // militia, and carracks that carry two.
  void world_people()
  {
    world_players(2);
    game.own_player_index = 0;
    game.own_player = player_by_number(0);
    // The two counts match what SetUp allocated: two nations and one style.
    game.nations_loaded = 2;
    game.city_style_count = 1;
    for (int p = 0; p < 2; p++) {
      player_by_number(p)->race = p;
      player_by_number(p)->city_style = 0;
    }
    unit_types[TEST_LAND_UNIT].sprite_ref = tagged("u.militia");
    // Units are added with no hit points unless a test sets hp, which is why many lists below end
    // in unit.hp_0.
    unit_types[TEST_LAND_UNIT].hitpoints = 10;
    unit_types[TEST_SEA_UNIT].sprite_ref = tagged("u.carrack");
    unit_types[TEST_SEA_UNIT].hitpoints = 20;
    // Room for passengers makes the ship a transporter, and a transporter is picked for its tile
    // before a land unit of the same owner when none is in focus.
    unit_types[TEST_SEA_UNIT].transport_cap = 2;
  }

  // Only as many entries as the returned count are read from the buffer; the rest of it is never
  // set. A citymode of 1 asks for the tile as a city dialog's map shows it.
  std::vector<std::string> tile_list(int x, int y, int citymode = 0)
  {
    sprite *list[MAX_TILE_SPRITES];
    return names_of(list, tile_sprite_stack(list, x, y, citymode));
  }

  int saved_flags = 0;
  int saved_solid = 0;
  int saved_diagonal = 0;
};

}  // namespace

// In a tag, 1 after a side's letter means that side is joined. On the map two columns wide, the
// tile (1,1) has (0,1) both to its west and, by wrapping, to its east, hence e1w1.
TEST_F(SpriteStackTest, TerrainJoinsTheNeighboursOfItsOwnTerrain)
{
  struct join_case {
    std::vector<std::string> rows;
    int x, y;
    std::string base;
  };
  const std::vector<join_case> cases = {
    {{"ggg", "ggg", "ggg"}, 1, 1, "t.grassland_n1s1e1w1"},
    {{"ggg", "gpg", "ggg"}, 1, 1, "t.plains_n0s0e0w0"},
    // Off the top row the tile's own row stands in: north joins.
    {{"hhh", "ggg"}, 1, 0, "t.hills_n1s0e1w1"},
    {{"gg", "ff"}, 1, 1, "t.forest_n0s1e1w1"},
    // x wraps: the west neighbour of column 0 is the last column.
    {{"gggg", "fggf", "gggg"}, 0, 1, "t.forest_n0s0e0w1"},
    // A river of terrain runs on into the ocean.
    {{"ggo", "grr", "ggg"}, 1, 1, "t.river_n0s0e1w0"},
    {{"gog", "grg", "grg"}, 1, 1, "t.river_n1s1e0w0"},
  };
  for (const join_case &c : cases) {
    world_draw(c.rows);
    std::vector<std::string> list = tile_list(c.x, c.y);
    // Stops the test before list[0] is read from an empty list.
    ASSERT_FALSE(list.empty()) << c.base;
    EXPECT_EQ(list[0], name_of(c.base.c_str()));
  }
}

// A cape needs sea on both sides of a land corner. The corner (2,2) is land as well, but the side
// south of the tile is river terrain, so only the north-east gives a cape.
TEST_F(SpriteStackTest, OceanDrawsCapesAndRiverMouths)
{
  world_draw({"gog", "goo", "grg"});
  tile_add_specials(0, 1, S_RIVER);
  // North and east are ocean, north-east is land: the cape of bit 1. A
  // river tile to the west and the river terrain to the south each end in
  // a mouth, west before south.
  EXPECT_EQ(tile_list(1, 1), (std::vector<std::string>{
                                 name_of("t.ocean_n1s0e1w0"),
                                 name_of("tx.coast_cape_n1s0e0w0"),
                                 name_of("tx.river_outlet_w"),
                                 name_of("tx.river_outlet_s"),
                             }));
}

// Ground and river join by different rules. The tile has ocean to its east, so the grassland shows
// e0 there while the river shows e1; to the north both join.
TEST_F(SpriteStackTest, RiversJoinRiversAndTheSea)
{
  world_draw({"ggg", "ggo", "ggg"});
  tile_add_specials(1, 0, S_RIVER);
  tile_add_specials(1, 1, S_RIVER);
  EXPECT_EQ(tile_list(1, 1), (std::vector<std::string>{
                                 name_of("t.grassland_n1s1e0w1"),
                                 name_of("tx.s_river_n1s0e1w0"),
                             }));
}

TEST_F(SpriteStackTest, RoadsAndRailroadsJoinTheirNeighbours)
{
  struct way_case {
    const char *what;
    int special;
    std::vector<std::pair<int, int>> neighbours;  // direction, bits
    int diagonal;
    std::vector<std::string> ways;  // after the base
  };
  const int road_rail = S_ROAD | S_RAILROAD;
  // The c_ pieces join straight neighbours and the d_ pieces diagonal ones, where north-east sets
  // n and south-east sets e. A side joined by rail is left out of the road piece: in the first
  // case the north has rail on both tiles, so c_rail has n1 and c_road only e1.
  const std::vector<way_case> cases = {
    {"railroad north, road east", road_rail,
     {{DIR8_NORTH, road_rail}, {DIR8_EAST, S_ROAD}}, 1,
     {"r.c_road_n0s0e1w0", "r.c_rail_n1s0e0w0"}},
    {"a railroad with no railroad beside it is also lone", road_rail,
     {{DIR8_EAST, S_ROAD}}, 1, {"r.c_road_n0s0e1w0", "r.rail_isolated"}},
    {"a road joined diagonally, diagonals off", S_ROAD, {{DIR8_NORTHEAST, S_ROAD}}, 0,
     {"r.road_isolated"}},
    {"a road joined diagonally, diagonals on", S_ROAD, {{DIR8_NORTHEAST, S_ROAD}}, 1,
     {"r.d_road_n1s0e0w0"}},
    {"the piece of fewer neighbours first", S_ROAD,
     {{DIR8_NORTH, S_ROAD}, {DIR8_NORTHEAST, S_ROAD}, {DIR8_SOUTHEAST, S_ROAD}}, 1,
     {"r.c_road_n1s0e0w0", "r.d_road_n1s0e1w0"}},
    {"a road beside a railroad draws no rail piece", S_ROAD, {{DIR8_WEST, road_rail}}, 1,
     {"r.c_road_n0s0e0w1"}},
    {"alone", S_ROAD, {}, 1, {"r.road_isolated"}},
  };
  for (const way_case &c : cases) {
    // A new world for each case, so no road of the case before is left on the map.
    world_draw({"ggg", "ggg", "ggg"});
    draw_diagonal_roads = c.diagonal;
    tile_add_specials(1, 1, c.special);
    for (const auto &[dir, bits] : c.neighbours) {
      // The tile under test is the middle of a 3 by 3 map, so each direction leads to a real tile.
      tile_add_specials(1 + DIR_DX[dir], 1 + DIR_DY[dir], bits);
    }
    // The ground is taken from the drawn list itself; the cases are only about the pieces that
    // follow it.
    std::vector<std::string> expected = {tile_list(1, 1)[0]};
    for (const std::string &tag : c.ways) {
      expected.push_back(name_of(tag.c_str()));
    }
    EXPECT_EQ(tile_list(1, 1), expected) << c.what;
  }
}

TEST_F(SpriteStackTest, TerrainLayersComeInTheirOrder)
{
  world_draw({"ggg", "ghg", "ggg"});
  // All these specials lie on one tile so that one list shows the whole order. Farmland takes the
  // place of irrigation, and of the two terrain specials only the first is drawn.
  tile_add_specials(1, 1, S_IRRIGATION | S_FARMLAND | S_SPECIAL_1 | S_SPECIAL_2 | S_MINE
                              | S_HUT | S_FORTRESS | S_AIRBASE | S_POLLUTION | S_FALLOUT);
  // Fog on the tile itself and an unknown neighbour to the west bring the last two layers: fog,
  // then darkness with w1.
  map_tile_at(1, 1)->known = TILE_KNOWN_FOGGED;
  map_tile_at(0, 1)->known = TILE_UNKNOWN;
  std::vector<std::string> layers = {
    name_of("t.hills_n0s0e0w0"), name_of("tx.farmland"), name_of("ts.generic"),
    name_of("tx.mine"), name_of("tx.village"), name_of("tx.fortress"), name_of("tx.airbase"),
    name_of("tx.pollution"), name_of("tx.fallout"), name_of("tx.fog"),
  };
  std::vector<std::string> dark = layers;
  dark.push_back(name_of("tx.darkness_n0s0e0w1"));
  EXPECT_EQ(tile_list(1, 1), dark);
  EXPECT_EQ(tile_list(1, 1, 1), layers) << "no darkness in a city's map";

  // Mines on other ground are oil wells; irrigation alone is irrigation.
  tile_remove_specials(1, 0, ~0);
  // The hill to the south gives s0 and the missing row to the north joins as n1. The unknown tile
  // (0,1) only touches this one at a corner, so it adds no darkness.
  tile_add_specials(1, 0, S_MINE | S_IRRIGATION);
  EXPECT_EQ(tile_list(1, 0), (std::vector<std::string>{
                                 name_of("t.grassland_n1s0e1w1"), name_of("tx.irrigation"),
                                 name_of("tx.oil_mine"),
                             }));
}

TEST_F(SpriteStackTest, DarknessFacesUnknownTilesButNeverTheMapEdge)
{
  world_draw({"ggg", "ggg"});
  map_tile_at(1, 1)->known = TILE_UNKNOWN;
  map_tile_at(2, 0)->known = TILE_UNKNOWN;
  // The unknown tiles keep their terrain, so the ground still joins them on the south and east.
  // The darkness has s1 and e1, and n0 because north is off the map.
  EXPECT_EQ(tile_list(1, 0), (std::vector<std::string>{
                                 name_of("t.grassland_n1s1e1w1"),
                                 name_of("tx.darkness_n0s1e1w0"),
                             }));
  EXPECT_EQ(tile_list(1, 1), std::vector<std::string>{}) << "unknown tiles are black";
  EXPECT_EQ(tile_list(1, 2), std::vector<std::string>{}) << "the row below the map";
}

TEST_F(SpriteStackTest, EarthMapsShowTheFixedPatch)
{
  std::vector<std::string> rows(10, std::string(40, 'g'));
  world_draw(rows);
  map.is_earth = 1;
  // 0.24 of 10 rows: the patch starts on row 2.
  EXPECT_EQ(tile_list(35, 3), std::vector<std::string>{name_of("tx.denmark_11")});
  EXPECT_EQ(tile_list(34, 2), std::vector<std::string>{name_of("tx.denmark_00")});
  EXPECT_EQ(tile_list(37, 2), std::vector<std::string>{name_of("t.grassland_n1s1e1w1")});
  map.is_earth = 0;
}

TEST_F(SpriteStackTest, UnitsAndCitiesStandOverTheTerrainWithTransparentFlags)
{
  flags_are_transparent = 1;
  const std::string base = name_of("t.grassland_n1s1e1w1");
  world_add_unit(1, 201, 1, 1);
  EXPECT_EQ(tile_list(1, 1), (std::vector<std::string>{base, name_of("f.brennish"),
                                                       name_of("u.militia"),
                                                       name_of("unit.hp_0")}));
  // Over a city only the focus unit (or one in combat) shows, and without
  // its flag.
  world_add_city(0, 101, 3, 1)->size = 5;
  unit_focus_set(world_add_unit(0, 202, 3, 1));
  world_add_unit(0, 203, 3, 1);
  // Size 5 takes the picture of step 4. The units inside bring the occupied mark, and the second
  // unit brings the stack mark at the end.
  EXPECT_EQ(tile_list(3, 1), (std::vector<std::string>{
                                 base, name_of("f.arvessian"), name_of("cs.sunbrick_occupied"),
                                 name_of("cs.sunbrick_4"), name_of("city.size_5"),
                                 name_of("u.militia"), name_of("unit.hp_0"),
                                 name_of("unit.stack"),
                             }));
  // A city dialog's map leaves the own units out.
  EXPECT_EQ(tile_list(3, 1, 1).size(), 5u);
}

TEST_F(SpriteStackTest, WithoutTransparentFlagsAUnitCoversItsTile)
{
  flags_are_transparent = 0;
  world_add_unit(1, 201, 1, 1);
  unit *second = world_add_unit(1, 202, 1, 1);
  // Only the second unit has hit points, so the unit.hp_0 expected below shows that the first one
  // stands for the tile.
  second->hp = 10;
  const std::vector<std::string> units = {name_of("f.brennish"), name_of("u.militia"),
                                          name_of("unit.hp_0"), name_of("unit.stack")};
  EXPECT_EQ(tile_list(1, 1), units);
  solid_color_behind_units = 1;
  // With a solid colour two empty entries come where the flag was.
  EXPECT_EQ(tile_list(1, 1), (std::vector<std::string>{"-", "-", name_of("u.militia"),
                                                       name_of("unit.hp_0"),
                                                       name_of("unit.stack")}));
  solid_color_behind_units = 0;
  // A city with no unit to show stands for its tile.
  world_add_city(0, 101, 3, 1)->size = 1;
  // The list has no ground in it: the flag comes first and the city covers the tile.
  EXPECT_EQ(tile_list(3, 1),
            (std::vector<std::string>{name_of("f.arvessian"), name_of("cs.sunbrick_0"),
                                      name_of("city.size_1")}));
}

TEST_F(SpriteStackTest, TheBlinkingFocusUnitLeavesItsTileToWhatIsBelow)
{
  flags_are_transparent = 0;
  unit *own = world_add_unit(0, 201, 1, 1);
  world_add_unit(0, 202, 1, 1, TEST_SEA_UNIT);
  unit_focus_set(own);
  ASSERT_EQ(tile_list(1, 1)[1], name_of("u.militia")) << "the focus unit stands for its tile";
  set_focus_unit_hidden(1);
  // The ship on the same tile is not drawn in place of the hidden unit: only the ground is left.
  EXPECT_EQ(tile_list(1, 1), std::vector<std::string>{name_of("t.grassland_n1s1e1w1")});
  // The same with the transporter standing for the tile.
  unit_focus_set(nullptr);
  // The focus moves to another tile, so (1,1) falls back to its transporter, which the hidden
  // flag, still set, does not touch.
  unit_focus_set(world_add_unit(0, 203, 2, 1));
  EXPECT_EQ(tile_list(1, 1)[1], name_of("u.carrack"));
  unit_focus_set(own);
  EXPECT_EQ(tile_list(1, 1).size(), 1u);
}

TEST_F(SpriteStackTest, CityPicturesFollowSizeStyleAndState)
{
  flags_are_transparent = 0;
  city *pcity = world_add_city(0, 101, 1, 1);
  struct size_case {
    int size;
    std::vector<std::string> tail;  // picture and digits
  };
  // The picture is that of the highest step not above the size: 7 takes step 4, 8 takes step 8.
  // The tens digit is left out below 10, and sizes past 99 show as 99, so 140 gives 90 and 9.
  const std::vector<size_case> sizes = {
    {0, {"cs.sunbrick_0", "city.size_0"}},
    {7, {"cs.sunbrick_4", "city.size_7"}},
    {8, {"cs.sunbrick_8", "city.size_8"}},
    {23, {"cs.sunbrick_16", "city.size_20", "city.size_3"}},
    {140, {"cs.sunbrick_16", "city.size_90", "city.size_9"}},
  };
  for (const size_case &c : sizes) {
    pcity->size = c.size;
    std::vector<std::string> expected = {name_of("f.arvessian")};
    for (const std::string &tag : c.tail) {
      expected.push_back(name_of(tag.c_str()));
    }
    EXPECT_EQ(tile_list(1, 1), expected) << c.size;
  }

  pcity->size = 3;
  pcity->improvements[B_CITY_WALLS] = 1;
  // One unhappy citizen is enough here for the disorder mark.
  pcity->citizens_unhappy[CITY_MOOD_FINAL] = 1;
  tile_add_specials(1, 1, S_POLLUTION | S_FALLOUT);
  map_tile_at(1, 1)->known = TILE_KNOWN_FOGGED;
  solid_color_behind_units = 1;
  // A city has one empty entry in place of its flag, where a unit has two. Fog lies over the marks
  // but under the size digit, so the size stays readable.
  EXPECT_EQ(tile_list(1, 1), (std::vector<std::string>{
                                 "-", name_of("cs.sunbrick_0"), name_of("cs.sunbrick_wall"),
                                 name_of("tx.pollution"), name_of("tx.fallout"),
                                 name_of("city.disorder"), name_of("tx.fog"),
                                 name_of("city.size_3"),
                             }));
}

TEST_F(SpriteStackTest, UnitMarksShowActivityAutomationAndHitPoints)
{
  unit *punit = world_add_unit(0, 201, 1, 1);
  sprite *list[MAX_UNIT_SPRITES];
  struct activity_case {
    int activity;
    std::vector<std::string> marks;
  };
  // An idle unit adds no entry at all, while ACTIVITY_UNKNOWN and ACTIVITY_LAST add an empty one,
  // so the two outcomes differ in the length of the list.
  const std::vector<activity_case> activities = {
    {ACTIVITY_IDLE, {}},
    {ACTIVITY_RAILROAD, {"unit.road"}},
    {ACTIVITY_EXPLORE, {"unit.auto_explore"}},
    {ACTIVITY_UNKNOWN, {"-"}},
    {ACTIVITY_FALLOUT, {"unit.fallout"}},
    {ACTIVITY_LAST, {"-"}},
  };
  punit->hp = 10;
  for (const activity_case &c : activities) {
    punit->activity = c.activity;
    std::vector<std::string> expected = {name_of("f.arvessian"), name_of("u.militia")};
    for (const std::string &tag : c.marks) {
      expected.push_back(tag == "-" ? "-" : name_of(tag.c_str()));
    }
    expected.push_back(name_of("unit.hp_100"));
    EXPECT_EQ(names_of(list, unit_sprite_stack(list, punit)), expected) << c.activity;
  }

  punit->activity = ACTIVITY_FORTIFIED;
  punit->ai.control = 1;
  punit->connecting = 1;
  solid_color_behind_units = 1;
  EXPECT_EQ(names_of(list, unit_sprite_stack(list, punit)),
            (std::vector<std::string>{"-", "-", name_of("u.militia"), name_of("unit.fortified"),
                                      name_of("unit.auto_attack"), name_of("unit.connect"),
                                      name_of("unit.hp_100")}));
  // The flag turns the same automation from auto_attack into auto_settler. Entry 4 is that mark,
  // after two empty entries, the picture and the fortified mark.
  unit_types[TEST_LAND_UNIT].flags = 1u << F_NONMIL;
  EXPECT_EQ(names_of(list, unit_sprite_stack(list, punit))[4], name_of("unit.auto_settler"));
  unit_types[TEST_LAND_UNIT].flags = 0;

  struct hp_case {
    int hp;
    int hitpoints;
    const char *bar;
  };
  // The share is cut down to whole tens: 5 of 20 is 25 percent and shows 20, 19 of 20 is 95 and
  // shows 90. More than full stays at 100, and a type with no hit points shows 0.
  const std::vector<hp_case> bars = {
    {5, 20, "unit.hp_20"}, {0, 20, "unit.hp_0"},  {10, 10, "unit.hp_100"},
    {19, 20, "unit.hp_90"}, {30, 20, "unit.hp_100"}, {5, 0, "unit.hp_0"},
  };
  punit->activity = ACTIVITY_IDLE;
  punit->ai.control = 0;
  punit->connecting = 0;
  for (const hp_case &c : bars) {
    punit->hp = c.hp;
    unit_types[TEST_LAND_UNIT].hitpoints = c.hitpoints;
    int n = unit_sprite_stack(list, punit);
    // The bar is the last entry of the list, whatever marks come before it.
    EXPECT_EQ(names_of(list, n).back(), name_of(c.bar)) << c.hp << " of " << c.hitpoints;
  }
}

// The index is 7 plus the player number modulo 14: player 31 leaves 3 and gets 10.
TEST_F(SpriteStackTest, ThePlayerColoursRepeatAfterFourteen)
{
  EXPECT_EQ(player_color_index(player_by_number(0)), 7);
  EXPECT_EQ(player_color_index(player_by_number(13)), 20);
  EXPECT_EQ(player_color_index(player_by_number(14)), 7);
  EXPECT_EQ(player_color_index(player_by_number(31)), 10);
}

TEST_F(SpriteStackTest, TheOverviewColoursTilesByWhatStandsOnThem)
{
  world_draw({"gggo"});
  world_add_city(0, 101, 0, 0);
  world_add_city(1, 102, 1, 0);
  world_add_unit(1, 201, 2, 0);
  world_add_unit(0, 202, 2, 0);
  world_add_unit(1, 203, 3, 0);
  map_tile_at(3, 0)->known = TILE_KNOWN_FOGGED;
  std::vector<int> colours;
  for (int x = 0; x < 4; x++) {
    colours.push_back(overview_tile_color(x, 0));
  }
  // An own city gives 1 and a foreign one 4. The own unit's 3 wins over the foreign unit on the
  // same tile, and the foreign unit's 2 shows through fog. Without units the ground decides: 6 for
  // ocean, 5 for land, 0 when unknown.
  EXPECT_EQ(colours, (std::vector<int>{1, 4, 3, 2}));
  game_drop_unit(203);
  EXPECT_EQ(overview_tile_color(3, 0), 6);
  game_drop_unit(202);
  game_drop_unit(201);
  EXPECT_EQ(overview_tile_color(2, 0), 5);
  map_tile_at(2, 0)->known = TILE_UNKNOWN;
  EXPECT_EQ(overview_tile_color(2, 0), 0);
}

// Each step adds something that outranks the choice before it: a foreign transporter, an own unit,
// an own transporter, the focus unit, and last a unit in combat, even a foreign one.
TEST_F(SpriteStackTest, TheUnitThatStandsForATile)
{
  world_draw({"gggg"});
  unit *foreign = world_add_unit(1, 201, 0, 0);
  unit *foreign_ship = world_add_unit(1, 202, 0, 0, TEST_SEA_UNIT);
  EXPECT_EQ(unit_to_draw_on_tile(map_tile_at(0, 0)), foreign_ship);
  unit *own = world_add_unit(0, 203, 0, 0);
  EXPECT_EQ(unit_to_draw_on_tile(map_tile_at(0, 0)), own);
  unit *own_ship = world_add_unit(0, 204, 0, 0, TEST_SEA_UNIT);
  EXPECT_EQ(unit_to_draw_on_tile(map_tile_at(0, 0)), own_ship);
  unit_focus_set(own);
  EXPECT_EQ(unit_to_draw_on_tile(map_tile_at(0, 0)), own);
  combat_units_mark(nullptr, foreign);
  EXPECT_EQ(unit_to_draw_on_tile(map_tile_at(0, 0)), foreign);
  combat_units_mark(nullptr, nullptr);
  unit_focus_set(nullptr);
  // On a city only a marked unit stands for the tile.
  world_add_city(0, 101, 0, 0);
  // Four units are still on the tile, but with a city there and no mark set none is chosen.
  EXPECT_EQ(unit_to_draw_on_tile(map_tile_at(0, 0)), nullptr);
  EXPECT_EQ(unit_to_draw_on_tile(map_tile_at(1, 0)), nullptr);
}
