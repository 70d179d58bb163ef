// A whole all-computer game of the default rulesets, in process: the turn
// with the computer players' steps runs a hundred turns without a fault,
// and after every turn each unit stands where its type may stand (the
// sanitizer build runs it too), conquests and all.
#include <gtest/gtest.h>

#include "ai_game.h"

namespace {

void log_discard(int, const char *)
{
}

TEST(AiGame, AHundredTurnsOfComputerPlayersRunWithoutAFault)
{
  log_setup(nullptr, LOG_NORMAL, log_discard);
  ai_game_start(QEL_DATA_DIR, {5, 60, 40, 7});
  ASSERT_EQ(server_state, RUN_GAME_STATE);
  ASSERT_EQ(game.nplayers, 5);
  int start_year = game.year;
  int units_at_start = ai_game_unit_count();
  EXPECT_GT(units_at_start, 0);
  for (int turn = 0; turn < 100; turn++) {
    turn_play();
    ASSERT_EQ(server_state, RUN_GAME_STATE) << "turn " << turn;
    ASSERT_EQ(ai_game_placement_fault(), "") << "turn " << turn;
  }
  EXPECT_GT(game.year, start_year);
  // The players are at war from the start, so some may be conquered; the
  // fallen hold nothing, and the game goes on with the rest.
  int alive = 0;
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    EXPECT_TRUE(pplayer->ai.control) << pplayer->name;
    if (pplayer->is_alive) {
      alive++;
    } else {
      EXPECT_EQ(genlist_count(&pplayer->cities), 0) << pplayer->name;
      EXPECT_EQ(genlist_count(&pplayer->units), 0) << pplayer->name;
    }
  }
  EXPECT_GE(alive, 2);
  // Every settler of a computer player came under automatic control.
  for (int i = 0; i < game.nplayers; i++) {
    for (unit *punit : genlist_items<unit>(&game.players[i].units)) {
      if (unit_has_flag(punit, F_SETTLERS)) {
        EXPECT_EQ(punit->ai.control, 1) << game.players[i].name;
      }
    }
  }
  ai_game_end();
  log_reset();
}

}  // namespace
