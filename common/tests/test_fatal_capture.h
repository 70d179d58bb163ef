// Tests of fatal paths: besides the captured log, a fatal end throws
// fatal_stop instead of leaving the process, so a test can check the exact
// messages and LeakSanitizer can check what was released on the way out.
#pragma once

#include "test_log_capture.h"

struct fatal_stop {};

[[noreturn]] inline void throw_fatal_stop()
{
  throw fatal_stop();
}

class FatalCaptureTest : public LogCaptureTest {
protected:
  void SetUp() override
  {
    LogCaptureTest::SetUp();
    fatal_hook_set(throw_fatal_stop);
  }
  void TearDown() override
  {
    fatal_hook_set(nullptr);
    LogCaptureTest::TearDown();
  }
};
