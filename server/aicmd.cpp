/*
 * Carries out the console commands that create, remove and toggle computer players and set their
 * skill. A command resolves its argument to a player, checks that the game's state allows the
 * change, applies it and replies to the caller, where null is the console. The skill commands meet
 * in skill_level_command, and ai_skill_set is where a level turns into a player's parameters.
 * Players sit in the array game.players, so a removal can change which player an existing pointer
 * refers to.
 */
#include "aicmd.h"

#include <cassert>
#include <cstring>

#include "commands.h"
#include "connecthand.h"
#include "console.h"
#include "game.h"
#include "player.h"
#include "plrhand.h"
#include "rulehooks.h"
#include "shared.h"
#include "srv_main.h"
#include "stdinhand.h"
#include "support.h"

namespace {

constexpr int SKILL_EASY = 3;
constexpr int SKILL_NORMAL = 5;
constexpr int SKILL_HARD = 7;

// The reply goes out under the command that fits the level, not under the one typed, so aitoggle
// also produces an easy, normal or hard reply.
void skill_set_replied(player *caller, player *pplayer, int level)
{
  ai_skill_set(pplayer, level);
  command_reply(skill_command(level), caller, C_OK, "%s is now %s.", pplayer->name,
                ai_skill_text(level));
}

// Removing a player moves the later ones down a slot: the caller is then
// one slot lower, or gone when it was the one removed.
player *caller_after_removal(player *caller, int caller_no, int removed_no)
{
  // Callers in lower slots have not moved. With the player in slot 2 removed, a caller from slot 4
  // is now in slot 3.
  if (!caller || caller_no < removed_no) {
    return caller;
  }
  return caller_no == removed_no ? nullptr : &game.players[caller_no - 1];
}

}  // namespace

// Levels without a command of their own go to the next named one above, and those past 7 to hard:
// 4 gives CMD_NORMAL, 6 and 9 give CMD_HARD.
int skill_command(int level)
{
  return level <= SKILL_EASY ? CMD_EASY : level <= SKILL_NORMAL ? CMD_NORMAL : CMD_HARD;
}

// Flips ai.control and then does what the new side needs. Going to the computer sets a skill level
// before the danger assessment and the pact changes; going to a human only limits the rates. The
// player's info is sent last, so it carries the finished state.
void player_toggle_ai(player *caller, player *pplayer)
{
  if (player_is_barbarian(pplayer)) {
    command_reply(CMD_AITOGGLE, caller, C_FAIL, "Cannot toggle a barbarian player.");
    return;
  }
  pplayer->ai.control = !pplayer->ai.control;
  if (pplayer->ai.control) {
    player_notify(nullptr, "Game: %s is now AI-controlled.", pplayer->name);
    command_reply(CMD_AITOGGLE, caller, C_OK, "%s is now under AI control.", pplayer->name);
    // A human who never was a computer player takes the default skill.
    int level = pplayer->ai.skill_level != 0 ? pplayer->ai.skill_level : game.skill_level;
    skill_set_replied(caller, pplayer, level);
    rule_hooks.player_danger_assess(pplayer);
    cancel_pacts_until_war(pplayer);
  } else {
    player_notify(nullptr, "Game: %s is now human.", pplayer->name);
    command_reply(CMD_AITOGGLE, caller, C_OK, "%s is now under human control.", pplayer->name);
    player_limit_rates(pplayer);
  }
  player_info_send(pplayer, nullptr);
}

void aitoggle_command(player *caller, const char *arg)
{
  player *pplayer = player_match_or_reply(CMD_AITOGGLE, caller, arg);
  if (!pplayer) {
    return;
  }
  player_toggle_ai(caller, pplayer);
}

// The refusals run before player_admit, so a rejected request leaves no half-made player behind.
// The new player gets no nation here; ai_fill_empty_seats gives one to players still without.
void create_ai_command(player *caller, const char *arg)
{
  if (server_state != PRE_GAME_STATE) {
    command_reply(CMD_CREATE, caller, C_SYNTAX, "Can't add AI players once the game has begun.");
    return;
  }
  // The table of slots bounds the count too: a loaded game may hold more
  // players than maxplayers says.
  if (game.nplayers >= game.max_players || game.nplayers >= MAX_NUM_PLAYERS) {
    command_reply(CMD_CREATE, caller, C_FAIL, "Can't add more players, server is full.");
    return;
  }
  if (arg[0] == '\0') {
    command_reply(CMD_CREATE, caller, C_SYNTAX, "Can't use an empty name.");
    return;
  }
  // One byte of MAX_LEN_NAME is kept for the terminating zero, so a longer name is refused rather
  // than cut.
  if (strlen(arg) > MAX_LEN_NAME - 1) {
    command_reply(CMD_CREATE, caller, C_SYNTAX, "That name exceeds the maximum of %d chars.",
                  MAX_LEN_NAME - 1);
    return;
  }
  if (player_by_name(arg)) {
    command_reply(CMD_CREATE, caller, C_BOUNCE, "A player already exists by that name.");
    return;
  }
  player *pplayer = player_admit(arg, nullptr);
  if (!pplayer) {
    command_reply(CMD_CREATE, caller, C_FAIL, "Error creating new ai player: %s.", arg);
    return;
  }
  pplayer->ai.control = 1;
  ai_skill_set(pplayer, game.skill_level);
  command_reply(CMD_CREATE, caller, C_OK, "Created new AI player: %s.", pplayer->name);
}

