#include "cityrepdata.h"

// The widths, titles and texts of the columns come with the city report;
// the options file needs only the shown flags and their keys.
city_report_column city_report_columns[NUM_CREPORT_COLS] = {
  {1, "cityname"},
  {0, "size"},
  {1, "hstate_verbose"},
  {0, "hstate_concise"},
  {1, "workers"},
  {0, "specialists"},
  {1, "resources"},
  {1, "output"},
  {0, "num_trade"},
  {1, "food"},
  {0, "pollution"},
  {0, "corruption"},
  {1, "building"},
};

int city_report_column_count()
{
  return NUM_CREPORT_COLS;
}

city_report_column *city_report_column_get(int i)
{
  return &city_report_columns[i];
}

const char *city_report_column_tag(int i)
{
  return city_report_columns[i].tag;
}
