// The join handshake: a client's join request admits it as a new player,
// reconnects it to the player of its name, or refuses it and closes the
// connection; and what happens to a player whose connection is lost.
#pragma once

struct connection;
struct join_request_packet;
struct player;

void handle_join_request(connection *pc, const join_request_packet *req);

// A new player in the next free slot, with the connection or, for a
// computer player, none. Null, with nothing changed, when all 32 slots are
// taken.
player *player_admit(const char *name, connection *pc);

// A join reply refusing the connection with the text.
void player_refuse(const char *text, connection *pc);

void send_join_accept(player *pplayer, bool rejoining);
void send_greeting_lines(player *pplayer);

// The player steps of a lost connection, run by connection_losses_finish
// (sernet) before the slot closes, outside every loop over the players.
void player_connection_lost(connection *pc);

// The first player whose connection this is, or null.
player *player_of_connection(const connection *pc);
