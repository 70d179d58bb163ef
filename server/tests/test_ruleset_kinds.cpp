// What the loaders fill from the fixture set, and every fallback: the load
// goes on after the message with the stated value.
#include <gtest/gtest.h>

#include <filesystem>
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

// Numbers the sets so that each load() call writes under its own name: k1, k2 and so on. It lives
// outside the fixture class because a new fixture object is made for each test, and a counter
// inside it would start over.
int set_counter = 0;

// Shared base of the tests below. A test takes the fixture files, patches them, hands them to
// load() and compares the returned log lines as well as the global tables. A fallback is therefore
// pinned from both sides: the message that was logged and the value that was stored.
class RulesetLoad : public RulesetTablesTest {
protected:
  // Loads the files as a fresh set; the log lines after "Loading rulesets",
  // with each file's path shown as its kind in braces.
  std::vector<std::string> load(const ruleset_files &files, int level = LOG_NORMAL)
  {
    // Many tests load more than once, so every load starts by clearing the tables; otherwise a
    // value left from the last load could pass for one just read. It also means that a table value
    // set before load() is no way to prepare a test; two tests below do these steps by hand for
    // that reason.
    ruleset_tables_clear();
    std::string set = "k" + std::to_string(++set_counter);
    ruleset_fixture_install(set, files);
    // A fresh log, so that no repeat of an earlier load is folded in.
    log_reset();
    // The level decides which messages reach the result. The number at the start of a line is its
    // level: at LOG_NORMAL the expected lists hold "1:" lines, and LOG_VERBOSE adds the "2:" ones.
    log_setup(nullptr, level, capture);
    // Must come after the log is set up and before the read, so that the result holds this load's
    // lines alone.
    captured.clear();
    rulesets_read_all();
    std::vector<std::string> lines;
    for (std::string line : captured) {
      // rfind with start 0 is a test for a prefix. These lines belong to any load and would only
      // pad the expected lists; the test of the load order looks at the "Reading file" lines on
      // its own.
      if (line == "1: Loading rulesets" || line.rfind("2: Reading file", 0) == 0
          || line.rfind("2: Data path component", 0) == 0) {
        continue;
      }
      // The set name changes with each load, so full paths could not be written into an expected
      // list. In set k3 the path ending in /k3/techs.ruleset becomes {techs}, whatever the root
      // folder is.
      for (const char *kind : ruleset_kinds) {
        std::string path = ruleset_fixture_root() + "/" + set + "/" + kind + ".ruleset";
        // Handles a path that occurs more than once in a line. The loop ends because the text put
        // in does not contain the path.
        for (size_t pos; (pos = line.find(path)) != std::string::npos;) {
          line.replace(pos, path.size(), std::string("{") + kind + "}");
        }
      }
      lines.push_back(line);
    }
    return lines;
  }

  // Loads the fixture with one change in one file. To add a section, the tests pass an existing
  // header as the old text and give the new section followed by that same header, which puts the
  // addition in front of it.
  std::vector<std::string> load_patched(const std::string &kind, const std::string &old_text,
                                        const std::string &new_text,
                                        int level = LOG_NORMAL)
  {
    return load(ruleset_patched(ruleset_fixture(), kind, old_text, new_text), level);
  }
};

using lines = std::vector<std::string>;

// Copies a list up to, and without, its end mark so that it can be compared as a whole. The caller
// must pass the mark that the list really uses, since nothing else stops the loop.
std::vector<int> list_until(const int *list, int end)
{
  std::vector<int> values;
  for (; *list != end; list++) {
    values.push_back(*list);
  }
  return values;
}

// An advance with "Never" for both requirements counts as removed: its name is still found, but
// what depends on it is reported. Tests insert it before Beta, which moves the numbers: Alpha
// stays 1, Delta is 2, Beta becomes 3 and Gamma 4.
const std::string removed_delta = fixture_advance("Delta", "Never", "Never");

// Replaces the first `from` after the header of `section` in `text`.
void replace_in_section(std::string &text, const std::string &section, const std::string &from,
                        const std::string &to)
{
  // The search starts at the header, with its brackets, so "unit_Sub" does not stop at
  // [unit_Sub2]. If the section lacks the text, the match may lie in a later one. A missing header
  // gives npos, from which the second search also finds nothing, and the assertion below reports
  // it. That assertion leaves this helper, not the calling test.
  size_t at = text.find(from, text.find("[" + section + "]"));
  ASSERT_NE(at, std::string::npos) << section << ": " << from;
  text.replace(at, from.size(), to);
}

}  // namespace

