// The whole default ruleset as the server sends it to a player: the packets
// the server's own loaders and senders make, recorded once in a child
// process (so that the server's tables stay out of this heap), for
// benchmarks of the client that need the rules.
#pragma once

#include <vector>

const std::vector<unsigned char> &default_ruleset_stream();
// The stream handed to the client core as its socket reader would hand it.
void default_rules_receive();
