// Upkeep of the client's model: the continent numbering (merges, recycled
// numbers, the whole-map renumbering, a continent too large for a
// recursion, running out of numbers), removals of units, cities and
// players, the change of production in many cities, the duration text and
// the info panel's picture indices.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <string>
#include <vector>

#include "client_fixture.h"
#include "climisc.h"
#include "control.h"
#include "diptreaty.h"
#include "nation.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_request.h"
#include "packhand.h"
#include "support.h"
#include "tech.h"
#include "test_socket.h"

namespace {

using ClientUpkeep = ClientTest;

// Players whose cities may build improvement 5 and the land unit type.
void world_for_production(int players)
{
  world_reset();
  world_players(players);
  game.num_tech_types = 1;
  // The own player knows A_NONE, so an item that requires just that passes the technology check.
  game.own_player->invs[A_NONE] = TECH_KNOWN;
  impr_types[5].tech_req = A_NONE;
  unit_types[TEST_LAND_UNIT].tech_req = A_NONE;
}

class ClientContinents : public ClientTest {
protected:
  void SetUp() override
  {
    ClientTest::SetUp();
    world_reset(12, 8, T_OCEAN);
    // Follows world_reset, so numbering starts anew on the empty ocean and the first land tile of
    // a test gets 1.
    client_continents_reset();
  }

  // A known land tile, numbered as the tile handler numbers one.
  void land(int x, int y)
  {
    tile_set_terrain(x, y, T_GRASSLAND);
    map_tile_at(x, y)->known = TILE_KNOWN_SEEN;
    // Comes last because the numbering depends on the terrain and on the tile being known: an
    // ocean tile gets 0, and unknown land joins nothing.
    client_continent_assign(x, y);
  }
  int at(int x, int y) { return tile_continent_at(x, y); }
};

}  // namespace

TEST_F(ClientContinents, ALandTileBetweenTwoContinentsJoinsThemAndFreesTheLater)
{
  land(1, 1);
  land(4, 1);
  land(4, 2);
  EXPECT_EQ(at(1, 1), 1);
  EXPECT_EQ(at(4, 2), 2);
  land(7, 5);
  EXPECT_EQ(at(7, 5), 3);

  // (2,1) touches 1 only; (3,1) touches 1 (west, found first) and 2.
  land(2, 1);
  // Joining keeps the number found first, so 2 is absorbed: (4,1) and also (4,2), which (3,1)
  // touches by its corner, turn into 1.
  land(3, 1);
  for (int x = 1; x <= 4; x++) {
    EXPECT_EQ(at(x, 1), 1) << x;
  }
  EXPECT_EQ(at(4, 2), 1);
  // The highest number handed out, not the count of continents: it stays at 3 although 2 is free
  // again.
  EXPECT_EQ(max_cont_used, 3);
  // The next isolated tile gets the freed number.
  land(10, 6);
  EXPECT_EQ(at(10, 6), 2);
  // Isolated even across the wrap: its western neighbours are in column 11, and (10,6) is one
  // column further. With the freed 2 taken again, a new number is needed.
  land(0, 7);
  EXPECT_EQ(at(0, 7), 4);
  // An ocean tile gets none.
  map_tile_at(6, 0)->known = TILE_KNOWN_SEEN;
  client_continent_assign(6, 0);
  EXPECT_EQ(at(6, 0), 0);
}

TEST_F(ClientContinents, TheNumberFreedLastIsTakenFirst)
{
  land(1, 1);  // 1
  land(3, 1);  // 2
  land(5, 1);  // 3
  // The two joins free 2 and then 3. Freed numbers come back in reverse order, so (9,5) gets 3 and
  // (9,2) gets 2, and max_cont_used stays at 3.
  land(2, 1);  // joins 2 into 1
  land(4, 1);  // joins 3 into 1
  EXPECT_EQ(at(5, 1), 1);
  land(9, 5);
  EXPECT_EQ(at(9, 5), 3);
  land(9, 2);
  EXPECT_EQ(at(9, 2), 2);
  EXPECT_EQ(max_cont_used, 3);
}

