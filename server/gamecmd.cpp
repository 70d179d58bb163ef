/*
 * Carries out the operator's commands that start, save and end the game, close connections, dump
 * rules and set access levels. A command that can be refused tests the server state and its
 * argument first, replies and returns, and only then acts. A start runs through the player cut and
 * the player count to game_start_request, which moves server_state on. The cmdlevel helpers share
 * new_connection_level and first_connection_level and keep the first at or above the new one,
 * whichever is changed; a connected player's own level changes only through set_cmdlevel.
 */
#include "gamecmd.h"

#include <cassert>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "commands.h"
#include "console.h"
#include "game.h"
#include "log.h"
#include "map.h"
#include "packets.h"
#include "packets_generic.h"
#include "player.h"
#include "plrhand.h"
#include "rulehooks.h"
#include "rulesdump.h"
#include "sernet.h"
#include "shared.h"
#include "srv_main.h"
#include "srv_turn.h"
#include "stdinhand.h"
#include "support.h"

namespace {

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

// A new game on a map with fixed start positions holds no more players
// than there are positions. A loaded running game keeps all its players:
// they may only be removed before a new game starts, and a civil war may
// have made more of them than the map had positions.
void start_players_cut()
{
  if (map.start_positions_fixed && game.max_players > map.num_start_positions) {
    log_message(LOG_VERBOSE,
                "Reduced maxplayers from %i to %i to fitto the number of start positions.",
                game.max_players, map.num_start_positions);
    game.max_players = map.num_start_positions;
  }
  // Index max_players is the first slot past the limit, so the loop asks for that slot again until
  // nplayers fits, and a refusal ends it at once. It also runs for maps without fixed positions,
  // where the limit may be below the number of players as well.
  bool cut = false;
  // A loaded game keeps its players (player_remove refuses).
  while (game.nplayers > game.max_players && player_remove(&game.players[game.max_players])) {
    cut = true;
  }
  if (cut) {
    log_message(LOG_VERBOSE,
                "Had to cut down the number of players to the number of map start "
                "positions, there must be something wrong with the savegame or you "
                "adjusted the maxplayers value.");
  }
}

// The cast matters: isalnum is undefined for negative values other than EOF, and a plain char
// holding a byte above 127 may be negative.
bool is_word_char(char c)
{
  return isalnum(static_cast<unsigned char>(c));
}

// The word after the level: a player name, which may hold blanks and '-',
// from the next letter or digit on.
std::string cmdlevel_target_word(const char *text)
{
  // Skipping to a letter or digit also drops an opening quote, and a closing quote ends the word:
  // "Louis XIV" typed in quotes gives Louis XIV.
  while (*text && !is_word_char(*text)) {
    text++;
  }
  const char *start = text;
  while (is_word_char(*text) || *text == '-' || *text == ' ' || *text == '\t') {
    text++;
  }
  return std::string(start, text);
}

// Barbarians are tested first, so they get their own line, or none when the caller is a player
// with no more than ALLOW_INFO. AI control comes before the connection test because an AI player
// may be connected too, and that connection is then listed as an observer.
void list_line(player *caller, const player *pplayer)
{
  if (player_is_barbarian(pplayer)) {
    if (!caller || player_access_level(caller) > ALLOW_INFO) {
      command_reply(CMD_LIST, caller, C_PLAIN, "%s (Barbarian, %s)", pplayer->name,
                    ai_skill_text(pplayer->ai.skill_level));
    }
  } else if (pplayer->ai.control) {
    if (pplayer->is_connected) {
      command_reply(CMD_LIST, caller, C_PLAIN, "%s (AI, difficulty level %s) is being observed from %s",
                    pplayer->name, ai_skill_text(pplayer->ai.skill_level), pplayer->addr);
    } else {
      command_reply(CMD_LIST, caller, C_PLAIN, "%s (AI, difficulty level %s) is not being observed",
                    pplayer->name, ai_skill_text(pplayer->ai.skill_level));
    }
  } else if (pplayer->is_connected) {
    command_reply(CMD_LIST, caller, C_PLAIN, "%s (human %s, command level %s) is connected from %s",
                  pplayer->name, pplayer->username,
                  access_level_name(player_access_level(pplayer)), pplayer->addr);
  } else {
    command_reply(CMD_LIST, caller, C_PLAIN, "%s is not connected", pplayer->name);
  }
}

// The level is kept in the connection, so a player without one is shown with ALLOW_NONE. Each
// player's line has the shape of the command that would set that level.
void cmdlevel_report(player *caller)
{
  command_reply(CMD_CMDLEVEL, caller, C_PLAIN, "Command levels in effect:");
  for (int i = 0; i < game.nplayers; i++) {
    const player *pplayer = &game.players[i];
    if (pplayer->conn) {
      command_reply(CMD_CMDLEVEL, caller, C_PLAIN, "cmdlevel %s %s",
                    access_level_name(pplayer->conn->access_level), pplayer->name);
    } else {
      command_reply(CMD_CMDLEVEL, caller, C_PLAIN, "cmdlevel %s %s (not connected)",
                    access_level_name(ALLOW_NONE), pplayer->name);
    }
  }
  command_reply(CMD_CMDLEVEL, caller, C_PLAIN, "Command level for new connections: %s",
                access_level_name(new_connection_level));
  command_reply(CMD_CMDLEVEL, caller, C_PLAIN, "Command level for first connections: %s",
                access_level_name(first_connection_level));
}

void cmdlevel_set_replied(player *caller, player *pplayer, int level)
{
  if (set_cmdlevel(caller, pplayer, level)) {
    command_reply(CMD_CMDLEVEL, caller, C_OK, "Command access level set to '%s' for player %s.",
                  access_level_name(level), pplayer->name);
  } else {
    command_reply(CMD_CMDLEVEL, caller, C_OK,
                  "Command access level could not be set to '%s' for player %s.",
                  access_level_name(level), pplayer->name);
  }
}

// The first connection never has less than new ones.
void first_level_raise(player *caller, int level)
{
  // With first at 'info' and new just set to 'ctrl', first follows to 'ctrl'; a first level
  // already at 'hack' stays, without a reply.
  if (first_connection_level < level) {
    first_connection_level = level;
    command_reply(CMD_CMDLEVEL, caller, C_OK,
                  "first connection command access level also raised to '%s'",
                  access_level_name(level));
  }
}

// Sets this one level alone: callers must go on to first_level_raise, or the first connection
// could get less than later ones.
void new_level_set(player *caller, int level)
{
  new_connection_level = level;
  command_reply(CMD_CMDLEVEL, caller, C_OK, "default command access level set to '%s'",
                access_level_name(level));
}

// Players without a connection are passed over, since set_cmdlevel asserts one. A refusal for one
// player stops neither the loop nor the change of the levels for new and first connections.
void cmdlevel_for_all(player *caller, int level)
{
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if (pplayer->conn) {
      cmdlevel_set_replied(caller, pplayer, level);
    }
  }
  new_level_set(caller, level);
  player_notify(nullptr, "Game: All players now have access level '%s'.",
                access_level_name(level));
  first_level_raise(caller, level);
}

