// The process-wide game record.
// Placeholder: only the fields the server's start-up needs so far; the game
// model fills in the whole record and its defaults.
#pragma once

#include <cstdint>
#include <ctime>

#define DEFAULT_META_SERVER_PORT 12245

struct game_record {
  char metaserver[256];
  uint16_t metaserver_port;
  char metastring[256];
  int fresh_game;
  int timeout;        // seconds a turn may last; 0 = no limit
  time_t turn_start;  // wall-clock time at which the current turn began
};

extern game_record game;

void game_set_defaults();
