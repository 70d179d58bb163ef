/*
 * Builds the text of a complete small ruleset in memory, writes such sets under a temporary
 * folder, and empties the loaded tables again. The eight texts lean on one another by name: units,
 * governments, city styles, buildings and nations refer to advances of the techs text, so a
 * renamed entry has to be followed through the other kinds. A test takes the map from
 * ruleset_fixture(), may alter a copy with ruleset_patched(), installs it, and then loads it in
 * its own process or in the probe child. The installed set's name lives in the shared game record,
 * so clear the tables before an install, not between it and the load.
 */
#include "ruleset_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "city.h"
#include "game.h"
#include "government.h"
#include "improvement.h"
#include "map.h"
#include "nation.h"
#include "ruleset.h"
#include "tech.h"
#include "unittype.h"

// These words are also the keys of the map from ruleset_fixture() and, with ".ruleset" added, the
// file names that ruleset_fixture_install() writes.
const char *const ruleset_kinds[8] = {
  "game", "techs", "cities", "governments", "units", "terrain", "buildings", "nations",
};

namespace {

// In index order: terrain_file() walks this up to T_LAST and builds a std::string from each entry,
// so a terrain type added without a name here would leave a null pointer for it.
const char *const terrain_names[T_LAST] = {
  "Arctic", "Desert", "Forest", "Grassland", "Hills", "Jungle",
  "Mountains", "Ocean", "Plains", "River", "Swamp", "Tundra",
};

// The header section of a file. It ends in a blank line so that the kind's own text can follow
// directly.
std::string datafile(const char *options)
{
  return std::string("[datafile]\ndescription = \"fixture\"\noptions = \"") + options
         + "\"\n\n";
}

const char *const game_file =
    "[qelstyle]\n"
    "min_city_center_food = 1\n"
    "min_city_center_shield = 2\n"
    "min_city_center_trade = 3\n"
    "min_dist_bw_cities = 2\n"
    "init_vis_radius_sq = 5\n"
    "hut_overflight = \"Nothing\"\n"
    "pillage_select = 1\n"
    "nuke_contamination = \"Fallout\"\n";

// Alpha needs nothing, Beta needs Alpha, and Gamma needs both. fixture_advance() leaves its
// section open, so the flags and helptext lines still belong to Alpha and have to stay ahead of
// Beta's heading.
std::string techs_file()
{
  return fixture_advance("Alpha", "None", "None") + "flags = \"Bridge\"\n"
         + "helptext = \"  First of all.\"\n\n"
         + fixture_advance("Beta", "Alpha", "None") + "\n"
         + fixture_advance("Gamma", "Beta", "Alpha") + "\n";
}

// Wood is the style that fixture_nation() names, and it gives way to Stone, which needs Beta.
const char *const cities_file =
    "[citystyle_wood]\n"
    "name = \"Wood\"\n"
    "graphic = \"cs.wood\"\n"
    "graphic_alt = \"cs.generic\"\n"
    "tech = \"None\"\n"
    "replaced_by = \"Stone\"\n"
    "\n"
    "[citystyle_stone]\n"
    "name = \"Stone\"\n"
    "graphic = \"cs.stone\"\n"
    "graphic_alt = \"cs.generic\"\n"
    "tech = \"Beta\"\n"
    "replaced_by = \"-\"\n";

// The default and the AI goal spell Tribe in a different case from its section, so the set loads
// cleanly only while governments are looked up without regard to case.
std::string governments_file()
{
  return "[governments]\n"
         "default = \"tribe\"\n"
         "when_anarchy = \"Anarchy\"\n"
         "ai_goal = \"TRIBE\"\n\n"
         + fixture_government("Anarchy", "None") + "\n"
         + fixture_government("Tribe", "Alpha");
}

// The last two arguments carry their own quotes because fixture_unit() pastes them in as they are;
// that is how a unit gets a list of several flags or roles.
std::string units_file()
{
  return "[u_specials]\npartisan_req = \"\"\n\n"
         + fixture_unit("Settlers", "Land", "None", "\"Settlers\", \"Cities\"", "\"\"")
         + "\n"
         + fixture_unit("Warriors", "Land", "None", "\"\"",
                        "\"FirstBuild\", \"Explorer\", \"Hut\", \"Barbarian\", "
                        "\"BarbarianLeader\", \"BarbarianBuild\", \"BarbarianSea\"")
         + "\n"
         + fixture_unit("Boat", "Sea", "Beta", "\"\"",
                        "\"Ferryboat\", \"BarbarianBoat\"");
}

std::string terrain_file()
{
  std::string text;
  for (int t = 0; t < T_LAST; t++) {
    const char *name = terrain_names[t];
    // The defense bonus and the second special's name carry the index, so an entry loaded into the
    // wrong slot shows: Arctic (0) has 10 and "Gems 0", Tundra (11) has 21 and "Gems 11". The
    // food, shield and trade values run from 1 to 9 without a repeat for the same reason.
    text += "[terrain_" + std::string(name) + "]\n"
            "terrain_name = \"" + name + "\"\n"
            "graphic = \"t." + name + "\"\n"
            "graphic_alt = \"t.generic\"\n"
            "movement_cost = 1\n"
            "defense_bonus = " + std::to_string(10 + t) + "\n"
            "food = 1\nshield = 2\ntrade = 3\n"
            "special_1_name = \"none\"\n"
            "food_special_1 = 4\nshield_special_1 = 5\ntrade_special_1 = 6\n"
            "special_2_name = \"Gems " + std::to_string(t) + "\"\n"
            "food_special_2 = 7\nshield_special_2 = 8\ntrade_special_2 = 9\n"
            "graphic_special_1 = \"ts.a\"\ngraphic_special_1a = \"ts.b\"\n"
            "graphic_special_2 = \"ts.c\"\ngraphic_special_2a = \"ts.d\"\n"
            "road_trade_incr = 0\nroad_time = 2\n"
            "irrigation_result = \"no\"\n"
            "irrigation_food_incr = 1\nirrigation_time = 5\n"
            "mining_result = \"none\"\n"
            "mining_shield_incr = 0\nmining_time = 0\n"
            "transform_result = \"\"\n"
            "transform_time = 0\n\n";
  }
  return text;
}

std::string buildings_file()
{
  std::string text;
  for (int i = 0; i < B_LAST; i++) {
    // The wonder "B40" of fixture_nation() has to fall in this range; it gets is_wonder 1 and a
    // build cost of 50.
    bool wonder = i >= 39 && i <= 66;
    text += "[building_b" + std::to_string(i) + "]\n"
            "name = \"B" + std::to_string(i) + "\"\n"
            "tech_req = \"None\"\n"
            "bldg_req = \"None\"\n"
            "equiv_range = \"City\"\n"
            "obsolete_by = \"None\"\n"
            "is_wonder = " + (wonder ? "1" : "0") + "\n"
            "build_cost = " + std::to_string(10 + i) + "\n"
            "upkeep = 1\n"
            "sabotage = 100\n\n";
  }
  // Beta and Gamma come from techs_file(), while "None" and "Never" are not advances of this set.
  text += "[b_special]\n"
          "aqueduct_size = 8\n"
          "sewer_size = 12\n"
          "cathedral_plus = \"Beta\"\n"
          "cathedral_minus = \"Never\"\n"
          "colosseum_plus = \"None\"\n"
          "temple_plus = \"Gamma\"\n";
  return text;
}

std::string nations_file()
{
  return fixture_nation(0, "Aster", "Ada") + "\n" + fixture_nation(1, "Barbarian", "Brak")
         + "\n[misc]\ncities = \"Anywhere\", \"Elsewhere\"\n";
}

// Makes the folder and each missing parent. For "/tmp/a/b" the loop makes "/tmp" and "/tmp/a", and
// the call after it makes the full path. The search starts at 1 to pass over a leading slash.
// Results are ignored because a folder that already exists is the usual case.
void make_dirs(const std::string &path)
{
  for (size_t pos = 1; (pos = path.find('/', pos)) != std::string::npos; pos++) {
    mkdir(path.substr(0, pos).c_str(), 0700);
  }
  mkdir(path.c_str(), 0700);
}

}  // namespace

