// A client of the game protocol for server tests: a connection record on a
// blocking loopback socket that sends with the real encoders and decodes
// what the server sends with the real decoders.
#pragma once

#include <string>
#include <vector>

#include "connection.h"
#include "packets_player.h"
#include "packets_request.h"
#include "packets_ruleset.h"
#include "packets_world.h"

// One rules packet as it arrived: the record's number (for a ruler title
// the government's, with the title's number as sub; for a government sub
// is its number of titles) and its name where it has one.
struct rules_entry {
  int type;
  int id;
  int sub;
  std::string name;
};

// The rules packets that the server sends at the start of every pass and
// to a player who comes back are set aside as they arrive, so that the
// helpers below show what follows them; rules lists them in order, control
// holds the last control packet's counts.
struct test_client {
  connection *pc;
  std::vector<rules_entry> rules;
  ruleset_control_packet control;
};

bool packet_type_is_ruleset(int type);
// The whole rules sequence as the counts of the client's last control
// packet and government packets call for, with the game values or
// without; "type id sub" each, as rules_shown shows what came.
std::vector<std::string> rules_expected(const test_client &client, bool with_game);
std::vector<std::string> rules_shown(const test_client &client);

// Connected to 127.0.0.1:port; the record is the test's own.
test_client client_connect(int port);
void client_close(test_client &client);

// A join request of this program's version and capabilities (after
// capability_setup), unless given; client_join reads later packets by the
// capabilities it asked with.
join_request_packet join_request_make(const char *name,
                                      const char *caps = nullptr);
void client_join(test_client &client, const char *name, const char *caps = nullptr);

// The line typed in the client's chat line (packet 14).
void client_chat(test_client &client, const std::string &line);

// A packet as the helpers below show it: a chat packet's text, other types
// as "<type N>" with the values of the small families (a meeting's packet
// as "<type N: plrno0 plrno1 from clause value>").
std::string packet_shown(int type, const void *record);
// Connected and joined, with the greeting read; the join must be accepted.
test_client client_joined(int port, const char *name, const char *caps = nullptr);

// The next packet but rules within the time; null when none came or the
// server closed the connection.
void *client_next_packet(test_client &client, int *type, int millis = 3000);
// The next packet, which must be a join reply; otherwise accepted is -1 and
// the message names what came instead.
join_reply_packet client_join_reply(test_client &client, int millis = 3000);
// The texts of the chat packets that arrive until none comes within the
// time; any other type ends the list with "<type N>", or "<type N: value>"
// for the integer family and "<type N: id value1 value2>" for the values
// family.
std::vector<std::string> client_notices(test_client &client, int millis = 500);
// Every packet that arrives until none comes within the time, shown as
// client_notices does (the values family as "<type N: id value1 value2>").
std::vector<std::string> client_packets(test_client &client, int millis = 500);
// As client_packets, with player information shown as "<type 11: N name>"
// (the record's player number and name).
std::vector<std::string> client_packets_with_players(test_client &client, int millis = 500);
// The packets up to and with the first one shown as `last`, each waited
// for within the time; the list ends early when none comes.
std::vector<std::string> client_packets_until(test_client &client, const std::string &last,
                                              int millis = 3000);
// The next count packets (but rules), each waited for within the time; the
// list ends early when one does not come.
std::vector<std::string> client_packets_count(test_client &client, size_t count,
                                              int millis = 3000);
// The server closed the connection (end of input, or a reset).
bool client_sees_close(test_client &client, int millis = 3000);
// The raw bytes that arrive within the time.
std::vector<unsigned char> client_raw(test_client &client, size_t count,
                                      int millis = 3000);

// What a client made of the packets up to and with the first of the type
// (a chat packet with the text, when one is given): its units, the squares
// it was shown, the game information, and each packet as a chat text or
// "<type N>". A failure is added when nothing comes within 10 seconds.
struct client_view {
  std::vector<unit_info_packet> units;
  std::vector<tile_info_packet> tiles;
  std::vector<game_info_packet> infos;
  std::vector<std::string> shown;
};
client_view view_until(test_client &client, int last_type, const std::string &last_text = "");

// The answer to the nation offer: a nation and the leader's name.
void client_nation_choose(test_client &client, int nation, const char *leader);

// Asks for the report and returns the page's text, or what came instead.
std::string client_report_page(test_client &client, int report);

// The first greeting line, naming this machine.
std::string welcome_line();
