// Sending the shipped default rulesets, loaded in-process, to the
// connections of the player slots: what each connection receives, decoded
// with the real decoders, against the loaded tables.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "capability.h"
#include "connection.h"
#include "game.h"
#include "government.h"
#include "improvement.h"
#include "map.h"
#include "mem.h"
#include "nation.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_ruleset.h"
#include "player.h"
#include "ruleset.h"
#include "ruleset_fixture.h"
#include "tech.h"
#include "unittype.h"

namespace {

// Sends the loaded ruleset tables to in-process connections and compares what arrives with those
// tables. peer_open() puts a connection on one end of a socket pair into a player slot, the send
// writes to it, and received() drains the other end, decodes the bytes and returns one "type id"
// string per packet. expected() builds the same kind of list from the tables, so a whole send is
// checked by comparing two vectors. A slot must be opened before anything is sent to it or read
// from it.
const char *const FULL_CAPS = "+1.11 " CAP_NUCLEAR_FALLOUT " " CAP_LAND_CHANNEL_REQUIREMENT
                              " " CAP_GAME_RULESET;

using record_check = std::function<void(int type, const void *record)>;

class RulesetSending : public RulesetTablesTest {
protected:
  void SetUp() override
  {
    RulesetTablesTest::SetUp();
    rulesets_read_all();
    game.nplayers = 3;
  }

  void TearDown() override
  {
    // Covers every slot, with conn as the mark of an open one. Unopened entries of readers are 0,
    // so closing them without this check would close descriptor 0.
    for (int i = 0; i < MAX_NUM_PLAYERS; i++) {
      if (game.players[i].conn) {
        close(game.players[i].conn->sock);
        free(game.players[i].conn);
        game.players[i].conn = nullptr;
        close(readers[i]);
      }
    }
    game.nplayers = 0;
    RulesetTablesTest::TearDown();
  }

