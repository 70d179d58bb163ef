// The unit, city, map, player, game and spaceship layouts: their exact
// bytes, and what each capability word of the peer changes, read back
// between two connection records on a loopback pair that share the words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "capability.h"
#include "map.h"
#include "packets.h"
#include "packets_player.h"
#include "packets_world.h"
#include "unit.h"
#include "wire_fixture.h"
#include "world_packet_samples.h"

namespace {

using bytes = std::vector<unsigned char>;

// Joins the pieces of an expected packet. A braced {16} among them is a piece with the one byte
// 16, not a piece of 16 bytes, because braces choose the vector's list constructor.
bytes concat(std::initializer_list<bytes> parts)
{
  bytes all;
  for (const bytes &part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// Fixture for the world packets. A test sets the capability words, writes a sample through the
// client record, and checks the raw bytes or the record the server end decodes. The records here
// are flat, so plain free() releases them.
class WorldPackets : public WireTest {
protected:
  // The map is global and one test allocates it. The unit reader looks at its tiles, so a map left
  // behind could change the activity that a later test reads.
  void TearDown() override
  {
    map_set_defaults();
    WireTest::TearDown();
  }

  // Decodes what is already buffered before reading more, and returns null once no more data
  // comes. The caller owns the record.
  template <typename Record>
  Record *next(int expected_type)
  {
    for (;;) {
      int type = -1;
      void *record = connection_next_packet(server, &type);
      if (record) {
        // Reported without stopping: an ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(type, expected_type);
        return static_cast<Record *>(record);
      }
      if (server_read() <= 0) {
        return nullptr;
      }
    }
  }

};

// Every combination of the words that change a layout.
const char *const ALL_CAPS =
    "+1.11 " CAP_DIPLOMAT_INVESTIGATE_FIX " " CAP_PRODUCTION_CHANGE_FIX " " CAP_NUCLEAR_FALLOUT;
// No extra word, each of the three alone, and all together, so a field tied to the wrong word
// shows up in one of the single cases.
const char *const CAP_COMBOS[] = {
    "+1.11",
    "+1.11 " CAP_NUCLEAR_FALLOUT,
    "+1.11 " CAP_DIPLOMAT_INVESTIGATE_FIX,
    "+1.11 " CAP_PRODUCTION_CHANGE_FIX,
    ALL_CAPS,
};

TEST_F(WorldPackets, TileInfoShowsFalloutAsPollutionToAnOldPeer)
{
  // Fallout is 0x1000 and the road 0x02 on the wire. The older peer gets 0x1022: the pollution bit
  // 0x20 is added and the fallout bit stays.
  tile_info_packet t = {5, 6, T_DESERT, S_FALLOUT | S_ROAD, TILE_KNOWN_SEEN};
  caps_set("+1.11");
  write_packet_tile_info(client, &t);
  EXPECT_EQ(raw(9), (bytes{0, 9, 7, 5, 6, 1, 0x10, 0x22, 2}));
  caps_set("+1.11 " CAP_NUCLEAR_FALLOUT);
  write_packet_tile_info(client, &t);
  EXPECT_EQ(raw(9), (bytes{0, 9, 7, 5, 6, 1, 0x10, 0x02, 2}));

  // The reader takes the set as it comes, for either peer.
  for (const char *caps : {"+1.11", "+1.11 " CAP_NUCLEAR_FALLOUT}) {
    caps_set(caps);
    write_packet_tile_info(client, &t);
    auto *got = next<tile_info_packet>(PKT_TILE_INFO);
    ASSERT_NE(got, nullptr);
    // The reader does not take the added bit out again, so the record from the older peer differs
    // from the one sent.
    EXPECT_EQ(got->special, strcmp(caps, "+1.11") == 0 ? 0x1022 : 0x1002);
    free(got);
  }
}

TEST_F(WorldPackets, SmallLayoutsHaveTheirExactBytes)
{
  map_info_packet m = {200, 100, 0};
  write_packet_map_info(client, &m);
  EXPECT_EQ(raw(6), (bytes{0, 6, 13, 200, 100, 0}));

  // The unit id comes last and high byte first: 0x0201 travels as 2, 1.
  move_unit_packet move = {3, 4, 0x0201};
  write_packet_move_unit(client, &move);
  EXPECT_EQ(raw(7), (bytes{0, 7, 4, 3, 4, 2, 1}));

  unit_combat_packet combat = {0x0101, 0x0202, 9, 0, 1};
  write_packet_unit_combat(client, &combat);
  EXPECT_EQ(raw(10), (bytes{0, 10, 34, 1, 1, 2, 2, 9, 0, 1}));

  nuke_tile_packet nuke = {12, 34};
  write_packet_nuke_tile(client, &nuke);
  EXPECT_EQ(raw(5), (bytes{0, 5, 39, 12, 34}));

  sabotage_list_packet sabotage = {0x0111, 0x0222, ""};
  // The improvements are a string with one digit for each building, and need a NUL behind the
  // last.
  memset(sabotage.improvements, '0', B_LAST);
  sabotage.improvements[B_LAST] = '\0';
  // The first and the last building mark both ends of the bit field. It starts with the count 68
  // and takes 9 bytes, lowest bit first: building 67 is 8 * 8 + 3, so bit 3 of the ninth byte,
  // 0x08.
  sabotage.improvements[0] = sabotage.improvements[67] = '1';
  write_packet_sabotage_list(client, &sabotage);
  EXPECT_EQ(raw(17), (bytes{0, 17, 78, 1, 0x11, 2, 0x22, 68, 1, 0, 0, 0, 0, 0, 0, 0, 0x08}));

  city_name_suggestion_packet name = {0x0065, "Rome"};
  write_packet_city_name_suggestion(client, &name);
  EXPECT_EQ(raw(10), (bytes{0, 10, 73, 0, 0x65, 'R', 'o', 'm', 'e', 0}));

  // The year uses four signed bytes here: -4000 is 0xfffff060.
  new_year_packet year = {-4000};
  write_packet_new_year(client, &year);
  EXPECT_EQ(raw(7), (bytes{0, 7, 6, 0xff, 0xff, 0xf0, 0x60}));

  spaceship_action_packet action = {SSHIP_ACT_PLACE_FUEL, 3};
  write_packet_spaceship_action(client, &action);
  EXPECT_EQ(raw(5), (bytes{0, 5, 65, 2, 3}));
}

// The sample unit: veteran, carried, cleaning fallout, with fuel.
const bytes UNIT_INFO_FIXED = {
  0x02, 0x03,  // id 515
  2,           // owner
  0x18,        // carried (bit 3) and veteran (bit 4)
  5, 6,        // x, y
  0, 101,      // home city
  4, 3, 10,    // type, moves left, hit points
  1, 1, 0, 1,  // shield, food and gold upkeep, unhappiness
};
// Kept apart from the fixed part because the activity byte goes between them, and its value
// depends on the peer: 16 for fallout, 1 when it is shown as pollution.
const bytes UNIT_INFO_AFTER_ACTIVITY = {
  2,          // activity count
  7, 8,       // goto destination
  0, 0x20,    // activity target
};
// These five bytes go in front of the fuel, so a reader that ignored the word would take the first
// of them for fuel.
const bytes UNIT_INFO_INVESTIGATION = {0, 0, 0, 0x01, 0x02};  // use, city, serial

TEST_F(WorldPackets, UnitInfoFieldsFollowTheWords)
{
  // The body is what follows the 3 header bytes; the loop puts length and type in front.
  struct unit_case {
    const char *caps;
    int fuel;
    bytes expected_body;
  };
  // Fuel is the last byte and is left out when it is 0, so the plain layout has 21 body bytes or
  // 22. With every word and fuel there are 27, which makes a packet of 30.
  const unit_case cases[] = {
    {"+1.11", 3, concat({UNIT_INFO_FIXED, {1}, UNIT_INFO_AFTER_ACTIVITY, {3}})},
    {"+1.11", 0, concat({UNIT_INFO_FIXED, {1}, UNIT_INFO_AFTER_ACTIVITY})},
    {"+1.11 " CAP_NUCLEAR_FALLOUT, 3,
     concat({UNIT_INFO_FIXED, {16}, UNIT_INFO_AFTER_ACTIVITY, {3}})},
    {"+1.11 " CAP_DIPLOMAT_INVESTIGATE_FIX, 0,
     concat({UNIT_INFO_FIXED, {1}, UNIT_INFO_AFTER_ACTIVITY, UNIT_INFO_INVESTIGATION})},
    {ALL_CAPS, 3,
     concat({UNIT_INFO_FIXED, {16}, UNIT_INFO_AFTER_ACTIVITY, UNIT_INFO_INVESTIGATION, {3}})},
  };
  for (const unit_case &c : cases) {
    SCOPED_TRACE(std::string(c.caps) + " fuel " + std::to_string(c.fuel));
    caps_set(c.caps);
    // A fresh sample for each case, so that no change carries over from the one before.
    unit_info_packet u = unit_info_sample();
    u.fuel = c.fuel;
    write_packet_unit_info(client, &u);
    // One byte is enough for the length, since the longest packet here has 30.
    bytes expected = concat({{0, static_cast<unsigned char>(c.expected_body.size() + 3), 3},
                             c.expected_body});
    EXPECT_EQ(raw(expected.size()), expected);
  }
}

TEST_F(WorldPackets, UnitInfoReadsBackUnderEveryWord)
{
  for (const char *caps : CAP_COMBOS) {
    // Both amounts matter: with 0 the byte is absent, and the reader has to fill in the 0 itself.
    for (int fuel : {0, 3}) {
      SCOPED_TRACE(std::string(caps) + " fuel " + std::to_string(fuel));
      caps_set(caps);
      unit_info_packet sent = unit_info_sample();
      sent.fuel = fuel;
      // The byte test covers the carried and veteran bits; this sets the four other flags as well.
      sent.select_it = sent.ai = sent.paradropped = sent.connecting = 1;
      write_packet_unit_info(client, &sent);
      auto *got = next<unit_info_packet>(PKT_UNIT_INFO);
      ASSERT_NE(got, nullptr);
      // From here on the sent record is turned into what the peer should see. It has already been
      // written, so the changes do not reach the wire.
      if (!capability_in_list(CAP_NUCLEAR_FALLOUT, caps)) {
        sent.activity = ACTIVITY_POLLUTION;  // shown as pollution; no map here
      }
      // Without the word the serial number does not travel and reads as 0. The other two
      // investigation fields are 0 in the sample anyway.
      if (!capability_in_list(CAP_DIPLOMAT_INVESTIGATE_FIX, caps)) {
        sent.serial_num = 0;
      }
      expect_unit_info_eq(*got, sent);
      free(got);
    }
  }
  EXPECT_TRUE(logs_take().empty());
}

TEST_F(WorldPackets, InvestigationRecordsReachOnlyPeersWithTheWord)
{
  unit_info_packet u = unit_info_sample();
  u.packet_use = UNIT_INFO_CITY_PRESENT;
  u.info_city_id = 0x0405;
  // The two other words are both present, which shows that neither of them lets the record
  // through.
  caps_set("+1.11 " CAP_NUCLEAR_FALLOUT " " CAP_PRODUCTION_CHANGE_FIX);
  // An ordinary unit record is sent to such a peer without the extra fields, but one with this use
  // is held back altogether: no bytes.
  EXPECT_EQ(held_bytes([&] { write_packet_unit_info(client, &u); }), 0);

  caps_set(ALL_CAPS);
  write_packet_unit_info(client, &u);
  auto *got = next<unit_info_packet>(PKT_UNIT_INFO);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->packet_use, UNIT_INFO_CITY_PRESENT);
  EXPECT_EQ(got->info_city_id, 0x0405);
  free(got);
}

TEST_F(WorldPackets, OldPeersPollutionOrderOnFalloutCleansTheFallout)
{
  // The size has to be in place before the tiles are allocated.
  map.xsize = 8;
  map.ysize = 4;
  map_allocate();
  // One tile with fallout alone, one with both and one with pollution alone: the three things an
  // older peer may have been looking at when it gave the order.
  tile_add_specials(5, 2, S_FALLOUT);
  tile_add_specials(6, 2, S_POLLUTION | S_FALLOUT);
  tile_add_specials(4, 2, S_POLLUTION);

  struct order_case {
    const char *caps;
    int x, y;
    int activity;  // as read
  };
  // The fourth case repeats the first tile with the fallout word: that peer can name fallout
  // itself, so its order is taken literally. Column 13 would wrap to 5 on this map of 8 columns
  // and find the fallout there, so an unchanged activity proves that it did not.
  const order_case cases[] = {
    {"+1.11", 5, 2, ACTIVITY_FALLOUT},
    {"+1.11", 6, 2, ACTIVITY_FALLOUT},  // shown both, meant the fallout
    {"+1.11", 4, 2, ACTIVITY_POLLUTION},
    {"+1.11 " CAP_NUCLEAR_FALLOUT, 5, 2, ACTIVITY_POLLUTION},
    // Coordinates off the map are never looked up, nor wrapped onto it.
    {"+1.11", 13, 2, ACTIVITY_POLLUTION},
    {"+1.11", 5, 200, ACTIVITY_POLLUTION},
  };
  for (const order_case &c : cases) {
    SCOPED_TRACE(std::string(c.caps) + " at " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    caps_set(c.caps);
    unit_info_packet order = unit_info_sample();
    order.x = c.x;
    order.y = c.y;
    // The order always asks for pollution. Whether it reads as fallout depends on the tile and on
    // the words.
    order.activity = ACTIVITY_POLLUTION;
    write_packet_unit_info(client, &order);
    auto *got = next<unit_info_packet>(PKT_UNIT_INFO);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->activity, c.activity);
    free(got);
  }

  // Without a map nothing is looked up either.
  map_set_defaults();
  // The same older peer as in the first case, now with the map gone. The order must come through
  // as it was sent.
  caps_set("+1.11");
  unit_info_packet order = unit_info_sample();
  order.activity = ACTIVITY_POLLUTION;
  write_packet_unit_info(client, &order);
  auto *got = next<unit_info_packet>(PKT_UNIT_INFO);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->activity, ACTIVITY_POLLUTION);
  free(got);
}

// The sample city, field by field; the production-change fields and the
// flag's bit 6 come only with the word.
const bytes CITY_INFO_HEAD = {
  0x01, 0x02, 3, 10, 20,          // id, owner, x, y
  'A', 'b', 0,                    // name
  5, 1, 2, 1, 1, 0, 0,            // size, happy, content, unhappy, specialists
  12, 0xfd,                       // food produced, surplus -3
  0, 7, 0xff, 0xff,               // shields produced, surplus -1
  0, 9, 0, 2,                     // trade, corruption
  0, 1, 0, 4, 0, 4,               // luxury, tax, science
  0, 30, 0, 25, 0, 0,             // food and shield stock, pollution
  37,                             // currently building
};
// Two years as signed two-byte values, 0xf448 for -3000 and 0xf47a for -2950, then the former
// target 12 and its 20 shields.
const bytes CITY_INFO_CHANGE = {0xf4, 0x48, 0xf4, 0x7a, 12, 0, 20};
// The 16 entries are two bytes each and always sent: the first is 70 and the other fifteen are
// 0x011c, or 284. With the valid byte and the empty name that makes 34 bytes.
const bytes CITY_INFO_WORKLIST = {
  1, 0, 0, 70,  // valid, no name, a unit type
  1, 0x1c, 1, 0x1c, 1, 0x1c, 1, 0x1c, 1, 0x1c, 1, 0x1c, 1, 0x1c, 1, 0x1c,
  1, 0x1c, 1, 0x1c, 1, 0x1c, 1, 0x1c, 1, 0x1c, 1, 0x1c, 1, 0x1c,
};
// The buildings are a count of 68 and 9 bytes of bits, here bits 7 and 21. A route is a two-byte
// city and one byte of value. Empty slots are skipped and no count is sent, so the routes have to
// come last.
const bytes CITY_INFO_TAIL = {
  1, 109, 81, 0,                            // the city map
  68, 0x80, 0, 0x20, 0, 0, 0, 0, 0, 0,      // Walls and the Palace
  15,                                       // options
  0, 201, 6, 0x01, 0x31, 9,                 // the routes of slots 1 and 3
};

TEST_F(WorldPackets, CityInfoBytesWithAndWithoutTheProductionChangeWord)
{
  city_info_packet c = city_info_sample();
  caps_set(ALL_CAPS);
  write_packet_city_info(client, &c);
  // The flag byte is 0x4a with the word and 0x0a without: bit 6, 0x40, tells whether the former
  // target was a unit.
  bytes body = concat({CITY_INFO_HEAD, CITY_INFO_CHANGE, CITY_INFO_WORKLIST, {0x4a},
                       CITY_INFO_TAIL});
  // Checks the expected bytes themselves before they are compared: 38 + 7 + 34 + 1 + 21 make 101,
  // and the header 3 more.
  ASSERT_EQ(body.size() + 3, 104u);
  EXPECT_EQ(raw(104), concat({{0, 104, 15}, body}));

  caps_set("+1.11 " CAP_NUCLEAR_FALLOUT " " CAP_DIPLOMAT_INVESTIGATE_FIX);
  write_packet_city_info(client, &c);
  // The seven change bytes drop out in the middle, so the packet shrinks from 104 to 97 and what
  // follows moves up.
  body = concat({CITY_INFO_HEAD, CITY_INFO_WORKLIST, {0x0a}, CITY_INFO_TAIL});
  EXPECT_EQ(raw(97), concat({{0, 97, 15}, body}));
}

TEST_F(WorldPackets, CityInfoReadsBackUnderEveryWord)
{
  for (const char *caps : CAP_COMBOS) {
    SCOPED_TRACE(caps);
    caps_set(caps);
    city_info_packet sent = city_info_sample();
    write_packet_city_info(client, &sent);
    auto *got = next<city_info_packet>(PKT_CITY_INFO);
    ASSERT_NE(got, nullptr);
    // As in the unit test, the sent record is adjusted after the write to become the expected one.
    if (!capability_in_list(CAP_PRODUCTION_CHANGE_FIX, caps)) {
      // The reader's defaults for what an old peer does not carry.
      sent.turn_last_built = sent.turn_changed_target = -4000;
      // The reader takes the present target as the former one, and the present stock as the
      // shields from before the change, as though production had never been switched.
      sent.changed_from_id = sent.currently_building;
      sent.before_change_shields = sent.shield_stock;
      sent.changed_from_is_unit = sent.is_building_unit;
    }
    expect_city_info_eq(*got, sent);
    // Slots 1 and 3 arrive in slots 0 and 1.
    EXPECT_EQ(got->trade[0], 201);
    EXPECT_EQ(got->trade_value[0], 6);
    EXPECT_EQ(got->trade[1], 305);
    EXPECT_EQ(got->trade_value[1], 9);
    // The slots behind the last route received must be cleared.
    EXPECT_EQ(got->trade[2], 0);
    EXPECT_EQ(got->trade_value[2], 0);
    EXPECT_EQ(got->trade[3], 0);
    EXPECT_EQ(got->trade_value[3], 0);
    free(got);
  }
  EXPECT_TRUE(logs_take().empty());
}

TEST_F(WorldPackets, CityInfoReadsAtMostFourRoutesAndNoPartialOne)
{
  caps_set(ALL_CAPS);
  city_info_packet c = city_info_sample();
  // Fills all four slots. The first has a value of 0, which checks that a route counts by its city
  // and not by what it yields.
  for (int i = 0; i < NUM_TRADEROUTES; i++) {
    c.trade[i] = 1000 + i;
    c.trade_value[i] = i;
  }
  write_packet_city_info(client, &c);
  bytes packet = raw(110);  // the sample with two more routes
  // A fifth route and a partial one behind it are left unread.
  packet.insert(packet.end(), {0x07, 0x77, 5, 0x08});
  // The length has to cover the added bytes, or they would be taken for the start of another
  // packet. 110 + 4 = 114 still fits the low byte, so the high one stays 0.
  packet[1] = static_cast<unsigned char>(packet.size());
  client_write(packet);
  auto *got = next<city_info_packet>(PKT_CITY_INFO);
  ASSERT_NE(got, nullptr);
  for (int i = 0; i < NUM_TRADEROUTES; i++) {
    EXPECT_EQ(got->trade[i], 1000 + i);
    EXPECT_EQ(got->trade_value[i], i);
  }
  free(got);
  // The 4 bytes over are the fifth route with 3 and the start of a sixth with 1. The record is
  // still delivered, and the log names the rest.
  EXPECT_EQ(logs_take(), std::vector<std::string>{
      "2: received long packet (type 15, len 114, rem 4) from 127.0.0.1"});
}

TEST_F(WorldPackets, PlayerInfoStaysWithinOnePacket)
{
  // 16 empty worklists and a 10-character capability list.
  player_info_packet p = player_info_sample();
  // Overwrites the one slot that is not empty in the sample with an empty one.
  p.worklists[5] = p.worklists[4];
  write_packet_player_info(client, &p);
  // The length needs both header bytes here: 1006 is 0x03ee.
  bytes got = raw(1006);
  EXPECT_EQ(got.size(), 1006u);
  EXPECT_EQ(bytes(got.begin(), got.begin() + 24),
            (bytes{0x03, 0xee, 11, 4, 'A', 'n', 'n', 0, 0, 2, 0x80, 0, 0, 0x11, 1, 17, 1,
                   0x01, 0x2c, 1, 0, 0, 0x03, 0xe8}));

  // Every text at its full room, and texts that fill their arrays without a
  // NUL: the largest packet, cut to the arrays.
  for (bool terminated : {true, false}) {
    // The first pass leaves room for a NUL in each text, the second fills the arrays to the last
    // byte. Both must give the same length, so the writer has to stop at the array's end and send
    // a NUL of its own.
    p = player_info_sample();
    int last = terminated ? 1 : 0;
    memset(p.name, 'n', sizeof(p.name) - last);
    memset(p.addr, 'a', sizeof(p.addr) - last);
    memset(p.capability, 'c', sizeof(p.capability) - last);
    for (worklist &wl : p.worklists) {
      // Replaces the whole worklist first, so the name is then written over a list whose entries
      // are set.
      wl = worklist_named("", 68);
      memset(wl.name, 'w', sizeof(wl.name) - last);
    }
    if (terminated) {
      p.name[sizeof(p.name) - 1] = p.addr[sizeof(p.addr) - 1] = '\0';
      p.capability[sizeof(p.capability) - 1] = '\0';
    }
    memset(p.inventions, '1', A_LAST);
    p.inventions[A_LAST] = '\0';
    write_packet_player_info(client, &p);
    EXPECT_EQ(raw(PLAYER_INFO_MAX_LEN).size(), static_cast<size_t>(PLAYER_INFO_MAX_LEN));
  }
  // Ties the longest player record to the packet limit: if an array in it grows, this fails before
  // such a record can be too long to send.
  EXPECT_LE(PLAYER_INFO_MAX_LEN, MAX_LEN_PACKET);
}

TEST_F(WorldPackets, PlayerInfoReadsBackWithOnlyKnownAdvancesSet)
{
  player_info_packet sent = player_info_sample();
  // The sender writes tech states as digits: only 1 (known) sets a bit.
  sent.inventions[1] = '2';
  sent.inventions[2] = '3';
  write_packet_player_info(client, &sent);
  auto *got = next<player_info_packet>(PKT_PLAYER_INFO);
  ASSERT_NE(got, nullptr);
  // A bit can only say known or not, so the digits 2 and 3 come back as 0.
  sent.inventions[1] = sent.inventions[2] = '0';
  expect_player_info_eq(*got, sent);
  free(got);

  // The largest record reads back whole.
  sent = player_info_sample();
  memset(sent.capability, 'c', sizeof(sent.capability) - 1);
  sent.capability[sizeof(sent.capability) - 1] = '\0';
  // Worklist names of 31 characters and a full capability text, to check the contents at this size
  // and not just the length as above.
  for (worklist &wl : sent.worklists) {
    wl = worklist_named("0123456789012345678901234567890", 70);
  }
  write_packet_player_info(client, &sent);
  got = next<player_info_packet>(PKT_PLAYER_INFO);
  ASSERT_NE(got, nullptr);
  expect_player_info_eq(*got, sent);
  free(got);
  EXPECT_TRUE(logs_take().empty());
}

TEST_F(WorldPackets, GameInfoCarriesTheClimateSumsToAnOldPeer)
{
  game_info_packet g = game_info_sample();
  const bytes head = {
    0, 50, 0, 0, 0, 3, 2, 0, 0, 0, 3, 0, 60,  // gold, tech, techlevel, skill, timeout
    0, 0, 0x07, 0xd0, 0xff, 0xff, 0xf0, 0x60,  // end year 2000, year -4000
    1, 14, 5, 4,                               // players: min, max, count, receiver
  };
  // With the fallout word the climate part has four separate four-byte values, 10, 20, 3 and 4,
  // where a peer without it gets two sums.
  caps_set("+1.11 " CAP_NUCLEAR_FALLOUT);
  write_packet_game_info(client, &g);
  bytes with = raw(393);
  ASSERT_EQ(with.size(), 393u);
  EXPECT_EQ(bytes(with.begin(), with.begin() + 3), (bytes{0x01, 0x89, 12}));
  EXPECT_EQ(bytes(with.begin() + 3, with.begin() + 28), head);
  EXPECT_EQ(bytes(with.begin() + 28, with.begin() + 49),
            (bytes{0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0}));
  // The advances start at offset 49 with one byte each. 200 of them lead to 249, where the wonders
  // start with two bytes each, so wonder 24 is at 249 + 48.
  EXPECT_EQ(with[49 + 32], 32);                               // advance 32
  EXPECT_EQ(bytes(with.begin() + 249 + 48, with.begin() + 249 + 50),
            (bytes{0x04, 0x00}));                             // wonder 24: city 1024
  EXPECT_EQ(bytes(with.end() - 8, with.end()),
            (bytes{12, 10, 1, 1, 0xff, 0xff, 0xff, 0xfb}));   // ... seconds left -5

  caps_set("+1.11");
  write_packet_game_info(client, &g);
  bytes without = raw(385);
  ASSERT_EQ(without.size(), 385u);
  // 10 + 3 = 13 for the warming and 20 + 4 = 24 for the heating. Two four-byte fields fewer make
  // the packet 8 bytes shorter, 385 instead of 393.
  EXPECT_EQ(bytes(without.begin() + 28, without.begin() + 41),
            (bytes{0, 0, 0, 13, 0, 0, 0, 24, 0, 0, 0, 0, 0}));
  // Behind the climate part the two packets must agree byte for byte, only 8 bytes apart.
  EXPECT_EQ(bytes(without.begin() + 41, without.end()), bytes(with.begin() + 49, with.end()));
}

TEST_F(WorldPackets, GameInfoReadsBackUnderEitherWord)
{
  for (const char *caps : {"+1.11", "+1.11 " CAP_NUCLEAR_FALLOUT}) {
    SCOPED_TRACE(caps);
    caps_set(caps);
    game_info_packet sent = game_info_sample();
    write_packet_game_info(client, &sent);
    auto *got = next<game_info_packet>(PKT_GAME_INFO);
    ASSERT_NE(got, nullptr);
    // The older peer cannot split the sums again. Both are formed before the winter and cooling
    // values are cleared, or the expected record would lose them.
    if (strcmp(caps, "+1.11") == 0) {
      sent.globalwarming += sent.nuclearwinter;
      sent.heating += sent.cooling;
      sent.nuclearwinter = sent.cooling = 0;
    }
    expect_game_info_eq(*got, sent);
    free(got);
  }
  EXPECT_TRUE(logs_take().empty());
}

TEST_F(WorldPackets, SpaceshipRatesTravelToFourDecimalsAndPopulationInThousands)
{
  spaceship_info_packet s = spaceship_info_sample();
  write_packet_spaceship_info(client, &s);
  // Rates are sent as whole numbers of ten-thousandths in four bytes: 1.0 is 10000 or 0x2710, and
  // 15.6 is 156000 or 0x026160. The structurals are a count of 32 and four bytes of bits, so 0 to
  // 9 give 0xff, 0x03.
  EXPECT_EQ(raw(41), (bytes{0, 41, 64,
                            1, 2, 10, 4, 3, 2, 2, 1, 1, 1,  // owner, state, counts
                            0x07, 0xc6,                     // launched 1990
                            12,                             // 12500 in thousands
                            0, 0, 0x14, 0x50,               // mass 5200
                            0, 0, 0x27, 0x10, 0, 0, 0x27, 0x10,  // support, energy 1.0
                            0, 0, 0x22, 0x3d,               // success 0.87654: 8765
                            0, 0x02, 0x61, 0x60,            // travel 15.6 years
                            32, 0xff, 0x03, 0, 0}));        // structurals 0 to 9

  // A year before zero checks that the two-byte launch year is read as signed.
  s.launch_year = -200;
  write_packet_spaceship_info(client, &s);
  auto *got = next<spaceship_info_packet>(PKT_SPACESHIP_INFO);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->launch_year, -200);
  // 12500 was sent as 12 thousands, so the last 500 are lost on the way.
  EXPECT_EQ(got->population, 12000);
  // The fifth decimal of 0.87654 does not travel. The comparison allows for rounding, because the
  // reader has to turn the whole number back into a float.
  EXPECT_FLOAT_EQ(got->success_rate, 0.8765f);
  EXPECT_FLOAT_EQ(got->support_rate, 1.0f);
  EXPECT_FLOAT_EQ(got->travel_time, 15.6f);
  EXPECT_EQ(got->mass, 5200);
  EXPECT_EQ(got->habitation, 1);
  EXPECT_EQ(got->solar_panels, 1);
  EXPECT_STREQ(got->structure, s.structure);
  free(got);
}

