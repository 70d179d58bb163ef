/*
 * Plays the client's side of a connection to a server on the loopback: it connects, joins, sends
 * requests and turns the answers into texts and records that tests can compare. The decoded
 * readers all go through client_next_packet, which files ruleset packets in the client and hands
 * on the others, so rules_shown and rules_expected can be compared once the rules have come in.
 * client_raw and client_sees_close read the socket directly and do not see bytes already in the
 * connection's buffer. Time limits apply to each wait for data, not to a whole call.
 */
#include "join_client.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "capability.h"
#include "mem.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "packets_ruleset.h"
#include "shared.h"
#include "support.h"
#include "test_socket.h"

// Throws when the connection fails, since there is no client to return. The connection in the
// result is allocated here and stays the caller's until client_close.
test_client client_connect(int port)
{
  int sock = loopback_connect(port);
  if (sock < 0) {
    throw std::runtime_error("cannot connect to the server");
  }
  // Each packet leaves at once, as the real client's do.
  int on = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  auto *pc = static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)));
  connection_init(pc, sock);
  pc->used = 1;
  return {pc, {}, {}};
}

// Releases the descriptor and the connection but leaves the kept rules readable. Clearing the
// pointer makes a second call harmless, and a negative socket is not closed.
void client_close(test_client &client)
{
  if (client.pc) {
    if (client.pc->sock >= 0) {
      close(client.pc->sock);
    }
    free(client.pc);
    client.pc = nullptr;
  }
}

// The one name fills both name fields, and the version is that of this build. Null caps stand for
// the build's own capabilities; a test passes others to appear as a different client.
join_request_packet join_request_make(const char *name, const char *caps)
{
  join_request_packet req;
  safe_strcpy_array(req.short_name, name);
  req.major_version = MAJOR_VERSION;
  req.minor_version = MINOR_VERSION;
  req.patch_version = PATCH_VERSION;
  safe_strcpy_array(req.capability, caps ? caps : own_capabilities);
  safe_strcpy_array(req.name, name);
  req.version_label[0] = '\0';
  return req;
}

void client_join(test_client &client, const char *name, const char *caps)
{
  join_request_packet req = join_request_make(name, caps);
  // The client's own end takes the capabilities it announces, copied from the request, where a
  // null caps has already been replaced. This comes before the write, so the connection is set up
  // before any reply is decoded.
  safe_strcpy_array(client.pc->capability, req.capability);
  write_packet_join_request(client.pc, &req);
}

// A refusal is recorded as a test failure but does not stop the call, so the caller gets a
// connected client either way.
test_client client_joined(int port, const char *name, const char *caps)
{
  test_client client = client_connect(port);
  client_join(client, name, caps);
  join_reply_packet reply = client_join_reply(client);
  EXPECT_EQ(reply.accepted, 1) << reply.message;
  // Reads away the chat that follows the reply, filing ruleset packets on the way. It ends at a
  // silence or at the first packet that is not chat, and that packet is dropped with the rest.
  client_notices(client);
  return client;
}

// Decides what client_next_packet keeps back. A type missing here would reach the tests as an
// ordinary packet and be absent from client.rules.
bool packet_type_is_ruleset(int type)
{
  switch (type) {
  case PKT_RULESET_CONTROL:
  case PKT_RULESET_GAME:
  case PKT_RULESET_TECH:
  case PKT_RULESET_GOVERNMENT:
  case PKT_RULESET_RULER_TITLE:
  case PKT_RULESET_UNIT:
  case PKT_RULESET_TERRAIN_CONTROL:
  case PKT_RULESET_TERRAIN:
  case PKT_RULESET_BUILDING:
  case PKT_RULESET_NATION:
  case PKT_RULESET_CITY:
    return true;
  default:
    return false;
  }
}

