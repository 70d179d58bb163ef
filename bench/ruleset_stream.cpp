/*
 * Forks a child that loads the rulesets and sends them to a player whose connection is one end of
 * a socket pair, while the parent reads the other end until it closes. The bytes are kept in a
 * function-local static, so later calls return the same vector without forking again.
 */
#include "ruleset_stream.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "capability.h"
#include "connection.h"
#include "game.h"
#include "log.h"
#include "player.h"
#include "ruleset.h"
#include "support.h"

namespace {

void log_discard(int, const char *)
{
}

// In the child: load the default rulesets and send them to one player
// whose connection is the pipe's end.
[[noreturn]] void rules_record_into(int sock)
{
  setenv("MAROVAN_PATH", QEL_DATA_DIR, 1);
  game_set_defaults();
  rulesets_read_all();
  connection pc;
  connection_init(&pc, sock);
  pc.used = 1;
  safe_strcpy_array(pc.capability, own_capabilities);
  game.nplayers = 1;
  game.players[0].conn = &pc;
  rulesets_send_all(&game.players[0]);
  _exit(0);
}

}  // namespace

const std::vector<unsigned char> &ruleset_stream()
{
  static const std::vector<unsigned char> stream = [] {
    log_setup(nullptr, LOG_NORMAL, log_discard);
    capability_setup();
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    pid_t child = fork();
    if (child == 0) {
      close(pair[0]);
      rules_record_into(pair[1]);
    }
    // The parent must drop its own copy of the child's end, or read would not see the end of the
    // stream when the child exits.
    close(pair[1]);
    std::vector<unsigned char> recorded;
    unsigned char chunk[65536];
    ssize_t got;
    while ((got = read(pair[0], chunk, sizeof(chunk))) > 0) {
      recorded.insert(recorded.end(), chunk, chunk + got);
    }
    close(pair[0]);
    waitpid(child, nullptr, 0);
    return recorded;
  }();
  return stream;
}