// The baseline for the rest: the unpatched fixture loads with no message, so a line seen in
// another test comes from that test's patch. It also fixes the values that hold when an entry is
// absent, empty or "None".
TEST_F(RulesetLoad, FixtureFillsEveryTableWithoutAMessage)
{
  EXPECT_EQ(load(ruleset_fixture()), lines{});

  EXPECT_EQ(game.min_city_center_shield, 2);
  EXPECT_EQ(game.min_city_center_trade, 3);
  EXPECT_EQ(game.hut_overflight, 1);
  EXPECT_EQ(game.nuke_contamination, 2);

  // "None" takes place 0 and is counted, so Alpha, Beta and Gamma are 1, 2 and 3. The numbers in
  // the other tests follow from this order and shift when a section is inserted.
  ASSERT_EQ(game.num_tech_types, 4);
  EXPECT_STREQ(advances[0].name, "None");
  EXPECT_EQ(advances[3].req1, 2);
  EXPECT_EQ(advances[3].req2, 1);
  EXPECT_EQ(advances[1].flags, 1 << TF_BRIDGE);
  EXPECT_STREQ(advances[1].helptext, "First of all.");
  // An advance without help has a null pointer, not an empty string.
  EXPECT_EQ(advances[2].helptext, nullptr);
  // A_LAST stands for "no such advance", as opposed to 0, which is the real entry "None". No
  // advance in the fixture carries the bonus flag.
  EXPECT_EQ(game.bonus_tech, A_LAST);

  ASSERT_EQ(game.city_style_count, 2);
  EXPECT_EQ(city_styles[0].replaced_by, 1);  // named further down
  EXPECT_EQ(city_styles[1].techreq, 2);
  EXPECT_EQ(city_styles[1].replaced_by, -1);
  EXPECT_EQ(game.add_to_size_limit, 9);

  ASSERT_EQ(game.government_count, 2);
  EXPECT_EQ(game.initial_government, 1);  // "tribe": any case
  EXPECT_EQ(game.anarchy_government, 0);
  EXPECT_EQ(game.ai_target_government, 1);
  // The initial government is also written to the player slots. A slot that already has one keeps
  // it, which the test of the player slots checks.
  for (const player &slot : game.players) {
    EXPECT_EQ(slot.government, 1);
  }
  const government &tribe = governments[1];
  EXPECT_EQ(tribe.index, 1);
  EXPECT_EQ(tribe.tech_req, 1);
  // The word "City_Size" in place of a number is stored as 127.
  EXPECT_EQ(tribe.unit_free_shield, 127);
  EXPECT_EQ(tribe.empire_size_mod, -4);
  EXPECT_EQ(tribe.empire_size_inc, 0);
  EXPECT_EQ(tribe.production_trade_bonus, 0);
  EXPECT_EQ(tribe.celeb_production_trade_bonus, 1);
  EXPECT_EQ(tribe.production_food_penalty, 2);
  EXPECT_EQ(tribe.celeb_production_food_penalty, 0);
  ASSERT_EQ(tribe.num_ruler_titles, 1);
  // This title comes from the governments file. 200 is not an index into the two nations loaded;
  // titles given in the nations file carry the index of their nation instead.
  EXPECT_EQ(tribe.ruler_titles[0].nation, 200);
  EXPECT_STREQ(tribe.ruler_titles[0].female_title, "Lady");
  // The file says "-" here, which is stored as -1 because 0 would be the first government.
  EXPECT_EQ(tribe.subgoal, -1);
  // The fixture gives no hints, so the end record is already in the first place.
  EXPECT_EQ(ai_tech_hints[0].tech, A_LAST);

  ASSERT_EQ(game.num_unit_types, 3);
  const unit_type &boat = unit_types[2];
  EXPECT_EQ(boat.move_type, SEA_MOVING);
  EXPECT_EQ(boat.tech_req, 2);
  EXPECT_EQ(boat.move_rate, 3);
  // Role numbers start at L_FIRST, so it is subtracted to get the bit. Flags are shifted by their
  // own number, as in the next check.
  EXPECT_EQ(boat.roles, (1u << (L_FERRYBOAT - L_FIRST)) | (1u << (L_BARBARIAN_BOAT - L_FIRST)));
  EXPECT_EQ(unit_types[0].flags, (1u << F_SETTLERS) | (1u << F_CITIES));
  EXPECT_EQ(unit_types[0].obsolete_by, -1);
  EXPECT_EQ(game.ferry_tech, 2);
  EXPECT_EQ(game.partisan_unit_tech, A_LAST);
  // The fixture has partisan_req = "", and an empty list leaves A_LAST in all the slots.
  for (int tech : game.partisan_req) {
    EXPECT_EQ(tech, A_LAST);
  }

  // The fixture leaves the general terrain settings out, and the terrain test adds them by patch.
  // The values here are the ones the loader uses without them.
  EXPECT_EQ(terrain_rules.river_style, 2);
  EXPECT_EQ(terrain_rules.ocean_reclaim_requirement, 9);
  EXPECT_EQ(terrain_rules.rail_food_bonus, 0);
  EXPECT_EQ(terrain_rules.fallout_trade_penalty, 50);
  EXPECT_EQ(terrain_rules.river_help_text, nullptr);
  EXPECT_STREQ(tile_types[7].terrain_name, "Ocean");
  EXPECT_EQ(tile_types[7].defense_bonus, 17);
  EXPECT_STREQ(tile_types[7].special_1_name, "");
  EXPECT_STREQ(tile_types[7].special_2_name, "Gems 7");
  EXPECT_STREQ(tile_types[7].special[1].graphic_alt, "ts.d");
  EXPECT_EQ(tile_types[7].irrigation_result, T_NO_RESULT);
  EXPECT_EQ(tile_types[7].transform_result, T_NO_RESULT);

  EXPECT_EQ(impr_types[67].build_cost, 77);
  EXPECT_EQ(impr_types[40].is_wonder, 1);
  EXPECT_EQ(impr_types[0].equiv_range, EFR_CITY);
  // Each kind of list has its own end mark: T_NO_RESULT for terrains, 0 for specials, B_LAST for
  // buildings and EFT_LAST for effects. An empty list is just the mark, so code that walks one
  // must test for the right value.
  EXPECT_EQ(list_until(impr_types[0].terr_gate, T_NO_RESULT), std::vector<int>{});
  EXPECT_EQ(impr_types[0].spec_gate[0], 0);
  EXPECT_EQ(impr_types[0].equiv_dupl[0], B_LAST);
  EXPECT_EQ(impr_types[0].effects[0].type, EFT_LAST);
  EXPECT_EQ(game.aqueduct_size, 8);
  EXPECT_EQ(game.sewer_size, 12);
  EXPECT_EQ(game.cathedral_plus, 2);
  // The file says "Never" for this one, stored as A_LAST, while temple_plus names Gamma and gets
  // 3.
  EXPECT_EQ(game.cathedral_minus, A_LAST);
  EXPECT_EQ(game.colosseum_plus, 0);
  EXPECT_EQ(game.temple_plus, 3);

  ASSERT_EQ(game.nations_loaded, 2);
  // One fewer than the nations loaded: the Barbarian entry is in the table but is not counted as
  // playable.
  EXPECT_EQ(game.nations_playable, 1);
  const nation &aster = nations[0];
  EXPECT_STREQ(aster.name_plural, "Asters");
  EXPECT_EQ(aster.leader_count, 1);
  EXPECT_STREQ(aster.leader[0], "Ada");
  // "Female" is stored as 0 and "Male" as 1; the nations test patches the word and sees the 1.
  EXPECT_EQ(aster.leader_sex[0], 0);
  EXPECT_EQ(aster.city_style, 0);
  EXPECT_EQ(aster.attack, 2);
  EXPECT_EQ(aster.advisors[6], 100);
  EXPECT_EQ(aster.tech_goals[0], 2);
  // A goal slot that is not used holds 0, the same value as the goal "None". City name lists end
  // differently, with a null pointer.
  EXPECT_EQ(aster.tech_goals[1], 0);
  EXPECT_EQ(aster.wonder, 40);
  EXPECT_EQ(aster.government, 1);
  EXPECT_STREQ(aster.cities[0], "Aster Town");
  EXPECT_EQ(aster.cities[1], nullptr);
  EXPECT_STREQ(misc_city_names[1], "Elsewhere");
  EXPECT_EQ(misc_city_names[2], nullptr);
}

// A name may begin with a qualifier such as "?adv:". The part up to the colon is cut from the name
// that is shown and kept in name_orig, so "?adv:Gamma" gives "Gamma" and "?adv:Gamma". Lookups
// between files compare the full text, so each reference checked here is patched together with the
// name.
TEST_F(RulesetLoad, NamesKeepTheirOriginalsAfterEveryLoader)
{
  ruleset_files files = ruleset_fixture();
  // Other files name an entry by the full text, as read.
  files = ruleset_patched(files, "techs", "name = \"Gamma\"", "name = \"?adv:Gamma\"");
  files = ruleset_patched(files, "buildings", "temple_plus = \"Gamma\"",
                          "temple_plus = \"?adv:Gamma\"");
  files = ruleset_patched(files, "nations", "name = \"Aster\"", "name = \"?people:Aster\"");
  files = ruleset_patched(files, "governments", "name = \"Tribe\"", "name = \"?gov:Tribe\"");
  files = ruleset_patched(files, "governments", "default = \"tribe\"", "default = \"?gov:tribe\"");
  // Government names are matched without regard to case, and that covers the qualifier:
  // "?GOV:TRIBE" finds "?gov:Tribe".
  files = ruleset_patched(files, "governments", "ai_goal = \"TRIBE\"", "ai_goal = \"?GOV:TRIBE\"");
  // A patch changes the first match, which is Aster's line. Barbarian still says "Tribe", but an
  // unmatched goal government is reported at the verbose level, which this load does not capture,
  // so nation 0 is the one to check.
  files = ruleset_patched(files, "nations", "government = \"Tribe\"", "government = \"?gov:Tribe\"");
  EXPECT_EQ(load(files), lines{});
  EXPECT_EQ(game.temple_plus, 3);
  EXPECT_STREQ(advances[3].name, "Gamma");
  EXPECT_STREQ(advances[3].name_orig, "?adv:Gamma");
  EXPECT_STREQ(advances[2].name_orig, "Beta");
  EXPECT_STREQ(nations[0].name, "Aster");
  EXPECT_STREQ(nations[0].name_orig, "?people:Aster");
  EXPECT_STREQ(governments[1].name, "Tribe");
  EXPECT_EQ(nations[0].government, 1);
  // Without a qualifier the original is simply the same text as the name.
  EXPECT_STREQ(impr_types[5].name_orig, "B5");
  EXPECT_STREQ(tile_types[3].terrain_name_orig, "Grassland");
}