TEST_F(WorldPackets, ShortUnitAndCityRecordsAreHandedOnWithZeros)
{
  // A unit order cut after its position, and a city cut after its name.
  client_write({0, 8, 3, 0x01, 0x02, 1, 0, 9});
  // The packet has id, owner, flags and x, and ends there. The fields from y on must read as 0 and
  // not as leftover memory.
  auto *unit = next<unit_info_packet>(PKT_UNIT_INFO);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->id, 0x0102);
  EXPECT_EQ(unit->x, 9);
  EXPECT_EQ(unit->y, 0);
  EXPECT_EQ(unit->fuel, 0);
  EXPECT_EQ(unit->activity_target, 0);
  free(unit);
  client_write({0, 10, 15, 0, 7, 1, 2, 3, 'X', 0});
  // The name is complete with its NUL, and the cut comes before the size, so the long remainder of
  // the record, routes included, has to be zero.
  auto *city = next<city_info_packet>(PKT_CITY_INFO);
  ASSERT_NE(city, nullptr);
  EXPECT_STREQ(city->name, "X");
  EXPECT_EQ(city->size, 0);
  EXPECT_EQ(city->trade[0], 0);
  free(city);
  // A single line for each short packet, however many fields were missing from it.
  EXPECT_EQ(logs_take(), (std::vector<std::string>{
      "1: received short packet (type 3, len 8) from 127.0.0.1",
      "1: received short packet (type 15, len 10) from 127.0.0.1"}));
}

}  // namespace
