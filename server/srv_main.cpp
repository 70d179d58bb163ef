/*
 * Carries the server through the phases of a game by way of server_state: choosing nations,
 * setting up the world, playing turns, and serving on after the end. The waiting phases loop on
 * wait_for_input until the players or the state have changed. The start of a new game and of a
 * loaded one share one path, where fresh_game decides which steps would overwrite restored data
 * and are left out. That path has to finish before the first turn, as the turns use the map and
 * player data it prepares.
 */
#include "srv_main.h"

#include <ctime>

#include "aifill.h"
#include "console.h"
#include "game.h"
#include "gamehand.h"
#include "map.h"
#include "meta.h"
#include "nation.h"
#include "nationhand.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "rulehooks.h"
#include "ruleset.h"
#include "sernet.h"
#include "srv_turn.h"
#include "stdinhand.h"
#include "timing.h"

int server_state = PRE_GAME_STATE;
int server_port = 5555;
char server_host[64];

namespace {

// Computer players are left out, so they do not hold up the selection.
bool human_without_nation(const player *pplayer)
{
  return pplayer->race == NATION_NONE && !pplayer->ai.control;
}

bool humans_without_nation()
{
  for (int i = 0; i < game.nplayers; i++) {
    if (human_without_nation(&game.players[i])) {
      return true;
    }
  }
  return false;
}

void absent_players_to_ai()
{
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if (!pplayer->conn && !pplayer->ai.control) {
      player_toggle_ai(nullptr, pplayer);
    }
  }
}

void nation_offers_send()
{
  for (int i = 0; i < game.nplayers; i++) {
    if (human_without_nation(&game.players[i])) {
      send_nation_offer(&game.players[i]);
    }
  }
}

void new_game_players_setup()
{
  // With both values equal, the first turn_begin sees no change and does not switch the fog.
  game.fogofwar_previous = game.fogofwar;
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    rule_hooks.player_map_create(pplayer);
    rule_hooks.player_give_initial_techs(pplayer, game.tech);
    player_clamp_rates(pplayer);
    pplayer->economic.gold = game.gold;
  }
  game.max_players = game.nplayers;
  // Positions that came with the map are kept.
  if (map.num_start_positions == 0) {
    rule_hooks.start_positions_create();
  }
}

void loaded_game_players_setup()
{
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    rule_hooks.player_score_fill(pplayer);
    if (pplayer->ai.control) {
      ai_skill_set_announce(pplayer, pplayer->ai.skill_level);
      rule_hooks.player_danger_assess(pplayer);
    }
  }
}

}  // namespace

void srv_main_loop()
{
  // The work is in the condition: false means that everyone left and another pregame has been gone
  // through, so the choice starts over with the players present now.
  while (!nations_choose()) {
  }
  game_start();
  while (server_state == RUN_GAME_STATE) {
    turn_play();
  }
  game_over_announce();
  // Nothing leaves the game over: the server serves until `quit`.
  for (;;) {
    turn_end_requested = 0;
    wait_for_input();
  }
}

bool nations_choose()
{
  rulesets_send_all(nullptr);
  nation_pool_reset();
  if (game.auto_ai_toggle) {
    absent_players_to_ai();
  }
  server_state = RUN_GAME_STATE;
  nation_offers_send();
  server_state = SELECT_RACES_STATE;

  while (server_state == SELECT_RACES_STATE) {
    wait_for_input();
    // This is false with no players at all too, which is why the number of players is tested next.
    if (humans_without_nation()) {
      continue;
    }
    if (game.nplayers > 0) {
      server_state = RUN_GAME_STATE;
      break;
    }
    // Players who leave while nations are chosen are removed.
    console_puts(C_PLAIN, "Last player has disconnected: will need to restart.");
    server_state = PRE_GAME_STATE;
    // The new pregame is sat out here; it ends when something served by wait_for_input changes the
    // state.
    while (server_state == PRE_GAME_STATE) {
      wait_for_input();
    }
    return false;
  }
  return true;
}

void game_start()
{
  turn_timer = timer_renew_start(turn_timer, TIMER_KIND_CPU, TIMER_USE_ACTIVE);
  // Zero stands for a seed not chosen. The mask keeps the time within 31 bits, so the seed cannot
  // turn negative.
  if (game.randseed == 0) {
    game.randseed = static_cast<int>(time(nullptr) & 0x7fffffff);
  }
  // A loaded game has restored the generator's state.
  if (!rand_is_seeded()) {
    rand_seed(static_cast<uint32_t>(game.randseed));
  }
  // The seats are filled before the player setup below, so that computer players also get their
  // map, first techs and gold.
  if (game.fresh_game) {
    ai_fill_empty_seats();
  }
  // Generator 0 keeps a loaded map; the generator still completes it.
  if (map_has_no_tiles() || (map.generator == 0 && game.fresh_game)) {
    rule_hooks.map_generate_world();
  }
  // A map that already has its continents numbered keeps them.
  if (map.num_continents == 0) {
    rule_hooks.continents_number();
  }
  rule_hooks.gamelog_map();
  server_state = RUN_GAME_STATE;
  metaserver_report_send(1, 0);

  if (game.fresh_game) {
    new_game_players_setup();
  }
  map_compute_step_costs();
  rule_hooks.site_claims_init();
  if (!game.fresh_game) {
    loaded_game_players_setup();
  }
  send_everything_to(nullptr);
  if (game.fresh_game) {
    rule_hooks.new_game_place_units();
  }
  // Cleared only now, because the steps above still ask whether the game is new.
  game.fresh_game = 0;
  game_state_send(nullptr, 4);
}

void game_over_announce()
{
  rule_hooks.final_scores_report();
  rule_hooks.map_show_everyone();
  player_notify(nullptr, "Game: The game is over...");
}
