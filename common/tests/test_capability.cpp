/*
 * Checks how capability words are found in a list, how one side's mandatory words are held against
 * the other side's list, and how the process's own list is set from the environment. The first two
 * are tables of pure calls; the last changes the environment and the global own_capabilities, so
 * the order of its steps matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "capability.h"

namespace {

const char *const builtin =
    "+1.11 diplomat_investigate_fix production_change_fix game_ruleset "
    "nuclear_fallout land_channel_requirement";

TEST(Capability, WordsInLists)
{
  // Words match whole and by case. A leading plus in the list is skipped, but one in the word
  // sought is not, so "1.11" is found in the built-in list and "+1.11" is not. An empty word
  // matches only the gap between two adjacent commas.
  struct in_list_case {
    const char *word;
    const char *list;
    int expected;
  };
  const in_list_case cases[] = {
    {"game_ruleset", builtin, 1},
    {"1.11", builtin, 1},
    {"+1.11", builtin, 0},
    {"Game_ruleset", builtin, 0},
    {"land_channel_requirement", builtin, 1},
    {"game", "game_ruleset", 0},
    {"game_ruleset", "game", 0},
    {"a", "a,b  c", 1},
    {"b", "a,b  c", 1},
    {"c", "a,b  c", 1},
    {"b  c", "a,b  c", 0},
    {"x", "+x, y", 1},
    {"y", "+x, y", 1},
    {"c", "\ta\n,\tc\r", 1},
    {"b", "a,,b", 1},
    {"a", "", 0},
    {"", "a,,b", 1},
    {"", "a b", 0},
  };
  for (const in_list_case &c : cases) {
    EXPECT_EQ(capability_in_list(c.word, c.list), c.expected)
        << "'" << c.word << "' in '" << c.list << "'";
  }
}

TEST(Capability, MandatoryWordsBothWays)
{
  struct mandatory_case {
    const char *required;
    const char *other;
    int expected;
  };
  // Only words with a plus in the first list are demanded, and the second list may hold them with
  // or without it. The built-in list thus demands 1.11 alone.
  const mandatory_case cases[] = {
    {builtin, "game_ruleset nuclear_fallout", 0},
    {builtin, "1.11", 1},
    {builtin, "+1.11", 1},
    {"1.11 game_ruleset", "", 1},
    {"", "", 1},
    {"+a,+b", "b a", 1},
    {"+a,+b", "a", 0},
    {"+a ,, +b x", "+b,+a", 1},
    {"+a\t+b", "a\t+b", 0},  // only spaces and commas split the first list
  };
  for (const mandatory_case &c : cases) {
    EXPECT_EQ(mandatory_caps_present(c.required, c.other), c.expected)
        << "'" << c.required << "' against '" << c.other << "'";
  }
  // Agreement both ways is two calls.
  EXPECT_EQ(mandatory_caps_present("+1.11", "+1.11 +new_thing"), 1);
  EXPECT_EQ(mandatory_caps_present("+1.11 +new_thing", "+1.11"), 0);
}

TEST(Capability, SetupTakesTheEnvironmentCutTo511)
{
  unsetenv("MAROVAN_CAPS");
  capability_setup();
  EXPECT_STREQ(own_capabilities, builtin);

  std::string long_caps;
  for (int i = 0; long_caps.size() < 600; i++) {
    long_caps += "w" + std::to_string(i) + " ";
  }
  // The loop may overshoot, so the text is trimmed to exactly 600 characters, still well beyond
  // the 511 kept.
  long_caps.resize(600);
  setenv("MAROVAN_CAPS", long_caps.c_str(), 1);
  capability_setup();
  EXPECT_EQ(std::string(own_capabilities), long_caps.substr(0, 511));

  // A variable that is set but empty counts as a choice and gives an empty list, not the built-in
  // one.
  setenv("MAROVAN_CAPS", "", 1);
  capability_setup();
  EXPECT_STREQ(own_capabilities, "");
  unsetenv("MAROVAN_CAPS");
}

}  // namespace
