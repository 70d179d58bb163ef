// The rules the city dialog's and the city report's tests play under:
// every improvement needs no advance and costs 60 shields and 1 gold (the
// ids from the space wonder up are wonders; Coinage costs 999), one
// government without limits, and two unit types of cost 10 and 30.
#pragma once

#include "city.h"
#include "city_world.h"
#include "game.h"
#include "government.h"
#include "improvement.h"
#include "support.h"
#include "unittype.h"

inline void city_dialog_rules_set(government *gov)
{
  city_world_improvements_reset(60, 1);
  safe_strcpy_array(impr_types[B_GRANARY].name, "Granary");
  safe_strcpy_array(impr_types[B_TEMPLE].name, "Temple");
  safe_strcpy_array(impr_types[B_COINAGE].name, "Coinage");
  impr_types[B_COINAGE].build_cost = 999;
  game.spacerace = 0;
  city_game_rules_set();
  *gov = government{};
  government_setup(gov, 0, "Monarchy");
  governments = gov;
  game.government_count = 1;
  const char *names[] = {"Warrior", "Galley"};
  for (int t = 0; t < 2; t++) {
    safe_strcpy_array(unit_types[t].name, names[t]);
    unit_types[t].build_cost = t == 0 ? 10 : 30;
    unit_types[t].hitpoints = 10;
    unit_types[t].move_rate = 3;
    unit_types[t].tech_req = A_NONE;
    unit_types[t].obsolete_by = -1;
  }
}
