/*
 * Keeps the list of open treaties and turns client requests into changes of them. A request finds
 * its treaty by the pair of players, changes it, and is echoed to both sides once the change has
 * been taken. When the second acceptance arrives, treaty_carry_out takes the treaty off the list,
 * checks the promised gold, runs the clauses in list order and frees the treaty. Handlers
 * therefore must not touch a treaty after treaty_carry_out or treaty_free.
 */
#include "diplhand.h"

#include <cstdlib>

#include "city.h"
#include "citytools.h"
#include "citytransfer.h"
#include "diptreaty.h"
#include "game.h"
#include "gamelog.h"
#include "log.h"
#include "maphand.h"
#include "mem.h"
#include "nation.h"
#include "packets.h"
#include "packets_request.h"
#include "player.h"
#include "plrhand.h"
#include "tech.h"

namespace {

// At most one per pair of players.
genlist open_treaties;

const char *nation_plural_of(const player *pplayer)
{
  return get_nation_name_plural(pplayer->race);
}

// pplayer must be one of the two parties: for a stranger this would return plr0.
player *treaty_other_party(const treaty *ptreaty, const player *pplayer)
{
  return ptreaty->plr0 == pplayer ? ptreaty->plr1 : ptreaty->plr0;
}

void treaty_free(treaty *ptreaty)
{
  // After treaty_carry_out the treaty is already off the list and this drop has nothing to remove;
  // on the other paths it keeps the list from holding a freed pointer.
  genlist_drop(&open_treaties, ptreaty);
  treaty_clauses_free(ptreaty);
  free(ptreaty);
}

void meeting_packet_send(player *pplayer, int type, const diplomacy_info_packet *packet)
{
  // A player without a connection, such as a computer player or one whose client has left, is
  // skipped.
  if (pplayer->conn) {
    write_packet_diplomacy_info(pplayer->conn, type, packet);
  }
}

void meeting_echo(const treaty *ptreaty, int type, const diplomacy_info_packet *packet)
{
  meeting_packet_send(ptreaty->plr0, type, packet);
  meeting_packet_send(ptreaty->plr1, type, packet);
}

// The treaty of the packet's two parties; the check at the boundary has
// made sure that they exist and that the sender is one of them.
treaty *treaty_of_packet(const diplomacy_info_packet *packet)
{
  return treaty_between(player_by_number(packet->plrno0), player_by_number(packet->plrno1));
}

// The receiver of a city on the table first learns what the giver knows of
// its area, so that the dialog can show what is offered. Only for a city
// the giver holds: the area of anybody else's city is not the giver's to
// show.
void city_clause_area_show(player *giver, player *receiver, int city_id)
{
  city *pcity = city_lookup_id(city_id);
  if (pcity && pcity->owner == giver->player_no
      && !tile_known_and_seen_by(pcity->x, pcity->y, receiver->player_no)) {
    map_give_cities(pcity, giver, receiver);
  }
}

void pact_agree(player *pplayer, player *other, int state, const char *format)
{
  // A pact is stored twice, once in each player's state toward the other, and both entries must
  // agree. The turn counter is set for a cease-fire, where it starts at 16, and is left as it was
  // for peace and alliance.
  for (player *side : {pplayer, other}) {
    player_diplstate *ds = player_diplstate_toward(side, side == pplayer ? other : pplayer);
    ds->type = state;
    if (state == DS_CEASEFIRE) {
      ds->turns_left = CEASEFIRE_TURNS;
    }
  }
  player_notify(pplayer, format, other->name);
  player_notify(other, format, pplayer->name);
}

void advance_clause_carry_out(player *giver, player *receiver, int tech)
{
  const char *name = advances[tech].name;
  player_notify(receiver, "Game: You are taught the knowledge of %s.", name);
  embassy_holders_notify(receiver, giver, "Game: The %s have aquired %s from the %s",
                         nation_plural_of(receiver), name, nation_plural_of(giver));
  gamelog_write(7, "%s acquire %s (Treaty) from %s", nation_plural_of(receiver), name,
                nation_plural_of(giver));
  // The research penalty is applied before the advance is handed over, the same order as for a
  // stolen advance, where the conquest penalty is used instead.
  research_penalty_diplomacy(receiver);
  player_gain_tech(receiver, tech, false, true);
}

void city_clause_carry_out(player *giver, player *receiver, int city_id)
{
  city *pcity = city_lookup_id(city_id);
  // The clause holds just the id, and the city may have been destroyed between the offer and the
  // second acceptance. The clause is then skipped and the rest of the treaty goes on.
  if (!pcity) {
    log_message(LOG_NORMAL, "Treaty city id %d not found - skipping clause.", city_id);
    return;
  }
  player_notify(receiver, "Game: You receive city of %s from %s.", pcity->name, giver->name);
  player_notify(giver, "Game: You give city of %s to %s.", pcity->name, receiver->name);
  if (!city_give_to_player(receiver, giver, pcity, -1, true, true, false)) {
    log_message(LOG_NORMAL, "Transfer city returned no city - skipping clause.");
  }
}

void clause_carry_out(const clause *pclause, player *receiver)
{
  // The giver comes from the clause and the receiver from the caller, so one treaty can carry
  // clauses in both directions.
  player *giver = pclause->from;
  switch (pclause->type) {
  case CLAUSE_ADVANCE:
    advance_clause_carry_out(giver, receiver, pclause->value);
    break;
  case CLAUSE_GOLD:
    player_notify(receiver, "Game: You get %d gold.", pclause->value);
    giver->economic.gold -= pclause->value;
    receiver->economic.gold += pclause->value;
    break;
  case CLAUSE_MAP:
    map_give_world(giver, receiver);
    player_notify(receiver, "Game: You receive %s's worldmap.", giver->name);
    break;
  case CLAUSE_SEAMAP:
    map_give_sea(giver, receiver);
    player_notify(receiver, "Game: You receive %s's seamap.", giver->name);
    break;
  case CLAUSE_CITY:
    city_clause_carry_out(giver, receiver, pclause->value);
    break;
  case CLAUSE_CEASEFIRE:
    pact_agree(giver, receiver, DS_CEASEFIRE, "Game: You agree on a cease-fire with %s.");
    break;
  case CLAUSE_PEACE:
    pact_agree(giver, receiver, DS_PEACE, "Game: You agree on peace with %s.");
    break;
  case CLAUSE_ALLIANCE:
    pact_agree(giver, receiver, DS_ALLIANCE, "Game: You agree on an alliance with %s.");
    break;
  }
}

// The giver of the first gold clause that promises more than it has, or
// none.
player *treaty_gold_short(treaty *ptreaty)
{
  for (const clause *pclause : genlist_items<clause>(&ptreaty->clauses)) {
    if (pclause->type == CLAUSE_GOLD && pclause->value > pclause->from->economic.gold) {
      return pclause->from;
    }
  }
  return nullptr;
}

// Both have accepted: the meeting closes and the treaty is carried out,
// or dropped whole when a promise of gold cannot be kept.
void treaty_carry_out(treaty *ptreaty, const diplomacy_info_packet *packet)
{
  // Off the list first, so that treaty_between no longer finds this meeting while its clauses
  // change the game.
  genlist_drop(&open_treaties, ptreaty);
  player *plr0 = ptreaty->plr0;
  player *plr1 = ptreaty->plr1;
  for (player *side : {plr0, plr1}) {
    meeting_packet_send(side, PKT_DIPLOMACY_CANCEL_MEETING, packet);
    player_notify(side, "Game: A treaty containing %d clauses was agreed upon.",
                  clause_list_count(&ptreaty->clauses));
  }
  gamelog_write(13, "%s and %s agree to a treaty", nation_plural_of(plr0),
                nation_plural_of(plr1));
  // The check comes before the first clause, so a treaty refused here has moved no gold, city or
  // advance.
  if (player *short_giver = treaty_gold_short(ptreaty)) {
    for (player *side : {plr0, plr1}) {
      player_notify(side, "Game: The %s don't have the promised amount of gold! Treaty canceled!",
                    nation_plural_of(short_giver));
    }
  } else {
    for (const clause *pclause : genlist_items<clause>(&ptreaty->clauses)) {
      clause_carry_out(pclause, treaty_other_party(ptreaty, pclause->from));
    }
  }
  treaty_free(ptreaty);
}

}  // namespace