// The new advances go in front of Alpha and take the numbers from 1: Eps 1, Zeta 2, Eta 3, Theta
// 4, Iota 5 and the long name 6. Alpha, Beta and Gamma move to 7, 8 and 9.
TEST_F(RulesetLoad, TechsFallbacks)
{
  std::string name40 = "Advance With A Name Of Forty Characters";
  name40 += "!";
  ASSERT_EQ(name40.size(), 40u);
  // Each advance is one case. Eps has "Never" on one side only; Zeta has "None" first; Eta names
  // an unknown advance; Theta has a second requirement in the wrong case and a bad flag among good
  // ones; Iota has help text made of blanks.
  std::string extra = fixture_advance("Eps", "Never", "None")
                      + fixture_advance("Zeta", "None", "Gamma")
                      + fixture_advance("Eta", "Omega", "None")
                      + fixture_advance("Theta", "Iota", "alpha")
                      + "flags = \"\", \"bonus_tech\", \"Flying\", \"FARMLAND\"\n"
                      + fixture_advance("Iota", "None", "None") + "flags = \"\"\n"
                      + "helptext = \"  \\n \"\n"
                      + fixture_advance("Long", "None", "None");
  // 13 is the length of name = "Long", quotes included. The section header keeps its short form;
  // just the name entry gets the 40 characters.
  extra.replace(extra.find("name = \"Long\""), 13, "name = \"" + name40 + "\"");
  lines log = load_patched("techs", "[advance_Alpha]", extra + "[advance_Alpha]");
  // An unknown requirement is treated like "Never", so Eta and Theta give two lines each: first
  // the failed match, then the mix of "Never" with something else. Advance names must match in
  // case, so "alpha" does not find Alpha. Flag names need not: "bonus_tech" and "FARMLAND" are
  // both accepted.
  EXPECT_EQ(log, (lines{
    "1: for tech Eps: \"Never\" with non-\"Never\" ({techs})",
    "1: tech Zeta: should have \"None\" second ({techs})",
    "1: for Eta req1 couldn't match tech \"Omega\" ({techs})",
    "1: for tech Eta: \"Never\" with non-\"Never\" ({techs})",
    "1: for Theta req2 couldn't match tech \"alpha\" ({techs})",
    "1: for tech Theta: \"Never\" with non-\"Never\" ({techs})",
    "1: for advance_type \"Theta\": bad flag name \"Flying\" ({techs})",
  }));
  EXPECT_EQ(advances[1].req1, A_LAST);  // Eps
  EXPECT_EQ(advances[1].req2, A_LAST);
  EXPECT_EQ(advances[2].req1, 9);       // Zeta: Gamma, moved first
  EXPECT_EQ(advances[2].req2, 0);
  // The empty first flag is passed over and the bad one is skipped after its message; neither ends
  // the list.
  EXPECT_EQ(advances[4].flags, (1 << TF_BONUS_TECH) | (1 << TF_FARMLAND));
  EXPECT_EQ(game.bonus_tech, 4);
  // The name is cut to its first 31 characters without a message.
  EXPECT_EQ(advances[6].name, name40.substr(0, 31));
  EXPECT_EQ(advances[5].helptext, nullptr);  // blanks only
}

// 196 new advances and the four of the fixture, "None" included, make exactly 200, which still
// loads without a message.
TEST_F(RulesetLoad, TechsTableAtItsLimit)
{
  std::string extra;
  for (int i = 0; i < 196; i++) {
    extra += fixture_advance("A" + std::to_string(i), "None", "None");
  }
  EXPECT_EQ(load_patched("techs", "[advance_Alpha]", extra + "[advance_Alpha]"), lines{});
  EXPECT_EQ(game.num_tech_types, 200);
}

// The new types go in front of Boat, so Para is 2, Sub 3, Sub2 4, Ghost 5, Big 6, Late 7 and Boat
// 8. Several exist to be dropped: Ghost needs "Never", Sub2 an unknown advance and Big the removed
// Delta. The test follows what that does to the types that refer to them.
TEST_F(RulesetLoad, UnitsValuesFlagsRolesAndFallbacks)
{
  // The paratrooper entries are appended to the text of the section, so they belong to unit_Para.
  std::string para = fixture_unit("Para", "air", "None", "\"Paratroopers\", \"igtired\"", "\"\"")
                     + "paratroopers_range = 10\nparatroopers_mr_req = 2\n"
                       "paratroopers_mr_sub = 1\n";
  std::string extra =
      para + fixture_unit("Sub", "Sea", "Alpha", "\"Submarine\"", "\"pilot\", \"defendgood\"")
      + fixture_unit("Sub2", "sea", "Omega", "\"submarine\"", "\"\"")
      + fixture_unit("Ghost", "Land", "Never", "\"\"", "\"Partisan\"")
      + fixture_unit("Big", "Heli", "Delta", "\"\"", "\"\"")
      + fixture_unit("Late", "Land", "None", "\"\"", "\"Partisan\"");
  replace_in_section(extra, "unit_Big", "hitpoints = 10\nfirepower = 1",
                     "hitpoints = 30\nfirepower = 3");
  // "Nothing" and, further down, "Nowhere" match no unit, yet the expected log does not mention
  // them, because obsolete_by is not looked up for types that do not exist.
  replace_in_section(extra, "unit_Ghost", "obsolete_by = \"None\"", "obsolete_by = \"Nothing\"");
  replace_in_section(extra, "unit_Sub", "obsolete_by = \"None\"", "obsolete_by = \"Big\"");
  replace_in_section(extra, "unit_Late", "obsolete_by = \"None\"", "obsolete_by = \"Big\"");
  replace_in_section(extra, "unit_Sub2", "obsolete_by = \"None\"", "obsolete_by = \"Nowhere\"");
  ruleset_files files = ruleset_patched(ruleset_fixture(), "units", "[unit_Boat]",
                                        extra + "[unit_Boat]");
  // These limits cap Big: 30 hit points become 20 and firepower 3 becomes 2, without a message.
  // Types below the limits keep their values.
  files = ruleset_patched(files, "units", "[u_specials]",
                          "[units_adjust]\nmax_hitpoints = 20\nmax_firepower = 2\n\n[u_specials]");
  files = ruleset_patched(files, "units", "partisan_req = \"\"",
                          "partisan_req = \"Alpha\", \"Gamma\"");
  files = ruleset_patched(files, "techs", "[advance_Beta]", removed_delta + "[advance_Beta]");
  // The order shows that the loader goes over the units several times: required advances first,
  // then flags, then roles, then the checks on removed entries. That is why Sub2's bad flag comes
  // before Sub's bad role, although Sub stands first in the file.
  EXPECT_EQ(load(files), (lines{
    "1: for Sub2 tech_req couldn't match tech \"Omega\" ({units})",
    "1: Old-style \"Submarine\" flag in {units} (ok)",
    "1: for unit_type \"Sub2\": bad flag name \"submarine\" ({units})",
    "1: for unit_type \"Sub\": bad role name \"pilot\" ({units})",
    "1: unit_type \"Big\" depends on removed tech \"Delta\" ({units})",
    "1: unit_type \"Late\" obsoleted by removed unit \"Big\" ({units})",
  }));
  const unit_type *types = unit_types;
  EXPECT_EQ(types[2].move_type, AIR_MOVING);
  EXPECT_EQ(types[2].flags, (1u << F_PARATROOPERS) | (1u << F_IGTIRED));
  EXPECT_EQ(types[2].paratroopers_range, 10);
  // The two move entries are stored times three: 2 in the file becomes 6, and 1 becomes 3.
  EXPECT_EQ(types[2].paratroopers_mr_req, 6);
  EXPECT_EQ(types[2].paratroopers_mr_sub, 3);
  EXPECT_EQ(types[0].paratroopers_range, 0);
  // The old "Submarine" flag is replaced by these three and noted with "(ok)". This one word must
  // match in case: Sub2's "submarine" is an unknown flag and sets nothing.
  EXPECT_EQ(types[3].flags,
            (1u << F_PARTIAL_INVIS) | (1u << F_MISSILE_CARRIER) | (1u << F_NO_LAND_ATTACK));
  EXPECT_EQ(types[3].roles, 1u << (L_DEFEND_GOOD - L_FIRST));
  // Big still existed when Sub, before it, was read.
  EXPECT_EQ(types[3].obsolete_by, 6);
  EXPECT_EQ(types[4].flags, 0u);
  EXPECT_EQ(types[4].move_type, SEA_MOVING);
  EXPECT_EQ(types[4].tech_req, A_LAST);
  EXPECT_EQ(types[4].obsolete_by, -1);  // never read: the type does not exist
  EXPECT_EQ(types[5].obsolete_by, -1);
  EXPECT_EQ(types[6].hitpoints, 20);
  EXPECT_EQ(types[6].firepower, 2);
  EXPECT_EQ(types[6].tech_req, A_LAST);
  EXPECT_EQ(types[0].hitpoints, 10);
  EXPECT_EQ(types[7].obsolete_by, -1);
  EXPECT_EQ(game.partisan_unit_tech, 0);  // Late: Ghost never exists
  EXPECT_EQ(game.partisan_req[0], 1);
  // Gamma is 4, not 3, because Delta was inserted before Beta.
  EXPECT_EQ(game.partisan_req[1], 4);
  EXPECT_EQ(game.partisan_req[2], A_LAST);
}

