// The ruleset handlers, fed with packets as the real encoders write them:
// the control packet sizing the tables (and a second one making them
// anew), each item filling its entry and taking over its help text and
// lists, and the ids they refuse. The sanitizer build sees every text and
// list freed once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "city.h"
#include "client_fixture.h"
#include "government.h"
#include "map.h"
#include "mem.h"
#include "nation.h"
#include "packets_ruleset.h"
#include "packhand.h"
#include "tech.h"
#include "unittype.h"

namespace {

// The six arguments are the table sizes. The remaining values are fixed, so a test can look for
// them in game, as it does for bonus_tech 12.
ruleset_control_packet control_packet(int techs, int units, int governments_n, int nations_n,
                                      int playable, int styles)
{
  ruleset_control_packet c = {};
  c.aqueduct_size = 8;
  c.sewer_size = 16;
  c.add_to_size_limit = 8;
  c.bonus_tech = 12;
  c.cathedral_plus = 1;
  c.cathedral_minus = 1;
  c.colosseum_plus = 3;
  c.temple_plus = 1;
  c.anarchy_government = 0;
  c.default_government = 1;
  c.government_count = governments_n;
  c.num_unit_types = units;
  c.num_tech_types = techs;
  c.nations_loaded = nations_n;
  c.nations_playable = playable;
  c.city_style_count = styles;
  // A_LAST closes the list after two techs. The entries behind it are 0 in this record, yet slot 9
  // is expected to read A_LAST on the client, so the rest of the array is filled on the way.
  c.partisan_req[0] = 3;
  c.partisan_req[1] = 5;
  c.partisan_req[2] = A_LAST;
  return c;
}

// client_receives hands the lambda a connection to write to and lets the client take in the
// result, so a record passes the encoder, the decoder and the handler before the tests look at the
// tables.
void send_control(const ruleset_control_packet &c)
{
  client_receives([&](connection *pc) { write_packet_ruleset_control(pc, &c); });
}

// titles announces how many ruler titles will follow through send_title, and a title numbered
// beyond that is refused. help may be null.
void send_government(int id, const char *name, int titles, const char *help)
{
  ruleset_government_packet g = {};
  g.id = id;
  g.tech_req = 4;
  g.max_single_rate = 70;
  // A negative value must keep its sign over the wire; the test reads -3 back.
  g.empire_size_mod = -3;
  g.corruption_extra_distance = 9;
  g.hints = 1;
  g.num_ruler_titles = titles;
  safe_strcpy_array(g.name, name);
  safe_strcpy_array(g.graphic_str, "gov.monarchy");
  safe_strcpy_array(g.graphic_alt, "-");
  // The record's field is a plain char pointer although the callers pass literals, so the cast
  // holds as long as the text is read and not changed.
  g.helptext = const_cast<char *>(help);
  client_receives([&](connection *pc) { write_packet_ruleset_government(pc, &g); });
}

// The government must have been sent before, with a title count above id; otherwise the handler
// refuses the title with a log line.
void send_title(int gov, int id, const char *male, const char *female)
{
  ruleset_ruler_title_packet t = {gov, id, RULER_TITLE_ALL_NATIONS, {}, {}};
  safe_strcpy_array(t.male_title, male);
  safe_strcpy_array(t.female_title, female);
  client_receives([&](connection *pc) { write_packet_ruleset_ruler_title(pc, &t); });
}

// A leader is a name and a flag, 1 for male and 0 for female. The list has to fit the leaders
// array of the record.
void send_nation(int id, const char *name, std::vector<std::pair<const char *, int>> leaders,
                 int style)
{
  ruleset_nation_packet n = {};
  n.id = id;
  safe_strcpy_array(n.name, name);
  // The plural is the name with an s, so Tarnese is expected back as Tarneses.
  safe_strcpy_array(n.name_plural, (std::string(name) + "s").c_str());
  safe_strcpy_array(n.graphic_str, "f.tarn");
  safe_strcpy_array(n.graphic_alt, "-");
  n.leader_count = static_cast<int>(leaders.size());
  for (size_t k = 0; k < leaders.size(); k++) {
    safe_strcpy_array(n.leaders[k].name, leaders[k].first);
    n.leaders[k].is_male = leaders[k].second;
  }
  n.city_style = style;
  client_receives([&](connection *pc) { write_packet_ruleset_nation(pc, &n); });
}

void send_tech(int id, const char *name, const char *help)
{
  // By position: the id, the two required advances 1 and 2, flags 5, an empty name filled in
  // below, and the help text.
  ruleset_tech_packet t = {id, 1, 2, 5, {}, const_cast<char *>(help)};
  safe_strcpy_array(t.name, name);
  client_receives([&](connection *pc) { write_packet_ruleset_tech(pc, &t); });
}

// The client's table uses other field names than the packet: hp ends up in hitpoints, obsoleted_by
// in obsolete_by and gold_cost in uk_gold.
void send_unit(int id, const char *name)
{
  ruleset_unit_packet u = {};
  u.id = id;
  u.move_type = 1;
  u.build_cost = 30;
  u.attack_strength = 2;
  u.defense_strength = 1;
  u.move_rate = 3;
  u.hp = 10;
  u.firepower = 1;
  u.obsoleted_by = -1;
  u.gold_cost = 2;
  safe_strcpy_array(u.name, name);
  safe_strcpy_array(u.graphic_str, "u.warriors");
  safe_strcpy_array(u.graphic_alt, "-");
  u.helptext = const_cast<char *>("Fights on foot.");
  client_receives([&](connection *pc) { write_packet_ruleset_unit(pc, &u); });
}

class RulesetHandlers : public ClientTest {
protected:
  // Receiving the last packet needs the client still set up, so the tables are emptied before the
  // base class tears it down. Otherwise their texts and lists would outlive the test.
  void TearDown() override
  {
    // A control packet of no items frees the tables it sizes.
    send_control(control_packet(0, 0, 0, 0, 0, 0));
    ClientTest::TearDown();
  }
};

}  // namespace

