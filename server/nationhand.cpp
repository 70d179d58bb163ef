/*
 * Keeps the pool of free nations and settles which player gets which nation. A choice is checked
 * against the other players, stored, confirmed to the chooser and then shown to those still
 * choosing as a fresh offer. The pool and the race fields of the players both record what is
 * taken, so handle_nation_choice updates both. nation_pool_reset has to fill the pool before
 * anything is taken from it.
 */
#include "nationhand.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "connecthand.h"
#include "game.h"
#include "log.h"
#include "mem.h"
#include "nation.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "support.h"

nation_pool_record nation_pool;

namespace {

// value2 of PKT_SELECT_NATION that tells the chooser its choice stands.
constexpr int NATION_CHOICE_ACCEPTED = 0xffff;

// Leaves the new arrays unfilled and count untouched; nation_pool_reset sets both right after.
// Size 0 leaves null pointers.
void nation_pool_resize(int size)
{
  free(nation_pool.available);
  free(nation_pool.position);
  nation_pool.available = nullptr;
  nation_pool.position = nullptr;
  if (size > 0) {
    nation_pool.available = static_cast<int *>(QEL_MALLOC(size * sizeof(int)));
    nation_pool.position = static_cast<int *>(QEL_MALLOC(size * sizeof(int)));
  }
  nation_pool.size = size;
}

[[noreturn]] void nation_pool_exhausted()
{
  log_message(LOG_FATAL, "Argh! ran out of nations!");
  fatal_exit();
}

// A leader name must not be another player's name, in any letter case,
// whether or not that player has chosen yet: the join finds players by
// name, and a seat named like someone else would be taken for theirs.
bool leader_name_taken(const player *chooser, const player *other, const char *leader)
{
  // The chooser may keep its own name. The username is compared as well because a choice
  // overwrites name with the leader's and leaves username as it was.
  return other != chooser
         && (str_casecmp(other->name, leader) == 0
             || str_casecmp(other->username, leader) == 0);
}

bool choice_conflicts(player *pplayer, const alloc_nation_packet *packet)
{
  for (int i = 0; i < game.nplayers; i++) {
    const player *other = &game.players[i];
    if (other->race == packet->nation_no) {
      send_nation_offer(pplayer);
      return true;
    }
    if (leader_name_taken(pplayer, other, packet->name)) {
      player_notify(pplayer, "Another player named '%s' has already joined the game.  "
                             "Please choose another name.", packet->name);
      send_nation_offer(pplayer);
      return true;
    }
  }
  return false;
}

int players_with_nation()
{
  int count = 0;
  for (int i = 0; i < game.nplayers; i++) {
    count += game.players[i].race != NATION_NONE ? 1 : 0;
  }
  return count;
}

// Every nation is taken: nobody else can play.
void players_without_nation_reject()
{
  for (int i = 0; i < game.nplayers;) {
    player *pplayer = &game.players[i];
    if (pplayer->race != NATION_NONE) {
      i++;
      continue;
    }
    if (pplayer->conn) {
      player_refuse("Sorry, you can't play.  There are no nations left.", pplayer->conn);
    }
    log_message(LOG_NORMAL, "Game full - %s was rejected.", pplayer->name);
    // The later players move down into this slot.
    if (!player_remove(pplayer)) {
      i++;
    }
  }
}

}  // namespace

void nation_pool_reset()
{
  if (nation_pool.size != game.nations_playable) {
    nation_pool_resize(game.nations_playable);
  }
  // Both arrays start as the identity, which makes them inverses of each other:
  // position[available[i]] == i for every i below count.
  nation_pool.count = nation_pool.size;
  for (int i = 0; i < nation_pool.size; i++) {
    nation_pool.available[i] = i;
    nation_pool.position[i] = i;
  }
}

int nation_pool_take(int n)
{
  if (nation_pool.count <= 0) {
    nation_pool_exhausted();
  }
  assert(n >= 0 && n < nation_pool.size);
  int i = nation_pool.position[n];
  if (i == -1) {
    return n;
  }
  // The last free nation fills the gap. Taking 1 from {0, 1, 2, 3} moves 3 into place 1, sets
  // position[3] to 1 and leaves {0, 3, 2}.
  int last = nation_pool.available[nation_pool.count - 1];
  nation_pool.available[i] = last;
  nation_pool.position[last] = i;
  nation_pool.count--;
  // Must follow the write to position[last]: when n is itself the last entry, both lines write the
  // same element and -1 has to win.
  nation_pool.position[n] = -1;
  return n;
}

int nation_pool_take_random()
{
  if (nation_pool.count <= 0) {
    nation_pool_exhausted();
  }
  return nation_pool_take(nation_pool.available[rand_next(nation_pool.count)]);
}

void send_nation_offer(player *pplayer)
{
  generic_values_packet offer = {0, 0, 0};
  for (int i = 0; i < game.nplayers; i++) {
    int n = game.players[i].race;
    // Nation 5 sets bit 5 of value1, nation 40 bit 8 of value2; NATION_NONE sets none. The
    // unsigned shift keeps bit 31 clear of signed overflow.
    if (n >= 0 && n < 32) {
      offer.value1 |= static_cast<int>(1u << n);
    } else if (n >= 32 && n < NATION_NONE) {
      offer.value2 |= static_cast<int>(1u << (n - 32));
    }
  }
  write_packet_generic_values(pplayer->conn, PKT_SELECT_NATION, &offer);
}

void handle_nation_choice(player *pplayer, const alloc_nation_packet *packet)
{
  if (choice_conflicts(pplayer, packet)) {
    return;
  }
  // Logged before the name is overwritten, so the line shows the old name beside the new leader.
  log_message(LOG_NORMAL, "%s is the %s ruler %s.", pplayer->name,
              get_nation_name(packet->nation_no), packet->name);
  pplayer->race = packet->nation_no;
  safe_strcpy_array(pplayer->name, packet->name);
  pplayer->is_male = packet->is_male;
  pplayer->city_style = packet->city_style;
  generic_values_packet accepted = {0, 0, NATION_CHOICE_ACCEPTED};
  write_packet_generic_values(pplayer->conn, PKT_SELECT_NATION, &accepted);

  // The race is already stored, so these offers include the nation just chosen.
  for (int i = 0; i < game.nplayers; i++) {
    if (game.players[i].race == NATION_NONE) {
      send_nation_offer(&game.players[i]);
    }
  }
  nation_pool_take(packet->nation_no);
  // Counted after the choice is stored, so the player who takes the last nation stays and only
  // those without one are turned away.
  if (players_with_nation() == game.nations_playable) {
    players_without_nation_reject();
  }
}
