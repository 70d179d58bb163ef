/*
 * Keeps two hash tables, one for cities and one for units, that map an id to its record. Adding
 * stores the address of the record's own id field as the key, so a record must be dropped before
 * it is freed, and its id must not change while it is indexed. Adding and dropping create the
 * tables on demand, whereas lookups just answer null when there are none. Collisions and
 * mismatches are logged and the change still stands.
 */
#include "idex.h"

#include "city.h"
#include "hash.h"
#include "log.h"
#include "unit.h"
#include "unittype.h"

namespace {

hash_map *city_index;
hash_map *unit_index;

const char *unit_type_name_of(const unit *punit)
{
  // Only for the log line: a record with a broken type still gets one.
  if (punit->type < 0 || punit->type >= U_LAST) {
    return "?";
  }
  return unit_type_at(punit->type)->name;
}

// The indexes exist from the first game_set_defaults on; anything that
// comes earlier gets empty ones rather than a crash.
void id_index_ensure()
{
  // Testing one table is enough, because id_index_reset creates both together.
  if (!city_index) {
    id_index_reset();
  }
}

}  // namespace

// Forgets all entries without touching the records, so those still in use have to be added again.
void id_index_reset()
{
  if (city_index) {
    hash_map_destroy(city_index);
  }
  if (unit_index) {
    hash_map_destroy(unit_index);
  }
  city_index = hash_map_create(hash_int_key, hash_int_compare);
  unit_index = hash_map_create(hash_int_key, hash_int_compare);
}

void id_index_add_city(city *pcity)
{
  id_index_ensure();
  auto *old = static_cast<city *>(hash_map_put(city_index, &pcity->id, pcity));
  // Adding the same record twice is silent. A different record with the same id is displaced, and
  // lookups find the new one from then on.
  if (old && old != pcity) {
    log_message(LOG_NORMAL, "IDEX: city collision: new %d %p %s, old %d %p %s",
                pcity->id, static_cast<void *>(pcity), pcity->name, old->id,
                static_cast<void *>(old), old->name);
  }
}

void id_index_add_unit(unit *punit)
{
  id_index_ensure();
  auto *old = static_cast<unit *>(hash_map_put(unit_index, &punit->id, punit));
  if (old && old != punit) {
    log_message(LOG_NORMAL, "IDEX: unit collision: new %d %p %s, old %d %p %s",
                punit->id, static_cast<void *>(punit), unit_type_name_of(punit),
                old->id, static_cast<void *>(old), unit_type_name_of(old));
  }
}

// Removal goes by id, not by address. If cities A and B share id 7 and B was added last, dropping
// A takes out B's entry and logs a mismatch.
void id_index_drop_city(city *pcity)
{
  id_index_ensure();
  auto *old = static_cast<city *>(hash_map_take(city_index, &pcity->id));
  if (!old) {
    log_message(LOG_NORMAL, "IDEX: city unreg missing: %d %p %s", pcity->id,
                static_cast<void *>(pcity), pcity->name);
  } else if (old != pcity) {
    log_message(LOG_NORMAL, "IDEX: city unreg mismatch: unreg %d %p %s, old %d %p %s",
                pcity->id, static_cast<void *>(pcity), pcity->name, old->id,
                static_cast<void *>(old), old->name);
  }
}

void id_index_drop_unit(unit *punit)
{
  id_index_ensure();
  auto *old = static_cast<unit *>(hash_map_take(unit_index, &punit->id));
  if (!old) {
    log_message(LOG_NORMAL, "IDEX: unit unreg missing: %d %p %s", punit->id,
                static_cast<void *>(punit), unit_type_name_of(punit));
  } else if (old != punit) {
    log_message(LOG_NORMAL, "IDEX: unit unreg mismatch: unreg %d %p %s, old %d %p %s",
                punit->id, static_cast<void *>(punit), unit_type_name_of(punit),
                old->id, static_cast<void *>(old), unit_type_name_of(old));
  }
}

city *id_index_city(int id)
{
  if (!city_index) {
    return nullptr;
  }
  // The address of the local id serves as key only during the probe; a lookup stores nothing.
  return static_cast<city *>(hash_map_get(city_index, &id));
}

unit *id_index_unit(int id)
{
  if (!unit_index) {
    return nullptr;
  }
  return static_cast<unit *>(hash_map_get(unit_index, &id));
}
