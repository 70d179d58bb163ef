// The join handshake, the nation choice and a player's orders: requests
// about one city, about the player's rates, government, research and
// worklists, about one unit, and the packets of diplomat actions and treaty
// meetings. In the three request families the type says what is asked; each
// type uses only some fields, the others travel as the sender's record holds
// them.
#pragma once

#include "capability.h"
#include "connection.h"
#include "packets_generic.h"
#include "worklist.h"

// Texts of the requests: a name of a player, city or leader, and the short
// name and version label of a join.
constexpr int MAX_LEN_REQUEST_NAME = 32;
constexpr int MAX_LEN_SHORT_NAME = 10;
constexpr int MAX_LEN_VERSION_LABEL = 32;

// Type 0, the first packet of every client. name and version_label are
// trailing: without them the name is the short name and the label empty.
struct join_request_packet {
  char short_name[MAX_LEN_SHORT_NAME];
  int major_version;
  int minor_version;
  int patch_version;
  char capability[MAX_LEN_CAPSTR];
  char name[MAX_LEN_REQUEST_NAME];
  char version_label[MAX_LEN_VERSION_LABEL];
};

// Type 1. capability is always the server's own list.
struct join_reply_packet {
  int accepted;
  char message[MAX_LEN_MSG];
  char capability[MAX_LEN_CAPSTR];
};

// Type 9: the chosen nation and the leader.
struct alloc_nation_packet {
  int nation_no;
  char name[MAX_LEN_REQUEST_NAME];
  int is_male;
  int city_style;
};

// Types 16 to 23.
struct city_request_packet {
  int city_id;
  int build_id;
  int is_build_id_unit_id;
  int worker_x;  // a city-map square, 0..4 each
  int worker_y;
  int specialist_from;  // 0 entertainer, 1 scientist, 2 taxman
  int specialist_to;
  struct worklist worklist;
  char name[MAX_LEN_REQUEST_NAME];
};

// Types 24 to 28 and 54.
struct player_request_packet {
  int tax;
  int luxury;
  int science;
  int government;
  int tech;
  struct worklist worklist;
  int wl_idx;  // which of the player's worklists (type 28)
};

// Types 29, 30, 33, 35, 36, 37, 49, 53, 58, 66, 75.
struct unit_request_packet {
  int unit_id;
  int city_id;
  int x;
  int y;
  char name[MAX_LEN_REQUEST_NAME];
};

// Type 77: an activity to perform on every tile of the way. The
// destination travels as 16-bit values.
struct unit_connect_packet {
  int activity;
  int unit_id;
  int dest_x;
  int dest_y;
};

// Type 52: upgrade every unit of a type.
struct unittype_info_packet {
  int action;
  int unit_type;
};

enum diplomat_action {
  ACTION_BRIBE_UNIT = 0,
  ACTION_EMBASSY = 1,
  ACTION_SABOTAGE = 2,
  ACTION_STEAL_TECH = 3,
  ACTION_INCITE = 4,
  ACTION_POISON = 5,
  ACTION_INVESTIGATE = 6,
  ACTION_SABOTAGE_UNIT = 7,
  ACTION_SABOTAGE_LIST = 8,
};

// Type 40. value is the action's argument: for sabotage the improvement
// index + 1, for theft the advance.
struct diplomat_action_packet {
  int action_type;
  int diplomat_id;
  int target_id;
  int value;
};

// Types 43 to 48: plrno0 and plrno1 name the meeting, the clause fields
// serve the clause types.
struct diplomacy_info_packet {
  int plrno0;
  int plrno1;
  int plrno_from;
  int clause_type;
  int value;
};

int write_packet_join_request(connection *pc, const join_request_packet *packet);
void *read_packet_join_request(connection *pc);

// The one encoder that looks at the peer's byte order: an old peer gets the
// length low byte first, so that it can frame the reply.
int write_packet_join_reply(connection *pc, const join_reply_packet *packet);
void *read_packet_join_reply(connection *pc);

int write_packet_alloc_nation(connection *pc, const alloc_nation_packet *packet);
void *read_packet_alloc_nation(connection *pc);

int write_packet_city_request(connection *pc, const city_request_packet *packet,
                              int type);
void *read_packet_city_request(connection *pc);

// Only type 28 carries the worklist's name; the others send it empty.
int write_packet_player_request(connection *pc, const player_request_packet *packet,
                                int type);
void *read_packet_player_request(connection *pc);

int write_packet_unit_request(connection *pc, const unit_request_packet *packet,
                              int type);
void *read_packet_unit_request(connection *pc);

int write_packet_unit_connect(connection *pc, const unit_connect_packet *packet);
void *read_packet_unit_connect(connection *pc);

int write_packet_unittype_info(connection *pc, int unit_type, int action);
void *read_packet_unittype_info(connection *pc);

int write_packet_diplomat_action(connection *pc, const diplomat_action_packet *packet);
void *read_packet_diplomat_action(connection *pc);

int write_packet_diplomacy_info(connection *pc, int type,
                                const diplomacy_info_packet *packet);
void *read_packet_diplomacy_info(connection *pc);
