#include "cityturn.h"

// Placeholders until the city turn is built: the cities stand still.
void player_cities_remember_production(player *)
{
}

void player_cities_end_turn(player *)
{
}

void player_cities_growth_advice(player *)
{
}
