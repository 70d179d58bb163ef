// qelclient's command line, run as a child process: the usage, the
// version, the refusals and their exit statuses, and the order of the
// start-up steps that show in the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_process.h"

namespace {

// Runs the built client as a child process and compares its exit status and its two output streams
// with exact texts. Each test passes its arguments to client_run, which puts the program path in
// front and fixes part of the environment. The constants hold the expected texts, and their order
// shows how far a run got: the usage comes while options are being read, the bug line at the very
// end of a run that went through start-up.
const std::string client_path = QELCLIENT_PATH;

// Built from client_path, so it must stay below it: constants in one source file are initialised
// in the order they are written.
const std::string usage_text =
    "Usage: " + client_path + " [option ...]\n"
    "Valid options are:\n"
    "  -h, --help\t\tPrint a summary of the options\n"
    "  -l, --log FILE\tUse FILE as logfile\n"
    "  -n, --name NAME\tUse NAME as name\n"
    "  -p, --port PORT\tConnect to server port PORT\n"
    "  -s, --server HOST\tConnect to the server at HOST\n"
    "  -t, --tiles FILE\tUse data file FILE.tilespec for tiles\n"
    "  -m, --meta HOST\tConnect to the metaserver at HOST\n"
    "  -d, --debug NUM\tSet debug log level (0,1,2)\n"
    "  -v, --version\t\tPrint the version number\n";
const std::string version_line = "Marovan version 1.11.4\n";
const std::string bug_line = "Report bugs to <bugs@qel.invalid>.\n";

process_result client_run(const std::vector<std::string> &args,
                          const std::vector<std::string> &env = {})
{
  std::vector<std::string> argv = {client_path};
  argv.insert(argv.end(), args.begin(), args.end());
  // The variable names a path that does not exist, so the run does not depend on a file of whoever
  // runs the tests.
  std::vector<std::string> full_env = {"MAROVAN_OPT=/nonexistent/qel-test-options"};
  full_env.insert(full_env.end(), env.begin(), env.end());
  return process_run(argv, "", 30.0, full_env);
}

}  // namespace

TEST(ClientCommandLine, HelpPrintsUsageRunsStartUpAndEndsAtTheFrontEnd)
{
  process_result r = client_run({"--help"});
  EXPECT_EQ(r.exit_status, 0);
  // The bug line follows the usage directly: at the default log level start-up adds nothing to the
  // error stream.
  EXPECT_EQ(r.err, usage_text + bug_line);
  EXPECT_EQ(r.out, "");

  r = client_run({"-h"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, usage_text + bug_line);
}

TEST(ClientCommandLine, VersionEndsAtOnceEvenAfterHelp)
{
  process_result r = client_run({"--version"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, version_line);
  EXPECT_EQ(r.out, "");

  // The usage is printed as soon as --help is read, and -v then ends the run, so the version
  // stands where the bug line would be.
  r = client_run({"--help", "-v"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, usage_text + version_line);
}

TEST(ClientCommandLine, ValuesInEveryFormAreTaken)
{
  // --version comes last on purpose: its line appears only if the options before it were accepted,
  // and it ends the run before start-up uses their values. Several options are given twice, which
  // is no error.
  process_result r = client_run({"--name=bob", "-n", "ann", "--log", "/dev/null",
                                 "--metaserver=http://x/", "-m", "y", "--port=7",
                                 "--server", "h", "-s", "h2", "--tiles=t", "-t", "u",
                                 "--debug=0", "-d", "1", "--version"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, version_line);
}

TEST(ClientCommandLine, RefusalsEndWithStatusOne)
{
  struct refusal {
    std::vector<std::string> args;
    std::string err;
  };
  // A missing value is reported under the long name, so -n yields "--name". An option that takes
  // no value is unrecognized when given one, as with --version=1.
  const std::vector<refusal> cases = {
    {{"--meta", "host"}, "Unrecognized option: \"--meta\"\n"},
    {{"--bogus"}, "Unrecognized option: \"--bogus\"\n"},
    {{"stray"}, "Unrecognized option: \"stray\"\n"},
    {{"--version=1"}, "Unrecognized option: \"--version=1\"\n"},
    {{"--port"}, "Missing argument for \"--port\".\n"},
    {{"-n"}, "Missing argument for \"--name\".\n"},
    {{"--debug", "3"},
     "Bad log level 3 in \"3\".\n"
     "Marovan must be compiled with the DEBUG flag to use debug level 3.\n"},
    {{"-d", "x:y"}, "Badly formed log level argument \"x:y\".\n"},
  };
  for (const refusal &c : cases) {
    process_result r = client_run(c.args);
    EXPECT_EQ(r.exit_status, 1) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
  }
}

TEST(ClientCommandLine, UsagePrecedesTheLogWhichPrecedesTheLoginName)
{
  // Level 2 is needed for the log lines looked for below, and USER is set so that the login name
  // is known.
  process_result r = client_run({"--debug", "2", "--help"}, {"USER=steady"});
  EXPECT_EQ(r.exit_status, 0);
  size_t usage = r.err.find("Usage: ");
  size_t log_started = r.err.find("2: log started\n");
  size_t login = r.err.find("2: USER username is steady\n");
  size_t bug = r.err.find(bug_line);
  // A missing text gives npos, the largest size_t, and would pass the "less than" checks below, so
  // presence is checked first.
  ASSERT_NE(log_started, std::string::npos) << r.err;
  ASSERT_NE(login, std::string::npos) << r.err;
  EXPECT_EQ(usage, 0u);
  EXPECT_LT(usage, log_started);
  EXPECT_LT(log_started, login);
  EXPECT_LT(login, bug);
  // Nothing may follow the bug line: its start plus its length is the length of the whole output.
  EXPECT_EQ(bug + bug_line.size(), r.err.size());

  // A name given on the command line is not looked up.
  r = client_run({"--debug", "2", "--name", "given", "--help"}, {"USER=steady"});
  EXPECT_EQ(r.err.find("USER username"), std::string::npos) << r.err;
}

TEST(ClientCommandLine, LogFileTakesTheLogLines)
{
  std::string dir = temp_dir_make();
  std::string log = dir + "/client.log";
  process_result r = client_run({"--log", log, "--debug", "2", "--help"});
  EXPECT_EQ(r.exit_status, 0);
  // With the same level as in the test above, the error stream now holds no log lines; the usage
  // and the bug line still go there.
  EXPECT_EQ(r.err, usage_text + bug_line);
  // The directory is made for this run and the child has ended, so the line found was written by
  // it.
  EXPECT_NE(file_read_all(log).find("2: log started\n"), std::string::npos);
}
