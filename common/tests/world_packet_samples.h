// Records of the world, player and game packets with every field set to a
// value of its own, and the comparisons of two records field by field (the
// texts' arrays hold undefined bytes behind the NUL, so no byte compare).
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "packets_player.h"
#include "packets_world.h"

// The record is zeroed first, and the values are small except where a wider one tests the
// encoding.
inline unit_info_packet unit_info_sample()
{
  unit_info_packet u = {};
  u.id = 515;
  u.owner = 2;
  u.carried = 1;
  u.veteran = 1;
  u.x = 5;
  u.y = 6;
  u.homecity = 101;
  u.type = 4;
  u.movesleft = 3;
  u.hp = 10;
  u.upkeep = 1;
  u.upkeep_food = 1;
  u.unhappiness = 1;
  u.activity = 16;  // cleaning fallout
  u.activity_count = 2;
  u.goto_dest_x = 7;
  u.goto_dest_y = 8;
  u.activity_target = 0x20;
  // The two bytes differ, so a swapped byte order would show as 0x0201.
  u.serial_num = 0x0102;
  u.fuel = 3;
  return u;
}

// The byte compare covers the whole record; the three single checks after it print both values
// when one of those fields is at fault.
inline void expect_unit_info_eq(const unit_info_packet &got, const unit_info_packet &sent)
{
  EXPECT_EQ(memcmp(&got, &sent, sizeof(got)), 0);  // ints only, no padding
  EXPECT_EQ(got.activity, sent.activity);
  EXPECT_EQ(got.fuel, sent.fuel);
  EXPECT_EQ(got.serial_num, sent.serial_num);
}

// The city map and the improvements of the samples: corners unavailable,
// five workers; Walls (7) and the Palace (21).
constexpr const char *CITY_MAP_SAMPLE = "2000201110011100000020002";

// The numbers agree with each other: 1 happy, 2 content, 1 unhappy and 1 elvis make the size of 5,
// and luxury 1, tax 4 and science 4 add up to the trade of 9. Fields not named here, such as
// pollution, stay 0.
inline city_info_packet city_info_sample()
{
  city_info_packet c = {};
  c.id = 0x0102;
  c.owner = 3;
  c.x = 10;
  c.y = 20;
  strcpy(c.name, "Ab");
  c.size = 5;
  c.ppl_happy = 1;
  c.ppl_content = 2;
  c.ppl_unhappy = 1;
  c.ppl_elvis = 1;
  c.food_prod = 12;
  // Negative surpluses, like the negative turns further down, show whether the sign survives the
  // transfer.
  c.food_surplus = -3;
  c.shield_prod = 7;
  c.shield_surplus = -1;
  c.trade_prod = 9;
  c.corruption = 2;
  c.luxury_total = 1;
  c.tax_total = 4;
  c.science_total = 4;
  c.food_stock = 30;
  c.shield_stock = 25;
  c.currently_building = 37;
  c.turn_last_built = -3000;
  c.turn_changed_target = -2950;
  c.changed_from_id = 12;
  c.before_change_shields = 20;
  c.worklist.is_valid = 1;
  c.worklist.name[0] = '\0';
  for (int i = 0; i < MAX_LEN_WORKLIST; i++) {
    // One unit entry, type 2, and end marks in the remaining slots. expect_worklist_eq compares
    // every slot, so none may be left unset.
    c.worklist.ids[i] = i == 0 ? WORKLIST_UNIT_BASE + 2 : WORKLIST_END;
  }
  c.did_buy = -1;  // a new city: the flag travels as set
  c.was_happy = 1;
  c.changed_from_is_unit = 1;
  // The text has 25 characters, five rows of five, with six '1' marks, one of them on the centre
  // tile.
  strcpy(c.city_map, CITY_MAP_SAMPLE);
  // One character per improvement and then the NUL, so the array needs room for B_LAST + 1.
  memset(c.improvements, '0', B_LAST);
  c.improvements[B_LAST] = '\0';
  c.improvements[7] = '1';
  c.improvements[21] = '1';
  c.city_options = 15;
  // Routes 1 and 3 are used and 0 and 2 left empty, so that packing changes the positions: 201 and
  // 305 move to the front.
  c.trade[1] = 201;
  c.trade_value[1] = 6;
  c.trade[3] = 305;
  c.trade_value[3] = 9;
  return c;
}

// Goes through all slots, also those behind the end mark, so both lists must be filled to the full
// length.
inline void expect_worklist_eq(const worklist &got, const worklist &sent)
{
  EXPECT_EQ(got.is_valid, sent.is_valid);
  EXPECT_STREQ(got.name, sent.name);
  for (int i = 0; i < MAX_LEN_WORKLIST; i++) {
    EXPECT_EQ(got.ids[i], sent.ids[i]) << "entry " << i;
  }
}

