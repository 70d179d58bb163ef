// The world-state handlers, fed with packets as the real encoders write
// them: cities (new, changing owner, their squares and pop-ups), units
// (moving, going out of sight, investigated, taking another's id), tiles
// and continents, the map size, players and the game record; and the
// packets they refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "control.h"
#include "packets_player.h"
#include "packets_world.h"
#include "packhand.h"
#include "tech.h"
#include "world_packets.h"

namespace {

// Several expected strings depend on this size: in NewCitiesWhileTheGameRunsRedrawAndPopUp the
// area starting at column 14 is -2 wrapped around a width of 16. Change it and those numbers
// change too.
constexpr int MAP_W = 16;
constexpr int MAP_H = 10;
void send_tile(int x, int y, int terrain, int known, int special = 0)
{
  // The packet lists special before known, the reverse of this function's parameters, so the two
  // swap places here.
  tile_info_packet t = {x, y, terrain, special, known};
  client_receives([&](connection *pc) { write_packet_tile_info(pc, &t); });
}

void send_map(int w, int h)
{
  map_info_packet m = {w, h, 0};
  client_receives([&](connection *pc) { write_packet_map_info(pc, &m); });
}

// Whatever is not set here stays zero, timeout and seconds_to_turndone among them. Tests change
// single fields of the returned copy before they send it.
game_info_packet game_packet(int nplayers, int own)
{
  game_info_packet g = {};
  g.nplayers = nplayers;
  g.player_idx = own;
  g.year = -3000;
  g.qelstyle = 2;
  g.foodbox = 10;
  return g;
}

void send(const game_info_packet &g)
{
  client_receives([&](connection *pc) { write_packet_game_info(pc, &g); });
}

// A valid record that a test then alters in one or two fields. The inventions string has one
// character for each advance, here two of '0' and a terminator; setting index 1 to '1' is what
// makes advance 1 known in PlayerInformationFillsTheSlot.
player_info_packet player_packet(int number, const char *name)
{
  player_info_packet p = {};
  p.playerno = number;
  safe_strcpy_array(p.name, name);
  p.is_alive = 1;
  p.nation = 3;
  p.gold = 80;
  p.tax = 40;
  p.science = 60;
  memset(p.inventions, '0', 2);
  p.inventions[2] = '\0';
  // A worklist ends at an explicit WORKLIST_END entry, so the lists are emptied by the model's own
  // function instead of relying on the zeroes from the initialiser.
  for (worklist &list : p.worklists) {
    worklist_set_empty(&list);
  }
  p.revolution = 0;
  p.government = 1;
  safe_strcpy_array(p.capability, "+1.11 extra");
  return p;
}

void send(const player_info_packet &p)
{
  client_receives([&](connection *pc) { write_packet_player_info(pc, &p); });
}

std::vector<int> ids_of(genlist *units)
{
  return unit_ids(units);
}

// Each test starts on a 16 by 10 map whose tiles are still unknown, with three players named P0 to
// P2, the client playing number 0, and both the recorded interface calls and the log empty. Tests
// therefore compare whole lists of calls, not just the tail.
class ClientWorld : public ClientTest {
protected:
  void SetUp() override
  {
    ClientTest::SetUp();
    // The rule tables of the model's test world; the map comes by packet.
    world_reset(MAP_W, MAP_H);
    send_map(MAP_W, MAP_H);
    // Three players means that 0 to 2 are valid owners; PacketsNamingNothingAreDropped relies on 3
    // being the first one refused. The names are written straight into the model since no player
    // packets are sent here, and the log line about a city's wrong owner prints them.
    send(game_packet(3, 0));
    for (int i = 0; i < 3; i++) {
      safe_strcpy_array(game.players[i].name, ("P" + std::to_string(i)).c_str());
    }
    // Anything the setup packets themselves recorded is thrown away, so it cannot show up in a
    // test's expected list.
    gui_calls_clear();
    captured.clear();
  }

  // Both ends are included. Tests call this before placing foreign units, because a unit reported
  // on a tile that is known but fogged is taken out of the model.
  void see_row(int y, int from, int to, int terrain = T_GRASSLAND)
  {
    for (int x = from; x <= to; x++) {
      send_tile(x, y, terrain, TILE_KNOWN_SEEN);
    }
  }

  // The calls are cleared after the state change, so the lists checked later hold only what the
  // packets cause.
  void run_game()
  {
    client_state_set(CLIENT_GAME_RUNNING_STATE);
    gui_calls_clear();
  }
};

}  // namespace

