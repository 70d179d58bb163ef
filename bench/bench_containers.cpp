// The foundation containers under load: the hash map beside
// std::unordered_map on the same keys (lookups, and churns of put and take
// at a steady 100,000 entries), and the generic list's walk and sort.
//
// The machine is shared, so its speed drifts from one second to the next.
// Each hash benchmark therefore runs the two tables in alternating passes
// within one iteration and reports both times per operation and their
// ratio (hash_map / unordered_map) from the same stretch of time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "genlist.h"
#include "hash.h"

namespace {

constexpr int ENTRIES = 100000;
constexpr int LIST_LENGTH = 10000;

// Twice the table's size in keys: half are in the table at a time.
struct key_pool {
  std::vector<std::string> texts;
  std::vector<int> ids;
  std::vector<int> lookup_order;  // a shuffle of 0 .. ENTRIES - 1

  key_pool()
  {
    char text[64];
    for (int i = 0; i < 2 * ENTRIES; i++) {
      // Shaped like section-file keys: section name, dot, entry name.
      snprintf(text, sizeof text, "player%d.c%d.food_stock", i % 32, i);
      texts.push_back(text);
      ids.push_back(101 + i);  // ids are issued upwards from 101
    }
    for (int i = 0; i < ENTRIES; i++) {
      lookup_order.push_back(i);
    }
    std::shuffle(lookup_order.begin(), lookup_order.end(), std::mt19937(5));
  }
};

const key_pool &keys()
{
  static const key_pool pool;
  return pool;
}

void *data_for(int i)
{
  return reinterpret_cast<void *>(static_cast<uintptr_t>(i + 1));
}

// Where a first-in, first-out churn has got to in a table.
struct fifo_cursor {
  int oldest = 0;
};

// Adapters so that one benchmark body serves both tables and both key kinds.
struct qel_string_table : fifo_cursor {
  hash_map *h = hash_map_create(hash_string_key, hash_string_compare);
  ~qel_string_table() { hash_map_destroy(h); }
  void put(int i) { hash_map_put(h, keys().texts[i].c_str(), data_for(i)); }
  void *get(int i) const { return hash_map_get(h, keys().texts[i].c_str()); }
  void take(int i) { hash_map_take(h, keys().texts[i].c_str()); }
};

struct qel_int_table : fifo_cursor {
  hash_map *h = hash_map_create(hash_int_key, hash_int_compare);
  ~qel_int_table() { hash_map_destroy(h); }
  void put(int i) { hash_map_put(h, &keys().ids[i], data_for(i)); }
  void *get(int i) const { return hash_map_get(h, &keys().ids[i]); }
  void take(int i) { hash_map_take(h, &keys().ids[i]); }
};

struct std_string_table : fifo_cursor {
  std::unordered_map<std::string, void *> m;
  void put(int i) { m[keys().texts[i]] = data_for(i); }
  void *get(int i) const
  {
    auto it = m.find(keys().texts[i]);
    return it == m.end() ? nullptr : it->second;
  }
  void take(int i) { m.erase(keys().texts[i]); }
};

struct std_int_table : fifo_cursor {
  std::unordered_map<int, void *> m;
  void put(int i) { m[keys().ids[i]] = data_for(i); }
  void *get(int i) const
  {
    auto it = m.find(keys().ids[i]);
    return it == m.end() ? nullptr : it->second;
  }
  void take(int i) { m.erase(keys().ids[i]); }
};

template <typename Table>
void fill(Table &table)
{
  for (int i = 0; i < ENTRIES; i++) {
    table.put(i);
  }
}

template <typename Table>
void lookup_pass(Table &table)
{
  for (int i : keys().lookup_order) {
    benchmark::DoNotOptimize(table.get(i));
  }
}

// A churn step takes a key that is in the table and puts one that is not.
// The steps are drawn at random once; a pass runs them forwards and then
// backwards (putting back what was taken), which ends where it began.
struct churn_plan {
  std::vector<std::pair<int, int>> steps;  // (key taken, key put)

