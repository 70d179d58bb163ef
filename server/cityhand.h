// The city requests of the players: selling, buying, changing the
// production and the worklist, moving citizens, renaming, asking for a
// fresh copy, the option bits and the name for a city to be founded. The
// dispatcher's checks (handcheck.cpp) have made sure that a request names
// a city of the sender and values within their tables; a request that
// fails a rule here changes nothing and is answered at most by a notice.
#pragma once

struct city;
struct city_request_packet;
struct generic_values_packet;
struct player;

// PKT_CITY_SELL .. PKT_CITY_RENAME.
void handle_city_sell(player *pplayer, const city_request_packet *packet);
void handle_city_buy(player *pplayer, const city_request_packet *packet);
void handle_city_change(player *pplayer, const city_request_packet *packet);
void handle_city_worklist(player *pplayer, const city_request_packet *packet);
void handle_city_make_specialist(player *pplayer, const city_request_packet *packet);
void handle_city_make_worker(player *pplayer, const city_request_packet *packet);
void handle_city_change_specialist(player *pplayer, const city_request_packet *packet);
void handle_city_rename(player *pplayer, const city_request_packet *packet);
// PKT_CITY_REFRESH: one city (a foreign one as the player remembers it),
// or every city of the player for id 0.
void handle_city_refresh(player *pplayer, int city_id);
// PKT_CITY_OPTIONS: stored and echoed.
void handle_city_options(player *pplayer, const generic_values_packet *packet);
// PKT_CITY_NAME_SUGGEST_REQUEST: a free name, answered with the unit id.
void handle_city_name_suggest(player *pplayer, int unit_id);

// Sets the production; event E_NOEVENT for the player's own change,
// E_WORKLIST from the worklist, E_IMP_AUTO from the advisor.
void city_switch_target(player *pplayer, city *pcity, int target, bool is_unit, int event);
// One sale a turn in a city, with its notices and sends.
void city_sell_impr(player *pplayer, city *pcity, int id);
// Removes a building (not a wonder) and credits the owner with its cost.
void city_sell_impr_now(player *pplayer, city *pcity, int id);
// Buys the current production, once a turn, with its notices and sends.
void city_buy_now(player *pplayer, city *pcity);
