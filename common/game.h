// The process-wide game record.
// Placeholder: only the fields the server's start-up needs so far; the game
// model fills in the whole record and its defaults.
#pragma once

#include <cstdint>

#define DEFAULT_META_SERVER_PORT 12245

struct game_record {
  char metaserver[256];
  uint16_t metaserver_port;
  char metastring[256];
  int fresh_game;
};

extern game_record game;

void game_set_defaults();
