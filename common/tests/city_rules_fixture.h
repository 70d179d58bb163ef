// A small rule table for the city tests, on top of the unit rules fixture:
// grassland that yields 2 food, 1 shield and 1 trade per square, two
// governments (anarchy and one with rapture growth), three nations, and the
// improvements the city rules test by number, with cities made the way
// the server founds them.
#pragma once

#include <cstdlib>
#include <initializer_list>

#include "city.h"
#include "city_world.h"
#include "government.h"
#include "nation.h"
#include "support.h"
#include "unit_rules_fixture.h"
#include "worklist.h"

enum test_government { G_ANARCHY, G_MONARCHY, NUM_TEST_GOVERNMENTS };

class CityRulesTest : public UnitRulesTest {
public:
  government test_governments[NUM_TEST_GOVERNMENTS] = {};

  void SetUp() override
  {
    UnitRulesTest::SetUp();
    city_rules_reset();
  }

  void TearDown() override
  {
    governments_release();
    nations_release(game.nations_loaded);
    game.nations_loaded = 0;
    UnitRulesTest::TearDown();
  }

  void city_rules_reset()
  {
    tile_type &grass = tile_types[T_GRASSLAND];
    grass.food = 2;
    grass.shield = 1;
    grass.trade = 1;
    governments_reset();
    nations_reset();
    improvements_reset();
    city_game_rules_set();
    game.min_dist_bw_cities = 2;
  }

  void governments_release()
  {
    for (government &gov : test_governments) {
      free(gov.ruler_titles);
      gov = government{};
    }
    governments = nullptr;
  }

  void governments_reset()
  {
    governments_release();
    const char *names[NUM_TEST_GOVERNMENTS] = {"Anarchy", "Monarchy"};
    for (int i = 0; i < NUM_TEST_GOVERNMENTS; i++) {
      government_setup(&test_governments[i], i, names[i]);
    }
    test_governments[G_MONARCHY].flags = 1 << G_RAPTURE_CITY_GROWTH;
    governments = test_governments;
    game.government_count = NUM_TEST_GOVERNMENTS;
    game.anarchy_government = G_ANARCHY;
    for (player &slot : game.players) {
      slot.government = G_MONARCHY;
      slot.economic = player_economic{100, 40, 60, 0};
      slot.race = 0;
    }
    for (int i = 0; i < game.nplayers; i++) {
      game.players[i].race = i;
    }
  }

  void nations_reset()
  {
    nations_release(game.nations_loaded);
    const char *names[][2] = {{"Ardan", "Ardani"}, {"Belor", "Belori"}, {"Corven", "Corveni"}};
    game.nations_loaded = 3;
    nations_allocate(game.nations_loaded);
    for (int i = 0; i < game.nations_loaded; i++) {
      safe_strcpy_array(nations[i].name, names[i][0]);
      safe_strcpy_array(nations[i].name_plural, names[i][1]);
      nations[i].leader_count = 1;
      nations[i].leader[0] = QEL_STRDUP("Leader");
      nations[i].leader_sex[0] = 1;
    }
  }

  // Every improvement exists, needs no advance and costs 60 shields and 1
  // gold, except where a test changes it.
  void improvements_reset()
  {
    city_world_improvements_reset();
    safe_strcpy_array(impr_types[B_AQUEDUCT].name, "Aqueduct");
    safe_strcpy_array(impr_types[B_SEWER].name, "Sewer");
    safe_strcpy_array(impr_types[B_GRANARY].name, "Granary");
    safe_strcpy_array(impr_types[B_TEMPLE].name, "Temple");
    safe_strcpy_array(impr_types[B_CAPITAL].name, "Palace");
    impr_types[B_COINAGE].build_cost = 999;
    impr_types[B_COINAGE].upkeep = 0;
    game.spacerace = 0;
  }

  // A city of the given size whose citizens work the squares west, north,
  // east, south of the centre and then the diagonals.
  city *make_city(int owner, int x, int y, int size = 1, const char *name = "Town")
  {
    city *pcity = add_city(owner, x, y, name);
    city_setup(pcity, size);
    return pcity;
  }

  static void worklist_fill(city *pcity, std::initializer_list<int> entries)
  {
    worklist_set_empty(pcity->worklist);
    int i = 0;
    for (int entry : entries) {
      pcity->worklist->ids[i++] = entry;
    }
    pcity->worklist->ids[i] = WORKLIST_END;
  }

  static void building_set(city *pcity, int target)
  {
    pcity->is_building_unit = 0;
    pcity->currently_building = target;
  }

  static void unit_build_set(city *pcity, int type)
  {
    pcity->is_building_unit = 1;
    pcity->currently_building = type;
  }
};
