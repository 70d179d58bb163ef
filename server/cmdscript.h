// Command scripts: plain text files of console commands, one a line, run
// with the console's rights at start-up (--read) and by the read command;
// the write command puts the current settings into one, so that a later
// server can take them up again.
#pragma once

struct player;

// Runs every line of the file as a console line; false when it cannot be
// read, which is logged.
bool command_script_run(const char *filename);
// The levels, the computer players' default skill, the directory lines and
// every setting; false when the file cannot be written, which is logged.
bool command_script_write(const char *filename);

// The handlers of read and write: silent towards the caller, but a
// player's file name must be plain.
void read_command(player *caller, const char *arg);
void write_command(player *caller, const char *arg);
