// The computer players' caravans: they help a wonder that still needs
// them, or else open the most valuable trade route within reach.
#pragma once

struct player;
struct unit;

// Only an idle caravan without a task acts; it may be used up on the way.
void caravan_step(player *pplayer, unit *punit);