treaty *treaty_between(const player *plr0, const player *plr1)
{
  for (treaty *ptreaty : genlist_items<treaty>(&open_treaties)) {
    if ((ptreaty->plr0 == plr0 && ptreaty->plr1 == plr1)
        || (ptreaty->plr0 == plr1 && ptreaty->plr1 == plr0)) {
      return ptreaty;
    }
  }
  return nullptr;
}

int open_treaty_count()
{
  return genlist_count(&open_treaties);
}

void treaties_free_all()
{
  // Reads the head anew on each pass, because treaty_free takes that very item off the list; the
  // loop ends when the list is empty.
  while (auto *ptreaty = static_cast<treaty *>(genlist_item_at(&open_treaties, 0))) {
    treaty_free(ptreaty);
  }
}

void handle_diplomacy_init_meeting(player *pplayer, const diplomacy_info_packet *packet)
{
  // The opener is the sender of the request, not the plrno0 written in the packet.
  player *plr0 = pplayer;
  player *plr1 = player_by_number(packet->plrno1);
  // A second meeting of the same pair is refused here, which keeps the list at one treaty per
  // pair. Both sides also need a connection and must be alive. A refusal is silent.
  if (treaty_between(plr0, plr1) || !player_embassy_with(plr0, plr1) || !plr0->conn
      || !plr1->conn || !plr0->is_alive || !plr1->is_alive) {
    return;
  }
  auto *ptreaty = static_cast<treaty *>(QEL_CALLOC(1, sizeof(treaty)));
  treaty_setup(ptreaty, plr0, plr1);
  genlist_put_at(&open_treaties, ptreaty, -1);

  // Each side gets the packet with its own number first: when player 2 invites player 5, player 2
  // receives 2, 5 and player 5 receives 5, 2.
  diplomacy_info_packet opened = {plr0->player_no, plr1->player_no, 0, 0, 0};
  meeting_packet_send(plr0, PKT_DIPLOMACY_INIT_MEETING, &opened);
  opened.plrno0 = plr1->player_no;
  opened.plrno1 = plr0->player_no;
  meeting_packet_send(plr1, PKT_DIPLOMACY_INIT_MEETING, &opened);
}