namespace {

// Reduces a ruleset record to its type, two numbers and a name. The second number matters in two
// cases: for a government it is the count of its ruler titles, for a title it is the title's place
// within the government named by the first number.
rules_entry rules_entry_of(int type, const void *record)
{
  switch (type) {
  case PKT_RULESET_TECH: {
    auto *r = static_cast<const ruleset_tech_packet *>(record);
    return {type, r->id, 0, r->name};
  }
  case PKT_RULESET_GOVERNMENT: {
    auto *r = static_cast<const ruleset_government_packet *>(record);
    return {type, r->id, r->num_ruler_titles, r->name};
  }
  case PKT_RULESET_RULER_TITLE: {
    auto *r = static_cast<const ruleset_ruler_title_packet *>(record);
    return {type, r->gov, r->id, r->male_title};
  }
  case PKT_RULESET_UNIT: {
    auto *r = static_cast<const ruleset_unit_packet *>(record);
    return {type, r->id, 0, r->name};
  }
  case PKT_RULESET_TERRAIN: {
    auto *r = static_cast<const ruleset_terrain_packet *>(record);
    return {type, r->id, 0, r->terrain_name};
  }
  case PKT_RULESET_BUILDING: {
    auto *r = static_cast<const ruleset_building_packet *>(record);
    return {type, r->id, 0, r->name};
  }
  case PKT_RULESET_NATION: {
    auto *r = static_cast<const ruleset_nation_packet *>(record);
    return {type, r->id, 0, r->name};
  }
  case PKT_RULESET_CITY: {
    auto *r = static_cast<const ruleset_city_packet *>(record);
    return {type, r->style_id, 0, r->name};
  }
  default:
    // The control, game and terrain control packets have no number of their own and get zeros, as
    // rules_expected writes them.
    return {type, 0, 0, ""};
  }
}

std::string rules_entry_shown(int type, int id, int sub)
{
  return std::to_string(type) + " " + std::to_string(id) + " " + std::to_string(sub);
}

void rules_keep(test_client &client, int type, const void *record)
{
  // The control packet is kept whole, because rules_expected takes its counts from it.
  if (type == PKT_RULESET_CONTROL) {
    client.control = *static_cast<const ruleset_control_packet *>(record);
  }
  client.rules.push_back(rules_entry_of(type, record));
}

}  // namespace

std::vector<std::string> rules_shown(const test_client &client)
{
  std::vector<std::string> shown;
  for (const rules_entry &entry : client.rules) {
    shown.push_back(rules_entry_shown(entry.type, entry.id, entry.sub));
  }
  return shown;
}

// Builds the list that rules_shown should give, in the order of sending, from the counts the
// server itself announced. The control packet must therefore have been received first. with_game
// tells whether the game packet is expected right after it.
std::vector<std::string> rules_expected(const test_client &client, bool with_game)
{
  const ruleset_control_packet &c = client.control;
  std::vector<std::string> expected = {rules_entry_shown(PKT_RULESET_CONTROL, 0, 0)};
  if (with_game) {
    expected.push_back(rules_entry_shown(PKT_RULESET_GAME, 0, 0));
  }
  // Adds one entry per id from 0 up: a count of 3 gives the ids 0, 1 and 2.
  auto numbered = [&](int type, int count) {
    for (int i = 0; i < count; i++) {
      expected.push_back(rules_entry_shown(type, i, 0));
    }
  };
  numbered(PKT_RULESET_TECH, c.num_tech_types);
  for (int g = 0; g < c.government_count; g++) {
    // The control packet does not supply the titles per government here, so the count comes from
    // the government's own entry. If that entry never came, the count stays 0 and the comparison
    // fails on the missing government.
    int titles = 0;
    for (const rules_entry &entry : client.rules) {
      if (entry.type == PKT_RULESET_GOVERNMENT && entry.id == g) {
        titles = entry.sub;
      }
    }
    expected.push_back(rules_entry_shown(PKT_RULESET_GOVERNMENT, g, titles));
    for (int t = 0; t < titles; t++) {
      expected.push_back(rules_entry_shown(PKT_RULESET_RULER_TITLE, g, t));
    }
  }
  numbered(PKT_RULESET_UNIT, c.num_unit_types);
  expected.push_back(rules_entry_shown(PKT_RULESET_TERRAIN_CONTROL, 0, 0));
  // Terrains and buildings have fixed numbers in the build, so their counts are constants and not
  // fields of the control packet.
  numbered(PKT_RULESET_TERRAIN, T_LAST);
  numbered(PKT_RULESET_BUILDING, B_LAST);
  numbered(PKT_RULESET_NATION, c.nations_loaded);
  numbered(PKT_RULESET_CITY, c.city_style_count);
  return expected;
}

// Gives the next packet that is not part of the ruleset, or null when nothing comes in time or the
// read brings nothing. Packets already buffered are used up before the socket is read. The caller
// must release the record with packet_record_free. Each wait starts the time anew, so a long run
// of ruleset packets can make the call last longer than millis.
void *client_next_packet(test_client &client, int *type, int millis)
{
  connection *pc = client.pc;
  for (;;) {
    // A null record has two meanings, which the byte count tells apart: if it changed, a packet
    // was consumed without a result and the next may be complete already; if not, more bytes are
    // needed from the socket.
    int before = pc->buffer.ndata;
    void *record = connection_next_packet(pc, type);
    if (record && packet_type_is_ruleset(*type)) {
      rules_keep(client, *type, record);
      packet_record_free(*type, record);
      continue;
    }
    if (record) {
      return record;
    }
    if (pc->buffer.ndata != before) {
      continue;  // a packet that the decoder dropped
    }
    if (!socket_wait_readable(pc->sock, millis)
        || read_socket_into_buffer(pc->sock, &pc->buffer) <= 0) {
      return nullptr;
    }
  }
}

