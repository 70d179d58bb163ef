// Players' connections whose output stays held, read back as packets: what
// each player was sent, in order, as short texts ("tile 3,4 k2", "unit
// 101", "city 102 size 3", "remove unit 7", "combat 101 102 hp 7 0 vet 1",
// "nuke 3,4", the text of a notice, ...), with the records of the tiles,
// cities, players, ships and games.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "capability.h"
#include "connection.h"
#include "game.h"
#include "mem.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "packets_request.h"
#include "packets_world.h"

namespace held_output {

// Both ends of a held connection carry this string: peer_open gives it to the sending side and
// open to the reader. The two must stay equal, so that whatever depends on a capability is written
// and read the same way.
const char *const PEER_CAPS =
    "+1.11 " CAP_NUCLEAR_FALLOUT " " CAP_DIPLOMAT_INVESTIGATE_FIX " " CAP_PRODUCTION_CHANGE_FIX;

// What one take brought back. The order has one text per decoded packet, in the order of sending;
// the other lists hold copies of the records whose text shows just a part of them. They are copies
// because take releases each record as soon as it is described.
struct sent_log {
  std::vector<std::string> order;
  std::vector<tile_info_packet> tiles;
  std::vector<unit_info_packet> units;
  std::vector<city_info_packet> cities;
  std::vector<player_info_packet> players;
  std::vector<spaceship_info_packet> ships;
  std::vector<game_info_packet> games;
  std::vector<generic_message_packet> notices;  // with their squares and events
  std::vector<std::string> pages;
  std::vector<int> page_events;

  std::vector<std::string> tile_texts() const
  {
    std::vector<std::string> texts;
    for (const std::string &text : order) {
      // Searching backwards from position 0 can match at the start alone, so this is a prefix
      // test: "tile 3,4 k2" passes, "remove unit 7" does not.
      if (text.rfind("tile ", 0) == 0) {
        texts.push_back(text);
      }
    }
    return texts;
  }

  // Whole texts are compared, so asking for "unit 10" does not count "unit 101".
  int count(const std::string &text) const
  {
    int n = 0;
    for (const std::string &entry : order) {
      n += entry == text;
    }
    return n;
  }
};

// Shared with describe, so that a test can build the text it expects: 3, 4 and 2 give "tile 3,4
// k2".
inline std::string tile_text(int x, int y, int known)
{
  return "tile " + std::to_string(x) + "," + std::to_string(y) + " k" + std::to_string(known);
}

// Returns the text and, for the types that the log keeps, also appends a copy of the record there.
// The order is left to the caller. The casts are unchecked, so the type must be the one the record
// was decoded as; the record still belongs to the caller.
inline std::string describe(int type, const void *record, sent_log *log)
{
  switch (type) {
  case PKT_TILE_INFO: {
    auto *t = static_cast<const tile_info_packet *>(record);
    log->tiles.push_back(*t);
    return tile_text(t->x, t->y, t->known);
  }
  case PKT_UNIT_INFO:
    log->units.push_back(*static_cast<const unit_info_packet *>(record));
    return "unit " + std::to_string(log->units.back().id);
  case PKT_DIPLOMAT_ACTION: {
    auto *offer = static_cast<const diplomat_action_packet *>(record);
    return "diplomat action " + std::to_string(offer->action_type) + " " +
           std::to_string(offer->diplomat_id) + " " + std::to_string(offer->target_id);
  }
  case PKT_CITY_INFO: {
    auto *c = static_cast<const city_info_packet *>(record);
    log->cities.push_back(*c);
    return "city " + std::to_string(c->id) + " size " + std::to_string(c->size);
  }
  case PKT_REMOVE_CITY:
    return "remove city " +
           std::to_string(static_cast<const generic_integer_packet *>(record)->value);
  case PKT_REMOVE_UNIT:
    return "remove unit " +
           std::to_string(static_cast<const generic_integer_packet *>(record)->value);
  case PKT_UNIT_COMBAT: {
    auto *c = static_cast<const unit_combat_packet *>(record);
    return "combat " + std::to_string(c->attacker_unit_id) + " " +
           std::to_string(c->defender_unit_id) + " hp " + std::to_string(c->attacker_hp) + " " +
           std::to_string(c->defender_hp) + " vet " + std::to_string(c->winner_veteran);
  }
  case PKT_NUKE_TILE: {
    auto *n = static_cast<const nuke_tile_packet *>(record);
    return "nuke " + std::to_string(n->x) + "," + std::to_string(n->y);
  }
  case PKT_SABOTAGE_LIST: {
    auto *list = static_cast<const sabotage_list_packet *>(record);
    return "sabotage list " + std::to_string(list->diplomat_id) + " " +
           std::to_string(list->city_id) + " " + list->improvements;
  }
  // The message goes into the order as it stands, so a notice can be counted by its own wording.
  case PKT_CHAT_MSG:
    log->notices.push_back(*static_cast<const generic_message_packet *>(record));
    return log->notices.back().message;
  // The order gets just the word "page"; the text and the event go to pages and page_events, which
  // grow together and share an index.
  case PKT_PAGE_MSG:
    log->pages.push_back(static_cast<const generic_message_packet *>(record)->message);
    log->page_events.push_back(static_cast<const generic_message_packet *>(record)->event);
    return "page";
  case PKT_INCITE_BRIBE_COST: {
    auto *cost = static_cast<const generic_values_packet *>(record);
    return "incite cost " + std::to_string(cost->id) + " " + std::to_string(cost->value1);
  }
  case PKT_REMOVE_PLAYER:
    return "remove player " +
           std::to_string(static_cast<const generic_integer_packet *>(record)->value);
  case PKT_PLAYER_INFO:
    log->players.push_back(*static_cast<const player_info_packet *>(record));
    return "player " + std::to_string(log->players.back().playerno);
  case PKT_GAME_INFO:
    log->games.push_back(*static_cast<const game_info_packet *>(record));
    return "game info";
  case PKT_SPACESHIP_INFO:
    log->ships.push_back(*static_cast<const spaceship_info_packet *>(record));
    return "ship " + std::to_string(log->ships.back().player_num);
  // A type without a case still leaves an entry, so an unexpected packet shows up in the order.
  default:
    return "type " + std::to_string(type);
  }
}

}  // namespace held_output

