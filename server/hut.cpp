#include "hut.h"

#include "barbarian.h"
#include "citytools.h"
#include "events.h"
#include "game.h"
#include "gamelog.h"
#include "map.h"
#include "maphand.h"
#include "nation.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "settlers.h"
#include "shared.h"
#include "tech.h"
#include "techtools.h"
#include "unit.h"
#include "unittools.h"
#include "unittype.h"

namespace {

// What air units do to huts below them (the game ruleset's word).
enum hut_overflight_rule { OVERFLIGHT_NOTHING = 1, OVERFLIGHT_FRIGHTEN = 2 };

constexpr int HUT_OUTCOMES = 12;

// Every hut notice goes to the visitor's owner at the hut.
void hut_notify(const unit *punit, const char *text)
{
  player_notify_at(unit_owner_player(punit), punit->x, punit->y, E_NOEVENT, "%s", text);
}

void hut_gold(unit *punit, int gold)
{
  player *owner = unit_owner_player(punit);
  player_notify_at(owner, punit->x, punit->y, E_NOEVENT, "Game: You found %d gold.", gold);
  owner->economic.gold = clamp_to_int(static_cast<long long>(owner->economic.gold) + gold);
}

// An advance drawn as a random choice of research would draw it; the
// current research and its bulbs stay. Without one left, a future advance.
void hut_scrolls(unit *punit)
{
  player *owner = unit_owner_player(punit);
  hut_notify(punit, "Game: You found ancient scrolls of wisdom.");
  int tech = player_tech_random_reachable(owner);
  if (tech == A_NONE) {
    owner->futuretech++;
    player_notify(owner, "Game: You gain knowledge about Future Tech. %d.", owner->futuretech);
    owner->research.researchpoints++;
    research_penalty_free(owner);
    return;
  }
  const char *name = advances[tech].name;
  const char *plural = get_nation_name_plural(owner->race);
  player_notify_at(owner, punit->x, punit->y, E_NOEVENT, "Game: You gain knowledge about %s.",
                   name);
  gamelog_write(7, "%s discover %s (Hut)", plural, name);
  embassy_holders_notify(owner, nullptr,
                         "Game: The %s have aquired %s from ancient scrolls of wisdom", plural,
                         name);
  player_gain_tech(owner, tech, false, true);
  research_penalty_free(owner);
}

void hut_mercenaries(unit *punit)
{
  hut_notify(punit, "Game: A band of friendly mercenaries joins your cause.");
  int type = random_unit_type_for_role(L_HUT, L_HUT_TECH);
  if (type != U_LAST) {
    unit_spawn(unit_owner_player(punit), punit->x, punit->y, type, false, punit->homecity, -1);
  }
}

// 0 when the barbarians killed the unit.
int hut_barbarians(unit *punit)
{
  int x = punit->x;
  int y = punit->y;
  // A village this close to a city has long been deserted.
  if (city_within_radius_2(x, y)) {
    hut_notify(punit, "Game: An abandoned village is here.");
    return 1;
  }
  player *owner = unit_owner_player(punit);
  switch (hut_release_barbarians(punit, x, y)) {
  case HUT_BARBARIANS_UNLEASHED:
    player_notify_at(owner, x, y, E_NOEVENT, "Game: You have unleashed a horde of barbarians!");
    return 1;
  case HUT_VISITORS_KILLED:
    player_notify_at(owner, x, y, E_NOEVENT, "Game: Your unit has been killed by barbarians.");
    return 0;
  default:
    player_notify_at(owner, x, y, E_NOEVENT, "Game: An abandoned village is here.");
    return 1;
  }
}

// Nomads settle where a city may stand, with the roads their hosts know;
// elsewhere they join as settlers.
void hut_nomads(unit *punit)
{
  player *owner = unit_owner_player(punit);
  int x = punit->x;
  int y = punit->y;
  if (hut_nomads_site_ok(x, y)) {
    if (terrain_rules.may_road) {
      tile_add_specials(x, y, S_ROAD);
      if (tech_flag_known_by(owner, TF_RAILROAD)) {
        tile_add_specials(x, y, S_RAILROAD);
      }
    }
    tile_info_send(nullptr, x, y);
    city_found_new(owner, x, y, city_name_suggest(owner));
    return;
  }
  hut_notify(punit, "Game: Friendly nomads are impressed by you, and join you.");
  if (role_unit_count(F_CITIES) > 0) {
    unit_spawn(owner, x, y, role_unit_at(F_CITIES, 0), false, punit->homecity, -1);
  }
}

}  // namespace

int unit_hut_enter(unit *punit)
{
  bool air = unit_is_air(punit);
  if (air && game.hut_overflight == OVERFLIGHT_NOTHING) {
    return 1;
  }
  tile_remove_specials(punit->x, punit->y, S_HUT);
  tile_info_send(nullptr, punit->x, punit->y);
  if (air && game.hut_overflight == OVERFLIGHT_FRIGHTEN) {
    hut_notify(punit, "Game: Your overflight frightens the tribe; they scatter in terror.");
    return 1;
  }
  // The unit may not outlive its visit: its owner is kept aside.
  player *owner = unit_owner_player(punit);
  int survived = 1;
  switch (static_cast<int>(rand_next(HUT_OUTCOMES))) {
  case 0:
    hut_gold(punit, 25);
    break;
  case 1:
  case 2:
  case 3:
    hut_gold(punit, 50);
    break;
  case 4:
    hut_gold(punit, 100);
    break;
  case 5:
  case 6:
  case 7:
    hut_scrolls(punit);
    break;
  case 8:
  case 9:
    hut_mercenaries(punit);
    break;
  case 10:
    survived = hut_barbarians(punit);
    break;
  default:
    hut_nomads(punit);
    break;
  }
  player_info_send(owner, owner);
  return survived;
}
