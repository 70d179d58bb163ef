// What the timed benchmarks share: the best wall time of a few runs, a
// shell command timed the same way, file sizes and the process's memory
// figures from /proc.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

constexpr int BENCH_RUNS = 3;

inline double seconds_since(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename F> double best_of(F step, int runs = BENCH_RUNS)
{
  double best = 1e9;
  for (int i = 0; i < runs; i++) {
    auto start = std::chrono::steady_clock::now();
    step();
    double t = seconds_since(start);
    if (t < best) {
      best = t;
    }
  }
  return best;
}

inline double time_shell(const std::string &command)
{
  return best_of([&] {
    if (system(command.c_str()) != 0) {
      fprintf(stderr, "failed: %s\n", command.c_str());
      exit(1);
    }
  });
}

inline long file_size(const std::string &path)
{
  FILE *fp = fopen(path.c_str(), "rb");
  if (!fp) {
    return -1;
  }
  fseek(fp, 0, SEEK_END);
  long size = ftell(fp);
  fclose(fp);
  return size;
}

// A new folder for a run's files; the run ends when none can be made.
inline std::string bench_dir_make()
{
  char dir_template[] = "/tmp/qelbench.XXXXXX";
  if (!mkdtemp(dir_template)) {
    fprintf(stderr, "no temporary folder\n");
    exit(1);
  }
  return dir_template;
}

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"), -1 when absent.
inline long status_kb(const char *field)
{
  FILE *fp = fopen("/proc/self/status", "r");
  char line[256];
  long value = -1;
  size_t len = strlen(field);
  while (fp && fgets(line, sizeof(line), fp)) {
    if (strncmp(line, field, len) == 0) {
      value = atol(line + len);
    }
  }
  if (fp) {
    fclose(fp);
  }
  return value;
}
