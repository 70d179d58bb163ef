/*
 * Implements the linked list with a sentinel closing both ends: the first link's prev and the last
 * link's next lead to it, and its null data ends a walk. The sentinel's own links keep pointing at
 * itself, so a walk has to enter through head or tail. Each edit must keep head, tail and count in
 * agreement, since lookups trust the count to choose their direction.
 */
#include "genlist.h"

#include <cassert>
#include <cstdlib>

#include "mem.h"

namespace {

// One array of element pointers serves every sort, grown as needed.
void **sort_array = nullptr;
int sort_capacity = 0;

// The sentinel is only ever read through a walk's result, so handing it out
// of a const list as a plain link is safe.
genlist_node *genlist_walk_to(const genlist *list, int index)
{
  // On an empty list head and tail are the sentinel, so indexes 0 and -1 yield its null data
  // without a special case.
  if (index == 0) {
    return list->head;
  }
  if (index == -1) {
    return list->tail;
  }
  if (index < -1 || index >= list->count) {
    return const_cast<genlist_node *>(&list->sentinel);
  }
  genlist_node *link = list->head;
  if (index < list->count / 2) {
    for (int i = 0; i < index; i++) {
      link = link->next;
    }
  } else {
    link = list->tail;
    // With 10 elements, index 7 starts at the tail and takes 10 - 7 - 1 = 2 steps back.
    for (int i = list->count - index - 1; i > 0; i--) {
      link = link->prev;
    }
  }
  return link;
}

genlist_node *genlist_new_link(void *data)
{
  auto *link = static_cast<genlist_node *>(QEL_MALLOC(sizeof(genlist_node)));
  link->data = data;
  return link;
}

}  // namespace

void genlist_make_empty(genlist *list)
{
  list->count = 0;
  list->sentinel.next = &list->sentinel;
  list->sentinel.prev = &list->sentinel;
  list->sentinel.data = nullptr;
  list->head = &list->sentinel;
  list->tail = &list->sentinel;
}

int genlist_count(const genlist *list)
{
  return list->count;
}

void *genlist_item_at(const genlist *list, int index)
{
  return genlist_walk_to(list, index)->data;
}

genlist_node *genlist_node_at(genlist *list, int index)
{
  return genlist_walk_to(list, index);
}

void genlist_put_at(genlist *list, void *data, int position)
{
  // A null element would look like the sentinel and end walks early.
  assert(data);
  genlist_node *link = genlist_new_link(data);
  genlist_node *sentinel = &list->sentinel;
  if (list->count == 0) {
    link->next = sentinel;
    link->prev = sentinel;
    list->head = link;
    list->tail = link;
  } else if (position == 0) {
    link->next = list->head;
    link->prev = sentinel;
    list->head->prev = link;
    list->head = link;
  } else if (position < 0 || position >= list->count) {
    link->next = sentinel;
    link->prev = list->tail;
    list->tail->next = link;
    list->tail = link;
  } else {
    genlist_node *at = genlist_node_at(list, position);
    link->next = at;
    link->prev = at->prev;
    at->prev->next = link;
    at->prev = link;
  }
  list->count++;
}

void genlist_drop(genlist *list, const void *data)
{
  genlist_node *link = list->head;
  while (link != &list->sentinel && link->data != data) {
    link = link->next;
  }
  if (link == &list->sentinel) {
    return;
  }
  // At either end the neighbour is the sentinel, which is not updated; the list's own end pointer
  // is. Dropping the only link takes both first branches and leaves head and tail at the sentinel.
  if (link == list->head) {
    list->head = link->next;
  } else {
    link->prev->next = link->next;
  }
  if (link == list->tail) {
    list->tail = link->prev;
  } else {
    link->next->prev = link->prev;
  }
  free(link);
  list->count--;
}

void genlist_clear(genlist *list)
{
  genlist_node *link = list->head;
  while (link != &list->sentinel) {
    genlist_node *next = link->next;
    free(link);
    link = next;
  }
  genlist_make_empty(list);
}

void genlist_move(genlist *dest, genlist *src)
{
  // Without this test, moving a list onto itself would clear it.
  if (dest == src) {
    return;
  }
  genlist_clear(dest);
  if (src->count == 0) {
    return;
  }
  dest->count = src->count;
  dest->head = src->head;
  dest->tail = src->tail;
  // The outer links still point at src's sentinel and must be turned to dest's, or a walk would
  // not recognise its end.
  dest->head->prev = &dest->sentinel;
  dest->tail->next = &dest->sentinel;
  genlist_make_empty(src);
}

void genlist_order_by(genlist *list, genlist_compare_fn compare)
{
  if (!compare) {
    free(sort_array);
    sort_array = nullptr;
    sort_capacity = 0;
    return;
  }
  if (list->count < 2) {
    return;
  }
  if (sort_capacity < list->count) {
    // The 10 spare entries save a reallocation when lists grow slowly: sorting 25 elements makes
    // room for 35.
    sort_capacity = list->count + 10;
    sort_array = static_cast<void **>(
        QEL_REALLOC(sort_array, sort_capacity * sizeof(void *)));
  }
  int i = 0;
  for (genlist_node *link = list->head; link != &list->sentinel; link = link->next) {
    sort_array[i++] = link->data;
  }
  qsort(sort_array, list->count, sizeof(void *), compare);
  i = 0;
  for (genlist_node *link = list->head; link != &list->sentinel; link = link->next) {
    // Only the element pointers are rearranged; the links stay in place, so a cursor held across a
    // sort may find another element under it. qsort promises no order among equal elements.
    link->data = sort_array[i++];
  }
}

int genlist_sort_capacity()
{
  return sort_capacity;
}

void genlist_cursor_at(genlist_cursor *cursor, genlist *list, int index)
{
  cursor->list = list;
  cursor->link = genlist_node_at(list, index);
}
