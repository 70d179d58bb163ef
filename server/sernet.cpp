#include "sernet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "shared.h"

// Placeholder until the connection slots are built.
void connection_slots_reset()
{
}

// Placeholder until the listening socket is built.
void listen_socket_open()
{
}

// Placeholder until the select loop is built: reads one console line and
// understands only "quit".
int wait_for_input()
{
  console_intro_once();
  console_prompting_on();
  char line[512];
  if (!fgets(line, sizeof(line), stdin)) {
    exit(EXIT_SUCCESS);
  }
  console_prompt_cleared();
  console_prompting_off();
  trim_trailing_spaces(line);
  if (strcmp(line, "quit") == 0) {
    console_puts(C_OK, "Goodbye.");
    exit(EXIT_SUCCESS);
  }
  if (line[0] != '\0') {
    console_printf(C_SYNTAX, "Unknown command '%s'.", line);
  }
  return 1;
}
