// The barbarians' leaders: a leader keeps close to its own units, and
// alone it flees from the nearest enemy or escapes by sea.
#pragma once

struct player;
struct unit;

// The leader may be gone afterwards.
void barbarian_leader_step(player *pplayer, unit *leader);
