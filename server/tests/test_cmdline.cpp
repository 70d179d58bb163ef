// The real qelserver binary: its command line, texts and exit statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_process.h"
#include "test_socket.h"

namespace {

// The usage text contains this same path, because the program names itself by the path it was
// started with.
const std::string server = QELSERVER_PATH;

// Expected on standard output, while usage, version and option errors go to standard error.
const std::string greeting =
    "This is the server for Marovan version 1.11.4\n"
    "You can learn a lot about Marovan at http://qel.invalid/\n";

std::string usage_text()
{
  return "Usage: " + server + " [option ...]\nValid options are:\n"
         "  -h, --help\t\tPrint a summary of the options\n"
         "  -r, --read FILE\tRead startup script FILE\n"
         "  -f, --file FILE\tLoad saved game FILE\n"
         "  -p, --port PORT\tListen for clients on port PORT\n"
         "  -g, --gamelog FILE\tUse FILE as game logfile\n"
         "  -l, --log FILE\tUse FILE as logfile\n"
         "  -m, --meta\t\tSend info to metaserver\n"
         "  -M, --Metaserver ADDR\tSet ADDR as metaserver address\n"
         "  -s, --server HOST\tList this server as host HOST\n"
         "  -d, --debug NUM\tSet debug log level (0,1,2)\n"
         "  -v, --version\t\tPrint the version number\n"
         "Report bugs to <bugs@qel.invalid>.\n";
}

// The arguments are taken by value, so the program path can be put in front without touching the
// caller's list. Tests that may get as far as the command prompt pass "quit" as input to end the
// server.
process_result run_server(std::vector<std::string> args, const std::string &input = "")
{
  args.insert(args.begin(), server);
  return process_run(args, input);
}

TEST(ServerCommandLine, VersionAlone)
{
  process_result r = run_server({"--version"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "Marovan version 1.11.4\n");
  // Not even the greeting is printed when the version is asked for alone.
  EXPECT_EQ(r.out, "");
  r = run_server({"-v"});
  EXPECT_EQ(r.err, "Marovan version 1.11.4\n");
}

TEST(ServerCommandLine, UsageCasesPrintGreetingAndUsageWithStatusZero)
{
  struct usage_case {
    std::vector<std::string> args;
    // What standard error holds ahead of the usage text. It is empty for the help options, and
    // also when --version comes with --help: the usage then replaces the version line.
    std::string err_before_usage;
  };
  const std::vector<usage_case> cases = {
    {{"--help"}, ""},
    {{"--version", "--help"}, ""},
    {{"-h"}, ""},
    {{"--nometa", "--port", "6000"},
     "Warning: the --nometa option is obsolete.  Use -m to enable the metaserver.\n"},
    {{"--bogus"}, "Error: unknown option '--bogus'\n"},
    {{"--debug", "7"}, "Bad log level 7 in \"7\".\n"},
    {{"-d", "3"},
     "Bad log level 3 in \"3\".\n"
     "Marovan must be compiled with the DEBUG flag to use debug level 3.\n"},
  };
  for (const usage_case &c : cases) {
    process_result r = run_server(c.args);
    std::string label = c.args[0];
    // An unknown option or a bad log level also ends with status 0, unlike a missing value or a
    // bad port.
    EXPECT_EQ(r.exit_status, 0) << label;
    EXPECT_EQ(r.out, greeting) << label;
    EXPECT_EQ(r.err, c.err_before_usage + usage_text()) << label;
  }
}

TEST(ServerCommandLine, MissingValuesAndBadPortsExitWithStatusOne)
{
  process_result r = run_server({"-f"});
  EXPECT_EQ(r.exit_status, 1);
  // The message names the long form of the option even though the short one was given.
  EXPECT_EQ(r.err, "Missing argument for \"--file\".\n");
  EXPECT_EQ(r.out, "");

  r = run_server({"--port"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "Missing argument for \"--port\".\n");

  // 0 and 65536 lie just outside the range on either side; "12x" starts as a number but does not
  // end as one.
  for (const char *bad : {"abc", "0", "65536", "-5", "12x"}) {
    r = run_server({"--port", bad});
    EXPECT_EQ(r.exit_status, 1) << bad;
    EXPECT_NE(r.err.find("1 to 65535"), std::string::npos) << bad;
  }
}

TEST(ServerCommandLine, LogToMissingFolderIsFatal)
{
  process_result r = run_server({"--log", "/nonexistent-qel/server.log"}, "quit\n");
  EXPECT_EQ(r.exit_status, 1);
  // The greeting comes out before the log file is opened, so it appears even though the start
  // fails.
  EXPECT_EQ(r.out, greeting);
  EXPECT_EQ(r.err,
            "Couldn't open logfile: /nonexistent-qel/server.log for appending.\n");
}

TEST(ServerCommandLine, LogFileReceivesTheStartUpLines)
{
  std::string dir = temp_dir_make();
  std::string log = dir + "/server.log";
  // The default port may be taken by another build's tests.
  process_result r = run_server({"--log", log, "--debug", "2", "--port",
                                 std::to_string(loopback_free_port())},
                                "quit\n");
  EXPECT_EQ(r.exit_status, 0);
  std::string content = file_read_all(log);
  // Searching backwards from position 0 can match only at the very start, so this must be the
  // file's first line.
  EXPECT_EQ(content.rfind("2: log started\n", 0), 0u) << content;
  EXPECT_NE(content.find("1: Now accepting new client connections.\n"),
            std::string::npos);
  // With a log file set, the log lines go there and leave standard error empty.
  EXPECT_EQ(r.err, "");
}

TEST(ServerCommandLine, UnreadableSavedGameIsFatal)
{
  process_result r = run_server({"--file", "/nonexistent-qel/game.sav"}, "quit\n");
  EXPECT_EQ(r.exit_status, 1);
  // Without --log the log lines arrive on standard output, each led by its level.
  EXPECT_NE(r.out.find("1: Loading saved game: /nonexistent-qel/game.sav\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("0: Couldn't load savefile: /nonexistent-qel/game.sav\n"),
            std::string::npos);
}

}  // namespace