// Both units name city 101 as their home before the client has heard of it, and neither belongs to
// its owner, player 1. The city has to collect them when it arrives, and its successor has to
// inherit them.
TEST_F(ClientWorld, ACityChangingOwnerArrivesAsANewCityWithEveryonesUnits)
{
  see_row(4, 3, 6);
  client_receives_packet(unit_packet_make(201, 0, 4, 4, 101));
  client_receives_packet(unit_packet_make(202, 2, 5, 4, 101));
  client_receives_packet(city_packet_make(101, 1, 4, 4));
  city *first = city_lookup_id(101);
  ASSERT_NE(first, nullptr);
  // The unit that arrived later stands first in the list, hence 202 before 201.
  EXPECT_EQ(ids_of(&first->supported_units), (std::vector<int>{202, 201}));
  EXPECT_EQ(map_tile_at(4, 4)->city, first);
  EXPECT_EQ(game.players[1].cities.count, 1);

  gui_calls_clear();
  // Same id, other owner: the old city goes and a new one is made. The pointer first belongs to
  // the replaced city, so the id is looked up again and first is not used from here on.
  client_receives_packet(city_packet_make(101, 2, 4, 4, "Tarn"));
  city *second = city_lookup_id(101);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->owner, 2);
  EXPECT_EQ(game.players[1].cities.count, 0);
  EXPECT_EQ(game.players[2].cities.count, 1);
  EXPECT_EQ(map_tile_at(4, 4)->city, second);
  EXPECT_EQ(ids_of(&second->supported_units), (std::vector<int>{202, 201}));
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "1: Got existing city id (101 Tarn) with wrong owner (2 P2, old 1 P1)"}));
  EXPECT_EQ(gui_calls_starting("city_dialog_close"),
            (std::vector<std::string>{"city_dialog_close 101"}));
  // Removing a unit takes it off the new city's list whoever owns it.
  client_remove_unit(201);
  EXPECT_EQ(ids_of(&second->supported_units), (std::vector<int>{202}));
}

// Squares of the city map are indexed row * 5 + column with the city in the middle at (2, 2). For
// a city at (1, 1), index 1 * 5 + 2 is column 2, row 1, which is map tile (1 + 2 - 2, 1 + 1 - 2) =
// (1, 0).
TEST_F(ClientWorld, TheCityRecordFollowsThePacket)
{
  see_row(1, 0, 3);
  city_info_packet c = city_packet_make(101, 0, 1, 1, "Somewhere quite long name");
  c.city_map[1 * 5 + 2] = '1';  // the square north of the centre
  c.improvements[7] = '1';
  c.size = 3;
  c.ppl_happy = 2;
  c.food_surplus = -2;
  c.shield_surplus = 4;
  c.currently_building = TEST_SEA_UNIT;
  c.is_building_unit = 1;
  c.trade[0] = 150;
  c.trade_value[0] = 3;
  c.worklist.ids[0] = 5;
  // Unit types are stored in a worklist shifted up by WORKLIST_UNIT_BASE, which keeps them apart
  // from improvement ids such as the 5 before it.
  c.worklist.ids[1] = WORKLIST_UNIT_BASE + TEST_LAND_UNIT;
  c.worklist.ids[2] = WORKLIST_END;
  c.city_options = 6;
  client_receives_packet(c);
  city *pcity = city_lookup_id(101);
  ASSERT_NE(pcity, nullptr);
  EXPECT_STREQ(pcity->name, "Somewhere quite long name");
  EXPECT_EQ(pcity->size, 3);
  // The packet brings a single happy count while the model keeps one for each mood stage; the
  // value lands in the last stage.
  EXPECT_EQ(pcity->citizens_happy[CITY_MOOD_STAGES - 1], 2);
  EXPECT_EQ(pcity->food_net, -2);
  EXPECT_EQ(pcity->shield_net, 4);
  EXPECT_EQ(pcity->currently_building, TEST_SEA_UNIT);
  EXPECT_EQ(pcity->is_building_unit, 1);
  EXPECT_EQ(pcity->traderoute[0], 150);
  EXPECT_EQ(pcity->route_values[0], 3);
  EXPECT_EQ(pcity->worklist->ids[1], WORKLIST_UNIT_BASE + TEST_LAND_UNIT);
  EXPECT_EQ(pcity->city_options, 6);
  EXPECT_TRUE(city_has_impr(pcity, 7));
  EXPECT_FALSE(city_has_impr(pcity, 8));
  EXPECT_EQ(city_square_state(pcity, 2, 1), C_TILE_WORKER);
  // Tile (1, 0) was never sent as known, since only row 1 was, yet it still records the city that
  // works it.
  EXPECT_EQ(map_tile_at(1, 0)->worked, pcity);
  EXPECT_EQ(map_tile_at(1, 1)->worked, pcity);

  // The worker moves: the tile it left is free again.
  c.city_map[1 * 5 + 2] = '0';
  c.city_map[2 * 5 + 3] = '1';
  // Index 2 * 5 + 3 is column 3, row 2, so the worker now stands on map tile (2, 1), east of the
  // centre. Without releasing the old square, tile (1, 0) would stay taken by a city that no
  // longer uses it.
  client_receives_packet(c);
  EXPECT_EQ(map_tile_at(1, 0)->worked, nullptr);
  EXPECT_EQ(map_tile_at(2, 1)->worked, pcity);
}

