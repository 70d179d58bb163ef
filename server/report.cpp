#include "report.h"

// Placeholders until the reports are built: nothing to tell yet.
void wonders_report(player *)
{
}

void top_cities_report(player *)
{
}

void demographics_report(player *)
{
}
