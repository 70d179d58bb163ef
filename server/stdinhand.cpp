#include "stdinhand.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "sernet.h"
#include "support.h"

namespace {

void quit_game()
{
  // Placeholder until the packet catalogue is built: every player's
  // connection is to get the shutdown packet first.
  connection_slots_close_all();
  console_puts(C_OK, "Goodbye.");
  console_flush();
  exit(EXIT_SUCCESS);
}

void rfc_style_set()
{
  console_set_style(1);
}

void free_style_set()
{
  console_set_style(0);
}

struct console_command {
  const char *name;
  void (*handler)();
};

// Placeholder until the command executor is built: the few commands that
// run the console itself, by their full names.
const console_command console_commands[] = {
  {"quit", quit_game},
  {"rfcstyle", rfc_style_set},
  {"freestyle", free_style_set},
};

}  // namespace

void command_line_execute(player *, const char *text)
{
  while (isspace(static_cast<unsigned char>(*text))) {
    text++;
  }
  if (*text == '\0' || *text == '#') {
    return;
  }
  while (*text && !isalnum(static_cast<unsigned char>(*text))) {
    text++;
  }
  char word[64];
  size_t length = 0;
  while (isalnum(static_cast<unsigned char>(text[length]))) {
    length++;
  }
  if (length < sizeof(word)) {
    memcpy(word, text, length);
    word[length] = '\0';
    for (const console_command &command : console_commands) {
      if (str_casecmp(word, command.name) == 0) {
        command.handler();
        return;
      }
    }
  }
  console_puts(C_SYNTAX, "Unknown command.  Try 'help'.");
}

// Placeholder until command scripts are built.
bool command_script_run(const char *)
{
  return false;
}
