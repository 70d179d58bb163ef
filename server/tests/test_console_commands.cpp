// The console commands of the real qelserver binary on a pipe, and the
// players' '/' lines and option pages from clients over loopback TCP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capability.h"
#include "join_client.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "server_process.h"
#include "support.h"

namespace {

using texts = std::vector<std::string>;

// The test process plays the clients itself while the server runs as a separate binary, so
// capability_setup has to run on this side too, before a test connects anyone.
class ConsoleCommands : public testing::Test {
protected:
  void SetUp() override { capability_setup(); }
};

// 78 dashes, the line that frames the option table. The expected texts put the reply code or the
// "/show: " prefix in front of it.
const std::string rule(78, '-');

TEST_F(ConsoleCommands, RfcStyleRepliesCarryTheirCodes)
{
  running_server s = server_start({});
  test_client ann = client_joined(s.port, "ann");
  // All three lines go out in one write and are answered in order. Since rfcstyle comes first, the
  // replies carry codes: 300 for -5, which lies below the minimum of 0, and 100 for the accepted
  // 60.
  process_send(s.child, "rfcstyle\nset timeout -5\nset timeout 60\n");
  ASSERT_TRUE(wait_line(s, "100 Ok. RFC-style set."));
  ASSERT_TRUE(wait_line(s, "300 Value out of range (minimum: 0, maximum: 8639999)."));
  ASSERT_TRUE(wait_line(s, "100 Option: timeout has been set to 60."));
  // Ann hears only of the change that took effect; the refused -5 leaves no trace among her
  // packets.
  EXPECT_EQ(client_packets_until(ann, "<type 12>"),
            (texts{"Option: timeout has been set to 60.", "<type 12>"}));
  // In the timeout line "+" stands for changeable, and the place of "=" is blank because 60 is not
  // the default. Rules and headings carry the code 000 just as the values do.
  EXPECT_EQ(console_lines(s, "show timeout"),
            (texts{"000 " + rule, "000 + means you may change the option",
                   "000 = means the option is on its default value", "000 " + rule,
                   "000 Option        value   (min,max)      description", "000 " + rule,
                   "000 timeout       + 60    (0,8639999)    Maximum seconds per turn",
                   "000 " + rule}));
  // Three lines come before the 28 names and one after them. In standard style the same 28 names
  // stand four to a row, which gives the 7 rows that the next test counts.
  EXPECT_EQ(console_lines(s, "help commands").size(), 3u + 28u + 1u);  // one name a line
  process_send(s.child, "quit\n");
  process_result result = process_finish(s.child);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(result.out.ends_with("100 Goodbye.\n")) << result.out;
  client_close(ann);
}

TEST_F(ConsoleCommands, StandardStyleRepliesAndHelp)
{
  running_server s = server_start({});
  // An empty line and a comment behind leading blanks get no reply at all.
  EXPECT_EQ(console_lines(s, ""), texts{});
  EXPECT_EQ(console_lines(s, "   # a comment"), texts{});
  // An ambiguous abbreviation of a command still runs, with a warning: "s" becomes start, which
  // then declines because nobody has joined. Help arguments are stricter: "help g" below ends in a
  // refusal.
  EXPECT_EQ(console_lines(s, "s"),
            (texts{"Warning: 's' interpreted as 'start', but it is ambiguous.  Try 'help'.",
                   "Not enough players, game will not start."}));
  EXPECT_EQ(console_lines(s, "explain rivers"),
            (texts{"Option: rivers  -  Amount of river squares", "Status: changeable",
                   "Value: 50, Minimum: 0, Default: 50, Maximum: 1000"}));
  EXPECT_EQ(console_lines(s, "help"),
            (texts{"Welcome - this is the introductory help text for the Marovan server.",
                   "",
                   "Two important server concepts are Commands and Options.",
                   "Commands, such as 'help', are used to interact with the server.",
                   "Some commands take one or more parameters, separated by spaces.",
                   "In many cases commands and command arguments may be abbreviated.",
                   "Options are settings which control the server as it is running.",
                   "",
                   "To find out how to get more information about commands and options,",
                   "use 'help help'.",
                   "",
                   "For the impatient, the main commands to get going are:",
                   "  show   -  to see current options",
                   "  set    -  to set options",
                   "  start  -  to start the game once players have connected",
                   "  save   -  to save the current game",
                   "  quit   -  to exit"}));
  EXPECT_EQ(console_lines(s, "help cmdlevel"),
            (texts{"Command: cmdlevel  -  Query or set command-level access.",
                   "Synopsis: cmdlevel",
                   "          cmdlevel <level>",
                   "          cmdlevel <level> new",
                   "          cmdlevel <level> first",
                   "          cmdlevel <level> <player-name>",
                   "Level: hack",
                   "Description:",
                   "  The command-level controls which server commands are available to players",
                   "  via the client chatline.  The available levels are:",
                   "      none  -  no commands",
                   "      info  -  informational commands only",
                   "      ctrl  -  commands that affect the game and users",
                   "      hack  -  *all* commands - dangerous!",
                   "  With no arguments, the current command-levels are reported.",
                   "  With a single argument, the level is set for all existing connections, and",
                   "  the default is set for future connections.",
                   "  If 'new' is specified, the level is set for newly connecting players.",
                   "  If 'first' is specified, the level is set for the first player connected.",
                   "  If a player name is specified, the level is set for that player only.",
                   "  Command-levels do not persist if a player disconnects, because some",
                   "  untrusted person could reconnect as that player.",
                   "  If the first player to connect disconnects, then the next player to connect",
                   "  receives 'first' status."}));
  EXPECT_EQ(console_lines(s, "help set"),
            (texts{"Command: set  -  Set server options.", "Synopsis: set <option-name> <value>",
                   "Level: ctrl"}));
  EXPECT_EQ(console_lines(s, "help g"), texts{"Help argument 'g' is ambiguous."});
  EXPECT_EQ(console_lines(s, "help zzz"), texts{"No match for help argument 'zzz'."});
  texts commands = console_lines(s, "help commands");
  ASSERT_EQ(commands.size(), 3u + 7u + 1u);
  // Each name is padded to 19 characters, the last one in the row as well, so "quit" is followed
  // by 15 blanks.
  EXPECT_EQ(commands[3], "start              help               list               quit"
                         "               ");
  EXPECT_EQ(console_lines(s, "help options")[1],
            "Explanations are available for the following server options:");
  // Help takes an option's name where it takes a command's name, and answers with the option's
  // explanation.
  EXPECT_EQ(console_lines(s, "help timeout")[0], "Option: timeout  -  Maximum seconds per turn");
  EXPECT_EQ(console_lines(s, "meta ?"), texts{"Metaserver connection is closed."});
  process_send(s.child, "quit\n");
  EXPECT_EQ(process_finish(s.child).exit_status, 0);
}

TEST_F(ConsoleCommands, PlayersLinesRunAsTheirCommands)
{
  running_server s = server_start({});
  test_client ann = client_joined(s.port, "ann");
  client_chat(ann, "/sh");
  ASSERT_TRUE(wait_line(s, "ann: '/sh'"));
  // Six heading lines (a rule, two legend lines, a rule, the column titles, a rule), 53 options
  // and the closing rule. The count has to follow the number of options shown to ann; shown[6] is
  // the first of them.
  texts shown = client_packets_count(ann, 6 + 53 + 1);
  ASSERT_EQ(shown.size(), 6u + 53u + 1u);
  EXPECT_EQ(shown[0], "/show: " + rule);
  EXPECT_EQ(shown[6], "/show: xsize          =80    (40,200)       Map width in squares");
  client_chat(ann, "/s");
  ASSERT_TRUE(wait_line(s, "ann: '/s'"));
  // The abbreviation is resolved before the level is checked, so ann gets the warning first and
  // the refusal second. The hint names '/help' to a player where the console reads 'help'.
  EXPECT_EQ(client_packets_until(ann, "/start: You are not allowed to use this command."),
            (texts{"/start: Warning: 's' interpreted as 'start', but it is ambiguous.  Try "
                   "'/help'.",
                   "/start: You are not allowed to use this command."}));
  process_send(s.child, "quit\n");
  EXPECT_EQ(process_finish(s.child).exit_status, 0);
  client_close(ann);
}

TEST_F(ConsoleCommands, MapSettingsStopChangingWhenTheGameHasAMap)
{
  running_server s = server_start({});
  test_client ann = client_joined(s.port, "ann");
  // 40 and 25 are the lowest values of the ranges (40,200) and (25,100), so this also shows that
  // the bounds themselves are accepted.
  process_send(s.child, "set xsize 40\nset ysize 25\n");
  ASSERT_TRUE(wait_line(s, "Option: ysize has been set to 25."));
  EXPECT_EQ(client_packets_until(ann, "Option: ysize has been set to 25."),
            (texts{"Option: xsize has been set to 40.", "<type 12>",
                   "Option: ysize has been set to 25."}));
  process_send(s.child, "start\n");
  ASSERT_TRUE(wait_line(s, "Starting game."));
  EXPECT_EQ(client_packets_until(ann, "<type 8: 0 0 0>", 5000),
            (texts{"<type 12>", "<type 8: 0 0 0>"}));
  // Ann's nation choice has to go in before the settings are tried. The packet awaited after it
  // gets twice the limit of the one before, 10000 against 5000.
  alloc_nation_packet choice = {0, "Edrith Vael", 1, 0};
  write_packet_alloc_nation(ann.pc, &choice);
  EXPECT_FALSE(client_packets_until(ann, "<type 38: 4>", 10000).empty());

  // The game's start logs on the console as well; the replies come last.
  const char *const fixed = "This setting can't be modified after the game has started.";
  EXPECT_EQ(console_lines(s, "set xsize 60").back(), fixed);
  // By now gold is as fixed as the map size, while timeout can still change in a running game.
  EXPECT_EQ(console_lines(s, "set gold 100"), texts{fixed});
  EXPECT_EQ(console_lines(s, "set timeout 60"), texts{"Option: timeout has been set to 60."});
  EXPECT_EQ(console_lines(s, "explain xsize")[1], "Status: fixed");
  process_send(s.child, "quit\n");
  EXPECT_EQ(process_finish(s.child).exit_status, 0);
  client_close(ann);
}

TEST_F(ConsoleCommands, APregameSaveHoldsTheSettings)
{
  std::string dir = temp_dir_make();
  running_server s = server_start({});
  // With compress at 0 the save can be read back as plain text under the very name given here.
  process_send(s.child, "set compress 0\nset timeout 77\nsave " + dir + "/p.sav\n");
  // The server is another process, so its reply has to arrive before the file is opened; an
  // earlier read could find no file or only part of one.
  ASSERT_TRUE(wait_line(s, "Game saved as " + dir + "/p.sav"));
  std::string saved = file_read_all(dir + "/p.sav");
  EXPECT_TRUE(saved.starts_with("\n[game]\nversion=11104\nserver_state=0\n")) << saved;
  EXPECT_NE(saved.find("\noptions=\"1.7 startoptions spacerace2 rulesets diplchance_percent\"\n"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("\ntimeout=77\n"), std::string::npos);
  // Nobody has joined and no game has begun, so the save has neither a random section nor a player
  // section.
  EXPECT_EQ(saved.find("[random]"), std::string::npos);
  EXPECT_EQ(saved.find("[player0]"), std::string::npos);
  process_send(s.child, "quit\n");
  EXPECT_EQ(process_finish(s.child).exit_status, 0);
}

TEST_F(ConsoleCommands, OptionPagesShowWhatClientsMaySee)
{
  running_server s = server_start({});
  test_client ann = client_joined(s.port, "ann");
  process_send(s.child, "set gold 1000\nset seed 7\nset demography NASR\n");
  // The reply to the last of the three commands shows that the first two were handled as well.
  // Ann's notices are then read off, so that they do not get in the way of the report pages.
  ASSERT_TRUE(wait_line(s, "Option: demography has been set to \"NASR\"."));
  client_packets_until(ann, "Option: demography has been set to \"NASR\".");

  std::string initial = client_report_page(ann, 4);
  // The star marks a value that is still the default: xsize reads *80, while gold, set to 1000
  // above, has no star.
  EXPECT_TRUE(initial.starts_with("Server Options (initial)\n"
                                  "Option              value  (min , max)\n"
                                  "xsize               *80     (40,200)\n"
                                  "ysize               *50     (25,100)\n"))
      << initial;
  EXPECT_NE(initial.find("\ngold                 1000   (0,5000)\n"), std::string::npos);
  EXPECT_TRUE(initial.ends_with("\ntechlevel           *3      (0,50)\n")) << initial;
  // seed was set to 7 above, so even a changed value does not bring it onto the page.
  EXPECT_EQ(initial.find("seed"), std::string::npos);  // server only

  std::string ongoing = client_report_page(ann, 5);
  EXPECT_TRUE(ongoing.starts_with("Server Options (ongoing)\n"
                                  "Option              value  (min , max)\n"
                                  "techs               *\"default\"\n"))
      << ongoing;
  EXPECT_TRUE(ongoing.ends_with("\nfixedlength         *0      (0,1)\n"
                                "demography           \"NASR\"\n"))
      << ongoing;
  // Both pages have to fit into 4096 characters, so each added option uses up some of that room.
  EXPECT_LE(initial.size(), 4096u);
  EXPECT_LE(ongoing.size(), 4096u);
  EXPECT_EQ(client_report_page(ann, 3), "Game: request for unknown report (type 3)");
  process_send(s.child, "quit\n");
  EXPECT_EQ(process_finish(s.child).exit_status, 0);
  client_close(ann);
}

}  // namespace
