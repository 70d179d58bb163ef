// A real qelserver with one human player in a running game: Ann joins,
// the console starts the game, she takes nation 0 and the game runs. With
// the end of a turn from her side and the quit, and a fixture that runs
// each test in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "capability.h"
#include "join_client.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "packets_world.h"
#include "server_process.h"
#include "test_process.h"

// The units and the squares Ann was sent at the start go to `units` and
// `tiles` when given.
inline test_client game_started(running_server &s, std::vector<unit_info_packet> *units = nullptr,
                                std::vector<tile_info_packet> *tiles = nullptr)
{
  test_client ann = client_connect(s.port);
  client_join(ann, "Ann");
  EXPECT_EQ(client_join_reply(ann).accepted, 1);
  client_notices(ann);
  process_send(s.child, "start\n");
  EXPECT_TRUE(wait_line(s, "Starting game."));
  client_notices(ann, 5000);
  alloc_nation_packet choice = {0, "Edrith Vael", 1, 0};
  write_packet_alloc_nation(ann.pc, &choice);
  for (;;) {
    int type = -1;
    void *record = client_next_packet(ann, &type, 20000);
    EXPECT_NE(record, nullptr) << "the game does not run";
    if (!record) {
      break;
    }
    if (units && type == PKT_UNIT_INFO) {
      units->push_back(*static_cast<unit_info_packet *>(record));
    }
    if (tiles && type == PKT_TILE_INFO) {
      tiles->push_back(*static_cast<tile_info_packet *>(record));
    }
    std::string shown = packet_shown(type, record);
    packet_record_free(type, record);
    if (shown == "<type 38: 4>") {
      break;
    }
  }
  return ann;
}

// The number of the unit type of that name among the rules the client
// was sent; -1 when none.
inline int unit_type_named(const test_client &client, const std::string &name)
{
  for (const rules_entry &entry : client.rules) {
    if (entry.type == PKT_RULESET_UNIT && entry.name == name) {
      return entry.id;
    }
  }
  return -1;
}

inline void turn_done_send(test_client &client)
{
  generic_message_packet done = {"", -1, -1, -1};
  write_packet_generic_message(client.pc, PKT_TURN_DONE, &done);
}

inline void quit(running_server &s, test_client &client)
{
  process_send(s.child, "quit\n");
  EXPECT_EQ(process_finish(s.child).exit_status, 0);
  client_close(client);
}

// Tests whose servers write into the folder they run in (autosaves, the
// score log): each test runs in a fresh one, the servers it starts too.
class InFreshFolder : public testing::Test {
protected:
  void SetUp() override
  {
    capability_setup();
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    dir = temp_dir_make();
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }

  void TearDown() override { EXPECT_EQ(chdir(cwd), 0); }

  char cwd[4096];
  std::string dir;
};
