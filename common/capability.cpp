#include "capability.h"

// Placeholder until the capability module is built.
void capability_setup()
{
}
