/*
 * Tells a game directory about this server over UDP and carries out the commands that steer the
 * reporting. metaserver_open resolves the address and leaves a connected socket in meta_socket;
 * metaserver_report_send builds two texts from the game state and hands them to
 * metaserver_send_datagram. The socket, the reporting flag and the pacing timer are shared state,
 * and without a socket nothing is sent. An address with a port suffix has to pass through
 * metaserver_address_split first, because metaserver_open resolves game.metaserver as it stands.
 */
#include "meta.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "connection.h"
#include "console.h"
#include "game.h"
#include "player.h"
#include "plrhand.h"
#include "shared.h"
#include "srv_main.h"
#include "stdinhand.h"
#include "support.h"
#include "timing.h"

namespace {

constexpr double METASERVER_REPORT_INTERVAL = 180.0;
constexpr size_t METASERVER_DATAGRAM_MAX = 4096;
constexpr int METASERVER_PROTOCOL = 2;

// -1 means no socket. It changes together with meta_reporting: metaserver_open sets both as its
// last step and metaserver_close clears both.
int meta_socket = -1;
int meta_reporting = 0;
// Null until a report is first built, and again after a stop; a null timer lets the next unforced
// report go out at once.
timer *report_timer = nullptr;

const char *server_state_word()
{
  switch (server_state) {
  case PRE_GAME_STATE:
    return "Pregame";
  case SELECT_RACES_STATE:
    return "Waiting";
  case RUN_GAME_STATE:
    return "Running";
  default:
    return "Game over";
  }
}

// Barbarians are left out here and in the rows of detail_text_build, so the count in its header
// agrees with its table.
int players_counted()
{
  int count = 0;
  for (int i = 0; i < game.nplayers; i++) {
    if (!player_is_barbarian(&game.players[i])) {
      count++;
    }
  }
  return count;
}

// The lines carry no labels, so a field is known by its place alone and a new one in the middle
// would shift the rest.
void info_text_build(char *text, size_t size)
{
  safe_snprintf(text, size, "Marovan\n%s\n%s\n%s\n%d\n%d\n%s", VERSION_STRING,
                server_state_word(), server_host, server_port, players_counted(),
                game.metastring);
}

void detail_text_build(char *text, size_t size)
{
  safe_snprintf(text, size,
                "Players:%d  Min players:%d  Max players:%d\n"
                "Timeout:%d  Year: %s\n"
                "NO:  NAME:               HOST:\n"
                "----------------------------------------\n",
                players_counted(), game.min_players, game.max_players, game.timeout,
                year_text(game.year));
  // The rows are appended after the header. i is the slot number, not a running count: with a
  // barbarian in slot 1 the rows are numbered 0, 2, 3.
  for (int i = 0; i < game.nplayers; i++) {
    const player *pplayer = &game.players[i];
    if (player_is_barbarian(pplayer)) {
      continue;
    }
    const char *host = pplayer->conn ? pplayer->conn->addr : "---.---.---.---";
    append_snprintf(text, size, "%2d   %-20s %s\n", i, pplayer->name, host);
  }
}

// The notice of every failure to open: reporting stays off.
void metaserver_not_reporting()
{
  console_puts(C_METAERROR, "Not reporting to the metaserver in this game.");
  console_flush();
}

// A dotted address as it stands, or the first IPv4 address of the name.
bool metaserver_address_resolve(in_addr *address)
{
  if (inet_aton(game.metaserver, address)) {
    return true;
  }
  addrinfo hints = {};
  // IPv4 only, because the result is read as a sockaddr_in.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo *found = nullptr;
  if (getaddrinfo(game.metaserver, nullptr, &hints, &found) != 0 || !found) {
    return false;
  }
  *address = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}


}  // namespace

// The suffix is cut at the first colon whether or not its port is taken: "host:4000" leaves "host"
// and port 4000, while "host:abc" leaves "host" and the earlier port, since atoi gives 0.
void metaserver_address_split()
{
  char *colon = strchr(game.metaserver, ':');
  if (!colon) {
    return;
  }
  int port = atoi(colon + 1);
  if (port != 0) {
    game.metaserver_port = static_cast<uint16_t>(port);
  }
  *colon = '\0';
}

const char *metaserver_address_text()
{
  // One buffer serves every call, so the returned text lasts only until the next call.
  static char text[300];
  if (game.metaserver_port == DEFAULT_META_SERVER_PORT) {
    safe_strlcpy(text, game.metaserver, sizeof(text));
  } else {
    safe_snprintf(text, sizeof(text), "%s:%d", game.metaserver,
                  game.metaserver_port);
  }
  return text;
}

void metaserver_open()
{
  // Closing first keeps a second open from leaking the old socket, and means that each failure
  // below leaves reporting off.
  metaserver_close();
  in_addr address;
  if (!metaserver_address_resolve(&address)) {
    log_message(LOG_NORMAL, "Metaserver: bad address: [%s].", game.metaserver);
    metaserver_not_reporting();
    return;
  }
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = 0;
  sockaddr_in directory = {};
  directory.sin_family = AF_INET;
  directory.sin_addr = address;
  directory.sin_port = htons(game.metaserver_port);

  int sock = socket(AF_INET, SOCK_DGRAM, 0);
  // Connecting a UDP socket sends nothing; it only fixes the peer, so that send needs no address.
  // Success here does not show that a directory is listening.
  if (sock < 0 || bind(sock, reinterpret_cast<sockaddr *>(&local), sizeof(local)) != 0
      || connect(sock, reinterpret_cast<sockaddr *>(&directory), sizeof(directory)) != 0) {
    if (sock >= 0) {
      close(sock);
    }
    metaserver_not_reporting();
    return;
  }
  meta_socket = sock;
  meta_reporting = 1;
}

