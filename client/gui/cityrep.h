// The city report: one row per own city made of the columns the player
// chose, and what the player does with the selected city (centre, open,
// buy, change, refresh), the change of production everywhere and the
// choice of columns. Its gui_iface.h entry is the full refresh.
#pragma once

#include <X11/Intrinsic.h>

struct city;

// Builds and shows the report when it is closed; nothing when it is up.
void city_report_dialog_open(int modal);
// The row of the city built again; a full refresh when the row is not
// found by the city and its name.
void city_report_dialog_refresh_city(city *pcity);
// The Close button and the window manager's close message
// ("msg-close-city-report"), given the widget that received it.
void city_report_dialog_destroy(Widget w);

// What the refreshes have done since the counters were cleared: full
// refreshes (asked for or fallen back to), single rows handed to the list,
// and row refreshes that found their row unchanged.
struct city_report_counters {
  long full_refreshes;
  long rows_replaced;
  long rows_unchanged;
};
extern city_report_counters city_report_changes;