TEST_F(RulesetHandlers, TheControlPacketSizesTheTablesAndASecondOneMakesThemAnew)
{
  // Ids run from 0, so three governments allow 0 to 2 and five nations 0 to 4, with four of the
  // nations playable.
  send_control(control_packet(88, 50, 3, 5, 4, 2));
  EXPECT_EQ(game.num_tech_types, 88);
  EXPECT_EQ(game.num_unit_types, 50);
  EXPECT_EQ(game.government_count, 3);
  EXPECT_EQ(game.nations_loaded, 5);
  EXPECT_EQ(game.nations_playable, 4);
  EXPECT_EQ(game.city_style_count, 2);
  EXPECT_EQ(game.bonus_tech, 12);
  // The packet's default_government arrives as the game's initial_government.
  EXPECT_EQ(game.initial_government, 1);
  EXPECT_EQ(game.partisan_req[1], 5);
  EXPECT_EQ(game.partisan_req[2], A_LAST);
  EXPECT_EQ(game.partisan_req[9], A_LAST);

  // The order matters: the control packet makes the tables, the government packet sets the room
  // for titles, and the titles then fill it.
  send_government(1, "Monarchy", 2, "Rule by one.");
  send_title(1, 0, "King", "Queen");
  send_title(1, 1, "Emperor", "Empress");
  send_nation(2, "Tarnese", {{"Oda", 0}, {"Brun", 1}}, 1);
  ruleset_city_packet style = {1, 7, -1, "Stone", "city.stone", "-"};
  client_receives([&](connection *pc) { write_packet_ruleset_city(pc, &style); });

  // This reference is good until the next control packet, which makes the table anew; the checks
  // after that packet go through governments again.
  const government &monarchy = governments[1];
  EXPECT_STREQ(monarchy.name, "Monarchy");
  EXPECT_EQ(monarchy.index, 1);
  EXPECT_EQ(monarchy.tech_req, 4);
  EXPECT_EQ(monarchy.max_single_rate, 70);
  EXPECT_EQ(monarchy.empire_size_mod, -3);
  EXPECT_EQ(monarchy.corruption_extra_distance, 9);
  EXPECT_EQ(monarchy.hints, 1);
  EXPECT_STREQ(monarchy.helptext, "Rule by one.");
  // The titles array is as long as this count, so the test stops here rather than read index 1 of
  // a shorter one.
  ASSERT_EQ(monarchy.num_ruler_titles, 2);
  EXPECT_STREQ(monarchy.ruler_titles[1].male_title, "Emperor");
  EXPECT_STREQ(monarchy.ruler_titles[1].female_title, "Empress");
  EXPECT_EQ(monarchy.ruler_titles[1].nation, RULER_TITLE_ALL_NATIONS);
  EXPECT_STREQ(nations[2].name_plural, "Tarneses");
  ASSERT_EQ(nations[2].leader_count, 2);
  EXPECT_STREQ(nations[2].leader[1], "Brun");
  EXPECT_EQ(nations[2].leader_sex[0], 0);
  EXPECT_EQ(nations[2].city_style, 1);
  EXPECT_STREQ(city_styles[1].name, "Stone");
  EXPECT_EQ(city_styles[1].techreq, 7);
  EXPECT_EQ(city_styles[1].replaced_by, -1);
  // Without pictures the sprites are not looked up.
  EXPECT_EQ(monarchy.sprite_ref, nullptr);
  // gtest evaluates the streamed text only on failure, when there is at least one line, so front()
  // is not called on an empty vector.
  EXPECT_TRUE(captured.empty()) << captured.front();

  // A reconnect: titles, help texts and leaders of the old tables go.
  send_control(control_packet(88, 50, 2, 3, 3, 1));
  // The new counts still cover the ids used before, government 1 of 2 and nation 2 of 3, so these
  // entries can be read and must be blank.
  EXPECT_EQ(game.government_count, 2);
  EXPECT_EQ(governments[1].num_ruler_titles, 0);
  EXPECT_EQ(governments[1].ruler_titles, nullptr);
  EXPECT_EQ(governments[1].helptext, nullptr);
  EXPECT_STREQ(governments[1].name, "");
  EXPECT_EQ(nations[2].leader_count, 0);
  EXPECT_EQ(game.city_style_count, 1);
}

