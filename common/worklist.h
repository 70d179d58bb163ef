// Worklists: the production queue of a city, and the named lists a player
// keeps to copy into cities.
#pragma once

#define MAX_LEN_WORKLIST 16
#define MAX_LEN_WORKLIST_NAME 32

// An entry holds an improvement number (0..67), or a unit type number plus
// WORKLIST_UNIT_BASE, or WORKLIST_END, after which nothing counts.
#define WORKLIST_UNIT_BASE 68
#define WORKLIST_END 284

struct worklist {
  int is_valid;
  char name[MAX_LEN_WORKLIST_NAME];
  int ids[MAX_LEN_WORKLIST];
};

worklist *worklist_allocate();
void worklist_set_empty(worklist *pwl);
void worklist_release(worklist *pwl);

bool worklist_has_no_entries(const worklist *pwl);
bool worklist_item_at(const worklist *pwl, int *id, bool *is_unit, int index);
bool worklist_front(const worklist *pwl, int *id, bool *is_unit);
int worklist_raw_at(const worklist *pwl, int index);
int worklist_raw_first(const worklist *pwl);

void worklist_delete_at(worklist *pwl, int index);
void worklist_pop_front(worklist *pwl);
void worklist_copy(worklist *dest, const worklist *src);
