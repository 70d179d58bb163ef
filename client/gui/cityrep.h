// The city report: one row per own city.
#pragma once

struct city;

// The row of the city built again.
void city_report_dialog_refresh_city(city *pcity);
