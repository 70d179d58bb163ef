// Goto and connect orders of a client to the real qelserver over loopback
// TCP: the unit walks its way, the turn's end carries the goto on, a
// connect order starts its work where it may, and orders that name a
// square off the map or another player's unit change nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "capability.h"
#include "join_client.h"
#include "map.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "packets_world.h"
#include "server_process.h"
#include "started_game.h"
#include "unit.h"

namespace {

class GotoOrders : public testing::Test {
protected:
  void SetUp() override { capability_setup(); }
};

// The last word the client had on each of its own units.
std::vector<unit_info_packet> own_units(const std::vector<unit_info_packet> &units, int me)
{
  std::vector<unit_info_packet> own;
  for (const unit_info_packet &u : units) {
    if (u.owner != me) {
      continue;
    }
    bool known = false;
    for (unit_info_packet &o : own) {
      if (o.id == u.id) {
        o = u;
        known = true;
      }
    }
    if (!known) {
      own.push_back(u);
    }
  }
  return own;
}

using shown_tiles = std::vector<tile_info_packet>;

const tile_info_packet *shown_tile(const shown_tiles &tiles, int x, int y)
{
  const tile_info_packet *last = nullptr;
  for (const tile_info_packet &t : tiles) {
    if (t.x == x && t.y == y) {
      last = &t;
    }
  }
  return last;
}

bool shown_land(const shown_tiles &tiles, int x, int y)
{
  const tile_info_packet *t = shown_tile(tiles, x, y);
  return t && t->known > 0 && t->type != T_OCEAN && t->type != T_VOID;
}

// Land where every step in or out costs a whole move and nothing happens
// on entering: no road, river or railroad (a longer way along one may be
// cheaper) and no hut (its surprise may end the walk).
bool shown_plain_land(const shown_tiles &tiles, int x, int y)
{
  const tile_info_packet *t = shown_tile(tiles, x, y);
  return shown_land(tiles, x, y) && (t->special & (S_ROAD | S_RIVER | S_RAILROAD | S_HUT)) == 0;
}

// The unit's packets until one passes the test; one with id 0 when none
// came within the time.
template <typename Test>
unit_info_packet unit_shown(test_client &client, int id, Test test)
{
  for (;;) {
    int type = -1;
    void *record = client_next_packet(client, &type, 5000);
    if (!record) {
      return unit_info_packet{};
    }
    if (type == PKT_UNIT_INFO) {
      unit_info_packet u = *static_cast<unit_info_packet *>(record);
      packet_record_free(type, record);
      if (u.id == id && test(u)) {
        return u;
      }
      continue;
    }
    packet_record_free(type, record);
  }
}

unit_info_packet unit_shown_at(test_client &client, int id, int x, int y)
{
  return unit_shown(client, id, [&](const unit_info_packet &u) { return u.x == x && u.y == y; });
}

TEST_F(GotoOrders, AClientsGotoWalksTheUnitAndTheTurnsEndCarriesItOn)
{
  running_server s = server_start({});
  const int xsize = 40;
  process_send(s.child, "set xsize " + std::to_string(xsize) + "\n");
  // One map every run: the walk below needs plain land around the start.
  process_send(s.child, "set seed 1\n");
  process_send(s.child, "set randseed 1\n");
  std::vector<unit_info_packet> units;
  shown_tiles tiles;
  test_client ann = game_started(s, &units, &tiles);
  // Ann joined first: player 0.
  std::vector<unit_info_packet> own = own_units(units, 0);
  ASSERT_EQ(own.size(), 3u);
  const unit_info_packet walker = own[0];
  const unit_info_packet worker = own[1];

  // Two squares of plain land in a diagonal row from a plain start, both
  // shown to the client: the one cheapest way there, in two steps.
  int mid_x = -1;
  int mid_y = -1;
  int far_x = -1;
  int far_y = -1;
  for (int dir : {DIR8_NORTHWEST, DIR8_NORTHEAST, DIR8_SOUTHWEST, DIR8_SOUTHEAST}) {
    int mx = (walker.x + DIR_DX[dir] + xsize) % xsize;
    int fx = (walker.x + 2 * DIR_DX[dir] + xsize) % xsize;
    int my = walker.y + DIR_DY[dir];
    int fy = walker.y + 2 * DIR_DY[dir];
    if (far_x < 0 && shown_plain_land(tiles, walker.x, walker.y)
        && shown_plain_land(tiles, mx, my) && shown_plain_land(tiles, fx, fy)) {
      mid_x = mx;
      mid_y = my;
      far_x = fx;
      far_y = fy;
    }
  }
  if (far_x < 0) {
    quit(s, ann);
    GTEST_SKIP() << "the start has no two squares of plain land in a row";
  }

  // Off the map, and another player's unit: nothing happens.
  unit_request_packet order = {};
  order.unit_id = walker.id;
  order.x = 5000;
  order.y = 1;
  write_packet_unit_request(ann.pc, &order, PKT_UNIT_GOTO_TILE);
  unit_connect_packet bad_connect = {ACTIVITY_LAST + 3, worker.id, far_x, far_y};
  write_packet_unit_connect(ann.pc, &bad_connect);
  EXPECT_EQ(client_packets(ann, 300), std::vector<std::string>{});

  // Founders move once a turn: one step now, the next at the turn's end.
  order.x = far_x;
  order.y = far_y;
  write_packet_unit_request(ann.pc, &order, PKT_UNIT_GOTO_TILE);
  unit_info_packet first = unit_shown_at(ann, walker.id, mid_x, mid_y);
  ASSERT_EQ(first.id, walker.id) << "no step to " << mid_x << "," << mid_y;
  EXPECT_EQ(first.activity, ACTIVITY_GOTO);
  EXPECT_EQ(first.goto_dest_x, far_x);
  EXPECT_EQ(first.goto_dest_y, far_y);
  turn_done_send(ann);
  // Arrived, its order done.
  unit_info_packet second = unit_shown(ann, walker.id, [&](const unit_info_packet &u) {
    return u.x == far_x && u.y == far_y && u.activity == ACTIVITY_IDLE;
  });
  EXPECT_EQ(second.id, walker.id) << "not idle on " << far_x << "," << far_y;

  // A connect order for road works at once on the start square when it has
  // no road yet.
  const tile_info_packet *start = shown_tile(tiles, worker.x, worker.y);
  ASSERT_NE(start, nullptr);
  if (start->special & S_ROAD) {
    quit(s, ann);
    GTEST_SKIP() << "the start has a road";
  }
  unit_connect_packet connect = {ACTIVITY_ROAD, worker.id, far_x, far_y};
  write_packet_unit_connect(ann.pc, &connect);
  unit_info_packet working = unit_shown_at(ann, worker.id, worker.x, worker.y);
  ASSERT_EQ(working.id, worker.id);
  EXPECT_EQ(working.activity, ACTIVITY_ROAD);
  EXPECT_EQ(working.connecting, 1);

  quit(s, ann);
}

}  // namespace
