// Test fixture: every log line is captured as "level: text", and a fatal end
// throws fatal_stop instead of leaving the process, so tests can check the
// exact messages of a fatal path and LeakSanitizer can check its clean-up.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log.h"

struct fatal_stop {};

inline std::vector<std::string> &captured_log()
{
  static std::vector<std::string> lines;
  return lines;
}

inline void capture_log_line(int level, const char *text)
{
  captured_log().push_back(std::to_string(level) + ": " + text);
}

[[noreturn]] inline void throw_fatal_stop()
{
  throw fatal_stop();
}

class CapturedLogTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    log_reset();
    log_setup(nullptr, LOG_NORMAL, capture_log_line);
    captured_log().clear();
    fatal_hook_set(throw_fatal_stop);
  }
  void TearDown() override
  {
    fatal_hook_set(nullptr);
    log_reset();
  }
  const std::vector<std::string> &logged() const { return captured_log(); }
};
