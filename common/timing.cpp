/*
 * Measures CPU or wall time in timers that add up several runs, and sleeps for a fixed time or for
 * what is left of one. A timer keeps the clock reading of its last start and a running total; a
 * stop adds the difference to the total. When a clock fails, the timer is switched to ignored and
 * stays so until timer_renew sets its use again. Wall readings go through a replaceable function,
 * while sleeps are timed by the monotonic clock.
 */
#include "timing.h"

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <sys/select.h>

#include "log.h"
#include "mem.h"

namespace {

constexpr long USEC_PER_SEC = 1000000;

// Each clock's failure is reported once per process.
bool cpu_failure_reported = false;
bool wall_failure_reported = false;

int wall_clock_system(timeval *now)
{
  return gettimeofday(now, nullptr);
}

timer_wall_clock_fn wall_clock = wall_clock_system;

// Once ignored, the timer no longer starts or stops and reads as 0.0, even if it had collected
// time before.
void timer_clock_failed(timer *t)
{
  if (t->type == TIMER_KIND_CPU) {
    if (!cpu_failure_reported) {
      log_message(LOG_NORMAL, "clock() returned -1, ignoring timer");
      cpu_failure_reported = true;
    }
  } else if (!wall_failure_reported) {
    log_message(LOG_NORMAL, "gettimeofday() returned -1, ignoring timer");
    wall_failure_reported = true;
  }
  t->use = TIMER_USE_IGNORE;
}

// Reads the timer's clock into *cpu or *wall; false (and the timer ignored)
// when the clock fails.
bool timer_read_clock(timer *t, clock_t *cpu, timeval *wall)
{
  bool ok;
  if (t->type == TIMER_KIND_CPU) {
    *cpu = clock();
    ok = *cpu != static_cast<clock_t>(-1);
  } else {
    ok = wall_clock(wall) != -1;
  }
  if (!ok) {
    timer_clock_failed(t);
  }
  return ok;
}

// Whether a start or stop (into state `to`) goes ahead: an ignored timer
// does nothing, and one already there is a misuse that is logged.
bool timer_may_switch(const timer *t, int to, const char *misuse)
{
  assert(t);
  if (t->use == TIMER_USE_IGNORE) {
    return false;
  }
  if (t->state == to) {
    log_message(LOG_NORMAL, "%s", misuse);
    return false;
  }
  return true;
}

// Setting the system time does not move this clock, and a replaced wall_clock does not affect it
// either, so sleep deadlines hold in both cases.
long monotonic_usec()
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * USEC_PER_SEC + now.tv_nsec / 1000;
}

}  // namespace

timer *timer_new(int type, int use)
{
  return timer_renew(nullptr, type, use);
}

timer *timer_new_start(int type, int use)
{
  return timer_renew_start(nullptr, type, use);
}

// Reuses a given timer or allocates one for null. The old total is dropped, and a timer ignored
// after a clock failure works again with the new use.
timer *timer_renew(timer *t, int type, int use)
{
  if (!t) {
    t = static_cast<timer *>(QEL_MALLOC(sizeof(timer)));
  }
  t->type = type;
  t->use = use;
  t->start_cpu = 0;
  t->start_wall = {};
  timer_clear(t);
  return t;
}

timer *timer_renew_start(timer *t, int type, int use)
{
  t = timer_renew(t, type, use);
  timer_start(t);
  return t;
}

void timer_free(timer *t)
{
  assert(t);
  free(t);
}

int timer_is_active(const timer *t)
{
  return t && t->use == TIMER_USE_ACTIVE;
}

// Also stops a running timer, discarding the time since its start. That is why timer_clear_start
// can restart one without the "already started" message.
void timer_clear(timer *t)
{
  assert(t);
  t->state = TIMER_STATE_STOPPED;
  t->sec = 0.0;
  t->usec = 0;
}

void timer_clear_start(timer *t)
{
  timer_clear(t);
  timer_start(t);
}

void timer_start(timer *t)
{
  if (!timer_may_switch(t, TIMER_STATE_RUNNING, "tried to start already started timer")) {
    return;
  }
  // After a failed reading the state stays as it was, so no run begins from an unset start time.
  if (timer_read_clock(t, &t->start_cpu, &t->start_wall)) {
    t->state = TIMER_STATE_RUNNING;
  }
}

