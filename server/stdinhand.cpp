#include "stdinhand.h"

// Placeholder until command scripts are built.
bool command_script_run(const char *)
{
  return false;
}
