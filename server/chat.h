// Lines typed in a client's chat line: a line that begins with '/' is a
// console command of that player.
#pragma once

struct generic_message_packet;
struct player;

void handle_chat_message(player *sender, generic_message_packet *packet);
