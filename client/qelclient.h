// qelclient: the settings of the command line, the start-up chain, the
// client state with what each change of state brings about, and the small
// request senders that the rest of the client uses.
#pragma once

struct unit;

enum client_state_value {
  CLIENT_BOOT_STATE = 0,       // before the front end's loop runs
  CLIENT_PRE_GAME_STATE = 1,   // connect dialog; not yet asked for a nation
  CLIENT_SELECT_RACE_STATE = 2,
  CLIENT_WAITING_STATE = 3,    // nation accepted, waiting for the start
  CLIENT_GAME_RUNNING_STATE = 4,
};

constexpr int DEFAULT_SERVER_PORT = 5555;
#define DEFAULT_SERVER_HOST "localhost"
#define DEFAULT_DIRECTORY_URL "http://meta.qel.invalid/metaserver/"

// Set by the command line before anything else runs; the connect dialog
// edits the name, host and port that the next connection uses.
extern char connect_host[512];
extern int connect_port;
extern char directory_url[256];
extern char user_name_setting[512];
extern const char *tileset_setting;  // none: the tile-set reader's default

// The program's entry; returns 0 when the front end's main returns.
int client_main(int argc, char **argv);

void client_state_set(int new_state);
int client_state_get();

// The requests that every part of the client sends. Each goes out on the
// server connection at once; while not connected nothing is sent. After a
// send the client may have lost the connection and be in state 1.
void send_turn_done();
void send_report_request(int report);
// Every activity order: the unit as the order wants it (a copy of the
// focus unit with the new activity set).
void send_unit_info_to_server(const unit *punit);
// The unit to the position that stands in the given record.
void send_move_unit(const unit *punit);
