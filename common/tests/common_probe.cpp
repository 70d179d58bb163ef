// A small program over the foundation's process-wide state (the data path,
// home folder and login name are looked up once per process) and over the
// real fatal ends with their exit status, for the tests to run as a child:
//   common_probe path NAME...   the joined data path, then each name's result
//   common_probe home | login
//   common_probe required NAME
//   common_probe read FILE | strict FILE   the entries of a section file
// Log lines go to standard error at the verbose level.
#include <cstdio>
#include <cstring>
#include <string>

#include "log.h"
#include "registry.h"
#include "sectionfile_dump.h"
#include "shared.h"

namespace {

int probe_path(int argc, char **argv)
{
  printf("path: \"%s\"\n", find_data_file(nullptr));
  for (int i = 2; i < argc; i++) {
    const char *found = find_data_file(argv[i]);
    printf("%s: %s\n", argv[i], found ? found : "(none)");
  }
  return 0;
}

int probe_read(const char *filename, bool strict)
{
  sectionfile sf;
  int ok = strict ? sectionfile_read_strict(&sf, filename)
                  : sectionfile_read_lenient(&sf, filename);
  if (!ok) {
    return 2;
  }
  fputs(sectionfile_dump(&sf).c_str(), stdout);
  sectionfile_release(&sf);
  return 0;
}

}  // namespace

int main(int argc, char **argv)
{
  log_setup(nullptr, LOG_VERBOSE, nullptr);
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "path") {
    return probe_path(argc, argv);
  }
  if (mode == "home") {
    const char *home = home_directory();
    printf("home: %s\n", home ? home : "(null)");
    return 0;
  }
  if (mode == "login") {
    printf("login: %s\n", login_name());
    return 0;
  }
  if (mode == "required" && argc > 2) {
    printf("%s\n", find_data_file_required(argv[2]));
    return 0;
  }
  if ((mode == "read" || mode == "strict") && argc > 2) {
    return probe_read(argv[2], mode == "strict");
  }
  fprintf(stderr, "usage: %s path|home|login|required|read|strict ...\n", argv[0]);
  return 3;
}