TEST_F(RulesetLoad, UnitsDerivedTechsAndLimits)
{
  // Only a trireme ferries: no ferry advance.
  EXPECT_EQ(load_patched("units", "flags = \"\"\nroles = \"Ferryboat\"",
                         "flags = \"Trireme\"\nroles = \"Ferryboat\""),
            lines{});
  EXPECT_EQ(game.ferry_tech, A_LAST);
  // Three types now have the ferry role. Galley is passed over as a trireme, and Ship, standing
  // before Boat, supplies the advance: 3 for Gamma, though Boat's Beta has the lower number 2.
  std::string ferries = fixture_unit("Galley", "Sea", "Alpha", "\"Trireme\"", "\"Ferryboat\"")
                        + fixture_unit("Ship", "Sea", "Gamma", "\"\"", "\"ferryboat\"");
  EXPECT_EQ(load_patched("units", "[unit_Boat]", ferries + "[unit_Boat]"), lines{});
  EXPECT_EQ(game.ferry_tech, 3);

  std::string many;
  // 197 new types and the fixture's three make 200, with no message.
  for (int i = 0; i < 197; i++) {
    many += fixture_unit("U" + std::to_string(i), "Land", "None", "\"\"", "\"\"");
  }
  EXPECT_EQ(load_patched("units", "[unit_Boat]", many + "[unit_Boat]"), lines{});
  EXPECT_EQ(game.num_unit_types, 200);

  // A larger firepower factor lets the packets carry more hit points; ten
  // partisan advances fill every slot.
  ruleset_files files = ruleset_patched(
      ruleset_fixture(), "units", "[u_specials]",
      "[units_adjust]\nfirepower_factor = 2\n\n[u_specials]");
  files = ruleset_patched(files, "units", "hitpoints = 10", "hitpoints = 511");
  files = ruleset_patched(files, "units", "partisan_req = \"\"",
                          "partisan_req = \"Alpha\", \"Beta\", \"Gamma\", \"Alpha\", "
                          "\"Beta\", \"Gamma\", \"Alpha\", \"Beta\", \"Gamma\", \"None\"");
  EXPECT_EQ(load(files), lines{});
  EXPECT_EQ(unit_types[0].hitpoints, 511);
  EXPECT_EQ(game.firepower_factor, 2);
  EXPECT_EQ(game.partisan_req[8], 3);
  // The tenth entry is "None", a real advance with number 0. An unused slot would hold A_LAST, so
  // the two can be told apart.
  EXPECT_EQ(game.partisan_req[9], 0);
}

TEST_F(RulesetLoad, TerrainRulesResultsAndNames)
{
  // The numbers from 30 to 45 all differ, so a value that lands in the wrong field shows up in the
  // checks below.
  std::string rules =
      "[options]\nriver_style = 1\nmay_road = 0\nmay_irrigate = 0\nmay_mine = 0\n"
      "may_transform = 0\n\n[parameters]\nocean_reclaim_requirement = 30\n"
      "land_channel_requirement = 31\nriver_move_mode = 2\nriver_defense_bonus = 32\n"
      "river_trade_incr = 33\nriver_help_text = \"Wet.\"\nfortress_defense_bonus = 34\n"
      "road_superhighway_trade_bonus = 35\nrail_food_bonus = 36\nrail_shield_bonus = 37\n"
      "rail_trade_bonus = 38\nfarmland_supermarket_food_bonus = 39\n"
      "pollution_food_penalty = 40\npollution_shield_penalty = 41\n"
      "pollution_trade_penalty = 42\nfallout_food_penalty = 43\n"
      "fallout_shield_penalty = 44\nfallout_trade_penalty = 45\n\n[terrain_Arctic]";
  ruleset_files files = ruleset_patched(ruleset_fixture(), "terrain", "[terrain_Arctic]", rules);
  // Replaces the value of one entry whatever it was, from the entry's name to the end of its line.
  // The entry must exist in the section, since the search would otherwise run on into the next
  // one. It works on files by reference, so the calls and the patch between them build on each
  // other.
  auto result = [&files](const char *terrain, const char *entry, const char *text) {
    std::string section = std::string("[terrain_") + terrain + "]";
    std::string &file = files["terrain"];
    size_t at = file.find(std::string(entry) + " = ", file.find(section));
    file.replace(at, file.find('\n', at) - at, std::string(entry) + " = \"" + text + "\"");
  };
  result("Forest", "mining_result", "Plains");  // further down the file
  result("Grassland", "irrigation_result", "yes");
  result("Jungle", "transform_result", "yes");
  // "unused" is a word for terrain_name, where it gives an empty name. As a result it is looked up
  // like any other name and not found. "Plainz" fails the same way, and neither causes a message.
  result("Hills", "transform_result", "unused");
  result("Hills", "mining_result", "Plainz");
  result("Swamp", "irrigation_result", "");
  files = ruleset_patched(files, "terrain", "terrain_name = \"River\"",
                          "terrain_name = \"unused\"");
  // River has just lost its name, so naming it here finds nothing and gives T_VOID.
  result("Desert", "transform_result", "River");
  EXPECT_EQ(load(files), lines{});

  EXPECT_EQ(terrain_rules.river_style, 1);
  EXPECT_EQ(terrain_rules.may_transform, 0);
  EXPECT_EQ(terrain_rules.ocean_reclaim_requirement, 30);
  EXPECT_EQ(terrain_rules.river_trade_incr, 33);
  EXPECT_STREQ(terrain_rules.river_help_text, "Wet.");
  EXPECT_EQ(terrain_rules.fortress_defense_bonus, 34);
  EXPECT_EQ(terrain_rules.farmland_supermarket_food_bonus, 39);
  EXPECT_EQ(terrain_rules.fallout_trade_penalty, 45);
  EXPECT_EQ(tile_types[T_FOREST].mining_result, T_PLAINS);
  EXPECT_EQ(tile_types[T_GRASSLAND].irrigation_result, T_GRASSLAND);
  EXPECT_EQ(tile_types[T_JUNGLE].transform_result, T_JUNGLE);
  EXPECT_EQ(tile_types[T_HILLS].transform_result, T_VOID);
  EXPECT_EQ(tile_types[T_HILLS].mining_result, T_VOID);
  // The empty text is handled before the names are searched. Otherwise it would match River, whose
  // name is now empty too.
  EXPECT_EQ(tile_types[T_SWAMP].irrigation_result, T_NO_RESULT);
  EXPECT_STREQ(tile_types[T_RIVER].terrain_name, "");
  EXPECT_EQ(tile_types[T_DESERT].transform_result, T_VOID);

  // An entry that is present but empty gives the same null pointer as a missing one.
  EXPECT_EQ(load_patched("terrain", "[terrain_Arctic]",
                         "[parameters]\nriver_help_text = \"\"\n\n[terrain_Arctic]"),
            lines{});
  EXPECT_EQ(terrain_rules.river_help_text, nullptr);
}