TEST_F(ClientContinents, ContinentsMeetAcrossTheWrapAndNotAcrossTheUnknown)
{
  land(0, 3);
  land(11, 4);
  // Columns 0 and 11 are neighbours on this map of 12 columns, and rows 3 and 4 meet at a corner,
  // so a diagonal contact across the wrap is enough to join.
  EXPECT_EQ(at(11, 4), at(0, 3));
  tile_set_terrain(5, 3, T_GRASSLAND);  // land, but not known
  land(6, 3);
  land(4, 3);
  // The land at (5,3) would bridge the two tiles, but it is not known and so must not connect
  // them.
  EXPECT_NE(at(4, 3), at(6, 3));
}

TEST_F(ClientContinents, RenumberingAllNumbersTheKnownLandRowByRow)
{
  land(8, 0);
  land(2, 2);
  land(3, 2);
  land(6, 6);
  // Changes the terrain without telling the numbering, so the tile still carries its old land
  // number. The renumbering has to set it to 0 and number the rest in scan order: (8,0), (2,2),
  // (6,6).
  tile_set_terrain(3, 2, T_OCEAN);
  client_continents_renumber_all();
  EXPECT_EQ(at(8, 0), 1);
  EXPECT_EQ(at(2, 2), 2);
  EXPECT_EQ(at(3, 2), 0);
  EXPECT_EQ(at(6, 6), 3);
  EXPECT_EQ(max_cont_used, 3);
}

TEST_F(ClientContinents, AContinentOfAWholeLargeMapIsRenumberedWithoutRecursion)
{
  world_reset(255, 255, T_GRASSLAND);
  for (int i = 0; i < 255 * 255; i++) {
    // Fogged tiles count as known as well. The numbers are written directly, which makes all 65025
    // tiles one continent without going through the assignment.
    map.tiles[i].known = TILE_KNOWN_FOGGED;
    map.tiles[i].continent = 1;
  }
  client_continents_reset();
  max_cont_used = 2;
  // Column 300 is beyond the 255 of the map and has to wrap to 45. The fill must then reach every
  // tile, where one nested call per tile could exhaust the stack.
  client_continent_renumber(300, 254, 2);
  for (int i = 0; i < 255 * 255; i++) {
    // ASSERT rather than EXPECT, so a failure stops at the first wrong tile instead of reporting
    // thousands.
    ASSERT_EQ(map.tiles[i].continent, 2) << i;
  }
}

TEST_F(ClientContinents, RunningOutOfNumbersRenumbersTheMap)
{
  land(1, 1);
  land(5, 5);
  // Pretends that the numbers are used up. The next isolated tile then forces a renumbering row by
  // row: (1,1) gets 1, (9,2) gets 2, and (5,5), which had 2, gets 3.
  max_cont_used = MAX_NUM_CONT;
  land(9, 2);
  EXPECT_EQ(at(1, 1), 1);
  EXPECT_EQ(at(5, 5), 3);
  EXPECT_EQ(at(9, 2), 2);
  EXPECT_EQ(max_cont_used, 3);
}

TEST_F(ClientUpkeep, RemovingAUnitRedrawsItsTileAndRefreshesItsCities)
{
  world_reset();
  world_players(2);
  city *home = world_add_city(0, 101, 1, 1);
  city *there = world_add_city(1, 102, 5, 5);
  // Its home is city 101 but it stands in city 102, another player's, so its removal has to
  // refresh two different city dialogs.
  world_add_unit(0, 201, 5, 5, TEST_LAND_UNIT, 101);
  unit *focus = world_add_unit(0, 202, 5, 5);
  unit_focus_set(focus);
  // Drops what setting up the focus recorded, since the lists below are compared whole.
  gui_calls_clear();

  // A unit beside the focus leaves the icons of the focus tile.
  client_remove_unit(201);
  EXPECT_EQ(unit_lookup_id(201), nullptr);
  EXPECT_EQ(genlist_count(&home->supported_units), 0);
  // The focus unit 202 is shown at index -1. Icons 0 and 1 are emptied, as 201 was the only other
  // unit on the tile.
  EXPECT_EQ(gui_calls, (std::vector<std::string>{
                           "unit_icon_set -1 202", "unit_icons_more_arrow 0",
                           "unit_icon_set 0 0", "unit_icon_set 1 0", "city_dialog_refresh 102",
                           "city_dialog_refresh 101", "mapcanvas_refresh_tile 5 5 1"}));
  EXPECT_EQ(unit_focus_get(), focus);

  gui_calls_clear();
  // This unit was added without a home city, so just the city it stands in is refreshed.
  client_remove_unit(202);
  EXPECT_EQ(unit_focus_get(), nullptr);
  EXPECT_EQ(genlist_count(&map_tile_at(5, 5)->units), 0);
  // The focus moves on, to nothing.
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"unit_info_label_refresh 0", "menus_refresh",
                                                 "city_dialog_refresh 102",
                                                 "mapcanvas_refresh_tile 5 5 1"}));
  (void)there;
}