TEST_F(RulesetHandlers, ItemsFillTheirEntriesAndTakeTheirTextsOver)
{
  send_control(control_packet(88, 50, 3, 5, 4, 2));
  send_tech(7, "Bronze Working", "First help.");
  send_tech(7, "Bronze Working", "Second help.");
  // Tech 7 was sent twice: the second help text replaces the first, which the handler has to free
  // at that point.
  EXPECT_STREQ(advances[7].name, "Bronze Working");
  EXPECT_EQ(advances[7].req1, 1);
  EXPECT_EQ(advances[7].req2, 2);
  EXPECT_EQ(advances[7].flags, 5);
  EXPECT_STREQ(advances[7].helptext, "Second help.");

  send_unit(3, "Warriors");
  const unit_type &warriors = unit_types[3];
  EXPECT_STREQ(warriors.name, "Warriors");
  EXPECT_STREQ(warriors.graphic, "u.warriors");
  EXPECT_EQ(warriors.build_cost, 30);
  EXPECT_EQ(warriors.hitpoints, 10);
  EXPECT_EQ(warriors.obsolete_by, -1);
  EXPECT_EQ(warriors.uk_gold, 2);
  EXPECT_STREQ(warriors.helptext, "Fights on foot.");

  // These lists carry no length. T_NO_RESULT, 0, B_LAST and EFT_LAST close them, and a list
  // without its closing value would be read past its end.
  int terr_gate[] = {2, T_NO_RESULT};
  int spec_gate[] = {4, 0};
  int dupl[] = {5, B_LAST};
  impr_effect_entry effects[2] = {};
  effects[0].type = 1;
  effects[0].amount = 25;
  effects[1].type = EFT_LAST;
  ruleset_building_packet b = {};
  b.id = 5;
  b.tech_req = 9;
  b.bldg_req = B_LAST;
  b.terr_gate = terr_gate;
  b.spec_gate = spec_gate;
  // equiv_repl stays null in this record. It arrives as a list holding just B_LAST, so a null list
  // and an empty one look alike on the client.
  b.equiv_dupl = dupl;
  b.effect = effects;
  b.build_cost = 60;
  b.is_wonder = 1;
  safe_strcpy_array(b.name, "Granary");
  b.helptext = const_cast<char *>("Keeps food.");
  client_receives([&](connection *pc) { write_packet_ruleset_building(pc, &b); });
  const impr_type &granary = impr_types[5];
  EXPECT_STREQ(granary.name, "Granary");
  EXPECT_EQ(granary.build_cost, 60);
  EXPECT_EQ(granary.is_wonder, 1);
  // ASSERT rather than EXPECT, since the next lines would read through a null pointer.
  ASSERT_NE(granary.terr_gate, nullptr);
  EXPECT_EQ(granary.terr_gate[0], 2);
  EXPECT_EQ(granary.terr_gate[1], T_NO_RESULT);
  EXPECT_EQ(granary.spec_gate[0], 4);
  EXPECT_EQ(granary.equiv_dupl[0], 5);
  EXPECT_EQ(granary.equiv_repl[0], B_LAST);
  EXPECT_EQ(granary.effects[0].amount, 25);
  EXPECT_EQ(granary.effects[1].type, EFT_LAST);
  EXPECT_STREQ(granary.helptext, "Keeps food.");

  terrain_rules_record rules = {};
  rules.river_style = 1;
  rules.fallout_trade_penalty = 50;
  rules.river_help_text = const_cast<char *>("Rivers help.");
  client_receives([&](connection *pc) { write_packet_ruleset_terrain_control(pc, &rules); });
  EXPECT_EQ(terrain_rules.river_style, 1);
  EXPECT_EQ(terrain_rules.fallout_trade_penalty, 50);
  EXPECT_STREQ(terrain_rules.river_help_text, "Rivers help.");

  ruleset_terrain_packet t = {};
  t.id = 2;
  safe_strcpy_array(t.terrain_name, "Grassland");
  t.food = 2;
  // T_NO_RESULT has to arrive unchanged and must not be refused as a bad terrain id.
  t.mining_result = T_NO_RESULT;
  safe_strcpy_array(t.special_1_name, "Resources");
  safe_strcpy_array(t.special[0].graphic_str, "ts.resources");
  t.helptext = const_cast<char *>("Green.");
  client_receives([&](connection *pc) { write_packet_ruleset_terrain(pc, &t); });
  EXPECT_STREQ(tile_types[2].terrain_name, "Grassland");
  EXPECT_EQ(tile_types[2].food, 2);
  EXPECT_EQ(tile_types[2].mining_result, T_NO_RESULT);
  EXPECT_STREQ(tile_types[2].special_1_name, "Resources");
  EXPECT_STREQ(tile_types[2].special[0].graphic, "ts.resources");
  EXPECT_STREQ(tile_types[2].helptext, "Green.");

  // The values differ by position, so two swapped fields would show: the first is 1, the fourth 4,
  // the seventh 7 and the last 0.
  ruleset_game_packet values = {1, 2, 3, 4, 5, 6, 7, 0};
  client_receives([&](connection *pc) { write_packet_ruleset_game(pc, &values); });
  EXPECT_EQ(game.min_city_center_food, 1);
  EXPECT_EQ(game.min_dist_bw_cities, 4);
  EXPECT_EQ(game.pillage_select, 7);
  EXPECT_EQ(game.nuke_contamination, 0);
  // The capture runs over the whole test, so an empty one means that none of the items above drew
  // a complaint.
  EXPECT_TRUE(captured.empty()) << captured.front();
}

