// The city report's columns: which are shown, and the key under which the
// options file keeps that choice. Column 0, the city name, is always shown.
#pragma once

constexpr int NUM_CREPORT_COLS = 13;

struct city_report_column {
  int show;
  const char *tag;
};

extern city_report_column city_report_columns[NUM_CREPORT_COLS];

int city_report_column_count();
city_report_column *city_report_column_get(int i);
const char *city_report_column_tag(int i);
