// The rules packets: their exact bytes, the trailing help texts, the fields
// that only some records or peers carry, and what the readers make of
// counts and ids that do not fit, between two connection records on a
// loopback pair that share the capability words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "capability.h"
#include "government.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_ruleset.h"
#include "tech.h"
#include "unittype.h"
#include "wire_fixture.h"

namespace {

using bytes = std::vector<unsigned char>;

// Fixture for the rules packets. A test writes through the client record, then either compares the
// raw bytes that arrive or lets next() decode them at the server end. A decoded record belongs to
// the test: records with help texts or lists go to packet_record_free() with their type, flat ones
// to plain free().
class RulesetPackets : public WireTest {
protected:
  // The next record the server end decodes; null when the decoder dropped
  // the packet or nothing came.
  template <typename Record>
  Record *next(int expected_type)
  {
    // Decoding is tried before reading, because an earlier read may have left a whole packet in
    // the buffer. The socket is read only when the decoder neither returned a record nor used up
    // bytes.
    for (;;) {
      int before = server->buffer.ndata;
      int type = -1;
      void *record = connection_next_packet(server, &type);
      if (record) {
        // An EXPECT, since the ASSERT macros need a function that returns void. A wrong type is
        // reported, yet the record is still cast and returned.
        EXPECT_EQ(type, expected_type);
        return static_cast<Record *>(record);
      }
      // A shrunken buffer without a record means the decoder consumed a packet and refused it.
      // Without this check the loop would read on and could hand back a later packet in place of
      // the dropped one.
      if (server->buffer.ndata != before) {
        return nullptr;
      }
      if (server_read() <= 0) {
        return nullptr;
      }
    }
  }

