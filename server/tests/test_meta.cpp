// Game-directory reports: the datagram read off a real UDP socket on
// loopback, the 180-second pacing on a clock the test drives, the
// directory commands, and the real qelserver with -M and -s.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "capability.h"
#include "connection.h"
#include "console.h"
#include "game.h"
#include "join_client.h"
#include "log.h"
#include "meta.h"
#include "packets_request.h"
#include "player.h"
#include "plrhand.h"
#include "server_process.h"
#include "srv_main.h"
#include "support.h"
#include "test_socket.h"
#include "timing.h"

namespace {

using texts = std::vector<std::string>;

// A directory: a UDP socket bound on 127.0.0.1 at a port of the system's.
struct directory {
  int sock;
  int port;
};

// The zeroed address leaves the port at 0, which lets the system choose a free one; getsockname
// then reads back which it was. The caller owns the socket and closes it.
directory directory_open()
{
  directory d;
  d.sock = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The ASSERT macros return without a value and cannot stand in a function that returns one, so a
  // failed bind is recorded and the code goes on.
  EXPECT_EQ(bind(d.sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
  socklen_t length = sizeof(address);
  getsockname(d.sock, reinterpret_cast<sockaddr *>(&address), &length);
  d.port = ntohs(address.sin_port);
  return d;
}

// The next datagram within the time, or an empty text when none came.
std::string datagram_next(const directory &d, int millis = 2000)
{
  // The wait is bounded, so a test for silence ends too. With 0 milliseconds only a datagram that
  // has already arrived is seen.
  if (!socket_wait_readable(d.sock, millis)) {
    return "";
  }
  char buffer[8192];
  ssize_t got = recv(d.sock, buffer, sizeof(buffer), 0);
  // The length is passed on because the datagram has zero bytes inside it, at which a plain C
  // string would end.
  return got > 0 ? std::string(buffer, got) : "";
}

// The layout is a four-byte header, the info text and the detail text, each text closed by a zero
// byte. The first two header bytes hold the length of the whole datagram, high byte first: 184 is
// sent as 00 b8.
std::string expected_datagram(const std::string &info, const std::string &detail)
{
  size_t length = 4 + info.size() + 1 + detail.size() + 1;
  std::string header = {static_cast<char>(length >> 8), static_cast<char>(length & 0xff), 0, 2};
  // Adding the character appends a real zero byte, where an empty string literal would append
  // nothing.
  return header + info + '\0' + detail + '\0';
}

const std::string table_head = "NO:  NAME:               HOST:\n"
                               "----------------------------------------\n";

// The line of the info text at the index (0 product, 2 state, 3 host).
std::string info_line(const std::string &datagram, int index)
{
  // The search for the end starts at 4 because the header has zero bytes of its own. The datagram
  // must have arrived: substr throws when the text is shorter than the header.
  std::string info = datagram.substr(4, datagram.find('\0', 4) - 4);
  size_t start = 0;
  for (int i = 0; i < index; i++) {
    start = info.find('\n', start) + 1;
  }
  // The last line, index 6 with the metastring, has no newline after it. The search then gives
  // npos and substr stops at the end of the text. Indexes 4 and 5 are the port and the number of
  // players.
  return info.substr(start, info.find('\n', start) - start);
}

// The detail lies between the zero byte that ends the info text and the closing one, which is
// dropped.
std::string detail_of(const std::string &datagram)
{
  size_t start = datagram.find('\0', 4) + 1;
  return datagram.substr(start, datagram.size() - start - 1);
}

// The time the server code sees in these tests; it moves only when a test moves it.
timeval fake_now;

int fake_clock(timeval *now)
{
  *now = fake_now;
  return 0;
}

// Whole seconds are carried over so that tv_usec stays below a million. Advancing by 179.9 and
// then by 0.1 gives 900000 microseconds first and then exactly 180 seconds.
void fake_clock_advance(double seconds)
{
  long usec = fake_now.tv_usec + static_cast<long>(seconds * 1000000);
  fake_now.tv_sec += usec / 1000000;
  fake_now.tv_usec = usec % 1000000;
}

// The hooks below are plain functions without a context argument, so what they record has to live
// outside the fixture. SetUp empties both lists for each test.
std::vector<std::string> logged;
std::vector<std::string> notices;

void log_capture(int level, const char *text)
{
  logged.push_back(std::to_string(level) + ": " + text);
}

void notice_capture(const notice_record *notice)
{
  notices.push_back(std::to_string(notice->player_no) + " " + notice->text);
}

// Each test gets a directory socket of its own and a server set to report there, with the log, the
// notices and the clock redirected. Nothing is open at the start: a test calls metaserver_open or
// the command itself.
class Meta : public testing::Test {
protected:
  void SetUp() override
  {
    logged.clear();
    notices.clear();
    log_setup(nullptr, LOG_NORMAL, log_capture);
    notice_recorder_set(notice_capture);
    // The clock gets its start time before it is installed, so no timer can see a time left over
    // from the test before.
    fake_now = {1000000, 0};
    timer_wall_clock_set(fake_clock);
    game_set_defaults();
    safe_strcpy_array(game.metastring, "(default)");
    safe_strcpy_array(game.metaserver, "127.0.0.1");
    dir = directory_open();
    game.metaserver_port = static_cast<uint16_t>(dir.port);
    server_port = 5556;
    server_host[0] = '\0';
    server_state = PRE_GAME_STATE;
  }

  void TearDown() override
  {
    metaserver_close();
    // This call stops the pacing, whose timer would otherwise run on into the next test and hold
    // back its first report.
    metaserver_report_send(0, 1);
    for (int i = 0; i < game.nplayers; i++) {
      // The connections are local to the test body and are gone by now, so no player may keep a
      // pointer to one.
      game.players[i].conn = nullptr;
      game.players[i].ai.is_barbarian = 0;
    }
    game.nplayers = 0;
    server_state = PRE_GAME_STATE;
    close(dir.sock);
    timer_wall_clock_set(nullptr);
    notice_recorder_set(nullptr);
    log_reset();
  }

  // Fills the next free slot, so the order of the calls decides the player numbers. The connection
  // is only pointed to and must outlive the reports that read its address.
  void player_add(const char *name, connection *conn = nullptr, bool barbarian = false)
  {
    player &p = game.players[game.nplayers];
    p.player_no = game.nplayers++;
    safe_strcpy_array(p.name, name);
    p.conn = conn;
    p.ai.is_barbarian = barbarian ? 1 : 0;
  }

  // Whatever a forced report sends now.
  std::string report()
  {
    // The result 1 says that a report was sent; the text itself is read from the directory's
    // socket.
    EXPECT_EQ(metaserver_report_send(1, 0), 1);
    return datagram_next(dir);
  }

  directory dir;
};

TEST_F(Meta, TheFirstReportOfAnEmptyPregame)
{
  metaserver_open();
  EXPECT_TRUE(metaserver_is_open());
  std::string datagram = report();
  EXPECT_EQ(datagram,
            expected_datagram("Marovan\n1.11.4\nPregame\n\n5556\n0\n(default)",
                              "Players:0  Min players:1  Max players:30\n"
                              "Timeout:0  Year: 4000 BC\n" + table_head));
  ASSERT_EQ(datagram.size(), 184u);
  // The explicit length of 4 is needed because the literal starts with a zero byte.
  EXPECT_EQ(datagram.substr(0, 4), std::string("\x00\xb8\x00\x02", 4));
}

// Every player but the barbarians, by its slot, with its peer's address or
// dashes; the host, the year and the state words as the game moves on.
TEST_F(Meta, PlayersHostYearAndStateWords)
{
  connection conn = {};
  conn.sock = -1;
  safe_strcpy_array(conn.addr, "10.20.30.40");
  // The barbarians take slot 2. They are missing from the count and the table, yet Bob keeps his
  // slot number 3 instead of moving up.
  player_add("Ann", &conn);
  player_add("Cy");
  player_add("Barbarians", nullptr, true);
  player_add("Bob");
  safe_strcpy_array(server_host, "myhost");
  game.year = 1250;
  game.timeout = 30;
  metaserver_open();
  std::string datagram = report();
  EXPECT_EQ(info_line(datagram, 3), "myhost");
  EXPECT_EQ(info_line(datagram, 5), "3");
  EXPECT_EQ(detail_of(datagram), "Players:3  Min players:1  Max players:30\n"
                                 "Timeout:30  Year: 1250 AD\n" + table_head
                                 + " 0   Ann                  10.20.30.40\n"
                                   " 1   Cy                   ---.---.---.---\n"
                                   " 3   Bob                  ---.---.---.---\n");
  const char *words[] = {"Pregame", "Waiting", "Running", "Game over"};
  // The state indexes the words directly, so the four states must be numbered 0 to 3 in this
  // order.
  for (int state = PRE_GAME_STATE; state <= GAME_OVER_STATE; state++) {
    server_state = state;
    EXPECT_EQ(info_line(report(), 2), words[state]);
  }
}

TEST_F(Meta, ThirtyTwoPlayersWithLongNamesFitTheDatagram)
{
  // The list has its full size from the start, as growing it would move the connections that the
  // players point to.
  std::vector<connection> conns(MAX_NUM_PLAYERS);
  for (int i = 0; i < MAX_NUM_PLAYERS; i++) {
    conns[i].sock = -1;
    safe_strcpy_array(conns[i].addr, std::string(31, 'a' + i % 26).c_str());
    player_add(std::string(31, 'A' + i % 26).c_str(), &conns[i]);
  }
  safe_strcpy_array(game.metastring, std::string(300, 'm').c_str());
  safe_strcpy_array(server_host, std::string(80, 'h').c_str());
  metaserver_open();
  std::string datagram = report();
  ASSERT_GT(datagram.size(), 4u);
  EXPECT_LT(datagram.size(), 4096u);
  // A plain char may be negative, so both bytes are made unsigned before the length is put
  // together.
  EXPECT_EQ(static_cast<unsigned char>(datagram[0]) * 256u
                + static_cast<unsigned char>(datagram[1]),
            datagram.size());
  // The 300 letters are cut to the 255 that the metastring has room for.
  EXPECT_EQ(info_line(datagram, 6), std::string(255, 'm'));
  std::string detail = detail_of(datagram);
  // Four lines come before the players: two of numbers and the two of the table head.
  EXPECT_EQ(std::count(detail.begin(), detail.end(), '\n'), 4 + MAX_NUM_PLAYERS);
  // The letters repeat after 26, so slot 31 has 31 % 26 = 5, the letter F.
  EXPECT_NE(detail.find("31   " + std::string(31, 'F') + " " + std::string(31, 'f') + "\n"),
            std::string::npos);
}

// Forced reports always go out; the others once 180 seconds have passed
// since the last report of any kind.
TEST_F(Meta, ReportsArePacedAtOneIn180Seconds)
{
  // Without a socket the start-up report still starts the pacing.
  EXPECT_EQ(metaserver_report_send(1, 0), 0);
  metaserver_open();
  // The time runs from the unsent report above: nothing goes out at 179.9 seconds, and at exactly
  // 180 the next one does.
  fake_clock_advance(179.9);
  EXPECT_EQ(metaserver_report_send(0, 0), 0);
  EXPECT_EQ(datagram_next(dir, 50), "");
  fake_clock_advance(0.1);
  EXPECT_EQ(metaserver_report_send(0, 0), 1);
  EXPECT_NE(datagram_next(dir), "");
  fake_clock_advance(100);
  EXPECT_EQ(metaserver_report_send(0, 0), 0);
  // This forced report comes 100 seconds after the last one and restarts the count, so the next
  // unforced report waits another 180 seconds from here.
  EXPECT_NE(report(), "");
  fake_clock_advance(179);
  EXPECT_EQ(metaserver_report_send(0, 0), 0);
  fake_clock_advance(1);
  EXPECT_EQ(metaserver_report_send(0, 0), 1);
  EXPECT_NE(datagram_next(dir), "");

  // Stopping the pacing sends nothing; the next report starts it anew.
  EXPECT_EQ(metaserver_report_send(1, 1), 1);
  EXPECT_EQ(datagram_next(dir, 50), "");
  EXPECT_EQ(metaserver_report_send(0, 0), 1);
  EXPECT_NE(datagram_next(dir), "");
  EXPECT_EQ(metaserver_report_send(0, 0), 0);
}

// A port that was just closed has nobody listening. The system may report a refused datagram only
// on a later send, so three are sent, and each must still count as sent.
TEST_F(Meta, ADirectoryThatIsDownIsNoConcernOfTheGame)
{
  close(dir.sock);
  dir = directory_open();
  int port = dir.port;
  close(dir.sock);
  game.metaserver_port = static_cast<uint16_t>(port);
  metaserver_open();
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(metaserver_report_send(1, 0), 1);
  }
  // TearDown closes dir.sock, so it needs an open socket again.
  dir = directory_open();
}

// The console's replies of the directory commands, read off standard output.
std::string console_of(void (*command)(player *, const char *), const char *arg)
{
  // The command gets a null player, which stands for the console, and its reply is whatever it
  // prints before the capture ends.
  testing::internal::CaptureStdout();
  command(nullptr, arg);
  return testing::internal::GetCapturedStdout();
}

TEST_F(Meta, MetaOpensClosesAndReports)
{
  player_add("Ann");
  struct step {
    const char *arg;
    const char *reply;
    bool datagram;
  };
  // The rows build on each other, as each finds the connection as the row before left it. Case
  // does not matter in the words, an empty argument asks for the state like '?', and only a real
  // opening sends a report.
  const step steps[] = {
    {"", "Metaserver connection is closed.\n", false},
    {"d", "Metaserver connection is already closed.\n", false},
    {"UP", "Metaserver connection opened.\n", true},
    {"u", "Metaserver connection is already open.\n", false},
    {"?", "Metaserver connection is open.\n", false},
    {"sideways", "Argument must be 'u', 'up', 'd', 'down', or '?'.\n", false},
    {"Down", "Metaserver connection closed.\n", false},
    {"?", "Metaserver connection is closed.\n", false},
  };
  for (const step &s : steps) {
    SCOPED_TRACE(s.arg);
    EXPECT_EQ(console_of(meta_command, s.arg), s.reply);
    EXPECT_EQ(datagram_next(dir, s.datagram ? 2000 : 0).empty(), !s.datagram);
  }
  std::string address = "127.0.0.1:" + std::to_string(dir.port);
  // Only the opening and the closing that changed something are announced to the player; repeats
  // and questions are not.
  EXPECT_EQ(notices, (texts{"0 Open metaserver connection to [" + address + "].",
                            "0 Close metaserver connection to [" + address + "]."}));
}

TEST_F(Meta, MetainfoSetsTheLineAndReportsIt)
{
  player_add("Ann");
  // The text is stored even while reporting is off, but no report goes out and no player is told.
  // That is why the list at the end holds a single notice.
  EXPECT_EQ(console_of(metainfo_command, "first words"), "Not reporting to the metaserver.\n");
  EXPECT_STREQ(game.metastring, "first words");
  metaserver_open();
  EXPECT_EQ(console_of(metainfo_command, "Friendly game, all welcome"),
            "Metaserver info string set.\n");
  // Opening by itself sent nothing, so the first datagram is the one the command caused.
  EXPECT_EQ(info_line(datagram_next(dir), 6), "Friendly game, all welcome");
  EXPECT_EQ(notices, texts{"0 Metaserver infostring set to 'Friendly game, all welcome'."});
}

// A new address closes the connection; its port stays unless one is given.
// The closing goes through the reports' pacing, whose timer a report since
// the last close has started: the reply that it closed comes only then.
TEST_F(Meta, MetaserverSetsTheAddressAndLeavesReportingOff)
{
  struct change {
    const char *arg;
    const char *address;
    int port;
    const char *shown;
  };
  // Each row starts from the port the row before left. An address without a port keeps 6000, and
  // so does one with port 0. The shown address leaves the port out when it is the default of
  // 12245.
  const change changes[] = {
    {"dir.example", "dir.example", 12245, "dir.example"},
    {"dir.example:6000", "dir.example", 6000, "dir.example:6000"},
    {"other.example", "other.example", 6000, "other.example:6000"},
    {"other.example:0", "other.example", 6000, "other.example:6000"},
    {"third.example:12245", "third.example", 12245, "third.example"},
  };
  game.metaserver_port = DEFAULT_META_SERVER_PORT;
  player_add("Ann");
  for (const change &c : changes) {
    SCOPED_TRACE(c.arg);
    notices.clear();
    std::string out = console_of(metaserver_command, c.arg);
    // Only the end is compared, because a line about the closed connection may come first.
    EXPECT_TRUE(out.ends_with("Metaserver address set.\n")) << out;
    EXPECT_STREQ(game.metaserver, c.address);
    EXPECT_EQ(game.metaserver_port, c.port);
    EXPECT_EQ(notices.back(), std::string("0 Metaserver is now [") + c.shown + "].");
  }

  safe_strcpy_array(game.metaserver, "127.0.0.1");
  game.metaserver_port = static_cast<uint16_t>(dir.port);
  metaserver_open();
  ASSERT_TRUE(metaserver_is_open());
  std::string address = "127.0.0.1:" + std::to_string(dir.port);
  EXPECT_EQ(console_of(metaserver_command, address.c_str()),
            "Metaserver connection closed.\nMetaserver address set.\n");
  EXPECT_FALSE(metaserver_is_open());
  // Closing sends no last report, and the new address gets its first one only when reporting is
  // opened again.
  EXPECT_EQ(datagram_next(dir, 100), "");
  EXPECT_EQ(console_of(meta_command, "up"), "Metaserver connection opened.\n");
  EXPECT_NE(datagram_next(dir), "");
}

// Names under .invalid are reserved and do not resolve. The command stores the address without
// looking it up, so the failure shows only when reporting is opened.
TEST_F(Meta, AnUnresolvableHostLeavesReportingOff)
{
  EXPECT_EQ(console_of(metaserver_command, "no.such.invalid"), "Metaserver address set.\n");
  EXPECT_EQ(console_of(meta_command, "up"), "Not reporting to the metaserver in this game.\n");
  EXPECT_EQ(logged, texts{"1: Metaserver: bad address: [no.such.invalid]."});
  EXPECT_FALSE(metaserver_is_open());
  EXPECT_EQ(metaserver_report_send(1, 0), 0);
}

// The real server reports with -M from the start and as players come and
// the game moves on.
TEST(MetaServer, ReportsFromStartUpThroughTheGameStart)
{
  capability_setup();
  directory dir = directory_open();
  std::string address = "127.0.0.1:" + std::to_string(dir.port);
  running_server s = server_start({"-M", address, "-s", "myhost"});
  EXPECT_NE(s.child.out.find("1: Sending info to metaserver [" + address + "]\n"),
            std::string::npos) << s.child.out;
  std::string first = datagram_next(dir);
  EXPECT_EQ(first, expected_datagram("Marovan\n1.11.4\nPregame\nmyhost\n" + std::to_string(s.port)
                                         + "\n0\n(default)",
                                     "Players:0  Min players:1  Max players:30\n"
                                     "Timeout:0  Year: 4000 BC\n" + table_head));

  test_client ann = client_connect(s.port);
  client_join(ann, "Ann");
  EXPECT_EQ(client_join_reply(ann).accepted, 1);
  std::string admitted = datagram_next(dir);
  // Everything up to the end of the table head is cut away, which leaves the players' lines alone.
  EXPECT_EQ(detail_of(admitted).substr(detail_of(admitted).find(table_head) + table_head.size()),
            " 0   Ann                  127.0.0.1\n");
  client_notices(ann);
  process_send(s.child, "start\n");
  ASSERT_TRUE(wait_line(s, "Starting game."));
  EXPECT_EQ(info_line(datagram_next(dir), 2), "Waiting");
  client_notices(ann, 5000);
  alloc_nation_packet choice = {0, "Edrith Vael", 1, 0};
  write_packet_alloc_nation(ann.pc, &choice);
  EXPECT_FALSE(client_packets_until(ann, "<type 38: 4>", 20000).empty());
  std::string running;
  // How many reports the start sends is left open. The loop reads until half a second passes in
  // silence and keeps the last one, which must show the running game.
  for (std::string d; (d = datagram_next(dir, 500)) != "";) {
    running = d;
  }
  EXPECT_EQ(info_line(running, 2), "Running");
  process_send(s.child, "quit\n");
  EXPECT_EQ(process_finish(s.child).exit_status, 0);
  client_close(ann);
  close(dir.sock);
}

// The operator opens and closes reporting and moves it to another address.
TEST(MetaServer, TheDirectoryCommandsOnTheConsole)
{
  directory dir = directory_open();
  std::string address = "127.0.0.1:" + std::to_string(dir.port);
  running_server s = server_start({});
  // A console line, the replies it must print in this order, and the report it must cause.
  struct step {
    std::string line;
    texts replies;
    std::string info;  // the info line of the datagram it sends, if any
  };
  const step steps[] = {
    {"meta ?", {"Metaserver connection is closed."}, ""},
    {"metainfo hello", {"Not reporting to the metaserver."}, ""},
    {"metaserver " + address, {"Metaserver address set."}, ""},
    {"meta up", {"Metaserver connection opened."}, "hello"},
    {"meta u", {"Metaserver connection is already open."}, ""},
    {"metainfo Friendly game", {"Metaserver info string set."}, "Friendly game"},
    {"meta sideways", {"Argument must be 'u', 'up', 'd', 'down', or '?'."}, ""},
    {"metaserver no.such.invalid", {"Metaserver connection closed.", "Metaserver address set."}, ""},
    {"meta up", {"1: Metaserver: bad address: [no.such.invalid].",
                 "Not reporting to the metaserver in this game."}, ""},
    {"meta ?", {"Metaserver connection is closed."}, ""},
  };
  for (const step &st : steps) {
    SCOPED_TRACE(st.line);
    process_send(s.child, st.line + "\n");
    for (const std::string &reply : st.replies) {
      // Waiting for the reply also makes sure that the command has run before the socket is read.
      ASSERT_TRUE(wait_line(s, reply));
    }
    // A step without a report does not wait: only a datagram already there would be noticed, and
    // its info line would then differ from the empty text.
    std::string datagram = datagram_next(dir, st.info.empty() ? 0 : 2000);
    EXPECT_EQ(datagram.empty() ? "" : info_line(datagram, 6), st.info);
  }
  process_send(s.child, "quit\n");
  EXPECT_EQ(process_finish(s.child).exit_status, 0);
  close(dir.sock);
}

TEST(MetaServer, WithoutMetaNothingIsReported)
{
  running_server s = server_start({});
  process_send(s.child, "quit\n");
  process_result r = process_finish(s.child);
  EXPECT_EQ(r.exit_status, 0);
  // The search is case-sensitive and covers the server's whole output, so neither a log line nor a
  // prompt may contain the word in small letters.
  EXPECT_EQ(r.out.find("metaserver"), std::string::npos) << r.out;
}

}  // namespace
