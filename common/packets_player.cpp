/*
 * Packs and unpacks the records of players, of the game as a whole and of spaceships. Each encoder
 * writes a fixed sequence of fields that its decoder repeats call for call, so a change to one
 * side alone shifts whatever follows it. Arrays go out whole with no count in front, which makes
 * their sizes part of the format. Game info is the one layout that depends on the connection: both
 * halves ask for the same capability before they settle which climate fields are present.
 */
#include "packets_player.h"

#include "packets.h"

// Stops the build when a larger name, player, advance or worklist limit would let the longest
// player info outgrow a packet. PLAYER_INFO_MAX_LEN is summed by hand, so a field added to the
// encoder must be added there too, or this check proves nothing.
static_assert(PLAYER_INFO_MAX_LEN <= MAX_LEN_PACKET);

namespace {

// Filler bytes between the climate counters and global_advances. Encoder and decoder both loop
// over this constant; a different count on either side would shift the advances, the wonders and
// the rest.
constexpr int GAME_INFO_RESERVED = 5;
// A rate of 0.87654 leaves as 8765 and arrives as 0.8765.
constexpr double SPACESHIP_RATE_SCALE = 10000.0;
// The integer division drops the remainder: 12999 people travel as 12 and arrive as 12000. The
// count has one byte, so 255000 is the most that can arrive.
constexpr int SPACESHIP_POPULATION_UNIT = 1000;

// Rates travel as fixed point, cut toward zero.
int spaceship_rate_encode(float rate)
{
  // The product is taken in double because the cut depends on it. The float nearest 0.29 lies just
  // below it, so the product is about 2899.9999 and 2899 is sent; a product rounded to float would
  // give 2900. The result must fit an int, which keeps rates below about 214748.
  return static_cast<int>(static_cast<double>(rate) * SPACESHIP_RATE_SCALE);
}

float spaceship_rate_decode(int value)
{
  // The scale is a double, so this is no integer division: 2899 gives 0.2899, not 0.
  return static_cast<float>(value / SPACESHIP_RATE_SCALE);
}

}  // namespace

int write_packet_player_info(connection *pc, const player_info_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_PLAYER_INFO);
  packet_writer_uint8(&pw, packet->playerno);
  // The array size passed with each text is the room that PLAYER_INFO_MAX_LEN counts for it. A
  // text sent without that bound would break the sum.
  packet_writer_text(&pw, packet->name, sizeof(packet->name));
  packet_writer_uint8(&pw, packet->is_male);
  packet_writer_uint8(&pw, packet->government);
  packet_writer_uint32(&pw, packet->embassy);
  packet_writer_uint8(&pw, packet->city_style);
  packet_writer_uint8(&pw, packet->nation);
  // Folded to 0 or 1 before it is cut to one byte; a nonzero value such as 256 would otherwise
  // arrive as 0.
  packet_writer_uint8(&pw, packet->turn_done != 0);
  packet_writer_uint16(&pw, packet->nturns_idle);
  packet_writer_uint8(&pw, packet->is_alive != 0);
  packet_writer_uint32(&pw, packet->reputation);
  // Every slot is sent, used or not, at 12 bytes each. Both ends must therefore agree on
  // MAX_NUM_PLAYERS.
  for (const player_diplstate &state : packet->diplstates) {
    packet_writer_uint32(&pw, state.type);
    packet_writer_uint32(&pw, state.turns_left);
    packet_writer_uint32(&pw, state.has_reason_to_cancel);
  }
  packet_writer_uint32(&pw, packet->gold);
  packet_writer_uint8(&pw, packet->tax);
  packet_writer_uint8(&pw, packet->science);
  packet_writer_uint8(&pw, packet->luxury);
  packet_writer_uint32(&pw, packet->researched);
  packet_writer_uint32(&pw, packet->researchpoints);
  packet_writer_uint8(&pw, packet->researching);
  // The characters are packed as bits. By the sum in PLAYER_INFO_MAX_LEN, n of them cost 1 + (n +
  // 7) / 8 bytes, so 9 advances take 3 bytes.
  packet_writer_bit_string(&pw, packet->inventions);
  packet_writer_uint16(&pw, packet->future_tech);
  packet_writer_uint8(&pw, packet->is_connected != 0);
  packet_writer_text(&pw, packet->addr, sizeof(packet->addr));
  packet_writer_uint8(&pw, packet->revolution);
  packet_writer_uint8(&pw, packet->tech_goal);
  packet_writer_uint8(&pw, packet->ai != 0);
  packet_writer_uint8(&pw, packet->is_barbarian);
  packet_writer_text(&pw, packet->capability, sizeof(packet->capability));
  // All MAX_NUM_WORKLISTS lists go out, empty ones included, since the decoder loops over the same
  // number.
  for (const worklist &wl : packet->worklists) {
    packet_writer_worklist(&pw, &wl);
  }
  return packet_writer_send(&pw, pc);
}

