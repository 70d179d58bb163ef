/*
 * Plays one turn after another: beginning, computer players, input, then the end with its climate,
 * diplomacy and wonders, the new year, and the autosave. The players' order is shuffled once early
 * in the turn and shared by the later steps through shuffled_players. The input phase ends through
 * turn_end_requested, which is set here once nobody is left to wait for. Output and game log are
 * held while the turn ends and released together afterwards. Saving writes the whole game to a
 * temporary file first.
 */
#include "srv_turn.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "city.h"
#include "citytools.h"
#include "cityturn.h"
#include "console.h"
#include "game.h"
#include "gamehand.h"
#include "gamelog.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "maphand.h"
#include "meta.h"
#include "nation.h"
#include "packets_generic.h"
#include "plrhand.h"
#include "rand.h"
#include "registry.h"
#include "rulehooks.h"
#include "savegame.h"
#include "sernet.h"
#include "spacerace.h"
#include "srv_main.h"
#include "support.h"
#include "timing.h"
#include "unittools.h"

// The places beyond the number of players are null, and so is the place of a player who joined
// since the shuffle; readers must allow for that.
player *shuffled_players[MAX_NUM_PLAYERS];
int city_updates_deferred = 0;
// Turns played since the last autosave.
int autosave_turns = 0;

namespace {
timer turn_timer_record = {TIMER_KIND_CPU, TIMER_USE_ACTIVE, TIMER_STATE_STOPPED, 0.0, 0, 0, {}};
}  // namespace

timer *turn_timer = &turn_timer_record;

namespace {

// The wonder that shows its owner the world's cities, or the whole map.
constexpr int B_WONDER_REVEAL = 39;
constexpr int CEASEFIRE_WARNING_TURNS = 1;
constexpr int CEASEFIRE_OVER_TURNS = -1;
constexpr int MAX_REPUTATION = 1000;

void players_hold_output()
{
  for (int i = 0; i < game.nplayers; i++) {
    connection_hold_output(game.players[i].conn);
  }
}

// A connection lost while held has gone from its player, and its slot
// starts afresh: only the ones still held are released.
void players_release_output()
{
  for (int i = 0; i < game.nplayers; i++) {
    connection_release_output(game.players[i].conn);
  }
}

// Every player is a computer player: nobody's input can end the turn.
bool players_all_ai()
{
  for (int i = 0; i < game.nplayers; i++) {
    if (!game.players[i].ai.control) {
      return false;
    }
  }
  // Reached with no players as well, so an empty game does not wait for input in turn_input_phase.
  return true;
}

int map_special_count(int bit)
{
  // Without tiles there is no table for the walk below to start from.
  if (map_has_no_tiles()) {
    return 0;
  }
  // Every turn walks the whole map twice: straight through the rows.
  int count = 0;
  const tile *end = map.tiles + map.xsize * map.ysize;
  for (const tile *ptile = map.tiles; ptile < end; ptile++) {
    count += (ptile->special & bit) ? 1 : 0;
  }
  return count;
}

// The city holding the wonder, when both exist.
city *wonder_city(int wonder)
{
  // Id 0 means that no city holds the wonder. A destroyed city's id may still be recorded, so
  // callers must test the result for null.
  int id = game.wonder_city_ids[wonder];
  return id != 0 ? city_lookup_id(id) : nullptr;
}

// With 2 turns left, the calls give 1 with a warning, 0 in silence and -1 with the end of the
// cease-fire. The change of type also stops the countdown, which runs for cease-fires alone.
void ceasefire_countdown(player *pplayer, player *other, player_diplstate *state)
{
  state->turns_left--;
  if (state->turns_left == CEASEFIRE_WARNING_TURNS) {
    player_notify(pplayer, "Game: Concerned citizens point out that the cease-fire with %s "
                           "will run out soon.", other->name);
  } else if (state->turns_left == CEASEFIRE_OVER_TURNS) {
    player_notify(pplayer, "Game: The cease-fire with %s has run out. You are now neutral "
                           "towards the %s.", other->name, get_nation_name_plural(other->race));
    state->type = DS_NEUTRAL;
  }
}

}  // namespace