TEST_F(RulesetLoad, TerrainResultWords)
{
  // No load here: the function searches the names in tile_types, so one entry filled by hand is
  // enough.
  tile_types[T_PLAINS] = tile_type{};
  safe_strcpy_array(tile_types[T_PLAINS].terrain_name, "Plains");
  // The number 5 is the terrain the entry belongs to, and it comes back for "yes" alone. The fixed
  // words and the names must both match in case: "Yes" and "None" are searched as names and end as
  // T_VOID, which differs from the T_NO_RESULT of "none".
  const struct {
    const char *text;
    int own;
    int result;
  } cases[] = {
    {"", 5, T_NO_RESULT}, {"none", 5, T_NO_RESULT}, {"no", 5, T_NO_RESULT},
    {"yes", 5, 5}, {"Plains", 5, T_PLAINS}, {"plains", 5, T_VOID},
    {"Yes", 5, T_VOID}, {"None", 5, T_VOID},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(ruleset_terrain_result(c.text, c.own), c.result) << c.text;
  }
  EXPECT_EQ(captured, lines{});
}

TEST_F(RulesetLoad, GovernmentsValuesFlagsHintsAndTitles)
{
  std::string hint_rows =
      "ai_tech_hints = { \"tech\", \"turns_factor\", \"const_factor\", \"get_first\", "
      "\"done\"\n";
  // Even rows name Alpha and odd rows Gamma, and the row number is the turns factor. Row 9 is
  // therefore advance 3 with factor 9, which the end of the test checks.
  for (int i = 0; i < 10; i++) {
    hint_rows += std::string(i % 2 ? "\"Gamma\"" : "\"Alpha\"") + ", " + std::to_string(i)
                 + ", 2, 1, 0\n";
  }
  hint_rows += "}\n[government_Anarchy]";
  ruleset_files files = ruleset_patched(ruleset_fixture(), "governments",
                                        "[government_Anarchy]", hint_rows);
  // The patch looks for the whole section, so this call must give exactly the text that the
  // fixture has for Tribe.
  std::string tribe = fixture_government("Tribe", "Alpha");
  std::string changed = tribe;
  // Changes the first match in the copy. If the text is missing, find returns npos and replace
  // throws, so a changed fixture fails loudly here.
  auto set = [&changed](const std::string &from, const std::string &to) {
    changed.replace(changed.find(from), from.size(), to);
  };
  set("tech_req = \"Alpha\"", "tech_req = \"Omega\"");
  set("unit_free_shield = \"City_Size\"", "unit_free_shield = 3");
  set("unit_free_food = 0", "unit_free_food = \"city_size\"");
  set("rapture_size = 3", "rapture_size = 3\nempire_size_inc = 5");
  set("flags = \"-\"", "flags = \"has_senate\", \"-\", \"UNBRIBABLE\"");
  set("hints = \"-\"", "hints = \"favors_growth\"");
  set("subgoal = \"-\"", "subgoal = \"anarchy\"");
  changed += "helptext = \"\\n  Rules by the tribe.\"\n";
  files = ruleset_patched(files, "governments", tribe, changed);
  // Goes into Aster, the first nation. Its first title names Tribe in lower case and is added to
  // that government; the second names a government that does not exist and is dropped.
  files = ruleset_patched(files, "nations", "flag_alt = \"f.generic\"\n",
                          "flag_alt = \"f.generic\"\nruler_titles0.government = \"tribe\"\n"
                          "ruler_titles0.male_title = \"Chief\"\n"
                          "ruler_titles0.female_title = \"Chieftess\"\n"
                          "ruler_titles1.government = \"Empire\"\n"
                          "ruler_titles1.male_title = \"Emperor\"\n"
                          "ruler_titles1.female_title = \"Empress\"\n");
  // The advances are counted without "None", so four entries are reported as 3, and the nations
  // line gives the playable count. The unknown government of a title is reported at the verbose
  // level only.
  EXPECT_EQ(load(files, LOG_VERBOSE), (lines{
    "2: 3 advances (including possibly unused)",
    "1: for Tribe tech_req couldn't match tech \"Omega\" ({governments})",
    "2: 3 unit types (including possibly unused)",
    "2: There are 1 nations defined",
    "2: Nation Aster, government Empire not found",
  }));
  const government &gov = governments[1];
  EXPECT_EQ(gov.tech_req, A_LAST);
  EXPECT_EQ(gov.unit_free_shield, 3);
  EXPECT_EQ(gov.unit_free_food, 127);
  EXPECT_EQ(gov.empire_size_inc, 5);
  // Flags two and three are both set although "-" stands between their names: it is skipped and
  // does not end the list.
  EXPECT_EQ(gov.flags, (1 << 2) | (1 << 3));
  EXPECT_EQ(gov.hints, 1 << 1);
  EXPECT_EQ(gov.subgoal, 0);
  // The line break and blanks in front of the text are removed.
  EXPECT_STREQ(gov.helptext, "Rules by the tribe.");
  ASSERT_EQ(gov.num_ruler_titles, 2);
  // The title from the governments file keeps the first place and the nation's is added after it,
  // with that nation's index, 0.
  EXPECT_EQ(gov.ruler_titles[1].nation, 0);
  EXPECT_STREQ(gov.ruler_titles[1].male_title, "Chief");
  EXPECT_EQ(governments[0].num_ruler_titles, 1);
  EXPECT_EQ(governments[0].flags, 0);
  EXPECT_EQ(ai_tech_hints[9].tech, 3);  // ten hints: no end record
  EXPECT_EQ(ai_tech_hints[9].turns_factor, 9);
  EXPECT_EQ(ai_tech_hints[0].get_first, 1);
}

// 125 new governments and the two of the fixture make 127. Tribe comes last, so the initial
// government has number 126.
TEST_F(RulesetLoad, GovernmentsTableAtItsLimitAndPlayerSlots)
{
  std::string many;
  for (int i = 0; i < 125; i++) {
    many += fixture_government("G" + std::to_string(i), "None");
  }
  ruleset_tables_clear();
  // Set between the clearing and the read, which load() would not allow. Slot 3 must keep its 0,
  // while slot 4, left as cleared, gets 126.
  game.players[3].government = 0;
  std::string set = "slots";
  ruleset_fixture_install(set, ruleset_patched(ruleset_fixture(), "governments",
                                               "[government_Anarchy]",
                                               many + "[government_Anarchy]"));
  rulesets_read_all();
  EXPECT_EQ(game.government_count, 127);
  EXPECT_EQ(game.initial_government, 126);
  EXPECT_EQ(game.players[3].government, 0);
  EXPECT_EQ(game.players[4].government, 126);
}

