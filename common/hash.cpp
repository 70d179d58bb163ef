/*
 * Implements the changing half of the hash table: creation, insertion, removal and rebuilding,
 * plus the built-in string and int key functions. An insertion first lets the table rebuild, then
 * picks the code for the table's key kind, probes for a slot and fills or replaces it. Removal
 * takes the same path without the rebuild. The counts of live and deleted slots decide when to
 * rebuild, so each change to a slot's state must keep them in step.
 */
#include "hash.h"

#include <bit>
#include <cassert>
#include <cstdlib>

#include "log.h"
#include "mem.h"

namespace {

constexpr unsigned HASH_MIN_BUCKETS = 32;

// Slot counts are powers of two, which turns the remainder into a mask;
// other counts (a caller hashing for its own purposes) divide.
unsigned hash_reduce(uint32_t h, unsigned num_buckets)
{
  // A power of two shares no bits with the number below it. A hash of 107 gives 107 & 31 = 11 for
  // 32 buckets, and 107 % 30 = 17 for 30.
  if ((num_buckets & (num_buckets - 1)) == 0) {
    return h & (num_buckets - 1);
  }
  return h % num_buckets;
}

// Both functions must belong to the same built-in pair; a mixed pair is called through the
// pointers, since inlining either pair would change its meaning.
int hash_key_kind_of(hash_key_fn key_hash, hash_compare_fn key_compare)
{
  if (key_hash == hash_string_key && key_compare == hash_string_compare) {
    return HASH_KEYS_STRING;
  }
  if (key_hash == hash_int_key && key_compare == hash_int_compare) {
    return HASH_KEYS_INT;
  }
  return HASH_KEYS_CALLER;
}

// The empty object handed to body carries only a type, from which the caller's lambda selects the
// matching hash_ops. The switch thus runs once per operation, not once per slot probed.
template <typename F>
[[gnu::always_inline]] inline auto hash_with_keys(const hash_map *h, F &&body)
{
  switch (h->key_kind) {
  case HASH_KEYS_STRING:
    return body(hash_string_keys{});
  case HASH_KEYS_INT:
    return body(hash_int_keys{});
  default:
    return body(hash_caller_keys{});
  }
}

// max(32, 2^(bits(n) + 1)), in a width that cannot wrap.
unsigned hash_slots_for(uint64_t n)
{
  unsigned shift = static_cast<unsigned>(std::bit_width(n)) + 1;
  // Shifting a 32-bit value by 32 is undefined; n reaches this from 2^30 on, which takes 31 bits
  // to write.
  if (shift >= 32) {
    mem_exhausted("calloc", static_cast<unsigned long>(-1), __LINE__, __FILE__);
  }
  unsigned slots = 1u << shift;
  return slots < HASH_MIN_BUCKETS ? HASH_MIN_BUCKETS : slots;
}

// A free slot is all zero bytes.
void hash_map_init(hash_map *h, hash_key_fn key_hash, hash_compare_fn key_compare,
                   unsigned num_buckets)
{
  h->buckets = static_cast<hash_slot *>(QEL_CALLOC(num_buckets, sizeof(hash_slot)));
  h->key_hash = key_hash;
  h->key_compare = key_compare;
  h->num_buckets = num_buckets;
  h->num_entries = 0;
  h->num_deleted = 0;
  h->frozen = 0;
  h->key_kind = hash_key_kind_of(key_hash, key_compare);
}

// Reinserts the live entries into a fresh slot array, because a home slot depends on the slot
// count. Deleted marks are left behind, so num_deleted restarts at 0.
void hash_map_rebuild(hash_map *h, unsigned new_nbuckets)
{
  assert(new_nbuckets >= h->num_entries);
  hash_map rebuilt;
  hash_map_init(&rebuilt, h->key_hash, h->key_compare, new_nbuckets);
  // Makes the nested hash_map_add_new calls skip the growth check while entries are copied.
  rebuilt.frozen = 1;
  for (unsigned i = 0; i < h->num_buckets; i++) {
    const hash_slot *slot = &h->buckets[i];
    if (slot->used == HASH_SLOT_USED) {
      int ret = hash_map_add_new(&rebuilt, slot->key, slot->data);
      assert(ret);
      (void)ret;
    }
  }
  rebuilt.frozen = 0;
  // Only the slot array is replaced; the hash_map keeps its address, so callers' handles stay good
  // while pointers to slots do not.
  free(h->buckets);
  *h = rebuilt;
}

void hash_map_maybe_grow(hash_map *h)
{
  if (h->frozen) {
    return;
  }
  unsigned limit = static_cast<unsigned>(0.75 * h->num_buckets);
  // Deleted slots count too, because probes must walk past them. In 32 slots the limit is 24: 24
  // live entries give hash_slots_for(48) = 128 slots, but 4 live and 20 deleted give
  // hash_slots_for(8) = 32, which just clears the marks.
  if (h->num_entries + h->num_deleted >= limit) {
    hash_map_rebuild(h, hash_slots_for(2 * static_cast<uint64_t>(h->num_entries)));
  }
}

// Makes a free or deleted slot hold the entry.
void hash_slot_fill(hash_map *h, hash_probe_result found, const void *key, void *data)
{
  hash_slot *slot = found.slot;
  if (slot->used == HASH_SLOT_DELETED) {
    assert(h->num_deleted>0);
    h->num_deleted--;
  }
  slot->used = HASH_SLOT_USED;
  slot->key = key;
  slot->data = data;
  slot->hash_val = found.home;
  h->num_entries++;
}

// The changing operations, one leaf function per key kind, so that each
// is a single short call.
template <typename Keys>
struct hash_ops {
  [[gnu::noinline]] static void *put(hash_map *h, const void *key, void *data)
  {
    hash_probe_result found = hash_probe<Keys>(h, key);
    if (found.slot->used == HASH_SLOT_USED) {
      void *old = found.slot->data;
      // The key pointer must follow the data: the old key may sit inside the old record and vanish
      // with it.
      found.slot->key = key;
      found.slot->data = data;
      found.slot->hash_val = found.home;
      return old;
    }
    hash_slot_fill(h, found, key, data);
    return nullptr;
  }

