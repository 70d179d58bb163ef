// Loading the eight ruleset files, and sending their contents to clients.
#pragma once

struct player;

void rulesets_read_all();
// The whole ruleset to dest's connection, or to every player's when null.
void rulesets_send_all(player *dest);
