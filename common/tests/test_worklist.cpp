/*
 * Checks the worklist calls against the raw id array behind them. Lists are built by writing ids
 * straight into that array, so a test can put an end mark in the middle and leave entries behind
 * it that the decoding calls must not report. Allocation, decoding, deletion and copying are
 * covered, and the tests share no state.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "worklist.h"

namespace {

// Does no bounds check, so a caller passes at most MAX_LEN_WORKLIST values; slots behind them keep
// what worklist_set_empty left.
worklist worklist_of(std::initializer_list<int> entries)
{
  worklist wl;
  worklist_set_empty(&wl);
  int i = 0;
  for (int entry : entries) {
    wl.ids[i++] = entry;
  }
  return wl;
}

TEST(Worklist, FreshListIsValidNamedAndEmpty)
{
  worklist *pwl = worklist_allocate();
  EXPECT_EQ(pwl->is_valid, 1);
  EXPECT_STREQ(pwl->name, "a worklist");
  EXPECT_TRUE(worklist_has_no_entries(pwl));
  EXPECT_EQ(worklist_raw_first(pwl), WORKLIST_END);
  // The end mark is expected in slot 0 only; the slots behind it are plain zeros.
  for (int i = 1; i < MAX_LEN_WORKLIST; i++) {
    EXPECT_EQ(worklist_raw_at(pwl, i), 0);
  }
  int id;
  bool is_unit;
  EXPECT_FALSE(worklist_front(pwl, &id, &is_unit));
  worklist_release(pwl);
  EXPECT_TRUE(worklist_has_no_entries(nullptr));
  EXPECT_FALSE(worklist_front(nullptr, &id, &is_unit));
}

TEST(Worklist, ItemsReadAsImprovementsOrUnitsUpToTheFirstEnd)
{
  worklist wl = worklist_of({70, 67, WORKLIST_END, 5});
  struct item_case {
    int index;
    bool found;
    int id;
    bool is_unit;
  };
  const item_case cases[] = {
    {0, true, 2, true},    // a unit type travels as type + 68
    {1, true, 67, false},  // the last improvement
    {2, false, 0, false},  // the end mark
    {3, false, 0, false},  // stale entry behind the end
    {16, false, 0, false},
    {-1, false, 0, false},
  };
  for (const item_case &c : cases) {
    int id = -9;
    bool is_unit = false;
    EXPECT_EQ(worklist_item_at(&wl, &id, &is_unit, c.index), c.found) << c.index;
    if (c.found) {
      EXPECT_EQ(id, c.id) << c.index;
      EXPECT_EQ(is_unit, c.is_unit) << c.index;
    }
  }
  int id;
  bool is_unit;
  ASSERT_TRUE(worklist_front(&wl, &id, &is_unit));
  EXPECT_EQ(id, 2);
  EXPECT_TRUE(is_unit);
  EXPECT_EQ(worklist_raw_at(&wl, 3), 5);
}

TEST(Worklist, DeletingMovesLaterEntriesDownAndEndsTheList)
{
  worklist wl;
  worklist_set_empty(&wl);
  // Fills every slot, so no end mark is left and the deletion has to supply one.
  for (int i = 0; i < MAX_LEN_WORKLIST; i++) {
    wl.ids[i] = i + 1;
  }
  worklist_pop_front(&wl);
  for (int i = 0; i < MAX_LEN_WORKLIST - 1; i++) {
    EXPECT_EQ(wl.ids[i], i + 2);
  }
  EXPECT_EQ(wl.ids[15], WORKLIST_END);

  worklist_delete_at(&wl, 15);
  EXPECT_EQ(wl.ids[15], WORKLIST_END);
  // The list now holds 2 to 16 in slots 0 to 14. Removing the 5 in slot 3 keeps 4 in slot 2, pulls
  // 6 into slot 3 and leaves an end mark in slot 14.
  worklist_delete_at(&wl, 3);
  EXPECT_EQ(wl.ids[2], 4);
  EXPECT_EQ(wl.ids[3], 6);
  EXPECT_EQ(wl.ids[14], WORKLIST_END);

  worklist before = wl;
  worklist_delete_at(&wl, 16);
  worklist_delete_at(&wl, -1);
  for (int i = 0; i < MAX_LEN_WORKLIST; i++) {
    EXPECT_EQ(wl.ids[i], before.ids[i]);
  }
}

TEST(Worklist, CopyTakesEntriesNameAndValidity)
{
  worklist src = worklist_of({3, 80, WORKLIST_END});
  src.is_valid = 0;
  snprintf(src.name, sizeof(src.name), "%s", "coastal");
  // Starts with an entry of its own, which the copy must replace with 3.
  worklist dest = worklist_of({1});
  worklist_copy(&dest, &src);
  EXPECT_EQ(dest.is_valid, 0);
  EXPECT_STREQ(dest.name, "coastal");
  for (int i = 0; i < MAX_LEN_WORKLIST; i++) {
    EXPECT_EQ(dest.ids[i], src.ids[i]);
  }
}

}  // namespace
