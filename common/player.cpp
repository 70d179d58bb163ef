/*
 * Fills a slot of game.players with starting values and answers questions about players: what they
 * own or see, which techs, wonders and embassies count for them, and how two of them stand to each
 * other. A player's number is both the place of the slot and the index into the diplstates of the
 * others. Lookups of cities and units by id go through the id index and then compare the owner.
 * The diplomatic tests settle equal players and barbarians first, then read the first player's
 * entry toward the second.
 */
#include "player.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "city.h"
#include "game.h"
#include "government.h"
#include "idex.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "nation.h"
#include "rand.h"
#include "shared.h"
#include "support.h"
#include "unit.h"
#include "unittype.h"

namespace {

// Indexed by diplstate_type, so the order must follow that enum.
const char *const diplstate_names[DS_LAST] = {
  "Neutral", "War", "Cease-fire", "Peace", "Alliance", "No Contact",
};

// Indexed by access_level; access_level_by_prefix also matches what is typed against these words.
const char *const access_level_names[ALLOW_NUM] = {
  "none", "info", "ctrl", "hack",
};

// Ignores case and looks only at the slots in use; when several match, the lowest slot wins.
player *player_matching(const char *text, bool by_login)
{
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    if (str_casecmp(by_login ? pplayer->username : pplayer->name, text) == 0) {
      return pplayer;
    }
  }
  return nullptr;
}

// Moves the excess of `from` over the limit to the first target when it is
// at least the second, else to the second.
void rate_move_excess(int *from, int limit, int *first, int *second)
{
  if (*from > limit) {
    int excess = *from - limit;
    *from = limit;
    if (*first >= *second) {
      *first += excess;
    } else {
      *second += excess;
    }
  }
}

}  // namespace

void player_set_defaults(player *pplayer)
{
  // The constructor of a slot of game.players: the number is its place.
  assert(pplayer >= game.players && pplayer < game.players + MAX_NUM_PLAYERS);
  pplayer->player_no = static_cast<int>(pplayer - game.players);
  safe_strcpy_array(pplayer->name, "YourName");
  safe_strcpy_array(pplayer->username, "UserName");
  pplayer->is_male = 1;
  pplayer->government = game.initial_government;
  pplayer->race = NATION_NONE;
  pplayer->capital = 0;
  unit_list_clear(&pplayer->units);
  city_list_clear(&pplayer->cities);
  safe_strcpy_array(pplayer->addr, "---.---.---.---");
  pplayer->is_alive = 1;
  pplayer->embassy = 0;
  pplayer->reputation = 1000;
  for (player_diplstate &state : pplayer->diplstates) {
    state.type = DS_NO_CONTACT;
    state.has_reason_to_cancel = 0;
  }
  pplayer->city_style = 0;
  pplayer->ai.control = 0;
  pplayer->ai.tech_goal = A_NONE;
  pplayer->ai.handicap = 0;
  pplayer->ai.skill_level = 0;
  pplayer->ai.fuzzy = 0;
  pplayer->ai.expand = 100;
  pplayer->ai.is_barbarian = 0;
  pplayer->futuretech = 0;
  pplayer->economic.tax = 0;
  pplayer->economic.science = 100;
  pplayer->economic.luxury = 0;
  pplayer->research.changed_from = -1;
  // Needs the government and ai.control set above: the clamp takes its limit from the one and does
  // nothing for a computer player. With a limit of 60, the starting tax 0, science 100, luxury 0
  // becomes 40, 60, 0, since a tie between the targets favours tax.
  player_clamp_rates(pplayer);
  spaceship_clear(&pplayer->spaceship);
  for (worklist &list : pplayer->worklists) {
    worklist_set_empty(&list);
    list.is_valid = 0;
  }
}

player *player_by_name(const char *name)
{
  return player_matching(name, false);
}

player *player_by_login(const char *name)
{
  return player_matching(name, true);
}

const char *player_name_at(int index)
{
  return game.players[index].name;
}

// Compares at most 31 characters, ignoring case. The kind of match goes into *result even when
// null is returned, so a caller can tell why nobody was found; index is used only after an exact
// or a single match.
player *player_by_name_prefix(const char *name, int *result)
{
  int index = 0;
  *result = prefix_match(player_name_at, game.nplayers, MAX_LEN_NAME - 1,
                         str_ncasecmp, name, &index);
  if (*result == PREFIX_EXACT || *result == PREFIX_ONLY) {
    return &game.players[index];
  }
  return nullptr;
}

