/*
 * Drives a separate server process through its console input and through clients that speak the
 * game protocol. The save builders each extend the one before, and load starts a server from such
 * a file while new_game starts one without. Both stop any earlier server, join the clients by name
 * and then start the game. After that, read_until gathers what a client is sent up to a closing
 * packet, and answers and turn_end rely on it.
 */
#include "request_fixture.h"

#include "improvement.h"
#include "worklist.h"

// Ends at the first packet of last_type; the prefix matters only when that type is chat, and an
// empty one matches any text. The 5 seconds apply to each packet, not to the whole read. On a
// timeout the test is marked failed and the partial log is returned.
client_log read_until(test_client &client, const std::string &last_prefix, int last_type)
{
  client_log log;
  for (;;) {
    int type = -1;
    void *record = client_next_packet(client, &type, 5000);
    if (!record) {
      ADD_FAILURE() << "\"" << last_prefix << "\" did not come after " << log.notices.size()
                    << " notices, " << log.players.size() << " records; last: "
                    << (log.notices.empty() ? "" : log.notices.back());
      return log;
    }
    if (type == PKT_CHAT_MSG) {
      const auto *notice = static_cast<const generic_message_packet *>(record);
      log.notices.push_back(notice->message);
      log.events.push_back(notice->event);
      log.places.emplace_back(notice->x, notice->y);
    } else if (type == PKT_PLAYER_INFO) {
      log.players.push_back(*static_cast<const player_info_packet *>(record));
    } else if (type == PKT_CITY_INFO) {
      log.cities++;
      log.city_records.push_back(*static_cast<const city_info_packet *>(record));
    }
    // The record is copied into the log above, since it is gone after this.
    packet_record_free(type, record);
    if (type == last_type
        && (type != PKT_CHAT_MSG || log.notices.back().rfind(last_prefix, 0) == 0)) {
      if (type == PKT_CHAT_MSG) {
        // The closing line is only a marker. It leaves all three lists, which must stay the same
        // length because one index serves them all.
        log.notices.pop_back();
        log.events.pop_back();
        log.places.pop_back();
      }
      return log;
    }
  }
}

client_log answers(test_client &client)
{
  int report = 9;
  // This request follows whatever the client has already sent on the same connection, so what
  // arrives ahead of the marked reply belongs to the earlier requests.
  write_packet_generic_integer(client.pc, PKT_REPORT_REQUEST, &report);
  return read_until(client, REQUEST_MARK);
}

savegame_fixture ann_file()
{
  savegame_fixture f = running_fixture();
  const int foraging = 1;
  f.set("player0.researching", foraging).set("player0.nunits", 0).set("player0.ncities", 2);
  f.set("player0.c0.currently_building", B_COINAGE);
  // Gathered first and dropped afterwards, because dropping changes the entries being walked.
  std::vector<std::pair<std::string, std::string>> unit;
  for (const auto &entry : f.entries) {
    if (entry.first.rfind("player0.u0.", 0) == 0) {
      unit.push_back(entry);
    }
  }
  for (const auto &entry : unit) {
    f.drop(entry.first);
  }
  std::vector<std::pair<std::string, std::string>> second;
  for (const auto &[key, value] : f.entries) {
    if (key.rfind("player0.c0.", 0) == 0) {
      // The prefix is 11 characters long, so "player0.c0.id" becomes "player0.c1.id".
      second.emplace_back("player0.c1." + key.substr(11), value);
    }
  }
  for (const auto &[key, value] : second) {
    f.add(key, value);
  }
  // The copied city would otherwise share the first one's id, column and name; its other values
  // stay the same.
  f.set("player0.c1.id", 103).set("player0.c1.x", 10).text("player0.c1.name", "Ford");
  for (int x : {5, 6, 10, 11}) {
    f.row_char("map.l005", x, '2');
  }
  return f;
}

savegame_fixture pact_set(savegame_fixture f, int state)
{
  // The state is stored once on each side, and both must agree.
  return f.set("player0.diplstate1.type", state).set("player1.diplstate0.type", state);
}

