// The shipped tile set against what is asked of it: every tag the client
// looks up itself, and every tag the default rulesets name, read by the
// server's own loaders, resolve in "vizodur" without a message. Read over
// the tests' graphics layer, so no display is needed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "city.h"
#include "game.h"
#include "government.h"
#include "hash.h"
#include "map.h"
#include "nation.h"
#include "ruleset.h"
#include "test_fatal_capture.h"
#include "tilespec.h"
#include "unittype.h"

namespace {

std::string numbered(const char *format, int n)
{
  char tag[128];
  snprintf(tag, sizeof(tag), format, n);
  return tag;
}

std::string coded(const char *prefix, int index)
{
  return std::string(prefix) + tileset_dir_code(index);
}

// The fixed tags, as the client looks them up. Left out are those the
// client never asks for (index 0 of the road, rail, cape and darkness
// sets, the tens digit 0) and the explosion frames after the first, whose
// number is the set's own choice.
std::vector<std::string> fixed_tags()
{
  std::vector<std::string> tags;
  for (const char *format : {"s.science_bulb_%d", "s.warming_sun_%d", "s.cooling_flake_%d"}) {
    for (int i = 0; i < 8; i++) {
      tags.push_back(numbered(format, i));
    }
  }
  for (const char *name : {"entertainer", "scientist", "tax_collector", "content_0",
                           "content_1", "happy_0", "happy_1", "unhappy_0", "unhappy_1"}) {
    tags.push_back(std::string("citizen.") + name);
  }
  tags.insert(tags.end(), {"treaty.disagree_thumb_down", "treaty.agree_thumb_up",
                           "s.right_arrow"});
  for (const char *part : {"solar_panels", "life_support", "habitation", "structural", "fuel",
                           "propulsion"}) {
    tags.push_back(std::string("spaceship.") + part);
  }
  for (const char *way : {"road", "rail"}) {
    tags.push_back(std::string("r.") + way + "_isolated");
    for (int i = 1; i < 16; i++) {
      tags.push_back(coded(("r.c_" + std::string(way) + "_").c_str(), i));
      tags.push_back(coded(("r.d_" + std::string(way) + "_").c_str(), i));
    }
  }
  for (int i = 0; i < 9; i++) {
    tags.push_back(numbered("explode.nuke_%02d", i / 3 * 10 + i % 3));
  }
  tags.push_back("explode.unit_0");
  for (int k = 0; k <= 10; k++) {
    tags.push_back(numbered("unit.hp_%d", k * 10));
  }
  for (const char *mark : {"auto_attack", "auto_settler", "auto_explore", "fallout", "fortified",
                           "fortifying", "fortress", "airbase", "goto", "irrigate", "mine",
                           "pillage", "pollution", "road", "sentry", "stack", "transform",
                           "connect"}) {
    tags.push_back(std::string("unit.") + mark);
  }
  for (const char *mark : {"food", "food2", "unhappy", "unhappy2", "shield"}) {
    tags.push_back(std::string("upkeep.") + mark);
  }
  tags.push_back("city.disorder");
  for (int d = 0; d < 10; d++) {
    tags.push_back(numbered("city.size_%d", d));
    if (d > 0) {
      tags.push_back(numbered("city.size_%d", d * 10));
    }
    for (const char *format : {"city.t_food_%d", "city.t_shields_%d", "city.t_trade_%d"}) {
      tags.push_back(numbered(format, d));
    }
  }
  tags.push_back("user.attention");
  for (const char *mark : {"farmland", "irrigation", "mine", "oil_mine", "pollution", "village",
                           "fortress", "airbase", "fallout", "fog"}) {
    tags.push_back(std::string("tx.") + mark);
  }
  for (int i = 0; i < 16; i++) {
    tags.push_back(coded("tx.s_river_", i));
    if (i > 0) {
      tags.push_back(coded("tx.coast_cape_", i));
      tags.push_back(coded("tx.darkness_", i));
    }
  }
  for (const char *side : {"n", "s", "e", "w"}) {
    tags.push_back(std::string("tx.river_outlet_") + side);
  }
  for (int i = 0; i < 6; i++) {
    tags.push_back(numbered("tx.denmark_%02d", i / 3 * 10 + i % 3));
  }
  // The pictures of a city whose style has none.
  tags.insert(tags.end(), {"cd.city", "cd.city_wall", "cd.occupied"});
  return tags;
}

sprite *tagged(const std::string &tag)
{
  return static_cast<sprite *>(hash_map_get(sprite_hash, tag.c_str()));
}

// A city style's pictures: at least one size step, the walls and the
// occupied mark.
bool city_style_drawn(const std::string &base)
{
  bool step = false;
  for (int n = 0; n < 32; n++) {
    step = step || tagged(base + "_" + std::to_string(n));
  }
  return step && tagged(base + "_wall") && tagged(base + "_occupied");
}

class ShippedTileset : public FatalCaptureTest {
protected:
  // Once for the program: the loaders fill the tables for good.
  static void SetUpTestSuite()
  {
    // Before the data path is first built.
    setenv("MAROVAN_PATH", QEL_DATA_DIR, 1);
    game_set_defaults();
    rulesets_read_all();
    tileset_read_main_file(nullptr);
    tileset_load_all();
  }
  static void TearDownTestSuite() { tileset_free_all(); }
};

}  // namespace