bool player_is_barbarian(const player *pplayer)
{
  return pplayer->ai.is_barbarian > 0;
}

bool player_is_city_owner(const player *pplayer, const city *pcity)
{
  return pplayer && pcity && pcity->owner == pplayer->player_no;
}

// A city of another owner gives null, so a caller that gets a city back needs no owner test of its
// own.
city *player_city_by_id(const player *pplayer, int id)
{
  city *pcity = id_index_city(id);
  return pcity && pcity->owner == pplayer->player_no ? pcity : nullptr;
}

unit *player_unit_by_id(const player *pplayer, int id)
{
  unit *punit = id_index_unit(id);
  return punit && punit->owner == pplayer->player_no ? punit : nullptr;
}

city *player_capital_city(player *pplayer)
{
  for (city *pcity : genlist_items<city>(&pplayer->cities)) {
    if (city_has_impr(pcity, B_CAPITAL)) {
      return pcity;
    }
  }
  return nullptr;
}

// Covers the 5 by 5 square around (x, y) without its four corners: 21 tiles, the centre included.
bool player_city_within_box(const player *pplayer, int x, int y)
{
  for (int dy = -2; dy <= 2; dy++) {
    for (int dx = -2; dx <= 2; dx++) {
      if (abs(dx) == 2 && abs(dy) == 2) {
        continue;
      }
      const city *pcity = map_tile_at(x + dx, y + dy)->city;
      if (pcity && pcity->owner == pplayer->player_no) {
        return true;
      }
    }
  }
  return false;
}

// Hidden units of others are seen only from their own tile or one of the eight around it, where
// the player has a city or units.
bool player_sees_unit(const player *pplayer, const unit *punit)
{
  if (punit->owner == pplayer->player_no || !unit_is_hidden(punit)) {
    return true;
  }
  for (int dy = -1; dy <= 1; dy++) {
    for (int dx = -1; dx <= 1; dx++) {
      if (!map_row_valid(punit->y + dy)) {
        continue;
      }
      const tile *ptile = map_tile_at(punit->x + dx, punit->y + dy);
      // The first unit answers for the whole stack on the tile.
      const unit *first = unit_list_item_at(&ptile->units, 0);
      if ((first && first->owner == pplayer->player_no)
          || (ptile->city && ptile->city->owner == pplayer->player_no)) {
        return true;
      }
    }
  }
  return false;
}

bool player_has_impr_tech(const player *pplayer, int id)
{
  return impr_is_available(id)
         && tech_state_of(pplayer, impr_types[id].tech_req) == TECH_KNOWN;
}

// The wonder must still stand in a city of this player: the stored city id is looked up afresh, so
// a wonder whose city changed hands counts for the new owner.
bool player_has_active_wonder(const player *pplayer, int id)
{
  return impr_is_available(id) && impr_is_wonder(id) && !wonder_outdated_for(id)
         && player_city_by_id(pplayer, game.wonder_city_ids[id]);
}

bool player_has_active_gov_wonder(const player *pplayer)
{
  // Wonders 63, and 60 and 65 in their second variant, free the choice of
  // government.
  return player_has_active_wonder(pplayer, 63)
         || (player_has_active_wonder(pplayer, 60) && impr_variant_of(60) == 1)
         || (player_has_active_wonder(pplayer, 65) && impr_variant_of(65) == 1);
}

// The stored bit decides first: for player 3 it is 1u << 3, or 8. The wonder then adds everyone
// but the player himself and barbarians, without setting any bits.
bool player_embassy_with(const player *pplayer, const player *other)
{
  if (pplayer->embassy & (1u << other->player_no)) {
    return true;
  }
  return player_has_active_wonder(pplayer, B_WONDER_EMBASSIES) && other != pplayer
         && !player_is_barbarian(other);
}

int player_flagged_tech_count(const player *pplayer, int flag)
{
  int count = 0;
  // Bounded by A_LAST as well, because invs holds just that many entries.
  for (int tech = A_NONE + 1; tech < game.num_tech_types && tech < A_LAST; tech++) {
    if (tech_state_of(pplayer, tech) == TECH_KNOWN && tech_has_flag(tech, flag)) {
      count++;
    }
  }
  return count;
}

// Luxury is cut first, then tax, then science, and each step sees what the earlier ones moved; the
// sum stays the same. With a limit of 60, luxury 80, science 20 and tax 0 become 60, 40 and 0.
void player_clamp_rates(player *pplayer)
{
  if (pplayer->ai.control) {
    return;
  }
  int limit = government_rate_limit(pplayer->government);
  player_economic &rates = pplayer->economic;
  rate_move_excess(&rates.luxury, limit, &rates.science, &rates.tax);
  rate_move_excess(&rates.tax, limit, &rates.science, &rates.luxury);
  rate_move_excess(&rates.science, limit, &rates.tax, &rates.luxury);
}

