// The packet dispatcher: every packet decoded from a client comes here. A
// join request goes to the join handshake; any other packet must come from
// a player's connection and goes to the handler of its type.
#pragma once

#include "packets.h"

struct player;

// The handler of each type a client may send; null for the types a client
// has no business sending. A handler gets only requests that passed their
// check (handcheck.h) and does not free the packet.
using packet_handler_fn = void (*)(player *pplayer, void *packet);
extern packet_handler_fn packet_handlers[PKT_LAST];

// Handles the decoded packet and frees it.
void dispatch_client_packet(connection *pc, void *packet, int type);

// Packet 42: the report with that number.
void handle_report_request(player *pplayer, int report);