  [[gnu::noinline]] static int add_new(hash_map *h, const void *key, void *data)
  {
    hash_probe_result found = hash_probe<Keys>(h, key);
    if (found.slot->used == HASH_SLOT_USED) {
      return 0;
    }
    hash_slot_fill(h, found, key, data);
    return 1;
  }

  [[gnu::noinline]] static void *take(hash_map *h, const void *key)
  {
    hash_slot *slot = hash_probe<Keys>(h, key).slot;
    if (slot->used != HASH_SLOT_USED) {
      return nullptr;
    }
    void *data = slot->data;
    slot->key = nullptr;
    slot->data = nullptr;
    slot->hash_val = 0;
    // Marking the slot free would cut off entries stored beyond it. Int keys 1 and 33 both have
    // home 11 in 32 slots, so 33 may sit in slot 12 and is found only if the walk continues past
    // slot 11.
    slot->used = HASH_SLOT_DELETED;
    h->num_deleted++;
    assert(h->num_entries>0);
    h->num_entries--;
    return data;
  }
};

}  // namespace

void hash_probe_bad_slot(int used)
{
  log_message(LOG_FATAL, "Bad value %d in switch(bucket->used)", used);
  fatal_exit();
}

void hash_probe_full()
{
  log_message(LOG_FATAL, "Full hash table -- and somehow did not resize!!");
  fatal_exit();
}

const hash_slot *hash_caller_find(const hash_map *h, const void *key)
{
  return hash_probe<hash_caller_keys>(h, key).slot;
}

hash_map *hash_map_create(hash_key_fn key_hash, hash_compare_fn key_compare)
{
  return hash_map_create_for(key_hash, key_compare, 0);
}

hash_map *hash_map_create_for(hash_key_fn key_hash, hash_compare_fn key_compare,
                              unsigned expected_entries)
{
  auto *h = static_cast<hash_map *>(QEL_MALLOC(sizeof(hash_map)));
  hash_map_init(h, key_hash, key_compare, hash_slots_for(expected_entries));
  return h;
}

void hash_map_destroy(hash_map *h)
{
  free(h->buckets);
  free(h);
}

void *hash_map_put(hash_map *h, const void *key, void *data)
{
  // Has to precede the probe, since a rebuild frees the array the found slot would point into. It
  // may rebuild even when the key turns out to be present.
  hash_map_maybe_grow(h);
  return hash_with_keys(h, [=](auto keys) {
    return hash_ops<decltype(keys)>::put(h, key, data);
  });
}

int hash_map_add_new(hash_map *h, const void *key, void *data)
{
  hash_map_maybe_grow(h);
  return hash_with_keys(h, [=](auto keys) {
    return hash_ops<decltype(keys)>::add_new(h, key, data);
  });
}

void *hash_map_take(hash_map *h, const void *key)
{
  return hash_with_keys(h, [=](auto keys) { return hash_ops<decltype(keys)>::take(h, key); });
}

unsigned hash_map_entry_count(const hash_map *h)
{
  return h->num_entries;
}

unsigned hash_map_slot_count(const hash_map *h)
{
  return h->num_buckets;
}

unsigned hash_map_deleted_count(const hash_map *h)
{
  return h->num_deleted;
}

unsigned hash_string_key(const void *key, unsigned num_buckets)
{
  return hash_reduce(hash_string_value(static_cast<const char *>(key)), num_buckets);
}

int hash_string_compare(const void *first, const void *second)
{
  return strcmp(static_cast<const char *>(first), static_cast<const char *>(second));
}

unsigned hash_int_key(const void *key, unsigned num_buckets)
{
  return hash_reduce(hash_int_value(static_cast<const int *>(key)), num_buckets);
}

int hash_int_compare(const void *first, const void *second)
{
  int a = *static_cast<const int *>(first);
  int b = *static_cast<const int *>(second);
  // Compared rather than subtracted, as a difference such as INT_MIN - 1 overflows.
  return a < b ? -1 : (a > b ? 1 : 0);
}
