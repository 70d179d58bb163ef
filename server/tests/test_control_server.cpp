// The game-control and computer-player commands, command scripts and chat
// on the real qelserver binary: its console on a pipe, clients over
// loopback TCP, files in a folder of the test's own.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "capability.h"
#include "join_client.h"
#include "packets.h"
#include "packets_request.h"
#include "server_process.h"
#include "settings.h"
#include "support.h"

namespace {

using texts = std::vector<std::string>;

// The listing prints this row of 78 dashes twice, under its title and after the last player, so
// expected listings are built with it.
const std::string rule(78, '-');

// Googletest builds a new fixture object for each test, so every test starts with its own folder
// and shares no saved games or scripts with another. Tests that look at files start the server
// through start_here; those that pass server_start an empty list make no use of the folder.
class ControlServer : public testing::Test {
protected:
  void SetUp() override
  {
    capability_setup();
    dir = temp_dir_make();
  }

  // The server works in the test's folder: the files it names plainly go
  // there.
  running_server start_here(const std::string &arguments = "")
  {
    return server_start_in(dir, arguments);
  }

  // The name is taken relative to the test's folder, so "sub/x" works too. A directory also counts
  // as existing, and any failure of stat reads as absent.
  bool exists(const std::string &name) const
  {
    struct stat st;
    return stat((dir + "/" + name).c_str(), &st) == 0;
  }

  // This waits for the process to end, so the server can't be used afterwards. The check is an
  // EXPECT, which lets the caller go on and close its clients even when the exit status is wrong.
  static void quit(running_server &s)
  {
    process_send(s.child, "quit\n");
    EXPECT_EQ(process_finish(s.child).exit_status, 0);
  }

  // A joined client's nation chosen in a started game, which then runs.
  static void game_run(running_server &s, test_client &client)
  {
    // A failed ASSERT here leaves only this helper, not the test that called it, so the caller
    // carries on and its later checks may fail as well. The caller must first have met minplayers,
    // or the start is refused.
    process_send(s.child, "start\n");
    ASSERT_TRUE(wait_line(s, "Starting game."));
    // The leader name given here replaces the name the client joined with, so later commands must
    // address the player as Edrith Vael.
    alloc_nation_packet choice = {0, "Edrith Vael", 1, 0};
    write_packet_alloc_nation(client.pc, &choice);
    ASSERT_FALSE(client_packets_until(client, "<type 38: 4>", 10000).empty());
  }

