#include "ruleset.h"

// Placeholder until the ruleset loaders are built.
void rulesets_read_all()
{
}

// Placeholder until ruleset sending is built: nothing is loaded to send.
void rulesets_send_all(player *)
{
}
