// Reports of this server to a game directory (the metaserver): one UDP
// datagram with a short description and a table of the players, sent when
// the state changes and otherwise at most every 180 seconds.
#pragma once

#define DEFAULT_META_SERVER_ADDR "localhost"

struct player;

// game.metaserver loses a ":port" suffix; a port that is not 0 is taken.
void metaserver_address_split();
// The address, with ":port" when the port is not the default.
const char *metaserver_address_text();

// Reporting is on after a successful open; failures leave it off with a
// console notice.
void metaserver_open();
void metaserver_close();
bool metaserver_is_open();

// A report now when forced or when 180 seconds have passed since the last;
// with stop_timer, the pacing timer is released instead (1) when it exists.
// Otherwise 1 when a datagram went out, 0 when none did.
int metaserver_report_send(int force, int stop_timer);
// 1 when a directory socket took the datagram (send errors are ignored),
// 0 without one.
int metaserver_send_datagram(const char *info, const char *detail);

// The console commands; a null caller is the console.
void meta_command(player *caller, const char *arg);
void metainfo_command(player *caller, const char *arg);
void metaserver_command(player *caller, const char *arg);
void metaserver_open_command(player *caller);
void metaserver_close_command(player *caller);
