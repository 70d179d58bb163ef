/*
 * Handles what happens to players as a whole: notices to them, the records that describe them,
 * their removal, the start and end of their turn, and their requests about rates, government,
 * research and treaties. Request handlers check the request first, then change the player, and
 * then send the changed record through player_info_send. Notices of every kind pass through
 * notice_send, which also feeds the optional recorder. A null receiver means everybody in the
 * notice and record functions. Related sends are held back on the connection and released as one
 * batch.
 */
#include "plrhand.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <utility>
#include <vector>

#include "aihand.h"
#include "city.h"
#include "citytools.h"
#include "cityturn.h"
#include "events.h"
#include "game.h"
#include "gamelog.h"
#include "government.h"
#include "map.h"
#include "maphand.h"
#include "nation.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "packets_request.h"
#include "player.h"
#include "rand.h"
#include "sernet.h"
#include "shared.h"
#include "srv_main.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unittools.h"
#include "unitturn.h"

namespace {

// Null when nobody records.
notice_recorder_fn notice_recorder;

// With a square, the receiver gets it only when it knows the square and
// the game runs.
void notice_send(player *receiver, int x, int y, int event, const char *text, bool square)
{
  // Runs before the connection test, so notices to players without a connection are recorded too,
  // with the square as given and not yet hidden. The record lives on the stack: a recorder that
  // keeps it must copy it.
  if (notice_recorder) {
    notice_record notice = {receiver->player_no, x, y, event, text};
    notice_recorder(&notice);
  }
  if (!receiver->conn) {
    return;
  }
  if (square) {
    // The tests run from left to right, so the known mask is read only once the game runs, the map
    // has tiles and the row is valid. The shift binds tighter than &, so the last test picks out
    // the receiver's own bit.
    bool known = server_state > SELECT_RACES_STATE && !map_has_no_tiles() && map_row_valid(y)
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
  // Formatted once before the loop, because a va_list can be read through only once.
  char text[MAX_LEN_MSG];
  safe_vsnprintf(text, sizeof(text), format, args);
  // dest is matched by address against the slots in use, so a player outside the first nplayers
  // slots receives nothing.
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
  // The -1 values reach the client unchanged, since square is false and notice_send then leaves
  // the coordinates alone.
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
    // A null excluded matches no slot and so leaves nobody out.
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
  // The 2 stands for the two line breaks, and >= keeps a byte for the terminator. A page that does
  // not fit is dropped whole, not cut.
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

// Copies the full state, gold and research included, without regard to who will read it;
// player_info_send gives every receiver the same record.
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

// A null src means the records of all players, a null dest every connected player.
void player_info_send(player *src, player *dest)
{
  if (!players_connected(dest)) {
    return;
  }
  // Each source is packed once for all receivers, and each receiver's
  // records leave in one write. Sends never re-enter (a lost connection
  // only marks its slot), so one table serves every call.
  static player_info_packet packed[MAX_NUM_PLAYERS];
  // Cleared on every call, so a record left in the static table by an earlier call is packed anew
  // before it is sent.
  bool packed_already[MAX_NUM_PLAYERS] = {};
  for (int d = 0; d < game.nplayers; d++) {
    connection *pc = game.players[d].conn;
    if ((dest && dest != &game.players[d]) || !pc) {
      continue;
    }
    connection_hold_output(pc);
    for (int s = 0; s < game.nplayers; s++) {
      if (src && src != &game.players[s]) {
        continue;
      }
      if (!packed_already[s]) {
        player_info_pack(&game.players[s], &packed[s]);
        packed_already[s] = true;
      }
      write_packet_player_info(pc, &packed[s]);
    }
    connection_release_output(pc);
  }
}

void player_server_setup(player *pplayer, bool with_map)
{
  if (with_map) {
    player_map_create(pplayer);
  }
  player_set_defaults(pplayer);
}

bool player_remove(player *pplayer)
{
  // Later slots move down: only before the game has units, cities, maps
  // or diplomatic states that hold player numbers.
  if (!game.fresh_game) {
    log_message(LOG_FATAL, "You can't remove players after the game has started!");
    return false;
  }
  // Sent while the connection is still attached; the flush below pushes it out before the slot
  // closes.
  player_notify(pplayer, "Game: You've been removed from the game!");
  if (connection *pc = pplayer->conn) {
    pplayer->conn = nullptr;
    pplayer->is_connected = 0;
    connection_flush(pc);
    connection_slot_close(pc);
  }
  player_notify(nullptr, "Game: %s has been removed from the game.", pplayer->name);
  // Copied now, because after the shift pplayer points at whichever player moved into the slot.
  int player_no = pplayer->player_no;
  for (int i = 0; i < game.nplayers; i++) {
    write_packet_generic_integer(game.players[i].conn, PKT_REMOVE_PLAYER, &player_no);
  }
  game_drop_player(player_no);
  game_shift_players_down(player_no);
  return true;
}

namespace {

// The same four states have rows in pact_cancel_steps, so each of them can be cancelled one step
// further.
bool diplstate_is_pact(int type)
{
  return type == DS_NEUTRAL || type == DS_CEASEFIRE || type == DS_PEACE || type == DS_ALLIANCE;
}

}  // namespace

// Walks each living player's pact down to war through handle_player_cancel_pact. An alliance takes
// three calls: to peace, to neutral, to war. Each call has its usual price, so without a reason to
// cancel that costs 250 + 200 + 0 reputation.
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

void player_limit_rates(player *pplayer)
{
  // A copy, not a reference: the clamp changes the rates in place, and the comparison below shows
  // which of them moved.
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

void player_turn_begin(player *pplayer)
{
  player_cities_remember_production(pplayer);
}

// The order matters. The countdown comes before the units and cities take their turn, and the
// defeat check comes last so that it counts what those steps have left.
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

// At 0 handle_player_government accepts a new government. A drawn count of 3 therefore means three
// turn ends of anarchy.
void player_revolution_countdown(player *pplayer)
{
  if (pplayer->revolution > 0) {
    pplayer->revolution--;
  }
}

void player_defeat_check(player *pplayer)
{
  // The test of is_alive makes the defeat happen once; later calls return here. One unit or one
  // city is enough to stay in the game.
  if (!pplayer->is_alive || genlist_count(&pplayer->units) > 0
      || genlist_count(&pplayer->cities) > 0) {
    return;
  }
  pplayer->is_alive = 0;
  // Barbarians are marked dead like the others, but without the announcement.
  if (!player_is_barbarian(pplayer)) {
    player_notify_at(nullptr, 0, 0, E_DESTROYED, "Game: The %s are no more!",
                     get_nation_name_plural(pplayer->race));
    gamelog_write(12, "%s civilization destroyed", get_nation_name(pplayer->race));
  }
  vision_grant_all(pplayer);
}

namespace {

// In the order of the asked array in handle_player_rates, which uses one index for both.
const char *const rate_names[] = {"Tax", "Luxury", "Science"};

void rate_change_log(const player *pplayer)
{
  const player_economic &rates = pplayer->economic;
  gamelog_write(30, "RATE CHANGE: %s %i %i %i", get_nation_name_plural(pplayer->race),
                rates.tax, rates.luxury, rates.science);
}

// After a change of rates or government: the cities' outputs anew, and
// the player's record, as one batch.
void player_economy_resend(player *pplayer)
{
  connection_hold_output(pplayer->conn);
  player_cities_recompute(pplayer);
  player_info_send(pplayer, pplayer);
  connection_release_output(pplayer->conn);
}

}  // namespace

// All three rates are checked before the first is stored, so a refused request changes nothing. A
// request over the government's limit is answered with a notice, a malformed one is dropped in
// silence.
void handle_player_rates(player *pplayer, const player_request_packet *packet)
{
  if (server_state != RUN_GAME_STATE) {
    log_message(LOG_NORMAL, "received player_rates packet from %s before start", pplayer->name);
    player_notify(pplayer, "Game: Cannot change rates before game start.");
    return;
  }
  const int asked[] = {packet->tax, packet->luxury, packet->science};
  // The sum alone is not enough: 120, -20 and 0 add up to 100 as well.
  if (asked[0] + asked[1] + asked[2] != 100
      || std::any_of(std::begin(asked), std::end(asked), [](int rate) { return rate < 0; })) {
    return;
  }
  int limit = government_rate_limit(pplayer->government);
  for (int i = 0; i < 3; i++) {
    if (asked[i] > limit) {
      player_notify(pplayer, "Game: %s rate exceeds the max rate for %s.", rate_names[i],
                    government_name_of(pplayer->government));
      return;
    }
  }
  pplayer->economic.tax = asked[0];
  pplayer->economic.luxury = asked[1];
  pplayer->economic.science = asked[2];
  rate_change_log(pplayer);
  // Held so that the player's record and the cities' new figures reach the client together.
  connection_hold_output(pplayer->conn);
  player_info_send(pplayer, pplayer);
  player_cities_recompute(pplayer);
  connection_release_output(pplayer->conn);
}

void handle_player_revolution(player *pplayer)
{
  // An anarchy still counting down is left alone, so asking again cannot draw a new length.
  // Anarchy with the count at 0 may start over.
  if (pplayer->government == game.anarchy_government && pplayer->revolution >= 1
      && pplayer->revolution <= 5) {
    return;
  }
  // A length of 1 to 5 turns.
  pplayer->revolution = static_cast<int>(rand_next(5)) + 1;
  pplayer->government = game.anarchy_government;
  const char *plural = get_nation_name_plural(pplayer->race);
  player_notify(pplayer, "Game: The %s have incited a revolt!", plural);
  gamelog_write(11, "The %s revolt!", plural);
  // Runs after the government is set, because its notices name the government in force, and before
  // the resend, so that the cities are worked out with the adjusted rates.
  player_limit_rates(pplayer);
  player_economy_resend(pplayer);
  // The wonder shortens the anarchy; the record just sent still shows the
  // drawn count, the next one the shortened.
  if (player_has_active_gov_wonder(pplayer)) {
    pplayer->revolution = 1;
  }
}

void handle_player_government(player *pplayer, const player_request_packet *packet)
{
  int gov = packet->government;
  // A new government is taken only out of anarchy, and only once the count has left the range 1 to
  // 5.
  if (pplayer->government != game.anarchy_government
      || (pplayer->revolution >= 1 && pplayer->revolution <= 5)
      || !player_may_adopt_government(pplayer, gov)) {
    return;
  }
  pplayer->government = gov;
  const char *plural = get_nation_name_plural(pplayer->race);
  const char *name = government_name_of(gov);
  player_notify(pplayer, "Game: %s now governs the %s as a %s.", pplayer->name, plural, name);
  gamelog_write(9, "%s form a %s", plural, name);
  if (!pplayer->ai.control) {
    player_economic &rates = pplayer->economic;
    // Luxury stays, science gets as much as the limit allows and tax takes the rest: with luxury
    // 10 and a limit of 80, science becomes 80 and tax 10. Tax or luxury may still be over the
    // limit, which player_limit_rates deals with next. Computer players keep the rates they had.
    rates.science = std::min(100 - rates.luxury, government_rate_limit(gov));
    rates.tax = 100 - rates.science - rates.luxury;
  }
  player_limit_rates(pplayer);
  player_economy_resend(pplayer);
}

void handle_player_research(player *pplayer, const player_request_packet *packet)
{
  player_set_research(pplayer, packet->tech);
  // Sent whatever player_set_research made of the request, so the client shows the server's value.
  player_info_send(pplayer, pplayer);
}

void handle_player_tech_goal(player *pplayer, const player_request_packet *packet)
{
  player_set_tech_goal(pplayer, packet->tech);
  player_info_send(pplayer, pplayer);
}

void handle_player_worklist(player *pplayer, const player_request_packet *packet)
{
  worklist_copy(&pplayer->worklists[packet->wl_idx], &packet->worklist);
  player_info_send(pplayer, pplayer);
}

// Does nothing unless the two have had no contact, so it can be called on every move. Only one
// direction is tested, because both are set together below.
void player_first_contact(player *pplayer, player *other, int x, int y)
{
  if (pplayer == other || !pplayer->is_alive || !other->is_alive
      || player_is_barbarian(pplayer) || player_is_barbarian(other)
      || player_diplstate_toward(pplayer, other)->type != DS_NO_CONTACT) {
    return;
  }
  // Computer players meet everybody at war.
  int state = pplayer->ai.control || other->ai.control ? DS_WAR : DS_NEUTRAL;
  player_diplstate_toward(pplayer, other)->type = state;
  player_diplstate_toward(other, pplayer)->type = state;
  for (auto [one, met] : {std::pair{pplayer, other}, std::pair{other, pplayer}}) {
    player_notify_at(one, x, y, E_FIRST_CONTACT, "Game: You have made contact with the %s, ruled by %s.",
                     get_nation_name_plural(met->race), met->name);
  }
  // A second loop, so that both notices precede the records. Each player's record goes to itself
  // and to the other, and both already hold the new state.
  for (auto [one, met] : {std::pair{pplayer, other}, std::pair{other, pplayer}}) {
    player_info_send(one, one);
    player_info_send(one, met);
  }
}

// Looks at the square itself and its eight neighbours, for cities as well as units. The player's
// own need no test here, since player_first_contact returns when both are the same. The notices
// carry the centre square, not the one where the other was found.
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

namespace {

// Every square that holds a unit of either player, once each: the walk
// ends before any unit moves.
std::vector<std::pair<int, int>> squares_with_units_of(const player *one, const player *two)
{
  std::vector<std::pair<int, int>> squares;
  for (const player *owner : {one, two}) {
    for (const unit *punit : genlist_items<unit>(const_cast<genlist *>(&owner->units))) {
      std::pair<int, int> square{punit->x, punit->y};
      // A stack of several units, or units of both players on one square, gives a single entry.
      if (std::find(squares.begin(), squares.end(), square) == squares.end()) {
        squares.push_back(square);
      }
    }
  }
  return squares;
}

// The reputation that cancelling a pact of the state costs, and the state
// it leaves; -1 for a state that is no pact.
struct pact_cancel_step {
  int state;
  int next;
  int reputation_loss;
};

// Followed from the bottom, an alliance passes through peace and neutral to war, while a ceasefire
// goes straight to neutral. Leaving neutral costs no reputation.
constexpr pact_cancel_step pact_cancel_steps[] = {
  {DS_NEUTRAL, DS_WAR, 0},
  {DS_CEASEFIRE, DS_NEUTRAL, 166},
  {DS_PEACE, DS_NEUTRAL, 200},
  {DS_ALLIANCE, DS_PEACE, 250},
};

const pact_cancel_step *pact_cancel_step_of(int state)
{
  for (const pact_cancel_step &step : pact_cancel_steps) {
    if (step.state == state) {
      return &step;
    }
  }
  // War and no contact end up here, as does any other state without a row.
  return nullptr;
}

// What breaking a pact does to the player's standing; a senate may not
// stand for it.
void pact_break_reputation(player *pplayer, player *other, int loss)
{
  player_diplstate *state = player_diplstate_toward(pplayer, other);
  bool senate = government_flag_set(player_government(pplayer), G_HAS_SENATE);
  // A reason to cancel is used up by one cancellation. That one costs no reputation and cannot
  // bring down the government; the next pays in full.
  if (state->has_reason_to_cancel) {
    state->has_reason_to_cancel = 0;
    if (senate) {
      player_notify(pplayer, "The senate passes your bill because of the constant provocations of the %s.",
                    get_nation_name_plural(other->race));
    }
    return;
  }
  // Stops at 0: a reputation of 100 less 166 becomes 0.
  pplayer->reputation = std::max(0, pplayer->reputation - loss);
  player_notify(pplayer, "Game: Your reputation is now %s.", reputation_label(pplayer->reputation));
  // The lower the reputation, the likelier the fall. At 750 the rolls 751 to 999 dissolve the
  // senate, about one in four; at 999 none does. This also applies to a step with no loss.
  if (senate && pplayer->reputation < static_cast<int>(rand_next(1000))) {
    player_notify(pplayer, "Game: The senate decides to dissolve rather than support your actions any longer.");
    handle_player_revolution(pplayer);
  }
}

}  // namespace

// Moves the pact with the other player one step down the table, for both sides at once. It serves
// requests and cancel_pacts_until_war alike, and ignores an unknown number, the player itself and
// a state that is no pact.
void handle_player_cancel_pact(player *pplayer, int other_no)
{
  if (other_no < 0 || other_no >= game.nplayers) {
    return;
  }
  player *other = player_by_number(other_no);
  if (other == pplayer) {
    return;
  }
  const pact_cancel_step *step = pact_cancel_step_of(player_diplstate_toward(pplayer, other)->type);
  if (!step) {
    log_message(LOG_VERBOSE, "non-pact diplstate in handle_player_cancel_pact");
    return;
  }
  // Settled before the state changes. If the senate falls here the player is in anarchy, yet the
  // cancellation still goes through.
  pact_break_reputation(pplayer, other, step->reputation_loss);
  for (auto [one, two] : {std::pair{pplayer, other}, std::pair{other, pplayer}}) {
    player_diplstate *state = player_diplstate_toward(one, two);
    state->type = step->next;
    state->turns_left = 16;
  }
  // Both records go to everybody, after both directions have been changed, so no client sees the
  // pact ended on one side only.
  player_info_send(pplayer, nullptr);
  player_info_send(other, nullptr);
  // step points into the constant table, so it still tells the old state although both records now
  // hold the new one. The stacks are resolved only after that change, from a list of squares
  // gathered beforehand.
  if (step->state == DS_ALLIANCE) {
    for (auto [x, y] : squares_with_units_of(pplayer, other)) {
      unit_stack_resolve(x, y, true);
    }
  }
  const char *own_plural = get_nation_name_plural(pplayer->race);
  const char *other_plural = get_nation_name_plural(other->race);
  const char *state_name = diplstate_text(step->next);
  player_notify(pplayer, "Game: The diplomatic state between the %s and the %s is now %s.",
                own_plural, other_plural, state_name);
  // The other player gets two notices: who cancelled, and then the new state as an event of its
  // own.
  player_notify(other, "Game: %s cancelled the diplomatic agreement!", pplayer->name);
  player_notify_at(other, 0, 0, E_CANCEL_PACT,
                   "Game: The diplomatic state between the %s and the %s is now %s.", other_plural,
                   own_plural, state_name);
}
