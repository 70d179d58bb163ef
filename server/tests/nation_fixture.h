// A nation table made by hand for the tests of the nation choice and the
// computer-player fill: the playable nations with their leaders, and a
// barbarian nation last, as the nations ruleset leaves it.
#pragma once

#include <string>
#include <vector>

struct leader_def {
  std::string name;
  int is_male;
};

struct nation_def {
  std::string name;
  std::string plural;
  std::vector<leader_def> leaders;
  int city_style;
};

// Aurians (Ada, Abel; style 1), Boreans (Bo, Bea; 0), Cyrans (Cy; 2) and
// Dorians (Dara, Dov; 1), in three city styles.
std::vector<nation_def> nations_default();
// n nations "Nation%d" with the leader "Leader%d" each.
std::vector<nation_def> nations_numbered(int n);

void nations_fixture_set(const std::vector<nation_def> &playable);
void nations_fixture_clear();
