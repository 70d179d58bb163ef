// The data path is built once per process, so each case runs the probe
// program as a child with its own environment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_process.h"

namespace {

// Checks how the data path is parsed, expanded and searched by comparing what the probe prints
// with exact text. Each case picks a probe mode such as "path" or "login" as the first argument,
// and run_probe passes that on with the case's environment entries. Results come back as standard
// output, log lines on standard error and an exit status. No state passes between runs except the
// files a case creates itself.
const std::string probe = COMMON_PROBE_PATH;

// An entry "NAME=value" sets a variable for the child, while a bare "NAME" leaves it unset, so a
// value in the developer's own shell cannot change the result.
process_result run_probe(const std::vector<std::string> &args,
                         const std::vector<std::string> &env)
{
  std::vector<std::string> argv = {probe};
  argv.insert(argv.end(), args.begin(), args.end());
  return process_run(argv, "", 20.0, env);
}

TEST(DataPath, DefaultPathExpandsHome)
{
  process_result r = run_probe({"path"}, {"MAROVAN_PATH", "HOME=/h"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "path: \".:data:/h/.marovan:/t2/share/marovan\"\n");
  // The whole log is compared, so order counts: HOME is reported just before the first component
  // that needs it.
  EXPECT_EQ(r.err,
            "2: log started\n"
            "2: Data path component (0): .\n"
            "2: Data path component (1): data\n"
            "2: HOME is /h\n"
            "2: Data path component (2): /h/.marovan\n"
            "2: Data path component (3): /t2/share/marovan\n");
}

TEST(DataPath, PiecesAreTrimmedAndBadOnesSkipped)
{
  struct path_case {
    std::string value;
    std::vector<std::string> env;
    std::string joined;
    std::string message;  // one line expected in the log
  };
  // In the first value, " a/ " becomes "a", "~x" is rejected, " /" stays "/" instead of being
  // trimmed to nothing, the empty piece is dropped and "b//" becomes "b", giving "a:/:b".
  const std::vector<path_case> cases = {
    {" a/ :~x: /::b//", {"HOME=/h"}, "a:/:b",
     "1: For \"~x\" in data path cannot expand '~' except as '~/'; ignoring\n"},
    {"~/d:e", {"HOME"}, "e", "2: No HOME, skipping data path component ~/d\n"},
    {"~:~/sub/", {"HOME=/h"}, "/h:/h/sub", "2: Data path component (1): /h/sub\n"},
    {":", {"HOME=/h"}, "", "2: log started\n"},
  };
  for (const path_case &c : cases) {
    std::vector<std::string> env = c.env;
    env.push_back("MAROVAN_PATH=" + c.value);
    process_result r = run_probe({"path"}, env);
    EXPECT_EQ(r.out, "path: \"" + c.joined + "\"\n") << c.value;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.value << "\n" << r.err;
  }
}

TEST(DataPath, HomeAndLoginName)
{
  process_result r = run_probe({"home"}, {"HOME"});
  EXPECT_EQ(r.out, "home: (null)\n");
  EXPECT_EQ(r.err, "2: log started\n1: Could not find home directory (HOME is not set)\n");
  r = run_probe({"login"}, {"USER=someone"});
  EXPECT_EQ(r.out, "login: someone\n");
  EXPECT_EQ(r.err, "2: log started\n2: USER username is someone\n");
  r = run_probe({"login"}, {"USER"});
  // The name found this way depends on the machine, so only the fixed prefix is matched.
  EXPECT_NE(r.err.find("2: getpwuid username is "), std::string::npos) << r.err;
}

TEST(DataPath, FindsTheFirstReadableFile)
{
  std::string dir = temp_dir_make();
  process_run({"/bin/mkdir", dir + "/one", dir + "/two"});
  // "both" exists in each directory to show that the earlier one wins; "second" shows the search
  // moving on.
  file_write_all(dir + "/one/both", "");
  file_write_all(dir + "/two/both", "");
  file_write_all(dir + "/two/second", "");
  process_result r = run_probe({"path", "both", "second", "none"},
                               {"MAROVAN_PATH=" + dir + "/one:" + dir + "/two"});
  EXPECT_EQ(r.out, "path: \"" + dir + "/one:" + dir + "/two\"\n"
                   "both: " + dir + "/one/both\n"
                   "second: " + dir + "/two/second\n"
                   "none: (none)\n");

  r = run_probe({"required", "none"}, {"MAROVAN_PATH=" + dir + "/one"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("0: Could not find readable file \"none\" in data path.\n"
                       "0: The data path may be set via the environment variable MAROVAN_PATH.\n"
                       "0: Current data path is: \"" + dir + "/one\"\n"),
            std::string::npos) << r.err;
}

TEST(DataPath, NamesOutsideThePathAreRefused)
{
  // The loop variable is a std::string because the message below is built with +, which cannot
  // join two literals.
  for (const std::string name : {"/etc/hostname", "../two/second", "a/../../b", ".."}) {
    process_result r = run_probe({"path", name}, {"MAROVAN_PATH=."});
    EXPECT_EQ(r.exit_status, 1) << name;
    EXPECT_NE(r.err.find("0: Refusing data file name \"" + name
                         + "\": only relative names without \"..\" are searched in "
                           "the data path.\n"),
              std::string::npos) << r.err;
  }
  // Dots inside a longer component are allowed. The file need not exist, since "path" mode exits
  // with 0 for a missing one.
  process_result r = run_probe({"path", "a..b/..c"}, {"MAROVAN_PATH=."});
  EXPECT_EQ(r.exit_status, 0);
}

}  // namespace
