/*
 * Checks the log: how repeated messages are folded, which levels pass the threshold, where lines
 * go and how a level argument is parsed. The LogTest cases send messages and compare captured,
 * which the fixture's callback fills. The level parser and the log file that cannot be opened
 * report outside the callback, so their tests use no fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log.h"
#include "test_log_capture.h"
#include "test_process.h"

namespace {

class LogTest : public LogCaptureTest {};

struct repeat_case {
  const char *name;
  std::vector<std::pair<int, std::string>> sent;
  std::vector<std::string> expected;
};

TEST_F(LogTest, RepeatsFoldIntoSummaries)
{
  // Ten equal messages are one original and nine repeats. Summaries come at 2, 4 and 8 repeats,
  // each with the number since the one before; the ninth is still pending when "b" arrives and is
  // written out first. A lone pending repeat with no summary before it appears as the message
  // itself, as in the second case.
  std::vector<std::pair<int, std::string>> ten_a(10, {1, "a"});
  ten_a.push_back({1, "b"});
  const std::vector<repeat_case> cases = {
    {"ten then other", ten_a,
     {"1: a", "1: last message repeated 2 times",
      "1: last message repeated 2 times (total 4 repeats)",
      "1: last message repeated 4 times (total 8 repeats)",
      "1: last message repeated once (total 9 repeats)", "1: b"}},
    {"twice then other", {{1, "a"}, {1, "a"}, {1, "b"}}, {"1: a", "1: a", "1: b"}},
    {"three then other", {{1, "a"}, {1, "a"}, {1, "a"}, {1, "b"}},
     {"1: a", "1: last message repeated 2 times", "1: b"}},
    {"four then other", {{1, "a"}, {1, "a"}, {1, "a"}, {1, "a"}, {1, "b"}},
     {"1: a", "1: last message repeated 2 times",
      "1: last message repeated once (total 3 repeats)", "1: b"}},
    {"level change ends a run", {{1, "a"}, {1, "a"}, {0, "a"}},
     {"1: a", "1: a", "0: a"}},
  };
  for (const repeat_case &c : cases) {
    // Called by hand so that a pending repeat of one case cannot reach the next.
    SetUp();
    for (const auto &[level, text] : c.sent) {
      log_message(level, "%s", text.c_str());
    }
    EXPECT_EQ(captured, c.expected) << c.name;
  }
}

TEST_F(LogTest, ThresholdDropsWithoutTouchingRepeatState)
{
  // If the dropped message counted, a second "1: x" would come out before y.
  log_message(LOG_NORMAL, "x");
  log_message(LOG_VERBOSE, "x");  // dropped: must not count as a repeat
  log_message(LOG_NORMAL, "y");
  EXPECT_EQ(captured, (std::vector<std::string>{"1: x", "1: y"}));

  SetUp();
  log_set_threshold(LOG_VERBOSE);
  log_message(LOG_VERBOSE, "same");
  log_message(LOG_NORMAL, "same");
  EXPECT_EQ(captured, (std::vector<std::string>{"2: same", "1: same"}));
}

TEST_F(LogTest, LongTextsAreCutTo511Characters)
{
  std::string longer(700, 'z');
  log_message(LOG_NORMAL, "%s", longer.c_str());
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured[0], "1: " + std::string(511, 'z'));
}

TEST_F(LogTest, CallbackAndFileBothReceiveEachLine)
{
  std::string dir = temp_dir_make();
  std::string path = dir + "/server.log";
  log_setup(path.c_str(), LOG_NORMAL, capture);
  captured.clear();
  log_message(LOG_NORMAL, "hello %d", 7);
  EXPECT_EQ(captured, (std::vector<std::string>{"1: hello 7"}));
  // Read while the log is still set up, so the line must be in the file without waiting for a
  // reset.
  EXPECT_EQ(file_read_all(path), "1: hello 7\n");
}

TEST(LogLevelFromText, ParsesLevelsAndDebugFileLists)
{
  struct level_case {
    const char *text;
    int level;
    const char *err;
  };
  // In these cases a file list after the colon is refused with level 2 and accepted with level 3,
  // while 3 without a list is refused.
  const level_case cases[] = {
    {"2", 2, ""},
    {"0", 0, ""},
    {"abc", 0, ""},
    {"3", -1,
     "Bad log level 3 in \"3\".\n"
     "Marovan must be compiled with the DEBUG flag to use debug level 3.\n"},
    {"-1", -1, "Bad log level -1 in \"-1\".\n"},
    {"2:x", -1, "Badly formed log level argument \"2:x\".\n"},
    {"3:ab", 3, ""},
    {"3:ab,10,20:cd", 3, ""},
    {"3:ab:", -1, "Badly formed log level argument \"3:ab:\".\n"},
    {"3:", -1, "Badly formed log level argument \"3:\".\n"},
    {"3:,5,6", -1, "Empty filename in log level argument \"3:,5,6\".\n"},
  };
  for (const level_case &c : cases) {
    testing::internal::CaptureStderr();
    int level = log_level_from_text(c.text);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(level, c.level) << c.text;
    EXPECT_EQ(err, c.err) << c.text;
  }

  // Colons part the files and commas add a line range; "ab" also matches inside "xab.cpp".
  ASSERT_EQ(log_level_from_text("3:ab,10,20:cd"), 3);
  log_debug_range ab = log_file_debug_range("server/xab.cpp");
  EXPECT_EQ(ab.wanted, 1);
  EXPECT_EQ(ab.min_line, 10);
  EXPECT_EQ(ab.max_line, 20);
  log_debug_range cd = log_file_debug_range("cd.cpp");
  EXPECT_EQ(cd.wanted, 1);
  EXPECT_EQ(cd.min_line, 0);
  EXPECT_EQ(log_file_debug_range("other.cpp").wanted, 0);
  // A level without a list drops the old list, so other.cpp is wanted again.
  log_level_from_text("1");
  EXPECT_EQ(log_file_debug_range("other.cpp").wanted, 1);
}

TEST(LogDeathTest, UnopenableLogFileEndsTheProcess)
{
  log_reset();
  // The setup does not open the file. The first message does, inside the child process of the
  // death test, so the exit does not end this one.
  log_setup("/nonexistent-folder/x.log", LOG_NORMAL, nullptr);
  EXPECT_EXIT(log_message(LOG_NORMAL, "x"), testing::ExitedWithCode(1),
              "Couldn't open logfile: /nonexistent-folder/x.log for appending.");
  // Forgets the bad path, so that later messages do not try to open it.
  log_reset();
}

}  // namespace
