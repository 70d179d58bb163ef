// The computer players' diplomats and spies: one stays in each city as its
// guard; the others bribe units next to their city, or travel to another
// player's city to establish an embassy, steal an advance or incite a
// revolt.
#pragma once

struct player;
struct unit;

// The unit may be used up on the way.
void diplomat_step(player *pplayer, unit *punit);
