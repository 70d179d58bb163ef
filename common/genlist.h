// The one general container of both programs: a doubly linked list of
// untyped, non-null element pointers around a sentinel link embedded in the
// list. The list owns its links, never the elements.
//
// The end links point at the sentinel inside the owning record, so a list
// (and any record holding one) must never be copied byte for byte: it is
// non-copyable, and moving it re-homes the end links.
#pragma once

#include <iterator>

struct genlist_node {
  genlist_node *next;
  genlist_node *prev;
  void *data;  // null only in the sentinel, which ends every walk
};

struct genlist;
void genlist_make_empty(genlist *list);
void genlist_clear(genlist *list);
// Releases dest's links, hands it src's, and leaves src empty.
void genlist_move(genlist *dest, genlist *src);

struct genlist {
  int count;
  genlist_node sentinel;
  genlist_node *head;  // first link, or the sentinel when empty
  genlist_node *tail;  // last link, or the sentinel when empty

  genlist() { genlist_make_empty(this); }
  genlist(const genlist &) = delete;
  genlist &operator=(const genlist &) = delete;
  genlist(genlist &&other) noexcept
  {
    genlist_make_empty(this);
    genlist_move(this, &other);
  }
  genlist &operator=(genlist &&other) noexcept
  {
    genlist_move(this, &other);
    return *this;
  }
  ~genlist() { genlist_clear(this); }
};

struct genlist_cursor {
  genlist *list;
  genlist_node *link;
};

using genlist_compare_fn = int (*)(const void *first, const void *second);

int genlist_count(const genlist *list);
// 0 is the first element, -1 the last; null past either end.
void *genlist_item_at(const genlist *list, int index);
// The link at the index (walked from the nearer end); the sentinel for an
// index below -1 or not below the count.
genlist_node *genlist_node_at(genlist *list, int index);
// Position 0 puts at the front, a negative position or one not below the
// count at the back, any other before the element now there.
void genlist_put_at(genlist *list, void *data, int position);
// Removes the first link holding data; nothing when none does.
void genlist_drop(genlist *list, const void *data);
// Sorts with a qsort comparator of two addresses of element pointers. A null
// comparator only releases the sort array shared by all lists, so sorts must
// not nest.
void genlist_order_by(genlist *list, genlist_compare_fn compare);
// Entries the shared sort array has room for.
int genlist_sort_capacity();

void genlist_cursor_at(genlist_cursor *cursor, genlist *list, int index);

// One step of a walk: the element under the cursor, with the cursor already
// moved on, so the caller may drop what it was given; null at the end.
inline void *genlist_cursor_next(genlist_cursor *cursor)
{
  void *data = cursor->link->data;
  if (data) {
    cursor->link = cursor->link->next;
  }
  return data;
}

// Moves the cursor past data when it is the next element to be walked:
// whoever drops an element other than the one it was given calls this
// first, so the walk does not step onto a released link.
inline void genlist_cursor_pass(genlist_cursor *cursor, const void *data)
{
  if (cursor->link->data == data && data) {
    cursor->link = cursor->link->next;
  }
}

// A walk of a list as elements of type T, for range-for:
//   for (city *pcity : genlist_items<city>(&pplayer->cities)) ...
// The body may drop the element it holds (not the next one).
template <typename T>
struct genlist_range {
  genlist *list;

  struct iterator {
    genlist_cursor cursor;
    T *current;

    T *operator*() const { return current; }
    iterator &operator++()
    {
      current = static_cast<T *>(genlist_cursor_next(&cursor));
      return *this;
    }
    bool operator==(std::default_sentinel_t) const { return current == nullptr; }
  };

  iterator begin() const
  {
    iterator it;
    genlist_cursor_at(&it.cursor, list, 0);
    return ++it;
  }
  std::default_sentinel_t end() const { return {}; }
};

template <typename T>
inline genlist_range<T> genlist_items(genlist *list)
{
  return {list};
}

// Defines the typed wrappers of a list of T named PREFIX_make_empty,
// PREFIX_count, PREFIX_item_at, PREFIX_put_front, PREFIX_put_back,
// PREFIX_drop and PREFIX_clear, e.g. GENLIST_TYPED_WRAPPERS(city_list, city).
#define GENLIST_TYPED_WRAPPERS(PREFIX, T)                                     \
  inline void PREFIX##_make_empty(genlist *list) { genlist_make_empty(list); } \
  inline int PREFIX##_count(const genlist *list) { return genlist_count(list); } \
  inline T *PREFIX##_item_at(const genlist *list, int index)                  \
  {                                                                           \
    return static_cast<T *>(genlist_item_at(list, index));                    \
  }                                                                           \
  inline void PREFIX##_put_front(genlist *list, T *item)                      \
  {                                                                           \
    genlist_put_at(list, item, 0);                                            \
  }                                                                           \
  inline void PREFIX##_put_back(genlist *list, T *item)                       \
  {                                                                           \
    genlist_put_at(list, item, -1);                                           \
  }                                                                           \
  inline void PREFIX##_drop(genlist *list, const T *item) { genlist_drop(list, item); } \
  inline void PREFIX##_clear(genlist *list) { genlist_clear(list); }
