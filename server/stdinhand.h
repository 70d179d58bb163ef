// The operator's commands and command scripts.
#pragma once

struct player;

// Runs one command line; a null caller is the console.
void command_line_execute(player *caller, const char *text);

// Runs a command script; false when it cannot be read.
bool command_script_run(const char *filename);