void turn_play()
{
  turn_begin();
  // A request left over from the last turn must not carry into this one.
  turn_end_requested = 0;
  // Comes before the computer players' step, which goes through the players in this order, as
  // turn_end does later.
  players_shuffle_order();
  ai_players_turn_step();
  log_message(LOG_VERBOSE, "End/start-turn server/ai activities: %g seconds",
              timer_read_seconds(turn_timer));

  turn_input_phase();

  // Restarted after the input, so the time logged in the next turn covers this turn's end and that
  // turn's beginning, not the wait for the players.
  timer_clear_start(turn_timer);
  players_hold_output();
  // The end of the turn's events reach the game log together.
  gamelog_hold();
  turn_end_notice_send();
  rule_hooks.barbarians_summon_turn();
  rule_hooks.settlers_turn();
  ai_players_turn_step();
  rule_hooks.auto_attack_all_players();
  turn_end();
  // The year moves on before the arrivals are checked, so a ship due in the new year arrives now,
  // and the clients are then sent the new state.
  game_step_year();
  rule_hooks.spaceship_arrivals_check();
  rule_hooks.player_info_send(nullptr, nullptr);
  rule_hooks.game_info_send(nullptr);
  rule_hooks.year_notice_send(game.year);
  metaserver_report_send(0, 0);
  players_release_output();
  gamelog_release();

  autosave_turns++;
  // With save_nturns at 5, every fifth turn is saved. At 0 nothing is saved but the count goes on,
  // so switching it on later can bring a save at the end of that very turn.
  if (game.save_nturns > 0 && autosave_turns >= game.save_nturns) {
    autosave_turns = 0;
    game_autosave();
  }
  // The year has already been stepped, so the end year itself is still played: with 2000 as the
  // end, the game stops once the year is past 2000.
  if (game.year > game.end_year || game_has_ended()) {
    server_state = GAME_OVER_STATE;
  }
}

void turn_begin()
{
  // A change of the setting during a turn takes effect here, at the start of the next; the
  // previous value records which fog is in force.
  if (game.fogofwar != game.fogofwar_previous) {
    if (game.fogofwar == 1) {
      fog_turn_on();
      game.fogofwar_previous = 1;
    } else {
      fog_turn_off();
      game.fogofwar_previous = 0;
    }
  }
  players_hold_output();
  for (int i = 0; i < game.nplayers; i++) {
    rule_hooks.player_turn_begin(&game.players[i]);
  }
  for (int i = 0; i < game.nplayers; i++) {
    rule_hooks.player_cities_recompute(&game.players[i]);
  }
  players_release_output();
}

void players_shuffle_order()
{
  for (int i = 0; i < MAX_NUM_PLAYERS; i++) {
    // Clearing the tail keeps pointers from an earlier, larger game out of the order.
    shuffled_players[i] = i < game.nplayers ? &game.players[i] : nullptr;
  }
  for (int i = 0; i < game.nplayers; i++) {
    int j = static_cast<int>(rand_next(game.nplayers));
    // Swapping keeps each player in the order exactly once, whatever numbers are drawn.
    std::swap(shuffled_players[i], shuffled_players[j]);
  }
}

void ai_players_turn_step()
{
  // The last place is enough to test, since the shuffle leaves null beyond the players it knew.
  // The whole order is drawn again, so the others may change places too.
  if (game.nplayers > 0 && !shuffled_players[game.nplayers - 1]) {
    // A player came since the last shuffle.
    players_shuffle_order();
  }
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = shuffled_players[i];
    if (pplayer && pplayer->ai.control) {
      rule_hooks.ai_turn_begin(pplayer);
    }
  }
}

void turn_input_phase()
{
  // A turn that waits for nobody ends at once; the console and the
  // connections are still served, so that the operator and returning
  // players get in between two turns.
  if (players_all_ai() || turn_input_complete_check()) {
    // The completeness check may just have set the request, which has done its work once the phase
    // is over.
    turn_end_requested = 0;
    input_poll();
    return;
  }
  while (wait_for_input() == 1) {
  }
}

void turn_end_notice_send()
{
  for (int i = 0; i < game.nplayers; i++) {
    if (game.players[i].conn) {
      write_packet_end_of_turn_notice(game.players[i].conn);
    }
  }
}

