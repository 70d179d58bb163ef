// TEMPORARY stand-ins; removed before landing.
#include "pending_others.h"

#include <cassert>

#include "city.h"

int discount_benefit(int value, int delay)
{
  assert(delay >= 0);
  long long v = value < 0 ? -(long long)value : value;
  int sign = value < 0 ? -1 : 1;
  long long d = delay;
  while (d > 0 && v != 0) {
    long long k = 1;
    while (d > 11 && v < (1LL << 28) && k < (1LL << 27)) {
      // Twelve turns go at once, 3/5 being close to (23/24)^12: a value of 100 with delay 12
      // becomes 300 over 5, then 60.
      v *= 3; k *= 5; d -= 12;
    }
    while (v < (1LL << 25) && d > 0 && k < (1LL << 25)) {
      v *= 23; k *= 24; d -= 1;
    }
    if (k > 1) v = (v + k / 2) / k;
  }
  return (int)(sign * v);
}

// The 0 means no boat to callers, and x and y stay unwritten.
int boat_nearest_free(player *, int *, int *, int) { return 0; }
void city_settler_wants(player *, city *) {}
