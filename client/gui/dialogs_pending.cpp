#include "dialogs_pending.h"

// Placeholder until the find-city and goto dialogs are built: nothing opens.
void find_dialog_open() {}
// Placeholder until the find-city and goto dialogs are built: nothing opens.
void goto_dialog_open() {}
// Placeholder until the revolution dialog is built: nothing opens.
void revolution_dialog_open() {}
