/*
 * Checks a doubly linked list of data pointers whose end marker is a sentinel stored inside the
 * list record itself. The tests insert, drop, sort and move elements, then compare the values
 * found by a walk with the expected ones and verify the links. The elements belong to the tests,
 * and the list only points at them. Sorting uses one array shared by all lists, and moving a list
 * has to re-attach its end nodes to the sentinel at the new address.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "genlist.h"

namespace {

struct piece {
  int value;
};

// Produces the piece_list_ functions used below, which take piece pointers where the genlist calls
// take untyped ones.
GENLIST_TYPED_WRAPPERS(piece_list, piece)

std::vector<int> values_of(genlist *list)
{
  std::vector<int> out;
  for (piece *p : genlist_items<piece>(list)) {
    out.push_back(p->value);
  }
  return out;
}

// Every link agrees with its neighbours, the ends point at the list's own
// sentinel, and the count matches the walk both ways.
void expect_sound(const genlist &list)
{
  const genlist_node *sentinel = &list.sentinel;
  // The sentinel's own links lead back to itself, not to the ends of the list, so a walk that has
  // reached it stays there and finds null data.
  EXPECT_EQ(sentinel->next, sentinel);
  EXPECT_EQ(sentinel->prev, sentinel);
  EXPECT_EQ(sentinel->data, nullptr);
  int forward = 0;
  for (const genlist_node *l = list.head; l != sentinel; l = l->next) {
    // The bound ends the walk after a few steps if damaged links form a circle that misses the
    // sentinel.
    ASSERT_LT(forward, list.count + 1);
    // The last node has no neighbour to point back at it, so the list's tail takes that part; the
    // next line does the same with the head.
    EXPECT_EQ(l->next == sentinel ? list.tail : l->next->prev, l);
    EXPECT_EQ(l->prev == sentinel ? list.head : l->prev->next, l);
    forward++;
  }
  EXPECT_EQ(forward, list.count);
  if (list.count == 0) {
    EXPECT_EQ(list.head, sentinel);
    EXPECT_EQ(list.tail, sentinel);
  } else {
    EXPECT_EQ(list.head->prev, sentinel);
    EXPECT_EQ(list.tail->next, sentinel);
  }
}

class GenlistTest : public ::testing::Test {
protected:
  // Each piece's value equals its index, which lets the expected lists be written as plain
  // numbers.
  piece pieces[10] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}};
  genlist list;

  void fill(int n)
  {
    for (int i = 0; i < n; i++) {
      piece_list_put_back(&list, &pieces[i]);
    }
  }
};

TEST_F(GenlistTest, EmptyListYieldsNothing)
{
  piece_list_make_empty(&list);
  EXPECT_EQ(piece_list_count(&list), 0);
  EXPECT_EQ(piece_list_item_at(&list, 0), nullptr);
  EXPECT_EQ(piece_list_item_at(&list, -1), nullptr);
  genlist_cursor cursor;
  genlist_cursor_at(&cursor, &list, 0);
  EXPECT_EQ(genlist_cursor_next(&cursor), nullptr);
  EXPECT_TRUE(values_of(&list).empty());
  expect_sound(list);
}

TEST_F(GenlistTest, PutAtPositions)
{
  struct put_case {
    int start_count;
    int position;
    std::vector<int> expected;
  };
  // An element goes in front of the one that held the position: 9 at position 2 of 0 1 2 3 gives 0
  // 1 9 2 3. A negative position, or one at or past the count, appends.
  const put_case cases[] = {
    {0, 5, {9}},
    {4, 4, {0, 1, 2, 3, 9}},
    {4, -1, {0, 1, 2, 3, 9}},
    {4, -7, {0, 1, 2, 3, 9}},
    {4, 0, {9, 0, 1, 2, 3}},
    {4, 2, {0, 1, 9, 2, 3}},
    {4, 1, {0, 9, 1, 2, 3}},
    {4, 3, {0, 1, 2, 9, 3}},
  };
  for (const put_case &c : cases) {
    genlist_clear(&list);
    fill(c.start_count);
    genlist_put_at(&list, &pieces[9], c.position);
    EXPECT_EQ(values_of(&list), c.expected) << c.position;
    expect_sound(list);
  }
}

TEST_F(GenlistTest, IndexesWalkFromEitherEnd)
{
  fill(7);
  for (int i = 0; i < 7; i++) {
    EXPECT_EQ(piece_list_item_at(&list, i), &pieces[i]) << i;
  }
  // Only -1 counts from the back, as the last element; -2 is out of range like 7.
  EXPECT_EQ(piece_list_item_at(&list, -1), &pieces[6]);
  EXPECT_EQ(piece_list_item_at(&list, 7), nullptr);
  EXPECT_EQ(piece_list_item_at(&list, -2), nullptr);
  // Out of range, the node lookup answers with the sentinel and not with null, unlike the item
  // lookup.
  EXPECT_EQ(genlist_node_at(&list, 99), &list.sentinel);
}

TEST_F(GenlistTest, DropRemovesTheFirstMatchOnly)
{
  fill(4);
  // The same pointer may be in a list twice. From 0 1 2 3 1 the drop takes the earlier 1 and
  // leaves the one at the end.
  piece_list_put_back(&list, &pieces[1]);
  piece_list_drop(&list, &pieces[1]);
  EXPECT_EQ(values_of(&list), (std::vector<int>{0, 2, 3, 1}));
  // Absent pointers, null included, change nothing.
  piece_list_drop(&list, &pieces[8]);
  piece_list_drop(&list, nullptr);
  EXPECT_EQ(values_of(&list), (std::vector<int>{0, 2, 3, 1}));
  // Both ends.
  piece_list_drop(&list, &pieces[0]);
  piece_list_drop(&list, &pieces[1]);
  EXPECT_EQ(values_of(&list), (std::vector<int>{2, 3}));
  expect_sound(list);
  piece_list_drop(&list, &pieces[2]);
  piece_list_drop(&list, &pieces[3]);
  expect_sound(list);
  EXPECT_EQ(piece_list_count(&list), 0);
}

TEST_F(GenlistTest, WalksMayDropTheElementInHand)
{
  fill(6);
  // This works because the walk has already stepped to the next node when it hands out an element,
  // so releasing the current link does no harm.
  for (piece *p : genlist_items<piece>(&list)) {
    if (p->value % 2 == 0) {
      piece_list_drop(&list, p);
    }
  }
  EXPECT_EQ(values_of(&list), (std::vector<int>{1, 3, 5}));

  // A walk that drops the element after the one in hand passes it first.
  genlist_cursor cursor;
  genlist_cursor_at(&cursor, &list, 0);
  std::vector<int> seen;
  while (auto *p = static_cast<piece *>(genlist_cursor_next(&cursor))) {
    seen.push_back(p->value);
    if (p->value == 1) {
      // With 1 in hand the cursor already stands on 3. It has to be moved on before the drop, or
      // it would be left on a released link; 3 is therefore not seen.
      genlist_cursor_pass(&cursor, &pieces[3]);
      piece_list_drop(&list, &pieces[3]);
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 5}));
  expect_sound(list);
}

TEST_F(GenlistTest, ClearThenRefillWithoutMakingEmpty)
{
  fill(5);
  piece_list_clear(&list);
  expect_sound(list);
  fill(3);
  piece_list_put_front(&list, &pieces[9]);
  EXPECT_EQ(values_of(&list), (std::vector<int>{9, 0, 1, 2}));
}

// The arguments point at the data pointers in the sort array, hence the double indirection. Taking
// a from b puts larger values first.
int compare_desc(const void *a, const void *b)
{
  return (*static_cast<piece *const *>(b))->value -
         (*static_cast<piece *const *>(a))->value;
}

TEST_F(GenlistTest, OrderByReordersDataAndSharesOneArray)
{
  // A null comparison releases the shared array, which gives the capacity checks below a known
  // start of 0.
  genlist_order_by(&list, nullptr);
  EXPECT_EQ(genlist_sort_capacity(), 0);
  fill(1);
  genlist_order_by(&list, compare_desc);
  EXPECT_EQ(genlist_sort_capacity(), 0);  // one element: nothing allocated

  std::vector<piece> many(25);
  genlist big;
  for (int i = 0; i < 25; i++) {
    // 7 and 25 have no common factor, so each value from 0 to 24 appears once, in mixed order: 0,
    // 7, 14, 21, 3 and so on.
    many[i].value = (i * 7) % 25;
    genlist_put_at(&big, &many[i], -1);
  }
  genlist_node *first_link = big.head;
  genlist_order_by(&big, compare_desc);
  // The array is made larger than needed, 35 places for 25 elements, so that slightly longer lists
  // need not allocate again.
  EXPECT_EQ(genlist_sort_capacity(), 35);
  EXPECT_EQ(big.head, first_link);  // the links stay, the data moves
  std::vector<int> sorted = values_of(&big);
  for (int i = 0; i < 25; i++) {
    EXPECT_EQ(sorted[i], 24 - i);
  }
  fill(10);  // a smaller list reuses the array
  genlist_order_by(&list, compare_desc);
  EXPECT_EQ(genlist_sort_capacity(), 35);
  genlist_order_by(&list, nullptr);
  EXPECT_EQ(genlist_sort_capacity(), 0);
}

// Records that hold lists are moved around (player slots shift); the moved
// list must keep working at its new address.
struct holder {
  int id;
  genlist items;
};

TEST_F(GenlistTest, MovingReHomesTheEnds)
{
  std::vector<holder> holders;
  // Room for one record makes the later push_back reallocate and move a filled list.
  holders.reserve(1);
  holders.push_back({1, {}});
  for (int i = 0; i < 4; i++) {
    genlist_put_at(&holders[0].items, &pieces[i], -1);
  }
  holders.push_back({2, {}});  // reallocates: holder 1 is moved
  holders.push_back({3, {}});
  expect_sound(holders[0].items);
  // Inserting at both ends uses the links next to the sentinel, the ones that would still point at
  // the old address after a careless move.
  genlist_put_at(&holders[0].items, &pieces[4], -1);
  genlist_put_at(&holders[0].items, &pieces[5], 0);
  EXPECT_EQ(values_of(&holders[0].items), (std::vector<int>{5, 0, 1, 2, 3, 4}));

  // Shift left over the first slot, as when a slot is removed.
  holders[1].items = std::move(holders[0].items);
  // The list moved from is left empty and sound, so it can be filled again.
  expect_sound(holders[0].items);
  expect_sound(holders[1].items);
  EXPECT_EQ(piece_list_count(&holders[0].items), 0);
  EXPECT_EQ(values_of(&holders[1].items), (std::vector<int>{5, 0, 1, 2, 3, 4}));
  holders[1].items = std::move(holders[1].items);  // self-move keeps it
  EXPECT_EQ(piece_list_count(&holders[1].items), 6);

  genlist single;
  genlist_put_at(&single, &pieces[7], 0);
  // The destination comes first. Its six nodes are released before it takes over the single one.
  genlist_move(&holders[1].items, &single);  // the old links are released
  EXPECT_EQ(values_of(&holders[1].items), (std::vector<int>{7}));
  expect_sound(holders[1].items);
  expect_sound(single);
}

}  // namespace
