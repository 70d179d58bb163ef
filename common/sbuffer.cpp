/*
 * Carves records and strings from the newest block by advancing one offset, shared by aligned and
 * character takes. When a request does not fit, a new block is chained in front and the old one's
 * tail stays unused. Blocks are never moved or resized, so carved pointers stay valid until
 * sbuffer_release walks the chain.
 */
#include "sbuffer.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "mem.h"

namespace {

constexpr size_t SBUF_DEFAULT_BLOCK_SIZE = 65536;
static_assert(SBUF_HEADER_SIZE <= SBUF_ALIGN_SIZE,
              "the block header must fit before the first aligned take");

// The old block's address must be stored in the new block before sb->buffer changes, or the older
// blocks could no longer be reached for release.
void sbuffer_chain_block(sbuffer *sb)
{
  char *block = static_cast<char *>(QEL_MALLOC(sb->size));
  memcpy(block, &sb->buffer, sizeof(char *));
  sb->buffer = block;
  sb->offset = SBUF_HEADER_SIZE;
}

void sbuffer_assert_usable(const sbuffer *sb)
{
  assert(sb && sb->buffer && (sb->size>0) && (sb->offset>0));
  (void)sb;
}

}  // namespace

sbuffer *sbuffer_create()
{
  return sbuffer_create_sized(SBUF_DEFAULT_BLOCK_SIZE);
}

sbuffer *sbuffer_create_sized(size_t size)
{
  assert(size>2*SBUF_ALIGN_SIZE);
  sbuffer *sb = static_cast<sbuffer *>(QEL_MALLOC(sizeof(sbuffer)));
  sb->buffer = nullptr;
  sb->size = size;
  sbuffer_chain_block(sb);
  return sb;
}

void *sbuffer_take(sbuffer *sb, size_t size)
{
  sbuffer_assert_usable(sb);
  assert(size > 0 && size <= (sb->size-SBUF_ALIGN_SIZE));
  size_t misalign = sb->offset % SBUF_ALIGN_SIZE;
  if (misalign != 0) {
    sb->offset += SBUF_ALIGN_SIZE - misalign;
  }
  // Rounding up may push the offset past the block's end; testing that first keeps the unsigned
  // subtraction from wrapping to a huge size.
  if (sb->offset > sb->size || size > sb->size - sb->offset) {
    sbuffer_chain_block(sb);
    // A fresh block's header is smaller than the alignment.
    sb->offset = SBUF_ALIGN_SIZE;
    assert(size <= (sb->size - sb->offset));
  }
  void *taken = sb->buffer + sb->offset;
  sb->offset += size;
  return taken;
}

char *sbuffer_take_text(sbuffer *sb, size_t size)
{
  sbuffer_assert_usable(sb);
  assert(size <= (sb->size-SBUF_HEADER_SIZE));
  if (sb->offset > sb->size || size > sb->size - sb->offset) {
    sbuffer_chain_block(sb);
  }
  char *taken = sb->buffer + sb->offset;
  sb->offset += size;
  return taken;
}

char *sbuffer_copy_string(sbuffer *sb, const char *text)
{
  size_t size = strlen(text) + 1;
  sbuffer_assert_usable(sb);
  assert(size <= (sb->size-sizeof(char*)));
  char *copy = sbuffer_take_text(sb, size);
  memcpy(copy, text, size);
  return copy;
}

void sbuffer_release(sbuffer *sb)
{
  assert(sb && sb->buffer);
  char *block = sb->buffer;
  while (block) {
    char *older;
    // The link lies inside the block, so it is read before the block is freed.
    memcpy(&older, block, sizeof(char *));
    free(block);
    block = older;
  }
  free(sb);
}