  std::string dir;
};

// The shared quit helper isn't used because the process result is needed here for its output. The
// client stays open until the end, so that the shutdown packet and then the close can be observed
// from its side.
TEST_F(ControlServer, QuitSendsTheShutdownClosesAndSaysGoodbye)
{
  running_server s = server_start({});
  test_client ann = client_joined(s.port, "ann");
  process_send(s.child, "quit\n");
  EXPECT_EQ(client_packets(ann, 2000), texts{"<type 2>"});
  EXPECT_TRUE(client_sees_close(ann));
  process_result result = process_finish(s.child);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(result.out.ends_with("Goodbye.\n")) << result.out;
  client_close(ann);
}

TEST_F(ControlServer, CrashAbortsTheServer)
{
  // No core file for this one.
  rlimit no_core = {0, 0};
  // A child process inherits its resource limits, so this must come before the server starts. It
  // changes the test process itself and isn't undone: the hard limit drops to 0 too, which an
  // unprivileged process can't raise again.
  setrlimit(RLIMIT_CORE, &no_core);
  running_server s = start_here();
  process_send(s.child, "crash\n");
  process_result result = process_finish(s.child);
  // An abort ends the process by a signal, so it is the signal that is checked and not an exit
  // status.
  EXPECT_EQ(result.signal, SIGABRT);
  EXPECT_NE(result.out.find("Crashing and burning.\n"), std::string::npos) << result.out;
}

// The commands of the pregame and of a running game, in the order an
// operator meets them.
TEST_F(ControlServer, GameControlBeforeAndDuringAGame)
{
  running_server s = start_here();
  EXPECT_EQ(console_lines(s, "list"), (texts{"List of players:", rule, "<no players>", rule}));
  console_lines(s, "set minplayers 2");
  test_client ann = client_joined(s.port, "ann");
  // The empty command collects what the join has logged. Without it those lines could turn up in
  // the answer to the next command, which is compared exactly.
  console_lines(s, "");  // the join's log lines
  EXPECT_EQ(console_lines(s, "start"), texts{"Not enough players, game will not start."});
  EXPECT_EQ(console_lines(s, "rulesout techs rules.txt"),
            texts{"Cannot output rules: ruleset data not loaded (e.g., use 'start')."});
  EXPECT_EQ(console_lines(s, "score"),
            texts{"The game must be running before you can see the score."});
  EXPECT_EQ(console_lines(s, "rename ann"),
            texts{"Sorry, the 'rename' command is not implemented yet."});
  EXPECT_EQ(console_lines(s, "log a line for the log"), texts{"1: a line for the log"});
  // The name is given without an ending; the server adds .gz because saves are compressed by
  // default.
  EXPECT_EQ(console_lines(s, "save before"), texts{"Game saved as before.gz"});
  EXPECT_TRUE(exists("before.gz"));

  // Computer players, in the pregame.
  EXPECT_EQ(console_lines(s, "create"), texts{"Can't use an empty name."});
  // The name has 32 characters, one more than the limit.
  EXPECT_EQ(console_lines(s, "create " + std::string(32, 'h')),
            texts{"That name exceeds the maximum of 31 chars."});
  // Names are compared without regard to case, so ANN collides with the connected ann.
  EXPECT_EQ(console_lines(s, "create ANN"), texts{"A player already exists by that name."});
  EXPECT_EQ(console_lines(s, "create Hal"),
            (texts{"1: Hal has been added as an AI-controlled player.",
                   "Created new AI player: Hal."}));
  // Without a name the command covers the computer players and the default skill as well. Hal is
  // the only computer player, so one line names him and ann isn't mentioned.
  EXPECT_EQ(console_lines(s, "easy"), (texts{"Hal is now easy.", "Setting game.skill_level to 3."}));
  EXPECT_EQ(console_lines(s, "hard ann"), texts{"ann is not controlled by the AI."});
  test_client bob = client_joined(s.port, "bob");
  console_lines(s, "");
  EXPECT_EQ(console_lines(s, "remove bob"), texts{"Removed player bob from the game."});
  EXPECT_TRUE(client_sees_close(bob));
  client_close(bob);

  // The game.
  // No autosaves while the game runs on alone after the cut below.
  console_lines(s, "set minplayers 1");
  console_lines(s, "set saveturns 0");
  // The minimum of 2 that refused the start above is now 1, and ann is still connected, so this
  // start goes through.
  game_run(s, ann);
  console_lines(s, "");  // the game's start
  EXPECT_EQ(console_lines(s, "start"), texts{"Cannot start the game: it is already running."});
  EXPECT_EQ(console_lines(s, "create Ida"), texts{"Can't add AI players once the game has begun."});
  EXPECT_EQ(console_lines(s, "remove Hal"),
            texts{"Players cannot be removed once the game has started"});
  EXPECT_EQ(console_lines(s, "save running"), texts{"Game saved as running.gz"});
  EXPECT_TRUE(exists("running.gz"));
  EXPECT_EQ(console_lines(s, "score"), texts{});
  // The advances of the loaded rulesets, in plain text although the saves
  // are compressed.
  EXPECT_EQ(console_lines(s, "rulesout t rules.txt"),
            texts{"Saved techs rules data to 'rules.txt'."});
  std::string rules = file_read_all(dir + "/rules.txt");
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // the file begins with this text.
  EXPECT_EQ(rules.rfind("\n[tech_0]\nname=\"None\"\n\n[tech_1]\n", 0), 0u) << rules.substr(0, 80);
  // The player took its leader's name with its nation.
  EXPECT_EQ(console_lines(s, "cut edrith"),
            (texts{"Cutting connection to Edrith Vael.", "1: Lost connection to Edrith Vael."}));
  EXPECT_TRUE(client_sees_close(ann));
  // The player outlives the connection: the name is still found, and only the missing connection
  // is reported.
  EXPECT_EQ(console_lines(s, "cut edrith"), texts{"Sorry, Edrith Vael is not connected."});
  quit(s);
  client_close(ann);
}

TEST_F(ControlServer, ListAndCmdlevelOnTheConsoleAndFromAClient)
{
  running_server s = start_here();
  test_client alice = client_joined(s.port, "alice");
  console_lines(s, "create Hal");
  texts listed = console_lines(s, "list");
  ASSERT_EQ(listed.size(), 5u);
  const std::string connected = "alice (human alice, command level info) is connected from ";
  // The rest of this line depends on where the client connects from, so only its beginning is
  // checked. The whole comparison below then reuses the line as it was received.
  ASSERT_TRUE(listed[2].starts_with(connected)) << listed[2];
  EXPECT_EQ(listed, (texts{"List of players:", rule, listed[2],
                           "Hal (AI, difficulty level easy) is not being observed", rule}));
  client_packets(alice, 200);
  client_chat(alice, "/list");
  texts shown;
  for (const std::string &line : listed) {
    // A client gets the same lines as the console, each with the command in front.
    shown.push_back("/list: " + line);
  }
  EXPECT_EQ(client_packets_count(alice, 5), shown);
  console_lines(s, "");  // the console's echo of alice's line

  EXPECT_EQ(console_lines(s, "cmdlevel"),
            (texts{"Command levels in effect:", "cmdlevel info alice",
                   "cmdlevel none Hal (not connected)", "Command level for new connections: info",
                   "Command level for first connections: info"}));
  EXPECT_EQ(console_lines(s, "cmdlevel ctrl alice"),
            texts{"Command access level set to 'ctrl' for player alice."});
  EXPECT_EQ(client_packets_count(alice, 1), texts{"Game: You now have access level 'ctrl'."});
  client_chat(alice, "/cmdlevel hack");
  EXPECT_EQ(client_packets_count(alice, 1),
            texts{"/cmdlevel: You are not allowed to use this command."});
  // This raises the level for new connections above ctrl, so that setting the first connection to
  // ctrl next has something to lower: the default goes from hack to ctrl with it.
  console_lines(s, "cmdlevel hack new");
  EXPECT_EQ(console_lines(s, "cmdlevel ctrl first"),
            (texts{"first connection command access level set to 'ctrl'",
                   "default command access level also lowered to 'ctrl'"}));
  // The level may be shortened, and without a target it applies to the connected player and to the
  // default.
  EXPECT_EQ(console_lines(s, "cmdlevel i"),
            (texts{"Command access level set to 'info' for player alice.",
                   "default command access level set to 'info'"}));
  quit(s);
  client_close(alice);
}

// A player with hack access still names files only in the server's folder.
TEST_F(ControlServer, PlayersFileNamesStayInTheServersFolder)
{
  running_server s = start_here();
  test_client alice = client_joined(s.port, "alice");
  console_lines(s, "cmdlevel hack alice");
  client_packets(alice, 200);
  const std::string refusal = ": File names from players must be plain names in the server's "
                              "folder.";
  const std::string outside = dir + "/sub";
  // The folder really exists, so a save into it could succeed; only the refusal keeps x from
  // appearing there.
  ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
  // The cases cover a parent path, absolute paths and a name with a leading dot, for writing as
  // well as reading. The command is kept apart because the refusal starts with it.
  struct refused_case {
    std::string line;
    std::string command;
  } cases[] = {
      {"/save ../x", "save"},         {"/save " + outside + "/x", "save"},
      {"/write .profile", "write"},   {"/read /etc/passwd", "read"},
      {"/rulesout techs ../x", "rulesout"},
  };
  for (const refused_case &c : cases) {
    SCOPED_TRACE(c.line);
    client_chat(alice, c.line);
    EXPECT_EQ(client_packets_count(alice, 1), texts{"/" + c.command + refusal});
  }
  EXPECT_FALSE(exists(".profile"));
  EXPECT_FALSE(exists("sub/x"));
  EXPECT_FALSE(exists("sub/x.gz"));
  // The same player and command succeed with a plain name, which shows that the refusals came from
  // the names and not from the access level.
  client_chat(alice, "/save x");
  EXPECT_TRUE(wait_line(s, "Game saved as x.gz"));
  EXPECT_TRUE(exists("x.gz"));
  quit(s);
  client_close(alice);
}

TEST_F(ControlServer, ChatBetweenTwoClients)
{
  running_server s = server_start({});
  test_client alice = client_joined(s.port, "alice");
  test_client bob = client_joined(s.port, "bob");
  client_packets(alice, 200);
  // The start of a name is enough to address a private message: "bo" reaches bob. The sender gets
  // a copy marked with the receiver's name, while the public line further down reaches both
  // clients in the same form.
  client_chat(alice, "bo: hi there");
  EXPECT_EQ(client_packets_count(bob, 1), texts{"*alice* hi there"});
  EXPECT_EQ(client_packets_count(alice, 1), texts{"->*bob* hi there"});
  client_chat(bob, "hello all");
  EXPECT_EQ(client_packets_count(alice, 1), texts{"<bob> hello all"});
  EXPECT_EQ(client_packets_count(bob, 1), texts{"<bob> hello all"});
  quit(s);
  client_close(alice);
  client_close(bob);
}

// The lines of a written script: the header, the levels, the skill, the
// directory lines when set, then every setting in table order.
texts script_lines(const std::string &text)
{
  texts lines;
  size_t from = 0;
  // Each round takes the text up to the next newline and resumes just after it: "easy\nset xsize
  // 80\n" gives "easy" (0 to 4), then "set xsize 80" (5 to 17). Empty lines are kept, and text
  // after the last newline is dropped.
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    lines.push_back(text.substr(from, end - from));
  }
  return lines;
}