void handle_diplomacy_create_clause(player *, const diplomacy_info_packet *packet)
{
  treaty *ptreaty = treaty_of_packet(packet);
  player *giver = player_by_number(packet->plrno_from);
  // A clause that treaty_add_clause turns down is not echoed, so the clients' copies of the
  // meeting stay as they were.
  if (!ptreaty || !treaty_add_clause(ptreaty, giver, packet->clause_type, packet->value)) {
    return;
  }
  // Sent before the echo, so that the receiver's map has the city by the time the clause appears.
  if (packet->clause_type == CLAUSE_CITY) {
    city_clause_area_show(giver, treaty_other_party(ptreaty, giver), packet->value);
  }
  meeting_echo(ptreaty, PKT_DIPLOMACY_CREATE_CLAUSE, packet);
}

void handle_diplomacy_remove_clause(player *, const diplomacy_info_packet *packet)
{
  treaty *ptreaty = treaty_of_packet(packet);
  player *giver = player_by_number(packet->plrno_from);
  // The echo depends on a clause having been dropped; a request for one that is not on the table
  // changes nothing at either client.
  if (ptreaty && treaty_drop_clause(ptreaty, giver, packet->clause_type, packet->value)) {
    meeting_echo(ptreaty, PKT_DIPLOMACY_REMOVE_CLAUSE, packet);
  }
}

void handle_diplomacy_cancel_meeting(player *pplayer, const diplomacy_info_packet *packet)
{
  treaty *ptreaty = treaty_of_packet(packet);
  if (!ptreaty) {
    return;
  }
  // Just the other side is told, since the sender asked for the end itself. The name and the
  // packet go out before the treaty is freed.
  player *other = treaty_other_party(ptreaty, pplayer);
  meeting_packet_send(other, PKT_DIPLOMACY_CANCEL_MEETING, packet);
  player_notify(other, "Game: %s canceled the meeting!", pplayer->name);
  treaty_free(ptreaty);
}

void handle_diplomacy_accept_treaty(player *pplayer, const diplomacy_info_packet *packet)
{
  treaty *ptreaty = treaty_of_packet(packet);
  if (!ptreaty) {
    return;
  }
  // Each party has its own flag and a request flips it: a second request from the same player
  // withdraws its acceptance.
  int *accepted = ptreaty->plr0 == pplayer ? &ptreaty->accept0 : &ptreaty->accept1;
  *accepted = !*accepted;
  // The echo names the sender as the one who accepted, whatever it wrote:
  // the other client toggles the side that the echo names.
  diplomacy_info_packet echo = *packet;
  echo.plrno_from = pplayer->player_no;
  meeting_echo(ptreaty, PKT_DIPLOMACY_ACCEPT_TREATY, &echo);
  // Both flags have to be set at the same moment. treaty_carry_out frees the treaty, so nothing
  // may follow that reads it.
  if (ptreaty->accept0 && ptreaty->accept1) {
    treaty_carry_out(ptreaty, &echo);
  }
}