  // Takes the whole log to search it, so lines that do not match are gone too. A second call
  // cannot find them, and a later check for an empty log sees only what came after.
  bool logged(const std::string &part)
  {
    for (const std::string &line : logs_take()) {
      if (line.find(part) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
};

// The record points at the caller's text, so the buffer has to outlive each write of it. A null
// pointer stands for no help text.
ruleset_tech_packet tech_sample(char *helptext)
{
  ruleset_tech_packet t = {87, 3, 4, 5, "Writing", helptext};
  return t;
}

TEST_F(RulesetPackets, HelpTextIsTheRestOfThePacketOrNothing)
{
  ruleset_tech_packet t = tech_sample(nullptr);
  // 18 bytes are 3 of header, 3 one-byte ids, 4 of flags and 8 for "Writing" with its NUL. An
  // absent help text adds nothing, not even an empty string.
  write_packet_ruleset_tech(client, &t);
  EXPECT_EQ(raw(18), (bytes{0, 18, 60, 87, 3, 4, 0, 0, 0, 5, 'W', 'r', 'i', 't', 'i', 'n', 'g',
                            0}));
  // Written again because raw() has taken the first copy off the wire. The reader must turn the
  // missing tail into a null pointer, not into an empty text.
  write_packet_ruleset_tech(client, &t);
  auto *got = next<ruleset_tech_packet>(PKT_RULESET_TECH);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->helptext, nullptr);
  EXPECT_EQ(got->flags, 5);
  packet_record_free(PKT_RULESET_TECH, got);

  std::string help(100, 'h');
  t = tech_sample(help.data());
  write_packet_ruleset_tech(client, &t);
  got = next<ruleset_tech_packet>(PKT_RULESET_TECH);
  ASSERT_NE(got, nullptr);
  // Comparing with a std::string compares the characters, not the pointers.
  EXPECT_EQ(got->helptext, help);
  packet_record_free(PKT_RULESET_TECH, got);
  EXPECT_TRUE(logs_take().empty());
}

TEST_F(RulesetPackets, AnOverlongHelpTextIsCutWholeCharactersSoThePacketFits)
{
  // One UTF-8 character to repeat, and the length of the packet once the text has been cut to
  // whole characters.
  struct cut_case {
    std::string character;
    int packet_len;
  };
  // 3 header bytes, 7 fixed ones and the name "A" leave 4084 bytes: text
  // and its NUL. A first packet this long would mark an old-order peer.
  server->first_packet_pending = 0;
  // Of the 4084 bytes, 4083 can hold text. One-byte and three-byte characters fill them exactly (3
  // * 1361 = 4083), two-byte ones stop at 4082 and four-byte ones at 4080, hence 4096, 4096, 4095
  // and 4093.
  for (const cut_case &c : {cut_case{"a", 4096}, cut_case{"\xc3\xa9", 4095},
                            cut_case{"\xe2\x82\xac", 4096}, cut_case{"\xf0\x9f\x8c\x8d", 4093}}) {
    SCOPED_TRACE(c.packet_len);
    std::string help;
    // 5000 bytes are more than a packet can take, and adding whole characters keeps the source
    // valid, so a broken one at the end could only come from the cut.
    while (help.size() < 5000) {
      help += c.character;
    }
    ruleset_tech_packet t = {1, 0, 0, 0, "A", help.data()};
    // The packet measured here does not reach the server end, so it is written once more below for
    // the reader.
    EXPECT_EQ(held_bytes([&] { write_packet_ruleset_tech(client, &t); }), c.packet_len);
    write_packet_ruleset_tech(client, &t);
    auto *got = next<ruleset_tech_packet>(PKT_RULESET_TECH);
    ASSERT_NE(got, nullptr);
    size_t kept = strlen(got->helptext);
    // Takes the header, the fixed bytes, "A" with its NUL and the text's own NUL off the length:
    // 4095 - 13 = 4082 for the two-byte character.
    EXPECT_EQ(kept, static_cast<size_t>(c.packet_len - 3 - 7 - 2 - 1));
    // A remainder would mean that a character was split in the middle.
    EXPECT_EQ(kept % c.character.size(), 0u);
    EXPECT_EQ(help.compare(0, kept, got->helptext), 0);
    packet_record_free(PKT_RULESET_TECH, got);
  }
  EXPECT_TRUE(logs_take().empty());
}

// Each layout field by field, to a peer with every word: widths, order,
// signedness and where the texts end.
TEST_F(RulesetPackets, EveryLayoutHasItsExactBytes)
{
  // Set before the first write: the terrain control layout depends on these words, and the game
  // packet is not sent at all without its own.
  caps_set("+1.11 " CAP_LAND_CHANNEL_REQUIREMENT " " CAP_NUCLEAR_FALLOUT " " CAP_GAME_RULESET);
  char help_h[] = "H";

  // 0x0102 shows a two-byte field, -1 must come out as 0xff, and the paratroopers flag appears as
  // 0, 0x20, 0, 0, which is bit 21 of a four-byte word. The three paratroopers values follow the
  // texts, the first as two bytes.
  ruleset_unit_packet unit = {9, 1, 0x0102, 3, 4, 6, 7, 2, 0, 10, 1, -1, 0, 1 << F_PARATROOPERS,
                              1 << 1, 1, 2, 3, 4, "P", "u", "", 0x0105, 3, 2, help_h};
  // In memory a list runs up to its end value, on the wire a count goes ahead and the end value
  // stays behind: {0, 7, T_NO_RESULT} becomes 2, 0, 7. The special list ends with 0 and has
  // two-byte entries; the building lists end with B_LAST. The null list is sent as a count of 0.
  int terr[] = {0, 7, T_NO_RESULT};
  int spec[] = {0x40, 0};
  int dupl[] = {3, B_LAST};
  // One real effect and the entry that ends the array. The effect takes 12 bytes, with -5 as 0xff,
  // 0xfb and the last field as 0x12, 0x34.
  impr_effect_entry effects[2] = {{3, 1, -5, 4, 5, 6, 7, 8, 9, 0x1234}, {}};
  effects[1].type = EFT_LAST;
  ruleset_building_packet building = {20, 5, B_LAST, terr, spec, 2, dupl, nullptr, 200, 1,
                                      600, 3, 50, effects, 1, "Ha", nullptr};
  char help_t[] = "t";
  // The numbers rise in wire order, so two swapped fields would show. The empty strings check that
  // an absent graphic still sends its NUL and keeps the later texts in place.
  ruleset_terrain_packet terrain = {4,  "T", 1,  2,  3,  4,  5,  "a", 6,   7,  8,
                                    "b", 9,  10, 11, 12, 13, 14, 15, 16,  17, 18,
                                    19,  20, 21, "g", "", {{"x", ""}, {"", "y"}}, help_t};
  ruleset_terrain_control_packet control = {};
  // Pointers in wire order let one loop number the fields 1 to 8. The count in the loop has to
  // match this array.
  int *control_bytes[] = {&control.river_style, &control.may_road, &control.may_irrigate,
                          &control.may_mine, &control.may_transform,
                          &control.ocean_reclaim_requirement, &control.land_channel_requirement,
                          &control.river_move_mode};
  for (int i = 0; i < 8; i++) {
    *control_bytes[i] = i + 1;
  }
  // The two-byte fields get 0x100 to 0x10d: a high byte of 1 and a low byte that counts up, so a
  // narrow field, swapped bytes or a wrong order would each change the result.
  int *control_words[] = {&control.river_defense_bonus, &control.river_trade_incr,
                          &control.fortress_defense_bonus,
                          &control.road_superhighway_trade_bonus, &control.rail_food_bonus,
                          &control.rail_shield_bonus, &control.rail_trade_bonus,
                          &control.farmland_supermarket_food_bonus,
                          &control.pollution_food_penalty, &control.pollution_shield_penalty,
                          &control.pollution_trade_penalty, &control.fallout_food_penalty,
                          &control.fallout_shield_penalty, &control.fallout_trade_penalty};
  for (int i = 0; i < 14; i++) {
    *control_words[i] = 0x100 + i;
  }
  char help_r[] = "R";
  control.river_help_text = help_r;
  // Each leader is a name followed by one byte for the sex, and the city style comes behind the
  // last leader.
  ruleset_nation_packet nation = {12, "N", "Ns", "f", "", 2, {{"L1", 1}, {"L2", 0}}, 3};
  // The value for all nations travels as the ordinary byte 200 in the nation's place.
  ruleset_ruler_title_packet title = {3, 2, RULER_TITLE_ALL_NATIONS, "K", "Q"};
  ruleset_game_packet game_values = {1, 2, 3, 4, 5, 6, 7, 0};

  // The writers capture the records above by reference, so those must stay alive and unchanged
  // until the loop below has run.
  struct layout_case {
    const char *name;
    std::function<void()> write;
    bytes expected;
  };
  bytes control_expected = {0, 41, 68, 1, 2, 3, 4, 5, 6, 7, 8};
  // Builds the same 0x100 + i values by hand, high byte first. The total is 3 + 8 + 28 bytes and
  // "R" with its NUL: 41.
  for (int i = 0; i < 14; i++) {
    control_expected.push_back(1);
    control_expected.push_back(static_cast<unsigned char>(i));
  }
  control_expected.push_back('R');
  control_expected.push_back(0);
  const layout_case cases[] = {
    {"unit", [&] { write_packet_ruleset_unit(client, &unit); },
     {0, 40, 61, 9, 1, 1, 2, 3, 4, 6, 7, 2, 0, 10, 1, 0xff, 0, 0, 0x20, 0, 0, 0, 0, 0, 2,
      1, 2, 3, 4, 'P', 0, 'u', 0, 0, 1, 5, 3, 2, 'H', 0}},
    {"building", [&] { write_packet_ruleset_building(client, &building); },
     {0, 39, 62, 20, 5, 68, 2, 0, 7, 1, 0, 0x40, 2, 1, 3, 0, 200, 1, 2, 0x58, 3, 50,
      1, 3, 1, 0xff, 0xfb, 4, 5, 6, 7, 8, 9, 0x12, 0x34, 1, 'H', 'a', 0}},
    {"terrain", [&] { write_packet_ruleset_terrain(client, &terrain); },
     {0, 42, 67, 4, 'T', 0, 1, 2, 3, 4, 5, 'a', 0, 6, 7, 8, 'b', 0, 9, 10, 11, 12, 13,
      14, 15, 16, 17, 18, 19, 20, 21, 'g', 0, 0, 'x', 0, 0, 0, 'y', 0, 't', 0}},
    {"terrain control", [&] { write_packet_ruleset_terrain_control(client, &control); },
     control_expected},
    {"nation", [&] { write_packet_ruleset_nation(client, &nation); },
     {0, 22, 74, 12, 'N', 0, 'N', 's', 0, 'f', 0, 0, 2, 'L', '1', 0, 1, 'L', '2', 0, 0, 3}},
    {"ruler title", [&] { write_packet_ruleset_ruler_title(client, &title); },
     {0, 10, 70, 3, 2, 200, 'K', 0, 'Q', 0}},
    {"game", [&] { write_packet_ruleset_game(client, &game_values); },
     {0, 11, 80, 1, 2, 3, 4, 5, 6, 7, 0}},
  };
  for (const layout_case &c : cases) {
    SCOPED_TRACE(c.name);
    c.write();
    // Reading just the expected size still catches a longer packet, because the length in its
    // first two bytes would differ.
    EXPECT_EQ(raw(c.expected.size()), c.expected);
  }
}

TEST_F(RulesetPackets, ParatroopersFieldsTravelOnlyWithTheFlag)
{
  // The paratroopers values are set although the flag is not, so the zeros read back further down
  // show that they never travelled.
  ruleset_unit_packet u = {};
  u.id = 9;
  u.obsoleted_by = -1;
  u.paratroopers_range = 10;
  u.paratroopers_mr_req = 3;
  u.paratroopers_mr_sub = 2;
  strcpy(u.name, "Para");
  // 26 fixed bytes, three texts.
  EXPECT_EQ(held_bytes([&] { write_packet_ruleset_unit(client, &u); }), 3 + 26 + 5 + 1 + 1);
  write_packet_ruleset_unit(client, &u);
  auto *got = next<ruleset_unit_packet>(PKT_RULESET_UNIT);
  ASSERT_NE(got, nullptr);
  // Sent as the single byte 0xff, which the reader has to widen as a signed value to get -1 and
  // not 255.
  EXPECT_EQ(got->obsoleted_by, -1);
  EXPECT_EQ(got->paratroopers_range, 0);
  EXPECT_EQ(got->paratroopers_mr_req, 0);
  EXPECT_EQ(got->paratroopers_mr_sub, 0);
  packet_record_free(PKT_RULESET_UNIT, got);

  // The flag adds 4 bytes: two for the range and one each for the other values. "Para" and the two
  // empty graphics take 7, and "Drops." with its NUL another 7, so the packet has 47.
  u.flags = 1 << F_PARATROOPERS;
  char help[] = "Drops.";
  u.helptext = help;
  EXPECT_EQ(held_bytes([&] { write_packet_ruleset_unit(client, &u); }),
            3 + 26 + 7 + 4 + 7);
  write_packet_ruleset_unit(client, &u);
  got = next<ruleset_unit_packet>(PKT_RULESET_UNIT);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->paratroopers_range, 10);
  EXPECT_EQ(got->paratroopers_mr_req, 3);
  EXPECT_EQ(got->paratroopers_mr_sub, 2);
  EXPECT_STREQ(got->helptext, "Drops.");
  packet_record_free(PKT_RULESET_UNIT, got);
}

TEST_F(RulesetPackets, BuildingListsAndEffectsReadBackEnded)
{
  // The lists differ in length and in end value, and 0x1234 does not fit one byte, so a list read
  // with another's width or end would not compare equal.
  int terr[] = {0, 7, T_NO_RESULT};
  int spec[] = {0x40, 0x1234, 0};
  int dupl[] = {B_LAST};
  impr_effect_entry effects[3] = {};
  effects[0] = {3, 1, -5, 4, 5, 6, 7, 8, 9, 0x1234};
  // An amount of 300 needs both bytes, as -5 in the first effect needs the sign.
  effects[1] = {12, 2, 300, 0, 0, 0, 0, 0, 0, 0};
  effects[2].type = EFT_LAST;
  ruleset_building_packet b = {};
  b.id = 20;
  b.terr_gate = terr;
  b.spec_gate = spec;
  b.equiv_dupl = dupl;  // equiv_repl stays null: sent empty as well
  b.effect = effects;
  b.build_cost = 600;
  strcpy(b.name, "Harbour");
  write_packet_ruleset_building(client, &b);
  auto *got = next<ruleset_building_packet>(PKT_RULESET_BUILDING);
  ASSERT_NE(got, nullptr);
  // The third element is compared as well: the end value is not on the wire, so the reader must
  // have put it back behind the two entries.
  EXPECT_EQ((std::vector<int>(got->terr_gate, got->terr_gate + 3)),
            (std::vector<int>{0, 7, T_NO_RESULT}));
  EXPECT_EQ((std::vector<int>(got->spec_gate, got->spec_gate + 3)),
            (std::vector<int>{0x40, 0x1234, 0}));
  EXPECT_EQ(got->equiv_dupl[0], B_LAST);
  // A null list comes back as a list holding just its end value, so code that walks the record
  // needs no null check for it.
  EXPECT_EQ(got->equiv_repl[0], B_LAST);
  EXPECT_EQ(got->build_cost, 600);
  EXPECT_EQ(got->effect[0].amount, -5);
  EXPECT_EQ(got->effect[0].aff_terr, 9);
  EXPECT_EQ(got->effect[0].aff_spec, 0x1234);
  EXPECT_EQ(got->effect[1].type, 12);
  EXPECT_EQ(got->effect[1].amount, 300);
  EXPECT_EQ(got->effect[2].type, EFT_LAST);
  EXPECT_STREQ(got->name, "Harbour");
  EXPECT_EQ(got->helptext, nullptr);
  packet_record_free(PKT_RULESET_BUILDING, got);
}

TEST_F(RulesetPackets, AnEffectCountBeyondThePacketYieldsZeroedEffects)
{
  // Put together by hand, because the record writer counts the effects itself and could not
  // announce more than it sends.
  packet_writer pw;
  packet_writer_start(&pw, PKT_RULESET_BUILDING);
  for (int i = 0; i < 3; i++) {
    packet_writer_uint8(&pw, 1);  // id, advance and building required
  }
  // The four list counts, all zero, in wire order: terrain, specials, then the equivalence range,
  // duplicates and replacements.
  for (int list = 0; list < 4; list++) {
    if (list == 2) {
      packet_writer_uint8(&pw, 0);  // equiv_range
    }
    packet_writer_uint8(&pw, 0);
  }
  for (int i = 0; i < 6; i++) {
    packet_writer_uint8(&pw, 0);  // obsolete_by .. sabotage
  }
  // 40 effects would need 480 bytes at 12 each, but a single byte follows. That byte, 3, must not
  // show up as the type of the first effect.
  packet_writer_uint8(&pw, 40);  // effects that never come
  packet_writer_uint8(&pw, 3);
  packet_writer_send(&pw, client);
  auto *got = next<ruleset_building_packet>(PKT_RULESET_BUILDING);
  ASSERT_NE(got, nullptr);
  for (int i = 0; i < 40; i++) {
    EXPECT_EQ(got->effect[i].type, 0) << i;
  }
  // The announced count still sizes the array, so the end entry sits at index 40, behind 40 zeroed
  // ones.
  EXPECT_EQ(got->effect[40].type, EFT_LAST);
  EXPECT_EQ(got->helptext, nullptr);
  packet_record_free(PKT_RULESET_BUILDING, got);
}

TEST_F(RulesetPackets, PartisanListEndsWithItsFirstEndValue)
{
  ruleset_control_packet c = {};
  c.aqueduct_size = 8;
  c.city_style_count = 4;
  // Unused slots must hold A_LAST, since 0 would count as an advance and the list would not end.
  for (int &req : c.partisan_req) {
    req = A_LAST;
  }
  c.partisan_req[0] = 5;
  c.partisan_req[1] = 7;
  write_packet_ruleset_control(client, &c);
  // 16 fixed bytes, then 5, 7 and one 200. The other seven end values are not sent, which gives 3
  // + 16 + 3 = 22.
  bytes expected = {0, 22, 71, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5, 7, 200};
  EXPECT_EQ(raw(22), expected);

  write_packet_ruleset_control(client, &c);
  auto *got = next<ruleset_control_packet>(PKT_RULESET_CONTROL);
  ASSERT_NE(got, nullptr);
  // The reader fills the slots behind the end value with 200 again, so all ten are defined.
  EXPECT_EQ((std::vector<int>(got->partisan_req, got->partisan_req + 10)),
            (std::vector<int>{5, 7, 200, 200, 200, 200, 200, 200, 200, 200}));
  free(got);

  // With all ten slots in use there is no end value to send, and the reader has to stop by the
  // count of slots: 3 + 16 + 10 = 29 bytes.
  for (int i = 0; i < 10; i++) {
    c.partisan_req[i] = 10 + i;
  }
  EXPECT_EQ(held_bytes([&] { write_packet_ruleset_control(client, &c); }), 3 + 16 + 10);
  write_packet_ruleset_control(client, &c);
  got = next<ruleset_control_packet>(PKT_RULESET_CONTROL);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->partisan_req[9], 19);
  free(got);
  EXPECT_TRUE(logs_take().empty());
}

TEST_F(RulesetPackets, TerrainControlAndGameValuesFollowTheWords)
{
  // Non-zero values in the fields that depend on a word, so a field left out can be told from one
  // sent. 0x1ff also needs both of its bytes.
  ruleset_terrain_control_packet t = {};
  t.ocean_reclaim_requirement = 30;
  t.land_channel_requirement = 40;
  t.river_move_mode = 2;
  t.pollution_trade_penalty = 50;
  t.fallout_food_penalty = 50;
  t.fallout_trade_penalty = 0x1ff;
  char help[] = "Rivers.";
  t.river_help_text = help;
  ruleset_game_packet g = {1, 1, 0, 2, 5, 1, 1, 0};

  struct words_case {
    const char *caps;
    int control_len;
    int game_len;
  };
  const char *const all = "+1.11 " CAP_LAND_CHANNEL_REQUIREMENT " " CAP_NUCLEAR_FALLOUT
                          " " CAP_GAME_RULESET;
  // The full control packet has 36 fixed bytes. Without the channel and fallout words it loses one
  // byte for the land channel and six for the three fallout penalties, leaving 29. The game packet
  // is not sent without its word, and it loses its last byte, 10 instead of 11, without the
  // fallout one.
  const words_case cases[] = {
    {"+1.11", 3 + 29 + 8, 0},
    {all, 3 + 36 + 8, 11},
    {"+1.11 " CAP_GAME_RULESET, 3 + 29 + 8, 10},
  };
  for (const words_case &c : cases) {
    SCOPED_TRACE(c.caps);
    caps_set(c.caps);
    EXPECT_EQ(held_bytes([&] { write_packet_ruleset_terrain_control(client, &t); }),
              c.control_len);
    EXPECT_EQ(held_bytes([&] { write_packet_ruleset_game(client, &g); }), c.game_len);

    bool full = c.control_len == 3 + 36 + 8;
    write_packet_ruleset_terrain_control(client, &t);
    auto *control = next<ruleset_terrain_control_packet>(PKT_RULESET_TERRAIN_CONTROL);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->ocean_reclaim_requirement, 30);
    // What the peer does not carry reads as 0, while the fields behind it keep their values, so
    // both ends must leave out the same bytes.
    EXPECT_EQ(control->land_channel_requirement, full ? 40 : 0);
    EXPECT_EQ(control->river_move_mode, 2);
    EXPECT_EQ(control->pollution_trade_penalty, 50);
    EXPECT_EQ(control->fallout_food_penalty, full ? 50 : 0);
    EXPECT_EQ(control->fallout_trade_penalty, full ? 0x1ff : 0);
    EXPECT_STREQ(control->river_help_text, "Rivers.");
    packet_record_free(PKT_RULESET_TERRAIN_CONTROL, control);

    // Without the game word nothing was written, so there is no record to wait for.
    if (c.game_len > 0) {
      write_packet_ruleset_game(client, &g);
      auto *game_values = next<ruleset_game_packet>(PKT_RULESET_GAME);
      ASSERT_NE(game_values, nullptr);
      EXPECT_EQ(game_values->min_dist_bw_cities, 2);
      EXPECT_EQ(game_values->init_vis_radius_sq, 5);
      // The record sent has 0 here. A peer without the fallout word gets no such byte, and the
      // reader then supplies 1.
      EXPECT_EQ(game_values->nuke_contamination, full ? 0 : 1);
      free(game_values);
    }
  }
  EXPECT_TRUE(logs_take().empty());
}

