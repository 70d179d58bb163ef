// A player's connection for the benchmarks: a socket pair (or, asked for,
// a loopback TCP connection) whose peer end a thread reads to the end,
// counting the bytes.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "capability.h"
#include "connection.h"
#include "game.h"
#include "mem.h"
#include "support.h"
#include "test_socket.h"

// The player's connection, its peer end read to the end by a thread.
struct drained_peer {
  connection *pc = static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)));
  int peer = -1;
  int player_no;
  std::atomic<long> bytes{0};
  std::thread reader;

  explicit drained_peer(int owner = 0, bool tcp = false) : player_no(owner)
  {
    int socks[2];
    if (tcp) {
      loopback_pair(&socks[1], &socks[0]);
    } else {
      socketpair(AF_UNIX, SOCK_STREAM, 0, socks);
    }
    connection_init(pc, socks[0]);
    set_socket_nonblocking(socks[0]);
    safe_strcpy_array(pc->capability, own_capabilities);
    peer = socks[1];
    reader = std::thread([this] {
      static thread_local unsigned char sink[65536];
      ssize_t got;
      while ((got = read(peer, sink, sizeof(sink))) > 0) {
        bytes += got;
      }
    });
    game.players[player_no].conn = pc;
  }
  ~drained_peer() { finish(); }

  // Ends the stream: every byte sent has been read when this returns.
  long finish()
  {
    if (reader.joinable()) {
      connection_flush(pc);
      game.players[player_no].conn = nullptr;
      shutdown(pc->sock, SHUT_WR);
      reader.join();
      close(pc->sock);
      close(peer);
      free(pc);
    }
    return bytes.load();
  }
};