void turn_end()
{
  // Raised while the players are updated one by one; the cities of all players are recomputed
  // after it is lowered.
  city_updates_deferred = 1;
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = shuffled_players[i] ? shuffled_players[i] : &game.players[i];
    rule_hooks.player_turn_end_update(pplayer);
    // Cleared for the next turn; otherwise turn_input_complete_check would take the player as done
    // at once.
    pplayer->turn_done = 0;
  }
  city_updates_deferred = 0;
  for (int i = 0; i < game.nplayers; i++) {
    rule_hooks.player_cities_recompute(&game.players[i]);
  }
  climate_accumulate(S_POLLUTION, &game.heating, &game.globalwarming, &game.warminglevel,
                     rule_hooks.climate_warming_event);
  climate_accumulate(S_FALLOUT, &game.cooling, &game.nuclearwinter, &game.coolinglevel,
                     rule_hooks.climate_winter_event);
  diplomacy_countdowns();
  turn_end_reveal_wonder();
  turn_end_contact_wonder();
  rule_hooks.scorelog_turn_write();
  for (int i = 0; i < game.nplayers; i++) {
    rule_hooks.player_cities_growth_advice(&game.players[i]);
  }
  game.turn_start = time(nullptr);
}

// With an accumulator of 5, a count of 10 and a level of 8, 5 + 10 - 8 = 7 remains. A draw from 0
// to 199 brings the event when it is 7 or less, 8 chances in 200. Without the event the 7 carries
// over to the next turn.
void climate_accumulate(int bit, int *count, int *accumulator, int *level,
                        void (*event)(int magnitude))
{
  *count = map_special_count(bit);
  *accumulator += *count;
  // A total below the level is forgotten, so a little pollution does not add up over many turns.
  if (*level > *accumulator) {
    *accumulator = 0;
    return;
  }
  *accumulator -= *level;
  if (*accumulator < static_cast<int>(rand_next(200))) {
    return;
  }
  // The magnitude needs the accumulator, so it is worked out before the reset. On a map of 80 by
  // 50 with 7 left it is 8 + 5 + 35 = 48. The level then rises by 4, making the next event harder
  // to reach.
  event(map.xsize / 10 + map.ysize / 10 + 5 * *accumulator);
  *accumulator = 0;
  *level += 4;
  known_tiles_send(nullptr);
}

void diplomacy_countdowns()
{
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    for (int j = 0; j < game.nplayers; j++) {
      player_diplstate *state = &pplayer->diplstates[j];
      if (state->has_reason_to_cancel > 0) {
        state->has_reason_to_cancel--;
      }
      if (state->type == DS_CEASEFIRE) {
        // Each side keeps its own countdown, so this call changes and informs only the player of
        // the outer loop.
        ceasefire_countdown(pplayer, &game.players[j], state);
      }
      // This runs for each entry of the inner loop, the player's own included: with 5 players the
      // reputation rises by 10 a turn, up to 1000.
      pplayer->reputation = std::min(MAX_REPUTATION, pplayer->reputation + 2);
    }
  }
}

void turn_end_reveal_wonder()
{
  city *holder = wonder_city(B_WONDER_REVEAL);
  if (!holder) {
    return;
  }
  player *beneficiary = city_owner_player(holder);
  // Both ways are repeated each turn, so cities founded since the last one are covered too.
  if (game.qelstyle == 1) {
    for (int i = 0; i < game.nplayers; i++) {
      for (city *pcity : genlist_items<city>(&game.players[i].cities)) {
        vision_show_area(beneficiary, pcity->x, pcity->y, 0);
      }
    }
  } else {
    known_city_copies_send(beneficiary);
    known_tiles_send(beneficiary);
    known_cities_send(beneficiary);
  }
}

void turn_end_contact_wonder()
{
  city *holder = wonder_city(B_WONDER_EMBASSIES);
  if (!holder) {
    return;
  }
  player *owner = city_owner_player(holder);
  for (int j = 0; j < game.nplayers; j++) {
    player_first_contact(owner, &game.players[j], holder->x, holder->y);
  }
}

// A null dest, as game_start passes, addresses everyone.
void send_everything_to(player *dest)
{
  game_info_send(dest);
  map_info_send(dest);
  player_info_send(nullptr, dest);
  spaceship_info_send(nullptr, dest);
  known_tiles_send(dest);
  known_cities_send(dest);
  known_units_send(dest);
  player_cities_growth_advice(dest);
}

