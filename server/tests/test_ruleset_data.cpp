// The shipped sets, loaded with the real loaders: the default set and the
// terrain and game variants that older saved games fall back to. Every file
// must load with no message beyond the loaders' counts, and hold what the
// rules count on.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "city.h"
#include "game.h"
#include "government.h"
#include "improvement.h"
#include "map.h"
#include "nation.h"
#include "ruleset.h"
#include "ruleset_fixture.h"
#include "support.h"
#include "tech.h"
#include "test_log_capture.h"
#include "unittype.h"

namespace {

class ShippedRulesets : public RulesetTablesTest,
                        public ::testing::WithParamInterface<const char *> {};

// Lines a clean load may log: its counts and the files it reads.
bool line_is_plain(const std::string &line)
{
  for (const char *start : {"1: Loading rulesets", "2: Reading file \"",
                            "2: Data path component"}) {
    if (line.rfind(start, 0) == 0) {
      return true;
    }
  }
  for (const char *end : {" advances (including possibly unused)",
                          " unit types (including possibly unused)", " nations defined"}) {
    std::string tail = end;
    if (line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
      return true;
    }
  }
  return false;
}

void check_tables()
{
  EXPECT_GE(game.firepower_factor, 1);
  for (int t = 0; t < T_LAST; t++) {
    EXPECT_STRNE(tile_types[t].terrain_name, "") << t;
    EXPECT_GE(tile_types[t].movement_cost, 1) << tile_types[t].terrain_name;
  }
  int wonders = 0;
  for (int i = 0; i < B_LAST; i++) {
    EXPECT_GE(impr_types[i].build_cost, 1) << impr_types[i].name;
    wonders += impr_types[i].is_wonder != 0;
  }
  EXPECT_GE(wonders, 24);
  EXPECT_GE(game.aqueduct_size, 1);
  EXPECT_GT(game.sewer_size, game.aqueduct_size);
  for (int i = 0; i < game.num_unit_types; i++) {
    EXPECT_GE(unit_types[i].hitpoints, 1) << unit_types[i].name;
    EXPECT_GE(unit_types[i].build_cost, 1) << unit_types[i].name;
  }
  for (int i = 0; i < game.government_count; i++) {
    EXPECT_NE(governments[i].corruption_modifier, 0) << governments[i].name;
  }
  // Enough nations for the largest default game, the barbarians last.
  EXPECT_GE(game.nations_playable, 31);
  EXPECT_STREQ(nations[game.nations_loaded - 1].name, "Barbarian");
  std::set<std::string> names, plurals, leaders;
  for (int n = 0; n < game.nations_loaded; n++) {
    EXPECT_TRUE(names.insert(nations[n].name).second) << nations[n].name;
    EXPECT_TRUE(plurals.insert(nations[n].name_plural).second) << nations[n].name_plural;
    for (int l = 0; l < nations[n].leader_count; l++) {
      EXPECT_TRUE(leaders.insert(nations[n].leader[l]).second) << nations[n].leader[l];
    }
  }
  ASSERT_NE(misc_city_names, nullptr);
  EXPECT_NE(misc_city_names[0], nullptr);
  EXPECT_GE(game.city_style_count, 1);
  EXPECT_EQ(city_styles[0].techreq, A_NONE);
  // At least three starting advances to draw from.
  int roots = 0;
  for (int a = 1; a < game.num_tech_types; a++) {
    roots += advances[a].req1 == A_NONE && advances[a].req2 == A_NONE;
  }
  EXPECT_GE(roots, 3);
}

}  // namespace

TEST_P(ShippedRulesets, LoadCleanlyAndHoldWhatTheRulesNeed)
{
  log_set_threshold(LOG_VERBOSE);
  std::string variant = GetParam();
  if (variant == "classic") {
    safe_strcpy_array(game.ruleset.terrain, "classic");
  } else if (variant == "qel1") {
    safe_strcpy_array(game.ruleset.game, "qel1");
  }
  rulesets_read_all();
  std::vector<std::string> extra;
  for (const std::string &line : captured) {
    if (!line_is_plain(line)) {
      extra.push_back(line);
    }
  }
  EXPECT_EQ(extra, std::vector<std::string>{});
  if (variant == "classic") {
    EXPECT_EQ(terrain_rules.river_style, 1);
  }
  if (variant == "qel1") {
    EXPECT_EQ(game.hut_overflight, 1);
  }
  check_tables();
}

INSTANTIATE_TEST_SUITE_P(Sets, ShippedRulesets,
                         ::testing::Values("default", "classic", "qel1"));
