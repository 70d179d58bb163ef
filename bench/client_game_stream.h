// A whole game as one human player's client receives it, for the client
// benchmarks: the real qelserver runs a 300-turn game on a 200 x 100 map
// with 29 computer players, and a loopback relay between it and a player
// that ends every turn at once records what the server sends. The
// recording is kept in a file of the build tree and made again only when
// that is missing. The replay hands each turn's bytes to the client core
// as its socket reader would and prints the client's time per turn and
// per packet around turns 50, 150 and 300.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

constexpr int CLIENT_GAME_TURNS = 300;

struct client_game_recording {
  std::vector<unsigned char> stream;
  // Turn k (1 .. CLIENT_GAME_TURNS) ends at turn_ends[k]: after its new
  // year packet; turn_ends[0] ends the start (rulesets, the first world).
  std::vector<size_t> turn_ends;
  std::vector<int> turn_packets;
};

const client_game_recording &client_game_recording_get();

// Feeds the start, then every turn, calling after_turn after each (to let
// a front end draw), in `passes` passes with reset before each; each
// turn's time is its best over the passes, which keeps other work on the
// machine out of the figures. Prints them under the front end's name and
// returns the ratio of the cost per packet at the last turns to that
// around turn 50.
double client_game_replay(const client_game_recording &recording, const char *front_end,
                          int passes, const std::function<void()> &reset,
                          const std::function<void()> &after_turn);