void remove_player_command(player *caller, const char *arg)
{
  player *pplayer = player_match_or_reply(CMD_REMOVE, caller, arg);
  if (!pplayer) {
    return;
  }
  // Both conditions must hold: a game that is not fresh refuses in any state, and a fresh one
  // refuses once it is past SELECT_RACES_STATE.
  if (!game.fresh_game || server_state > SELECT_RACES_STATE) {
    command_reply(CMD_REMOVE, caller, C_FAIL, "Players cannot be removed once the game has started");
    return;
  }
  // The name and both slot numbers are saved before the removal, because afterwards pplayer and
  // caller may point at a slot that holds someone else.
  char name[MAX_LEN_NAME];
  safe_strcpy_array(name, pplayer->name);
  int caller_no = caller ? caller->player_no : -1;
  int removed_no = pplayer->player_no;
  player_remove(pplayer);
  caller = caller_after_removal(caller, caller_no, removed_no);
  // Separates two kinds of null caller: the console, with number -1, still gets the reply, while a
  // player who removed himself has nobody left to receive it.
  if (caller_no < 0 || caller) {
    command_reply(CMD_REMOVE, caller, C_OK, "Removed player %s from the game.", name);
  }
}

// The outcome of the prefix search picks the case. A match changes that one player, and only if
// the computer controls it; an empty argument changes the computer players and the default; other
// results are reported as a match error.
void skill_level_command(player *caller, const char *arg, int level)
{
  int result;
  player *pplayer = player_by_name_prefix(arg, &result);
  if (pplayer) {
    if (pplayer->ai.control) {
      skill_set_replied(caller, pplayer, level);
    } else {
      command_reply(skill_command(level), caller, C_FAIL, "%s is not controlled by the AI.",
                    pplayer->name);
    }
  } else if (result == PREFIX_EMPTY) {
    for (int i = 0; i < game.nplayers; i++) {
      if (game.players[i].ai.control) {
        skill_set_replied(caller, &game.players[i], level);
      }
    }
    command_reply(skill_command(level), caller, C_OK, "Setting game.skill_level to %d.", level);
    // create and aitoggle read this default later. Players under human control were skipped above
    // and keep the level they have stored.
    game.skill_level = level;
  } else {
    player_match_error(skill_command(level), caller, arg, result);
  }
}

void easy_command(player *caller, const char *arg)
{
  skill_level_command(caller, arg, SKILL_EASY);
}

void normal_command(player *caller, const char *arg)
{
  skill_level_command(caller, arg, SKILL_NORMAL);
}

void hard_command(player *caller, const char *arg)
{
  skill_level_command(caller, arg, SKILL_HARD);
}

const char *ai_skill_text(int level)
{
  // Levels outside 1 to 10 break the precondition; those inside it without a name, such as 4, give
  // "UNKNOWN".
  assert(level>0 && level<=10);
  switch (level) {
  case SKILL_EASY:
    return "easy";
  case SKILL_NORMAL:
    return "normal";
  case SKILL_HARD:
    return "hard";
  default:
    return "UNKNOWN";
  }
}

// Compares exact levels, not ranges, so level 4 gets the same handicap, fuzzy and expand values as
// level 7. It sends nothing; the callers do the announcing.
void ai_skill_set(player *pplayer, int level)
{
  // Only the easy and normal players are handicapped; only the easy one
  // errs and expands slowly.
  pplayer->ai.handicap = level == SKILL_EASY || level == SKILL_NORMAL ? 0x700 : 0;
  pplayer->ai.fuzzy = level == SKILL_EASY ? 300 : 0;
  pplayer->ai.expand = level == SKILL_EASY ? 30 : 100;
  pplayer->ai.skill_level = level;
}

// Prints to the console rather than replying, for callers such as ai_player_create that have no
// command to answer.
void ai_skill_set_announce(player *pplayer, int level)
{
  ai_skill_set(pplayer, level);
  console_printf(C_OK, "%s is now %s.", pplayer->name, ai_skill_text(level));
}
