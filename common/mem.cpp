/*
 * Turns a failed allocation into a logged fatal end, so a caller need not test the result unless
 * it asked for zero bytes, which logs a warning and gives null. New blocks, whether zeroed, copied
 * from a text or asked for through a null realloc, all come from mem_malloc. Blocks live on the C
 * heap and are released with free.
 */
#include "mem.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "log.h"

void mem_exhausted(const char *called_as, unsigned long size, int line,
                   const char *file)
{
  log_message(LOG_FATAL, "Out of memory trying to %s %lu bytes at line %d of %s.",
              called_as, size, line, file);
  fatal_exit();
}

namespace {

void mem_zero_size_warning(const char *called_as, unsigned long size, int line,
                           const char *file)
{
  log_message(LOG_NORMAL, "Warning: %s with size %lu at line %d of %s",
              called_as, size, line, file);
}

// operator new fails through the same fatal path as the wrappers; it cannot
// tell its size or caller, so the report says so.
void mem_new_handler()
{
  mem_exhausted("new", 0, 0, "operator new");
}

// The comma expression installs the handler during static initialization; the value true is only a
// by-product.
const bool new_handler_installed = (std::set_new_handler(mem_new_handler), true);

}  // namespace

void *mem_malloc(size_t size, const char *called_as, int line, const char *file)
{
  (void)new_handler_installed;
  if (size == 0) {
    mem_zero_size_warning(called_as, 0, line, file);
    return nullptr;
  }
  void *block = malloc(size);
  if (!block) {
    mem_exhausted(called_as, size, line, file);
  }
  return block;
}

void *mem_realloc(void *block, size_t size, const char *called_as, int line,
                  const char *file)
{
  if (!block) {
    return mem_malloc(size, called_as, line, file);
  }
  // What realloc does with size zero varies between C libraries; freeing here settles it as block
  // gone, null returned.
  if (size == 0) {
    mem_zero_size_warning(called_as, 0, line, file);
    free(block);
    return nullptr;
  }
  void *moved = realloc(block, size);
  if (!moved) {
    mem_exhausted(called_as, size, line, file);
  }
  return moved;
}

void *mem_calloc(size_t count, size_t elsize, const char *called_as, int line,
                 const char *file)
{
  // Must stay ahead of the wrap check, which divides by elsize.
  if (count == 0 || elsize == 0) {
    mem_zero_size_warning(called_as, 0, line, file);
    return nullptr;
  }
  // A product that wraps would hand back a short block: treat it as exhaustion.
  if (count > SIZE_MAX / elsize) {
    mem_exhausted(called_as, ULONG_MAX, line, file);
  }
  // Past both checks the product is exact and nonzero, so memset never gets a null block.
  size_t size = count * elsize;
  void *block = mem_malloc(size, called_as, line, file);
  memset(block, 0, size);
  return block;
}

char *mem_strdup(const char *text, const char *called_as, int line,
                 const char *file)
{
  // Counts the NUL, so an empty text still asks for one byte and gets a real copy.
  size_t size = strlen(text) + 1;
  char *copy = static_cast<char *>(mem_malloc(size, called_as, line, file));
  memcpy(copy, text, size);
  return copy;
}
