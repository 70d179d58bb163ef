/*
 * Two tests call the console functions directly, capture what they write to stdout and compare the
 * whole text, so prompts, line breaks and reply codes are checked together. Style, prompt state
 * and log setup outlive a call, so the order of calls shapes the expected text, and both tests
 * return to style 0 before they finish.
 */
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
  // Tells the console that the prompt's line is done with, so the next reply follows "> "
  // directly; without this call, as further down, a line break comes between "999 > " and "000 z".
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

namespace {

TEST(Console, LongTextsAreCutAndPromptWritesCountWhatTheyPrint)
{
  testing::internal::CaptureStdout();
  console_printf(C_OK, "%s", std::string(600, 'y').c_str());
  console_set_style(1);
  // Six is the length of "999 > ", code included. The write adds no line break, so the next text
  // continues the same line.
  int prompt_len = console_prompt_write(C_READY, "%s", "> ");
  console_printf(-5, "%s", "negative codes print bare");
  console_log_callback(LOG_FATAL, "fatal text");
  int plain_len = console_prompt_write(-1, "%s", "plain");
  console_puts(C_WARNING, "<no players>");
  console_set_style(0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(prompt_len, 6);
  EXPECT_EQ(plain_len, 5);
  EXPECT_EQ(out, std::string(511, 'y') + "\n"
                 "100 Ok. RFC-style set.\n"
                 "999 > negative codes print bare\n"
                 "010 fatal text\n"
                 "plain500 <no players>\n"
                 "Ok. Standard style set.\n");
}

}  // namespace