// Takes the very next packet as the answer. When it is not a join reply, accepted stays -1 and the
// message says what came instead, so a failed check on accepted can print the cause.
join_reply_packet client_join_reply(test_client &client, int millis)
{
  int type = -1;
  void *record = client_next_packet(client, &type, millis);
  join_reply_packet reply = {-1, "", ""};
  if (record && type == PKT_JOIN_REPLY) {
    reply = *static_cast<join_reply_packet *>(record);
  } else if (record) {
    safe_snprintf(reply.message, sizeof(reply.message), "<type %d>", type);
  } else {
    safe_strcpy_array(reply.message, "<nothing>");
  }
  packet_record_free(type, record);
  return reply;
}

// A chat packet's text, or the type with the values of the small families.
void client_chat(test_client &client, const std::string &line)
{
  generic_message_packet chat = {"", -1, -1, -1};
  safe_strcpy_array(chat.message, line.c_str());
  write_packet_generic_message(client.pc, PKT_CHAT_MSG, &chat);
}

std::string packet_shown(int type, const void *record)
{
  if (type == PKT_CHAT_MSG) {
    return static_cast<const generic_message_packet *>(record)->message;
  }
  std::string shown = "<type " + std::to_string(type);
  // The decoder tells the layout of the record, so every type that shares one of these decoders is
  // shown with its values without being listed. An integer packet of type 50 with the value 7
  // would read "<type 50: 7>"; a type with another decoder shows its number alone.
  if (packet_decoders[type] == read_packet_generic_integer) {
    shown += ": " + std::to_string(static_cast<const generic_integer_packet *>(record)->value);
  } else if (packet_decoders[type] == read_packet_generic_values) {
    const auto *values = static_cast<const generic_values_packet *>(record);
    shown += ": " + std::to_string(values->id) + " " + std::to_string(values->value1) + " "
             + std::to_string(values->value2);
  } else if (packet_decoders[type] == read_packet_diplomacy_info) {
    const auto *meeting = static_cast<const diplomacy_info_packet *>(record);
    shown += ": " + std::to_string(meeting->plrno0) + " " + std::to_string(meeting->plrno1)
             + " " + std::to_string(meeting->plrno_from) + " "
             + std::to_string(meeting->clause_type) + " " + std::to_string(meeting->value);
  }
  return shown + ">";
}

namespace {

// As packet_shown, and player information with its number and name.
std::string packet_shown_with_players(int type, const void *record)
{
  if (type != PKT_PLAYER_INFO) {
    return packet_shown(type, record);
  }
  const auto *info = static_cast<const player_info_packet *>(record);
  return "<type 11: " + std::to_string(info->playerno) + " " + info->name + ">";
}

// The packets until none comes within the time, or until the first one
// that is not chat.
std::vector<std::string> client_packets_shown(test_client &client, int millis, bool chat_only,
                                              bool players = false)
{
  std::vector<std::string> texts;
  for (;;) {
    int type = -1;
    void *record = client_next_packet(client, &type, millis);
    if (!record) {
      return texts;
    }
    texts.push_back(players ? packet_shown_with_players(type, record)
                            : packet_shown(type, record));
    packet_record_free(type, record);
    // The packet that ends the run is already in the texts and gone from the connection, so the
    // caller finds it as the last entry and cannot read it again.
    if (chat_only && type != PKT_CHAT_MSG) {
      return texts;
    }
  }
}

}  // namespace

// Without a packet of another kind the call ends by silence, so it takes at least millis.
std::vector<std::string> client_notices(test_client &client, int millis)
{
  return client_packets_shown(client, millis, true);
}

std::vector<std::string> client_packets(test_client &client, int millis)
{
  return client_packets_shown(client, millis, false);
}

std::vector<std::string> client_packets_with_players(test_client &client, int millis)
{
  return client_packets_shown(client, millis, false, true);
}

namespace {

// The packets as shown, while more are wanted and each comes within the
// time.
template <typename Wanted>
std::vector<std::string> client_packets_while(test_client &client, int millis, Wanted wanted)
{
  std::vector<std::string> texts;
  // The condition is checked before each read, so nothing is read beyond the packet that fulfils
  // it, and a count of 0 returns at once.
  while (wanted(texts)) {
    int type = -1;
    void *record = client_next_packet(client, &type, millis);
    if (!record) {
      break;
    }
    texts.push_back(packet_shown(type, record));
    packet_record_free(type, record);
  }
  return texts;
}

}  // namespace

