/*
 * Holds the table of improvement types and decides what a player can build. The rules are layered:
 * impr_is_available checks the id and the game settings, player_impr_possible_later adds the state
 * of wonders, spaceship and obsolescence, and player_impr_buildable adds the player's tech. The
 * plain accessors index impr_types directly, so their callers must pass an id from 0 to B_LAST -
 * 1.
 */
#include "improvement.h"

#include <cstring>

#include "city.h"
#include "game.h"
#include "player.h"
#include "support.h"
#include "tech.h"

impr_type impr_types[B_LAST];

const char *const effect_range_names[EFR_LAST] = {
  "None", "Building", "City", "Island", "Player", "World",
};

// Positions are the effect type numbers, so the order must match the enumeration. A name left out
// would shift those after it and leave a null at the end for name_index to compare.
const char *const effect_type_names[EFT_LAST] = {
  "Adv_Parasite", "Airlift", "Any_Government", "Barb_Attack", "Barb_Defend",
  "Capital_City", "Capital_Exists", "Enable_Nuke", "Enable_Space",
  "Enemy_Peaceful", "Food_Add_Tile", "Food_Bonus", "Food_Inc_Tile",
  "Food_Per_Tile", "Give_Imm_Adv", "Growth_Food", "Have_Embassies",
  "Improve_Rep", "Luxury_Bonus", "Luxury_Pct", "Make_Content",
  "Make_Content_Mil", "Make_Content_Pct", "Make_Happy", "May_Declare_War",
  "No_Anarchy", "No_Sink_Deep", "Nuke_Proof", "Pollu_Adj", "Pollu_Adj_Pop",
  "Pollu_Adj_Prod", "Pollu_Decrease", "Prod_Add_Tile", "Prod_Bonus",
  "Prod_Inc_Tile", "Prod_Per_Tile", "Prod_To_Gold", "Reduce_Corrupt",
  "Reduce_Waste", "Reveal_Cities", "Reveal_Map", "Revolt_Dist",
  "Science_Bonus", "Science_Pct", "Size_Unlimit", "Slow_Nuke_Winter",
  "Slow_Global_Warm", "Space_Part", "Spy_Resistant", "Tax_Bonus", "Tax_Pct",
  "Trade_Add_Tile", "Trade_Bonus", "Trade_Inc_Tile", "Trade_Per_Tile",
  "Trade_Route_Pct", "Unit_Defend", "Unit_Move", "Unit_No_Lose_Pop",
  "Unit_Recover", "Unit_Repair", "Unit_Vet_Combat", "Unit_Veteran",
  "Upgrade_Units", "Upgrade_One_Step", "Upgrade_One_Leap", "Upgrade_All_Step",
  "Upgrade_All_Leap", "Upkeep_Free",
};

namespace {

int name_index(const char *const *names, int count, const char *name)
{
  for (int i = 0; i < count; i++) {
    if (str_casecmp(names[i], name) == 0) {
      return i;
    }
  }
  // One past the last index means no match, so callers compare with EFR_LAST or EFT_LAST; the
  // matching text functions answer null for that value.
  return count;
}

bool is_space_part(int id)
{
  // Relies on the three part ids being consecutive, with the component first and the structural
  // last.
  return id >= B_SPACE_COMPONENT && id <= B_SPACE_STRUCTURAL;
}

// A spaceship holds at most this many parts of each kind.
bool space_part_room(const player *pplayer, int id)
{
  const spaceship &ship = pplayer->spaceship;
  switch (id) {
  case B_SPACE_COMPONENT:
    return ship.components < NUM_SS_COMPONENTS;
  case B_SPACE_MODULE:
    return ship.modules < NUM_SS_MODULES;
  // Any id that is neither component nor module is counted as a structural, so check is_space_part
  // first.
  default:
    return ship.structurals < NUM_SS_STRUCTURALS;
  }
}

}  // namespace