// Each added building tests one group: lists in B1 and B2, effects in B3 to B5, plain entries in
// B6, and references to removed or unknown things in B7 and B8.
TEST_F(RulesetLoad, BuildingsListsEffectsAndFallbacks)
{
  ruleset_files files = ruleset_fixture();
  // Puts text directly under the header, so the building keeps its other entries. The closing
  // bracket is part of the search, so b1 does not match b10.
  auto add = [&files](int b, const std::string &text) {
    std::string section = "[building_b" + std::to_string(b) + "]\n";
    files = ruleset_patched(files, "buildings", section, section + text);
  };
  // A bad name in a list is reported and left out, and the good ones stay. Terrain and special
  // names must match in case, so "River" is found and "river" is not.
  add(1, "terr_gate = \"Ocean\", \"Nowhere\"\nspec_gate = \"River\", \"river\"\n");
  add(2, "equiv_dupl = \"B60\", \"B99\"\nequiv_repl = \"B67\"\n");
  add(3, "effect0.type = \"make_content\"\n");
  // The first effect fails on its range. The second uses every field, and mixes case in the words
  // that allow it. The third has "None" and empty text, which must not be confused with fields
  // that are absent.
  add(4,
      "effect0.type = \"Unit_Move\"\neffect0.range = \"Town\"\neffect0.amount = 2\n"
      "effect0.cond_gov = \"tribe\"\neffect1.type = \"Prod_Bonus\"\n"
      "effect1.range = \"player\"\neffect1.amount = -5\neffect1.cond_bldg = \"B60\"\n"
      "effect1.cond_gov = \"TRIBE\"\neffect1.cond_adv = \"Gamma\"\n"
      "effect1.cond_eff = \"unit_move\"\neffect1.aff_unit = \"sea\"\n"
      "effect1.aff_terr = \"Ocean\"\neffect1.aff_spec = \"Road\"\n"
      "effect2.type = \"Airlift\"\neffect2.aff_terr = \"None\"\neffect2.aff_spec = \"None\"\n"
      "effect2.cond_adv = \"\"\n");
  // Every field of this effect is wrong. One bad field does not stop the reading, so nine messages
  // are expected before the effect is dropped.
  add(5,
      "effect0.type = \"Ghost\"\neffect0.range = \"\"\neffect0.cond_bldg = \"B99\"\n"
      "effect0.cond_gov = \"Empire\"\neffect0.cond_adv = \"gamma\"\n"
      "effect0.cond_eff = \"Ghost\"\neffect0.aff_unit = \"Boat\"\n"
      "effect0.aff_terr = \"ocean\"\neffect0.aff_spec = \"road\"\n"
      "effect2.type = \"Airlift\"\n");
  add(6, "variant = 1\nhelptext = \"Six.\"\n");
  // B7 requires B8, which comes later in the file, so the names of all buildings must be known
  // before requirements are resolved.
  files = ruleset_patched(files, "buildings", "[building_b7]\nname = \"B7\"\ntech_req = \"None\"\n"
                          "bldg_req = \"None\"\nequiv_range = \"City\"\nobsolete_by = \"None\"",
                          "[building_b7]\nname = \"B7\"\ntech_req = \"Delta\"\n"
                          "bldg_req = \"B8\"\nequiv_range = \"Continent\"\nobsolete_by = \"Never\"");
  files = ruleset_patched(files, "buildings", "[building_b8]\nname = \"B8\"\ntech_req = \"None\"\n"
                          "bldg_req = \"None\"\nequiv_range = \"City\"\nobsolete_by = \"None\"",
                          "[building_b8]\nname = \"B8\"\ntech_req = \"Beta\"\n"
                          "bldg_req = \"Nothing\"\nequiv_range = \"player\"\n"
                          "obsolete_by = \"Delta\"\neffect0.type = \"Airlift\"\n"
                          "effect0.cond_adv = \"Delta\"");
  files = ruleset_patched(files, "buildings", "cathedral_minus = \"Never\"",
                          "cathedral_minus = \"Omega\"");
  files = ruleset_patched(files, "techs", "[advance_Beta]", removed_delta + "[advance_Beta]");
  // The messages on removed advances come after those on unknown names, even where the building
  // stands earlier: B7's missing advance is reported after B8's bad bldg_req. This check needs
  // everything to have been read.
  EXPECT_EQ(load(files), (lines{
    "1: for B1 terr_gate[1] couldn't match terrain \"Nowhere\" ({buildings})",
    "1: for B1 spec_gate[1] couldn't match special \"river\" ({buildings})",
    "1: for B2 equiv_dupl[1] couldn't match improvement \"B99\" ({buildings})",
    "1: for B4 effect[0].range couldn't match range \"Town\" ({buildings})",
    "1: for B5 effect[0].type couldn't match type \"Ghost\" ({buildings})",
    "1: for B5 effect[0].range couldn't match range \"\" ({buildings})",
    "1: for B5 effect[0].cond_bldg couldn't match improvement \"B99\" ({buildings})",
    "1: for B5 effect[0].cond_gov couldn't match government \"Empire\" ({buildings})",
    "1: for B5 effect[0].cond_adv couldn't match tech \"gamma\" ({buildings})",
    "1: for B5 effect[0].cond_eff couldn't match effect \"Ghost\" ({buildings})",
    "1: for B5 effect[0].aff_unit couldn't match class \"Boat\" ({buildings})",
    "1: for B5 effect[0].aff_terr couldn't match terrain \"ocean\" ({buildings})",
    "1: for B5 effect[0].aff_spec couldn't match special \"road\" ({buildings})",
    "1: for B7 equiv_range couldn't match range \"Continent\" ({buildings})",
    "1: for B8 bldg_req couldn't match impr_type \"Nothing\" ({buildings})",
    "1: improvement \"B7\": depends on removed tech \"Delta\" ({buildings})",
    "1: improvement \"B8\": effect conditional on removed tech \"Delta\" ({buildings})",
    "1: for b_special cathedral_minus couldn't match tech \"Omega\" ({buildings})",
    // Effect 1 of B5 is missing, so effect 2 is never counted.
    "1: Unused entries in file {buildings}:",
    "1:   unused entry: building_b5.effect2.type",
  }));
  const impr_type *b = impr_types;
  EXPECT_EQ(list_until(b[1].terr_gate, T_NO_RESULT), std::vector<int>{T_OCEAN});
  EXPECT_EQ(list_until(b[1].spec_gate, 0), std::vector<int>{S_RIVER});
  EXPECT_EQ(list_until(b[2].equiv_dupl, B_LAST), std::vector<int>{60});
  EXPECT_EQ(list_until(b[2].equiv_repl, B_LAST), std::vector<int>{67});

  // An effect with just a type shows the values of absent fields. Compare B4's last effect: "None"
  // gives T_NO_RESULT and 0 for terrain and special, while an absent field gives T_VOID and 65535.
  // An absent range is accepted as EFR_NONE, although an empty one is an error. A cond_gov of 2 is
  // no index into the two governments.
  const impr_effect_entry &plain = b[3].effects[0];
  EXPECT_EQ(plain.type, 20);
  EXPECT_EQ(plain.range, EFR_NONE);
  EXPECT_EQ(plain.amount, 0);
  EXPECT_EQ(plain.cond_bldg, B_LAST);
  EXPECT_EQ(plain.cond_gov, 2);
  EXPECT_EQ(plain.cond_adv, A_NONE);
  EXPECT_EQ(plain.cond_eff, EFT_LAST);
  EXPECT_EQ(plain.aff_unit, 6);
  EXPECT_EQ(plain.aff_terr, T_VOID);
  EXPECT_EQ(plain.aff_spec, 65535);
  EXPECT_EQ(b[3].effects[1].type, EFT_LAST);

  // B4's first effect is dropped; the next takes its place.
  const impr_effect_entry &full = b[4].effects[0];
  EXPECT_EQ(full.type, 33);
  EXPECT_EQ(full.range, EFR_PLAYER);
  EXPECT_EQ(full.amount, -5);
  EXPECT_EQ(full.cond_bldg, 60);
  EXPECT_EQ(full.cond_gov, 1);
  EXPECT_EQ(full.cond_adv, 4);
  EXPECT_EQ(full.cond_eff, 57);
  EXPECT_EQ(full.aff_unit, 5);
  EXPECT_EQ(full.aff_terr, T_OCEAN);
  EXPECT_EQ(full.aff_spec, S_ROAD);
  const impr_effect_entry &words = b[4].effects[1];
  EXPECT_EQ(words.type, 1);
  EXPECT_EQ(words.aff_terr, T_NO_RESULT);
  EXPECT_EQ(words.aff_spec, 0);
  EXPECT_EQ(words.cond_adv, A_NONE);
  EXPECT_EQ(b[4].effects[2].type, EFT_LAST);
  EXPECT_EQ(b[5].effects[0].type, EFT_LAST);

  EXPECT_EQ(b[6].variant, 1);
  EXPECT_STREQ(b[6].helptext, "Six.");
  EXPECT_EQ(b[7].tech_req, A_LAST);
  EXPECT_EQ(b[7].bldg_req, 8);
  // "Never" and the removed Delta, used by B8, both end as A_NONE in obsolete_by, and without a
  // message. In tech_req and cond_adv the removed advance gives A_LAST.
  EXPECT_EQ(b[7].obsolete_by, A_NONE);
  EXPECT_EQ(b[7].equiv_range, EFR_NONE);
  EXPECT_EQ(b[8].bldg_req, B_LAST);
  EXPECT_EQ(b[8].equiv_range, EFR_PLAYER);
  EXPECT_EQ(b[8].obsolete_by, A_NONE);
  EXPECT_EQ(b[8].effects[0].cond_adv, A_LAST);
  EXPECT_EQ(game.cathedral_minus, A_LAST);
}

