// The automatic settlers on the default rulesets: a computer player with
// 5 to 40 cities on a 200 x 100 map, the work choice of a settler rated at
// each of them in turn, alone and in the city pass that rates them all,
// and the values of the city sites around 20 of them, worked out afresh
// and read from the claim map.
#include <benchmark/benchmark.h>

#include <vector>

#include "ai_game.h"
#include "aicity.h"
#include "city.h"
#include "citysite.h"
#include "citytools.h"
#include "settlers.h"

namespace {

constexpr int EMPIRE_CITIES = 20;
constexpr int SITE_REACH = 11;

void log_discard(int, const char *)
{
}

// A game of two computer players whose first has founded cities on the
// land around its start, as close as the rules let a settler found; the
// empire grows to the number asked for (as far as its land reaches).
player *empire_grow(int wanted)
{
  static player *owner;
  static int x0;
  static int y0;
  if (!owner) {
    log_setup(nullptr, LOG_NORMAL, log_discard);
    ai_game_start(QEL_DATA_DIR, {2, 200, 100, 1234});
    owner = &game.players[0];
    x0 = map.xsize / 2;
    y0 = map.ysize / 2;
    for (unit *punit : genlist_items<unit>(&owner->units)) {
      if (unit_has_flag(punit, F_CITIES)) {
        x0 = punit->x;
        y0 = punit->y;
      }
    }
  }
  // Outwards from the start, every third square on either axis.
  for (int ring = 0; ring < 60 && genlist_count(&owner->cities) < wanted; ring++) {
    for (int dy = -ring; dy <= ring; dy += 3) {
      for (int dx = -ring; dx <= ring; dx += 3) {
        int x = map_wrap_x(x0 + dx);
        int y = y0 + dy;
        if (genlist_count(&owner->cities) < wanted && map_row_valid(y)
            && (abs(dx) == ring || abs(dy) == ring) && city_site_allowed(x, y)
            && tiles_share_continent(x, y, x0, y0)) {
          city_found_new(owner, x, y, city_name_suggest(owner));
        }
      }
    }
  }
  settler_claims_mark_all();
  enemy_reach_build();
  for (city *pcity : genlist_items<city>(&owner->cities)) {
    city_square_values_cache(pcity);
  }
  return owner;
}

// The first `count` cities of the empire.
std::vector<city *> empire_cities(player *owner, int count)
{
  std::vector<city *> cities;
  for (city *pcity : genlist_items<city>(&owner->cities)) {
    if (static_cast<int>(cities.size()) < count) {
      cities.push_back(pcity);
    }
  }
  return cities;
}

// A city's wants: the work choice of a settler of the type the city would
// build, rated where the city stands (warmap, terrain work at every city
// and city sites, nothing carried out). The default Founders type founds
// cities too, so each want is one choice.
void BM_settler_choose_work(benchmark::State &state)
{
  int count = static_cast<int>(state.range(0));
  player *owner = empire_grow(count);
  std::vector<city *> cities = empire_cities(owner, count);
  size_t next = 0;
  for (auto _ : state) {
    city *pcity = cities[next++ % cities.size()];
    city_settler_wants(owner, pcity);
    benchmark::DoNotOptimize(pcity->ai.settler_want);
  }
  state.counters["cities"] = static_cast<double>(genlist_count(&owner->cities));
  state.SetItemsProcessed(state.iterations());
}
// The choice looks at every city's squares: its time against the cities
// shows the pass's growth with settlers x cities.
BENCHMARK(BM_settler_choose_work)->Arg(5)->Arg(10)->Arg(EMPIRE_CITIES)->Arg(2 * EMPIRE_CITIES);

// The city pass's wants: every city's in turn within one advice pass, in
// which what each city's squares offer is worked out once.
void BM_settler_wants_pass(benchmark::State &state)
{
  int count = static_cast<int>(state.range(0));
  player *owner = empire_grow(count);
  std::vector<city *> cities = empire_cities(owner, count);
  for (auto _ : state) {
    advice_pass pass;
    for (city *pcity : cities) {
      city_settler_wants(owner, pcity);
      benchmark::DoNotOptimize(pcity->ai.settler_want);
    }
  }
  state.counters["cities"] = static_cast<double>(genlist_count(&owner->cities));
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(cities.size()));
}
BENCHMARK(BM_settler_wants_pass)->Arg(5)->Arg(10)->Arg(EMPIRE_CITIES)->Arg(2 * EMPIRE_CITIES);

// Every square of the 23 x 23 square around each city valued once; fresh
// clears the claim map's cached values first.
void site_values_run(benchmark::State &state, bool fresh)
{
  player *owner = empire_grow(EMPIRE_CITIES);
  std::vector<city *> cities = empire_cities(owner, EMPIRE_CITIES);
  long long squares = 0;
  site_value_stats = {};
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      site_claims_init();
      state.ResumeTiming();
    }
    for (const city *pcity : cities) {
      for (int dy = -SITE_REACH; dy <= SITE_REACH; dy++) {
        for (int dx = -SITE_REACH; dx <= SITE_REACH; dx++) {
          benchmark::DoNotOptimize(city_site_value(owner, pcity->x + dx, pcity->y + dy));
          squares++;
        }
      }
    }
  }
  state.SetItemsProcessed(squares);
  state.counters["cached"] =
      site_value_stats.asked > 0
          ? static_cast<double>(site_value_stats.cached) / site_value_stats.asked
          : 0.0;
}

void BM_city_site_value_fresh(benchmark::State &state)
{
  site_values_run(state, true);
}
BENCHMARK(BM_city_site_value_fresh);

void BM_city_site_value_cached(benchmark::State &state)
{
  site_values_run(state, false);
}
BENCHMARK(BM_city_site_value_cached);

}  // namespace
