// Unit orders of a client to the real qelserver over loopback: orders
// that name squares off the map, types and activities that do not exist,
// steps too long, and other players' units change nothing, and the game
// goes on turn after turn.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "packets_catalogue.h"
#include "packets_request.h"
#include "packets_world.h"
#include "started_game.h"
#include "test_process.h"
#include "unit.h"

namespace {

class UnitOrders : public InFreshFolder {
protected:
  void SetUp() override
  {
    InFreshFolder::SetUp();
    s = server_start({});
    for (const char *command : {"set xsize 40\n", "set ysize 25\n", "set saveturns 0\n"}) {
      process_send(s.child, command);
    }
    ASSERT_TRUE(wait_line(s, "Option: saveturns has been set to 0."));
  }

  running_server s;
};

TEST_F(UnitOrders, HostileOrdersChangeNothingAndTheTurnsGoOn)
{
  std::vector<unit_info_packet> units;
  test_client ann = game_started(s, &units);
  ASSERT_FALSE(units.empty());
  int own = units[0].owner;
  std::map<int, std::pair<int, int>> where;
  for (const unit_info_packet &u : units) {
    if (u.owner == own) {
      where[u.id] = {u.x, u.y};
    }
  }
  const unit_info_packet &u = units[0];
  // An id that is none of Ann's: a unit of a computer player, or nothing.
  int foreign = 101;
  while (where.count(foreign)) {
    foreign++;
  }

  auto move_to = [&](int id, int x, int y) {
    move_unit_packet move = {x, y, id};
    write_packet_move_unit(ann.pc, &move);
  };
  auto request = [&](int type, int id, int x, int y) {
    unit_request_packet packet = {id, 0, x, y, ""};
    write_packet_unit_request(ann.pc, &packet, type);
  };
  const std::vector<std::function<void()>> turns = {
    [&] {
      move_to(u.id, 250, 250);
      move_to(u.id, (u.x + 2) % 40, u.y);
    },
    [&] {
      request(PKT_UNIT_GOTO_TILE, u.id, 250, 250);
      unit_connect_packet connect = {ACTIVITY_ROAD, u.id, 60000, 60000};
      write_packet_unit_connect(ann.pc, &connect);
    },
    [&] {
      write_packet_unittype_info(ann.pc, 255, 0);
      unit_info_packet info = u;
      info.activity = 200;
      write_packet_unit_info(ann.pc, &info);
    },
    [&] {
      move_to(foreign, 1, 1);
      request(PKT_UNIT_DISBAND, foreign, 0, 0);
      request(PKT_UNIT_GOTO_TILE, foreign, u.x, u.y);
      request(PKT_UNIT_PARADROP, foreign, u.x, u.y);
      request(PKT_UNIT_UPGRADE, foreign, 0, 0);
    },
  };
  for (size_t turn = 0; turn < turns.size(); turn++) {
    turns[turn]();
    turn_done_send(ann);
    bool new_year = false;
    while (!new_year) {
      int type = -1;
      void *record = client_next_packet(ann, &type, 10000);
      ASSERT_NE(record, nullptr) << "no new year after turn " << turn;
      if (type == PKT_UNIT_INFO) {
        const auto *info = static_cast<unit_info_packet *>(record);
        auto known = where.find(info->id);
        if (known != where.end()) {
          EXPECT_EQ(std::make_pair(info->x, info->y), known->second) << "turn " << turn;
        }
      }
      new_year = type == PKT_NEW_YEAR;
      packet_record_free(type, record);
    }
  }
  quit(s, ann);
}

}  // namespace
