// The nations of a new game: the pool of free nations, the offer of the
// taken ones to a human who still chooses, and the choice itself.
#pragma once

struct alloc_nation_packet;
struct player;

// The first count entries of available are the free nations, in no order;
// position[n] is n's place there, or -1 once n is taken. Filled afresh for
// every nation selection; a nation once taken is not given back.
struct nation_pool_record {
  int *available;
  int *position;
  int size;  // game.nations_playable when last filled
  int count;
};

extern nation_pool_record nation_pool;

void nation_pool_reset();
// Takes n out of the pool (nothing when it is out already) and returns it;
// an empty pool ends the server.
int nation_pool_take(int n);
int nation_pool_take_random();

// PKT_SELECT_NATION: the nations that players hold, as two bit masks.
void send_nation_offer(player *pplayer);
// PKT_ALLOC_NATION, from a human without a nation while nations are chosen
// (handcheck.h); a nation or leader name another player holds is refused
// with a fresh offer.
void handle_nation_choice(player *pplayer, const alloc_nation_packet *packet);
