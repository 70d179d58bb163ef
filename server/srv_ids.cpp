#include "srv_ids.h"

#include <cstring>

#include "log.h"

uint16_t id_counter = 100;

namespace {

constexpr int ID_COUNT = 65536;

// One bit per id: bit id % 8 of byte id / 8.
unsigned char used_ids[ID_COUNT / 8];

bool id_in_range(int id)
{
  return id >= 0 && id < ID_COUNT;
}

}  // namespace

// Ids come from saved games too: one outside the 16-bit space names nothing
// and must not reach the table.
void id_mark_taken(int id)
{
  if (!id_in_range(id)) {
    log_message(LOG_NORMAL, "Ignoring the id %d: ids lie in 0..65535.", id);
    return;
  }
  used_ids[id / 8] |= static_cast<unsigned char>(1u << (id % 8));
}

void id_mark_free(int id)
{
  if (!id_in_range(id)) {
    log_message(LOG_NORMAL, "Ignoring the id %d: ids lie in 0..65535.", id);
    return;
  }
  used_ids[id / 8] &= static_cast<unsigned char>(~(1u << (id % 8)));
}

int id_is_taken(int id)
{
  if (!id_in_range(id)) {
    return 0;
  }
  return used_ids[id / 8] & (1u << (id % 8));
}

// The id issued is marked taken at once and stays taken until the unit
// that holds it is removed (cities keep theirs for good: a wonder or a
// trade route may still name a destroyed city's id). So after the counter
// wraps past 65535 it skips every id still in use.
int id_next_free()
{
  for (int tries = 0; tries < ID_COUNT; tries++) {
    id_counter++;
    if (id_counter != 0 && !id_is_taken(id_counter)) {
      id_mark_taken(id_counter);
      return id_counter;
    }
  }
  log_message(LOG_FATAL, "No free id left for a new city or unit.");
  fatal_exit();
}

void id_counter_pass_taken()
{
  for (int tries = 0; tries < ID_COUNT; tries++) {
    int taken = id_counter++;
    if (!id_is_taken(taken)) {
      return;
    }
  }
}

void ids_reset()
{
  id_counter = 100;
  memset(used_ids, 0, sizeof(used_ids));
}
