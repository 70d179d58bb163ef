// The join handshake, the dispatcher and the nation selection of the real
// qelserver binary, with clients that speak the protocol over loopback TCP.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "capability.h"
#include "join_client.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "server_process.h"
#include "shared.h"

namespace {

using bytes = std::vector<unsigned char>;
using texts = std::vector<std::string>;

// Strings travel with their terminating zero and no length, so an empty text still takes one byte.
void append_text(bytes &packet, const std::string &text)
{
  packet.insert(packet.end(), text.begin(), text.end());
  packet.push_back(0);
}

// By default the high byte goes first: 1 becomes 00 00 00 01, and with low_first 01 00 00 00.
void append_u32(bytes &packet, unsigned value, bool low_first = false)
{
  for (int i = 0; i < 4; i++) {
    int shift = low_first ? 8 * i : 24 - 8 * i;
    packet.push_back(static_cast<unsigned char>(value >> shift));
  }
}

// A join reply as the server must lay it out.
bytes join_reply_bytes(const std::string &message)
{
  // The two zeros hold the place of the length, which is known only once both texts are in.
  bytes packet = {0, 0, PKT_JOIN_REPLY};
  append_u32(packet, 1);
  append_text(packet, message);
  append_text(packet, own_capabilities);
  // The length covers the whole packet, including its own two bytes and the type byte.
  packet[0] = static_cast<unsigned char>(packet.size() >> 8);
  packet[1] = static_cast<unsigned char>(packet.size());
  return packet;
}

// Reads the reply and the greeting notices as well, so that the next client_notices call sees only
// what happens afterwards. Players who joined earlier also get a notice about the newcomer, and
// the caller has to read that from their connections.
test_client joined(running_server &s, const char *name)
{
  test_client client = client_connect(s.port);
  client_join(client, name);
  join_reply_packet reply = client_join_reply(client);
  EXPECT_EQ(reply.accepted, 1) << reply.message;
  client_notices(client);
  return client;
}

// A refused join: the reply's text, then the close.
std::string refusal(running_server &s, const join_request_packet &req)
{
  // Each attempt uses a connection of its own, because the server closes it after refusing.
  test_client client = client_connect(s.port);
  write_packet_join_request(client.pc, &req);
  join_reply_packet reply = client_join_reply(client);
  EXPECT_EQ(reply.accepted, 0);
  EXPECT_STREQ(reply.capability, own_capabilities);
  EXPECT_TRUE(client_sees_close(client)) << reply.message;
  client_close(client);
  return reply.message;
}

std::string refusal(running_server &s, const char *name)
{
  return refusal(s, join_request_make(name));
}

// Pass every client that is still connected, since each one is checked for the shutdown packet and
// the close. Players may have unread packets from the game, so these are read up to the shutdown
// packet instead of expecting it next. The exit status is taken last, once the clients are closed.
void quit_and_expect_shutdown(running_server &s, std::vector<test_client *> players)
{
  process_send(s.child, "quit\n");
  for (test_client *client : players) {
    // Whatever the game still sent, then the shutdown.
    EXPECT_EQ(client_packets_until(*client, "<type 2>").back(), "<type 2>");
    EXPECT_TRUE(client_sees_close(*client));
    client_close(*client);
  }
  EXPECT_EQ(process_finish(s.child).exit_status, 0);
}

// The server runs as a separate process, so own_capabilities has to be set up in the test process
// too before replies can be compared with it.
class Join : public testing::Test {
protected:
  // The tests compare with the list the server sets up the same way.
  void SetUp() override { capability_setup(); }
};

TEST_F(Join, PlayersAreAdmittedGreetedAndDispatched)
{
  // Debug level 2 is asked for because the test waits for log lines that start with 2.
  running_server s = server_start({"--debug", "2"});
  test_client ann = client_connect(s.port);
  int report = 0;
  // A game packet sent before the join is logged and dropped, but the connection stays open: Ann
  // joins over the same one next.
  write_packet_generic_integer(ann.pc, PKT_REPORT_REQUEST, &report);
  ASSERT_TRUE(wait_line(s, "2: got game packet from unaccepted connection"));
  client_join(ann, "Ann");
  bytes reply = join_reply_bytes("Welcome Ann.");
  // Compares the raw bytes rather than a parsed reply, so a change in field order, width or length
  // shows up here.
  EXPECT_EQ(client_raw(ann, reply.size()), reply);
  EXPECT_EQ(client_notices(ann), (texts{welcome_line(), "There is currently 1 player connected:",
                                         "  <Ann@127.0.0.1>"}));
  ASSERT_TRUE(wait_line(s, "1: Connection request from Ann with client version 1.11.4"));
  ASSERT_TRUE(wait_line(s, std::string("2: Client caps: ") + own_capabilities));
  ASSERT_TRUE(wait_line(s, std::string("2: Server caps: ") + own_capabilities));
  ASSERT_TRUE(wait_line(s, "1: <Ann@127.0.0.1> has joined the game."));

  test_client bob = client_connect(s.port);
  client_join(bob, "Bob");
  EXPECT_STREQ(client_join_reply(bob).message, "Welcome Bob.");
  EXPECT_EQ(client_notices(bob), (texts{welcome_line(), "There are currently 2 players connected:",
                                         "  <Ann@127.0.0.1>", "  <Bob@127.0.0.1>"}));
  // Ann's notice about Bob has to be read now, or it would turn up in the next check of her
  // notices.
  EXPECT_EQ(client_notices(ann), texts{"Game: Player <Bob@127.0.0.1> has connected."});

  // A player's packets reach their handlers; a type without one is logged.
  report = 3;
  write_packet_generic_integer(ann.pc, PKT_REPORT_REQUEST, &report);
  EXPECT_EQ(client_notices(ann), texts{"Game: request for unknown report (type 3)"});
  // Report type 3 was answered with an error text; type 0 is a known report and produces a packet.
  report = 0;
  write_packet_generic_integer(ann.pc, PKT_REPORT_REQUEST, &report);
  // The server has no handler for this type when a client sends it. Ann's report still arrives
  // below, so the stray packet does not cost her the connection.
  write_packet_end_of_turn_notice(ann.pc);
  ASSERT_TRUE(wait_line(s, "1: uh got an unknown packet from Ann"));
  EXPECT_EQ(client_notices(ann), texts{"<type 41>"});  // the wonders report

  // Before a new game starts a player who leaves is gone: the name is free.
  client_close(bob);
  ASSERT_TRUE(wait_line(s, "1: Lost connection to Bob."));
  EXPECT_EQ(client_notices(ann), texts{"<type 11>"});  // Bob's player information
  EXPECT_EQ(client_notices(ann), (texts{"Game: Lost connection to Bob.",
                                        "Game: Bob has been removed from the game.",
                                        "<type 51: 1>"}));
  // Names are compared without regard to case, so "bob" would be refused if the seat of "Bob"
  // still existed. The count of two players below shows the same.
  bob = client_connect(s.port);
  client_join(bob, "bob");
  EXPECT_STREQ(client_join_reply(bob).message, "Welcome bob.");
  EXPECT_EQ(client_notices(bob).at(1), "There are currently 2 players connected:");
  EXPECT_EQ(client_notices(ann), texts{"Game: Player <bob@127.0.0.1> has connected."});

  quit_and_expect_shutdown(s, {&ann, &bob});
}

TEST_F(Join, CapabilityMismatchesAreRefusedBothWays)
{
  running_server s = server_start({});
  struct caps_case {
    std::string caps;
    std::string text;
    std::string log;
  };
  // The first client lacks something the server insists on. The second has all the server's
  // capabilities plus one marked with a plus sign, which makes it mandatory for the other side,
  // and the server does not have it.
  const caps_case cases[] = {
    {"nuclear_fallout",
     "The client is missing a capability that this server needs.\nServer version: 1.11.4 "
     "Client version: 1.10.2-rc.  Upgrading may help!",
     "1: Ann was rejected: mismatched capabilities."},
    {std::string(own_capabilities) + " +frobnicate",
     "The server is missing a capability that the client needs.\nServer version: 1.11.4 "
     "Client version: 1.10.2-rc.  Upgrading may help!",
     "1: Ann was rejected: mismatched capabilities"},
  };
  for (const caps_case &c : cases) {
    join_request_packet req = join_request_make("Ann", c.caps.c_str());
    // Gives the client a version unlike the server's 1.11.4, so the expected texts show that each
    // number is printed in its own place. The label follows the patch number directly: 1.10.2-rc.
    req.minor_version = 10;
    req.patch_version = 2;
    strcpy(req.version_label, "-rc");
    EXPECT_EQ(refusal(s, req), c.text);
    ASSERT_TRUE(wait_line(s, "1: Connection request from Ann with client version 1.10.2-rc"));
    ASSERT_TRUE(wait_line(s, c.log));
  }
  // A refused connection never had a player.
  process_send(s.child, "quit\n");
  // The output is searched only after the process has ended, so a line written late is not missed.
  process_result r = process_finish(s.child);
  EXPECT_EQ(r.out.find("Lost connection"), std::string::npos);
}

TEST_F(Join, NamesTakenOrUnfitAndGamesStartedAreRefused)
{
  running_server s = server_start({});
  // Numbered lines: the log's carry 10 plus their level.
  process_send(s.child, "rfcstyle\nstart\n");
  // Nobody has joined yet, so the start is refused and the server remains in the pregame, where
  // Ann can still join.
  ASSERT_TRUE(wait_line(s, "200 Not enough players, game will not start."));

  test_client ann = joined(s, "Ann");
  EXPECT_EQ(refusal(s, "ANN"), "Sorry, someone else already has that name.");
  // A log line of level 1 becomes 011, that is 10 plus 1 padded to three digits. Answers to the
  // start command carry 100 or 200 instead.
  ASSERT_TRUE(wait_line(s, "011 ANN was rejected, name already used."));

  const std::string unfit =
      "Sorry, a player name must not be empty or hold characters that cannot be printed.";
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
  // \x01b would be the single character 0x1b.
  join_request_packet req = join_request_make("A\x01" "b");
  // This is the terminal sequence that clears the screen. The log must show its escape byte as a
  // question mark, just like the control character in the name.
  strcpy(req.version_label, "\x1b[2J");
  EXPECT_EQ(refusal(s, req), unfit);
  ASSERT_TRUE(wait_line(s, "011 Connection request from A?b with client version 1.11.4?[2J"));
  ASSERT_TRUE(wait_line(s, "011 A?b was rejected: invalid name."));
  EXPECT_EQ(refusal(s, ""), unfit);
  // The two spaces are right: the empty name stands between them.
  ASSERT_TRUE(wait_line(s, "011  was rejected: invalid name."));

  process_send(s.child, "start\n");
  ASSERT_TRUE(wait_line(s, "100 Starting game."));
  EXPECT_EQ(client_notices(ann, 3000), texts{"<type 8: 0 0 0>"});  // the nation offer
  // Once the game runs, the reply depends on the name. An unknown name is told that the game is
  // running, while a name in use is told that its player is connected, in the spelling of the
  // seat: "ann" is answered with "Ann".
  EXPECT_EQ(refusal(s, "Cid"), "Sorry, you can't join.  The game is already running.");
  ASSERT_TRUE(wait_line(s, "011 Game running - Cid was rejected."));
  EXPECT_EQ(refusal(s, "ann"), "You can't join the game.  Ann is already connected.");
  ASSERT_TRUE(wait_line(s, "011 Ann was rejected."));
  process_send(s.child, "start\n");
  ASSERT_TRUE(wait_line(s, "200 Cannot start the game: it is already running."));

  quit_and_expect_shutdown(s, {&ann});
}

TEST_F(Join, AnOldByteOrderPeerGetsTheReplyLengthSwappedOnly)
{
  running_server s = server_start({"--debug", "2"});
  test_client old = client_connect(s.port);
  // 260 bytes, written low byte first as such a peer does: 04 01.
  bytes join = {0x04, 0x01, PKT_JOIN_REQUEST};
  append_text(join, "Old");
  // The version numbers are low byte first as well; the 1.11.4 in the log line below shows that
  // the server swaps them back.
  append_u32(join, MAJOR_VERSION, true);
  append_u32(join, MINOR_VERSION, true);
  append_u32(join, PATCH_VERSION, true);
  std::string caps = own_capabilities;
  // Pads the capabilities with spaces to reach exactly 260 bytes. 19 bytes are in place (3 of
  // header, 4 of name, 12 of version), and 6 more are needed: one for this text's own zero, 4 for
  // "Old" with its zero and 1 for the empty text. That leaves 235 characters. Since resize would
  // also cut a longer list, the capabilities must stay within that size.
  caps.resize(260 - join.size() - 1 - 4 - 1, ' ');
  append_text(join, caps);
  append_text(join, "Old");
  append_text(join, "");
  ASSERT_EQ(join.size(), 260u);
  // Written straight to the socket so that the bytes go out exactly as laid out above. Read in
  // network order, the length 04 01 would be 1025 instead of 260.
  ASSERT_EQ(write(old.pc->sock, join.data(), join.size()), 260);
  ASSERT_TRUE(wait_line(s, "1: connection from 127.0.0.1 detected as old byte order"));
  ASSERT_TRUE(wait_line(s, "1: Connection request from Old with client version 1.11.4"));

  bytes reply = join_reply_bytes("Welcome Old.");
  // Only the two length bytes trade places; the 32-bit accepted value inside the reply stays high
  // byte first.
  std::swap(reply[0], reply[1]);
  EXPECT_EQ(client_raw(old, reply.size()), reply);
  // Everything after the reply is framed in network order.
  EXPECT_EQ(client_notices(old).at(0), welcome_line());
  quit_and_expect_shutdown(s, {&old});
}

// A nation choice that names another player as leader is refused, so that
// no seat is named like someone else's; leaving removes only the leaver.
TEST_F(Join, ALeaderNamedLikeAnotherPlayerIsRefusedAndTheLeaverAloneLeaves)
{
  running_server s = server_start({});
  test_client alice = joined(s, "Alice");
  test_client mallory = joined(s, "Mallory");
  // Takes Mallory's arrival notice off Alice's connection, so that the nation offer is the next
  // thing she receives.
  client_notices(alice);
  process_send(s.child, "start\n");
  ASSERT_TRUE(wait_line(s, "Starting game."));
  for (test_client *client : {&alice, &mallory}) {
    EXPECT_EQ(client_notices(*client, 3000), texts{"<type 8: 0 0 0>"});
  }
  // The lower-case spelling shows that leader names, like join names, are compared without regard
  // to case.
  alloc_nation_packet choice = {0, "alice", 1, 0};
  write_packet_alloc_nation(mallory.pc, &choice);
  // The same offer follows the refusal, so Mallory still has a choice to make.
  EXPECT_EQ(client_packets_until(mallory, "<type 8: 0 0 0>"),
            (texts{"Another player named 'alice' has already joined the game.  "
                   "Please choose another name.",
                   "<type 8: 0 0 0>"}));

  client_close(mallory);
  // The log still says Mallory: the refused choice did not rename the seat.
  ASSERT_TRUE(wait_line(s, "1: Lost connection to Mallory."));
  EXPECT_EQ(client_packets_until(alice, "Game: Lost connection to Mallory."),
            (texts{"<type 11>", "Game: Lost connection to Mallory."}));
  // Alice is still connected and in the game: her choice starts it.
  choice = {0, "Edrith Vael", 0, 0};
  write_packet_alloc_nation(alice.pc, &choice);
  EXPECT_EQ(client_packets_until(alice, "<type 38: 4>", 10000).back(), "<type 38: 4>");
  quit_and_expect_shutdown(s, {&alice});
}

TEST_F(Join, NationSelectionStartsTheGameOrGoesBackToThePregame)
{
  running_server s = server_start({});
  test_client ann = joined(s, "Ann");
  test_client bob = joined(s, "Bob");
  // Bob joined after Ann, so his arrival notice is waiting on her connection and has to be read
  // before the offer.
  client_notices(ann);
  process_send(s.child, "start\n");
  ASSERT_TRUE(wait_line(s, "Starting game."));
  for (test_client *client : {&ann, &bob}) {
    EXPECT_EQ(client_notices(*client, 3000), texts{"<type 8: 0 0 0>"});
  }
  EXPECT_EQ(refusal(s, "Cid"), "Sorry, you can't join.  The game is already running.");
  alloc_nation_packet choice = {99, "Edrith Vael", 0, 0};  // no such nation
  write_packet_alloc_nation(ann.pc, &choice);
  // An unknown nation is ignored without an answer, and the same packet with a valid nation is
  // accepted right after.
  EXPECT_EQ(client_notices(ann), texts{});
  choice.nation_no = 0;
  write_packet_alloc_nation(ann.pc, &choice);
  // The accepted choice is answered with 65535 in the last field. Bob has yet to choose and gets a
  // new offer, in which the middle number has gone from 0 to 1.
  EXPECT_EQ(client_notices(ann, 3000), texts{"<type 8: 0 0 65535>"});
  EXPECT_EQ(client_notices(bob, 3000), texts{"<type 8: 0 1 0>"});
  ASSERT_TRUE(wait_line(s, "Ann is the Arvessian ruler Edrith Vael."));

  client_close(ann);
  // An accepted choice renames the seat, so Ann is logged under her leader's name from here on.
  ASSERT_TRUE(wait_line(s, "Lost connection to Edrith Vael."));
  EXPECT_EQ(client_notices(bob, 3000), texts{"<type 11>"});  // Ann's player information
  // The number in the last packet is the leaver's place in joining order, counted from 0: 0 for
  // Ann here, and 1 for Bob in the first join test.
  EXPECT_EQ(client_notices(bob, 3000),
            (texts{"Game: Lost connection to Edrith Vael.",
                   "Game: Edrith Vael has been removed from the game.", "<type 51: 0>"}));
  client_close(bob);
  // Wait for this line before connecting again: until the server has seen the last player leave,
  // the game counts as running and a newcomer would be refused. The process itself stays up.
  ASSERT_TRUE(wait_line(s, "Last player has disconnected: will need to restart."));

  // A pregame again: a newcomer joins, the next start offers every nation
  // again, and the choice starts the game.
  test_client cid = joined(s, "Cid");
  process_send(s.child, "start\n");
  ASSERT_TRUE(wait_line(s, "Starting game."));
  EXPECT_EQ(client_notices(cid, 3000), texts{"<type 8: 0 0 0>"});
  choice = {0, "Osric Tamber", 1, 0};
  write_packet_alloc_nation(cid.pc, &choice);
  // Cid is the only player, so no other choice is outstanding and the game starts at once.
  EXPECT_EQ(client_notices(cid, 3000), texts{"<type 8: 0 0 65535>"});
  // Everything the player may know of the world, then the running state.
  texts start = client_packets_until(cid, "<type 38: 4>", 10000);
  // Stops the test here if too little arrived, since the lines below index into the list.
  ASSERT_GE(start.size(), 3u);
  EXPECT_EQ(start[0], "<type 12>");
  EXPECT_EQ(start[1], "<type 13>");
  EXPECT_EQ(start.back(), "<type 38: 4>");

  // The turn ends when its one player is done.
  generic_message_packet done = {"", -1, -1, -1};
  write_packet_generic_message(cid.pc, PKT_TURN_DONE, &done);
  // With a single player, one turn-done packet is enough to end the turn.
  EXPECT_EQ(client_packets_until(cid, "<type 50>"), (texts{"<type 11>", "<type 50>"}));
  quit_and_expect_shutdown(s, {&cid});
}

}  // namespace