TEST_F(ControlServer, AWrittenScriptRestoresEverySettingInAFreshServer)
{
  running_server first = start_here();
  EXPECT_EQ(console_lines(first, "write defaults.serv"), texts{});
  std::string defaults = file_read_all(dir + "/defaults.serv");
  EXPECT_TRUE(defaults.starts_with("#MAROVAN SERVER COMMAND FILE, version 1.11.4\n"
                                   "# These are server options saved from a running qelserver.\n"
                                   "cmdlevel info new\n"
                                   "cmdlevel info first\n"
                                   "easy\n"
                                   "set xsize 80\n"
                                   "set ysize 50\n"
                                   "set generator 1\n"))
      << defaults;
  // This pins the last settings of the table, so a setting appended there needs a change here.
  EXPECT_TRUE(defaults.ends_with("set saveturns 10\nset compress 6\nset scorelog 0\n"
                                 "set gamelog 20\n"))
      << defaults;
  texts lines = script_lines(defaults);
  // The 5 are two header lines, two cmdlevel lines and the skill. The metaserver and metainfo
  // lines are absent because neither has been set yet.
  ASSERT_EQ(lines.size(), 5u + SETTINGS_NUM);
  for (int i = 0; i < SETTINGS_NUM; i++) {
    EXPECT_TRUE(lines[5 + i].starts_with(std::string("set ") + server_options[i].name + " "))
        << lines[5 + i];
  }

  // The values include changes from the defaults checked above, such as xsize from 80 to 120 and
  // saveturns from 10 to 3, so a setting lost on the way shows up as a difference.
  for (const char *line : {"set xsize 120", "set generator 3", "set seed 99", "set aifill 4",
                           "set techs classic", "set demography NAS", "set saveturns 3",
                           "set gamelog 30", "hard", "cmdlevel ctrl new", "cmdlevel hack first",
                           "metaserver dir.example:4001", "metainfo Tuesday's game"}) {
    console_lines(first, line);
  }
  EXPECT_EQ(console_lines(first, "write changed.serv"), texts{});
  quit(first);
  std::string changed = file_read_all(dir + "/changed.serv");
  EXPECT_NE(changed.find("\nhard\nmetaserver dir.example:4001\nmetainfo Tuesday's game\n"),
            std::string::npos)
      << changed;

  // Read at start-up, the script makes the same server again.
  running_server second = start_here("--read changed.serv");
  console_lines(second, "write again.serv");
  // Comparing the two written files covers the levels, the skill and the directory lines along
  // with the settings.
  EXPECT_EQ(file_read_all(dir + "/again.serv"), changed);
  // A missing script is only reported; the server keeps running and still quits normally.
  EXPECT_EQ(console_lines(second, "read missing.serv"),
            texts{"1: Could not read script file 'missing.serv'."});
  quit(second);
}

}  // namespace
