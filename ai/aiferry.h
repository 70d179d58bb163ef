// The computer players' boats: a transport carries the land units that
// wait for it, fetches those that want a boat, and otherwise goes home or
// explores; barbarian boats left empty disappear.
#pragma once

struct player;
struct unit;

// The boat may be gone afterwards.
void ferry_step(player *pplayer, unit *boat);
// The owner's city that the boat reaches soonest by sea, a port counting a
// third, within a day's sail: 1 and the boat's goto target set to it, 0
// when there is none.
int boat_home_port(unit *boat);
