#include "game.h"

game_record game;

// Placeholder until the game model builds the full record and its defaults.
void game_set_defaults()
{
  game.fresh_game = 1;
}