// The same files are loaded twice, with and without the space race. B32 needs the removed Delta,
// which is reported the first time only.
TEST_F(RulesetLoad, BuildingsSpaceshipPartsAreCheckedOnlyWithTheSpaceRace)
{
  ruleset_files files = ruleset_patched(ruleset_fixture(), "techs", "[advance_Beta]",
                                        removed_delta + "[advance_Beta]");
  files = ruleset_patched(files, "buildings", "name = \"B32\"\ntech_req = \"None\"",
                          "name = \"B32\"\ntech_req = \"Delta\"");
  EXPECT_EQ(load(files),
            lines{"1: improvement \"B32\": depends on removed tech \"Delta\" ({buildings})"});
  ruleset_tables_clear();
  // Done by hand because the switch has to be set after the tables are cleared. The log set up by
  // load() above is still in use, but its filter is not, so the "Loading rulesets" line appears in
  // the result.
  game.spacerace = 0;
  ruleset_fixture_install("nospace", files);
  captured.clear();
  rulesets_read_all();
  EXPECT_EQ(captured, lines{"1: Loading rulesets"});
  // Without the check the requirement stays as read: 2, the place of Delta, rather than A_LAST.
  EXPECT_EQ(impr_types[32].tech_req, 2);
}

// Two nations with many faults. None of them stops the load: each gets a default and the next
// entry is read.
TEST_F(RulesetLoad, NationsGoalsStylesAndNames)
{
  std::string goals = "tech_goals = \"Beta\", \"Omega\", \"Gamma\", \"Delta\", \"None\", "
                      "\"Alpha\", \"Alpha\", \"Alpha\", \"Alpha\", \"Alpha\", \"Gamma\", "
                      "\"Gamma\"";
  ruleset_files files = ruleset_patched(ruleset_fixture(), "nations", "tech_goals = \"Beta\"",
                                        goals);
  // The order of these patches matters. Each changes the first match, so removing Aster's city
  // style here lets the later patch of the same text reach the second nation.
  files = ruleset_patched(files, "nations", "city_style = \"Wood\"\n", "");
  files = ruleset_patched(files, "nations", "leader_sex = \"Female\"", "leader_sex = \"Male\"");
  // The second nation: a name equal to the first one's plural is allowed.
  files = ruleset_patched(files, "nations", "name = \"Barbarian\"", "name = \"Asters\"");
  files = ruleset_patched(files, "nations", "city_style = \"Wood\"", "city_style = \"Brick\"");
  // The line break in the search text matters: Aster's longer list also begins with "Beta" but has
  // a comma there, so the second nation's line is the one removed.
  files = ruleset_patched(files, "nations", "tech_goals = \"Beta\"\n", "");
  files = ruleset_patched(files, "nations", "wonder = \"B40\"\ngovernment = \"Tribe\"\n"
                          "cities = \"Barbarian Town\"",
                          "wonder = \"B20\"\ngovernment = \"Empire\"\nattack = 7\n");
  files = ruleset_patched(files, "nations", "[misc]\ncities = \"Anywhere\", \"Elsewhere\"\n", "");
  files = ruleset_patched(files, "techs", "[advance_Beta]", removed_delta + "[advance_Beta]");
  // Delta is counted among the advances although it is removed. A missing city style is shown as
  // "-" and handled like an unknown name.
  EXPECT_EQ(load(files, LOG_VERBOSE), (lines{
    "2: 4 advances (including possibly unused)",
    "2: 3 unit types (including possibly unused)",
    "2: There are 1 nations defined",
    "1: Nation 0 city style - not known, using default",
    "2: Only 10 techs can used from 12 defined for nation Asters",
    "2: Didn't match goal tech 1 \"Omega\" for Aster",
    "2: Goal tech 3 \"Delta\" for Aster doesn't exist",
    "1: Nation 1 city style Brick not known, using default",
    "2: No valid goal techs for Asters",
    "2: Goal wonder \"B20\" for Asters not a wonder",
    "2: Didn't match goal government name \"Empire\" for Asters",
  }));
  const nation &aster = nations[0];
  EXPECT_EQ(aster.leader_sex[0], 1);
  EXPECT_EQ(aster.city_style, 0);
  // Ten of the twelve goals are used. Beta is 3, Gamma 4 and Alpha 1. The unknown Omega and the
  // removed Delta leave 0 in their own places, and later goals do not move up.
  const int slots[10] = {3, 0, 4, 0, 0, 1, 1, 1, 1, 1};
  for (int j = 0; j < 10; j++) {
    EXPECT_EQ(aster.tech_goals[j], slots[j]) << j;
  }
  const nation &second = nations[1];
  EXPECT_EQ(second.city_style, 0);
  EXPECT_EQ(second.tech_goals[0], 0);
  EXPECT_EQ(second.wonder, B_LAST);
  // An unknown goal government falls back to anarchy, while a goal that is not a wonder becomes
  // B_LAST.
  EXPECT_EQ(second.government, game.anarchy_government);
  EXPECT_EQ(second.attack, 7);
  EXPECT_EQ(second.cities[0], nullptr);
  EXPECT_EQ(misc_city_names[0], nullptr);
}