// No blank line ends the text, so a caller can append further keys to the same section before
// starting the next one.
std::string fixture_advance(const std::string &name, const std::string &req1,
                            const std::string &req2)
{
  return "[advance_" + name + "]\nname = \"" + name + "\"\nreq1 = \"" + req1
         + "\"\nreq2 = \"" + req2 + "\"\n";
}

// The name, move type and tech get their quotes here; flags and roles must arrive quoted, with
// "\"\"" for an empty list.
std::string fixture_unit(const std::string &name, const std::string &move_type,
                         const std::string &tech, const std::string &flags,
                         const std::string &roles)
{
  return "[unit_" + name + "]\n"
         "name = \"" + name + "\"\n"
         "tech_req = \"" + tech + "\"\n"
         "obsolete_by = \"None\"\n"
         "move_type = \"" + move_type + "\"\n"
         "graphic = \"u." + name + "\"\n"
         "graphic_alt = \"u.generic\"\n"
         "build_cost = 10\n"
         "attack = 1\n"
         "defense = 2\n"
         "move_rate = 1\n"
         "vision_range = 1\n"
         "transport_cap = 2\n"
         "hitpoints = 10\n"
         "firepower = 1\n"
         "fuel = 0\n"
         "uk_happy = 1\n"
         "uk_shield = 1\n"
         "uk_food = 0\n"
         "uk_gold = 0\n"
         "flags = " + flags + "\n"
         "roles = " + roles + "\n";
}