TEST_F(RulesetHandlers, BadIdsAreRefusedWithTheirLines)
{
  // Nation id 63 is tried below: it is under the 70 loaded nations but not under the 62 playable
  // ones, and it is refused.
  send_control(control_packet(88, 50, 3, 70, 62, 2));
  // Government 1 needs its name and its two titles first, so that title 5 fails on its number and
  // the log line can say Monarchy.
  send_government(1, "Monarchy", 2, nullptr);
  log_capture_restart();

  // What the decoders let through, the handlers refuse.
  send_tech(150, "Beyond", "Never seen.");
  // Advance 150 and unit 120 lie past the announced 88 advances and 50 unit types but below the
  // limit of 200 for both, so they get as far as the handlers.
  send_unit(120, "Beyond");
  send_title(1, 5, "King", "Queen");
  send_nation(63, "Sixty-third", {{"Nobody", 1}}, 0);
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "1: Received bad advance id 150 in handle_ruleset_tech()",
                          "1: Received bad unit_type id 120 in handle_ruleset_unit()",
                          "1: Received bad ruler title num 5 for Monarchy title",
                          "1: Received bad nation id 63 in handle_ruleset_nation()"}));
  // Reading past the counts in use is valid here because the advance and unit tables have a fixed
  // size of 200.
  EXPECT_STREQ(advances[150].name, "");
  EXPECT_EQ(advances[150].helptext, nullptr);
  EXPECT_STREQ(unit_types[120].name, "");
  EXPECT_STREQ(nations[63].name, "");

  // The decoders refuse the others first; the handlers still hold, and a
  // refused record keeps its help text.
  log_capture_restart();
  // The handlers are called directly from here on. Four of the ids are the first ones past the
  // end: B_LAST is 68, T_LAST is 12, and with 3 governments and 2 styles the ids 3 and 2 are one
  // too high.
  ruleset_building_packet building = {};
  building.id = B_LAST;
  // On the heap, because an accepted record gives its text away to the table. A refused one leaves
  // the text with the caller, so this test frees it at the end.
  building.helptext = QEL_STRDUP("kept");
  handle_ruleset_building(&building);
  ruleset_terrain_packet terrain = {};
  terrain.id = T_LAST;
  handle_ruleset_terrain(&terrain);
  ruleset_government_packet gov = {};
  gov.id = 3;
  handle_ruleset_government(&gov);
  // This tries the lower bound: -1 would index before the start of the governments table.
  ruleset_ruler_title_packet title = {-1, 0, 0, {}, {}};
  handle_ruleset_ruler_title(&title);
  ruleset_city_packet style = {2, 0, -1, {}, {}, {}};
  handle_ruleset_city(&style);
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "1: Received bad building id 68 in handle_ruleset_building()",
                          "1: Received bad terrain id 12 in handle_ruleset_terrain",
                          "1: Received bad government id 3 in handle_ruleset_government",
                          "1: Received bad government num -1 for title",
                          "1: Received bad citystyle id 2 in handle_ruleset_city()"}));
  EXPECT_STREQ(building.helptext, "kept");
  free(building.helptext);
}

TEST_F(RulesetHandlers, CountsBeyondTheFixedTablesAreCut)
{
  // The 250 advances and 230 unit types exceed the 200 entries of their tables and are cut to
  // that; the 9 playable nations exceed the 3 loaded ones and are cut to 3.
  send_control(control_packet(250, 230, 1, 3, 9, 0));
  EXPECT_EQ(game.num_tech_types, A_LAST);
  EXPECT_EQ(game.num_unit_types, U_LAST);
  EXPECT_EQ(game.nations_playable, 3);
  // The comparison fixes the order of the lines too: units come before advances, and nations last.
  EXPECT_EQ(captured,
            (std::vector<std::string>{"1: Ruleset has 230 unit types; only the first 200 are kept.",
                                      "1: Ruleset has 250 advances; only the first 200 are kept.",
                                      "1: Ruleset has 9 playable nations; only the first 3 are kept."}));
  // The highest id of the cut table still arrives.
  send_tech(199, "Last", nullptr);
  // Index 199 is the last of 200 entries, so the cut leaves the table usable to its end. The null
  // help text does not stop the entry from being filled.
  EXPECT_STREQ(advances[199].name, "Last");
}
