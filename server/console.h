// The operator console: numbered output lines (RFC style "%.3d %s" or plain
// text), the "> " prompt, and the server log routed here when there is no
// log file.
#pragma once

#include "log.h"

enum console_code {
  C_PLAIN = 0,
  C_GREETING = 1,
  C_LOG_BASE = 10,
  C_OK = 100,
  C_CONNECTION = 102,
  C_FAIL = 200,
  C_METAERROR = 201,
  C_SYNTAX = 300,
  C_BOUNCE = 301,
  C_GENFAIL = 400,
  C_WARNING = 500,
  C_READY = 999,
};

void console_puts(int code, const char *text);
void console_printf(int code, const char *format, ...) QEL_PRINTF(2, 3);
int console_prompt_write(int code, const char *format, ...) QEL_PRINTF(2, 3);
void console_prompt_show();
void console_prompting_on();
void console_prompting_off();
void console_prompt_cleared();
void console_intro_once();
void console_flush();
void console_set_style(int on);
int console_rfc_style_get();
void console_log_init(const char *log_file, int level);
void console_log_callback(int level, const char *text);
