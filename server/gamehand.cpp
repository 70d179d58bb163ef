#include "gamehand.h"

#include <ctime>

#include "game.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "player.h"
#include "plrhand.h"
#include "shared.h"

void game_state_send(player *dest, int state)
{
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if (!dest || dest == pplayer) {
      write_packet_generic_integer(pplayer->conn, PKT_GAME_STATE, &state);
    }
  }
}

void game_info_send(player *dest)
{
  game_info_packet info = {};
  info.gold = game.gold;
  info.qelstyle = game.qelstyle;
  info.tech = game.tech;
  info.techlevel = game.techlevel;
  info.skill_level = game.skill_level;
  info.timeout = game.timeout;
  info.end_year = game.end_year;
  info.year = game.year;
  info.min_players = game.min_players;
  info.max_players = game.max_players;
  info.nplayers = game.nplayers;
  info.globalwarming = game.globalwarming;
  info.heating = game.heating;
  info.nuclearwinter = game.nuclearwinter;
  info.cooling = game.cooling;
  for (int i = 0; i < A_LAST; i++) {
    info.global_advances[i] = game.tech_holder_counts[i];
  }
  for (int i = 0; i < B_LAST; i++) {
    info.great_wonders[i] = game.wonder_city_ids[i];
  }
  info.foodbox = game.foodbox;
  info.techpenalty = game.techpenalty;
  info.spacerace = game.spacerace;
  // Read once, so that every receiver of one call gets the same time.
  if (game.timeout != 0) {
    info.seconds_to_turndone =
        static_cast<int>(game.timeout + game.turn_start - time(nullptr));
  }
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if (!dest || dest == pplayer) {
      info.player_idx = i;
      write_packet_game_info(pplayer->conn, &info);
    }
  }
}

void year_notice_send(int year)
{
  new_year_packet packet = {year};
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    pplayer->turn_done = 0;
    pplayer->nturns_idle++;
    write_packet_new_year(pplayer->conn, &packet);
    player_notify(pplayer, "Year: %s", year_text(game.year));
  }
}

// Placeholder until the new game's set-up is built: nobody gets starting
// units yet.
void new_game_place_units()
{
}
