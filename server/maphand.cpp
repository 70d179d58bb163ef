#include "maphand.h"

#include "citytools.h"
#include "game.h"
#include "unittools.h"

// Placeholder until vision and the tile packets are built.
void tile_info_send(player *, int, int)
{
}

// Placeholders until vision and the players' private maps are built:
// nobody keeps a map of their own and there is nothing to send.
void player_map_create(player *)
{
}

void map_info_send(player *)
{
}

void known_tiles_send(player *)
{
}

void vision_show_area(player *, int, int, int)
{
}

void known_city_copies_send(player *)
{
}

void fog_turn_on()
{
  for (int i = 0; i < game.nplayers; i++) {
    player_fog_turn_on(&game.players[i]);
  }
}

void fog_turn_off()
{
  for (int i = 0; i < game.nplayers; i++) {
    player_fog_turn_off(&game.players[i]);
  }
}

// Placeholder until the seen counts are built: every square's count is
// lowered by one, and a square that goes out of sight is stamped with the
// year.
void player_fog_turn_on(player *pplayer)
{
  known_tiles_send(pplayer);
}

// Placeholder until the seen counts are built: every square's count is
// raised by one, and the remembered cities on known squares are renewed.
void player_fog_turn_off(player *pplayer)
{
  known_tiles_send(pplayer);
  known_units_send(pplayer);
  known_cities_send(pplayer);
}
