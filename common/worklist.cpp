/*
 * Keeps a worklist as a fixed array of 16 entries that ends at the first WORKLIST_END, or at the
 * array's end when it is full. Readers stop at that mark, while the raw accessors return a slot's
 * number undecoded. Deleting shifts the later slots forward and puts a mark in the last one.
 */
#include "worklist.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "mem.h"
#include "support.h"

// The caller owns the list and gives it back through worklist_release.
worklist *worklist_allocate()
{
  worklist *pwl = static_cast<worklist *>(QEL_MALLOC(sizeof(worklist)));
  worklist_set_empty(pwl);
  return pwl;
}

void worklist_set_empty(worklist *pwl)
{
  pwl->is_valid = 1;
  safe_strcpy_array(pwl->name, "a worklist");
  // The mark in slot 0 is what makes the list empty; the zeros behind it would otherwise read as
  // improvement 0.
  pwl->ids[0] = WORKLIST_END;
  for (int i = 1; i < MAX_LEN_WORKLIST; i++) {
    pwl->ids[i] = 0;
  }
}

void worklist_release(worklist *pwl)
{
  free(pwl);
}

bool worklist_has_no_entries(const worklist *pwl)
{
  return !pwl || pwl->ids[0] == WORKLIST_END;
}

bool worklist_item_at(const worklist *pwl, int *id, bool *is_unit, int index)
{
  if (index < 0 || index >= MAX_LEN_WORKLIST) {
    return false;
  }
  // Everything behind the first end mark is stale.
  for (int i = 0; i <= index; i++) {
    if (pwl->ids[i] == WORKLIST_END) {
      return false;
    }
  }
  // Splits the entry at 68: 70 is unit type 2, and 67 is improvement 67. The outputs are left
  // untouched when the function returns false.
  int entry = pwl->ids[index];
  *is_unit = entry >= WORKLIST_UNIT_BASE;
  *id = *is_unit ? entry - WORKLIST_UNIT_BASE : entry;
  return true;
}

bool worklist_front(const worklist *pwl, int *id, bool *is_unit)
{
  if (worklist_has_no_entries(pwl)) {
    return false;
  }
  return worklist_item_at(pwl, id, is_unit, 0);
}

int worklist_raw_at(const worklist *pwl, int index)
{
  assert(index >= 0 && index < MAX_LEN_WORKLIST);
  return pwl->ids[index];
}

int worklist_raw_first(const worklist *pwl)
{
  return pwl->ids[0];
}

void worklist_delete_at(worklist *pwl, int index)
{
  if (index < 0 || index >= MAX_LEN_WORKLIST) {
    return;
  }
  // Moves raw slots without looking for the mark, so index should name a real entry. For index 15
  // the length is 0 and only the mark below is written.
  memmove(&pwl->ids[index], &pwl->ids[index + 1],
          (MAX_LEN_WORKLIST - 1 - index) * sizeof(pwl->ids[0]));
  pwl->ids[MAX_LEN_WORKLIST - 1] = WORKLIST_END;
}

void worklist_pop_front(worklist *pwl)
{
  worklist_delete_at(pwl, 0);
}

void worklist_copy(worklist *dest, const worklist *src)
{
  memcpy(dest->ids, src->ids, sizeof(dest->ids));
  safe_strcpy_array(dest->name, src->name);
  dest->is_valid = src->is_valid;
}
