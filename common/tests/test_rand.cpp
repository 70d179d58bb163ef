/*
 * Checks the random number generator through its visible state: 56 words v, the indexes j, k and
 * x, and a seeded flag. Every test sets the shared state itself, by seeding or restoring, before
 * it draws, so none depends on the order of the tests. The expected numbers are exact, so a change
 * to the seeding or the drawing rule shows here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "log.h"
#include "rand.h"

namespace {

TEST(Rand, SeedingFillsTheStateAndTheFirstDrawAddsTheLags)
{
  // From seed 0 each word is three times the one before plus 257: 257, 1028, 3341.
  rand_seed(0);
  rand_state_record s = rand_get_state();
  EXPECT_EQ(s.v[0], 0u);
  EXPECT_EQ(s.v[1], 257u);
  EXPECT_EQ(s.v[2], 1028u);
  EXPECT_EQ(s.v[3], 3341u);
  EXPECT_EQ(s.j, 0);
  EXPECT_EQ(s.k, 31);
  EXPECT_EQ(s.x, 55);
  EXPECT_EQ(rand_is_seeded(), 1);
  uint32_t v31 = s.v[31];
  EXPECT_EQ(v31, 1432668693u);
  // The draw adds v[0], which is 0, and v[31]; x steps from 55 round to 0 and the sum is stored
  // there.
  EXPECT_EQ(rand_next(0xFFFFFFFF), v31);
  s = rand_get_state();
  EXPECT_EQ(s.v[0], v31);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.j, 1);
  EXPECT_EQ(s.k, 32);
}

// Computed independently from the seeding and drawing rules.
TEST(Rand, GoldenSequenceForOneSeed)
{
  rand_seed(12345);
  const std::vector<uint32_t> expected = {
    25931233u, 77794213u, 233383153u, 700149973u, 2100450433u, 2006384517u,
    1724186769u, 877593525u, 2632781089u, 3603376485u, 2220195377u, 2365619349u,
  };
  std::vector<uint32_t> drawn;
  for (size_t i = 0; i < expected.size(); i++) {
    drawn.push_back(rand_next(0xFFFFFFFF));
  }
  EXPECT_EQ(drawn, expected);

  rand_seed(12345);
  for (int i = 0; i < 1000; i++) {
    rand_next(0xFFFFFFFF);
  }
  drawn.clear();
  for (int i = 0; i < 10; i++) {
    drawn.push_back(rand_next(100));
  }
  EXPECT_EQ(drawn, (std::vector<uint32_t>{1, 71, 53, 74, 45, 63, 85, 82, 85, 95}));
  rand_state_record s = rand_get_state();
  // After 1010 draws j is 1010 % 56 = 2, and k stays 31 ahead.
  EXPECT_EQ(s.j, 2);
  EXPECT_EQ(s.k, 33);
  EXPECT_EQ(s.x, 1);
}

TEST(Rand, RestoringTheStateRepeatsTheSequence)
{
  rand_seed(777);
  rand_next(10);
  rand_state_record saved = rand_get_state();
  std::vector<uint32_t> first, second;
  for (int i = 0; i < 100; i++) {
    first.push_back(rand_next(1000));
  }
  rand_set_state(saved);
  for (int i = 0; i < 100; i++) {
    second.push_back(rand_next(1000));
  }
  EXPECT_EQ(first, second);

  // Size 1 always gives 0 but still moves the sequence on.
  rand_set_state(saved);
  EXPECT_EQ(rand_next(1), 0u);
  EXPECT_EQ(rand_next(1000), second[1]);
}

TEST(RandDeathTest, MisuseStops)
{
  log_reset();
  rand_state_record bad = {};
  bad.is_init = 1;
  bad.k = 56;
  EXPECT_EXIT(rand_set_state(bad), testing::ExitedWithCode(1),
              "0: Random state indexes out of range \\(j 0, k 56, x 0; each must be 0 to 55\\).");
  bad.k = 0;
  bad.j = -1;
  EXPECT_EXIT(rand_set_state(bad), testing::ExitedWithCode(1), "j -1");
  rand_seed(1);
  EXPECT_DEATH(rand_next(0), "size");
  // Zero indexes pass the range check, so only the draw stops.
  rand_state_record unseeded = {};
  rand_set_state(unseeded);
  EXPECT_DEATH(rand_next(6), "rand_state.is_init");
}

}  // namespace
