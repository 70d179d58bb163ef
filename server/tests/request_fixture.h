// Requests of real clients to the real qelserver over loopback, in games
// loaded from hand-made files and in new games on the shipped rules: what
// each client was sent, read up to a request with a known answer, and
// Ann's and Boris's small games.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "capability.h"
#include "join_client.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "packets_world.h"
#include "player.h"
#include "savegame_fixture.h"
#include "server_process.h"
#include "support.h"

using texts = std::vector<std::string>;

// What a client was sent, in order, up to a notice that ends the look.
struct client_log {
  texts notices;
  std::vector<int> events;
  std::vector<std::pair<int, int>> places;  // of the notices
  std::vector<player_info_packet> players;
  std::vector<city_info_packet> city_records;
  int cities = 0;

  // The last record of the player, which must have come; a copy, which
  // outlives the log.
  player_info_packet player(int player_no) const
  {
    for (auto it = players.rbegin(); it != players.rend(); ++it) {
      if (it->playerno == player_no) {
        return *it;
      }
    }
    ADD_FAILURE() << "no record of player " << player_no;
    return player_info_packet{};
  }

  // The last record of the city, which must have come.
  city_info_packet city(int id) const
  {
    for (auto it = city_records.rbegin(); it != city_records.rend(); ++it) {
      if (it->id == id) {
        return *it;
      }
    }
    ADD_FAILURE() << "no record of city " << id;
    return city_info_packet{};
  }

  bool silent() const { return notices.empty() && players.empty() && cities == 0; }
};

// A request with a known answer: what came before it answered the
// requests sent before.
inline const char *const REQUEST_MARK = "Game: request for unknown report (type 9)";

// Up to the first packet of the type; for chat, the first notice that
// begins with the text.
client_log read_until(test_client &client, const std::string &last_prefix,
                      int last_type = PKT_CHAT_MSG);
client_log answers(test_client &client);

// Ann's game: the city Home (id 101) at (5,5) and Ford (id 103) at
// (10,5), each working its own square and one east of it, roads on all
// four: a bulb a turn from each at her 60 percent of science. Chiefdom;
// only "None" known; the research Foraging.
savegame_fixture ann_file();
savegame_fixture pact_set(savegame_fixture f, int state);
// Boris beside Ann, with the city Far (id 104) at (20,5), at peace with
// nobody yet (neutral both ways) and holding an embassy with her.
savegame_fixture ann_and_boris_file();

class RequestGameTest : public testing::Test {
protected:
  void SetUp() override { capability_setup(); }
  void TearDown() override { stop(); }

  // The game of the file loaded and started, a client at each player.
  void load(const savegame_fixture &file, const std::vector<const char *> &names);
  // A new game of the shipped rules, a client at each name, every human
  // with the first leader of the nation of its number.
  void new_game(const std::vector<const char *> &names, const std::string &settings = "");
  // The console's start, and the game's first packets read.
  void start();
  // Every client ends the turn; what each was sent up to the new year.
  std::vector<client_log> turn_end();
  void stop();
  // Joined; the greeting comes with the first answers.
  void join(const char *name);

  test_client &ann() { return clients.at(0); }
  test_client &boris() { return clients.at(1); }

  scratch_dir scratch;
  running_server server{};
  bool running = false;
  std::deque<test_client> clients;
  std::string server_output;
  std::vector<client_log> start_logs;  // of a new game, up to the running state
};