// The expected lists are exact, so they fix the order of the calls as well as which ones are made.
TEST_F(ClientWorld, NewCitiesWhileTheGameRunsRedrawAndPopUp)
{
  see_row(1, 0, 15);
  run_game();
  draw_map_grid = 1;
  client_receives_packet(city_packet_make(101, 0, 1, 1));
  draw_map_grid = 0;
  // With the grid on, the new city repaints a 7 by 7 area reaching three tiles to each side. From
  // (1, 1) the corner would be (-2, -2): the column wraps to 16 - 2 = 14, while the row stops at
  // 0.
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"city_report_dialog_refresh",
                                                 "mapcanvas_redraw_area 14 0 7 7 1",
                                                 "mapcanvas_refresh_tile 1 1 1",
                                                 "menus_refresh", "city_dialog_open 101 0"}));

  // A foreign city opens no dialog unless it was investigated; an own
  // known one refreshes its dialog.
  gui_calls_clear();
  client_receives_packet(city_packet_make(102, 1, 9, 1));
  city_info_packet investigated = city_packet_make(102, 1, 9, 1);
  investigated.diplomat_investigate = 1;
  client_receives_packet(investigated);
  client_receives_packet(city_packet_make(101, 0, 1, 1));
  // Three packets make up this list: the foreign city only repaints its tile, the investigated one
  // also refreshes the menus and opens its dialog, and the own city repaints and refreshes the
  // dialog it already has.
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"mapcanvas_refresh_tile 9 1 1",
                                                 "mapcanvas_refresh_tile 9 1 1",
                                                 "menus_refresh", "city_dialog_open 102 0",
                                                 "mapcanvas_refresh_tile 1 1 1",
                                                 "city_dialog_refresh 101"}));

  // Under computer control no dialog pops up.
  game.own_player->ai.control = 1;
  gui_calls_clear();
  client_receives_packet(city_packet_make(103, 0, 12, 1));
  EXPECT_EQ(gui_calls_starting("city_dialog_open").size(), 0u);
  // This setting lets the dialog open even under computer control. It is a global, so it is put
  // back to 0 right after the one packet it is meant for.
  ai_popup_windows = 1;
  client_receives_packet(city_packet_make(104, 0, 14, 1));
  ai_popup_windows = 0;
  EXPECT_EQ(gui_calls_starting("city_dialog_open"),
            (std::vector<std::string>{"city_dialog_open 104 0"}));

  // The shaded work area of a changed city is repainted once and forgotten.
  city_workers_overlay_city = city_lookup_id(101);
  gui_calls_clear();
  client_receives_packet(city_packet_make(101, 0, 1, 1));
  EXPECT_EQ(gui_calls_starting("draw_city_workers_overlay"),
            (std::vector<std::string>{"draw_city_workers_overlay 101 -1"}));
  // The pointer is cleared along with the repaint, so a further packet for the city would not
  // repaint the overlay again.
  EXPECT_EQ(city_workers_overlay_city, nullptr);
}

// Each case takes a packet that would be accepted and spoils one field, so a refusal can only come
// from that field. A refused packet must leave the model untouched, not half applied.
TEST_F(ClientWorld, PacketsNamingNothingAreDropped)
{
  see_row(1, 0, 3);
  struct bad {
    const char *what;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*spoil)(city_info_packet &c);
    const char *log;
  };
  // The row case spoils y, yet the log names x, here the valid 1, because a bad position is
  // reported by its column alone. In the square case, five squares of three states give 3^5 = 243
  // combinations, 0 to 242, which leaves byte values above that with no meaning.
  const bad cases[] = {
    {"owner", [](city_info_packet &c) { c.owner = 3; }, "player 3"},
    {"row", [](city_info_packet &c) { c.y = MAP_H; }, "position x 1"},
    {"column", [](city_info_packet &c) { c.x = MAP_W; }, "position x 16"},
    {"unit type", [](city_info_packet &c) { c.currently_building = 2; c.is_building_unit = 1; },
     "unit type 2"},
    {"improvement", [](city_info_packet &c) { c.currently_building = B_LAST; }, "improvement 68"},
    {"worklist", [](city_info_packet &c) { c.worklist.ids[0] = WORKLIST_UNIT_BASE + 9; },
     "unit type 9"},
    // Five squares travel in a byte; one above 242 reads as a fourth state.
    {"square", [](city_info_packet &c) { c.city_map[1] = '3'; }, "city map square state 3"},
  };
  for (const bad &b : cases) {
    captured.clear();
    city_info_packet c = city_packet_make(101, 0, 1, 1);
    b.spoil(c);
    client_receives_packet(c);
    EXPECT_EQ(city_lookup_id(101), nullptr) << b.what;
    // The whole log is compared, so a packet has to be refused once, with one line, and not run
    // into a second check.
    EXPECT_EQ(captured, (std::vector<std::string>{std::string("1: Packet from the server dropped: ")
                                                  + b.log + " names nothing."}))
        << b.what;
  }

  struct bad_unit {
    const char *what;
    void (*spoil)(unit_info_packet &u);
  };
  // Position is spoiled by row and activity by the first value past the last valid one. Unit type
  // 2 is refused here just as it is for a city's production.
  const bad_unit unit_cases[] = {
    {"owner", [](unit_info_packet &u) { u.owner = 5; }},
    {"type", [](unit_info_packet &u) { u.type = 2; }},
    {"position", [](unit_info_packet &u) { u.y = MAP_H; }},
    {"activity", [](unit_info_packet &u) { u.activity = ACTIVITY_LAST; }},
  };
  for (const bad_unit &b : unit_cases) {
    unit_info_packet u = unit_packet_make(201, 0, 1, 1);
    b.spoil(u);
    client_receives_packet(u);
    EXPECT_EQ(unit_lookup_id(201), nullptr) << b.what;
  }
  // Covers both loops: none of the refused city or unit packets may cause an interface call.
  EXPECT_TRUE(gui_calls.empty());
}