  // A connection for the slot on one end of a socket pair whose buffers
  // hold the whole rules, read back from the other end by received().
  void peer_open(int slot, const char *caps)
  {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    // Asks for 2 MiB each way (1 << 21 = 2097152), because the send finishes before the same
    // thread starts reading; a full socket would stall it.
    int size = 1 << 21;
    setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    // Lets the read loop in received() end with -1 once the socket is drained, instead of waiting
    // for more while the writer is still open.
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    auto *pc = static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)));
    connection_init(pc, ends[0]);
    pc->used = 1;
    strcpy(pc->capability, caps);
    game.players[slot].conn = pc;
    readers[slot] = ends[1];
  }

  // "type id" of every packet the slot's connection wrote, in order; each
  // record also goes to the check.
  std::vector<std::string> received(int slot, const record_check &check = nullptr)
  {
    std::vector<unsigned char> stream;
    unsigned char chunk[65536];
    ssize_t got;
    while ((got = read(readers[slot], chunk, sizeof(chunk))) > 0) {
      stream.insert(stream.end(), chunk, chunk + got);
    }
    // A second connection without a socket, used for its input buffer and decoding state. It gets
    // the sender's capability string so that both ends work from the same set.
    connection reader;
    connection_init(&reader, -1);
    strcpy(reader.capability, game.players[slot].conn->capability);
    std::vector<std::string> shown;
    size_t at = 0;
    for (;;) {
      // Tops the buffer up to MAX_LEN_PACKET before each decode: with 100 bytes left over, at most
      // MAX_LEN_PACKET - 100 are added. A packet cut off by one refill is completed by the next.
      size_t room = MAX_LEN_PACKET - reader.buffer.ndata;
      size_t n = stream.size() - at < room ? stream.size() - at : room;
      // An empty stream may have a null data(), which memcpy must not be given even for zero
      // bytes.
      if (n > 0) {
        memcpy(reader.buffer.data + reader.buffer.ndata, stream.data() + at, n);
      }
      reader.buffer.ndata += static_cast<int>(n);
      at += n;
      int type = -1;
      void *record = connection_next_packet(&reader, &type);
      if (!record) {
        // Bytes left here mean the stream ended inside a packet or held one that could not be
        // decoded.
        EXPECT_EQ(reader.buffer.ndata, 0);
        return shown;
      }
      shown.push_back(std::to_string(type) + " " + std::to_string(record_id(type, record)));
      if (check) {
        check(type, record);
      }
      // The record dies here, so a check must copy what it wants to keep, as the tests do with
      // names.
      packet_record_free(type, record);
    }
  }

  static int record_id(int type, const void *record)
  {
    switch (type) {
    case PKT_RULESET_TECH: return static_cast<const ruleset_tech_packet *>(record)->id;
    case PKT_RULESET_UNIT: return static_cast<const ruleset_unit_packet *>(record)->id;
    case PKT_RULESET_BUILDING: return static_cast<const ruleset_building_packet *>(record)->id;
    case PKT_RULESET_TERRAIN: return static_cast<const ruleset_terrain_packet *>(record)->id;
    case PKT_RULESET_GOVERNMENT:
      return static_cast<const ruleset_government_packet *>(record)->id;
    case PKT_RULESET_RULER_TITLE: {
      auto *title = static_cast<const ruleset_ruler_title_packet *>(record);
      // Joins both numbers into one: title 1 of government 2 gives 201. expected() uses the same
      // formula, which stays unambiguous below 100 titles per government.
      return title->gov * 100 + title->id;
    }
    case PKT_RULESET_NATION: return static_cast<const ruleset_nation_packet *>(record)->id;
    case PKT_RULESET_CITY: return static_cast<const ruleset_city_packet *>(record)->style_id;
    default: return 0;
    }
  }

  // The whole sequence the loaded tables call for.
  static std::vector<std::string> expected(bool with_game)
  {
    std::vector<std::string> all = {std::to_string(PKT_RULESET_CONTROL) + " 0"};
    if (with_game) {
      all.push_back(std::to_string(PKT_RULESET_GAME) + " 0");
    }
    auto numbered = [&](int type, int count) {
      for (int i = 0; i < count; i++) {
        all.push_back(std::to_string(type) + " " + std::to_string(i));
      }
    };
    numbered(PKT_RULESET_TECH, game.num_tech_types);
    // Each government is followed directly by its own titles, so two titles for government 0 give
    // ids 0, 0, 1 before government 1 appears.
    for (int g = 0; g < game.government_count; g++) {
      all.push_back(std::to_string(PKT_RULESET_GOVERNMENT) + " " + std::to_string(g));
      for (int t = 0; t < governments[g].num_ruler_titles; t++) {
        all.push_back(std::to_string(PKT_RULESET_RULER_TITLE) + " "
                      + std::to_string(g * 100 + t));
      }
    }
    numbered(PKT_RULESET_UNIT, game.num_unit_types);
    all.push_back(std::to_string(PKT_RULESET_TERRAIN_CONTROL) + " 0");
    numbered(PKT_RULESET_TERRAIN, T_LAST);
    numbered(PKT_RULESET_BUILDING, B_LAST);
    numbered(PKT_RULESET_NATION, game.nations_loaded);
    numbered(PKT_RULESET_CITY, game.city_style_count);
    return all;
  }

  int readers[MAX_NUM_PLAYERS] = {};
};

