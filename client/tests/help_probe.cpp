// Boots the help the way the client does, for the tests of the help file's
// faults that end the program or that a process's data path decides:
//   help_probe [BOOTS [remove]]
// boots BOOTS times (default 1) and prints "booted %d, %d topics" after
// each; with "remove", the help file found is deleted after the first
// boot, so that the next ones fail. Log lines go to standard error at the
// verbose level.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "helpdata.h"
#include "log.h"
#include "shared.h"

// The client core asks the windows to close the help dialog; there are none.
void help_dialog_close() {}

int main(int argc, char **argv)
{
  log_setup(nullptr, LOG_VERBOSE, nullptr);
  int boots = argc > 1 ? atoi(argv[1]) : 1;
  bool remove_file = argc > 2 && strcmp(argv[2], "remove") == 0;
  for (int i = 0; i < boots; i++) {
    boot_help_texts();
    printf("booted %d, %d topics\n", help_texts_booted, help_topics_count());
    const char *found = remove_file && i == 0 ? find_data_file("helpdata.txt") : nullptr;
    if (found) {
      unlink(found);
    }
  }
  return 0;
}
