#include "astring.h"

#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "mem.h"

namespace {

// The first growth from nothing gives 15, then 37, 70, 120...; a request
// beyond that is met exactly. A capacity so large that the step would wrap
// asks for everything, which the allocator then refuses as exhaustion.
size_t grown_capacity(size_t n_alloc, size_t n)
{
  size_t step = n_alloc > (SIZE_MAX - 30) / 3 ? SIZE_MAX : (3 * n_alloc + 30) / 2;
  return n > step ? n : step;
}

}  // namespace

void astring_clear(astring *astr)
{
  assert(astr);
  astr->str = nullptr;
  astr->n = 0;
  astr->n_alloc = 0;
}

void astring_reserve(astring *astr, size_t n)
{
  assert(astr);
  astr->n = n;
  if (n <= astr->n_alloc) {
    return;
  }
  size_t grown = grown_capacity(astr->n_alloc, n);
  astr->str = static_cast<char *>(QEL_REALLOC(astr->str, grown));
  astr->n_alloc = grown;
}

void astring_release(astring *astr)
{
  assert(astr);
  if (astr->n_alloc != 0) {
    assert(astr->str);
    free(astr->str);
  }
  astring_clear(astr);
}

void dyn_array_init(dyn_array *ath, size_t size)
{
  assert(ath);
  ath->ptr = nullptr;
  ath->size = size;
  ath->n = 0;
  ath->n_alloc = 0;
}

void dyn_array_reserve(dyn_array *ath, size_t n)
{
  assert(ath);
  assert(ath->size>0);
  ath->n = n;
  if (n <= ath->n_alloc) {
    return;
  }
  size_t count = grown_capacity(ath->n_alloc, n);
  if (count > SIZE_MAX / ath->size) {
    mem_exhausted("realloc", ULONG_MAX, __LINE__, __FILE__);
  }
  ath->ptr = QEL_REALLOC(ath->ptr, count * ath->size);
  ath->n_alloc = count;
}

void dyn_array_free(dyn_array *ath)
{
  assert(ath);
  if (ath->n_alloc != 0) {
    assert(ath->ptr);
    free(ath->ptr);
  }
  dyn_array_init(ath, ath->size);
}
