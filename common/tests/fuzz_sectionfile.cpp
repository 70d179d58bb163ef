// Fuzz driver of the section-file reader: any bytes, plain or gzip, are read
// as a file. Fatal ends are expected outcomes: the hook throws and the
// reader releases what it had built on the way out, which LeakSanitizer
// checks. A file that reads is written back and read again; that must give
// the same contents, or the driver aborts.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "log.h"
#include "registry.h"
#include "sectionfile_dump.h"

namespace {

struct fuzz_fatal {};

// The files read and written live beside the data path, not on it, so that
// no input can include what an earlier one left behind.
const char *const work_dir = "fuzz_sectionfile-work";
const std::string data_dir = std::string(work_dir) + "/data";
const std::string input_path = std::string(work_dir) + "/input";
const std::string output_path = std::string(work_dir) + "/output";

[[noreturn]] void fuzz_fatal_hook()
{
  throw fuzz_fatal();
}

void fuzz_discard_log(int, const char *)
{
}

void write_file(const std::string &path, const void *data, size_t size)
{
  FILE *fp = fopen(path.c_str(), "wb");
  if (!fp) {
    abort();
  }
  if (size > 0 && fwrite(data, 1, size, fp) != size) {
    abort();
  }
  fclose(fp);
}

void write_data_file(const std::string &name, const std::string &text)
{
  write_file(data_dir + "/" + name, text.data(), text.size());
}

// Files the inputs may include through the data path: a plain one, one
// that includes itself, and a chain deeper than includes may nest.
void make_include_files()
{
  mkdir(work_dir, 0700);
  mkdir(data_dir.c_str(), 0700);
  write_data_file("inc", "[inc]\nq=1\nt={\"a\"\n1\n}\n");
  write_data_file("loop", "*include \"loop\"\n");
  for (int i = 0; i < 20; i++) {
    write_data_file("d" + std::to_string(i), "*include \"d" + std::to_string(i + 1) + "\"\n");
  }
}

// Names with white space, '=' or a comment character come only from table
// headers and have no form outside a table, so such files may not
// read back the same.
bool names_writable(sectionfile *sf)
{
  for (sectionfile_section *section :
       genlist_items<sectionfile_section>(&sf->sections)) {
    for (sectionfile_entry *entry : sectionfile_entries(sf, section)) {
      for (const char *c = entry->name; *c; c++) {
        if (isspace(static_cast<unsigned char>(*c)) || *c == '=' || *c == '#'
            || *c == ';') {
          return false;
        }
      }
    }
  }
  return true;
}

void check_lookups(sectionfile *sf)
{
  for (sectionfile_section *section :
       genlist_items<sectionfile_section>(&sf->sections)) {
    for (sectionfile_entry *entry : sectionfile_entries(sf, section)) {
      std::string key = std::string(section->name) + "." + entry->name;
      if (key.size() > 2 && key.compare(key.size() - 2, 2, ",0") == 0) {
        continue;  // names element 0 of another entry
      }
      if (!sectionfile_entry_at(sf, key.c_str())) {
        abort();
      }
    }
  }
  sectionfile_report_unused(sf, "fuzz");
}

void check_round_trip(sectionfile *sf, int level)
{
  std::string before = sectionfile_dump(sf);
  if (!sectionfile_write(sf, output_path.c_str(), level)) {
    abort();
  }
  sectionfile copy;
  try {
    if (!sectionfile_read_lenient(&copy, output_path.c_str())) {
      abort();
    }
  } catch (const fuzz_fatal &) {
    abort();  // what the writer wrote must read
  }
  bool same = sectionfile_dump(&copy) == before;
  sectionfile_release(&copy);
  if (!same) {
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  make_include_files();
  setenv("MAROVAN_PATH", data_dir.c_str(), 1);
  log_setup(nullptr, LOG_VERBOSE, fuzz_discard_log);
  fatal_hook_set(fuzz_fatal_hook);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  write_file(input_path, data, size);
  sectionfile sf;
  bool strict = size % 2 == 1;
  try {
    int ok = strict ? sectionfile_read_strict(&sf, input_path.c_str())
                    : sectionfile_read_lenient(&sf, input_path.c_str());
    if (!ok) {
      abort();  // the file is there
    }
  } catch (const fuzz_fatal &) {
    return 0;
  }
  check_lookups(&sf);
  if (names_writable(&sf)) {
    check_round_trip(&sf, size % 3 == 0 ? 1 : 0);
  }
  sectionfile_release(&sf);
  return 0;
}