// The unit walks from (4, 3) over the seen (5, 3) to the fogged (6, 3). The client must not keep a
// foreign unit where it can no longer follow it, so the last step removes it instead of moving it.
TEST_F(ClientWorld, AUnitMovingIntoFogLeavesTheModel)
{
  see_row(3, 2, 5);
  send_tile(6, 3, T_GRASSLAND, TILE_KNOWN_FOGGED);
  client_receives_packet(unit_packet_make(201, 1, 4, 3));
  client_receives_packet(unit_packet_make(201, 1, 5, 3));
  unit *punit = unit_lookup_id(201);
  ASSERT_NE(punit, nullptr);
  EXPECT_EQ(ids_of(&map_tile_at(5, 3)->units), (std::vector<int>{201}));
  EXPECT_EQ(ids_of(&map_tile_at(4, 3)->units), (std::vector<int>{}));

  gui_calls_clear();
  client_receives_packet(unit_packet_make(201, 1, 6, 3));
  EXPECT_EQ(unit_lookup_id(201), nullptr);
  EXPECT_EQ(game.players[1].units.count, 0);
  EXPECT_EQ(ids_of(&map_tile_at(6, 3)->units), (std::vector<int>{}));
  // Only the last call is compared: the tile the unit was heading for is still repainted, although
  // the unit is not put on it.
  EXPECT_EQ(gui_calls.back(), "mapcanvas_refresh_tile 6 3 1");

  // A tile that goes out of sight takes its units with it.
  client_receives_packet(unit_packet_make(202, 1, 3, 3));
  client_receives_packet(unit_packet_make(203, 2, 3, 3));
  // The two units have different owners, neither of them the client's own player, and both go when
  // the tile is fogged.
  send_tile(3, 3, T_GRASSLAND, TILE_KNOWN_FOGGED);
  EXPECT_EQ(unit_lookup_id(202), nullptr);
  EXPECT_EQ(unit_lookup_id(203), nullptr);
}

TEST_F(ClientWorld, AKnownUnitIsUpdatedInPlace)
{
  see_row(2, 0, 8);
  client_receives_packet(city_packet_make(101, 0, 2, 2));
  client_receives_packet(city_packet_make(102, 0, 6, 2));
  client_receives_packet(unit_packet_make(201, 0, 4, 2, 101));
  unit *punit = unit_lookup_id(201);
  unit_info_packet u = unit_packet_make(201, 0, 4, 2, 102);
  u.hp = 4;
  u.veteran = 1;
  u.movesleft = 1;
  u.upkeep = 1;
  u.activity = ACTIVITY_FORTIFIED;
  gui_calls_clear();
  client_receives_packet(u);
  // The same object must be kept, because the focus and the lists hold pointers to it. Replacing
  // it would leave them pointing at a unit that is gone.
  EXPECT_EQ(unit_lookup_id(201), punit);
  EXPECT_EQ(punit->hp, 4);
  EXPECT_EQ(punit->veteran, 1);
  EXPECT_EQ(punit->moves_left, 1);
  EXPECT_EQ(punit->activity, ACTIVITY_FORTIFIED);
  EXPECT_EQ(punit->homecity, 102);
  EXPECT_EQ(ids_of(&city_lookup_id(101)->supported_units), (std::vector<int>{}));
  // The change of home city must move the unit between the two lists; being left in both would
  // count it as supported twice.
  EXPECT_EQ(ids_of(&city_lookup_id(102)->supported_units), (std::vector<int>{201}));
  // The idle unit had the focus; fortified, it gives it up.
  EXPECT_EQ(gui_calls, (std::vector<std::string>{
                           "city_dialogs_refresh_for_unit 201", "menus_refresh",
                           "city_dialog_refresh 101", "city_dialog_refresh 102",
                           "unit_info_label_refresh 201", "mapcanvas_refresh_tile 4 2 1",
                           "mapcanvas_refresh_tile 4 2 1", "unit_info_label_refresh 0",
                           "menus_refresh"}));

  // The server selects it.
  u.select_it = 1;
  // The packet still says ACTIVITY_FORTIFIED, which cost the unit its focus above; select_it takes
  // precedence over that.
  client_receives_packet(u);
  EXPECT_EQ(unit_focus_get(), punit);
}

