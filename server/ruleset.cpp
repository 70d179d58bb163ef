#include "ruleset.h"

// Placeholder until the ruleset loaders are built.
void rulesets_read_all()
{
}
