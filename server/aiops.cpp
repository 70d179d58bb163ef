#include "aiops.h"

// Placeholders until the unit requests are built: the unit stays as it is.
void handle_unit_info(player *, const unit_info_packet *)
{
}

void handle_unit_build_city(player *, const unit_request_packet *)
{
}

void handle_unit_help_build_wonder(player *, const unit_request_packet *)
{
}

void handle_unit_change_homecity(player *, const unit_request_packet *)
{
}

void unit_request_activity(unit *, int)
{
}

// Placeholder until the diplomat and spy actions are built: nothing
// happens.
void handle_diplomat_request(player *, const diplomat_action_packet *)
{
}

// Placeholders until goto execution is built: no unit goes anywhere, and
// no destination is worth going to.
void unit_goto_run(player *, unit *, int)
{
}

bool goto_is_sensible(player *, unit *, int, int, bool)
{
  return false;
}

// Placeholders until the city requests are built: nothing is bought, sold
// or resent.
void city_buy_now(player *, city *)
{
}

void city_sell_impr(player *, city *, int)
{
}

void handle_city_refresh(player *, int)
{
}

// Placeholder until city founding is built: the empty name, which no
// founding takes.
const char *city_name_suggest(player *)
{
  return "";
}

// Placeholders until research is built: research and goal stay.
void player_set_research(player *, int)
{
}

void player_set_tech_goal(player *, int)
{
}

// Placeholder until governments and revolutions are built: the
// government stays.
void handle_player_government(player *, const player_request_packet *)
{
}

// Placeholders until the space race is built: no part is placed and no
// ship leaves.
void handle_spaceship_action(player *, int, int)
{
}

void handle_spaceship_launch(player *)
{
}
