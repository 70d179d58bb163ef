// Capability lists: texts of words naming the protocol and file features a
// program or file supports. Words may be separated by white space or
// commas; a leading '+' marks a word the other side must also have.
#pragma once

#define MAX_LEN_CAPSTR 512

// The words of a peer's list that change what packets carry.
#define CAP_NUCLEAR_FALLOUT "nuclear_fallout"
#define CAP_DIPLOMAT_INVESTIGATE_FIX "diplomat_investigate_fix"
#define CAP_PRODUCTION_CHANGE_FIX "production_change_fix"
#define CAP_LAND_CHANNEL_REQUIREMENT "land_channel_requirement"
#define CAP_GAME_RULESET "game_ruleset"

// This program's own list, sent to peers and compared with theirs.
extern char own_capabilities[MAX_LEN_CAPSTR];

// Fills own_capabilities from MAROVAN_CAPS when set, else from the built-in
// list, cut to fit. Called once at start-up, before any connection.
void capability_setup();

// 1 when the word is in the list (a '+' before a listed word is ignored).
int capability_in_list(const char *word, const char *list);
// 1 when every '+' word of required is in other.
int mandatory_caps_present(const char *required, const char *other);