TEST_F(ShippedTileset, HasEveryFixedTag)
{
  std::vector<std::string> missing;
  for (const std::string &tag : fixed_tags()) {
    if (!tagged(tag)) {
      missing.push_back(tag);
    }
  }
  EXPECT_EQ(missing, std::vector<std::string>{});
  EXPECT_GE(sprite_table.num_explode_unit, 1);
}

TEST_F(ShippedTileset, DrawsEveryItemOfTheDefaultRulesets)
{
  ASSERT_GT(game.num_unit_types, 0);
  ASSERT_GT(game.government_count, 0);
  ASSERT_GT(game.nations_loaded, 0);
  ASSERT_GT(game.city_style_count, 0);
  std::vector<std::string> missing;
  auto need = [&missing](const std::string &tag, const char *item) {
    if (!tagged(tag)) {
      missing.push_back(tag + " (" + item + ")");
    }
  };
  for (int i = 0; i < game.num_unit_types; i++) {
    const unit_type &ut = unit_types[i];
    tileset_unit_type_sprite(i);
    EXPECT_EQ(ut.sprite_ref, tagged(ut.graphic)) << ut.name;
    need(ut.graphic_alt, ut.name);
  }
  for (int t = 0; t < T_LAST; t++) {
    const tile_type &tt = tile_types[t];
    tileset_terrain_sprites(t);
    for (int i = 0; i < 16; i++) {
      EXPECT_EQ(tt.sprites[i], tagged(coded((std::string(tt.graphic) + "_").c_str(), i)))
          << tt.terrain_name << " " << i;
      need(coded((std::string(tt.graphic_alt) + "_").c_str(), i), tt.terrain_name);
    }
    for (int k = 0; k < 2; k++) {
      EXPECT_EQ(tt.special[k].sprite_ref, tagged(tt.special[k].graphic)) << tt.terrain_name;
      need(tt.special[k].graphic_alt, tt.terrain_name);
    }
  }
  for (int g = 0; g < game.government_count; g++) {
    tileset_government_sprite(g);
    EXPECT_EQ(governments[g].sprite_ref, tagged(governments[g].graphic)) << governments[g].name;
    need(governments[g].graphic_alt, governments[g].name);
  }
  for (int n = 0; n < game.nations_loaded; n++) {
    tileset_nation_flag_sprite(n);
    EXPECT_EQ(nations[n].flag_sprite, tagged(nations[n].flag_graphic)) << nations[n].name;
    need(nations[n].flag_graphic_alt, nations[n].name);
  }
  tileset_city_styles_alloc(game.city_style_count);
  for (int s = 0; s < game.city_style_count; s++) {
    tileset_all_city_style_sprites(s);
    EXPECT_TRUE(city_style_drawn(city_styles[s].graphic)) << city_styles[s].name;
    EXPECT_TRUE(city_style_drawn(city_styles[s].graphic_alt)) << city_styles[s].name;
  }
  tileset_city_styles_free(game.city_style_count);
  EXPECT_EQ(missing, std::vector<std::string>{});
  // No alternate taken, no picture missing, no city style short of one.
  EXPECT_EQ(captured, std::vector<std::string>{});
}
