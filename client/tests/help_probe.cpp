// Boots the help the way the client does, for the tests of the help file's
// faults that end the program or that a process's data path decides:
//   help_probe [BOOTS]
// boots BOOTS times (default 1) and prints "booted %d, %d topics" after
// each. Log lines go to standard error at the verbose level.
#include <cstdio>
#include <cstdlib>

#include "helpdata.h"
#include "log.h"

// The client core asks the windows to close the help dialog; there are none.
void help_dialog_close() {}

int main(int argc, char **argv)
{
  log_setup(nullptr, LOG_VERBOSE, nullptr);
  int boots = argc > 1 ? atoi(argv[1]) : 1;
  for (int i = 0; i < boots; i++) {
    boot_help_texts();
    printf("booted %d, %d topics\n", help_texts_booted, help_topics_count());
  }
  return 0;
}