void player_clear_unit_focus_flags(player *pplayer)
{
  for (unit *punit : genlist_items<unit>(&pplayer->units)) {
    punit->focus_state = FOCUS_AVAIL;
  }
}

// For a human player the result is -1, all bits set, so a test for any handicap succeeds; a
// computer player gets only those of the asked bits that it has.
int ai_handicap_bits(const player *pplayer, int bits)
{
  if (!pplayer->ai.control) {
    return -1;
  }
  return pplayer->ai.handicap & bits;
}

// With fuzzy at 250, the draws 0 to 249 of 1000 flip the flag. When no flip is possible no number
// is drawn, so the random sequence does not advance.
bool ai_fuzzy_flip(const player *pplayer, bool flag)
{
  if (!pplayer->ai.control || pplayer->ai.fuzzy <= 0) {
    return flag;
  }
  int r = static_cast<int>(rand_next(1000));
  return pplayer->ai.fuzzy > r ? !flag : flag;
}

player_diplstate *player_diplstate_toward(player *p1, const player *p2)
{
  return &p1->diplstates[p2->player_no];
}

player_diplstate *player_diplstate_toward_number(int p1, int p2)
{
  return &game.players[p1].diplstates[p2];
}

// For any valid state exactly one of players_hostile, players_in_alliance and players_no_attack
// holds. A player is allied with himself, and barbarians are hostile to everyone else, whatever
// the stored state says. A new diplstate_type must be placed in one of the three.
bool players_hostile(const player *p1, const player *p2)
{
  if (p1 == p2) {
    return false;
  }
  if (player_is_barbarian(p1) || player_is_barbarian(p2)) {
    return true;
  }
  int type = p1->diplstates[p2->player_no].type;
  return type == DS_WAR || type == DS_NO_CONTACT;
}

bool players_in_alliance(const player *p1, const player *p2)
{
  if (p1 == p2) {
    return true;
  }
  if (player_is_barbarian(p1) || player_is_barbarian(p2)) {
    return false;
  }
  return p1->diplstates[p2->player_no].type == DS_ALLIANCE;
}

bool players_no_attack(const player *p1, const player *p2)
{
  if (p1 == p2 || player_is_barbarian(p1) || player_is_barbarian(p2)) {
    return false;
  }
  int type = p1->diplstates[p2->player_no].type;
  return type == DS_NEUTRAL || type == DS_CEASEFIRE || type == DS_PEACE;
}

bool players_hostile_by_number(int p1, int p2)
{
  return players_hostile(&game.players[p1], &game.players[p2]);
}

bool players_in_alliance_by_number(int p1, int p2)
{
  return players_in_alliance(&game.players[p1], &game.players[p2]);
}

bool players_no_attack_by_number(int p1, int p2)
{
  return players_no_attack(&game.players[p1], &game.players[p2]);
}

const char *diplstate_text(int type)
{
  if (type < 0 || type >= DS_LAST) {
    log_message(LOG_FATAL, "Bad diplstate_type in diplstate_text: %d", type);
    abort();
  }
  return diplstate_names[type];
}

const char *reputation_label(int value)
{
  if (value == -1) {
    return "-";
  }
  static const struct {
    int above;
    const char *label;
  } labels[] = {
    {950, "Spotless"}, {850, "Excellent"}, {750, "Honorable"},
    {550, "Questionable"}, {300, "Dishonorable"}, {150, "Poor"},
    {70, "Despicable"},
  };
  for (const auto &entry : labels) {
    if (value > entry.above) {
      return entry.label;
    }
  }
  return "Atrocious";
}

const char *access_level_name(int lvl)
{
  assert(lvl >= 0 && lvl < ALLOW_NUM);
  return access_level_names[lvl];
}

// Case counts here. The four words start with different letters, so one letter is enough: "h"
// gives ALLOW_HACK. A token longer than the word, such as "hacker", matches nothing.
int access_level_by_prefix(const char *token)
{
  size_t len = strlen(token);
  for (int lvl = 0; lvl < ALLOW_NUM; lvl++) {
    if (strncmp(access_level_names[lvl], token, len) == 0) {
      return lvl;
    }
  }
  return ALLOW_UNRECOGNIZED;
}