// The awaited text is included as the last entry. When the time runs out first, the list comes
// back without it and no failure is reported, so the caller has to look at the end of the list.
std::vector<std::string> client_packets_until(test_client &client, const std::string &last,
                                              int millis)
{
  return client_packets_while(client, millis, [&](const std::vector<std::string> &texts) {
    // The test for an empty list must come first, as back() is not allowed on one.
    return texts.empty() || texts.back() != last;
  });
}

// Returns fewer texts when the packets stop coming; later packets stay for the next reader.
std::vector<std::string> client_packets_count(test_client &client, size_t count, int millis)
{
  return client_packets_while(client, millis, [&](const std::vector<std::string> &texts) {
    return texts.size() < count;
  });
}

// Reads and throws away whatever still arrives until the connection ends, so use it last on a
// client. False means that the connection was still open after a silence of millis.
bool client_sees_close(test_client &client, int millis)
{
  connection *pc = client.pc;
  for (;;) {
    if (!socket_wait_readable(pc->sock, millis)) {
      return false;
    }
    char chunk[4096];
    ssize_t got = read(pc->sock, chunk, sizeof(chunk));
    // Zero is an orderly close and a negative result an error such as a reset; both count as
    // closed.
    if (got <= 0) {
      return true;
    }
  }
}

// Returns the bytes undecoded, and fewer than asked for on a timeout or a close.
std::vector<unsigned char> client_raw(test_client &client, size_t count, int millis)
{
  std::vector<unsigned char> raw;
  connection *pc = client.pc;
  while (raw.size() < count && socket_wait_readable(pc->sock, millis)) {
    unsigned char chunk[4096];
    // Never asks for more than is still missing, so later bytes stay in the socket. For a count of
    // 5000 the first read asks for 4096; if it gets them all, the next asks for 904.
    size_t want = count - raw.size() < sizeof(chunk) ? count - raw.size() : sizeof(chunk);
    ssize_t got = read(pc->sock, chunk, want);
    if (got <= 0) {
      break;
    }
    raw.insert(raw.end(), chunk, chunk + got);
  }
  return raw;
}

std::string welcome_line()
{
  char host[256];
  gethostname(host, sizeof(host));
  // gethostname may leave a name that was cut short without its terminator.
  host[sizeof(host) - 1] = '\0';
  return std::string("Welcome to the Marovan version 1.11.4 Server running at ") + host
         + ".";
}

// Collects packets up to and including the first of last_type, or, when last_text is given, the
// first of that type with that text. Units, tiles and game records are kept whole, while shown has
// an entry for each packet in order. If nothing comes for ten seconds, a failure is recorded and
// the view so far is returned.
client_view view_until(test_client &client, int last_type, const std::string &last_text)
{
  client_view view;
  for (;;) {
    int type = -1;
    void *record = client_next_packet(client, &type, 10000);
    if (!record) {
      ADD_FAILURE() << "nothing more came";
      return view;
    }
    std::string text;
    if (type == PKT_UNIT_INFO) {
      view.units.push_back(*static_cast<unit_info_packet *>(record));
    } else if (type == PKT_TILE_INFO) {
      view.tiles.push_back(*static_cast<tile_info_packet *>(record));
    } else if (type == PKT_GAME_INFO) {
      view.infos.push_back(*static_cast<game_info_packet *>(record));
    } else if (type == PKT_CHAT_MSG) {
      text = static_cast<generic_message_packet *>(record)->message;
    }
    view.shown.push_back(text.empty() ? "<type " + std::to_string(type) + ">" : text);
    packet_record_free(type, record);
    // The text is filled for chat packets alone, so a last_text makes sense just with
    // PKT_CHAT_MSG.
    if (type == last_type && (last_text.empty() || text == last_text)) {
      return view;
    }
  }
}

// Sends the choice and does not wait; the server's answer is left for the next reader.
void client_nation_choose(test_client &client, int nation, const char *leader)
{
  alloc_nation_packet choice = {nation, "", 1, 0};
  safe_strcpy_array(choice.name, leader);
  write_packet_alloc_nation(client.pc, &choice);
}

// The next packet outside the ruleset is taken as the answer, so read away earlier ones before
// asking.
std::string client_report_page(test_client &client, int report)
{
  write_packet_generic_integer(client.pc, PKT_REPORT_REQUEST, &report);
  int type = -1;
  void *record = client_next_packet(client, &type);
  std::string text = record ? packet_shown(type, record) : "<nothing>";
  // packet_shown gives the wording of chat alone, so a page's text is taken from the record. Any
  // other packet stays visible by its type in the result.
  if (record && type == PKT_PAGE_MSG) {
    text = static_cast<generic_message_packet *>(record)->message;
  }
  packet_record_free(type, record);
  return text;
}