void *read_packet_player_info(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<player_info_packet>(&piter, pc);
  packet->playerno = packet_iter_uint8(&piter);
  packet_iter_string(&piter, packet->name, sizeof(packet->name));
  packet->is_male = packet_iter_uint8(&piter);
  packet->government = packet_iter_uint8(&piter);
  packet->embassy = packet_iter_uint32(&piter);
  packet->city_style = packet_iter_uint8(&piter);
  packet->nation = packet_iter_uint8(&piter);
  packet->turn_done = packet_iter_uint8(&piter);
  packet->nturns_idle = packet_iter_uint16(&piter);
  packet->is_alive = packet_iter_uint8(&piter);
  packet->reputation = packet_iter_uint32(&piter);
  for (player_diplstate &state : packet->diplstates) {
    state.type = packet_iter_uint32(&piter);
    state.turns_left = packet_iter_uint32(&piter);
    state.has_reason_to_cancel = packet_iter_uint32(&piter);
  }
  packet->gold = packet_iter_uint32(&piter);
  packet->tax = packet_iter_uint8(&piter);
  packet->science = packet_iter_uint8(&piter);
  packet->luxury = packet_iter_uint8(&piter);
  packet->researched = packet_iter_uint32(&piter);
  packet->researchpoints = packet_iter_uint32(&piter);
  packet->researching = packet_iter_uint8(&piter);
  // The array has A_LAST + 1 places, one more than there are advances, which leaves room for the
  // terminator.
  packet_iter_bit_string(&piter, packet->inventions, sizeof(packet->inventions));
  packet->future_tech = packet_iter_uint16(&piter);
  packet->is_connected = packet_iter_uint8(&piter);
  packet_iter_string(&piter, packet->addr, sizeof(packet->addr));
  packet->revolution = packet_iter_uint8(&piter);
  packet->tech_goal = packet_iter_uint8(&piter);
  packet->ai = packet_iter_uint8(&piter);
  packet->is_barbarian = packet_iter_uint8(&piter);
  packet_iter_string(&piter, packet->capability, sizeof(packet->capability));
  for (worklist &wl : packet->worklists) {
    packet_iter_worklist(&piter, &wl);
  }
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_game_info(connection *pc, const game_info_packet *packet)
{
  // The decoder puts the same question to its own connection. The two ends must get the same
  // answer, because the layouts differ by 8 bytes and a mismatch would misplace the fields after
  // the climate counters.
  bool fallout = connection_has_capability(pc, CAP_NUCLEAR_FALLOUT);
  packet_writer pw;
  packet_writer_start(&pw, PKT_GAME_INFO);
  packet_writer_uint16(&pw, packet->gold);
  packet_writer_uint32(&pw, packet->tech);
  packet_writer_uint8(&pw, packet->techlevel);
  packet_writer_uint32(&pw, packet->skill_level);
  packet_writer_uint16(&pw, packet->timeout);
  packet_writer_uint32(&pw, packet->end_year);
  packet_writer_uint32(&pw, packet->year);
  packet_writer_uint8(&pw, packet->min_players);
  packet_writer_uint8(&pw, packet->max_players);
  packet_writer_uint8(&pw, packet->nplayers);
  packet_writer_uint8(&pw, packet->player_idx);
  if (fallout) {
    // globalwarming and heating come first so that they sit at the same place in both layouts; the
    // decoder reads them before it looks at the capability.
    packet_writer_uint32(&pw, packet->globalwarming);
    packet_writer_uint32(&pw, packet->heating);
    packet_writer_uint32(&pw, packet->nuclearwinter);
    packet_writer_uint32(&pw, packet->cooling);
  } else {
    // An old peer shows one climate threat: both kinds added.
    packet_writer_uint32(&pw, packet->globalwarming + packet->nuclearwinter);
    // A heating of 3 and a cooling of 2 leave as 5, and the receiver cannot split them again.
    packet_writer_uint32(&pw, packet->heating + packet->cooling);
  }
  for (int i = 0; i < GAME_INFO_RESERVED; i++) {
    packet_writer_uint8(&pw, 0);
  }
  // One byte per advance is enough for a count of players, while the wonders below hold city ids
  // and need 16 bits. A_LAST and B_LAST fix how many of each are sent, so changing either changes
  // the format.
  for (int count : packet->global_advances) {
    packet_writer_uint8(&pw, count);
  }
  for (int city_id : packet->great_wonders) {
    packet_writer_uint16(&pw, city_id);
  }
  packet_writer_uint8(&pw, packet->techpenalty);
  packet_writer_uint8(&pw, packet->foodbox);
  packet_writer_uint8(&pw, packet->qelstyle);
  packet_writer_uint8(&pw, packet->spacerace);
  packet_writer_uint32(&pw, packet->seconds_to_turndone);
  return packet_writer_send(&pw, pc);
}

void *read_packet_game_info(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<game_info_packet>(&piter, pc);
  packet->gold = packet_iter_uint16(&piter);
  packet->tech = packet_iter_uint32(&piter);
  packet->techlevel = packet_iter_uint8(&piter);
  packet->skill_level = packet_iter_uint32(&piter);
  packet->timeout = packet_iter_uint16(&piter);
  packet->end_year = packet_iter_uint32(&piter);
  packet->year = packet_iter_uint32(&piter);
  packet->min_players = packet_iter_uint8(&piter);
  packet->max_players = packet_iter_uint8(&piter);
  packet->nplayers = packet_iter_uint8(&piter);
  packet->player_idx = packet_iter_uint8(&piter);
  packet->globalwarming = packet_iter_uint32(&piter);
  packet->heating = packet_iter_uint32(&piter);
  if (connection_has_capability(pc, CAP_NUCLEAR_FALLOUT)) {
    packet->nuclearwinter = packet_iter_uint32(&piter);
    packet->cooling = packet_iter_uint32(&piter);
  } else {
    // Without the capability the encoder has already added both kinds into the two fields just
    // read. Zero here keeps the totals right and leaves no member unset.
    packet->nuclearwinter = 0;
    packet->cooling = 0;
  }
  for (int i = 0; i < GAME_INFO_RESERVED; i++) {
    // Read only to step over the byte; the value is dropped.
    packet_iter_uint8(&piter);
  }
  for (int &count : packet->global_advances) {
    count = packet_iter_uint8(&piter);
  }
  for (int &city_id : packet->great_wonders) {
    city_id = packet_iter_uint16(&piter);
  }
  packet->techpenalty = packet_iter_uint8(&piter);
  packet->foodbox = packet_iter_uint8(&piter);
  packet->qelstyle = packet_iter_uint8(&piter);
  packet->spacerace = packet_iter_uint8(&piter);
  packet->seconds_to_turndone = packet_iter_uint32(&piter);
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_new_year(connection *pc, const new_year_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_NEW_YEAR);
  packet_writer_uint32(&pw, packet->year);
  return packet_writer_send(&pw, pc);
}

void *read_packet_new_year(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<new_year_packet>(&piter, pc);
  packet->year = packet_iter_uint32(&piter);
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_spaceship_info(connection *pc, const spaceship_info_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_SPACESHIP_INFO);
  packet_writer_uint8(&pw, packet->player_num);
  packet_writer_uint8(&pw, packet->sship_state);
  packet_writer_uint8(&pw, packet->structurals);
  packet_writer_uint8(&pw, packet->components);
  packet_writer_uint8(&pw, packet->modules);
  packet_writer_uint8(&pw, packet->fuel);
  packet_writer_uint8(&pw, packet->propulsion);
  packet_writer_uint8(&pw, packet->habitation);
  packet_writer_uint8(&pw, packet->life_support);
  packet_writer_uint8(&pw, packet->solar_panels);
  // Two bytes here, unlike the 32-bit years of game info and new year, so only years from -32768
  // to 32767 survive the trip.
  packet_writer_uint16(&pw, packet->launch_year);
  packet_writer_uint8(&pw, packet->population / SPACESHIP_POPULATION_UNIT);
  packet_writer_uint32(&pw, packet->mass);
  // The four values from here on, travel_time included, share the fixed-point form and need the
  // matching decode on the other side.
  packet_writer_uint32(&pw, spaceship_rate_encode(packet->support_rate));
  packet_writer_uint32(&pw, spaceship_rate_encode(packet->energy_rate));
  packet_writer_uint32(&pw, spaceship_rate_encode(packet->success_rate));
  packet_writer_uint32(&pw, spaceship_rate_encode(packet->travel_time));
  packet_writer_bit_string(&pw, packet->structure);
  return packet_writer_send(&pw, pc);
}

void *read_packet_spaceship_info(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<spaceship_info_packet>(&piter, pc);
  packet->player_num = packet_iter_uint8(&piter);
  packet->sship_state = packet_iter_uint8(&piter);
  packet->structurals = packet_iter_uint8(&piter);
  packet->components = packet_iter_uint8(&piter);
  packet->modules = packet_iter_uint8(&piter);
  packet->fuel = packet_iter_uint8(&piter);
  packet->propulsion = packet_iter_uint8(&piter);
  packet->habitation = packet_iter_uint8(&piter);
  packet->life_support = packet_iter_uint8(&piter);
  packet->solar_panels = packet_iter_uint8(&piter);
  // Read as signed so that a year before zero comes back: -50 travels as 65486, which an unsigned
  // read would leave as 65486.
  packet->launch_year = packet_iter_sint16(&piter);
  // Restores the unit, not the lost remainder: a byte of 12 gives 12000.
  packet->population = packet_iter_uint8(&piter) * SPACESHIP_POPULATION_UNIT;
  packet->mass = packet_iter_uint32(&piter);
  packet->support_rate = spaceship_rate_decode(packet_iter_uint32(&piter));
  packet->energy_rate = spaceship_rate_decode(packet_iter_uint32(&piter));
  packet->success_rate = spaceship_rate_decode(packet_iter_uint32(&piter));
  packet->travel_time = spaceship_rate_decode(packet_iter_uint32(&piter));
  packet_iter_bit_string(&piter, packet->structure, sizeof(packet->structure));
  packet_read_end(&piter, pc);
  return packet;
}

int write_packet_spaceship_action(connection *pc, const spaceship_action_packet *packet)
{
  packet_writer pw;
  packet_writer_start(&pw, PKT_SPACESHIP_ACTION);
  packet_writer_uint8(&pw, packet->action);
  // One byte whatever the action, so num has to lie within 0 to 255.
  packet_writer_uint8(&pw, packet->num);
  return packet_writer_send(&pw, pc);
}

void *read_packet_spaceship_action(connection *pc)
{
  packet_iter piter;
  auto *packet = packet_read_start<spaceship_action_packet>(&piter, pc);
  packet->action = packet_iter_uint8(&piter);
  packet->num = packet_iter_uint8(&piter);
  packet_read_end(&piter, pc);
  return packet;
}