void cmdlevel_for_new(player *caller, int level)
{
  new_level_set(caller, level);
  player_notify(nullptr, "Game: New connections will have access level '%s'.",
                access_level_name(level));
  first_level_raise(caller, level);
}

// The counterpart of first_level_raise: here the given level is the upper bound and
// new_connection_level gives way. With new at 'ctrl' and first set to 'info', new drops to 'info';
// raising first leaves new untouched.
void cmdlevel_for_first(player *caller, int level)
{
  first_connection_level = level;
  command_reply(CMD_CMDLEVEL, caller, C_OK, "first connection command access level set to '%s'",
                access_level_name(level));
  player_notify(nullptr, "Game: First connections will have access level '%s'.",
                access_level_name(level));
  if (new_connection_level > level) {
    new_connection_level = level;
    command_reply(CMD_CMDLEVEL, caller, C_OK, "default command access level also lowered to '%s'",
                  access_level_name(level));
  }
}

// The connection is tested here because set_cmdlevel asserts it, and naming an absent player must
// end in a reply, not in a failed assertion.
void cmdlevel_for_player(player *caller, const char *name, int level)
{
  player *pplayer = player_match_or_reply(CMD_CMDLEVEL, caller, name);
  if (!pplayer) {
    return;
  }
  if (!pplayer->conn) {
    command_reply(CMD_CMDLEVEL, caller, C_FAIL,
                  "Cannot change command access for unconnected player '%s'.", pplayer->name);
  } else {
    cmdlevel_set_replied(caller, pplayer, level);
  }
}

// The usage replies of rulesout: "/" before the hints for a player.
const char *hint_prefix(const player *caller)
{
  return caller ? "/" : "";
}

// rulesout_command passes the number of entries to prefix_match as a literal 1, which must grow
// with this table; rulesout_type_at checks no bounds itself.
const char *const rulesout_types[] = {"techs"};