void timer_stop(timer *t)
{
  if (!timer_may_switch(t, TIMER_STATE_STOPPED, "tried to stop already stopped timer")) {
    return;
  }
  clock_t now_cpu;
  timeval now_wall;
  if (!timer_read_clock(t, &now_cpu, &now_wall)) {
    return;
  }
  if (t->type == TIMER_KIND_CPU) {
    t->sec += static_cast<double>(now_cpu - t->start_cpu) / CLOCKS_PER_SEC;
    t->start_cpu = now_cpu;
  } else {
    // With an empty total, a run from 1.9 s to 3.2 s gives -700000 usec and 2 sec, which the
    // borrow turns into 1 sec and 300000 usec. One borrow is enough, as the stored usec is never
    // negative and the difference is above minus one second.
    t->usec += now_wall.tv_usec - t->start_wall.tv_usec;
    t->sec += static_cast<double>(now_wall.tv_sec - t->start_wall.tv_sec);
    if (t->usec < 0) {
      t->sec -= 1.0;
      t->usec += USEC_PER_SEC;
    } else if (t->usec >= USEC_PER_SEC) {
      t->sec += static_cast<double>(t->usec / USEC_PER_SEC);
      t->usec %= USEC_PER_SEC;
    }
    // Moving the start up to now lets timer_read_seconds carry on the same run without counting
    // this stretch twice.
    t->start_wall = now_wall;
  }
  t->state = TIMER_STATE_STOPPED;
}

double timer_read_seconds(timer *t)
{
  assert(t);
  if (t->use == TIMER_USE_IGNORE) {
    return 0.0;
  }
  // The stop adds the time so far to the total; setting the state back continues the run from the
  // moved start, with no second clock reading.
  if (t->state == TIMER_STATE_RUNNING) {
    timer_stop(t);
    // The stop itself can meet a clock failure and turn the timer to ignored.
    if (t->use == TIMER_USE_IGNORE) {
      return 0.0;
    }
    t->state = TIMER_STATE_RUNNING;
  }
  return t->sec + static_cast<double>(t->usec) / USEC_PER_SEC;
}

double timer_read_seconds_free(timer *t)
{
  double seconds = timer_read_seconds(t);
  timer_free(t);
  return seconds;
}

void timer_sleep_remaining(timer *t, long usec)
{
  assert(t);
  timeval now;
  // Elapsed time is known only for an active, running wall timer with a working clock; in other
  // cases the full usec is slept. With 500000 asked and 120000 elapsed it sleeps 380000, and not
  // at all once the time is used up. The timer keeps running.
  if (wall_clock(&now) != -1 && t->type == TIMER_KIND_WALL
      && t->use == TIMER_USE_ACTIVE && t->state == TIMER_STATE_RUNNING) {
    long elapsed = (now.tv_sec - t->start_wall.tv_sec) * USEC_PER_SEC
                   + (now.tv_usec - t->start_wall.tv_usec);
    long remaining = usec - elapsed;
    if (remaining > 0) {
      sleep_usec(remaining);
    }
    return;
  }
  sleep_usec(usec);
}

void timer_sleep_remaining_free(timer *t, long usec)
{
  timer_sleep_remaining(t, usec);
  timer_free(t);
}

void sleep_usec(long usec)
{
  if (usec <= 0) {
    return;
  }
  // select refuses a microsecond part of a second or more, and a signal
  // cuts it short: wait in pieces until the deadline has passed.
  const long deadline = monotonic_usec() + usec;
  for (long remaining = usec; remaining > 0; remaining = deadline - monotonic_usec()) {
    timeval timeout;
    timeout.tv_sec = remaining / USEC_PER_SEC;
    timeout.tv_usec = remaining % USEC_PER_SEC;
    // After a signal the loop waits again for what is left until the deadline; on another error it
    // gives up, as retrying could spin without sleeping.
    if (select(0, nullptr, nullptr, nullptr, &timeout) == -1 && errno != EINTR) {
      return;
    }
  }
}

// Null brings back the system clock. Start times already stored come from the previous clock, so
// switch before starting a timer.
void timer_wall_clock_set(timer_wall_clock_fn clock)
{
  wall_clock = clock ? clock : wall_clock_system;
}