// Call open once game.nplayers is set, then take as often as needed, then close. One reader
// decodes for all the players in turn, which works because take expects to leave it empty.
struct held_peers {
  using sent_log = held_output::sent_log;

  connection *reader = nullptr;

  // Every player of the game gets a held connection.
  void open()
  {
    reader = static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)));
    // The reader has no socket: take fills its buffer by hand.
    connection_init(reader, -1);
    strcpy(reader->capability, held_output::PEER_CAPS);
    for (int i = 0; i < game.nplayers; i++) {
      peer_open(&game.players[i]);
    }
  }

  // Goes through the whole player table, not just the first nplayers, so connections opened singly
  // with peer_open, or before the count changed, are released too.
  void close()
  {
    for (player &slot : game.players) {
      peer_close(&slot);
    }
    free(reader);
    reader = nullptr;
  }

  // A connection whose output stays held, to be read back by take().
  static void peer_open(player *pplayer)
  {
    auto *pc = static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)));
    // A real descriptor that swallows whatever is written to it, and that peer_close can close.
    connection_init(pc, ::open("/dev/null", O_WRONLY));
    strcpy(pc->capability, held_output::PEER_CAPS);
    // The hold is set before the player gets the connection, so no packet sent to the player can
    // precede it.
    connection_hold_output(pc);
    pplayer->conn = pc;
  }

  static void peer_close(player *pplayer)
  {
    if (pplayer->conn) {
      ::close(pplayer->conn->sock);
      free(pplayer->conn);
      pplayer->conn = nullptr;
    }
  }

  // Everything sent to the player since the last take.
  sent_log take(int player_no)
  {
    sent_log log;
    packet_buffer &out = game.players[player_no].conn->output_buffer;
    // The bytes overwrite the reader's buffer from its start, so anything left there by an earlier
    // take would be lost. Setting the player's count to 0 afterwards makes the next take begin
    // with newer packets.
    memcpy(reader->buffer.data, out.data, out.ndata);
    reader->buffer.ndata = out.ndata;
    out.ndata = 0;
    int type;
    while (void *record = connection_next_packet(reader, &type)) {
      log.order.push_back(held_output::describe(type, record, &log));
      packet_record_free(type, record);
    }
    // Bytes left over mean that decoding stopped early, at an incomplete packet or one that gave
    // no record, and that the log is short.
    EXPECT_EQ(reader->buffer.ndata, 0);
    return log;
  }

};
