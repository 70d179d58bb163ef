// The whole default ruleset sent to 30 connected clients over loopback TCP,
// as a new game's start does: the wall time until every client has read
// everything, with the bytes in all and per connection.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "capability.h"
#include "connection.h"
#include "game.h"
#include "log.h"
#include "mem.h"
#include "player.h"
#include "ruleset.h"
#include "support.h"
#include "test_socket.h"

namespace {

constexpr int CLIENTS = 30;

void log_discard(int, const char *)
{
}

// The clients' ends, each drained by its own thread that counts the bytes.
struct bench_clients {
  int socks[CLIENTS];
  std::atomic<long> received[CLIENTS];
  std::vector<std::thread> readers;
};

void rules_loaded_once()
{
  static bool loaded = [] {
    setenv("MAROVAN_PATH", QEL_DATA_DIR, 1);
    log_setup(nullptr, LOG_NORMAL, log_discard);
    capability_setup();
    game_set_defaults();
    rulesets_read_all();
    return true;
  }();
  (void)loaded;
}

void clients_open(bench_clients &clients)
{
  game.nplayers = CLIENTS;
  for (int i = 0; i < CLIENTS; i++) {
    int client_sock, server_sock;
    loopback_pair(&client_sock, &server_sock);
    auto *pc = static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)));
    connection_init(pc, server_sock);
    pc->used = 1;
    safe_strcpy_array(pc->capability, own_capabilities);
    game.players[i].conn = pc;
    clients.socks[i] = client_sock;
    clients.received[i] = 0;
    clients.readers.emplace_back([&clients, i] {
      char chunk[65536];
      ssize_t got;
      while ((got = read(clients.socks[i], chunk, sizeof(chunk))) > 0) {
        clients.received[i] += got;
      }
    });
  }
}

void clients_close(bench_clients &clients)
{
  for (int i = 0; i < CLIENTS; i++) {
    shutdown(game.players[i].conn->sock, SHUT_RDWR);
    close(game.players[i].conn->sock);
    free(game.players[i].conn);
    game.players[i].conn = nullptr;
  }
  for (std::thread &reader : clients.readers) {
    reader.join();
  }
  for (int sock : clients.socks) {
    close(sock);
  }
  game.nplayers = 0;
}

long clients_total(const bench_clients &clients)
{
  long total = 0;
  for (const std::atomic<long> &count : clients.received) {
    total += count;
  }
  return total;
}

// The bytes one send writes to all clients, from a first send that the
// clients read until nothing more comes.
long clients_bytes_of_one_send(bench_clients &clients)
{
  long before = clients_total(clients);
  rulesets_send_all(nullptr);
  long seen = -1;
  while (clients_total(clients) != seen) {
    seen = clients_total(clients);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return seen - before;
}

void BM_RulesetSendTo30Clients(benchmark::State &state)
{
  rules_loaded_once();
  bench_clients clients;
  clients_open(clients);
  long per_send = clients_bytes_of_one_send(clients);
  for (auto _ : state) {
    long before = clients_total(clients);
    rulesets_send_all(nullptr);
    while (clients_total(clients) - before < per_send) {
      std::this_thread::yield();
    }
  }
  state.counters["bytes_all"] = static_cast<double>(per_send);
  state.counters["bytes_per_conn"] = static_cast<double>(per_send) / CLIENTS;
  clients_close(clients);
}
BENCHMARK(BM_RulesetSendTo30Clients)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
