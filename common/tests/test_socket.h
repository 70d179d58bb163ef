// Loopback TCP sockets for tests and benchmarks.
#pragma once

// A socket listening on 127.0.0.1 on a port the system chose; *port gets it.
int loopback_listen(int *port);
// A blocking socket connected to 127.0.0.1:port, or -1.
int loopback_connect(int port);
// A connected pair: *client from loopback_connect, *server from accept.
void loopback_pair(int *client, int *server);
// A port that was free a moment ago (bound to port 0, then released).
int loopback_free_port();
// Waits up to `millis` for the socket to become readable; true when it is.
bool socket_wait_readable(int sock, int millis);
