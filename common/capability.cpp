/*
 * Holds this program's capability list and compares word lists. Both public queries rest on
 * caps_list_has, which scans the text in place and copies nothing.
 */
#include "capability.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "support.h"

char own_capabilities[MAX_LEN_CAPSTR];

namespace {

const char *const builtin_capabilities =
    "+1.11 diplomat_investigate_fix production_change_fix game_ruleset "
    "nuclear_fallout land_channel_requirement";

bool is_word_end(char c)
{
  return c == '\0' || c == ',' || isspace(static_cast<unsigned char>(c));
}

// Whether the len characters at word are a word of the list. The lists are
// only read, never cut.
bool caps_list_has(const char *word, size_t len, const char *list)
{
  const char *p = list;
  for (;;) {
    while (isspace(static_cast<unsigned char>(*p))) {
      p++;
    }
    if (*p == '\0') {
      return false;
    }
    const char *start = p;
    while (!is_word_end(*p)) {
      p++;
    }
    // Only the listed word loses its '+', so callers pass theirs without one. Comparing lengths
    // first keeps "game" from matching "game_ruleset".
    if (*start == '+') {
      start++;
    }
    size_t found = static_cast<size_t>(p - start);
    if (found == len && memcmp(start, word, len) == 0) {
      return true;
    }
    if (*p != '\0') {
      p++;  // the separator
    }
  }
}

}  // namespace

void capability_setup()
{
  const char *from_env = getenv("MAROVAN_CAPS");
  // A variable that is set but empty gives an empty list, not the built-in one.
  safe_strlcpy(own_capabilities, from_env ? from_env : builtin_capabilities,
               sizeof(own_capabilities));
}

int capability_in_list(const char *word, const char *list)
{
  return caps_list_has(word, strlen(word), list) ? 1 : 0;
}

int mandatory_caps_present(const char *required, const char *other)
{
  const char *p = required;
  while (*p != '\0') {
    size_t len = strcspn(p, " ,");
    // Words without '+' are optional and never cause a refusal.
    if (len > 0 && p[0] == '+' && !caps_list_has(p + 1, len - 1, other)) {
      return 0;
    }
    p += len;
    // A leading separator gives len 0; skipping separators here keeps the loop moving.
    p += strspn(p, " ,");
  }
  return 1;
}