const char *rulesout_type_at(int index)
{
  return rulesout_types[index];
}

}  // namespace

void start_command(player *caller, const char *)
{
  if (server_state != PRE_GAME_STATE) {
    command_reply(CMD_START, caller, C_FAIL, "Cannot start the game: it is already running.");
    return;
  }
  // The cut goes before the count, so that removed players do not help to reach min_players. It is
  // not undone when the start is then refused.
  if (game.fresh_game) {
    start_players_cut();
  }
  if (game.min_players > players_connected_or_ai()) {
    command_reply(CMD_START, caller, C_FAIL, "Not enough players, game will not start.");
    return;
  }
  game_start_request();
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
  // The turn clock starts here: game_info_send counts the seconds left from turn_start, and an
  // older value would show the players too little time.
  game.turn_start = time(nullptr);
}

void score_command(player *caller, const char *)
{
  if (server_state != RUN_GAME_STATE) {
    command_reply(CMD_SCORE, caller, C_SYNTAX,
                  "The game must be running before you can see the score.");
    return;
  }
  rule_hooks.final_scores_report();
}

void quit_game(player *, const char *)
{
  generic_message_packet shutdown = {"", -1, -1, -1};
  for (int i = 0; i < game.nplayers; i++) {
    write_packet_generic_message(game.players[i].conn, PKT_SERVER_SHUTDOWN, &shutdown);
  }
  // The shutdown notices have to be written before this, while the connections are still open.
  connection_slots_close_all();
  console_puts(C_OK, "Goodbye.");
  console_flush();
  exit(EXIT_SUCCESS);
}

void cut_command(player *caller, const char *arg)
{
  player *pplayer = player_match_or_reply(CMD_CUT, caller, arg);
  if (!pplayer) {
    return;
  }
  if (!pplayer->conn) {
    command_reply(CMD_CUT, caller, C_FAIL, "Sorry, %s is not connected.", pplayer->name);
    return;
  }
  // The reply goes out before the closing, since a player may cut its own connection and would
  // miss it afterwards.
  command_reply(CMD_CUT, caller, C_CONNECTION, "Cutting connection to %s.", pplayer->name);
  // The same road as a connection that broke: the player's steps run where
  // no loop over the players is under way.
  connection_closed_callback(pplayer->conn);
}

void list_command(player *caller, const char *)
{
  command_reply(CMD_LIST, caller, C_PLAIN, "List of players:");
  command_reply_separator(CMD_LIST, caller);
  if (game.nplayers == 0) {
    command_reply(CMD_LIST, caller, C_WARNING, "<no players>");
  }
  for (int i = 0; i < game.nplayers; i++) {
    list_line(caller, &game.players[i]);
  }
  command_reply_separator(CMD_LIST, caller);
}

void save_command(player *caller, const char *arg)
{
  if (!caller_file_name_check(CMD_SAVE, caller, arg)) {
    return;
  }
  if (server_state == SELECT_RACES_STATE) {
    command_reply(CMD_SAVE, caller, C_SYNTAX, "The game cannot be saved before it is started.");
    return;
  }
  game_save_to_file(arg);
}

void log_command(player *, const char *arg)
{
  // The text is passed as an argument and not as the format, so a percent sign in it is printed,
  // not interpreted.
  log_message(LOG_NORMAL, "%s", arg);
}

void crash_command(player *caller, const char *)
{
  command_reply(CMD_CRASH, caller, C_GENFAIL, "Crashing and burning.");
  console_flush();
  // A failed assertion stops at once and may leave a core to study.
  assert(!"crash command");
  // Reached when the build defines NDEBUG and the assertion is gone; it keeps the [[noreturn]]
  // promise of the header.
  abort();
}

void rename_command(player *caller, const char *)
{
  command_reply(CMD_RENAME, caller, C_FAIL, "Sorry, the '%s' command is not implemented yet.",
                server_commands[CMD_RENAME].name);
}

void rfcstyle_command(player *, const char *)
{
  console_set_style(1);
}

void freestyle_command(player *, const char *)
{
  console_set_style(0);
}

