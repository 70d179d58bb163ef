/*
 * Checks a hash table with open addressing: an entry goes to its home slot or to the next one
 * available after it, wrapping at the end. Removed entries leave a deleted mark that keeps later
 * entries reachable, and a put rebuilds the table once live and marked slots reach three quarters.
 * The table stores the callers' key and data pointers, so the tests keep both alive while it is in
 * use. Some tests look into the slots directly, and one compares a long random run with
 * std::unordered_map.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "hash.h"
#include "log.h"

namespace {

// Slot index of a key, or -1.
int slot_of(const hash_map *h, const void *key)
{
  for (unsigned i = 0; i < h->num_buckets; i++) {
    // The stored pointer is compared, not the text or number behind it, so two equal keys at
    // different addresses can be told apart.
    if (h->buckets[i].used == HASH_SLOT_USED && h->buckets[i].key == key) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

TEST(HashKeys, StringAndIntHomes)
{
  EXPECT_EQ(hash_string_key("", 32), 0u);
  // Each step is h = 5 * h + character * coefficient. For "a" that is 97 * 113 = 10961, which is
  // 17 mod 32; for "ab" it is 5 * 10961 + 98 * 59 = 60587, which is 11.
  EXPECT_EQ(hash_string_key("a", 32), 17u);
  EXPECT_EQ(hash_string_key("ab", 32), 11u);
  // Bytes of 128 and above count negative: -23 * 113 wraps.
  EXPECT_EQ(hash_string_key("\xe9", 32), 25u);
  EXPECT_EQ(hash_string_key("\xe9", 1u << 31), (0u - 2599u) & 0x7fffffffu);
  // The coefficients cycle after 24 characters: 25 'a's end with 113 again.
  uint32_t h = 0;
  const uint32_t coef[24] = {113, 59, 23, 73, 31, 79, 97, 103, 67, 109, 71, 89,
                             53, 37, 101, 41, 29, 43, 13, 61, 107, 47, 83, 17};
  for (int i = 0; i < 25; i++) {
    h = 5 * h + 97 * coef[i % 24];
  }
  EXPECT_EQ(hash_string_key(std::string(25, 'a').c_str(), 1000), h % 1000);

  const int three = 3, minus_one = -1;
  // 107 * 3 = 321 leaves 1 mod 32, and -107 taken mod 32 is 21, so negative keys also get a valid
  // slot.
  EXPECT_EQ(hash_int_key(&three, 32), 1u);
  EXPECT_EQ(hash_int_key(&minus_one, 32), 21u);
  const int low = -5, high = 4;
  EXPECT_EQ(hash_int_compare(&low, &high), -1);
  EXPECT_EQ(hash_int_compare(&high, &low), 1);
  EXPECT_EQ(hash_int_compare(&high, &high), 0);
}

TEST(HashMap, SizesAndTheThreeQuarterRebuild)
{
  // The table has more than twice as many slots as entries asked for: 15 fits in 32, but 16
  // already needs 64.
  const std::pair<unsigned, unsigned> sizes[] = {{0, 32}, {15, 32}, {16, 64}, {100, 256}};
  for (const auto &[n, slots] : sizes) {
    hash_map *h = hash_map_create_for(hash_int_key, hash_int_compare, n);
    EXPECT_EQ(hash_map_slot_count(h), slots) << n;
    hash_map_destroy(h);
  }

  // Sized in advance, because the table keeps the addresses of these elements and a growing vector
  // would move them.
  std::vector<int> keys(25);
  hash_map *h = hash_map_create(hash_int_key, hash_int_compare);
  EXPECT_EQ(hash_map_slot_count(h), 32u);
  // The size check comes before the insertion. The 24th put still sees 23 slots taken, one less
  // than three quarters of 32, so nothing is rebuilt.
  for (int i = 0; i < 24; i++) {
    keys[i] = i * 1000;
    EXPECT_EQ(hash_map_put(h, &keys[i], &keys[i]), nullptr);
  }
  EXPECT_EQ(hash_map_slot_count(h), 32u);
  EXPECT_EQ(hash_map_entry_count(h), 24u);
  // Even replacing an entry checks the size first.
  EXPECT_EQ(hash_map_put(h, &keys[0], &keys[1]), &keys[0]);
  EXPECT_EQ(hash_map_slot_count(h), 128u);
  EXPECT_EQ(hash_map_entry_count(h), 24u);
  // Key 0 is left out because its data was just replaced.
  for (int i = 1; i < 24; i++) {
    EXPECT_EQ(hash_map_get(h, &keys[i]), &keys[i]);
  }
  hash_map_destroy(h);
}

// Int keys k and k + 32 share a home slot in a 32-slot table (107 k mod 32
// is 11 k mod 32): 0, 32, 64, 96 and 128 all start at slot 0; 3 starts at 1.
TEST(HashMap, ProbingReusesTheFirstDeletedSlot)
{
  int keys[] = {0, 32, 64, 3, 96, 128};
  hash_map *h = hash_map_create(hash_int_key, hash_int_compare);
  for (int i = 0; i < 4; i++) {
    hash_map_put(h, &keys[i], &keys[i]);
  }
  EXPECT_EQ(slot_of(h, &keys[0]), 0);
  EXPECT_EQ(slot_of(h, &keys[1]), 1);
  EXPECT_EQ(slot_of(h, &keys[2]), 2);
  EXPECT_EQ(slot_of(h, &keys[3]), 3);
  // The slot remembers the key's home, 1, and not the place where the key ended up, 3.
  EXPECT_EQ(h->buckets[3].hash_val, 1u);

  EXPECT_EQ(hash_map_take(h, &keys[1]), &keys[1]);
  // An emptied slot would end the search for 64 too early, since that key lies behind it; the mark
  // tells a search to go on.
  EXPECT_EQ(h->buckets[1].used, HASH_SLOT_DELETED);
  EXPECT_EQ(hash_map_deleted_count(h), 1u);
  EXPECT_EQ(hash_map_entry_count(h), 3u);
  EXPECT_EQ(hash_map_take(h, &keys[1]), nullptr);
  EXPECT_EQ(hash_map_deleted_count(h), 1u);
  // Still found past the deleted mark.
  EXPECT_EQ(hash_map_get(h, &keys[2]), &keys[2]);

  // A new key of home 0 takes the deleted slot 1, not the free slot 4.
  EXPECT_EQ(hash_map_put(h, &keys[4], &keys[4]), nullptr);
  EXPECT_EQ(slot_of(h, &keys[4]), 1);
  EXPECT_EQ(hash_map_deleted_count(h), 0u);

  // Slots 0 and 2 now hold marks around the live key 96 in slot 1. Key 128 takes slot 0, the first
  // mark on its way, and the mark in slot 2 is the one still counted below.
  hash_map_take(h, &keys[0]);
  hash_map_take(h, &keys[2]);
  EXPECT_EQ(hash_map_get(h, &keys[4]), &keys[4]);
  EXPECT_EQ(hash_map_add_new(h, &keys[5], &keys[5]), 1);
  EXPECT_EQ(slot_of(h, &keys[5]), 0);
  // Adding a key that is present returns 0 and keeps the old data, where a put would replace it.
  EXPECT_EQ(hash_map_add_new(h, &keys[5], &keys[0]), 0);
  EXPECT_EQ(hash_map_get(h, &keys[5]), &keys[5]);
  EXPECT_EQ(hash_map_deleted_count(h), 1u);
  EXPECT_EQ(hash_map_has_key(h, &keys[3]), 1);
  EXPECT_EQ(hash_map_has_key(h, &keys[0]), 0);
  hash_map_destroy(h);

  // The walk wraps from the last slot to the first: 29 and 61 start at 31.
  int wrap[] = {29, 61};
  h = hash_map_create(hash_int_key, hash_int_compare);
  hash_map_put(h, &wrap[0], &wrap[0]);
  hash_map_put(h, &wrap[1], &wrap[1]);
  EXPECT_EQ(slot_of(h, &wrap[0]), 31);
  EXPECT_EQ(slot_of(h, &wrap[1]), 0);
  EXPECT_EQ(hash_map_get(h, &wrap[1]), &wrap[1]);
  hash_map_destroy(h);
}

TEST(HashMap, ReplacingKeepsTheCountAndTakesTheNewKey)
{
  // Two arrays with equal text at different addresses show which key pointer the table holds.
  // After the replacement it is the second, so the first array is no longer referred to.
  char first[] = "Rome", second[] = "Rome";
  int a = 1, b = 2;
  hash_map *h = hash_map_create(hash_string_key, hash_string_compare);
  EXPECT_EQ(hash_map_put(h, first, &a), nullptr);
  EXPECT_EQ(hash_map_put(h, second, &b), &a);
  EXPECT_EQ(hash_map_entry_count(h), 1u);
  EXPECT_EQ(h->buckets[slot_of(h, second)].key, second);
  EXPECT_EQ(slot_of(h, first), -1);
  EXPECT_EQ(hash_map_get(h, "Rome"), &b);
  EXPECT_EQ(hash_map_get(h, "rome"), nullptr);
  hash_map_destroy(h);
}

TEST(HashMap, DeletedMarksCountTowardsTheRebuildWhichShrinks)
{
  std::vector<int> keys(200);
  for (int i = 0; i < 200; i++) {
    keys[i] = i;
  }
  hash_map *h = hash_map_create(hash_int_key, hash_int_compare);
  for (int i = 0; i < 25; i++) {
    hash_map_put(h, &keys[i], &keys[i]);
  }
  ASSERT_EQ(hash_map_slot_count(h), 128u);
  for (int i = 1; i < 25; i++) {
    hash_map_take(h, &keys[i]);
  }
  // 1 live + 24 deleted; each put-and-take of a new key adds a mark, and
  // the put that finds 96 counted slots rebuilds for 1 entry: 32 slots.
  int next = 25;
  // There are 25 counted slots to begin with, and 71 rounds bring them to 96, three quarters of
  // 128. Keys below 128 have homes of their own here, since 107 is odd, so no round reuses an
  // earlier mark.
  while (hash_map_entry_count(h) + hash_map_deleted_count(h) < 96) {
    hash_map_put(h, &keys[next], &keys[next]);
    hash_map_take(h, &keys[next]);
    next++;
  }
  EXPECT_EQ(hash_map_slot_count(h), 128u);
  // The rebuild carries over only key 0 and drops the 95 marks; the new key is stored after it,
  // which makes 2 entries.
  hash_map_put(h, &keys[next], &keys[next]);
  EXPECT_EQ(hash_map_slot_count(h), 32u);
  EXPECT_EQ(hash_map_deleted_count(h), 0u);
  EXPECT_EQ(hash_map_entry_count(h), 2u);
  EXPECT_EQ(hash_map_get(h, &keys[0]), &keys[0]);
  EXPECT_EQ(hash_map_get(h, &keys[next]), &keys[next]);
  hash_map_destroy(h);
}

// Keys of the caller's own kind go through its functions.
unsigned first_letter_key(const void *key, unsigned num_buckets)
{
  // Only the first character counts, so keys that begin alike share a home and the probing gets
  // long runs to deal with.
  return static_cast<unsigned char>(*static_cast<const char *>(key)) % num_buckets;
}
// Global because the comparison callback has no argument through which a counter could be passed.
int compare_calls = 0;
int counting_compare(const void *a, const void *b)
{
  compare_calls++;
  return hash_string_compare(a, b);
}

struct key_kind_case {
  const char *name;
  hash_key_fn key_hash;
  hash_compare_fn key_compare;
};

TEST(HashMap, AgreesWithAReferenceMapUnderChurn)
{
  const key_kind_case kinds[] = {
    {"string", hash_string_key, hash_string_compare},
    {"caller", first_letter_key, counting_compare},
  };
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; i++) {
    // The strings are all different, and the vector is complete before the table takes pointers
    // into it.
    texts.push_back(std::to_string(i * 7919) + "k");
  }
  for (const key_kind_case &kind : kinds) {
    hash_map *h = hash_map_create(kind.key_hash, kind.key_compare);
    std::unordered_map<std::string, void *> reference;
    // The fixed seed repeats the same steps for both kinds of key and on every run, so a failure
    // can be reproduced.
    std::mt19937 random(17);
    for (int step = 0; step < 40000; step++) {
      const std::string &key = texts[random() % texts.size()];
      void *data = &texts[random() % texts.size()];
      switch (random() % 3) {
      case 0: {
        auto it = reference.find(key);
        void *old = it == reference.end() ? nullptr : it->second;
        ASSERT_EQ(hash_map_put(h, key.c_str(), data), old) << kind.name;
        reference[key] = data;
        break;
      }
      case 1: {
        auto it = reference.find(key);
        void *old = it == reference.end() ? nullptr : it->second;
        ASSERT_EQ(hash_map_take(h, key.c_str()), old) << kind.name;
        reference.erase(key);
        break;
      }
      default: {
        auto it = reference.find(key);
        ASSERT_EQ(hash_map_get(h, key.c_str()), it == reference.end() ? nullptr : it->second);
      }
      }
      ASSERT_EQ(hash_map_entry_count(h), reference.size());
      // At least one slot has to stay free of entries and marks, because that is what ends the
      // search for an absent key.
      ASSERT_LT(hash_map_entry_count(h) + hash_map_deleted_count(h),
                hash_map_slot_count(h));
    }
    hash_map_destroy(h);
  }
  // Slots of another home are passed without comparing keys.
  hash_map *h = hash_map_create(first_letter_key, counting_compare);
  hash_map_put(h, "a1", texts.data());   // home 1 ('a' = 97)
  hash_map_put(h, "b1", texts.data());   // home 2
  hash_map_put(h, "a2", texts.data());   // home 1, stored at 3
  // Looking for "a2" starts at slot 1 and compares with "a1", skips slot 2 because its home
  // differs, and compares again at slot 3: two calls.
  compare_calls = 0;
  EXPECT_NE(hash_map_get(h, "a2"), nullptr);
  EXPECT_EQ(compare_calls, 2);
  hash_map_destroy(h);
}

TEST(HashMapDeathTest, CorruptSlotsAndAFullTableAreFatal)
{
  log_reset();
  int keys[33];
  hash_map *h = hash_map_create(hash_int_key, hash_int_compare);
  keys[0] = 0;
  hash_map_put(h, &keys[0], &keys[0]);
  h->buckets[0].used = 7;
  // The fatal call runs in a child process, so the table here survives and can be repaired and
  // used further.
  EXPECT_EXIT(hash_map_get(h, &keys[0]), testing::ExitedWithCode(1),
              "0: Bad value 7 in switch\\(bucket->used\\)");
  h->buckets[0].used = HASH_SLOT_USED;

  // Only a rebuild may freeze a table; frozen, it can fill up.
  h->frozen = 1;
  // Together with key 0 these 31 keys occupy all 32 slots, far past the point where an unfrozen
  // table would have been rebuilt. Key 32 then finds neither a free slot nor a mark.
  for (int i = 1; i < 32; i++) {
    keys[i] = i;
    hash_map_put(h, &keys[i], &keys[i]);
  }
  keys[32] = 32;
  EXPECT_EXIT(hash_map_put(h, &keys[32], &keys[32]), testing::ExitedWithCode(1),
              "0: Full hash table -- and somehow did not resize!!");
  hash_map_destroy(h);
}

}  // namespace
