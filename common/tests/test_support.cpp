/*
 * Checks bounded formatting and copying, case-blind comparison and a walk to the end of a string.
 * The buffers are made just too small or just large enough, so that both the cut text and the
 * returned full length show.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support.h"

namespace {

TEST(SafeFormatting, TruncatesAndReportsTheFullLength)
{
  char five[5];
  EXPECT_EQ(safe_snprintf(five, sizeof(five), "%s", "0123456789"), 10);
  EXPECT_STREQ(five, "0123");

  char sixteen[16] = "ab";
  EXPECT_EQ(append_snprintf(sixteen, sizeof(sixteen), "%d", 42), 4);
  EXPECT_STREQ(sixteen, "ab42");

  char small[6] = "abc";
  // 3 + 5 = 8 is the full length, though only five characters and the terminator fit.
  EXPECT_EQ(append_snprintf(small, sizeof(small), "%s", "defgh"), 8);
  EXPECT_STREQ(small, "abcde");
}

TEST(SafeCopying, CopiesAndAppendsWithinTheBuffer)
{
  char three[3];
  EXPECT_EQ(safe_strlcpy(three, "hello", sizeof(three)), 5u);
  EXPECT_STREQ(three, "he");
  char six[6];
  EXPECT_EQ(safe_strlcpy(six, "hello", sizeof(six)), 5u);
  EXPECT_STREQ(six, "hello");

  char five[5] = "abc";
  EXPECT_EQ(safe_strlcat(five, "def", sizeof(five)), 6u);
  EXPECT_STREQ(five, "abcd");
}

TEST(CaseInsensitiveCompare, FoldsOnlyUpperCaseLetters)
{
  EXPECT_EQ(str_casecmp("Settlers", "sETTLERS"), 0);
  // Without folding, 'B' (66) would sort before 'a' (97).
  EXPECT_LT(str_casecmp("a", "B"), 0);
  EXPECT_GT(str_casecmp("b", "A"), 0);
  EXPECT_LT(str_casecmp("abc", "abcd"), 0);
  EXPECT_EQ(str_ncasecmp("abcX", "ABcY", 3), 0);
  EXPECT_NE(str_ncasecmp("abcX", "ABcY", 4), 0);
  // Bytes above 127 compare as their negative signed values.
  EXPECT_LT(str_casecmp("\xe9", "a"), 0);
}

TEST(StringEnd, WalksToTheTerminatorAndCountsDown)
{
  char buffer[32] = "city";
  size_t left = sizeof(buffer);
  char *end = string_end_remaining(buffer, &left);
  EXPECT_EQ(end, buffer + 4);
  // 32 - 4 = 28, which still includes the terminator's byte.
  EXPECT_EQ(left, 28u);
}

TEST(SupportDeathTest, ChecksStopWithTheFailedCondition)
{
  char full[4] = "abc";
  // The text is already 3 long, which is not below the size of 3.
  EXPECT_DEATH(safe_strlcat(full, "x", 3), "len_dest<n");
  EXPECT_DEATH(safe_strlcpy(full, "x", 0), "n>0");
}

}  // namespace
