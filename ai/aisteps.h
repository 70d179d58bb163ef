// The steps that the computer players' turn, unit pass and settlers pass
// call, in their fixed order, through this table; each entry starts as its
// module's own function, and tests put recorders in to watch the order.
#pragma once

struct city;
struct player;
struct unit;

struct ai_step_table {
  // A computer player's step, before its units.
  void (*ai_turn_begin_hook)();
  // One unit's step, by its kind.
  void (*diplomat_step)(player *pplayer, unit *punit);
  void (*caravan_step)(player *pplayer, unit *punit);
  void (*barbarian_leader_step)(player *pplayer, unit *punit);
  void (*ferry_step)(player *pplayer, unit *boat);
  void (*military_unit_step)(player *pplayer, unit *punit);
  int (*unit_explore_step)(player *pplayer, unit *punit);
  // The end of a computer player's turn.
  void (*research_steps_reset)(player *pplayer);
  void (*ai_cities_turn)(player *pplayer);
  void (*ai_rates_set)(player *pplayer);
  void (*ai_manage_government)(player *pplayer);
  void (*ai_diplomacy_hook)();
  void (*research_switch_check)(player *pplayer);
  void (*ai_spaceship_turn)(player *pplayer);
  void (*ai_turn_end_hook)();
  // The settlers pass of every player.
  void (*settler_claims_mark_all)();
  void (*enemy_reach_build)();
  void (*city_square_values_cache)(city *pcity);
  int (*settler_choose_work)(player *pplayer, unit *punit);
};

extern ai_step_table ai_steps;

// Every entry back to its module's function.
void ai_steps_reset();
