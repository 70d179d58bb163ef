// The city requests of real clients to the real qelserver over loopback,
// in games loaded from hand-made files on the shipped rules: buying,
// selling, renaming and changing production, and requests that name
// nothing or ask what the rules do not allow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events.h"
#include "packets_request.h"
#include "request_fixture.h"
#include "worklist.h"

namespace {

// Cities, improvements and unit types of the files and the shipped rules.
enum { HOME = 101, FORD = 103, FAR = 104 };
// Each id is also a position in the row of 68 characters that improvements_with builds, so
// COINAGE, 67, is the last valid one and 68 is the first beyond the table.
enum { CITY_WALLS = 6, PALACE = 21, COINAGE = 67 };
enum { FOUNDERS = 0, MILITIA = 4 };

// Fields a test does not set stay zero, and zero can be a real id: FOUNDERS is unit type 0. A test
// must therefore set every field its request reads.
city_request_packet city_request(int city_id)
{
  city_request_packet request = {};
  request.city_id = city_id;
  worklist_set_empty(&request.worklist);
  return request;
}

// All city requests share one packet layout, so the type alone decides what the server does with
// it. This only writes; the test collects the reply with answers() before sending the next
// request, so that each log belongs to one request.
void city_send(test_client &client, int type, const city_request_packet &request)
{
  write_packet_city_request(client.pc, &request, type);
}

// The city's current record, as PKT_CITY_REFRESH brings it.
city_info_packet city_fetch(test_client &client, int city_id)
{
  int id = city_id;
  write_packet_generic_integer(client.pc, PKT_CITY_REFRESH, &id);
  // This takes the client's waiting answers along with the city record, so a test that checks
  // notices has to read them before it fetches.
  return answers(client).city(city_id);
}

// Character n of the row stands for improvement n: {6, 21} gives 68 zeros with a '1' at positions
// 6 and 21. The ids are not range-checked here and must lie within 0..67.
std::string improvements_with(std::initializer_list<int> ids)
{
  std::string row(68, '0');
  for (int id : ids) {
    row[id] = '1';
  }
  return row;
}

class CityRequests : public RequestGameTest {};

TEST_F(CityRequests, ANewCityCannotBuyAndABadNameIsRefused)
{
  // A did_buy of -1 marks a city founded this turn, as distinct from 1 for a city that has bought.
  // The refusal's wording depends on the difference.
  load(ann_file().set("player0.c0.did_buy", -1), {"Ann"});
  city_send(ann(), PKT_CITY_BUY, city_request(HOME));
  client_log log = answers(ann());
  EXPECT_EQ(log.notices, texts{"Game: Cannot buy in city created this turn."});
  EXPECT_EQ(log.events, std::vector<int>{E_NOEVENT});
  EXPECT_EQ(log.places, (std::vector<std::pair<int, int>>{{5, 5}}));

  city_request_packet rename = city_request(HOME);
  // The literal is split because a hex escape takes in every hex digit that follows it: "\x01B"
  // would be the single character 0x1B instead of a control character and a B.
  safe_strcpy_array(rename.name, "A\x01" "B");
  city_send(ann(), PKT_CITY_RENAME, rename);
  log = answers(ann());
  EXPECT_EQ(log.notices, texts{"Game: A\x01" "B is not a valid name."});
  // Without a position: -1, which the byte on the wire holds as 255.
  EXPECT_EQ(log.places, (std::vector<std::pair<int, int>>{{255, 255}}));
  // The name is fetched anew because the refusal notice alone would not prove that the server kept
  // the old one.
  EXPECT_STREQ(city_fetch(ann(), HOME).name, "Home");

  safe_strcpy_array(rename.name, "Newhome");
  city_send(ann(), PKT_CITY_RENAME, rename);
  EXPECT_STREQ(answers(ann()).city(HOME).name, "Newhome");

  // The next turn the city may buy.
  turn_end();
  EXPECT_EQ(city_fetch(ann(), HOME).did_buy, 0);
}

TEST_F(CityRequests, OneSaleACityATurn)
{
  savegame_fixture file = ann_file().set("player0.gold", 50);
  // Home owns two buildings so that the second sale fails for the turn's limit and not for want of
  // something to sell.
  file.text("player0.c0.improvements", improvements_with({CITY_WALLS, PALACE}));
  file.text("player0.c1.improvements", improvements_with({PALACE}));
  load(file, {"Ann"});

  city_request_packet sale = city_request(HOME);
  sale.build_id = PALACE;
  city_send(ann(), PKT_CITY_SELL, sale);
  client_log log = answers(ann());
  EXPECT_EQ(log.notices, texts{"Game: You sell Palace in Home for 100 gold."});
  EXPECT_EQ(log.events, std::vector<int>{E_IMP_SOLD});
  EXPECT_EQ(log.player(0).gold, 150);
  EXPECT_EQ(log.city(HOME).improvements[PALACE], '0');
  EXPECT_EQ(log.city(HOME).improvements[CITY_WALLS], '1');

  sale.build_id = CITY_WALLS;
  city_send(ann(), PKT_CITY_SELL, sale);
  log = answers(ann());
  EXPECT_EQ(log.notices, texts{"Game: You have already sold something here this turn."});
  // A sale that goes through sends the player's record with the new gold, 50 + 100 = 150. No
  // record here means that no gold moved.
  EXPECT_TRUE(log.players.empty());

  // The limit is counted by city, not by player: Ford may still sell in the same turn, bringing
  // the gold to 150 + 100 = 250.
  sale.city_id = FORD;
  sale.build_id = PALACE;
  city_send(ann(), PKT_CITY_SELL, sale);
  log = answers(ann());
  EXPECT_EQ(log.notices, texts{"Game: You sell Palace in Ford for 100 gold."});
  EXPECT_EQ(log.player(0).gold, 250);

  // An id beyond the improvements gets no answer at all.
  sale.build_id = 200;
  // Ford has already sold this turn, yet no notice says so: the id is rejected before the turn's
  // limit is looked at.
  city_send(ann(), PKT_CITY_SELL, sale);
  EXPECT_TRUE(answers(ann()).silent());
}

TEST_F(CityRequests, BuyingOnceATurnAndNoChangeAfterwards)
{
  savegame_fixture file = ann_file().set("player0.gold", 1000);
  file.set("player0.c0.is_building_unit", 1).set("player0.c0.currently_building", FOUNDERS)
      .set("player0.c0.shield_stock", 10);
  load(file, {"Ann"});

  // 20 of 30 shields missing: 2 x 20 + 400 / 20.
  city_send(ann(), PKT_CITY_BUY, city_request(HOME));
  client_log log = answers(ann());
  EXPECT_EQ(log.notices, texts{"Game: Founders bought in Home for 60 gold."});
  EXPECT_EQ(log.events, std::vector<int>{E_UNIT_BUY});
  EXPECT_EQ(log.player(0).gold, 940);
  // Buying fills the stock up to the full cost, 10 + 20 = 30, and takes 1000 - 60 = 940 for the
  // treasury.
  EXPECT_EQ(log.city(HOME).shield_stock, 30);
  EXPECT_EQ(log.city(HOME).did_buy, 1);

  city_send(ann(), PKT_CITY_BUY, city_request(HOME));
  log = answers(ann());
  EXPECT_EQ(log.notices, texts{"Game: You have already bought this turn."});
  EXPECT_TRUE(log.players.empty());

  city_request_packet change = city_request(HOME);
  change.build_id = MILITIA;
  // Units and improvements are numbered separately, so without this flag the 4 would name an
  // improvement instead of Militia.
  change.is_build_id_unit_id = 1;
  city_send(ann(), PKT_CITY_CHANGE, change);
  EXPECT_EQ(answers(ann()).notices, texts{"Game: You have bought this turn, can't change."});
  EXPECT_EQ(city_fetch(ann(), HOME).currently_building, FOUNDERS);

  // Ford has bought nothing: its change goes through.
  change.city_id = FORD;
  city_send(ann(), PKT_CITY_CHANGE, change);
  log = answers(ann());
  EXPECT_EQ(log.notices, texts{"Game: Ford is building Militia."});
  EXPECT_EQ(log.city(FORD).currently_building, MILITIA);
  EXPECT_EQ(log.city(FORD).is_building_unit, 1);
}

TEST_F(CityRequests, HostileRequestsChangeNothingAndTheServerRunsOn)
{
  load(ann_and_boris_file(), {"Ann", "Boris"});
  // Both cities are recorded before the first request, to be compared with their state after the
  // last one.
  const city_info_packet before = city_fetch(ann(), HOME);
  const city_info_packet far_before = city_fetch(boris(), FAR);
  city_request_packet request = city_request(HOME);
  const struct {
    const char *name;
    int type;
    // Each case changes a valid request for Home in place. The lambdas capture nothing, which is
    // what lets them convert to this plain function pointer.
    void (*shape)(city_request_packet &);
  } cases[] = {
    {"a unit type beyond the table", PKT_CITY_CHANGE,
     [](city_request_packet &r) { r.build_id = 255; r.is_build_id_unit_id = 1; }},
    {"an improvement beyond the table", PKT_CITY_CHANGE,
     [](city_request_packet &r) { r.build_id = 68; }},
    {"a square off the city map", PKT_CITY_MAKE_SPECIALIST,
     [](city_request_packet &r) { r.worker_x = 200; r.worker_y = 200; }},
    {"a worker off the city map", PKT_CITY_MAKE_WORKER,
     [](city_request_packet &r) { r.worker_x = 5; r.worker_y = 2; }},
    {"specialist kinds that do not exist", PKT_CITY_CHANGE_SPECIALIST,
     [](city_request_packet &r) { r.specialist_from = 7; r.specialist_to = 9; }},
    {"a worklist entry beyond the tables", PKT_CITY_WORKLIST,
     [](city_request_packet &r) { r.worklist.ids[0] = 60000; r.worklist.ids[1] = WORKLIST_END; }},
    {"Boris's city sold", PKT_CITY_SELL,
     [](city_request_packet &r) { r.city_id = FAR; r.build_id = PALACE; }},
    {"Boris's city bought", PKT_CITY_BUY, [](city_request_packet &r) { r.city_id = FAR; }},
    {"Boris's city renamed", PKT_CITY_RENAME,
     [](city_request_packet &r) { r.city_id = FAR; safe_strcpy_array(r.name, "Mine"); }},
    {"Boris's city rearranged", PKT_CITY_MAKE_SPECIALIST,
     [](city_request_packet &r) { r.city_id = FAR; r.worker_x = 2; r.worker_y = 2; }},
    {"Boris's worklist", PKT_CITY_WORKLIST, [](city_request_packet &r) { r.city_id = FAR; }},
    {"a city that does not exist", PKT_CITY_CHANGE,
     [](city_request_packet &r) { r.city_id = 9999; r.build_id = COINAGE; }},
  };
  for (const auto &c : cases) {
    // A fresh copy for each case keeps the fields spoiled by one from leaking into the next.
    city_request_packet hostile = request;
    c.shape(hostile);
    city_send(ann(), c.type, hostile);
    EXPECT_TRUE(answers(ann()).silent()) << c.name;
    EXPECT_TRUE(answers(boris()).silent()) << c.name;
  }
  // Silence cannot tell a refused request from a lost one. This log line, caused by the last
  // case's city 9999, shows that the requests reached their handler.
  EXPECT_TRUE(wait_line(server, "Pcity null in handle_city_change (Ann, id = 9999)!"));
  city_info_packet after = city_fetch(ann(), HOME);
  EXPECT_EQ(after.currently_building, before.currently_building);
  // The end mark in first place means that the entry 60000 was not stored.
  EXPECT_EQ(after.worklist.ids[0], WORKLIST_END);
  EXPECT_STREQ(after.city_map, before.city_map);
  city_info_packet far_after = city_fetch(boris(), FAR);
  EXPECT_STREQ(far_after.name, "Far");
  EXPECT_STREQ(far_after.city_map, far_before.city_map);
  EXPECT_EQ(far_after.shield_stock, far_before.shield_stock);
}

}  // namespace