TEST_F(ClientUpkeep, RemovingACityFreesItsInvestigationAndTheOverlay)
{
  world_reset();
  world_players(2);
  city *pcity = world_add_city(1, 101, 3, 3);
  // Square (2,3) lies one below the centre (2,2) of the city's own grid. For a city at (3,3) that
  // is map tile (3,4), whose worked pointer must not outlive the city.
  city_square_set_state(pcity, 2, 3, C_TILE_WORKER);
  unit *seen = static_cast<unit *>(QEL_CALLOC(1, sizeof(unit)));
  // From here the unit belongs to the city's list. The test does not free it but leaves that to
  // the removal.
  genlist_put_at(city_investigated_units(pcity, 2), seen, 0);
  city_workers_overlay_city = pcity;

  client_remove_city(pcity);
  EXPECT_EQ(city_lookup_id(101), nullptr);
  EXPECT_EQ(map_tile_at(3, 4)->worked, nullptr);
  // The overlay refers to the city by pointer, so it has to be cleared before anything uses it
  // again.
  EXPECT_EQ(city_workers_overlay_city, nullptr);
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"city_dialog_close 101",
                                                 "city_report_dialog_refresh",
                                                 "mapcanvas_refresh_tile 3 3 1"}));
}

TEST_F(ClientUpkeep, RemovingAPlayerMovesTheLaterSlotsDown)
{
  world_reset();
  world_players(3);
  for (int i = 0; i < 3; i++) {
    // A separate connection for each slot shows whether the pointer travels with its player.
    game.players[i].conn = static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)));
    safe_strcpy_array(game.players[i].name, std::to_string(i).c_str());
  }
  connection *last_conn = game.players[2].conn;
  world_add_unit(1, 201, 2, 2);
  world_add_city(2, 301, 4, 4);
  world_add_unit(2, 202, 6, 6);
  // The own player sits in the last slot, so removing slot 1 must also change the own index from 2
  // to 1.
  game.own_player_index = 2;
  game.own_player = &game.players[2];

  client_remove_player(1);
  EXPECT_EQ(game.nplayers, 2);
  EXPECT_STREQ(game.players[1].name, "2");
  EXPECT_EQ(game.players[1].player_no, 1);
  EXPECT_EQ(game.players[1].conn, last_conn);
  // The vacated slot must give up the pointer, or two slots would hold the same connection.
  EXPECT_EQ(game.players[2].conn, nullptr);
  EXPECT_EQ(game.own_player_index, 1);
  EXPECT_EQ(unit_lookup_id(201), nullptr);
  // Cities and units store their owner as a number, so those of the moved player have to change
  // from 2 to 1.
  EXPECT_EQ(city_lookup_id(301)->owner, 1);
  EXPECT_EQ(unit_lookup_id(202)->owner, 1);
  EXPECT_EQ(genlist_count(&game.players[1].units), 1);
  // The moved slot's units can be removed as the owner's.
  client_remove_unit(202);
  EXPECT_EQ(genlist_count(&game.players[1].units), 0);
}

