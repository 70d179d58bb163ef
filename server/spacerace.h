// The space race: the players' spaceships and sending them.
#pragma once

struct player;

// The ship of src (every player's when null) to dest (every player when
// null).
void spaceship_info_send(player *src, player *dest);
