#include "government.h"

#include "game.h"

government *governments;

int government_rate_limit(int gov)
{
  if (gov == G_MAGIC) {
    // Before the rulesets are loaded nothing limits the rates.
    return 100;
  }
  if (gov >= 0 && gov < game.government_count && governments) {
    return governments[gov].max_single_rate;
  }
  return 50;
}
