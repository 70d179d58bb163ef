// The steps of a game's start, of each turn and of the game's end that
// belong to the game rules and the computer players. The outer loop and the
// turn call them only through this table, in their fixed order; each entry
// starts as the owning module's own function, and tests put recorders in to
// watch the order.
#pragma once

struct player;

struct rule_hook_table {
  // Game start.
  void (*map_generate_world)();
  void (*continents_number)();
  void (*gamelog_map)();
  void (*player_map_create)(player *pplayer);
  void (*player_give_initial_techs)(player *pplayer, int count);
  void (*start_positions_create)();
  void (*site_claims_init)();
  int (*player_score_fill)(player *pplayer);
  void (*player_danger_assess)(player *pplayer);
  void (*new_game_place_units)();
  // A turn.
  void (*player_turn_begin)(player *pplayer);
  void (*player_cities_recompute)(player *pplayer);
  void (*ai_turn_begin)(player *pplayer);
  void (*barbarians_summon_turn)();
  void (*settlers_turn)();
  void (*auto_attack_all_players)();
  void (*player_turn_end_update)(player *pplayer);
  void (*climate_warming_event)(int magnitude);
  void (*climate_winter_event)(int magnitude);
  void (*scorelog_turn_write)();
  void (*player_cities_growth_advice)(player *pplayer);
  void (*spaceship_arrivals_check)();
  void (*player_info_send)(player *src, player *dest);
  void (*game_info_send)(player *dest);
  void (*year_notice_send)(int year);
  // The game's end.
  void (*final_scores_report)();
  void (*map_show_everyone)();
};

extern rule_hook_table rule_hooks;

// Every entry back to its module's function.
void rule_hooks_reset();
