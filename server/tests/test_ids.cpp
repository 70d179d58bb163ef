/*
 * Checks the allocator of city and unit ids, which hands out numbers from 1 to 65535 using one
 * global counter and a record of taken ids. Both outlive a single test, so the fixture resets them
 * before and after each one. Tests write id_counter directly to move the search; id_next_free
 * steps it before testing the id it reached.
 */
#include <gtest/gtest.h>

#include <vector>

#include "srv_ids.h"

namespace {

class IdTest : public ::testing::Test {
protected:
  void SetUp() override { ids_reset(); }
  void TearDown() override { ids_reset(); }
};

TEST_F(IdTest, ANewGameIssuesFrom101Upward)
{
  EXPECT_EQ(id_next_free(), 101);
  EXPECT_EQ(id_next_free(), 102);
  EXPECT_EQ(id_next_free(), 103);
  EXPECT_TRUE(id_is_taken(102));
  EXPECT_FALSE(id_is_taken(104));
}

TEST_F(IdTest, LoadedIdsAreSkipped)
{
  for (int id = 101; id <= 180; id++) {
    id_mark_taken(id);
  }
  // Start-up after loading a running game: past the counter while taken.
  int value;
  // After the reset the counter stands at 100, a free id, so the loop ends on its first pass and
  // leaves 101.
  do {
    value = id_counter++;
  } while (id_is_taken(value));
  EXPECT_EQ(id_counter, 101);
  EXPECT_EQ(id_next_free(), 181);
  id_mark_free(150);
  EXPECT_FALSE(id_is_taken(150));
  EXPECT_EQ(id_next_free(), 182);
}

TEST_F(IdTest, AfterTheWrapNoIdInUseComesAgainAndNeverZero)
{
  std::vector<int> live = {101, 5000, 65535};
  for (int id : live) {
    id_mark_taken(id);
  }
  id_counter = 65530;
  std::vector<int> issued;
  for (int i = 0; i < 8; i++) {
    issued.push_back(id_next_free());
  }
  // 65535 is live and 0 is never issued, so 1 follows 65534.
  EXPECT_EQ(issued, (std::vector<int>{65531, 65532, 65533, 65534, 1, 2, 3, 4}));

  // Every id is either live or freshly issued; a freed one comes back only
  // when the counter reaches it again.
  id_mark_free(3);
  id_counter = 0;
  EXPECT_EQ(id_next_free(), 3);
  // Three live and eight issued ids make 11 in use, so the loop draws each of the remaining 65524.
  for (int i = 0; i < 65535 - 11; i++) {
    int id = id_next_free();
    ASSERT_NE(id, 0);
    ASSERT_NE(id, 101);
    ASSERT_NE(id, 5000);
  }
}

TEST_F(IdTest, OutOfRangeIdsAreIgnored)
{
  id_mark_taken(70000);
  id_mark_taken(-5);
  EXPECT_FALSE(id_is_taken(70000));
  EXPECT_FALSE(id_is_taken(-5));
  // Cut to 16 bits, 70000 would land on 4464.
  EXPECT_FALSE(id_is_taken(70000 - 65536));
  id_mark_free(-1);
}

TEST_F(IdTest, RunningOutOfIdsEndsTheProgram)
{
  for (int id = 1; id < 65536; id++) {
    id_mark_taken(id);
  }
  EXPECT_EXIT(id_next_free(), ::testing::ExitedWithCode(1),
              "No free id left for a new city or unit.");
}

}  // namespace