TEST_F(RulesetSending, EveryHumanGetsTheWholeSequenceAndAComputerPlayerNothing)
{
  peer_open(0, FULL_CAPS);
  game.players[1].ai.control = 1;  // no connection
  // Lacks CAP_GAME_RULESET, so this slot's expected sequence leaves out the PKT_RULESET_GAME
  // packet.
  peer_open(2, "+1.11");
  rulesets_send_all(nullptr);

  std::string first_tech, last_nation, monarchy_titles;
  int most_titles = 0;
  std::vector<std::string> got = received(0, [&](int type, const void *record) {
    if (type == PKT_RULESET_TECH && first_tech.empty()) {
      first_tech = static_cast<const ruleset_tech_packet *>(record)->name;
    } else if (type == PKT_RULESET_NATION) {
      last_nation = static_cast<const ruleset_nation_packet *>(record)->name;
    } else if (type == PKT_RULESET_GOVERNMENT) {
      auto *gov = static_cast<const ruleset_government_packet *>(record);
      most_titles = std::max(most_titles, gov->num_ruler_titles);
    }
  });
  EXPECT_EQ(got, expected(true));
  EXPECT_EQ(first_tech, "None");
  EXPECT_EQ(last_nation, "Barbarian");
  EXPECT_GE(most_titles, 2);  // nation titles after the default one
  EXPECT_EQ(received(2), expected(false));
  for (int slot : {0, 2}) {
    // The send must leave no hold and no unsent bytes behind, or later packets would stay in the
    // buffer.
    EXPECT_EQ(game.players[slot].conn->output_buffer.hold_count, 0);
    EXPECT_EQ(game.players[slot].conn->output_buffer.ndata, 0);
  }
}

TEST_F(RulesetSending, ToOnePlayerLeavesTheOtherConnectionsAsTheyWere)
{
  peer_open(0, FULL_CAPS);
  peer_open(1, FULL_CAPS);
  peer_open(2, FULL_CAPS);
  // A hold taken beforehand shows a stray release as a count other than 1. Held packets would not
  // reach the socket, so ndata is checked as well as received(0).
  connection_hold_output(game.players[0].conn);
  rulesets_send_all(&game.players[1]);
  EXPECT_EQ(received(1), expected(true));
  EXPECT_EQ(game.players[0].conn->output_buffer.hold_count, 1);
  EXPECT_EQ(game.players[0].conn->output_buffer.ndata, 0);
  EXPECT_TRUE(received(0).empty());
  EXPECT_TRUE(received(2).empty());
  connection_release_output(game.players[0].conn);
}

TEST_F(RulesetSending, RecordsCarryTheTablesValues)
{
  peer_open(0, FULL_CAPS);
  // Changed after loading, so the record must reflect the tables at send time. The expected hp of
  // 6 is 20 / 3 with the remainder dropped.
  game.firepower_factor = 3;
  unit_types[0].hitpoints = 20;
  ruleset_send_units(nullptr);
  ruleset_send_buildings(nullptr);
  int hp = -1;
  received(0, [&](int type, const void *record) {
    // Keeps the first unit's value only; that is unit 0, the one changed above.
    if (type == PKT_RULESET_UNIT && hp < 0) {
      hp = static_cast<const ruleset_unit_packet *>(record)->hp;
    }
    if (type == PKT_RULESET_BUILDING) {
      auto *b = static_cast<const ruleset_building_packet *>(record);
      const impr_type &table = impr_types[b->id];
      EXPECT_STREQ(b->name, table.name_orig);
      EXPECT_EQ(b->build_cost, table.build_cost);
      // The table's list may be null and ends at EFT_LAST; entries before that end are compared,
      // the end mark itself is not. The terr_gate loop works the same way with T_NO_RESULT.
      for (int i = 0; table.effects && table.effects[i].type != EFT_LAST; i++) {
        EXPECT_EQ(b->effect[i].type, table.effects[i].type) << table.name;
        EXPECT_EQ(b->effect[i].amount, table.effects[i].amount) << table.name;
      }
      for (int i = 0; table.terr_gate && table.terr_gate[i] != T_NO_RESULT; i++) {
        EXPECT_EQ(b->terr_gate[i], table.terr_gate[i]) << table.name;
      }
      // A null help text and an empty one count as equal here, which EXPECT_STREQ alone would not
      // accept.
      EXPECT_STREQ(b->helptext ? b->helptext : "", table.helptext ? table.helptext : "");
    }
  });
  EXPECT_EQ(hp, 6);
}

}  // namespace