// Unlike AKnownUnitIsUpdatedInPlace, a differing owner means this is another unit under the same
// id. The old one has to leave its tile and its owner's list, or (2, 2) would still show it.
TEST_F(ClientWorld, AnIdTakenByAnotherOwnerReplacesTheOldUnit)
{
  see_row(2, 0, 8);
  client_receives_packet(unit_packet_make(201, 1, 2, 2));
  client_receives_packet(unit_packet_make(201, 2, 5, 2));
  unit *punit = unit_lookup_id(201);
  ASSERT_NE(punit, nullptr);
  EXPECT_EQ(punit->owner, 2);
  EXPECT_EQ(game.players[1].units.count, 0);
  EXPECT_EQ(game.players[2].units.count, 1);
  EXPECT_EQ(ids_of(&map_tile_at(2, 2)->units), (std::vector<int>{}));
}

// Units seen through an investigation belong to a snapshot of the city, held in list 1 for
// supported and list 2 for present units. The serial number tells which investigation a packet is
// part of.
TEST_F(ClientWorld, InvestigatedUnitsOfTwoInvestigationsNeverMix)
{
  see_row(2, 0, 8);
  client_receives_packet(city_packet_make(101, 1, 4, 2));
  // The use decides which of the two lists takes the unit, and info_city_id which city. The
  // activity_count of 7 is there to show that the unit's details arrive with it.
  auto investigated = [](int id, int use, int serial) {
    unit_info_packet u = unit_packet_make(id, 1, 4, 2, 101);
    u.packet_use = use;
    u.info_city_id = 101;
    u.serial_num = serial;
    u.activity_count = 7;
    return u;
  };
  city *pcity = city_lookup_id(101);
  client_receives_packet(investigated(301, UNIT_INFO_CITY_SUPPORTED, 5));
  client_receives_packet(investigated(302, UNIT_INFO_CITY_PRESENT, 5));
  client_receives_packet(investigated(303, UNIT_INFO_CITY_SUPPORTED, 5));
  EXPECT_EQ(ids_of(city_investigated_units(pcity, 1)), (std::vector<int>{303, 301}));
  EXPECT_EQ(ids_of(city_investigated_units(pcity, 2)), (std::vector<int>{302}));
  // If the list entry holds no unit, the -1 makes the comparison fail cleanly instead of reading
  // through a null pointer.
  EXPECT_EQ(city_investigated_units(pcity, 2)->head->data != nullptr
                ? static_cast<unit *>(city_investigated_units(pcity, 2)->head->data)->activity_count
                : -1,
            7);
  // They are in no index, tile or player list.
  EXPECT_EQ(unit_lookup_id(301), nullptr);
  EXPECT_EQ(map_tile_at(4, 2)->units.count, 0);
  EXPECT_EQ(game.players[1].units.count, 0);

  // Serial 6 differs from 5, so both lists are emptied before unit 304 goes in. List 1 becomes
  // empty although the new investigation brings nothing for it.
  client_receives_packet(investigated(304, UNIT_INFO_CITY_PRESENT, 6));
  EXPECT_EQ(ids_of(city_investigated_units(pcity, 1)), (std::vector<int>{}));
  EXPECT_EQ(ids_of(city_investigated_units(pcity, 2)), (std::vector<int>{304}));
  EXPECT_EQ(last_investigate_serial, 6);

  // A city the client does not know: nothing, not even a log line.
  unit_info_packet stray = investigated(305, UNIT_INFO_CITY_PRESENT, 7);
  stray.info_city_id = 999;
  captured.clear();
  client_receives_packet(stray);
  EXPECT_TRUE(captured.empty());
  // The stray packet carried serial 7, but that must not be recorded: only a packet whose city is
  // found may start a new investigation.
  EXPECT_EQ(last_investigate_serial, 6);
}

