#include "stdinhand.h"

#include <cassert>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "console.h"
#include "game.h"
#include "log.h"
#include "map.h"
#include "packets.h"
#include "packets_generic.h"
#include "player.h"
#include "plrhand.h"
#include "sernet.h"
#include "srv_main.h"
#include "srv_turn.h"
#include "support.h"

namespace {

void quit_game(const char *)
{
  generic_message_packet shutdown = {"", -1, -1, -1};
  for (int i = 0; i < game.nplayers; i++) {
    write_packet_generic_message(game.players[i].conn, PKT_SERVER_SHUTDOWN, &shutdown);
  }
  connection_slots_close_all();
  console_puts(C_OK, "Goodbye.");
  console_flush();
  exit(EXIT_SUCCESS);
}

int players_connected_or_ai()
{
  int count = 0;
  for (int i = 0; i < game.nplayers; i++) {
    const player *pplayer = &game.players[i];
    if (pplayer->is_connected || pplayer->ai.control) {
      count++;
    }
  }
  return count;
}

void start_game(const char *)
{
  if (server_state != PRE_GAME_STATE) {
    console_puts(C_FAIL, "Cannot start the game: it is already running.");
    return;
  }
  if (map.start_positions_fixed && game.max_players > map.num_start_positions) {
    log_message(LOG_VERBOSE,
                "Reduced maxplayers from %i to %i to fitto the number of start positions.",
                game.max_players, map.num_start_positions);
    game.max_players = map.num_start_positions;
  }
  bool cut = false;
  while (game.nplayers > game.max_players) {
    player_remove(&game.players[game.max_players]);
    cut = true;
  }
  if (cut) {
    log_message(LOG_VERBOSE,
                "Had to cut down the number of players to the number of map start "
                "positions, there must be something wrong with the savegame or you "
                "adjusted the maxplayers value.");
  }
  if (game.min_players > players_connected_or_ai()) {
    console_puts(C_FAIL, "Not enough players, game will not start.");
    return;
  }
  game_start_request();
}

// Nation selection has no world to save yet.
void save_game(const char *filename)
{
  if (server_state == SELECT_RACES_STATE) {
    console_puts(C_SYNTAX, "The game cannot be saved before it is started.");
    return;
  }
  game_save_to_file(filename);
}

void rfc_style_set(const char *)
{
  console_set_style(1);
}

void free_style_set(const char *)
{
  console_set_style(0);
}

struct console_command {
  const char *name;
  void (*handler)(const char *argument);
};

// Placeholder until the command executor is built: the few commands that
// run the console itself and start the game, by their full names.
const console_command console_commands[] = {
  {"start", start_game},
  {"quit", quit_game},
  {"save", save_game},
  {"rfcstyle", rfc_style_set},
  {"freestyle", free_style_set},
};

}  // namespace

void command_line_execute(player *, const char *text)
{
  while (isspace(static_cast<unsigned char>(*text))) {
    text++;
  }
  if (*text == '\0' || *text == '#') {
    return;
  }
  while (*text && !isalnum(static_cast<unsigned char>(*text))) {
    text++;
  }
  char word[64];
  size_t length = 0;
  while (isalnum(static_cast<unsigned char>(text[length]))) {
    length++;
  }
  if (length < sizeof(word)) {
    memcpy(word, text, length);
    word[length] = '\0';
    // The argument: the rest of the line without the blanks around it.
    const char *rest = text + length;
    while (isspace(static_cast<unsigned char>(*rest))) {
      rest++;
    }
    std::string argument = rest;
    while (!argument.empty() && isspace(static_cast<unsigned char>(argument.back()))) {
      argument.pop_back();
    }
    for (const console_command &command : console_commands) {
      if (str_casecmp(word, command.name) == 0) {
        command.handler(argument.c_str());
        return;
      }
    }
  }
  console_puts(C_SYNTAX, "Unknown command.  Try 'help'.");
}

void game_start_request()
{
  if (server_state != PRE_GAME_STATE) {
    console_puts(C_SYNTAX, "The game is already running.");
    return;
  }
  console_puts(C_OK, "Starting game.");
  server_state = SELECT_RACES_STATE;
  // The pregame's wait returns at once.
  turn_end_requested = 1;
  game.turn_start = time(nullptr);
}

// Placeholder until the computer-player commands are built: only the
// control changes hands; the notices, the skill level and the pacts come
// with them.
void player_toggle_ai(player *, player *pplayer)
{
  if (!player_is_barbarian(pplayer)) {
    pplayer->ai.control = !pplayer->ai.control;
  }
}

const char *ai_skill_text(int level)
{
  assert(level>0 && level<=10);
  switch (level) {
  case 3:
    return "easy";
  case 5:
    return "normal";
  case 7:
    return "hard";
  default:
    return "UNKNOWN";
  }
}

void ai_skill_set(player *pplayer, int level)
{
  // Only the easy and normal players are handicapped; only the easy one
  // errs and expands slowly.
  pplayer->ai.handicap = level == 3 || level == 5 ? 0x700 : 0;
  pplayer->ai.fuzzy = level == 3 ? 300 : 0;
  pplayer->ai.expand = level == 3 ? 30 : 100;
  pplayer->ai.skill_level = level;
}

void ai_skill_set_announce(player *pplayer, int level)
{
  ai_skill_set(pplayer, level);
  console_printf(C_OK, "%s is now %s.", pplayer->name, ai_skill_text(level));
}

// Placeholder until the server settings are built: no setting to report.
void report_server_options(player *, int)
{
}

// Placeholder until command scripts are built.
bool command_script_run(const char *)
{
  return false;
}
