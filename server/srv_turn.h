// The turn: its phases in their fixed order, the wait for the players'
// input, the world's end-of-turn effects, the end of the game and the
// autosave.
#pragma once

#include "player.h"

struct timer;

// The turn's random order of the players; entries from game.nplayers on
// are null until a shuffle fills them.
extern player *shuffled_players[MAX_NUM_PLAYERS];
// While set, a city is not sent to its owner: the per-player end of turn
// sends each city once afterwards.
extern int city_updates_deferred;
// Turns played by this process since the last autosave; not saved with the
// game.
extern int autosave_turns;
// Processor time of the server's own part of the turn, started at game
// start; the record lives for the whole process.
extern timer *turn_timer;

// One whole turn; afterwards the server state is 3 when the game is over.
void turn_play();

void turn_begin();
void players_shuffle_order();
void ai_players_turn_step();
// Returns when every player the turn waits for is done, at the timeout,
// or at once when it waits for nobody.
void turn_input_phase();
void turn_end_notice_send();
void turn_end();

// The accumulator of pollution or fallout on the map: count is where the
// squares with the special bit are counted, and the event fires with its
// magnitude when the accumulated damage beyond the level wins a draw.
void climate_accumulate(int bit, int *count, int *accumulator, int *level,
                        void (*event)(int magnitude));
void diplomacy_countdowns();
void turn_end_reveal_wonder();
void turn_end_contact_wonder();

// Everything the player may know of the game, or to every player when dest
// is null: at game start and on reconnection.
void send_everything_to(player *dest);
// Sets turn_end_requested and returns 1 when no player the turn waits for
// is left.
int turn_input_complete_check();
// PKT_TURN_DONE.
void handle_turn_done(player *pplayer);
// 1 when at most one non-barbarian player is alive in a game that has more.
int game_has_ended();

// Saves under the name, with ".gz" appended when compressing; the console
// tells whether it worked.
void game_save_to_file(const char *name);
// Under the save name and the year.
void game_autosave();
