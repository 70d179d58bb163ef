// The operator's commands and command scripts.
#pragma once

// Runs a command script; false when it cannot be read.
bool command_script_run(const char *filename);
