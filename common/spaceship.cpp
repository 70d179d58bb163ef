#include "spaceship.h"

void spaceship_clear(spaceship *ship)
{
  *ship = spaceship{};
  ship->state = SSHIP_NONE;
  ship->launch_year = 9999;
}