void metaserver_close()
{
  meta_reporting = 0;
  if (meta_socket >= 0) {
    close(meta_socket);
    meta_socket = -1;
  }
}

bool metaserver_is_open()
{
  return meta_reporting;
}

int metaserver_send_datagram(const char *info, const char *detail)
{
  if (meta_socket < 0) {
    return 0;
  }
  // Length, protocol, then both texts with their terminators; a text that
  // would overflow the datagram is cut, and stays terminated.
  unsigned char datagram[METASERVER_DATAGRAM_MAX];
  // The length counts its own four header bytes and both terminators, high byte first: texts of
  // 100 and 194 characters give 4 + 101 + 195 = 300, sent as 1 and 44.
  size_t length = 4;
  for (const char *text : {info, detail}) {
    size_t room = sizeof(datagram) - length;
    size_t size = strnlen(text, room - 1);
    memcpy(datagram + length, text, size);
    datagram[length + size] = '\0';
    length += size + 1;
  }
  datagram[0] = static_cast<unsigned char>(length >> 8);
  datagram[1] = static_cast<unsigned char>(length & 0xff);
  datagram[2] = 0;
  datagram[3] = METASERVER_PROTOCOL;
  // A directory that is down is no concern of the game.
  (void) send(meta_socket, datagram, length, MSG_NOSIGNAL);
  return 1;
}

int metaserver_report_send(int force, int stop_timer)
{
  if (stop_timer && report_timer) {
    timer_free(report_timer);
    report_timer = nullptr;
    return 1;
  }
  // An unforced call 100 seconds after the last report returns 0; one at 180 seconds goes on.
  if (!force && report_timer && timer_read_seconds(report_timer) < METASERVER_REPORT_INTERVAL) {
    return 0;
  }
  if (!report_timer) {
    report_timer = timer_new(TIMER_KIND_WALL, TIMER_USE_ACTIVE);
  }
  char info[METASERVER_DATAGRAM_MAX];
  char detail[METASERVER_DATAGRAM_MAX];
  info_text_build(info, sizeof(info));
  detail_text_build(detail, sizeof(detail));
  // Restarted by forced reports too, so each of them puts off the next timed one.
  timer_clear_start(report_timer);
  return metaserver_send_datagram(info, detail);
}

void meta_command(player *caller, const char *arg)
{
  if (arg[0] == '\0' || strcmp(arg, "?") == 0) {
    command_reply(CMD_META, caller, C_OK, "Metaserver connection is %s.",
               meta_reporting ? "open" : "closed");
  } else if (str_casecmp(arg, "u") == 0 || str_casecmp(arg, "up") == 0) {
    if (!meta_reporting) {
      metaserver_open_command(caller);
    } else {
      command_reply(CMD_META, caller, C_METAERROR, "Metaserver connection is already open.");
    }
  } else if (str_casecmp(arg, "d") == 0 || str_casecmp(arg, "down") == 0) {
    if (meta_reporting) {
      metaserver_close_command(caller);
    } else {
      command_reply(CMD_META, caller, C_METAERROR, "Metaserver connection is already closed.");
    }
  } else {
    command_reply(CMD_META, caller, C_METAERROR,
                  "Argument must be 'u', 'up', 'd', 'down', or '?'.");
  }
}

void metaserver_open_command(player *caller)
{
  metaserver_open();
  // The forced report doubles as the test of the open: it returns 0 without a socket, and
  // metaserver_open has then already put its notice on the console.
  if (metaserver_report_send(1, 0)) {
    player_notify(nullptr, "Open metaserver connection to [%s].", metaserver_address_text());
    command_reply(CMD_META, caller, C_OK, "Metaserver connection opened.");
  }
}

void metaserver_close_command(player *caller)
{
  // With a pacing timer in place this call only releases it and returns 1, so no last report is
  // sent before the socket closes.
  if (metaserver_report_send(1, 1)) {
    metaserver_close();
    player_notify(nullptr, "Close metaserver connection to [%s].", metaserver_address_text());
    command_reply(CMD_META, caller, C_OK, "Metaserver connection closed.");
  }
}

void metainfo_command(player *caller, const char *arg)
{
  // Stored before the report is tried, so the text is kept for a later open even when reporting is
  // off now.
  safe_strcpy_array(game.metastring, arg);
  if (!metaserver_report_send(1, 0)) {
    command_reply(CMD_META, caller, C_METAERROR, "Not reporting to the metaserver.");
    return;
  }
  player_notify(nullptr, "Metaserver infostring set to '%s'.", game.metastring);
  command_reply(CMD_META, caller, C_OK, "Metaserver info string set.");
}

void metaserver_command(player *caller, const char *arg)
{
  // The close comes first so that its notice still names the old address. Nothing here opens the
  // new one; that takes metaserver_open_command.
  metaserver_close_command(caller);
  safe_strcpy_array(game.metaserver, arg);
  metaserver_address_split();
  player_notify(nullptr, "Metaserver is now [%s].", metaserver_address_text());
  command_reply(CMD_META, caller, C_OK, "Metaserver address set.");
}
