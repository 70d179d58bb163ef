/*
 * Computes each player's score from cities, techs, units, wonders and spaceship, and measures land
 * with a claim map shared by all players. The map starts from squares held by a city, a worker or
 * a unit and spreads outward in passes, one square at a time, over land the owner knows. It is
 * built while player 0 is scored, read for the later slots and released at the last one, so
 * players must be scored in ascending order.
 */
#include "score.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "city.h"
#include "game.h"
#include "map.h"
#include "player.h"
#include "spaceship.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"

namespace {

constexpr int CLAIM_NOBODY = MAX_NUM_PLAYERS;

struct claim {
  int claimed;     // 0: not yet; else the pass that claimed it, plus 1
  int owner;       // player number, CLAIM_NOBODY when none
  uint32_t known;  // the square's known mask; 0 on the ocean
  uint32_t radius; // bit p: within the radius of one of p's cities
};

// land and settled are running counts that must change together with a claim's owner; claim_take,
// claim_give_back and the seeding keep them in step.
struct claim_map {
  std::vector<claim> claims;
  int land[MAX_NUM_PLAYERS];
  int settled[MAX_NUM_PLAYERS];
  // The squares claimed by the last pass and those of the pass under way.
  std::vector<int> seeds;
  std::vector<int> next_seeds;
};

// Alive from the scoring of player 0 to that of the last slot.
std::unique_ptr<claim_map> claims;

int square_index(int x, int y)
{
  return y * map.xsize + x;
}

// A newly held square counts as land, and as settled when it lies within
// the radius of one of the owner's cities.
void claim_take(claim &c, int owner)
{
  c.owner = owner;
  claims->land[owner]++;
  if (c.radius & (1u << owner)) {
    claims->settled[owner]++;
  }
}

// Reverses the counts of claim_take, so it must run while c.owner still names the holder. The
// claimed mark stays set, which keeps the square from being taken again, by a third player or in a
// later pass.
void claim_give_back(claim &c)
{
  claims->land[c.owner]--;
  if (c.radius & (1u << c.owner)) {
    claims->settled[c.owner]--;
  }
  c.owner = CLAIM_NOBODY;
}

void city_radius_mark(const city *pcity)
{
  uint32_t bit = 1u << pcity->owner;
  for (int dy = -2; dy <= 2; dy++) {
    int y = pcity->y + dy;
    if (!map_row_valid(y)) {
      continue;
    }
    for (int dx = -2; dx <= 2; dx++) {
      // Leaving out the four corners of the 5 by 5 block gives a radius of 21 squares.
      if ((dx == -2 || dx == 2) && (dy == -2 || dy == 2)) {
        continue;
      }
      claims->claims[square_index(map_wrap_x(pcity->x + dx), y)].radius |= bit;
    }
  }
}

// One pass of the spread: every square held by the last pass reaches out
// to its neighbours that its owner knows. Returns the squares gained.
int claims_spread_pass(int pass)
{
  int changes = 0;
  claims->next_seeds.clear();
  for (int index : claims->seeds) {
    int owner = claims->claims[index].owner;
    // A square contested in the last pass is still in the list but has no owner, and CLAIM_NOBODY
    // must not index the counts or be used as a shift.
    if (owner == CLAIM_NOBODY) {
      continue;
    }
    uint32_t bit = 1u << owner;
    int x = index % map.xsize;
    int y = index / map.xsize;
    for (int dir = 0; dir < 8; dir++) {
      int ny = y + DIR_DY[dir];
      if (!map_row_valid(ny)) {
        continue;
      }
      int nindex = square_index(map_wrap_x(x + DIR_DX[dir]), ny);
      claim &c = claims->claims[nindex];
      // Ocean squares keep a known mask of 0, so this test also stops claims from crossing water.
      if (!(c.known & bit)) {
        continue;
      }
      if (c.claimed == 0) {
        c.claimed = pass + 1;
        claim_take(c, owner);
        claims->next_seeds.push_back(nindex);
        changes++;
      } else if (c.claimed == pass + 1 && c.owner != owner && c.owner != CLAIM_NOBODY) {
        // Two players reaching one square at once: it stays nobody's.
        claim_give_back(c);
        // The square was counted when first reached, so the result is the net gain: three squares
        // reached and one of them contested gives 3 - 1 = 2.
        changes--;
      }
    }
  }
  claims->seeds.swap(claims->next_seeds);
  return changes;
}

int player_wonder_count(const player *pplayer)
{
  int count = 0;
  for (int id = 0; id < B_LAST; id++) {
    if (impr_is_wonder(id) && impr_is_available(id)
        && player_city_by_id(pplayer, game.wonder_city_ids[id])) {
      count++;
    }
  }
  return count;
}

void score_add_cities(player *pplayer)
{
  player_score &s = pplayer->score;
  for (const city *pcity : genlist_items<city>(&pplayer->cities)) {
    int population = city_nominal_population(pcity);
    s.happy += pcity->citizens_happy[CITY_MOOD_FINAL];
    s.content += pcity->citizens_content[CITY_MOOD_FINAL];
    s.unhappy += pcity->citizens_unhappy[CITY_MOOD_FINAL];
    s.taxmen += pcity->ntaxman;
    s.scientists += pcity->nscientist;
    s.elvis += pcity->nelvis;
    s.population += population;
    s.cities++;
    s.pollution += pcity->pollution;
    s.techout += pcity->science_sum;
    s.bnp += pcity->trade_output;
    s.mfg += pcity->shield_net;
    // The better building is tested first, so a city with both counts its whole population once
    // rather than one and a half times.
    if (city_has_impr(pcity, B_SCIENCE_2)) {
      s.literacy += population;
    } else if (city_has_impr(pcity, B_SCIENCE_1)) {
      s.literacy += population / 2;
    }
  }
}

int score_known_techs(const player *pplayer)
{
  int known = 0;
  for (int tech = 0; tech < game.num_tech_types; tech++) {
    if (tech_state_of(pplayer, tech) == TECH_KNOWN) {
      known++;
    }
  }
  // Integer division rounds down: 3 future techs add 15 / 2 = 7.
  return known + pplayer->futuretech * 5 / 2;
}

int score_military_units(player *pplayer)
{
  int count = 0;
  for (const unit *punit : genlist_items<unit>(&pplayer->units)) {
    if (!unit_type_has_flag(punit->type, F_NONMIL)) {
      count++;
    }
  }
  return count;
}

}  // namespace

