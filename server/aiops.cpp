#include "aiops.h"

// Placeholder until the city requests are built: nothing is resent.
void handle_city_refresh(player *, int)
{
}
