// Accumulating stopwatches of processor or wall-clock time. A timer can be
// started and stopped repeatedly, read while running, cleared, and switched
// off altogether: an ignored timer does nothing and reads 0, which is also
// what becomes of a timer whose clock fails.
#pragma once

#include <ctime>
#include <sys/time.h>

enum timer_kind {
  TIMER_KIND_CPU = 0,   // processor time, through clock()
  TIMER_KIND_WALL = 1,  // wall-clock time, through gettimeofday()
};

enum timer_use {
  TIMER_USE_ACTIVE = 0,
  TIMER_USE_IGNORE = 1,
};

enum timer_state {
  TIMER_STATE_RUNNING = 0,
  TIMER_STATE_STOPPED = 1,
};

struct timer {
  int type;   // a timer_kind
  int use;    // a timer_use
  int state;  // a timer_state
  double sec;
  long usec;  // 0 .. 999999 for wall timers, 0 for processor timers
  clock_t start_cpu;
  timeval start_wall;
};

timer *timer_new(int type, int use);
timer *timer_new_start(int type, int use);
// Reuses the timer, or allocates one for null; then clears it.
timer *timer_renew(timer *t, int type, int use);
timer *timer_renew_start(timer *t, int type, int use);
void timer_free(timer *t);
int timer_is_active(const timer *t);

void timer_clear(timer *t);
void timer_clear_start(timer *t);
void timer_start(timer *t);
void timer_stop(timer *t);
// A running timer's current interval is included, and it keeps running.
double timer_read_seconds(timer *t);
double timer_read_seconds_free(timer *t);

// Sleeps for usec less the wall time since the timer's start; the full
// time unless the timer is an active, running wall timer.
void timer_sleep_remaining(timer *t, long usec);
void timer_sleep_remaining_free(timer *t, long usec);

// Wall timers read this clock (gettimeofday's contract); tests drive
// pacing through a clock of their own, and null puts the system's back.
using timer_wall_clock_fn = int (*)(timeval *now);
void timer_wall_clock_set(timer_wall_clock_fn clock);

// Waits that long, however the time is split or interrupted by signals.
void sleep_usec(long usec);
