// The score of a player and the statistics the score log, the game log and
// the reports read: citizens, advances, wonders, the arrived spaceship, and
// the land each player holds by the claim map, which spreads every player's
// presence over the land it knows.
#pragma once

struct player;

// Fills the player's score record and returns its total. Callers score the
// players in slot order: the claim map is built when player 0 is scored
// and released after the last slot.
int player_score_fill(player *pplayer);
// Every player in slot order, as one pass; the claim map is released at
// its end whatever happened on the way. The totals go to `totals` (room
// for game.nplayers) when given.
void players_score_fill_all(int *totals = nullptr);
// The citizens of the score record, specialists included.
int player_citizen_sum(const player *pplayer);

// The claim map's steps, in this order; the map lives until released.
void score_claims_allocate();
void score_claims_seed();
void score_claims_spread();
void score_claims_release();
bool score_claims_alive();
// Squares held by the player, and those of them within its cities' radius.
int score_claims_land(int player_no);
int score_claims_settled(int player_no);
// The owner of a square after the spread: a player number, 32 for nobody.
int score_claims_owner(int x, int y);
