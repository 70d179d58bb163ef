#include "plrhand.h"

#include <cstdarg>
#include <cstring>

#include "aihand.h"
#include "city.h"
#include "cityturn.h"
#include "game.h"
#include "gamelog.h"
#include "government.h"
#include "map.h"
#include "maphand.h"
#include "nation.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "player.h"
#include "rand.h"
#include "sernet.h"
#include "shared.h"
#include "srv_main.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unittools.h"

namespace {

notice_recorder_fn notice_recorder;

// With a square, the receiver gets it only when it knows the square and
// the game runs.
void notice_send(player *receiver, int x, int y, int event, const char *text, bool square)
{
  if (notice_recorder) {
    notice_record notice = {receiver->player_no, x, y, event, text};
    notice_recorder(&notice);
  }
  if (!receiver->conn) {
    return;
  }
  if (square) {
    bool known = server_state > SELECT_RACES_STATE && map_row_valid(y)
                 && (tile_known_mask(x, y) >> receiver->player_no & 1u);
    if (!known) {
      x = 0;
      y = 0;
    }
  }
  generic_message_packet packet;
  safe_strcpy_array(packet.message, text);
  packet.x = x;
  packet.y = y;
  packet.event = event;
  write_packet_generic_message(receiver->conn, PKT_CHAT_MSG, &packet);
}

// To dest, or to every player when dest is null.
void notices_send(player *dest, int x, int y, int event, bool square, const char *format,
                  va_list args)
{
  char text[MAX_LEN_MSG];
  safe_vsnprintf(text, sizeof(text), format, args);
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if (!dest || dest == pplayer) {
      notice_send(pplayer, x, y, event, text, square);
    }
  }
}

}  // namespace

void notice_recorder_set(notice_recorder_fn recorder)
{
  notice_recorder = recorder;
}

void player_notify_at(player *dest, int x, int y, int event, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  notices_send(dest, x, y, event, true, format, args);
  va_end(args);
}

void player_notify(player *dest, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  notices_send(dest, -1, -1, -1, false, format, args);
  va_end(args);
}

void embassy_holders_notify(player *pplayer, player *excluded, const char *format, ...)
{
  char text[MAX_LEN_MSG];
  va_list args;
  va_start(args, format);
  safe_vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  for (int i = 0; i < game.nplayers; i++) {
    player *other = &game.players[i];
    if (other != excluded && player_embassy_with(other, pplayer)) {
      notice_send(other, -1, -1, -1, text, false);
    }
  }
}

bool players_connected(const player *dest)
{
  if (dest) {
    return dest->conn != nullptr;
  }
  for (int i = 0; i < game.nplayers; i++) {
    if (game.players[i].conn) {
      return true;
    }
  }
  return false;
}

void page_player(player *dest, const char *caption, const char *headline, const char *body)
{
  page_player_generic(dest, caption, headline, body, -1);
}

void page_player_generic(player *dest, const char *caption, const char *headline,
                         const char *body, int event)
{
  generic_message_packet page;
  if (strlen(caption) + strlen(headline) + strlen(body) + 2 >= sizeof(page.message)) {
    log_message(LOG_NORMAL, "Message too long in page_player_generic!!");
    return;
  }
  safe_snprintf(page.message, sizeof(page.message), "%s\n%s\n%s", caption, headline, body);
  page.x = -1;
  page.y = -1;
  page.event = event;
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if (!dest || dest == pplayer) {
      write_packet_generic_message(pplayer->conn, PKT_PAGE_MSG, &page);
    }
  }
}