// Everything but the trade routes, which arrive packed.
inline void expect_city_info_eq(const city_info_packet &got, const city_info_packet &sent)
{
  // Pointers to members let one loop compare the plain ints. A new packet field is not checked
  // until it is listed here, and the number in a failure message is the position in this list.
  // did_buy is left out because it may arrive changed.
  const int city_info_packet::*scalars[] = {
    &city_info_packet::id, &city_info_packet::owner, &city_info_packet::x,
    &city_info_packet::y, &city_info_packet::size, &city_info_packet::ppl_happy,
    &city_info_packet::ppl_content, &city_info_packet::ppl_unhappy,
    &city_info_packet::ppl_elvis, &city_info_packet::ppl_scientist,
    &city_info_packet::ppl_taxman, &city_info_packet::food_prod,
    &city_info_packet::food_surplus, &city_info_packet::shield_prod,
    &city_info_packet::shield_surplus, &city_info_packet::trade_prod,
    &city_info_packet::corruption, &city_info_packet::luxury_total,
    &city_info_packet::tax_total, &city_info_packet::science_total,
    &city_info_packet::food_stock, &city_info_packet::shield_stock,
    &city_info_packet::pollution, &city_info_packet::currently_building,
    &city_info_packet::turn_last_built, &city_info_packet::turn_changed_target,
    &city_info_packet::changed_from_id, &city_info_packet::before_change_shields,
    &city_info_packet::is_building_unit, &city_info_packet::did_sell,
    &city_info_packet::was_happy, &city_info_packet::airlift,
    &city_info_packet::diplomat_investigate, &city_info_packet::changed_from_is_unit,
    &city_info_packet::city_options,
  };
  for (size_t i = 0; i < std::size(scalars); i++) {
    EXPECT_EQ(got.*scalars[i], sent.*scalars[i]) << "scalar " << i;
  }
  // The flag arrives as 0 or 1, so the sample's -1 is expected back as 1.
  EXPECT_EQ(got.did_buy, sent.did_buy != 0 ? 1 : 0);
  EXPECT_STREQ(got.name, sent.name);
  EXPECT_STREQ(got.city_map, sent.city_map);
  EXPECT_STREQ(got.improvements, sent.improvements);
  expect_worklist_eq(got.worklist, sent.worklist);
}

// Makes a valid list of three consecutive ids and fills the rest with end marks; a first id of 68
// gives 68, 69 and 70.
inline worklist worklist_named(const char *name, int first)
{
  worklist wl;
  wl.is_valid = 1;
  strncpy(wl.name, name, sizeof(wl.name) - 1);
  // strncpy writes no NUL when the name fills the space it is given, so the last byte is set by
  // hand.
  wl.name[sizeof(wl.name) - 1] = '\0';
  for (int i = 0; i < MAX_LEN_WORKLIST; i++) {
    wl.ids[i] = i < 3 ? first + i : WORKLIST_END;
  }
  return wl;
}

inline player_info_packet player_info_sample()
{
  player_info_packet p = {};
  p.playerno = 4;
  strcpy(p.name, "Ann");
  p.is_male = 0;
  p.government = 2;
  // Bit 31 makes the int negative, so the value comes back equal only if all 32 bits are carried.
  p.embassy = static_cast<int>(0x80000011u);  // players 0, 4 and 31
  p.city_style = 1;
  p.nation = 17;
  p.turn_done = 1;
  // Too large for one byte, as the gold of 70000 below is for two.
  p.nturns_idle = 300;
  p.is_alive = 1;
  p.reputation = 1000;
  for (int i = 0; i < MAX_NUM_PLAYERS; i++) {
    // Neighbouring players get different entries, so a shift by one shows: player 7 has type 1, 7
    // turns left and the flag set.
    p.diplstates[i] = {i % 6, i, i & 1};
  }
  p.gold = 70000;
  p.tax = 30;
  p.science = 60;
  p.luxury = 10;
  p.researched = 12;
  p.researchpoints = 45;
  p.researching = 7;
  // 88 flags and a NUL. The ones at both ends reveal a text that was shifted or cut short.
  memset(p.inventions, '0', 88);
  p.inventions[88] = '\0';
  p.inventions[0] = '1';
  p.inventions[87] = '1';
  p.future_tech = 2;
  p.is_connected = 1;
  strcpy(p.addr, "1.2.3.4");
  p.revolution = 3;
  p.tech_goal = 50;
  p.ai = 0;
  p.is_barbarian = 0;
  strcpy(p.capability, "+1.11 fall");
  for (int i = 0; i < MAX_NUM_WORKLISTS; i++) {
    // The end mark lands in slot 0, so the list is empty, though slots 1 and 2 hold the two
    // numbers after WORKLIST_END.
    p.worklists[i] = worklist_named("", WORKLIST_END);
    p.worklists[i].is_valid = 0;
  }
  // The one valid list stands in the middle of invalid ones and holds 68, 69 and 70, which are
  // unit types 0, 1 and 2.
  p.worklists[5] = worklist_named("defence", 68);
  return p;
}