bool impr_is_available(int id)
{
  if (id < 0 || id >= B_LAST) {
    return false;
  }
  if (is_space_part(id) && !game.spacerace) {
    return false;
  }
  // A tech_req of A_LAST marks an improvement that is not in the game.
  return impr_types[id].tech_req != A_LAST;
}

impr_type *impr_type_at(int id)
{
  return &impr_types[id];
}

const char *impr_name_of(int id)
{
  return impr_types[id].name;
}

int impr_shield_cost(int id)
{
  return impr_types[id].build_cost;
}

bool impr_is_wonder(int id)
{
  return impr_types[id].is_wonder != 0;
}

int impr_variant_of(int id)
{
  return impr_types[id].variant;
}

// The match is exact, including case, unlike the effect names. B_LAST means not found, and
// impr_is_available rejects it.
int impr_by_name(const char *name)
{
  for (int id = 0; id < B_LAST; id++) {
    if (strcmp(impr_types[id].name, name) == 0) {
      return id;
    }
  }
  return B_LAST;
}

bool impr_outdated_for(const player *pplayer, int id)
{
  int tech = impr_types[id].obsolete_by;
  return tech != A_NONE && tech_state_of(pplayer, tech) == TECH_KNOWN;
}

// Not tied to one player: a single holder of the obsoleting tech is enough. The range tests keep
// the index into tech_holder_counts valid.
bool wonder_outdated_for(int id)
{
  int tech = impr_types[id].obsolete_by;
  return tech != A_NONE && tech > 0 && tech < A_LAST
         && game.tech_holder_counts[tech] > 0;
}

bool impr_allowed_by_player_count(int id)
{
  // The count must exceed 2, so B_WONDER_LIBRARY is refused with two non-barbarian players and
  // allowed with three.
  return id != B_WONDER_LIBRARY || player_count_non_barbarian() > 2;
}

int impr_upkeep_in_city(const city *pcity, int id)
{
  if (!impr_is_available(id) || impr_is_wonder(id)) {
    return 0;
  }
  int upkeep = impr_types[id].upkeep;
  // Only an upkeep of exactly 1 is waived; an improvement costing 2 still costs the full 2.
  if (upkeep == 1 && city_gets_wonder_effect(pcity, B_WONDER_UPKEEP)) {
    return 0;
  }
  return upkeep;
}

int effect_range_by_name(const char *name)
{
  return name_index(effect_range_names, EFR_LAST, name);
}

int effect_type_by_name(const char *name)
{
  return name_index(effect_type_names, EFT_LAST, name);
}

const char *effect_range_text(int range)
{
  return range >= 0 && range < EFR_LAST ? effect_range_names[range] : nullptr;
}

const char *effect_type_text(int type)
{
  return type >= 0 && type < EFT_LAST ? effect_type_names[type] : nullptr;
}

// Leaves out the player's tech, so true can mean "not yet". The availability test comes first
// because it also bounds the id for the table reads that follow.
bool player_impr_possible_later(const player *pplayer, int id)
{
  if (!impr_is_available(id)) {
    return false;
  }
  // A part needs a city recorded for B_WONDER_SPACE, a ship not yet launched and room for that
  // kind. The state test relies on SSHIP_LAUNCHED and later states having the higher values.
  if (is_space_part(id)
      && (game.wonder_city_ids[B_WONDER_SPACE] == 0
          || pplayer->spaceship.state >= SSHIP_LAUNCHED || !space_part_room(pplayer, id))) {
    return false;
  }
  if (impr_is_wonder(id)) {
    // A city id of 0 means no city is recorded for the wonder; any other value rules it out for
    // every player.
    return game.wonder_city_ids[id] == 0;
  }
  return !impr_outdated_for(pplayer, id);
}

bool player_impr_buildable(const player *pplayer, int id)
{
  return player_impr_possible_later(pplayer, id) && player_has_impr_tech(pplayer, id);
}

bool player_impr_buildable_now(const player *pplayer, int id)
{
  return player_impr_buildable(pplayer, id);
}