std::string fixture_government(const std::string &name, const std::string &tech)
{
  return "[government_" + name + "]\n"
         "name = \"" + name + "\"\n"
         "tech_req = \"" + tech + "\"\n"
         "graphic = \"g." + name + "\"\n"
         "graphic_alt = \"g.generic\"\n"
         "martial_law_max = 3\n"
         "martial_law_per = 1\n"
         "max_single_rate = 60\n"
         "civil_war_chance = 80\n"
         "empire_size_mod = -4\n"
         "rapture_size = 3\n"
         "unit_free_unhappy = 0\n"
         "unit_free_shield = \"City_Size\"\n"
         "unit_free_food = 0\n"
         "unit_free_gold = 0\n"
         "unit_unhappy_factor = 1\n"
         "unit_shield_factor = 1\n"
         "unit_food_factor = 1\n"
         "unit_gold_factor = 0\n"
         "corruption_level = 30\n"
         "corruption_modifier = 100\n"
         "corruption_fixed_distance = 0\n"
         "corruption_distance_factor = 2\n"
         "corruption_extra_distance = 0\n"
         "production_trade_bonus = 0, 1\n"
         "production_shield_bonus = 0, 0\n"
         "production_food_bonus = 0, 0\n"
         "production_trade_penalty = 2, 0\n"
         "production_shield_penalty = 2, 0\n"
         "production_food_penalty = 2, 0\n"
         "flags = \"-\"\n"
         "hints = \"-\"\n"
         "ruler_male_title = \"Lord\"\n"
         "ruler_female_title = \"Lady\"\n"
         "subgoal = \"-\"\n";
}

// Besides its arguments, the nation relies on the style Wood, the advance Beta, the building B40
// and the government Tribe. The number only makes the section heading unique.
std::string fixture_nation(int n, const std::string &name, const std::string &leader)
{
  return "[nation" + std::to_string(n) + "]\n"
         "name = \"" + name + "\"\n"
         "plural = \"" + name + "s\"\n"
         "leader = \"" + leader + "\"\n"
         "leader_sex = \"Female\"\n"
         "flag = \"f." + name + "\"\n"
         "flag_alt = \"f.generic\"\n"
         "city_style = \"Wood\"\n"
         "advisors = 100, 100, 100, 100, 100, 100, 100\n"
         "tech_goals = \"Beta\"\n"
         "wonder = \"B40\"\n"
         "government = \"Tribe\"\n"
         "cities = \"" + name + " Town\"\n";
}

// Builds fresh text on each call, so a test may change its map without touching another's. The
// options string differs by kind: game and buildings have their own, the other six share one.
ruleset_files ruleset_fixture()
{
  return {
    {"game", datafile("+1.11.1") + game_file},
    {"techs", datafile("+1.9") + techs_file()},
    {"cities", datafile("+1.9") + cities_file},
    {"governments", datafile("+1.9") + governments_file()},
    {"units", datafile("+1.9") + units_file()},
    {"terrain", datafile("+1.9") + terrain_file()},
    {"buildings", datafile("+1.10.1") + buildings_file()},
    {"nations", datafile("+1.9") + nations_file()},
  };
}

