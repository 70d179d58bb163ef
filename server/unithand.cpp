#include "unithand.h"

// Placeholder until the unit requests are built: no trade route opens.
int handle_unit_establish_trade(player *, int, int)
{
  return 0;
}