// Compares ints by a member list, as for cities, so a new field has to be added there. Texts are
// compared only up to their NUL, since the bytes behind it may differ.
inline void expect_player_info_eq(const player_info_packet &got,
                                  const player_info_packet &sent)
{
  const int player_info_packet::*scalars[] = {
    &player_info_packet::playerno, &player_info_packet::is_male,
    &player_info_packet::government, &player_info_packet::embassy,
    &player_info_packet::city_style, &player_info_packet::nation,
    &player_info_packet::turn_done, &player_info_packet::nturns_idle,
    &player_info_packet::is_alive, &player_info_packet::reputation,
    &player_info_packet::gold, &player_info_packet::tax, &player_info_packet::science,
    &player_info_packet::luxury, &player_info_packet::researched,
    &player_info_packet::researchpoints, &player_info_packet::researching,
    &player_info_packet::future_tech, &player_info_packet::is_connected,
    &player_info_packet::revolution, &player_info_packet::tech_goal,
    &player_info_packet::ai, &player_info_packet::is_barbarian,
  };
  for (size_t i = 0; i < std::size(scalars); i++) {
    EXPECT_EQ(got.*scalars[i], sent.*scalars[i]) << "scalar " << i;
  }
  for (int i = 0; i < MAX_NUM_PLAYERS; i++) {
    EXPECT_EQ(got.diplstates[i].type, sent.diplstates[i].type) << i;
    EXPECT_EQ(got.diplstates[i].turns_left, sent.diplstates[i].turns_left) << i;
    EXPECT_EQ(got.diplstates[i].has_reason_to_cancel,
              sent.diplstates[i].has_reason_to_cancel) << i;
  }
  EXPECT_STREQ(got.name, sent.name);
  EXPECT_STREQ(got.inventions, sent.inventions);
  EXPECT_STREQ(got.addr, sent.addr);
  EXPECT_STREQ(got.capability, sent.capability);
  for (int i = 0; i < MAX_NUM_WORKLISTS; i++) {
    expect_worklist_eq(got.worklists[i], sent.worklists[i]);
  }
}

inline game_info_packet game_info_sample()
{
  game_info_packet g = {};
  g.gold = 50;
  g.tech = 3;
  g.techlevel = 2;
  g.skill_level = 3;
  g.timeout = 60;
  g.end_year = 2000;
  g.year = -4000;
  g.min_players = 1;
  g.max_players = 14;
  g.nplayers = 5;
  // The last valid index for the 5 players above.
  g.player_idx = 4;
  g.globalwarming = 10;
  g.heating = 20;
  g.nuclearwinter = 3;
  g.cooling = 4;
  for (int i = 0; i < A_LAST; i++) {
    // Counts 0 to 32 and starts again, so a neighbour's value is never the same.
    g.global_advances[i] = i % 33;
  }
  for (int i = 0; i < B_LAST; i++) {
    // Only entries from 24 on hold a city id, 1024 for the first; the ones before are 0.
    g.great_wonders[i] = i >= 24 ? 1000 + i : 0;
  }
  g.techpenalty = 12;
  g.foodbox = 10;
  g.qelstyle = 1;
  g.spacerace = 1;
  g.seconds_to_turndone = -5;
  return g;
}

// A mismatch is reported only as a nonzero memcmp result, without naming the field.
inline void expect_game_info_eq(const game_info_packet &got, const game_info_packet &sent)
{
  EXPECT_EQ(memcmp(&got, &sent, sizeof(got)), 0);  // ints only, no padding
}

inline spaceship_info_packet spaceship_info_sample()
{
  spaceship_info_packet s = {};
  s.player_num = 1;
  s.sship_state = 2;
  s.structurals = 10;
  // The parts add up: fuel 2 and propulsion 2 make 4 components, and one each of habitation, life
  // support and solar panels make 3 modules.
  s.components = 4;
  s.modules = 3;
  s.fuel = 2;
  s.propulsion = 2;
  s.habitation = 1;
  s.life_support = 1;
  s.solar_panels = 1;
  s.launch_year = 1990;
  s.population = 12500;
  s.mass = 5200;
  s.support_rate = 1.0f;
  s.energy_rate = 1.0f;
  // This value and 15.6 have no exact binary form, so a test that gets them back rounded needs a
  // tolerance.
  s.success_rate = 0.87654f;
  s.travel_time = 15.6f;
  // Ten leading '1' marks, matching the structurals count.
  strcpy(s.structure, "11111111110000000000000000000000");
  return s;
}