TEST_F(RulesetPackets, GovernmentTerrainCityAndTitleKeepTheirFields)
{
  // The 37 one-byte fields numbered in their wire order.
  ruleset_government_packet g = {};
  int *in_order[] = {
    &g.id, &g.tech_req, &g.max_single_rate, &g.civil_war_chance, &g.martial_law_max,
    &g.martial_law_per, &g.empire_size_mod, &g.empire_size_inc, &g.rapture_size,
    &g.unit_unhappy_factor, &g.unit_shield_factor, &g.unit_food_factor, &g.unit_gold_factor,
    &g.unit_free_unhappy, &g.unit_free_shield, &g.unit_free_food, &g.unit_free_gold,
    &g.production_trade_penalty, &g.production_shield_penalty, &g.production_food_penalty,
    &g.celeb_production_trade_penalty, &g.celeb_production_shield_penalty,
    &g.celeb_production_food_penalty, &g.production_trade_bonus, &g.production_shield_bonus,
    &g.production_food_bonus, &g.celeb_production_trade_bonus,
    &g.celeb_production_shield_bonus, &g.celeb_production_food_bonus, &g.corruption_level,
    &g.corruption_modifier, &g.corruption_fixed_distance, &g.corruption_distance_factor,
    &g.corruption_extra_distance, &g.flags, &g.hints, &g.num_ruler_titles,
  };
  bytes expected = {0, 3 + 37 + 3 + 2, 69};  // no help text
  // Each field gets its position plus one, so a value read back names its place: corruption_level
  // is the thirtieth field and must read 30.
  for (int i = 0; i < 37; i++) {
    *in_order[i] = i + 1;
    expected.push_back(static_cast<unsigned char>(i + 1));
  }
  // The seventh field is signed and replaces its number: -2 goes out as 0xfe, at offset 6 behind
  // the 3 header bytes.
  g.empire_size_mod = -2;
  expected[3 + 6] = 0xfe;
  strcpy(g.name, "Mo");
  // The name and two empty graphics.
  for (unsigned char c : bytes{'M', 'o', 0, 0, 0}) {
    expected.push_back(c);
  }
  write_packet_ruleset_government(client, &g);
  EXPECT_EQ(raw(expected.size()), expected);
  write_packet_ruleset_government(client, &g);
  auto *gov = next<ruleset_government_packet>(PKT_RULESET_GOVERNMENT);
  ASSERT_NE(gov, nullptr);
  EXPECT_EQ(gov->empire_size_mod, -2);
  EXPECT_EQ(gov->hints, 36);
  EXPECT_EQ(gov->num_ruler_titles, 37);
  EXPECT_EQ(gov->corruption_level, 30);
  EXPECT_STREQ(gov->name, "Mo");
  packet_record_free(PKT_RULESET_GOVERNMENT, gov);

  ruleset_terrain_packet t = {};
  t.id = 4;
  strcpy(t.special_2_name, "Wine");
  // The end value of a terrain list is also a legal transform result, and must come through
  // unchanged and not be taken for a bad id.
  t.transform_result = T_NO_RESULT;
  t.transform_time = 24;
  strcpy(t.special[0].graphic_str, "s1");
  write_packet_ruleset_terrain(client, &t);
  auto *terrain = next<ruleset_terrain_packet>(PKT_RULESET_TERRAIN);
  ASSERT_NE(terrain, nullptr);
  EXPECT_STREQ(terrain->special_2_name, "Wine");
  EXPECT_EQ(terrain->transform_result, T_NO_RESULT);
  EXPECT_EQ(terrain->transform_time, 24);
  EXPECT_STREQ(terrain->special[0].graphic_str, "s1");
  EXPECT_EQ(terrain->helptext, nullptr);
  packet_record_free(PKT_RULESET_TERRAIN, terrain);

  // The -1 takes two bytes here, 0xff, 0xff, where the unit packet sends its -1 in one.
  ruleset_city_packet style = {2, 30, -1, "Modern", "m", ""};
  write_packet_ruleset_city(client, &style);
  EXPECT_EQ(raw(17), (bytes{0, 17, 76, 2, 30, 0xff, 0xff, 'M', 'o', 'd', 'e', 'r', 'n', 0,
                            'm', 0, 0}));

  ruleset_ruler_title_packet title = {3, 2, 14, "Tsar", "Tsarina"};
  write_packet_ruleset_ruler_title(client, &title);
  auto *got_title = next<ruleset_ruler_title_packet>(PKT_RULESET_RULER_TITLE);
  ASSERT_NE(got_title, nullptr);
  EXPECT_EQ(got_title->id, 2);
  EXPECT_EQ(got_title->nation, 14);
  EXPECT_STREQ(got_title->male_title, "Tsar");
  free(got_title);
}