// Continent numbers start at 1, and ocean has 0. Tiles (3, 3) and (5, 3) have a gap of one unknown
// tile between them, so at first they count as two continents.
TEST_F(ClientWorld, LandTurningToOceanRenumbersEveryContinent)
{
  see_row(3, 3, 3);
  see_row(3, 5, 5);
  EXPECT_EQ(tile_continent_at(3, 3), 1);
  EXPECT_EQ(tile_continent_at(5, 3), 2);
  // Land at (4, 3) closes the gap, so the three tiles share number 1 and number 2 falls away.
  send_tile(4, 3, T_GRASSLAND, TILE_KNOWN_SEEN);
  EXPECT_EQ(tile_continent_at(5, 3), 1);

  // An unknown tile turning into known ocean renumbers nothing.
  send_tile(9, 8, T_OCEAN, TILE_KNOWN_SEEN);
  EXPECT_EQ(tile_continent_at(5, 3), 1);

  // Known land going under does.
  send_tile(4, 3, T_OCEAN, TILE_KNOWN_SEEN);
  EXPECT_EQ(tile_continent_at(3, 3), 1);
  EXPECT_EQ(tile_continent_at(4, 3), 0);
  EXPECT_EQ(tile_continent_at(5, 3), 2);
  // The highest number in use has to follow the split, from one continent back to two.
  EXPECT_EQ(max_cont_used, 2);

  // Ocean becoming land joins its neighbours again.
  send_tile(4, 3, T_HILLS, TILE_KNOWN_SEEN);
  EXPECT_EQ(tile_continent_at(4, 3), 1);
  EXPECT_EQ(tile_continent_at(5, 3), 1);
}

TEST_F(ClientWorld, TilesRedrawThemselvesAndTheirNeighboursOnlyWhileTheGameRuns)
{
  send_tile(4, 4, T_GRASSLAND, TILE_KNOWN_SEEN);
  send_tile(5, 4, T_GRASSLAND, TILE_KNOWN_SEEN);
  EXPECT_TRUE(gui_calls.empty());

  // Tile (4, 5) is sent as unknown, so the later packet for it is a real change from unknown to
  // known. Its neighbours are made known before the calls are cleared.
  send_tile(4, 5, T_GRASSLAND, TILE_UNKNOWN);
  run_game();
  for (int x : {3, 5}) {
    send_tile(x, 5, T_GRASSLAND, TILE_KNOWN_SEEN);
  }
  send_tile(4, 3, T_GRASSLAND, TILE_KNOWN_SEEN);
  gui_calls_clear();
  // Newly known: itself, then its known west, east, north, south.
  send_tile(4, 5, T_GRASSLAND, TILE_KNOWN_FOGGED);
  // South of it, (4, 6) is unknown and left out. The diagonal (5, 4) is known but not repainted,
  // as a newly known tile reaches only its four direct neighbours.
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"mapcanvas_refresh_tile 4 5 1",
                                                 "mapcanvas_refresh_tile 3 5 1",
                                                 "mapcanvas_refresh_tile 5 5 1",
                                                 "mapcanvas_refresh_tile 4 4 1"}));
  // Changed terrain: itself and every known one of its eight.
  gui_calls_clear();
  send_tile(4, 4, T_FOREST, TILE_KNOWN_SEEN);
  // The neighbours come row by row from the north-west. Of the eight, (3, 3), (5, 3) and (3, 4)
  // are unknown and skipped; (4, 5) is fogged but still counts as known.
  EXPECT_EQ(gui_calls, (std::vector<std::string>{
                           "mapcanvas_refresh_tile 4 4 1", "mapcanvas_refresh_tile 4 3 1",
                           "mapcanvas_refresh_tile 5 4 1", "mapcanvas_refresh_tile 3 5 1",
                           "mapcanvas_refresh_tile 4 5 1", "mapcanvas_refresh_tile 5 5 1"}));
  // Nothing new: nothing drawn.
  gui_calls_clear();
  send_tile(4, 4, T_FOREST, TILE_KNOWN_SEEN);
  EXPECT_TRUE(gui_calls.empty());
}

TEST_F(ClientWorld, BadTilesAndMapsAreDropped)
{
  struct bad {
    tile_info_packet tile;
    const char *log;
  };
  // The values are x, y, terrain, special and known. As with cities, a bad row is logged by its
  // column, so the second case reads position x 0. Known states run from 0 to 2, which makes 3 the
  // first refused.
  for (const bad &b : {bad{{MAP_W, 0, T_GRASSLAND, 0, 2}, "position x 16"},
                       bad{{0, MAP_H, T_GRASSLAND, 0, 2}, "position x 0"},
                       bad{{0, 0, T_VOID + 1, 0, 2}, "terrain 13"},
                       bad{{0, 0, T_GRASSLAND, 0, 3}, "known state 3"}}) {
    captured.clear();
    client_receives([&](connection *pc) { write_packet_tile_info(pc, &b.tile); });
    EXPECT_EQ(captured, (std::vector<std::string>{std::string("1: Packet from the server dropped: ")
                                                  + b.log + " names nothing."}));
  }
  // The terrain and known state cases aim at this tile, so a packet applied before its checks were
  // finished would show here.
  EXPECT_EQ(map_tile_at(0, 0)->known, static_cast<uint32_t>(TILE_UNKNOWN));

  captured.clear();
  send_map(0, 5);
  // A refused map must not resize anything: tiles, cities and units keep referring to the old one.
  EXPECT_EQ(map.xsize, MAP_W);
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "1: Packet from the server dropped: map width 0 names nothing."}));
}

