// The city report's columns: what each is called, how wide it is, its
// two header lines, its explanation for the configuration, whether it is
// shown, the key under which the options file keeps that choice, and the
// text it shows for a city. Column 0, the city name, is always shown and
// never saved.
#pragma once

struct city;

constexpr int NUM_CREPORT_COLS = 13;

// Each text lives in the column's own buffer until the column's next call.
using city_report_text_fn = const char *(*)(const city *pcity);

struct city_report_column {
  int show;
  // Negative: left-aligned in -width characters; 0: as wide as the text.
  int width;
  int space;  // blanks before the column
  const char *title1;
  const char *title2;
  const char *explanation;
  city_report_text_fn text;
  const char *tag;
};

extern city_report_column city_report_columns[NUM_CREPORT_COLS];

int city_report_column_count();
city_report_column *city_report_column_get(int i);
const char *city_report_column_tag(int i);

const char *cityrep_text_cityname(const city *pcity);
const char *cityrep_text_size(const city *pcity);
const char *cityrep_text_hstate_verbose(const city *pcity);
const char *cityrep_text_hstate_concise(const city *pcity);
const char *cityrep_text_workers(const city *pcity);
const char *cityrep_text_specialists(const city *pcity);
const char *cityrep_text_resources(const city *pcity);
const char *cityrep_text_output(const city *pcity);
const char *cityrep_text_num_trade(const city *pcity);
const char *cityrep_text_food(const city *pcity);
const char *cityrep_text_pollution(const city *pcity);
const char *cityrep_text_corruption(const city *pcity);
const char *cityrep_text_building(const city *pcity);
