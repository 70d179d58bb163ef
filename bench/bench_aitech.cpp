// The research advisor on the default advances: a computer player's wants
// spread over the whole advance graph, and the goal chosen from them, for
// a player that knows nothing yet and for one a third of the way through.
#include <benchmark/benchmark.h>

#include "ai_game.h"
#include "aitech.h"
#include "tech.h"

namespace {

void log_discard(int, const char *)
{
}

player *research_player(int known_share)
{
  static bool started;
  if (!started) {
    log_setup(nullptr, LOG_NORMAL, log_discard);
    ai_game_start(QEL_DATA_DIR, {2, 80, 50, 1234});
    started = true;
  }
  player *pplayer = &game.players[0];
  for (int tech = 1; tech < game.num_tech_types; tech++) {
    // Advances come in requirement order often enough for a rough share.
    bool known = tech * 100 < game.num_tech_types * known_share;
    tech_state_set(pplayer, tech, known ? TECH_KNOWN : TECH_UNKNOWN);
    // Every advance wanted a little, some much more.
    pplayer->ai.tech_want[tech] = tech % 7 == 0 ? 5000 + tech : 10 + tech;
  }
  research_recompute_states(pplayer);
  research_steps_reset(pplayer);
  return pplayer;
}

void BM_ResearchWantsCompute(benchmark::State &state)
{
  player *pplayer = research_player(static_cast<int>(state.range(0)));
  tech_choice research;
  tech_choice goal;
  for (auto _ : state) {
    research_wants_compute(pplayer, &research, &goal);
    benchmark::DoNotOptimize(goal);
  }
  state.SetLabel(advances[goal.choice].name);
}
BENCHMARK(BM_ResearchWantsCompute)->Arg(0)->Arg(33)->Unit(benchmark::kMicrosecond);

// The steps of every advance counted again, then the wants: the whole goal
// choice.
void BM_ResearchGoalChoose(benchmark::State &state)
{
  player *pplayer = research_player(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    research_goal_choose(pplayer);
    benchmark::DoNotOptimize(pplayer->ai.tech_goal);
  }
}
BENCHMARK(BM_ResearchGoalChoose)->Arg(0)->Arg(33)->Unit(benchmark::kMicrosecond);

}  // namespace
