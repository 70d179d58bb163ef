// The default ruleset as the server's own loaders and senders write it to
// one player, recorded once in a child process (so that the server's
// tables stay out of the caller's heap), for the client benchmarks.
#pragma once

#include <vector>

const std::vector<unsigned char> &ruleset_stream();
