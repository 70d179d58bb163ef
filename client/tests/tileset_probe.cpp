// Reads a tile set the way the client does, over the tests' graphics
// layer, for the tests of the faults that end the program:
//   tileset_probe [NAME]
// prints the number of tags filed once everything has loaded. Log lines go
// to standard error at the verbose level.
#include <cstdio>

#include "hash.h"
#include "log.h"
#include "tilespec.h"

int main(int argc, char **argv)
{
  log_setup(nullptr, LOG_VERBOSE, nullptr);
  tileset_read_main_file(argc > 1 ? argv[1] : nullptr);
  tileset_load_all();
  printf("%u tags\n", hash_map_entry_count(sprite_hash));
  tileset_free_all();
  return 0;
}