TEST_F(ClientWorld, ASecondMapDropsEverythingOnTheOldTiles)
{
  see_row(1, 0, 5);
  client_receives_packet(city_packet_make(101, 1, 1, 1));
  client_receives_packet(unit_packet_make(201, 2, 2, 1, 101));
  // The focus holds a pointer to a unit that the new map removes, so this case checks that the
  // pointer is cleared along with it.
  unit_focus_set(unit_lookup_id(201));
  gui_calls_clear();
  send_map(20, 12);
  EXPECT_EQ(map.xsize, 20);
  EXPECT_EQ(map.ysize, 12);
  EXPECT_EQ(city_lookup_id(101), nullptr);
  EXPECT_EQ(unit_lookup_id(201), nullptr);
  EXPECT_EQ(unit_focus_get(), nullptr);
  EXPECT_EQ(game.players[1].cities.count, 0);
  EXPECT_EQ(game.players[2].units.count, 0);
  EXPECT_EQ(map_tile_at(1, 1)->known, static_cast<uint32_t>(TILE_UNKNOWN));
  // The dialogs are closed before the overview gets its new size, and nothing else is called.
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"city_dialogs_close_all",
                                                 "city_report_dialog_refresh",
                                                 "overview_set_size 20 12"}));
  // Numbering starts afresh.
  send_tile(7, 7, T_GRASSLAND, TILE_KNOWN_SEEN);
  EXPECT_EQ(tile_continent_at(7, 7), 1);
}

TEST_F(ClientWorld, PlayerInformationFillsTheSlot)
{
  // Matches the two characters that player_packet puts in the inventions string.
  game.num_tech_types = 2;
  player_info_packet p = player_packet(1, "Sela");
  p.inventions[1] = '1';
  p.diplstates[0].type = DS_WAR;
  p.worklists[3].ids[0] = 5;
  p.worklists[3].ids[1] = WORKLIST_END;
  send(p);
  player *pplayer = &game.players[1];
  EXPECT_STREQ(pplayer->name, "Sela");
  EXPECT_EQ(pplayer->race, 3);
  EXPECT_EQ(pplayer->economic.gold, 80);
  EXPECT_EQ(pplayer->economic.tax, 40);
  EXPECT_EQ(pplayer->diplstates[0].type, DS_WAR);
  EXPECT_EQ(pplayer->worklists[3].ids[0], 5);
  EXPECT_EQ(tech_state_of(pplayer, 1), TECH_KNOWN);
  // The player packet also creates a connection record for the slot, which is where the capability
  // text is kept.
  ASSERT_NE(pplayer->conn, nullptr);
  EXPECT_STREQ(pplayer->conn->capability, "+1.11 extra");
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"players_dialog_refresh",
                                                 "worklists_dialog_refresh"}));
  // The record is kept and its text replaced.
  connection *conn = pplayer->conn;
  safe_strcpy_array(p.capability, "");
  send(p);
  // A second packet must reuse the record, not allocate another; it is given up only when the
  // player is removed.
  EXPECT_EQ(pplayer->conn, conn);
  EXPECT_STREQ(conn->capability, "");

  client_remove_player(1);
  EXPECT_EQ(game.players[1].conn, nullptr);
}

TEST_F(ClientWorld, TheOwnPlayerWhileTheGameRuns)
{
  // With three advances, 2 is the highest number that may be researched; 3 is refused in the next
  // test.
  game.num_tech_types = 3;
  run_game();
  player_info_packet p = player_packet(0, "Me");
  p.researching = 2;
  p.ai = 1;
  send(p);
  EXPECT_STREQ(user_name_setting, "Me");
  EXPECT_EQ(gui_output_lines(), (std::vector<std::string>{"AI Mode is now ON."}));
  // The science report goes by the control before this packet's.
  EXPECT_EQ(gui_calls_starting("science_dialog"),
            (std::vector<std::string>{"science_dialog_open 1", "science_dialog_refresh"}));
  EXPECT_EQ(gui_calls_starting("new_turn_buttons_update").size(), 1u);
  EXPECT_EQ(gui_calls.back(), "info_label_refresh");

  gui_calls_clear();
  p.ai = 0;
  p.researching = 1;
  p.turn_done = 1;
  // player_packet sets government to 1, so the player is now in anarchy. With revolution at 0 the
  // waiting is over, and the dialog for choosing a government opens.
  game.anarchy_government = 1;
  send(p);
  EXPECT_EQ(gui_output_lines(), (std::vector<std::string>{"AI Mode is now OFF."}));
  // The research changed again, from 2 to 1, but before this packet the player was still under
  // computer control, so the report is refreshed and not opened.
  EXPECT_EQ(gui_calls_starting("science_dialog"),
            (std::vector<std::string>{"science_dialog_refresh"}));
  EXPECT_EQ(gui_calls_starting("government_dialog_open").size(), 1u);
  EXPECT_EQ(gui_calls_starting("turn_done_button_blink"),
            (std::vector<std::string>{"turn_done_button_blink 1"}));

  // Counting down the revolution: no government dialog yet.
  gui_calls_clear();
  p.revolution = 3;
  send(p);
  EXPECT_TRUE(gui_calls_starting("government_dialog_open").empty());
}

