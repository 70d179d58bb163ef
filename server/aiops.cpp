#include "aiops.h"

// Placeholder until the unit requests are built: the unit stays as it is.
void handle_unit_info(player *, const unit_info_packet *)
{
}

// Placeholder until the unit requests are built: no wonder is helped.
void handle_unit_help_build_wonder(player *, const unit_request_packet *)
{
}

// Placeholder until the unit requests are built: the home city stays.
void handle_unit_change_homecity(player *, const unit_request_packet *)
{
}

// Placeholder until the city requests are built: nothing is bought.
void city_buy_now(player *, city *)
{
}

// Placeholder until the city requests are built: nothing is sold.
void city_sell_impr(player *, city *, int)
{
}

// Placeholder until the city requests are built: nothing is resent.
void handle_city_refresh(player *, int)
{
}