void rulesout_command(player *caller, const char *arg)
{
  // The type is the first word; the file name is the rest, blanks around
  // it dropped.
  const char *rest = arg;
  while (*rest && !isspace(static_cast<unsigned char>(*rest))) {
    rest++;
  }
  // The argument "techs  my file.txt " gives the type "techs" and the file name "my file.txt":
  // blanks inside the name survive. An argument that begins with a blank gives an empty type and
  // is turned away below.
  std::string type(arg, rest);
  while (isspace(static_cast<unsigned char>(*rest))) {
    rest++;
  }
  std::string filename = rest;
  while (!filename.empty() && isspace(static_cast<unsigned char>(filename.back()))) {
    filename.pop_back();
  }
  // A player's file name is refused before anything else is looked at, so
  // that no state of the game lets it through.
  if (!filename.empty() && !caller_file_name_check(CMD_RULESOUT, caller, filename.c_str())) {
    return;
  }
  if (game.num_tech_types == 0) {
    command_reply(CMD_RULESOUT, caller, C_FAIL,
                  "Cannot output rules: ruleset data not loaded (e.g., use '%sstart').",
                  hint_prefix(caller));
    return;
  }
  if (type.empty() || filename.empty()) {
    command_reply(CMD_RULESOUT, caller, C_FAIL,
                  "Usage: rulesout <ruletype> <filename>.  Try '%shelp rulesout'.",
                  hint_prefix(caller));
    return;
  }
  int index = 0;
  // The index is not used afterwards, because the single table entry leaves only the techs dump to
  // choose. A second type would need it to pick its own dump function.
  int result = prefix_match(rulesout_type_at, 1, 0, str_ncasecmp, type.c_str(), &index);
  if (result != PREFIX_EXACT && result != PREFIX_ONLY) {
    command_reply(CMD_RULESOUT, caller, C_FAIL, "Bad rulesout type: '%s' (%s).  Try '%shelp rulesout'.",
                  type.c_str(), match_result_text(result), hint_prefix(caller));
    return;
  }
  if (rules_dump_techs(filename.c_str())) {
    command_reply(CMD_RULESOUT, caller, C_OK, "Saved techs rules data to '%s'.",
                  filename.c_str());
  } else {
    command_reply(CMD_RULESOUT, caller, C_FAIL, "Failed saving techs rules data to '%s'.",
                  filename.c_str());
  }
}

void cmdlevel_command(player *caller, const char *arg)
{
  // This call moves arg past the level word, so the target must be read second: "ctrl Louis" gives
  // "ctrl" and then "Louis".
  std::string level_word = command_word_next(arg, is_word_char);
  std::string target = cmdlevel_target_word(arg);
  if (level_word.empty()) {
    cmdlevel_report(caller);
    return;
  }
  int level = access_level_by_prefix(level_word.c_str());
  if (level == ALLOW_UNRECOGNIZED) {
    command_reply(CMD_CMDLEVEL, caller, C_SYNTAX,
                  "Error: command level must be one of 'none', 'info', 'ctrl', or 'hack'.");
    return;
  }
  // Holds for every target, new and first connections included: a caller at 'ctrl' may grant
  // 'ctrl' but not 'hack'. The console has no such bound.
  if (caller && level > player_access_level(caller)) {
    command_reply(CMD_CMDLEVEL, caller, C_FAIL,
                  "Cannot increase command level to '%s'; you only have '%s' yourself.",
                  level_word.c_str(), access_level_name(player_access_level(caller)));
    return;
  }
  // Without a target the level goes to everybody connected and to later connections. The words new
  // and first are compared exactly, before player names, so a player called just that is not
  // reached by typing it.
  if (target.empty()) {
    cmdlevel_for_all(caller, level);
  } else if (target == "new") {
    cmdlevel_for_new(caller, level);
  } else if (target == "first") {
    cmdlevel_for_first(caller, level);
  } else {
    cmdlevel_for_player(caller, target.c_str(), level);
  }
}

// Compares the caller only with the level the player has now. The bound on the new level is tested
// in cmdlevel_command, so any other caller has to test it itself.
bool set_cmdlevel(player *caller, player *pplayer, int level)
{
  assert(pplayer->conn);
  // Equal levels pass: a caller at 'ctrl' may change another 'ctrl' player, but not one at 'hack'.
  // It may also lower itself, and the bound in cmdlevel_command then keeps it from climbing back.
  if (caller && player_access_level(caller) < pplayer->conn->access_level) {
    command_reply(CMD_CMDLEVEL, caller, C_FAIL,
                  "Cannot decrease command level '%s' for player '%s'; you only have '%s'.",
                  access_level_name(pplayer->conn->access_level), pplayer->name,
                  access_level_name(player_access_level(caller)));
    return false;
  }
  pplayer->conn->access_level = level;
  player_notify(pplayer, "Game: You now have access level '%s'.", access_level_name(level));
  return true;
}
