#include "helpdata.h"

// Placeholder until the help data is built: there are no topics to load.
void boot_help_texts()
{
}