int turn_input_complete_check()
{
  // Turns of fixed length with a timeout are left to run their time, even when all players are
  // done.
  if (game.fixedlength && game.timeout != 0) {
    return 0;
  }
  for (int i = 0; i < game.nplayers; i++) {
    const player *pplayer = &game.players[i];
    // With turnblock the living human players are waited for even when disconnected; without it,
    // the living players who are connected.
    bool waited_for = game.turnblock ? pplayer->is_alive && !pplayer->ai.control
                                     : pplayer->is_connected && pplayer->is_alive;
    if (waited_for && !pplayer->turn_done) {
      return 0;
    }
  }
  // Also reached when nobody has to be waited for.
  turn_end_requested = 1;
  return 1;
}

void handle_turn_done(player *pplayer)
{
  // Set before the check, which reads it and itself requests the end of the turn when this was the
  // last player.
  pplayer->turn_done = 1;
  turn_input_complete_check();
  player_info_send(pplayer, nullptr);
}

int game_has_ended()
{
  int barbarians = 0;
  int alive = 0;
  for (int i = 0; i < game.nplayers; i++) {
    const player *pplayer = &game.players[i];
    if (player_is_barbarian(pplayer)) {
      barbarians++;
    } else if (pplayer->is_alive) {
      alive++;
    }
  }
  // A game of one player goes on alone.
  if (barbarians + 1 == game.nplayers) {
    return 0;
  }
  return alive <= 1 ? 1 : 0;
}

namespace {

constexpr size_t SAVE_NAME_SIZE = 600;

// The file goes beside its final name and takes that name only once it is
// complete and closed: a crash or a full disk never leaves half a save,
// and an older file of the name stays until then.
bool save_file_write(sectionfile *file, const std::string &filename, int level)
{
  // The temporary file lies in the same directory, so the rename stays within one file system and
  // replaces the old file in a single step. mkstemp writes the real name over the six X's.
  std::string temp = filename + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    return false;
  }
  // mkstemp makes a file for its owner alone; a save is made like any other.
  mode_t mask = umask(0);
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives the
  // file the mode 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  // Only the name is needed from here on, as sectionfile_write opens the file by it.
  close(fd);
  if (!sectionfile_write(file, temp.c_str(), level) || rename(temp.c_str(), filename.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

void game_save_to_file(const char *name)
{
  timer *cpu = timer_new_start(TIMER_KIND_CPU, TIMER_USE_ACTIVE);
  timer *wall = timer_new_start(TIMER_KIND_WALL, TIMER_USE_ACTIVE);

  sectionfile file;
  sectionfile_make_empty(&file);
  savegame_write_game(&file);
  std::string filename = name;
  size_t length = filename.size();
  // The length is tested first because length - 3 would wrap around for a shorter name. With
  // compression on, "a.sav" becomes "a.sav.gz", while "a.sav.gz" stays as it is.
  if (game.compress > 0 && (length <= 2 || filename.compare(length - 3, 3, ".gz") != 0)) {
    filename += ".gz";
  }
  // A name is never cut: one too long for the name buffer is refused.
  if (filename.size() < SAVE_NAME_SIZE && save_file_write(&file, filename, game.compress)) {
    console_printf(C_OK, "Game saved as %s", filename.c_str());
  } else {
    console_printf(C_FAIL, "Failed saving game as %s", filename.c_str());
  }
  sectionfile_release(&file);
  double cpu_seconds = timer_read_seconds_free(cpu);
  log_message(LOG_VERBOSE, "Save time: %g seconds (%g apparent)", cpu_seconds,
              timer_read_seconds_free(wall));
}

void game_autosave()
{
  // A name of at most 255 characters, a year of up to 11 with its sign and ".sav" come to 270,
  // well within the buffer.
  assert(strlen(game.save_name)<256);
  char filename[512];
  // The year keeps the autosaves apart: the name "game" in 1850 gives "game1850.sav", to which the
  // save may add ".gz".
  safe_snprintf(filename, sizeof(filename), "%s%d.sav", game.save_name, game.year);
  game_save_to_file(filename);
  gamelog_ranking();
}
