// What the server tells players and does to them as a whole: notices,
// player information, the set-up of a slot and the removal of a player
// before the game starts.
#pragma once

#include "log.h"

struct player;

// A notice without square or event: to one player, or to every player when
// dest is null. Players without a connection get nothing.
void player_notify(player *dest, const char *format, ...) QEL_PRINTF(2, 3);

// The record of src (every player when null) to dest (every player when
// null).
void player_info_send(player *src, player *dest);

// A slot made ready for a new player; with_map also gives it its own map.
void player_server_setup(player *pplayer, bool with_map);

// Only before a new game starts; the later slots move down one place.
void player_remove(player *pplayer);
