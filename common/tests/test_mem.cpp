/*
 * Drives the checked allocation wrappers through zero-sized requests, ordinary use and exhaustion.
 * The MemTest cases compare log lines gathered in `captured`, so an unexpected warning fails them
 * as surely as a missing one. Exhaustion ends the process, so it runs apart from the fixture in a
 * death test, where the child's exit status and error output are compared instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "log.h"
#include "mem.h"
#include "test_log_capture.h"

// Let a failed malloc return null under the address sanitizer, as it does
// without it, so the fatal path is what is tested.
extern "C" const char *__asan_default_options()
{
  return "allocator_may_return_null=1";
}

namespace {

class MemTest : public LogCaptureTest {};

TEST_F(MemTest, ZeroSizedRequestsWarnAndYieldNothing)
{
  EXPECT_EQ(mem_malloc(0, "malloc", 12, "x.cpp"), nullptr);
  EXPECT_EQ(mem_calloc(0, 4, "calloc", 13, "x.cpp"), nullptr);
  EXPECT_EQ(mem_calloc(4, 0, "calloc", 14, "x.cpp"), nullptr);
  EXPECT_EQ(mem_realloc(nullptr, 0, "realloc", 15, "x.cpp"), nullptr);
  // A live block here shows that the warning and the null result depend on the size, not on a null
  // pointer.
  void *block = QEL_MALLOC(8);
  EXPECT_EQ(mem_realloc(block, 0, "realloc", 16, "x.cpp"), nullptr);
  EXPECT_EQ(captured, (std::vector<std::string>{
    "1: Warning: malloc with size 0 at line 12 of x.cpp",
    "1: Warning: calloc with size 0 at line 13 of x.cpp",
    "1: Warning: calloc with size 0 at line 14 of x.cpp",
    "1: Warning: realloc with size 0 at line 15 of x.cpp",
    "1: Warning: realloc with size 0 at line 16 of x.cpp",
  }));
}

TEST_F(MemTest, CallocClearsAndStrdupCopiesTheTerminator)
{
  auto *cleared = static_cast<unsigned char *>(QEL_CALLOC(3, 4));
  for (int i = 0; i < 12; i++) {
    EXPECT_EQ(cleared[i], 0);
  }
  free(cleared);
  char *empty = QEL_STRDUP("");
  EXPECT_EQ(empty[0], '\0');
  free(empty);
  char *copy = QEL_STRDUP("settler");
  EXPECT_STREQ(copy, "settler");
  free(copy);
  auto *grown = static_cast<char *>(QEL_REALLOC(nullptr, 4));
  // Four bytes take in the terminator, so the string comparison after growing to 4096 is valid.
  memcpy(grown, "abc", 4);
  grown = static_cast<char *>(QEL_REALLOC(grown, 4096));
  EXPECT_STREQ(grown, "abc");
  free(grown);
  EXPECT_TRUE(captured.empty());
}

TEST(MemDeathTest, ExhaustionIsFatalWithStatusOne)
{
  // EXPECT_EXIT matches its pattern against the child's standard error, so the log must go there
  // and not into a vector.
  log_reset();
  EXPECT_EXIT(mem_malloc(SIZE_MAX / 2, "malloc", 7, "big.cpp"),
              testing::ExitedWithCode(1),
              "0: Out of memory trying to malloc [0-9]+ bytes at line 7 of big.cpp.");
  // A count times size that wraps must not become a short block.
  EXPECT_EXIT(mem_calloc(SIZE_MAX / 2, 4, "calloc", 8, "big.cpp"),
              testing::ExitedWithCode(1),
              "0: Out of memory trying to calloc [0-9]+ bytes at line 8 of big.cpp.");
#ifndef __SANITIZE_ADDRESS__
  // The address sanitizer reports a failed operator new itself.
  volatile size_t huge = size_t{1} << 50;
  // The size, 2^50 bytes, is volatile and so read at run time, which keeps the compiler from
  // reasoning about the request.
  EXPECT_EXIT(::operator delete(::operator new(huge)),
              testing::ExitedWithCode(1), "0: Out of memory trying to new");
#endif
}

}  // namespace
