// A chain of large blocks from which many small strings and records are
// carved, all released together: a parsed file keeps every name and value
// in one, so thousands of small allocations become a few blocks and one
// release.
#pragma once

#include <cstddef>

// Every take starts on this boundary, so any record may be carved out.
#define SBUF_ALIGN_SIZE (alignof(std::max_align_t))
// Each block begins with the address of the block made before it (null in
// the first), so the blocks form a chain from the newest to the oldest.
#define SBUF_HEADER_SIZE (sizeof(char *))

struct sbuffer {
  char *buffer;   // the current block
  size_t size;    // bytes per block
  size_t offset;  // next free byte in the current block
};

// 65536-byte blocks.
sbuffer *sbuffer_create();
// The first block is allocated at once; blocks must exceed 2 * SBUF_ALIGN_SIZE.
sbuffer *sbuffer_create_sized(size_t size);
// size bytes starting on an SBUF_ALIGN_SIZE boundary of the block; at most
// a block less SBUF_ALIGN_SIZE.
void *sbuffer_take(sbuffer *sb, size_t size);
// size bytes for characters, not aligned; at most a block less its header.
char *sbuffer_take_text(sbuffer *sb, size_t size);
// A copy of the text with its terminator, not aligned.
char *sbuffer_copy_string(sbuffer *sb, const char *text);
// Releases every block and the record; whatever was carved out goes with it.
void sbuffer_release(sbuffer *sb);