TEST_F(RulesetPackets, ANationOfMoreThanSixteenLeadersKeepsTheFirstAndItsCityStyle)
{
  // Written field by field, since the record writer stops at 16 leaders and cannot produce this
  // packet.
  packet_writer pw;
  packet_writer_start(&pw, PKT_RULESET_NATION);
  packet_writer_uint8(&pw, 12);
  for (const char *text : {"Ruthenian", "Ruthenians", "f.ru", "f.x"}) {
    packet_writer_string(&pw, text);
  }
  packet_writer_uint8(&pw, 18);
  // The sex alternates, so leader 15 has 1. A reader that lost step between names and flags would
  // not get both right.
  for (int i = 0; i < 18; i++) {
    packet_writer_string(&pw, ("Leader " + std::to_string(i)).c_str());
    packet_writer_uint8(&pw, i % 2);
  }
  // The style comes after all 18 leaders. The reader must step over the two it cannot keep, or it
  // would take the first letter of "Leader 16" for the style.
  packet_writer_uint8(&pw, 3);
  packet_writer_send(&pw, client);
  auto *got = next<ruleset_nation_packet>(PKT_RULESET_NATION);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->leader_count, MAX_NUM_LEADERS);
  EXPECT_STREQ(got->leaders[15].name, "Leader 15");
  EXPECT_EQ(got->leaders[15].is_male, 1);
  EXPECT_EQ(got->city_style, 3);
  EXPECT_STREQ(got->name_plural, "Ruthenians");
  free(got);
  EXPECT_TRUE(logged("nation 12 arrived with 18 leaders: the first 16 kept"));

  // The writer never sends more than the record holds.
  ruleset_nation_packet n = {};
  // The count is larger than the array. The writer has to lower the count byte as well as the
  // loop: had it sent 20, the reader would have logged a line, and the log is expected to be
  // empty.
  n.leader_count = 20;
  write_packet_ruleset_nation(client, &n);
  got = next<ruleset_nation_packet>(PKT_RULESET_NATION);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->leader_count, MAX_NUM_LEADERS);
  free(got);
  EXPECT_TRUE(logs_take().empty());
}