TEST_F(ClientUpkeep, ChangeAllAsksOnlyForWhatEachCityMayBuild)
{
  world_for_production(2);
  struct production {
    int owner;
    int id;
    bool is_unit;
    bool has_five;
  };
  // The first city qualifies for the change to improvement 5. The second already has it, the third
  // builds an improvement whose number equals the unit type's, and the fourth is another player's.
  // The fifth builds improvement 3 and qualifies for the second call.
  const production cities[] = {{0, TEST_LAND_UNIT, true, false},
                               {0, TEST_LAND_UNIT, true, true},
                               {0, TEST_LAND_UNIT, false, false},
                               {1, TEST_LAND_UNIT, true, false},
                               {0, 3, false, false}};
  for (int i = 0; i < 5; i++) {
    city *pcity = world_add_city(cities[i].owner, 101 + i, i, 1);
    pcity->currently_building = cities[i].id;
    pcity->is_building_unit = cities[i].is_unit;
    pcity->improvements[5] = cities[i].has_five;
  }
  fake_server server = fake_server_start();
  fake_server_connect_client(server);
  int type;
  // Takes the join request off the stream first, so the loop below sees nothing but production
  // requests.
  packet_record_free(PKT_JOIN_REQUEST, fake_server_next_packet(server, &type));

  // Production is given as one number: improvements as they are, unit types with B_LAST added.
  client_change_all(B_LAST + TEST_LAND_UNIT, 5);
  client_change_all(3, B_LAST + TEST_LAND_UNIT);
  client_change_all(3, B_LAST + 7);  // no such unit type
  std::vector<std::string> asked;
  // Ends when no packet arrives within 300 ms, so an unwanted extra request would be collected and
  // fail the comparison.
  while (auto *request = static_cast<city_request_packet *>(
             fake_server_next_packet(server, &type, 300))) {
    asked.push_back(std::to_string(type) + " " + std::to_string(request->city_id) + " "
                    + std::to_string(request->build_id) + " "
                    + std::to_string(request->is_build_id_unit_id) + " "
                    + std::to_string(request->worker_x) + std::to_string(request->worker_y)
                    + request->name);
    packet_record_free(type, request);
  }
  // Fields are packet type, city, build id and unit flag, then both worker coordinates and an
  // empty name. The second request carries the plain unit type 0 with flag 1, so B_LAST has been
  // taken off again.
  EXPECT_EQ(asked, (std::vector<std::string>{"18 101 5 0 00", "18 105 0 1 00"}));
  fake_server_stop(server);
}

