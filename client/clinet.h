// The one connection to a server: connecting and the join request, the
// reading of the socket into the packet dispatcher, the join reply, and the
// ends of the connection, asked for or not.
#pragma once

#include "connection.h"

struct join_reply_packet;

// For the whole run; its socket is -1 while not connected.
extern connection server_connection;

// 0 on success; -1 with the reason in the buffer (always terminated). A
// port of 0 and no host mean the defaults.
int server_connect(const char *user_name, const char *host, int port,
                   char *errbuf, int errbufsize);
// The front end calls this each time the socket is readable.
void client_read_server_input(int sock);
// Hands every complete packet of the read buffer to the dispatcher, in
// order, until none is left or the connection is lost on the way.
void server_packets_handle();
void server_disconnect();
// The packet layer calls this when a send fails or the socket reports an
// exception.
void connection_lost_callback(connection *pc);
void handle_join_reply(const join_reply_packet *packet);

// The connection while it is open, else none: what the senders write to,
// so that nothing is sent while not connected.
connection *server_connection_if_open();

// Code that must not see the model dropped under it (every packet
// handler, a loop of requests over the own cities) brackets itself with
// these: a connection lost inside is finished when the outermost bracket
// closes.
void server_loss_defer_begin();
void server_loss_defer_end();
