// Tests that look at what was logged: each starts from a fresh log whose
// lines go only to `captured`, as "level: text".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log.h"

inline std::vector<std::string> captured;

inline void capture(int level, const char *text)
{
  captured.push_back(std::to_string(level) + ": " + text);
}

class LogCaptureTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    log_reset();
    log_setup(nullptr, LOG_NORMAL, capture);
    captured.clear();
  }
  void TearDown() override { log_reset(); }
};