TEST_F(RulesetLoad, NationsGoalWondersThatDoNotExistAndTheLargestTable)
{
  // "Never" as the required advance makes B41 a building that does not exist. Its name is still
  // found, so its message differs from that for the unknown Colossus.
  ruleset_files files = ruleset_patched(ruleset_fixture(), "buildings",
                                        "name = \"B41\"\ntech_req = \"None\"",
                                        "name = \"B41\"\ntech_req = \"Never\"");
  files = ruleset_patched(files, "nations", "wonder = \"B40\"", "wonder = \"B41\"");
  // Same search text as the line above: Aster's entry no longer matches, so this one reaches
  // Barbarian.
  files = ruleset_patched(files, "nations", "wonder = \"B40\"", "wonder = \"Colossus\"");
  EXPECT_EQ(load(files, LOG_VERBOSE), (lines{
    "2: 3 advances (including possibly unused)",
    "2: 3 unit types (including possibly unused)",
    "2: There are 1 nations defined",
    "2: Goal wonder \"B41\" for Aster doesn't exist",
    "2: Didn't match goal wonder \"Colossus\" for Barbarian",
  }));
  EXPECT_EQ(nations[0].wonder, B_LAST);

  std::string many;
  for (int i = 0; i < 63; i++) {
    many += fixture_nation(i, "N" + std::to_string(i), "L" + std::to_string(i));
  }
  files = ruleset_fixture();
  // Replaces the whole file, which leaves out the [misc] section as well; that is accepted without
  // a message. Of the 63 nations, 62 count as playable.
  files["nations"] = "[datafile]\noptions = \"+1.9\"\n" + many;
  EXPECT_EQ(load(files), lines{});
  EXPECT_EQ(game.nations_playable, 62);
  EXPECT_STREQ(nations[62].leader[0], "L62");
}

// The limit is optional. Without the entry it is 9, as the baseline test shows.
TEST_F(RulesetLoad, CitiesJoinLimit)
{
  EXPECT_EQ(load_patched("cities", "[citystyle_wood]",
                         "[parameters]\nadd_to_size_limit = 4\n\n[citystyle_wood]"),
            lines{});
  EXPECT_EQ(game.add_to_size_limit, 4);
}

// Each row is a load of its own: the text to change, the number of messages, and the three values
// expected afterwards. The fields that a row does not touch must keep the fixture's 2, 1 and 2.
TEST_F(RulesetLoad, GameWordsAndDistances)
{
  const struct {
    const char *old_text;
    const char *new_text;
    int lines_expected;
    int dist;
    int overflight;
    int contamination;
  } cases[] = {
    {"min_dist_bw_cities = 2", "min_dist_bw_cities = 0", 1, 2, 1, 2},
    {"min_dist_bw_cities = 2", "min_dist_bw_cities = -3", 1, 2, 1, 2},
    {"min_dist_bw_cities = 2", "min_dist_bw_cities = 1", 0, 1, 1, 2},
    {"hut_overflight = \"Nothing\"", "hut_overflight = \"frighten\"", 0, 2, 2, 2},
    {"hut_overflight = \"Nothing\"", "hut_overflight = \"NOTHING\"", 0, 2, 1, 2},
    {"hut_overflight = \"Nothing\"", "hut_overflight = \"Scare\"", 1, 2, 2, 2},
    {"nuke_contamination = \"Fallout\"", "nuke_contamination = \"FALLOUT\"", 0, 2, 1, 2},
    {"nuke_contamination = \"Fallout\"", "nuke_contamination = \"pollution\"", 0, 2, 1, 1},
    {"nuke_contamination = \"Fallout\"", "nuke_contamination = \"Smoke\"", 1, 2, 1, 1},
  };
  for (const auto &c : cases) {
    lines log = load_patched("game", c.old_text, c.new_text);
    EXPECT_EQ(static_cast<int>(log.size()), c.lines_expected) << c.new_text;
    EXPECT_EQ(game.min_dist_bw_cities, c.dist) << c.new_text;
    EXPECT_EQ(game.hut_overflight, c.overflight) << c.new_text;
    EXPECT_EQ(game.nuke_contamination, c.contamination) << c.new_text;
  }
  // The table counts the messages; these loads check their wording.
  EXPECT_EQ(load_patched("game", "min_dist_bw_cities = 2", "min_dist_bw_cities = -3"),
            lines{"1: Bad value -3 for min_dist_bw_cities. Using 2."});
  EXPECT_EQ(load_patched("game", "hut_overflight = \"Nothing\"", "hut_overflight = \"Scare\""),
            lines{"1: Bad value Scare for hut_overflight. Using \"Frighten\"."});
  EXPECT_EQ(load_patched("game", "nuke_contamination = \"Fallout\"",
                         "nuke_contamination = \"Smoke\""),
            lines{"1: Bad value Smoke for nuke_contamination. Using \"Pollution\"."});
}

// Accepted without a message: options with no plus sign, options with further words, and a
// [datafile] section without a description. An entry that no loader asks for is reported after the
// load, under the name of its file.
TEST_F(RulesetLoad, OptionsWordsWithoutAPlusAndUnreadEntries)
{
  ruleset_files files = ruleset_patched(ruleset_fixture(), "techs", "options = \"+1.9\"",
                                        "options = \"1.9\"");
  files = ruleset_patched(files, "buildings", "options = \"+1.10.1\"",
                          "options = \"+1.10.1, 1.9 extra\"");
  files = ruleset_patched(files, "game", "[qelstyle]", "[qelstyle]\nspare = 1");
  files = ruleset_patched(files, "nations", "[datafile]\ndescription = \"fixture\"\n",
                          "[datafile]\n");
  EXPECT_EQ(load(files), (lines{
    "1: Unused entries in file {game}:",
    "1:   unused entry: qelstyle.spare",
  }));
}

// Runs the loader in a process of its own, with its own data path, and reads the order from the
// file messages. Techs follow right after the game file because the later kinds refer to them.
// Nations come last, since they name advances, governments, city styles and wonders.
TEST_F(RulesetLoad, LoadOrderAndTheFirstFileForm)
{
  ruleset_fixture_install("order", ruleset_fixture());
  // The first form wins over the folder even in a later data path folder.
  std::string later = temp_dir_make();
  // The first form joins set and kind in one file name, order_techs.ruleset, where the other has a
  // folder for the set. Both exist here for techs.
  file_write_all(later + "/order_techs.ruleset", ruleset_fixture()["techs"]);
  process_result r = process_run({RULESET_PROBE_PATH, "2", "all=order"}, "", 20.0,
                                 {"MAROVAN_PATH=" + ruleset_fixture_root() + ":" + later});
  std::string order;
  for (size_t pos = 0; (pos = r.err.find("Reading file \"", pos)) != std::string::npos;) {
    // 14 is the length of the text searched for, with its opening quote, so pos now stands at the
    // start of the path, which runs to the next quote.
    pos += 14;
    order += r.err.substr(pos, r.err.find('"', pos) - pos) + "\n";
  }
  std::string dir = ruleset_fixture_root() + "/order/";
  EXPECT_EQ(order, dir + "game.ruleset\n" + later + "/order_techs.ruleset\n" + dir
                       + "cities.ruleset\n" + dir + "governments.ruleset\n" + dir
                       + "units.ruleset\n" + dir + "terrain.ruleset\n" + dir
                       + "buildings.ruleset\n" + dir + "nations.ruleset\n");
  EXPECT_EQ(r.out, "loaded\n");
  EXPECT_EQ(r.exit_status, 0);
  std::filesystem::remove_all(later);
}
