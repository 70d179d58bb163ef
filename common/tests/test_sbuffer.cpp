/*
 * Pins down how the buffer hands out memory from fixed-size blocks. Records are aligned to 16
 * bytes while strings and text follow directly, and when a request does not fit, a new block is
 * chained to the older one. Most tests use blocks of 64 bytes, so that each offset can be worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "sbuffer.h"

namespace {

// Only meaningful for a pointer into the current block; after a new block is chained, older
// pointers no longer relate to sb->buffer.
size_t offset_in_block(const sbuffer *sb, const void *p)
{
  return static_cast<size_t>(static_cast<const char *>(p) - sb->buffer);
}

TEST(Sbuffer, TakesAlignCopiesDoNotAndFullBlocksChain)
{
  static_assert(SBUF_ALIGN_SIZE == 16 && SBUF_HEADER_SIZE == 8,
                "the offsets below assume a 64-bit machine");
  sbuffer *sb = sbuffer_create_sized(64);
  EXPECT_EQ(sb->offset, SBUF_HEADER_SIZE);
  char *first_block = sb->buffer;

  // From offset 8 the take moves up to 16 and ends at 26; the next starts at 32 and ends at 35,
  // where the string's 6 bytes follow, up to 41.
  void *a = sbuffer_take(sb, 10);
  EXPECT_EQ(offset_in_block(sb, a), 16u);
  void *b = sbuffer_take(sb, 3);
  EXPECT_EQ(offset_in_block(sb, b), 32u);
  char *text = sbuffer_copy_string(sb, "Rome!");
  EXPECT_EQ(offset_in_block(sb, text), 35u);
  EXPECT_STREQ(text, "Rome!");
  EXPECT_EQ(sb->offset, 41u);

  // Aligned to 48, 40 bytes would end at 88, past the 64.
  void *c = sbuffer_take(sb, 40);
  EXPECT_NE(sb->buffer, first_block);
  EXPECT_EQ(offset_in_block(sb, c), 16u);
  char *older;
  // Each new block begins with a pointer to the one before.
  memcpy(&older, sb->buffer, sizeof older);
  EXPECT_EQ(older, first_block);
  // What was carved from the older block is untouched by the new one.
  EXPECT_STREQ(text, "Rome!");

  // The largest take fits in a fresh block; a string up to a block less
  // its header does too.
  sbuffer_take(sb, 48);
  EXPECT_EQ(sb->offset, 64u);
  // 55 characters and the terminator make 56, the block less its 8-byte header.
  std::string longest(55, 'x');
  char *copy = sbuffer_copy_string(sb, longest.c_str());
  EXPECT_EQ(offset_in_block(sb, copy), SBUF_HEADER_SIZE);
  EXPECT_EQ(copy, longest);
  sbuffer_release(sb);
}

TEST(Sbuffer, TextTakesFollowEachOtherAndChainWhenFull)
{
  sbuffer *sb = sbuffer_create_sized(64);
  char *first_block = sb->buffer;
  char *a = sbuffer_take_text(sb, 3);
  char *b = sbuffer_take_text(sb, 5);
  EXPECT_EQ(offset_in_block(sb, a), SBUF_HEADER_SIZE);
  EXPECT_EQ(b, a + 3);
  // An aligned take after text skips to the boundary; text after it does not.
  void *record = sbuffer_take(sb, 1);
  EXPECT_EQ(offset_in_block(sb, record), 16u);
  EXPECT_EQ(sbuffer_take_text(sb, 2), static_cast<char *>(record) + 1);
  char *full = sbuffer_take_text(sb, 64 - 19);
  EXPECT_EQ(offset_in_block(sb, full), 19u);
  EXPECT_EQ(sb->offset, 64u);
  EXPECT_EQ(sb->buffer, first_block);
  char *next = sbuffer_take_text(sb, 56);
  EXPECT_NE(sb->buffer, first_block);
  EXPECT_EQ(offset_in_block(sb, next), SBUF_HEADER_SIZE);
  sbuffer_release(sb);
}

TEST(Sbuffer, ManySmallStringsSurviveUntilRelease)
{
  sbuffer *sb = sbuffer_create();
  EXPECT_EQ(sb->size, 65536u);
  std::vector<char *> copies;
  for (int i = 0; i < 20000; i++) {
    copies.push_back(sbuffer_copy_string(sb, std::to_string(i).c_str()));
    auto *record = static_cast<long double *>(sbuffer_take(sb, sizeof(long double)));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % alignof(std::max_align_t), 0u);
    *record = i;
  }
  for (int i = 0; i < 20000; i++) {
    ASSERT_EQ(copies[i], std::to_string(i));
  }
  sbuffer_release(sb);
}

TEST(SbufferDeathTest, OversizedRequestsStop)
{
  sbuffer *sb = sbuffer_create_sized(64);
  // The limit is 64 - 16 = 48 for a take, and 56 with terminator for a string.
  EXPECT_DEATH(sbuffer_take(sb, 49), "size > 0 && size <= \\(sb->size-SBUF_ALIGN_SIZE\\)");
  EXPECT_DEATH(sbuffer_take(sb, 0), "size > 0");
  std::string too_long(56, 'x');
  EXPECT_DEATH(sbuffer_copy_string(sb, too_long.c_str()), "size <= \\(sb->size-sizeof\\(char\\*\\)\\)");
  EXPECT_DEATH(sbuffer_create_sized(32), "size>2\\*SBUF_ALIGN_SIZE");
  sbuffer_release(sb);
}

}  // namespace
