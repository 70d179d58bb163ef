/*
 * Obtains the byte stream of a whole game and replays it into the client core against the clock.
 * client_game_recording_get takes the stream from a cache file if recording_index can cut it into
 * the expected turns; otherwise recorded_game_play runs a server and a player with relay_run
 * between them on its own thread, and the result is indexed and stored. client_game_replay feeds
 * the slices between successive turn ends, so it relies on that index: entry 0 is the start and
 * entry k is turn k.
 */
#include "client_game_stream.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "capability.h"
#include "client_feed.h"
#include "clinet.h"
#include "join_client.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "qelclient.h"
#include "server_process.h"
#include "support.h"
#include "test_process.h"
#include "test_socket.h"

namespace {

const char *const SETTINGS[] = {
    "set xsize 200", "set ysize 100", "set aifill 30", "set endyear 5000", "set saveturns 0",
};
// The turns whose figures are shown: the window of ten turns that ends
// at each.
const int REPORTED_TURNS[] = {50, 150, CLIENT_GAME_TURNS};
constexpr int WINDOW = 10;

std::string cache_path()
{
  // The result is ignored since the directory usually exists already. The turn count is part of
  // the file name, so a build with another count does not pick up this recording.
  mkdir(QEL_BENCH_CACHE_DIR, 0755);
  return std::string(QEL_BENCH_CACHE_DIR) + "/client_game_" + std::to_string(CLIENT_GAME_TURNS)
         + ".stream";
}

// Everything the server sends the player goes through here on its way.
struct relay {
  int listener = -1;
  int port = 0;
  // Only the relay thread appends here, without a lock, so it may be read only after that thread
  // has been joined.
  std::vector<unsigned char> from_server;
};

bool write_all(int sock, const unsigned char *data, size_t size)
{
  while (size > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that would end the benchmark.
    ssize_t sent = send(sock, data, size, MSG_NOSIGNAL);
    if (sent <= 0) {
      return false;
    }
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

// Serves exactly one player: it waits for the player's connection, then opens its own to the
// server and copies bytes both ways until either side closes or fails. Closing both sockets at the
// end passes the hang-up on to the other side.
void relay_run(relay *r, int server_port)
{
  int player = accept(r->listener, nullptr, nullptr);
  int server = loopback_connect(server_port);
  unsigned char buffer[65536];
  pollfd fds[2] = {{player, POLLIN, 0}, {server, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      break;
    }
    // Any event counts, not just POLLIN: a hang-up or an error also leads to recv, whose result of
    // 0 or less ends the loop.
    if (fds[1].revents) {
      ssize_t got = recv(server, buffer, sizeof(buffer), 0);
      if (got <= 0) {
        break;
      }
      r->from_server.insert(r->from_server.end(), buffer, buffer + got);
      if (!write_all(player, buffer, static_cast<size_t>(got))) {
        break;
      }
    }
    if (fds[0].revents) {
      ssize_t got = recv(player, buffer, sizeof(buffer), 0);
      if (got <= 0 || !write_all(server, buffer, static_cast<size_t>(got))) {
        break;
      }
    }
  }
  close(player);
  close(server);
}

void turn_done_send(test_client &client)
{
  generic_message_packet done = {"", -1, -1, -1};
  write_packet_generic_message(client.pc, PKT_TURN_DONE, &done);
}

// The player joins, the console starts the game, the player takes the
// first nation and ends every turn as soon as it begins.
std::vector<unsigned char> recorded_game_play()
{
  fprintf(stderr, "Recording a game of %d turns (once)...\n", CLIENT_GAME_TURNS);
  running_server server = server_start_in(temp_dir_make(), "");
  for (const char *setting : SETTINGS) {
    process_send(server.child, std::string(setting) + "\n");
  }
  relay r;
  // The socket listens before the thread starts, so the player's connection below cannot come too
  // early for it.
  r.listener = loopback_listen(&r.port);
  std::thread relaying(relay_run, &r, server.port);
  test_client player = client_connect(r.port);
  client_join(player, "Ann");
  if (client_join_reply(player).accepted != 1) {
    throw std::runtime_error("the server refused the player");
  }
  process_send(server.child, "start\n");
  int years = 0;
  while (years < CLIENT_GAME_TURNS) {
    int type = -1;
    void *record = client_next_packet(player, &type, 120000);
    if (!record) {
      throw std::runtime_error("the game stopped after " + std::to_string(years) + " turns");
    }
    // The choice is made only before the first new year; later requests of this type are ignored.
    if (type == PKT_SELECT_NATION && years == 0) {
      alloc_nation_packet choice = {0, "Edrith Vael", 1, 0};
      write_packet_alloc_nation(player.pc, &choice);
    } else if (type == PKT_GAME_STATE && *static_cast<int *>(record) == CLIENT_GAME_RUNNING_STATE) {
      turn_done_send(player);
    } else if (type == PKT_NEW_YEAR) {
      years++;
      // The console's output must not fill its pipe.
      process_wait_output(server.child, "\x01", 0.0);
      turn_done_send(player);
    }
    packet_record_free(type, record);
  }
  process_send(server.child, "quit\n");
  process_finish(server.child, 60.0);
  client_close(player);
  // The relay ends once a connection closes, which the quit and client_close have brought about;
  // after the join the recorded bytes no longer change.
  relaying.join();
  close(r.listener);
  return r.from_server;
}

// Packets are framed by their 16-bit length (high byte first), the type
// after it.
bool recording_index(client_game_recording *recording)
{
  const std::vector<unsigned char> &s = recording->stream;
  recording->turn_ends.clear();
  // One counter is always open for the packets after the latest end. The last one is dropped after
  // the loop, which leaves both lists equally long: 301 entries for 300 turns.
  recording->turn_packets.assign(1, 0);
  size_t at = 0;
  while (at + 3 <= s.size() && static_cast<int>(recording->turn_ends.size()) <= CLIENT_GAME_TURNS) {
    // The length includes its own two bytes and the type byte. Bytes 1 and 44 give 1 * 256 + 44 =
    // 300, so the next packet begins 300 bytes further on. A length under 3 or past the end of the
    // stream rejects the recording.
    size_t length = static_cast<size_t>(s[at] << 8 | s[at + 1]);
    if (length < 3 || at + length > s.size()) {
      return false;
    }
    int type = s[at + 2];
    at += length;
    recording->turn_packets.back()++;
    if (type == PKT_NEW_YEAR || (recording->turn_ends.empty() && type == PKT_GAME_STATE)) {
      // The start ends with the game state; every turn with its new year.
      if (type == PKT_GAME_STATE && s[at - 1] != CLIENT_GAME_RUNNING_STATE) {
        // Any other state leaves the start open, with this packet counted in it. The state is read
        // from the packet's last byte, as the position has already moved past the packet.
        continue;
      }
      recording->turn_ends.push_back(at);
      recording->turn_packets.push_back(0);
    }
  }
  recording->turn_packets.pop_back();
  return static_cast<int>(recording->turn_ends.size()) == CLIENT_GAME_TURNS + 1;
}

double ms_between(std::chrono::steady_clock::time_point from,
                  std::chrono::steady_clock::time_point to)
{
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

const client_game_recording &client_game_recording_get()
{
  // Built on the first call and shared by later ones. If the recording throws, the static stays
  // uninitialised and the next call tries again.
  static const client_game_recording recording = [] {
    client_game_recording made;
    std::string path = cache_path();
    std::string cached = access(path.c_str(), R_OK) == 0 ? file_read_all(path) : "";
    made.stream.assign(cached.begin(), cached.end());
    // A cached file that is cut short before its last turn fails here too and is replaced by a new
    // recording.
    if (!recording_index(&made)) {
      made.stream = recorded_game_play();
      if (!recording_index(&made)) {
        throw std::runtime_error("the recorded game has not its turns");
      }
      file_write_all(path, std::string(made.stream.begin(), made.stream.end()));
    }
    return made;
  }();
  return recording;
}

double client_game_replay(const client_game_recording &recording, const char *front_end,
                          int passes, const std::function<void()> &reset,
                          const std::function<void()> &after_turn)
{
  std::vector<double> turn_ms(recording.turn_ends.size(), 1e30);
  for (int pass = 0; pass < passes; pass++) {
    reset();
    // Set after each reset and before the first byte, so that no pass depends on what reset leaves
    // here.
    safe_strcpy_array(server_connection.capability, own_capabilities);
    size_t from = 0;
    for (size_t turn = 0; turn < recording.turn_ends.size(); turn++) {
      // The clock covers both the packet handling and after_turn; the reset stays outside it.
      auto start = std::chrono::steady_clock::now();
      client_receives_bytes(recording.stream.data() + from, recording.turn_ends[turn] - from);
      after_turn();
      turn_ms[turn] = std::min(turn_ms[turn], ms_between(start, std::chrono::steady_clock::now()));
      from = recording.turn_ends[turn];
    }
  }
  printf("%s: %zu bytes, %d turns, best of %d passes; the start (rulesets, first world): "
         "%d packets, %.1f ms\n",
         front_end, recording.stream.size(), CLIENT_GAME_TURNS, passes,
         recording.turn_packets[0], turn_ms[0]);
  double first_per_packet = 0;
  double last_per_packet = 0;
  for (int turn : REPORTED_TURNS) {
    double ms = 0;
    int packets = 0;
    // For turn 50 this adds up entries 41 to 50, so the start in entry 0 is never part of a
    // window.
    for (int k = turn - WINDOW + 1; k <= turn; k++) {
      ms += turn_ms[static_cast<size_t>(k)];
      packets += recording.turn_packets[static_cast<size_t>(k)];
    }
    // The window's total time over its total packets: 2 ms for 400 packets is 5 us each.
    double per_packet_us = packets ? ms * 1000.0 / packets : 0;
    printf("%s: turns %d-%d: %.3f ms a turn, %.1f packets a turn, %.2f us a packet\n",
           front_end, turn - WINDOW + 1, turn, ms / WINDOW,
           static_cast<double>(packets) / WINDOW, per_packet_us);
    // Keeps the figure of the earliest window that had one, while the last is overwritten each
    // time. With 5 us at turn 50 and 6 us at turn 300 the ratio is 1.2.
    first_per_packet = first_per_packet ? first_per_packet : per_packet_us;
    last_per_packet = per_packet_us;
  }
  double ratio = first_per_packet > 0 ? last_per_packet / first_per_packet : 0;
  printf("%s: cost a packet at turn %d / at turn 50: %.2f (goal: at most 1.5)\n", front_end,
         CLIENT_GAME_TURNS, ratio);
  fflush(stdout);
  return ratio;
}