TEST_F(RulesetPackets, RecordsWhoseIdNamesNoEntryAreDroppedWithALine)
{
  char help[] = "Dropped with its record.";
  // A_LAST is 200, one past the last advance. The help text makes sure a dropped packet has a
  // variable tail too.
  ruleset_tech_packet tech = {A_LAST, 0, 0, 0, "Beyond", help};
  write_packet_ruleset_tech(client, &tech);
  EXPECT_EQ(next<ruleset_tech_packet>(PKT_RULESET_TECH), nullptr);
  EXPECT_TRUE(logged("dropped ruleset packet (type 60): id 200 out of range"));
  // The dropped packet is used up to its last byte, so the next one starts in the right place.
  EXPECT_EQ(server->buffer.ndata, 0);

  // One past the end of each fixed table. A single log line is expected for each dropped record,
  // three in all.
  ruleset_unit_packet unit = {};
  unit.id = U_LAST;
  write_packet_ruleset_unit(client, &unit);
  EXPECT_EQ(next<ruleset_unit_packet>(PKT_RULESET_UNIT), nullptr);
  ruleset_building_packet building = {};
  building.id = B_LAST;
  write_packet_ruleset_building(client, &building);
  EXPECT_EQ(next<ruleset_building_packet>(PKT_RULESET_BUILDING), nullptr);
  ruleset_terrain_packet terrain = {};
  terrain.id = T_LAST;
  write_packet_ruleset_terrain(client, &terrain);
  EXPECT_EQ(next<ruleset_terrain_packet>(PKT_RULESET_TERRAIN), nullptr);
  EXPECT_EQ(logs_take().size(), 3u);

  // Governments, nations and city styles count by what the control packet
  // announced.
  int saved_governments = game.government_count;
  int saved_nations = game.nations_loaded;
  int saved_styles = game.city_style_count;
  // Valid ids now run from 0 to 5, 0 to 19 and 0 to 3. The records below each use the first id
  // behind that.
  game.government_count = 6;
  game.nations_loaded = 20;
  game.city_style_count = 4;
  ruleset_government_packet gov = {};
  gov.id = 6;
  write_packet_ruleset_government(client, &gov);
  EXPECT_EQ(next<ruleset_government_packet>(PKT_RULESET_GOVERNMENT), nullptr);
  // Government 5 is valid and nation 20 is not, so the title is dropped for its nation alone.
  ruleset_ruler_title_packet title = {5, 0, 20, "", ""};
  write_packet_ruleset_ruler_title(client, &title);
  EXPECT_EQ(next<ruleset_ruler_title_packet>(PKT_RULESET_RULER_TITLE), nullptr);
  ruleset_nation_packet nation = {};
  nation.id = 20;
  write_packet_ruleset_nation(client, &nation);
  EXPECT_EQ(next<ruleset_nation_packet>(PKT_RULESET_NATION), nullptr);
  ruleset_city_packet style = {4, 0, -1, "", "", ""};
  write_packet_ruleset_city(client, &style);
  EXPECT_EQ(next<ruleset_city_packet>(PKT_RULESET_CITY), nullptr);
  EXPECT_EQ(logs_take().size(), 4u);

  // The last entries of each table still arrive.
  gov.id = 5;
  write_packet_ruleset_government(client, &gov);
  auto *got_gov = next<ruleset_government_packet>(PKT_RULESET_GOVERNMENT);
  EXPECT_NE(got_gov, nullptr);
  packet_record_free(PKT_RULESET_GOVERNMENT, got_gov);
  // 200 lies beyond the 20 nations as well, but it stands for all of them and must pass the range
  // check.
  title.nation = RULER_TITLE_ALL_NATIONS;
  write_packet_ruleset_ruler_title(client, &title);
  void *got_title = next<ruleset_ruler_title_packet>(PKT_RULESET_RULER_TITLE);
  EXPECT_NE(got_title, nullptr);
  free(got_title);
  game.government_count = saved_governments;
  game.nations_loaded = saved_nations;
  game.city_style_count = saved_styles;
  EXPECT_TRUE(logs_take().empty());
}

TEST_F(RulesetPackets, AShortPacketLeavesTheHelpTextAbsent)
{
  // Six bytes of body: three ids and three of the four flag bytes, so the packet ends before the
  // name.
  client_write({0, 9, 60, 1, 2, 3, 0, 0, 0});
  auto *got = next<ruleset_tech_packet>(PKT_RULESET_TECH);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->helptext, nullptr);
  packet_record_free(PKT_RULESET_TECH, got);
  // Unlike a bad id, a short packet is still handed on as a record, and the log tells of it.
  EXPECT_FALSE(logs_take().empty());
}

}  // namespace