void player_info_pack(const player *pplayer, player_info_packet *packet)
{
  packet->playerno = pplayer->player_no;
  safe_strcpy_array(packet->name, pplayer->name);
  packet->is_male = pplayer->is_male;
  packet->government = pplayer->government;
  packet->embassy = static_cast<int>(pplayer->embassy);
  packet->city_style = pplayer->city_style;
  packet->nation = pplayer->race;
  packet->turn_done = pplayer->turn_done;
  packet->nturns_idle = pplayer->nturns_idle;
  packet->is_alive = pplayer->is_alive;
  packet->reputation = pplayer->reputation;
  for (int i = 0; i < MAX_NUM_PLAYERS; i++) {
    packet->diplstates[i] = pplayer->diplstates[i];
  }
  packet->gold = pplayer->economic.gold;
  packet->tax = pplayer->economic.tax;
  packet->science = pplayer->economic.science;
  packet->luxury = pplayer->economic.luxury;
  packet->researched = pplayer->research.researched;
  packet->researchpoints = pplayer->research.researchpoints;
  packet->researching = pplayer->research.researching;
  packet->future_tech = pplayer->futuretech;
  packet->tech_goal = pplayer->ai.tech_goal;
  // The states as digits: only a known advance (1) sets its bit.
  int advances = game.num_tech_types < A_LAST ? game.num_tech_types : A_LAST;
  for (int i = 0; i < advances; i++) {
    packet->inventions[i] = static_cast<char>('0' + pplayer->invs[i]);
  }
  packet->inventions[advances] = '\0';
  packet->is_connected = pplayer->is_connected;
  safe_strcpy_array(packet->addr, pplayer->addr);
  packet->revolution = pplayer->revolution;
  packet->ai = pplayer->ai.control;
  packet->is_barbarian = pplayer->ai.is_barbarian;
  safe_strcpy_array(packet->capability, pplayer->conn ? pplayer->conn->capability : "");
  for (int i = 0; i < MAX_NUM_WORKLISTS; i++) {
    packet->worklists[i] = pplayer->worklists[i];
  }
}

void player_info_send(player *src, player *dest)
{
  player_pairs_visit(src, dest, [](player *source, player *receiver) {
    player_info_packet packet;
    player_info_pack(source, &packet);
    write_packet_player_info(receiver->conn, &packet);
  });
}

void player_server_setup(player *pplayer, bool with_map)
{
  if (with_map) {
    player_map_create(pplayer);
  }
  player_set_defaults(pplayer);
}

// Placeholder until player removal is built: the connection is closed and
// the player leaves the model; the notices and the remove-player packet
// come with it.
void player_remove(player *pplayer)
{
  connection *pc = pplayer->conn;
  pplayer->conn = nullptr;
  pplayer->is_connected = 0;
  if (pc) {
    connection_slot_close(pc);
  }
  int player_no = pplayer->player_no;
  game_drop_player(player_no);
  game_shift_players_down(player_no);
}

namespace {

bool diplstate_is_pact(int type)
{
  return type == DS_NEUTRAL || type == DS_CEASEFIRE || type == DS_PEACE || type == DS_ALLIANCE;
}

// Where a pact leads when it is cancelled: one step nearer to war.
int diplstate_after_cancel(int type)
{
  switch (type) {
  case DS_NEUTRAL:
    return DS_WAR;
  case DS_CEASEFIRE:
  case DS_PEACE:
    return DS_NEUTRAL;
  case DS_ALLIANCE:
    return DS_PEACE;
  default:
    return type;
  }
}

}  // namespace

void cancel_pacts_until_war(player *pplayer)
{
  if (game.fresh_game) {
    return;
  }
  for (int i = 0; i < game.nplayers; i++) {
    player *other = &game.players[i];
    if (other == pplayer || !other->is_alive) {
      continue;
    }
    const player_diplstate *state = player_diplstate_toward(pplayer, other);
    // Each cancellation moves one step; a step that changes nothing ends
    // the walk rather than the server.
    while (diplstate_is_pact(state->type)) {
      int before = state->type;
      handle_player_cancel_pact(pplayer, i);
      if (state->type == before) {
        break;
      }
    }
  }
}

// Placeholder until pact cancellation is built: the pact steps one state
// nearer to war on both sides; the reputation, the senate, the notices and
// the separation of allied units come with it.
void handle_player_cancel_pact(player *pplayer, int other_no)
{
  player *other = player_by_number(other_no);
  if (other == pplayer) {
    return;
  }
  player_diplstate *state = player_diplstate_toward(pplayer, other);
  if (!diplstate_is_pact(state->type)) {
    log_message(LOG_VERBOSE, "non-pact diplstate in handle_player_cancel_pact");
    return;
  }
  int next = diplstate_after_cancel(state->type);
  player_diplstate *reverse = player_diplstate_toward(other, pplayer);
  state->type = next;
  state->turns_left = 16;
  reverse->type = next;
  reverse->turns_left = 16;
  player_info_send(pplayer, nullptr);
  player_info_send(other, nullptr);
}

