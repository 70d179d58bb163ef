#include "rulesdump.h"

// Placeholder until the rules dump is built: nothing is written, so the
// command reports the failure.
int rules_dump_techs(const char *)
{
  return 0;
}
