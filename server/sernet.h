// The server's network loop and its 32 connection slots.
#pragma once

void connection_slots_reset();
void listen_socket_open();
// 2 when a turn end was requested, 0 when the turn timeout passed, else 1.
int wait_for_input();