void player_limit_rates(player *pplayer)
{
  player_economic before = pplayer->economic;
  player_clamp_rates(pplayer);
  const player_economic &after = pplayer->economic;
  const char *government = government_name_of(pplayer->government);
  if (after.tax != before.tax) {
    player_notify(pplayer, "Game: Tax rate exceeded the max rate for %s; adjusted.", government);
  }
  if (after.science != before.science) {
    player_notify(pplayer, "Game: Science rate exceeded the max rate for %s; adjusted.",
                  government);
  }
  if (after.luxury != before.luxury) {
    player_notify(pplayer, "Game: Luxury rate exceeded the max rate for %s; adjusted.",
                  government);
  }
  if (after.tax != before.tax || after.science != before.science
      || after.luxury != before.luxury) {
    gamelog_write(30, "RATE CHANGE: %s %i %i %i", get_nation_name_plural(pplayer->race),
                  after.tax, after.luxury, after.science);
  }
}

// Placeholder until research is built: the points are gathered; completing
// the advance comes with research.
int player_research_add(player *pplayer, int points)
{
  pplayer->research.researched += points;
  return 0;
}

// Placeholder until research is built.
void player_research_done(player *)
{
}

// Placeholder until research is built: the advance becomes known; the
// notices, the research choice and the railroads come with it.
void player_gain_tech(player *pplayer, int tech, bool, bool)
{
  tech_state_set(pplayer, tech, TECH_KNOWN);
  research_recompute_states(pplayer);
}

namespace {

// The share in percent of the next advance's price that an advance gained
// without research costs; the points may go below zero.
void research_penalty_apply(player *pplayer, int percent)
{
  long long cost = research_points_needed(pplayer);
  long long researched = pplayer->research.researched - cost * percent / 100;
  pplayer->research.researched = clamp_to_int(researched);
}

}  // namespace

void research_penalty_conquest(player *pplayer)
{
  research_penalty_apply(pplayer, game.conquercost);
}

void research_penalty_diplomacy(player *pplayer)
{
  research_penalty_apply(pplayer, game.diplcost);
}

// Placeholder until revolutions are built: the model goes into anarchy for
// one to five turns; the notices, rates and city updates come with it.
void handle_player_revolution(player *pplayer)
{
  if (pplayer->government == game.anarchy_government && pplayer->revolution >= 1
      && pplayer->revolution <= 5) {
    return;
  }
  pplayer->revolution = static_cast<int>(rand_next(5)) + 1;
  pplayer->government = game.anarchy_government;
}

void player_turn_begin(player *pplayer)
{
  player_cities_remember_production(pplayer);
}

void player_turn_end_update(player *pplayer)
{
  if (pplayer->ai.control) {
    ai_turn_end(pplayer);
  }
  great_library_step(pplayer);
  player_revolution_countdown(pplayer);
  player_units_turn_end(pplayer);
  player_cities_end_turn(pplayer);
  pplayer->research.changed_from = -1;
  player_units_activity_step(pplayer);
  player_defeat_check(pplayer);
}

// Placeholder until the Great Library is built.
void great_library_step(player *)
{
}

void player_revolution_countdown(player *pplayer)
{
  if (pplayer->revolution > 0) {
    pplayer->revolution--;
  }
}

// Placeholder until the death of a player is built: nobody loses
// everything yet.
void player_defeat_check(player *)
{
}

// Placeholder until research is built: nobody starts with advances yet.
void player_give_initial_techs(player *, int)
{
}

// Placeholder until contact between players is built.
void player_first_contact(player *, player *, int, int)
{
}


void contact_check_around(int x, int y, int player_no)
{
  player *pplayer = player_by_number(player_no);
  for (int dy = -1; dy <= 1; dy++) {
    if (!map_row_valid(y + dy)) {
      continue;
    }
    for (int dx = -1; dx <= 1; dx++) {
      tile *ptile = map_tile_at(x + dx, y + dy);
      if (ptile->city) {
        player_first_contact(pplayer, city_owner_player(ptile->city), x, y);
      }
      for (unit *punit : genlist_items<unit>(&ptile->units)) {
        player_first_contact(pplayer, unit_owner_player(punit), x, y);
      }
    }
  }
}
