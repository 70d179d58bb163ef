#include "aifill.h"

#include "connecthand.h"
#include "console.h"
#include "game.h"
#include "log.h"
#include "meta.h"
#include "nation.h"
#include "nationhand.h"
#include "plrhand.h"
#include "rand.h"
#include "stdinhand.h"
#include "support.h"

namespace {

// The first free nation with a leader of that name, or -1.
int free_nation_led_by(const char *name)
{
  for (int n = 0; n < nation_pool.size; n++) {
    if (nation_pool.position[n] != -1 && check_nation_leader_name(n, name)) {
      return n;
    }
  }
  return -1;
}

void player_nation_give(player *pplayer)
{
  int n = free_nation_led_by(pplayer->name);
  if (n >= 0) {
    pplayer->race = nation_pool_take(n);
    pplayer->city_style = get_nation_city_style(n);
    pplayer->is_male = get_nation_leader_sex(n, pplayer->name);
  } else {
    pplayer->race = nation_pool_take_random();
    pplayer->is_male = static_cast<int>(rand_next(2));
  }
  ai_player_announce(pplayer);
}

// Players created before the start (and any without a nation) get one;
// those for whom none is left are removed.
void players_without_nation_fill()
{
  for (int i = 0; i < game.nplayers;) {
    player *pplayer = &game.players[i];
    if (pplayer->race != NATION_NONE) {
      i++;
    } else if (nation_pool.count <= 0) {
      log_message(LOG_NORMAL, "Ran out of nations.  AI controlled player %s not created.",
                  pplayer->name);
      // The later players move down into this slot.
      if (!player_remove(pplayer)) {
        i++;
      }
    } else {
      player_nation_give(pplayer);
      i++;
    }
  }
}

void aifill_limit()
{
  if (game.aifill > game.nations_playable) {
    game.aifill = game.nations_playable;
    log_message(LOG_NORMAL, "Nation count smaller than aifill; aifill reduced to %d.",
                game.aifill);
  }
  if (game.aifill > game.max_players) {
    game.aifill = game.max_players;
    log_message(LOG_NORMAL, "Maxplayers smaller than aifill; aifill reduced to %d.",
                game.aifill);
  }
}

// False when the new player could not be made.
bool ai_player_create()
{
  int n = nation_pool_take_random();
  char name[MAX_LEN_NAME];
  ai_player_name_pick(n, name);
  player *pplayer = player_admit(name, nullptr);
  if (!pplayer) {
    console_printf(C_FAIL, "Error creating new ai player: %s\n", name);
    return false;
  }
  pplayer->race = n;
  pplayer->city_style = get_nation_city_style(n);
  pplayer->ai.control = 1;
  pplayer->ai.skill_level = game.skill_level;
  pplayer->is_male = check_nation_leader_name(n, name) ? get_nation_leader_sex(n, name)
                                                       : static_cast<int>(rand_next(2));
  ai_player_announce(pplayer);
  ai_skill_set_announce(pplayer, game.skill_level);
  return true;
}

}  // namespace

void ai_fill_empty_seats()
{
  players_without_nation_fill();
  aifill_limit();
  // A seat that could not be filled stays empty rather than be tried for
  // ever; the slots never run out, since aifill is at most maxplayers.
  while (game.aifill > game.nplayers && game.nplayers < MAX_NUM_PLAYERS
         && ai_player_create()) {
  }
  metaserver_report_send(1, 0);
}

void ai_player_name_pick(int nation, char (&name)[MAX_LEN_NAME])
{
  int count;
  char **leaders = get_nation_leader_names(nation, &count);
  for (int i = 0; i < count; i++) {
    if (ai_name_try(leaders[rand_next(count)], name)) {
      return;
    }
  }
  for (int i = 0; i < count; i++) {
    if (ai_name_try(leaders[i], name)) {
      return;
    }
  }
  for (int number = 1;; number++) {
    char candidate[MAX_LEN_NAME];
    safe_snprintf(candidate, sizeof(candidate), "Player %d", number);
    if (ai_name_try(candidate, name)) {
      return;
    }
  }
}

int ai_name_try(const char *candidate, char (&name)[MAX_LEN_NAME])
{
  if (player_by_name(candidate)) {
    return 0;
  }
  safe_strcpy_array(name, candidate);
  return 1;
}

void ai_player_announce(player *pplayer)
{
  const char *plural = get_nation_name_plural(pplayer->race);
  log_message(LOG_NORMAL, "AI is controlling the %s ruled by %s.", plural, pplayer->name);
  player_notify(nullptr, "Game: %s rules the %s.", pplayer->name, plural);
}