  churn_plan()
  {
    std::vector<int> in(ENTRIES), out(ENTRIES);
    for (int i = 0; i < ENTRIES; i++) {
      in[i] = i;
      out[i] = ENTRIES + i;
    }
    std::mt19937 random(9);
    for (int i = 0; i < ENTRIES / 2; i++) {
      int &taken = in[random() % ENTRIES];
      int &put = out[random() % ENTRIES];
      steps.push_back({taken, put});
      std::swap(taken, put);
    }
  }
};

template <typename Table>
void churn_pass(Table &table)
{
  static const churn_plan plan;
  for (const auto &[taken, put] : plan.steps) {
    table.take(taken);
    table.put(put);
  }
  for (auto step = plan.steps.rbegin(); step != plan.steps.rend(); ++step) {
    table.take(step->second);
    table.put(step->first);
  }
}

// The same in the order ids are issued and often retired: the oldest key
// leaves as the next new one comes.
template <typename Table>
void churn_fifo_pass(Table &table)
{
  int &oldest = table.oldest;
  for (int step = 0; step < ENTRIES; step++) {
    table.take(oldest);
    table.put((oldest + ENTRIES) % (2 * ENTRIES));
    oldest = (oldest + 1) % (2 * ENTRIES);
  }
}

template <typename Table, typename Pass>
double timed_pass(Table &table, Pass pass)
{
  auto start = std::chrono::steady_clock::now();
  pass(table);
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
      .count();
}

// Each pass does ENTRIES operations (a churn step is a take and a put).
template <typename Ours, typename Theirs, typename Pass>
void bm_side_by_side(benchmark::State &state, Pass pass)
{
  Ours ours;
  Theirs theirs;
  fill(ours);
  fill(theirs);
  double ours_ns = 0, theirs_ns = 0;
  bool ours_first = true;
  for (auto _ : state) {
    // Alternate which goes first, so neither always inherits the other's
    // cache leftovers.
    if (ours_first) {
      ours_ns += timed_pass(ours, pass);
      theirs_ns += timed_pass(theirs, pass);
    } else {
      theirs_ns += timed_pass(theirs, pass);
      ours_ns += timed_pass(ours, pass);
    }
    ours_first = !ours_first;
  }
  double ops = static_cast<double>(state.iterations()) * ENTRIES;
  state.counters["hash_map_ns"] = ours_ns / ops;
  state.counters["unordered_map_ns"] = theirs_ns / ops;
  state.counters["ratio"] = ours_ns / theirs_ns;
}

void bm_string_lookup(benchmark::State &state)
{
  bm_side_by_side<qel_string_table, std_string_table>(state, [](auto &t) { lookup_pass(t); });
}
void bm_int_lookup(benchmark::State &state)
{
  bm_side_by_side<qel_int_table, std_int_table>(state, [](auto &t) { lookup_pass(t); });
}
void bm_string_churn(benchmark::State &state)
{
  bm_side_by_side<qel_string_table, std_string_table>(state, [](auto &t) { churn_pass(t); });
}
void bm_int_churn(benchmark::State &state)
{
  bm_side_by_side<qel_int_table, std_int_table>(state, [](auto &t) { churn_pass(t); });
}
void bm_string_churn_fifo(benchmark::State &state)
{
  bm_side_by_side<qel_string_table, std_string_table>(state,
                                                      [](auto &t) { churn_fifo_pass(t); });
}
void bm_int_churn_fifo(benchmark::State &state)
{
  bm_side_by_side<qel_int_table, std_int_table>(state, [](auto &t) { churn_fifo_pass(t); });
}

BENCHMARK(bm_string_lookup)->Name("hash_vs_std/string/lookup")->MinTime(1.0);
BENCHMARK(bm_int_lookup)->Name("hash_vs_std/int/lookup")->MinTime(1.0);
BENCHMARK(bm_string_churn)->Name("hash_vs_std/string/churn")->MinTime(1.0);
BENCHMARK(bm_int_churn)->Name("hash_vs_std/int/churn")->MinTime(1.0);
BENCHMARK(bm_string_churn_fifo)->Name("hash_vs_std/string/churn_fifo")->MinTime(1.0);
BENCHMARK(bm_int_churn_fifo)->Name("hash_vs_std/int/churn_fifo")->MinTime(1.0);

// Time per element of a list operation, printed with an SI prefix ("2.1n"
// is 2.1 ns).
void count_elements(benchmark::State &state)
{
  state.counters["per_element"] = benchmark::Counter(
      LIST_LENGTH,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct list_fixture {
  std::vector<int> values;
  genlist list;

  list_fixture()
  {
    std::mt19937 random(11);
    for (int i = 0; i < LIST_LENGTH; i++) {
      values.push_back(static_cast<int>(random() % 1000000));
    }
    for (int &v : values) {
      genlist_put_at(&list, &v, -1);
    }
  }
};

void bm_genlist_walk(benchmark::State &state)
{
  list_fixture f;
  for (auto _ : state) {
    long sum = 0;
    for (int *v : genlist_items<int>(&f.list)) {
      sum += *v;
    }
    benchmark::DoNotOptimize(sum);
  }
  count_elements(state);
}
BENCHMARK(bm_genlist_walk)->Name("genlist/walk");

int compare_ints(const void *a, const void *b)
{
  int x = **static_cast<int *const *>(a);
  int y = **static_cast<int *const *>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

void bm_genlist_order_by(benchmark::State &state)
{
  list_fixture f;
  for (auto _ : state) {
    state.PauseTiming();
    // Back to the unsorted order, link by link.
    int i = 0;
    for (genlist_node *l = f.list.head; l != &f.list.sentinel; l = l->next) {
      l->data = &f.values[i++];
    }
    state.ResumeTiming();
    genlist_order_by(&f.list, compare_ints);
  }
  count_elements(state);
}
BENCHMARK(bm_genlist_order_by)->Name("genlist/order_by");

}  // namespace
