/*
 * Writes the operator's output and keeps the "> " prompt below it. An output line breaks an open
 * prompt line, prints, clears prompt_shown and lets console_prompt_show draw the prompt again when
 * prompting is on. Log lines that arrive through console_log_callback take the same path, so they
 * do not run into the prompt.
 */
#include "console.h"

#include <cstdarg>
#include <cstdio>

#include "support.h"

namespace {

constexpr int CONSOLE_BUFFER_SIZE = 512;

int rfc_style = 0;
int prompt_shown = 0;
int prompting_on = 0;
int intro_pending = 1;

void console_end_prompt_line()
{
  if (prompt_shown) {
    fputs("\n", stdout);
  }
}

}  // namespace

void console_puts(int code, const char *text)
{
  console_end_prompt_line();
  // A negative code prints without a number in either style; in RFC style code 1 becomes 001.
  if (rfc_style && code >= 0) {
    printf("%.3d %s\n", code, text);
  } else {
    printf("%s\n", text);
  }
  prompt_shown = 0;
  console_prompt_show();
}

void console_printf(int code, const char *format, ...)
{
  char text[CONSOLE_BUFFER_SIZE];
  va_list args;
  va_start(args, format);
  safe_vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  console_puts(code, text);
}

int console_prompt_write(int code, const char *format, ...)
{
  char text[CONSOLE_BUFFER_SIZE];
  va_list args;
  va_start(args, format);
  safe_vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  console_end_prompt_line();
  int length;
  if (rfc_style && code >= 0) {
    length = printf("%.3d %s", code, text);
  } else {
    length = printf("%s", text);
  }
  prompt_shown = 0;
  return length;
}

void console_prompt_show()
{
  if (prompt_shown == 0 && prompting_on == 1) {
    console_prompt_write(C_READY, "> ");
    fflush(stdout);
    // Set after the write, because console_prompt_write clears the flag itself.
    prompt_shown = 1;
  }
}

void console_prompting_on()
{
  prompting_on = 1;
  console_prompt_show();
}

void console_prompting_off()
{
  prompting_on = 0;
}

void console_prompt_cleared()
{
  // Prints no newline, so the next output begins where the cursor stands.
  prompt_shown = 0;
}

void console_intro_once()
{
  if (intro_pending) {
    console_puts(C_PLAIN, "");
    console_puts(C_PLAIN, "For introductory help, type 'help'.");
    intro_pending = 0;
  }
}

void console_flush()
{
  fflush(stdout);
}

void console_set_style(int on)
{
  rfc_style = on;
  console_puts(C_OK, on ? "Ok. RFC-style set." : "Ok. Standard style set.");
}

int console_rfc_style_get()
{
  return rfc_style;
}

void console_log_init(const char *log_file, int level)
{
  // The callback is passed on when log_file is null; otherwise the log gets no route to the
  // console.
  log_setup(log_file, level, log_file ? nullptr : console_log_callback);
}

void console_log_callback(int level, const char *text)
{
  if (rfc_style) {
    console_printf(C_LOG_BASE + level, "%s", text);
  } else {
    console_printf(C_LOG_BASE + level, "%d: %s", level, text);
  }
}