TEST_F(ClientUpkeep, ChangeAllSurvivesLosingTheConnectionOnTheWay)
{
  world_for_production(1);
  for (int i = 0; i < 20; i++) {
    world_add_city(0, 101 + i, i % 10, i / 10);
  }
  fake_server server = fake_server_start();
  fake_server_connect_client(server);
  // The server resets the connection: the next sends fail.
  linger reset = {1, 0};
  // With lingering on and a time of 0, closing the socket sends a reset instead of an orderly end.
  setsockopt(server.pc->sock, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
  fake_server_hang_up(server);
  // The reset must have arrived before the client sends, otherwise its first requests might still
  // be accepted.
  ASSERT_TRUE(socket_wait_readable(server_connection.sock, 3000));
  client_state_set(CLIENT_WAITING_STATE);
  gui_calls_clear();

  // Losing the connection drops the players and their cities while the change is under way, so the
  // walk must not go on through a list that is gone. The message has to appear once, not once per
  // city.
  client_change_all(0, 5);
  EXPECT_EQ(server_connection.sock, -1);
  EXPECT_EQ(client_state_get(), CLIENT_PRE_GAME_STATE);
  EXPECT_EQ(gui_output_lines(), (std::vector<std::string>{"Lost connection to server!"}));
  EXPECT_EQ(game.nplayers, 0);
  fake_server_stop(server);
}

TEST(ClientDuration, EachRangeHasItsForm)
{
  // The limits on either side of each form: 359999 is 99 h 59 min 59 s, and one second more is 100
  // hours, written as 4 days 4 hours. From 100 days (8640000) there is no form left, and negative
  // times read as zero.
  const std::pair<int, const char *> cases[] = {
    {-5, "00s"},          {0, "00s"},           {59, "59s"},
    {60, "01m 00s"},      {3599, "59m 59s"},    {3600, "01h 00m 00s"},
    {359999, "99h 59m 59s"}, {360000, "04d 04h 00m"}, {8639999, "99d 23h 59m"},
    {8640000, "overflow"},
  };
  for (auto [seconds, text] : cases) {
    char buffer[64];
    format_duration(buffer, sizeof(buffer), seconds);
    EXPECT_STREQ(buffer, text) << seconds;
  }
  char small[4];
  // Four bytes hold three characters and the terminator, so the text is cut to "01h".
  format_duration(small, sizeof(small), 3600);
  EXPECT_STREQ(small, "01h");
}

TEST_F(ClientUpkeep, InfoPanelPictureIndices)
{
  struct climate {
    int count;
    int level;
    int index;
  };
  // With a count of 0 or less the level decides, held to 0 to 3: -2 gives 0 and 5 gives 3. A
  // positive count selects 4 to 8 whatever the level, and the largest int must not overflow on the
  // way.
  for (climate c : {climate{0, 0, 0}, climate{0, 3, 3}, climate{-1, 2, 2},
                    climate{0, -2, 0}, climate{0, 4, 3}, climate{1, 0, 4},
                    climate{11, 0, 6}, climate{36, 0, 8}, climate{-10, 5, 3},
                    climate{2147483647, 0, 8}}) {
    game.globalwarming = c.count;
    game.heating = c.level;
    // Cooling gets the same numbers as warming, so one table checks that both follow the same
    // rule.
    game.nuclearwinter = c.count;
    game.cooling = c.level;
    EXPECT_EQ(warming_sprite_index(), c.index) << c.count << " " << c.level;
    EXPECT_EQ(cooling_sprite_index(), c.index) << c.count << " " << c.level;
  }

  game.techlevel = 1;
  game.year = -100;
  game.own_player->research.researchpoints = 15;  // 15 needed
  // The index stays within 0 to 7: 40 of 15 points still gives 7, and -6 gives 0.
  for (auto [researched, index] : std::vector<std::pair<int, int>>{
           {0, 0}, {2, 1}, {15, 7}, {40, 7}, {-6, 0}, {2147483647, 7}}) {
    game.own_player->research.researched = researched;
    EXPECT_EQ(research_sprite_index(), index) << researched;
  }
  // researched still holds the largest int from the last round, yet a negative researchpoints must
  // give 0.
  game.own_player->research.researchpoints = -1;
  EXPECT_EQ(research_sprite_index(), 0);
}

TEST_F(ClientUpkeep, ClauseTextsNameTheGiversNationAndWhatIsGiven)
{
  world_reset();
  world_players(2);
  nations_allocate(1);
  game.nations_loaded = 1;
  safe_strcpy_array(nations[0].name_plural, "Valdorians");
  // With two advance types, 0 and 1 are the valid numbers, so 2 and -1 below test both sides of
  // the range.
  game.num_tech_types = 2;
  safe_strcpy_array(advances[1].name, "Bronze");
  world_add_city(1, 101, 2, 2, "Tarn");
  player *giver = player_by_number(0);
  giver->race = 0;
  const struct {
    int type;
    int value;
    const char *text;
  } cases[] = {
      {CLAUSE_ADVANCE, 1, "The Valdorians give Bronze"},
      // Advances past the client's, and cities it never saw.
      {CLAUSE_ADVANCE, 2, "The Valdorians give an unknown advance"},
      {CLAUSE_ADVANCE, -1, "The Valdorians give an unknown advance"},
      {CLAUSE_GOLD, 30, "The Valdorians give 30 gold"},
      {CLAUSE_MAP, 0, "The Valdorians give their worldmap"},
      {CLAUSE_SEAMAP, 0, "The Valdorians give their seamap"},
      {CLAUSE_CITY, 101, "The Valdorians give Tarn"},
      {CLAUSE_CITY, 999, "The Valdorians give an unknown city"},
      {CLAUSE_CEASEFIRE, 0, "The parties agree on a cease-fire"},
      {CLAUSE_PEACE, 0, "The parties agree on a peace"},
      {CLAUSE_ALLIANCE, 0, "The parties create an alliance"},
      {CLAUSE_LAST, 0, ""},
  };
  for (const auto &c : cases) {
    clause pclause = {c.type, giver, c.value};
    char buffer[64];
    clause_text(buffer, sizeof(buffer), &pclause);
    EXPECT_STREQ(buffer, c.text) << c.type << " " << c.value;
  }
  clause gold = {CLAUSE_GOLD, giver, 30};
  // Room for eight characters and the terminator: the text is cut after "The Vald".
  char small[9];
  clause_text(small, sizeof(small), &gold);
  EXPECT_STREQ(small, "The Vald");
  nations_release(1);
  // The nation table is global, so pointer and loaded flag are reset to keep later tests from
  // using released memory.
  nations = nullptr;
  game.nations_loaded = 0;
}
