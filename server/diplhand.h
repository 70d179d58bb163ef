// Diplomacy meetings: two players open a meeting, put clauses on the
// table and take them off, each accepts or withdraws, and when both have
// accepted the server carries out the treaty clause by clause. The clients
// only mirror the meeting from the echoes of the requests. Requests reach
// these handlers with both parties and the clause checked at the handler
// boundary (server/handcheck.cpp).
#pragma once

struct diplomacy_info_packet;
struct player;
struct treaty;

// Turns left of a cease-fire agreed in a treaty.
constexpr int CEASEFIRE_TURNS = 16;

// The open treaty of the pair, in either order, or none.
treaty *treaty_between(const player *plr0, const player *plr1);
int open_treaty_count();
// Every open treaty ends without effect.
void treaties_free_all();

void handle_diplomacy_init_meeting(player *pplayer, const diplomacy_info_packet *packet);
void handle_diplomacy_create_clause(player *pplayer, const diplomacy_info_packet *packet);
void handle_diplomacy_remove_clause(player *pplayer, const diplomacy_info_packet *packet);
void handle_diplomacy_cancel_meeting(player *pplayer, const diplomacy_info_packet *packet);
void handle_diplomacy_accept_treaty(player *pplayer, const diplomacy_info_packet *packet);