void score_claims_allocate()
{
  // make_unique value-initializes the struct, which zeroes the land and settled counts.
  claims = std::make_unique<claim_map>();
  int squares = map.xsize * map.ysize;
  claims->claims.assign(squares, claim{0, CLAIM_NOBODY, 0, 0});
  claims->seeds.reserve(squares);
  claims->next_seeds.reserve(squares);
  for (int i = 0; i < game.nplayers; i++) {
    for (const city *pcity : genlist_items<city>(&game.players[i].cities)) {
      city_radius_mark(pcity);
    }
  }
}

// Gives the starting squares their owners, with a city taking precedence over a worked square and
// that over the first unit in the list. City and worked squares count as settled outright, a
// unit's square only inside its owner's city radius, so the radius masks must be marked
// beforehand. A claimed value of 1 can never equal pass + 1, so seeds are never contested.
void score_claims_seed()
{
  for (int y = 0; y < map.ysize; y++) {
    for (int x = 0; x < map.xsize; x++) {
      int index = square_index(x, y);
      const tile *ptile = &map.tiles[index];
      claim &c = claims->claims[index];
      if (ptile->terrain == T_OCEAN) {
        continue;
      }
      c.known = ptile->known;
      const unit *first = unit_list_item_at(&ptile->units, 0);
      int owner = CLAIM_NOBODY;
      bool settled = true;
      if (ptile->city) {
        owner = ptile->city->owner;
      } else if (ptile->worked) {
        owner = ptile->worked->owner;
      } else if (first) {
        owner = first->owner;
        settled = (c.radius & (1u << owner)) != 0;
      }
      if (owner == CLAIM_NOBODY) {
        continue;
      }
      c.claimed = 1;
      c.owner = owner;
      claims->seeds.push_back(index);
      claims->land[owner]++;
      if (settled) {
        claims->settled[owner]++;
      }
    }
  }
}

// Stops at a net gain of zero, when each square reached in the pass was contested and no owned
// seed is left to spread from.
void score_claims_spread()
{
  for (int pass = 1; claims_spread_pass(pass) > 0; pass++) {
  }
}

void score_claims_release()
{
  claims.reset();
}

bool score_claims_alive()
{
  return claims != nullptr;
}

int score_claims_land(int player_no)
{
  return claims ? claims->land[player_no] : 0;
}

int score_claims_settled(int player_no)
{
  return claims ? claims->settled[player_no] : 0;
}

int score_claims_owner(int x, int y)
{
  return claims ? claims->claims[square_index(x, y)].owner : CLAIM_NOBODY;
}

// Refills the player's score record and returns the weighted total. Barbarians get a cleared
// record and 0, but in the last slot they must still release the claim map.
int player_score_fill(player *pplayer)
{
  player_score &s = pplayer->score;
  // The city sums below are added onto these fields, so without the reset a second call would
  // double them.
  s = player_score{};
  bool last_slot = pplayer->player_no == game.nplayers - 1;
  if (player_is_barbarian(pplayer)) {
    if (last_slot) {
      score_claims_release();
    }
    return 0;
  }
  score_add_cities(pplayer);
  if (pplayer->player_no == 0 && !map_has_no_tiles()) {
    score_claims_release();
    score_claims_allocate();
    score_claims_seed();
    score_claims_spread();
  }
  s.landarea = 1000 * score_claims_land(pplayer->player_no);
  s.settledarea = 1000 * score_claims_settled(pplayer->player_no);
  // Released only after the land figures are read, since with a single player slot 0 is also the
  // last.
  if (last_slot) {
    score_claims_release();
  }
  s.techs = score_known_techs(pplayer);
  s.units = score_military_units(pplayer);
  s.wonders = player_wonder_count(pplayer);
  if (pplayer->spaceship.state == SSHIP_ARRIVED) {
    // The cast drops the fraction; a success rate of 0.5 and a habitation of 0.5 give 25 points.
    s.spaceship += static_cast<int>(pplayer->spaceship.success_rate
                                    * pplayer->spaceship.habitation * 100);
  }
  return s.happy * 2 + s.content + s.unhappy + s.taxmen + s.scientists + s.elvis + 2 * s.techs
         + 5 * s.wonders + s.spaceship;
}

// Scores the slots in index order, as the claim map requires. totals may be null when only the
// score records are wanted; otherwise it needs room for game.nplayers values.
void players_score_fill_all(int *totals)
{
  for (int i = 0; i < game.nplayers; i++) {
    int total = player_score_fill(&game.players[i]);
    if (totals) {
      totals[i] = total;
    }
  }
  score_claims_release();
}

// Reads the counts left by the last player_score_fill, so it does not reflect city changes made
// since then.
int player_citizen_sum(const player *pplayer)
{
  const player_score &s = pplayer->score;
  return s.happy + s.content + s.unhappy + s.taxmen + s.scientists + s.elvis;
}
