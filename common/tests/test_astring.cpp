/*
 * Checks the growth arithmetic and release of the string and element buffers. Sizes are traced
 * through successive reserve calls on one buffer, so each expected allocation depends on the calls
 * before it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "astring.h"
#include "log.h"

namespace {

TEST(Astring, GrowsByHalfAgainAndNeverShrinks)
{
  astring astr;
  astring_clear(&astr);
  EXPECT_EQ(astr.str, nullptr);

  // (requested n, allocation expected afterwards)
  const std::vector<std::pair<size_t, size_t>> steps = {
    {1, 15}, {15, 15}, {16, 37}, {100, 100}, {101, 165}, {3, 165}, {0, 165},
  };
  for (const auto &[n, n_alloc] : steps) {
    astring_reserve(&astr, n);
    EXPECT_EQ(astr.n, n) << n;
    EXPECT_EQ(astr.n_alloc, n_alloc) << n;
  }
  // Growth keeps what was written.
  astring_reserve(&astr, 8);
  strcpy(astr.str, "warrior");
  astring_reserve(&astr, 5000);
  EXPECT_STREQ(astr.str, "warrior");

  astring_release(&astr);
  EXPECT_EQ(astr.str, nullptr);
  EXPECT_EQ(astr.n, 0u);
  EXPECT_EQ(astr.n_alloc, 0u);
  // Usable again after release; a second release is harmless.
  astring_reserve(&astr, 2);
  EXPECT_EQ(astr.n_alloc, 15u);
  astring_release(&astr);
  astring_release(&astr);
}

TEST(DynArray, GrowsInElementsAndKeepsItsElementSize)
{
  dyn_array arr;
  dyn_array_init(&arr, 12);
  dyn_array_reserve(&arr, 2);
  EXPECT_EQ(arr.n_alloc, 15u);
  EXPECT_EQ(arr.n, 2u);
  memset(arr.ptr, 0x5a, 15 * 12);  // all 180 bytes are there
  dyn_array_reserve(&arr, 16);
  EXPECT_EQ(arr.n_alloc, 37u);
  // Byte 179 is the last of the first 15 elements of 12 bytes, so growth must copy the whole old
  // block and count in elements.
  EXPECT_EQ(static_cast<unsigned char *>(arr.ptr)[179], 0x5a);
  dyn_array_reserve(&arr, 38);
  EXPECT_EQ(arr.n_alloc, 70u);

  dyn_array_free(&arr);
  EXPECT_EQ(arr.ptr, nullptr);
  EXPECT_EQ(arr.n, 0u);
  EXPECT_EQ(arr.n_alloc, 0u);
  EXPECT_EQ(arr.size, 12u);
}

TEST(DynArrayDeathTest, SizeArithmeticThatWrapsIsFatal)
{
  log_reset();
  dyn_array arr;
  dyn_array_init(&arr, 16);
  // The byte count, elements times 16, exceeds size_t. The exit happens in a child process, so the
  // test goes on.
  EXPECT_EXIT(dyn_array_reserve(&arr, SIZE_MAX / 8), testing::ExitedWithCode(1),
              "0: Out of memory trying to realloc [0-9]+ bytes");
  astring astr;
  astring_clear(&astr);
  EXPECT_EXIT(astring_reserve(&astr, SIZE_MAX / 2), testing::ExitedWithCode(1),
              "0: Out of memory trying to realloc [0-9]+ bytes");
  dyn_array zero_sized;
  dyn_array_init(&zero_sized, 0);
  EXPECT_DEATH(dyn_array_reserve(&zero_sized, 1), "ath->size>0");
}

}  // namespace
