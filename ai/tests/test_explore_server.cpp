// A human player's Explore order on the real qelserver: the unit sets out
// at once, and the player is shown squares it had never seen.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "ai_server_game.h"
#include "capability.h"
#include "packets.h"
#include "savegame_fixture.h"
#include "unit.h"

namespace {

// Takes the first unit entry with that name from the rules the client has collected, or gives -1
// if there is none. The type is compared too, so an entry of another kind with the same name
// cannot match.
int rules_unit_type(const test_client &client, const std::string &name)
{
  for (const rules_entry &entry : client.rules) {
    if (entry.type == PKT_RULESET_UNIT && entry.name == name) {
      return entry.id;
    }
  }
  return -1;
}

TEST(ExploreServer, AHumansExplorerMovesAtOnceAndRevealsSquares)
{
  capability_setup();
  scratch_dir scratch;
  running_server s = server_start_in(scratch.path, "--debug 2");
  settings_send(s, {"aifill 0", "seed 5", "randseed 5", "timeout 0", "xsize 40", "ysize 25",
                    "saveturns 0"});
  test_client ann = client_joined(s.port, "Ann");
  process_send(s.child, "start\n");
  ASSERT_TRUE(wait_line(s, "Starting game."));
  client_nation_choose(ann, 0, "Ann");
  client_view view = view_until(ann, PKT_GAME_STATE);
  ASSERT_FALSE(view.infos.empty());
  int me = view.infos.back().player_idx;
  int pathfinder = rules_unit_type(ann, "Pathfinder");
  ASSERT_GE(pathfinder, 0);
  const unit_info_packet *explorer = nullptr;
  // If several units match, the last one stays. The pointer leads into view.units, so the view
  // must not change while it is in use.
  for (const unit_info_packet &u : view.units) {
    if (u.owner == me && u.type == pathfinder) {
      explorer = &u;
    }
  }
  ASSERT_NE(explorer, nullptr);
  std::set<std::pair<int, int>> seen;
  for (const tile_info_packet &t : view.tiles) {
    if (t.known != TILE_UNKNOWN) {
      seen.insert({t.x, t.y});
    }
  }

  // The order goes out as a copy, so *explorer keeps the starting position that the loop compares
  // with.
  unit_info_packet order = *explorer;
  order.activity = ACTIVITY_EXPLORE;
  write_packet_unit_info(ann.pc, &order);
  bool moved = false;
  int revealed = 0;
  // The loop ends at the first wait that brings no packet.
  for (;;) {
    int type = -1;
    void *record = client_next_packet(ann, &type, 1000);
    if (!record) {
      break;
    }
    if (type == PKT_UNIT_INFO) {
      auto *u = static_cast<unit_info_packet *>(record);
      moved = moved || (u->id == explorer->id && (u->x != explorer->x || u->y != explorer->y));
    } else if (type == PKT_TILE_INFO) {
      auto *t = static_cast<tile_info_packet *>(record);
      // insert gives true in .second the first time a square comes, so a square sent twice counts
      // once. An unknown square stops at the && and is not put in the set.
      revealed += t->known != TILE_UNKNOWN && seen.insert({t->x, t->y}).second;
    }
    packet_record_free(type, record);
  }
  EXPECT_TRUE(moved);
  EXPECT_GT(revealed, 0);
  client_close(ann);
  quit(s);
}

}  // namespace
