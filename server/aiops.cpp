#include "aiops.h"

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
