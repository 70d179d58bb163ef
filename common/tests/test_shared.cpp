/*
 * Checks option parsing, prefix matching and the small text shapers against exact expected
 * results. The option tests go through a helper that builds an argv from strings and hands back
 * both the value found and the index left behind. The prefix test reaches a three-name table
 * through two callbacks. Texts that are changed in place live in local char arrays, since literals
 * must not be written to.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shared.h"
#include "support.h"

namespace {

// The strings are taken by value so that argv points at writable copies that last until the
// return; the result is copied into *value before they go.
int option_index_after(std::vector<std::string> args, const char *name,
                       std::string *value)
{
  std::vector<char *> argv;
  for (std::string &a : args) {
    argv.push_back(a.data());
  }
  // Starts past the program name. A value in the next argument moves the index on to 2, an inline
  // one leaves it at 1.
  int i = 1;
  char *found = option_value(name, argv.data(), &i, static_cast<int>(argv.size()));
  *value = found ? found : "(none)";
  return i;
}

TEST(OptionValue, TakesInlineAndNextArgumentValues)
{
  std::string value;
  EXPECT_EQ(option_index_after({"srv", "--port=5556"}, "--port", &value), 1);
  EXPECT_EQ(value, "5556");
  EXPECT_EQ(option_index_after({"srv", "--port", "5556"}, "--port", &value), 2);
  EXPECT_EQ(value, "5556");
  EXPECT_EQ(option_index_after({"srv", "-p", "7"}, "--port", &value), 2);
  EXPECT_EQ(value, "7");
  EXPECT_EQ(option_index_after({"srv", "--portx"}, "--port", &value), 1);
  EXPECT_EQ(value, "(none)");
  EXPECT_EXIT(option_index_after({"srv", "-p"}, "--port", &value),
              testing::ExitedWithCode(1), "Missing argument for \"--port\".");
}

TEST(OptionMatches, AcceptsLongAndShortForms)
{
  EXPECT_TRUE(option_matches("--help", "--help"));
  EXPECT_TRUE(option_matches("--help", "-h"));
  EXPECT_TRUE(option_matches("--help", "-hx"));
  EXPECT_FALSE(option_matches("--help", "--h"));
  EXPECT_FALSE(option_matches("--help", "-H"));
}

const char *const greek[] = {"alpha", "alpine", "beta"};
const char *greek_name(int i)
{
  return greek[i];
}
int bounded_nocase(const char *name, const char *prefix, size_t n)
{
  return str_ncasecmp(name, prefix, n);
}

TEST(PrefixMatch, ClassifiesPrefixes)
{
  struct match_case {
    const char *prefix;
    size_t max_len;
    int result;
    int index;
  };
  const match_case cases[] = {
    {"alp", 0, PREFIX_AMBIGUOUS, 0}, {"alpha", 0, PREFIX_EXACT, 0},
    {"ALPINE", 0, PREFIX_EXACT, 1},  {"b", 0, PREFIX_ONLY, 2},
    {"x", 0, PREFIX_NO_MATCH, -1},   {"", 0, PREFIX_EMPTY, -1},
    {"alpine", 4, PREFIX_TOO_LONG, -1},
  };
  for (const match_case &c : cases) {
    // Rows that expect -1 pass when the call leaves this preset alone.
    int index = -1;
    EXPECT_EQ(prefix_match(greek_name, 3, c.max_len, bounded_nocase, c.prefix,
                           &index),
              c.result)
        << c.prefix;
    EXPECT_EQ(index, c.index) << c.prefix;
  }
  EXPECT_STREQ(match_result_text(PREFIX_NO_MATCH), "non-match");
}

TEST(TextShapers, YearsCommasAndArticles)
{
  EXPECT_STREQ(year_text(-4000), "4000 BC");
  EXPECT_STREQ(year_text(0), "0 AD");
  EXPECT_STREQ(year_text(1), "1 AD");
  EXPECT_STREQ(int_with_commas(1234567), "1,234,567");
  EXPECT_STREQ(int_with_commas(123), "123");
  EXPECT_STREQ(int_with_commas(-1234), "-1,234");
  EXPECT_STREQ(int_with_commas(-123), "-123");
  // INT_MIN is written as a difference because 2147483648 does not fit an int, and negating it
  // would overflow.
  EXPECT_STREQ(int_with_commas(-2147483647 - 1), "-2,147,483,648");
  EXPECT_STREQ(article_suffix('E'), "n");
  EXPECT_STREQ(article_suffix('s'), "");
  EXPECT_STREQ(skip_translation_qualifier("?wonder:w"), "w");
  EXPECT_STREQ(skip_translation_qualifier("?plain"), "?plain");
}

TEST(TextShapers, PrintableNamesRefuseControlBytes)
{
  EXPECT_STREQ(printable_name("Hannu"), "Hannu");
  EXPECT_STREQ(printable_name(std::string(40, 'x').c_str()),
               std::string(31, 'x').c_str());
  EXPECT_EQ(printable_name("bad\x07name"), nullptr);
  EXPECT_EQ(printable_name("bad\x7fname"), nullptr);
  EXPECT_EQ(printable_name("bad\x9bname"), nullptr);
  EXPECT_STREQ(printable_name("J\xf6rg"), "J\xf6rg");
}

TEST(TextShapers, TrimmingAndWrapping)
{
  char padded[] = "  name \t ";
  EXPECT_STREQ(skip_leading_spaces(padded), "name \t ");
  trim_trailing_spaces(padded);
  EXPECT_STREQ(padded, "  name");
  char dots[] = "end...";
  trim_trailing_char(dots, '.');
  EXPECT_STREQ(dots, "end");

  // The first word has 15 letters, more than the width of 10, so it stays whole and the break
  // falls on the space after it.
  char wrap[] = "abcdefghijklmno xyz";
  EXPECT_EQ(wordwrap_text(wrap, 10), 1);
  EXPECT_STREQ(wrap, "abcdefghijklmno\nxyz");
  char text[] = "one two three four five";
  // "three four" would be 10 wide and is split, while "four five" is exactly 9 and fits. The
  // result counts the breaks made.
  EXPECT_EQ(wordwrap_text(text, 9), 2);
  EXPECT_STREQ(text, "one two\nthree\nfour five");

  char *centred = center_text_lines("ab\nabcdefg");
  // The widest line has 7 characters, so "ab" gets (7 - 2) / 2 = 2 spaces.
  EXPECT_STREQ(centred, "  ab\nabcdefg");
  free(centred);
}

}  // namespace
