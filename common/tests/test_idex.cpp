/*
 * Checks the lookup of cities and units by id. The records live in the fixture or in a test's own
 * vector and the index hands back pointers to them, so a test enters a record, looks it up by id
 * and compares addresses. Mistakes in entering and dropping show up as log lines in captured,
 * which are compared in full with their ids, addresses and names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "idex.h"
#include "test_log_capture.h"
#include "test_world.h"

namespace {

class IdIndexTest : public LogCaptureTest {
protected:
  void SetUp() override
  {
    world_reset();
    // The log is set up after the world, so lines from the world reset cannot reach a test.
    LogCaptureTest::SetUp();
  }

  city first{};
  city second{};
  unit one{};
  unit two{};
};

TEST_F(IdIndexTest, FindsWhatWasEnteredUntilItIsDropped)
{
  first.id = 101;
  one.id = 102;
  id_index_add_city(&first);
  id_index_add_unit(&one);
  EXPECT_EQ(id_index_city(101), &first);
  EXPECT_EQ(id_index_unit(102), &one);
  // Cities and units have separate indexes.
  EXPECT_EQ(id_index_unit(101), nullptr);
  EXPECT_EQ(id_index_city(102), nullptr);
  id_index_drop_city(&first);
  id_index_drop_unit(&one);
  EXPECT_EQ(id_index_city(101), nullptr);
  EXPECT_EQ(id_index_unit(102), nullptr);
  EXPECT_TRUE(captured.empty());

  id_index_add_unit(&one);
  // The reset clears an entry that was not dropped first.
  id_index_reset();
  EXPECT_EQ(id_index_unit(102), nullptr);
}

TEST_F(IdIndexTest, ACollisionReplacesTheOldRecord)
{
  first.id = second.id = 300;
  safe_strcpy_array(first.name, "Old");
  safe_strcpy_array(second.name, "New");
  id_index_add_city(&first);
  id_index_add_city(&second);
  EXPECT_EQ(id_index_city(300), &second);
  ASSERT_EQ(captured.size(), 1u);
  char expected[160];
  // The new record is named first, then the one it displaces; the "1: " in front is the level that
  // capture adds.
  safe_snprintf(expected, sizeof(expected),
                "IDEX: city collision: new 300 %p New, old 300 %p Old",
                static_cast<void *>(&second), static_cast<void *>(&first));
  EXPECT_EQ(captured[0], std::string("1: ") + expected);

  // Dropping the replaced record names both and empties the entry.
  captured.clear();
  // Id 300 now leads to second, so this drop logs a mismatch and still removes second's entry.
  id_index_drop_city(&first);
  ASSERT_EQ(captured.size(), 1u);
  safe_snprintf(expected, sizeof(expected),
                "IDEX: city unreg mismatch: unreg 300 %p Old, old 300 %p New",
                static_cast<void *>(&first), static_cast<void *>(&second));
  EXPECT_EQ(captured[0], std::string("1: ") + expected);
  EXPECT_EQ(id_index_city(300), nullptr);
}

TEST_F(IdIndexTest, DroppingWhatWasNeverEnteredIsLogged)
{
  first.id = 101;
  safe_strcpy_array(first.name, "Here");
  second.id = 102;
  safe_strcpy_array(second.name, "Nowhere");
  id_index_add_city(&first);
  id_index_drop_city(&second);
  ASSERT_EQ(captured.size(), 1u);
  char expected[160];
  safe_snprintf(expected, sizeof(expected), "IDEX: city unreg missing: 102 %p Nowhere",
                static_cast<void *>(&second));
  EXPECT_EQ(captured[0], std::string("1: ") + expected);
  // The failed drop of 102 leaves the entry for 101 alone.
  EXPECT_EQ(id_index_city(101), &first);

  safe_strcpy_array(unit_types[TEST_SEA_UNIT].name, "Galley");
  one.id = two.id = 7;
  one.type = TEST_SEA_UNIT;
  two.type = TEST_SEA_UNIT;
  captured.clear();
  // Nothing is entered under 7 yet, so this logs a line; the first add is silent and the second
  // collides, which makes two lines.
  id_index_drop_unit(&one);
  id_index_add_unit(&one);
  id_index_add_unit(&two);
  ASSERT_EQ(captured.size(), 2u);
  safe_snprintf(expected, sizeof(expected), "IDEX: unit unreg missing: 7 %p Galley",
                static_cast<void *>(&one));
  EXPECT_EQ(captured[0], std::string("1: ") + expected);
  safe_snprintf(expected, sizeof(expected),
                "IDEX: unit collision: new 7 %p Galley, old 7 %p Galley",
                static_cast<void *>(&two), static_cast<void *>(&one));
  EXPECT_EQ(captured[1], std::string("1: ") + expected);
  id_index_drop_unit(&two);
  EXPECT_EQ(id_index_unit(7), nullptr);
}

// Many ids coming and going: every live one is found, every dropped one
// is gone.
TEST_F(IdIndexTest, ChurnKeepsEveryLiveEntry)
{
  std::vector<unit> units(2000);
  for (int i = 0; i < 2000; i++) {
    units[i].id = 101 + i;
    id_index_add_unit(&units[i]);
  }
  for (int round = 0; round < 5; round++) {
    for (int i = round; i < 2000; i += 5) {
      id_index_drop_unit(&units[i]);
    }
    for (int i = round; i < 2000; i += 5) {
      // Each round moves a fifth of the units, so after five rounds each has moved once, from
      // 101..2100 to 2101..4100, and no new id meets an old one.
      units[i].id += 2000;
      id_index_add_unit(&units[i]);
    }
  }
  for (int i = 0; i < 2000; i++) {
    EXPECT_EQ(id_index_unit(units[i].id), &units[i]);
    EXPECT_EQ(id_index_unit(101 + i), nullptr);
  }
  EXPECT_TRUE(captured.empty());
  // The index still points into units, which is destroyed when the test ends.
  id_index_reset();
}

}  // namespace
