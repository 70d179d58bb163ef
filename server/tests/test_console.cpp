#include <gtest/gtest.h>

#include "console.h"
#include "log.h"

namespace {

// The console state is process-wide: one test walks through it in order.
TEST(Console, StylesPromptsAndLogRouting)
{
  testing::internal::CaptureStdout();
  console_log_init(nullptr, LOG_NORMAL);
  log_message(LOG_NORMAL, "plain %s", "line");
  console_prompting_on();
  console_intro_once();
  console_intro_once();
  console_puts(C_OK, "after prompt");
  console_prompting_off();
  console_prompt_cleared();
  console_set_style(1);
  log_message(LOG_NORMAL, "numbered");
  console_printf(C_OK, "Game saved as %s", "x.sav");
  console_puts(-1, "no code");
  console_prompting_on();
  console_prompting_off();
  console_puts(C_PLAIN, "z");
  console_set_style(0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "1: plain line\n"
            "> \n"
            "\n"
            "> \n"
            "For introductory help, type 'help'.\n"
            "> \n"
            "after prompt\n"
            "> 100 Ok. RFC-style set.\n"
            "011 numbered\n"
            "100 Game saved as x.sav\n"
            "no code\n"
            "999 > \n"
            "000 z\n"
            "Ok. Standard style set.\n");
  log_reset();
}

}  // namespace
