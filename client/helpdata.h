// Help topics.
#pragma once

// (Re)loads the help topics: the plain ones, and while the game runs the
// ones made from the rulesets.
void boot_help_texts();
