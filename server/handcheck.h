// The one check of what a client's request carries, between the dispatcher
// and the handlers: every id, coordinate and index must name something that
// exists before a handler may use it. A refused request is ignored or
// answered with a notice here; handlers trust what reaches them.
#pragma once

struct player;

bool request_check(player *pplayer, int type, const void *packet);