TEST_F(ClientWorld, PlayerPacketsNamingNothingAreDropped)
{
  game.num_tech_types = 3;
  struct bad {
    void (*spoil)(player_info_packet &p);
    const char *log;
  };
  // Several bad values sit deep in an array, diplomatic state 4 and worklist 15, so checking the
  // first entries alone would not do. A worklist id of 70 is unit type 70 - 68 = 2, the first that
  // does not exist.
  for (const bad &b :
       {bad{[](player_info_packet &p) { p.playerno = 32; }, "player 32"},
        bad{[](player_info_packet &p) { p.researching = 3; }, "advance 3"},
        bad{[](player_info_packet &p) { p.tech_goal = 200; }, "advance 200"},
        bad{[](player_info_packet &p) { p.diplstates[4].type = DS_LAST; }, "diplomatic state 6"},
        bad{[](player_info_packet &p) { p.worklists[15].ids[0] = 70; }, "unit type 2"}}) {
    captured.clear();
    player_info_packet p = player_packet(1, "Bad");
    b.spoil(p);
    send(p);
    // The name would be overwritten by any packet that was applied, even in part, so it shows that
    // the checks come before the first write.
    EXPECT_STRNE(game.players[1].name, "Bad");
    EXPECT_EQ(captured, (std::vector<std::string>{std::string("1: Packet from the server dropped: ")
                                                  + b.log + " names nothing."}));
  }
}

// The packets are sent in sequence and build on each other: g is altered between sends, and values
// such as the 45 seconds must survive from one packet to the next.
TEST_F(ClientWorld, GameInformationAndTheGameRulesetDefaults)
{
  game_info_packet g = game_packet(4, 2);
  g.qelstyle = 1;
  g.timeout = 60;
  g.seconds_to_turndone = 45;
  g.global_advances[5] = 3;
  g.great_wonders[12] = 101;
  g.spacerace = 1;
  client_state_set(CLIENT_SELECT_RACE_STATE);
  gui_calls_clear();
  // These capabilities do not include the game ruleset, so the client has to derive the rules from
  // qelstyle: 1 gives a city distance of 1 and no pillage choice, 2 gives a distance of 2 and the
  // choice.
  safe_strcpy_array(own_capabilities, "+1.11");
  send(g);
  EXPECT_EQ(game.nplayers, 4);
  EXPECT_EQ(game.own_player_index, 2);
  EXPECT_EQ(game.own_player, &game.players[2]);
  EXPECT_EQ(game.year, -3000);
  EXPECT_EQ(game.tech_holder_counts[5], 3);
  EXPECT_EQ(game.wonder_city_ids[12], 101);
  EXPECT_EQ(seconds_to_turndone, 45);
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"races_dialog_close",
                                                 "unit_info_label_refresh 0", "menus_refresh"}));
  EXPECT_EQ(game.min_dist_bw_cities, 1);
  EXPECT_EQ(game.pillage_select, 0);
  EXPECT_EQ(game.init_vis_radius_sq, 2);

  g.qelstyle = 2;
  g.seconds_to_turndone = 0;
  send(g);
  // With a timeout of 60 still set, 0 seconds in the packet does not overwrite the running count.
  // Once the timeout itself is 0, further down, the count is cleared.
  EXPECT_EQ(seconds_to_turndone, 45);
  EXPECT_EQ(game.min_dist_bw_cities, 2);
  EXPECT_EQ(game.pillage_select, 1);
  EXPECT_EQ(game.min_city_center_food, 1);

  // A server that sends the game ruleset keeps its values.
  capability_setup();
  // Neither style gives 7, so the value would visibly change if the defaults were applied again.
  game.min_dist_bw_cities = 7;
  g.timeout = 0;
  send(g);
  EXPECT_EQ(game.min_dist_bw_cities, 7);
  EXPECT_EQ(seconds_to_turndone, 0);

  // While the game runs the own player stays.
  run_game();
  g.player_idx = 3;
  send(g);
  EXPECT_EQ(game.own_player_index, 2);

  // 33 is more than the 32 player slots, and the own index must lie between 0 and the player count
  // less one, so 2 of 2 is refused. The index is checked even now, when a running game would not
  // take it over.
  for (auto [nplayers, own] : {std::pair{33, 0}, std::pair{2, 2}, std::pair{2, -1}}) {
    captured.clear();
    send(game_packet(nplayers, own));
    EXPECT_EQ(game.nplayers, 4);
    EXPECT_EQ(captured.size(), 1u);
  }
}