// Works on its own copy, so the caller's map stays whole. Where a text occurs more than once,
// include enough of it to reach the right section: a bare "tech_req = \"None\"" in units changes
// Settlers, which comes first. An unknown kind throws from at().
ruleset_files ruleset_patched(ruleset_files files, const std::string &kind,
                              const std::string &old_text, const std::string &new_text)
{
  std::string &text = files.at(kind);
  size_t pos = text.find(old_text);
  // EXPECT_NE marks the test as failed but goes on, so the check below is still needed: replace()
  // at npos would throw.
  EXPECT_NE(pos, std::string::npos) << kind << ": no \"" << old_text << "\"";
  if (pos != std::string::npos) {
    text.replace(pos, old_text.size(), new_text);
  }
  return files;
}

const std::string &ruleset_fixture_root()
{
  // Made on the first call and the same for the rest of the process. The test main calls this
  // before any test to build the data path, and removes the folder at the end.
  static const std::string root = temp_dir_make();
  return root;
}

void ruleset_fixture_install(const std::string &set_name, const ruleset_files &files)
{
  std::string dir = ruleset_fixture_root() + "/" + set_name;
  make_dirs(dir);
  // Only the kinds in the map are written, yet all eight names are set below, so a partial map
  // leaves the other kinds without a file from this call.
  for (const auto &[kind, text] : files) {
    file_write_all(dir + "/" + kind + ".ruleset", text);
  }
  char *names[] = {
    game.ruleset.techs, game.ruleset.units, game.ruleset.buildings,
    game.ruleset.terrain, game.ruleset.governments, game.ruleset.nations,
    game.ruleset.cities, game.ruleset.game,
  };
  for (char *name : names) {
    // 32 is the size of each name field, so a set name may have at most 31 characters; a longer
    // one would be cut and no longer match its folder.
    snprintf(name, 32, "%s", set_name.c_str());
  }
}

// The child has a game record of its own, so names set here by ruleset_fixture_install() do not
// reach it. Install the files first, then name the set in the arguments, for example "all="
// followed by the set name.
process_result ruleset_probe_run(const std::vector<std::string> &args)
{
  std::vector<std::string> argv = {RULESET_PROBE_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return process_run(argv, "", 20.0, {"MAROVAN_PATH=" + ruleset_fixture_root()});
}

// Also runs before anything was loaded: free() accepts null, and the loops over allocated arrays
// check their pointer first.
void ruleset_tables_clear()
{
  for (advance &adv : advances) {
    // Owned memory goes first, since the reset below overwrites the only pointer to it.
    free(adv.helptext);
    adv = advance{};
  }
  for (unit_type &type : unit_types) {
    free(type.helptext);
    type = unit_type{};
  }
  for (impr_type &b : impr_types) {
    free(b.terr_gate);
    free(b.spec_gate);
    free(b.equiv_dupl);
    free(b.equiv_repl);
    free(b.effects);
    free(b.helptext);
    b = impr_type{};
  }
  for (tile_type &type : tile_types) {
    free(type.helptext);
    type = tile_type{};
  }
  free(terrain_rules.river_help_text);
  terrain_rules = terrain_rules_record{};
  // The count comes from the game record, so this loop and the one over nations must run before
  // game_set_defaults().
  for (int i = 0; governments && i < game.government_count; i++) {
    free(governments[i].ruler_titles);
    free(governments[i].helptext);
  }
  free(governments);
  governments = nullptr;
  for (int i = 0; nations && i < game.nations_loaded; i++) {
    for (int l = 0; l < nations[i].leader_count; l++) {
      free(nations[i].leader[l]);
    }
    // City name lists carry no count; a null pointer ends them. Each name is freed before the
    // array that holds it.
    for (char **name = nations[i].cities; name && *name; name++) {
      free(*name);
    }
    free(nations[i].cities);
  }
  free(nations);
  nations = nullptr;
  for (char **name = misc_city_names; name && *name; name++) {
    free(*name);
  }
  free(misc_city_names);
  misc_city_names = nullptr;
  free(city_styles);
  city_styles = nullptr;
  for (ai_tech_hint &hint : ai_tech_hints) {
    hint = ai_tech_hint{};
  }
  // Last, because the loops above still needed the old counts. The two zeroes keep the counts in
  // step with the arrays just freed.
  game_set_defaults();
  game.nations_loaded = 0;
  game.city_style_count = 0;
}
