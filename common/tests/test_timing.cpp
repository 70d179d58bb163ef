/*
 * Checks timers and sleeps against a separate monotonic clock. Timers are started, stopped, read,
 * renewed and freed in various orders, and their fields are looked at directly where a reading
 * would not show the state. The fixture collects log lines in captured, which shows when misuse is
 * reported and when it is passed over in silence.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <string>
#include <sys/time.h>
#include <vector>

#include "log.h"
#include "test_log_capture.h"
#include "timing.h"

namespace {

// The monotonic clock does not jump when the system time is set, so differences between two
// readings are real durations.
double monotonic_seconds()
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// Sleeps are at least as long as asked; the upper bounds leave room for a
// busy machine.
constexpr double SLACK = 0.5;

class TimingTest : public LogCaptureTest {};

TEST_F(TimingTest, MisuseLogsAndChangesNothing)
{
  timer *t = timer_new_start(TIMER_KIND_WALL, TIMER_USE_ACTIVE);
  // A copy of the start time, taken before the second start, shows whether that start moved it.
  timeval first_start = t->start_wall;
  sleep_usec(20000);
  timer_start(t);
  EXPECT_EQ(t->start_wall.tv_sec, first_start.tv_sec);
  EXPECT_EQ(t->start_wall.tv_usec, first_start.tv_usec);
  EXPECT_EQ(t->state, TIMER_STATE_RUNNING);
  timer_stop(t);
  timer_stop(t);
  EXPECT_EQ(captured, (std::vector<std::string>{
    "1: tried to start already started timer",
    "1: tried to stop already stopped timer",
  }));
  // The first start still counts, so the 20 ms slept before the refused second start are part of
  // the reading.
  EXPECT_GE(timer_read_seconds(t), 0.02);
  timer_free(t);
}

TEST_F(TimingTest, IgnoredTimersReadZeroAndNeverLog)
{
  timer *t = timer_new(TIMER_KIND_WALL, TIMER_USE_IGNORE);
  EXPECT_FALSE(timer_is_active(t));
  EXPECT_FALSE(timer_is_active(nullptr));
  timer_start(t);
  timer_start(t);
  sleep_usec(10000);
  timer_stop(t);
  timer_stop(t);
  // An ignored timer stays at zero in spite of the 10 ms sleep between start and stop.
  EXPECT_EQ(timer_read_seconds(t), 0.0);
  EXPECT_TRUE(captured.empty());
  // Renewing with an active use brings it back.
  t = timer_renew_start(t, TIMER_KIND_WALL, TIMER_USE_ACTIVE);
  EXPECT_TRUE(timer_is_active(t));
  EXPECT_EQ(t->state, TIMER_STATE_RUNNING);
  timer_free(t);
}

TEST_F(TimingTest, WallTimersAccumulateIntervalsAndReadWhileRunning)
{
  timer *t = timer_new(TIMER_KIND_WALL, TIMER_USE_ACTIVE);
  EXPECT_EQ(t->state, TIMER_STATE_STOPPED);
  double outside = 0;
  for (int i = 0; i < 3; i++) {
    double before = monotonic_seconds();
    timer_start(t);
    sleep_usec(150000);
    timer_stop(t);
    outside += monotonic_seconds() - before;
    // The microseconds must stay within one second even when an interval crosses a second
    // boundary, for example from .95 to .10, where the plain difference is negative.
    EXPECT_LT(t->usec, 1000000);
    EXPECT_GE(t->usec, 0);
    sleep_usec(50000);  // not counted
  }
  double total = timer_read_seconds(t);
  // Three runs of 150 ms make 0.45 s; the pauses of 50 ms lie outside both measurements.
  EXPECT_GE(total, 0.45);
  EXPECT_LE(total, outside + 0.01);

  timer_clear_start(t);
  sleep_usec(200000);
  double first = timer_read_seconds(t);
  sleep_usec(200000);
  double second = timer_read_seconds(t);
  EXPECT_EQ(t->state, TIMER_STATE_RUNNING);
  EXPECT_GE(first, 0.2);
  EXPECT_GE(second - first, 0.2);
  EXPECT_LE(second - first, 0.2 + SLACK);
  // This call reads and frees the timer in one go, so no timer_free may follow.
  EXPECT_GE(timer_read_seconds_free(t), second);
}

TEST_F(TimingTest, ProcessorTimersCountWork)
{
  timer *t = timer_new_start(TIMER_KIND_CPU, TIMER_USE_ACTIVE);
  // Volatile keeps the compiler from removing the loop, which has to use up processor time for the
  // reading to rise.
  volatile unsigned long sink = 0;
  while (timer_read_seconds(t) < 0.05) {
    for (int i = 0; i < 100000; i++) {
      sink = sink + i;
    }
  }
  timer_stop(t);
  double worked = timer_read_seconds(t);
  EXPECT_GE(worked, 0.05);
  // A processor timer does not use the microsecond field.
  EXPECT_EQ(t->usec, 0);
  t = timer_renew(t, TIMER_KIND_CPU, TIMER_USE_ACTIVE);
  EXPECT_EQ(timer_read_seconds(t), 0.0);
  timer_free(t);
}

TEST_F(TimingTest, SleepRemainingWaitsOutTheRestOfTheInterval)
{
  struct sleep_case {
    const char *name;
    bool wall;
    bool running;
    bool sleeps_the_rest;  // else the full time
  };
  const sleep_case cases[] = {
    {"running wall timer", true, true, true},
    {"stopped wall timer", true, false, false},
    {"processor timer", false, true, false},
  };
  for (const sleep_case &c : cases) {
    double started = monotonic_seconds();
    timer *t = timer_new_start(c.wall ? TIMER_KIND_WALL : TIMER_KIND_CPU, TIMER_USE_ACTIVE);
    sleep_usec(100000);
    if (!c.running) {
      timer_stop(t);
    }
    double before = monotonic_seconds();
    // The timer is freed inside the call, so each case makes its own.
    timer_sleep_remaining_free(t, 300000);
    double after = monotonic_seconds();
    // The rest ends 300 ms after the start, however long the first sleep took.
    double expected = c.sleeps_the_rest ? 0.3 - (before - started) : 0.3;
    // With 100 ms already run, a running wall timer leaves about 200 ms to sleep. The 5 ms allow
    // for small differences between the clocks.
    EXPECT_GE(after - before, expected - 0.005) << c.name;
    EXPECT_LE(after - before, expected + SLACK) << c.name;
  }
  // Nothing left: no sleep at all.
  timer *t = timer_new_start(TIMER_KIND_WALL, TIMER_USE_ACTIVE);
  sleep_usec(50000);
  double before = monotonic_seconds();
  timer_sleep_remaining(t, 10000);
  EXPECT_LT(monotonic_seconds() - before, 0.01);
  timer_free(t);
}

// An empty handler is enough: without one, the alarm's default action would end the process.
void on_alarm(int)
{
}

TEST_F(TimingTest, SleepsOfASecondOrMoreLastThroughSignals)
{
  struct sigaction action = {};
  action.sa_handler = on_alarm;  // no SA_RESTART: the signal breaks select
  struct sigaction previous;
  sigaction(SIGALRM, &action, &previous);
  itimerval every_100ms = {{0, 100000}, {0, 100000}};
  setitimer(ITIMER_REAL, &every_100ms, nullptr);

  double before = monotonic_seconds();
  sleep_usec(1100000);
  double slept = monotonic_seconds() - before;

  // A zero interval turns the alarm off. This comes before the old handler returns, or a late
  // alarm could meet the default action.
  itimerval off = {};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &previous, nullptr);
  EXPECT_GE(slept, 1.1);
  EXPECT_LE(slept, 1.1 + SLACK);
}

}  // namespace
