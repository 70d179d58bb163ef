// Growable buffers whose users say how much they need and then write into
// them: `astring` for characters, `dyn_array` for fixed-size elements. Both
// grow by about half again each time, so appends stay amortised constant,
// and never shrink until released.
#pragma once

#include <cstddef>

struct astring {
  char *str = nullptr;
  size_t n = 0;        // size last asked for, terminator included as the caller counts it
  size_t n_alloc = 0;  // bytes allocated
};

struct dyn_array {
  void *ptr = nullptr;
  size_t size = 0;     // bytes per element
  size_t n = 0;        // elements last asked for
  size_t n_alloc = 0;  // elements allocated
};

// Sets {null, 0, 0} without releasing anything: the initialisation.
void astring_clear(astring *astr);
// Sets n; grows to max(n, (3 * n_alloc + 30) / 2) bytes when n exceeds what
// is allocated, keeping the contents.
void astring_reserve(astring *astr, size_t n);
void astring_release(astring *astr);

void dyn_array_init(dyn_array *ath, size_t size);
void dyn_array_reserve(dyn_array *ath, size_t n);
// Releases the elements and empties the array; the element size stays.
void dyn_array_free(dyn_array *ath);