savegame_fixture ann_and_boris_file()
{
  savegame_fixture f = ann_file();
  std::vector<std::pair<std::string, std::string>> boris;
  for (const auto &[key, value] : f.entries) {
    // The second city is left out, which is why ncities becomes 1 below. With 8 characters cut,
    // "player0.c0.x" becomes "player1.c0.x".
    if (key.rfind("player0.", 0) == 0 && key.rfind("player0.c1.", 0) != 0) {
      boris.emplace_back("player1." + key.substr(8), value);
    }
  }
  for (const auto &[key, value] : boris) {
    f.add(key, value);
  }
  f.text("player1.name", "Boris").set("player1.race", 1).set("player1.ncities", 1)
      .set("player1.embassy", 1).set("player1.c0.id", 104).set("player1.c0.x", 20)
      .text("player1.c0.name", "Far");
  f.set("game.nplayers", 2).set("game.max_players", 2).set("map.r1sx", 20).set("map.r1sy", 5);
  for (int y = 0; y < FIXTURE_YSIZE; y++) {
    char key[16];
    safe_snprintf(key, sizeof(key), "map.a%03d", y);
    f.text(key, std::string(FIXTURE_XSIZE, '3'));
  }
  return pact_set(f, DS_NEUTRAL);
}

void RequestGameTest::load(const savegame_fixture &file, const std::vector<const char *> &names)
{
  stop();
  server = server_start({"-f", file.write(scratch.path)});
  // Set before the joins, so that stop still ends this server when a join fails.
  running = true;
  for (const char *name : names) {
    join(name);
  }
  start();
}

void RequestGameTest::new_game(const std::vector<const char *> &names, const std::string &settings)
{
  stop();
  server = server_start({});
  running = true;
  for (const char *name : names) {
    join(name);
  }
  // The settings run straight into the start command, so unless empty they must end with a
  // newline.
  process_send(server.child, settings + "start\n");
  EXPECT_TRUE(wait_line(server, "Starting game."));
  static const char *const leaders[] = {"Edrith Vael", "Aine Corra"};
  for (size_t i = 0; i < clients.size(); i++) {
    // Client i asks for nation i, so no two choices clash. There are two leader names, so at most
    // two clients can be named.
    alloc_nation_packet choice = {static_cast<int>(i), "", 1, 0};
    safe_strcpy_array(choice.name, leaders[i]);
    write_packet_alloc_nation(clients[i].pc, &choice);
  }
  for (test_client &client : clients) {
    start_logs.push_back(read_until(client, "", PKT_GAME_STATE));
  }
}

void RequestGameTest::start()
{
  process_send(server.child, "start\n");
  EXPECT_TRUE(wait_line(server, "Starting game."));
  for (test_client &client : clients) {
    answers(client);
  }
}

std::vector<client_log> RequestGameTest::turn_end()
{
  generic_message_packet done = {"", -1, -1, -1};
  // Everyone reports done before anything is read, so that no read waits on a player who has yet
  // to finish.
  for (test_client &client : clients) {
    write_packet_generic_message(client.pc, PKT_TURN_DONE, &done);
  }
  std::vector<client_log> logs;
  for (test_client &client : clients) {
    logs.push_back(read_until(client, "Year: "));
  }
  return logs;
}

void RequestGameTest::stop()
{
  // Makes a repeated stop harmless, and lets load and new_game call it when nothing runs yet.
  if (!running) {
    return;
  }
  process_send(server.child, "quit\n");
  process_result result = process_finish(server.child);
  EXPECT_EQ(result.exit_status, 0) << result.out;
  server_output = result.out;
  for (test_client &client : clients) {
    client_close(client);
  }
  clients.clear();
  start_logs.clear();
  running = false;
}

void RequestGameTest::join(const char *name)
{
  clients.push_back(client_connect(server.port));
  client_join(clients.back(), name);
  join_reply_packet reply = client_join_reply(clients.back());
  // A failed assertion leaves only this method; the caller's loop goes on to the next name.
  ASSERT_EQ(reply.accepted, 1) << reply.message;
}

