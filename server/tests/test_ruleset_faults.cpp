// Faults that stop a load: each case damages the fixture set in one place,
// runs the loaders in a child and expects exit status 1 right after the
// exact fatal lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ruleset_fixture.h"

namespace {

// One change to one file of the fixture set. kind is the file's key in ruleset_files, which is
// also its name without ".ruleset".
struct edit {
  std::string kind;
  std::string old_text;  // "*": the whole file
  std::string new_text;
};

// One damaged set and the log it must give. edits needs at least one element, because expect_fault
// reads edits[0] to build the path. When a case changes two files, the file that the message names
// has to come first.
struct fault_case {
  // Applied in order, each to the result of the one before, so several edits can damage the same
  // file.
  std::vector<edit> edits;
  std::string tail;  // the last lines of the log; {path} is the first edit's file
};

// Numbers the sets f1, f2 and so on across all tests of the process, so that no case finds the
// files of an earlier one in its directory.
int set_counter = 0;

// Puts to in place of each from, left to right. from must not be empty: find would then match at
// every position and the loop would not end.
std::string replace_all(std::string text, const std::string &from, const std::string &to)
{
  // The search goes on behind the inserted text, so a replacement that itself contains from is not
  // expanded again.
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos;
       pos += to.size()) {
    text.replace(pos, from.size(), to);
  }
  return text;
}

// Builds the damaged set in memory, installs it under a fresh name, runs the loaders on it and
// compares the end of the log. It uses EXPECT checks only, so one failing case does not keep the
// later ones of a table from running.
void expect_fault(const fault_case &c)
{
  ruleset_files files = ruleset_fixture();
  for (const edit &e : c.edits) {
    if (e.old_text == "*") {
      files[e.kind] = e.new_text;
    } else {
      // Patching files itself, not a fresh fixture, is what keeps the earlier edits of the case.
      files = ruleset_patched(files, e.kind, e.old_text, e.new_text);
    }
  }
  std::string set = "f" + std::to_string(++set_counter);
  ruleset_fixture_install(set, files);
  process_result r = ruleset_probe_run({"all=" + set});
  // Has to be spelled exactly as the loader prints it, since it becomes part of the expected text.
  // For set f3 and a first edit of "techs" it is the fixture root followed by "/f3/techs.ruleset".
  std::string path = ruleset_fixture_root() + "/" + set + "/" + c.edits[0].kind + ".ruleset";
  std::string tail = replace_all(c.tail, "{path}", path);
  tail = replace_all(tail, "{root}", ruleset_fixture_root());
  EXPECT_EQ(r.exit_status, 1) << tail;
  EXPECT_EQ(r.out, "") << tail;
  // The size is tested first: with a log shorter than tail the unsigned subtraction would wrap
  // round, and compare would throw for a start beyond the end. Only the end is compared, so lines
  // logged before the fault do not matter.
  bool ends = r.err.size() >= tail.size()
              && r.err.compare(r.err.size() - tail.size(), tail.size(), tail) == 0;
  EXPECT_TRUE(ends) << "expected the log to end with:\n" << tail << "got:\n" << r.err;
}

void expect_faults(const std::vector<fault_case> &cases)
{
  for (const fault_case &c : cases) {
    expect_fault(c);
  }
}

// The header section of a ruleset file. Used alone as a whole file it gets past the options check
// with nothing behind it, which is how the cases reach the messages for empty tables.
std::string datafile(const char *options)
{
  return std::string("[datafile]\noptions = \"") + options + "\"\n\n";
}

// A whole techs file of count advances, A0, A1 and so on. None of them requires another, so their
// number is the only thing wrong with the file.
std::string advances(int count)
{
  std::string text = datafile("+1.9");
  for (int i = 0; i < count; i++) {
    text += fixture_advance("A" + std::to_string(i), "None", "None");
  }
  return text;
}

// The fixture's units file with `count` more land units.
std::string more_units(int count)
{
  // There is no datafile header here: the text is spliced in before a section of the fixture's
  // file, which already has one.
  std::string text;
  for (int i = 0; i < count; i++) {
    text += fixture_unit("U" + std::to_string(i), "Land", "None", "\"\"", "\"\"");
  }
  return text;
}

// Sections only, to be put before an existing one. The names G0, G1 and so on differ from each
// other and from the fixture's Anarchy and Tribe.
std::string more_governments(int count)
{
  std::string text;
  for (int i = 0; i < count; i++) {
    text += fixture_government("G" + std::to_string(i), "None");
  }
  return text;
}

// A whole nations file. Each nation gets its own number, name and leader, so the checks for
// duplicates cannot hide the one on the count.
std::string nations(int count)
{
  std::string text = datafile("+1.9");
  for (int i = 0; i < count; i++) {
    text += fixture_nation(i, "N" + std::to_string(i), "L" + std::to_string(i));
  }
  return text;
}

// An ai_tech_hints table of count equal rows, made to replace the line [government_Anarchy]. The
// table thereby ends up at the end of the section before that line.
std::string hints(int count, const std::string &tech)
{
  std::string text =
      "ai_tech_hints = { \"tech\", \"turns_factor\", \"const_factor\", \"get_first\", "
      "\"done\"\n";
  for (int i = 0; i < count; i++) {
    text += "\"" + tech + "\", 1, 2, 0, 0\n";
  }
  // The replaced section line is put back after the table, or the entries of Anarchy would fall
  // into the section above. No newline follows, because the one behind the replaced text is still
  // in the file.
  return text + "}\n[government_Anarchy]";
}

// An advance with "Never" for both requirements counts as removed: it can be named, but whatever
// refers to it must be refused. The cases add it to the techs file themselves.
const std::string removed_delta = fixture_advance("Delta", "Never", "Never");
// Ends inside the open quote. A case appends the entry's name and the rest, as in
// "datafile.options' entry\n", and expect_fault fills in {path} later. Being a std::string, it
// also lets the cases join literals with +.
const std::string fatal_path_missing = "0: sectionfile {path} doesn't contain a '";

}  // namespace

// The log must name both places searched, the flat name with an underscore and the file in the
// set's directory, and then the data path itself.
TEST(RulesetFaults, MissingFileGivesTheDataPathLines)
{
  ruleset_files files = ruleset_fixture();
  files.erase("units");
  ruleset_fixture_install("nounits", files);
  process_result r = ruleset_probe_run({"all=nounits"});
  EXPECT_EQ(r.exit_status, 1);
  std::string tail =
      "0: Could not find readable ruleset file \"nounits_units.ruleset\"\n"
      "0: or \"nounits/units.ruleset\" in data path.\n"
      "0: The data path may be set via the environment variable MAROVAN_PATH.\n"
      "0: Current data path is: \"" + ruleset_fixture_root() + "\"\n";
  // An ASSERT, because substr below would throw if the log were shorter than the expected tail.
  ASSERT_GE(r.err.size(), tail.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail);
}

TEST(RulesetFaults, SetNamesStayInsideTheDataPath)
{
  // A set one level up from the root would be found without the check.
  ruleset_fixture_install("inner/up", ruleset_fixture());
  // A good set for the other kinds of file, so that the name given for techs is the only thing
  // that can stop the load.
  ruleset_fixture_install("plain", ruleset_fixture());
  for (const char *name : {"..", "inner/up", "/etc", ""}) {
    process_result r = ruleset_probe_run({"all=plain", std::string("techs=") + name});
    // The whole log is compared here, not just its end: the name must be refused straight after
    // the first line, before any other message.
    EXPECT_EQ(r.exit_status, 1) << name;
    EXPECT_EQ(r.err, "1: Loading rulesets\n0: Bad ruleset set name \"" + std::string(name)
                         + "\" for techs: only a plain name without \"/\" or \"..\" "
                           "is searched in the data path.\n")
        << name;
  }
}

// The options are compared both ways. A file fails if it lacks an option the loader requires, as
// with +1.9 where +1.11.1 is needed, and also if it claims one the loader does not know, as with
// +regions. The last two cases have no options entry and one that is a number.
TEST(RulesetFaults, OptionsAndRequiredEntries)
{
  const std::string incompatible = "0: Ruleset datafile appears incompatible:\n";
  const std::string claims =
      "0: Ruleset datafile claims required option(s) which we don't support:\n";
  // In each row the outer braces are the fault_case, the next the list of edits and the innermost
  // one edit; the expected tail follows the list.
  expect_faults({
    {{{"game", "options = \"+1.11.1\"", "options = \"+1.9\""}},
     incompatible + "0: file: \"{path}\"\n0: file options: +1.9\n"
                    "0: supported options: +1.11.1\n"},
    {{{"buildings", "options = \"+1.10.1\"", "options = \"+1.9\""}},
     incompatible + "0: file: \"{path}\"\n0: file options: +1.9\n"
                    "0: supported options: +1.10.1\n"},
    {{{"nations", "options = \"+1.9\"", "options = \"+1.9 +regions\""}},
     claims + "0: file: \"{path}\"\n0: file options: +1.9 +regions\n"
              "0: supported options: +1.9\n"},
    {{{"terrain", "options = \"+1.9\"\n", ""}},
     fatal_path_missing + "datafile.options' entry\n"},
    {{{"techs", "options = \"+1.9\"", "options = 19"}},
     "0: sectionfile {path} entry 'datafile.options' doesn't contain a string\n"},
  });
}

// An entry must be there and also have the right type. A quoted "2" is not taken as an integer,
// nor a bare 1 as a string.
TEST(RulesetFaults, Game)
{
  expect_faults({
    {{{"game", "pillage_select = 1\n", ""}},
     fatal_path_missing + "qelstyle.pillage_select' entry\n"},
    {{{"game", "min_dist_bw_cities = 2", "min_dist_bw_cities = \"2\""}},
     "0: sectionfile {path} entry 'qelstyle.min_dist_bw_cities' doesn't contain an "
     "integer\n"},
    {{{"game", "hut_overflight = \"Nothing\"", "hut_overflight = 1"}},
     "0: sectionfile {path} entry 'qelstyle.hut_overflight' doesn't contain a string\n"},
  });
}

// 200 advances are one more than the limit. req1 and req2 each have a case for a removed tech,
// since each has its own message. In those cases Delta stands after Gamma, which names it, so
// requirements may point forward in the file. The loops cover a ring of three and an advance that
// requires itself.
TEST(RulesetFaults, Techs)
{
  expect_faults({
    {{{"techs", "*", datafile("+1.9")}}, "0: No Advances?! ({path})\n"},
    {{{"techs", "*", advances(200)}}, "0: Too many advances (200, max 199) ({path})\n"},
    {{{"techs", "req1 = \"Alpha\"\n", ""}},
     fatal_path_missing + "advance_Beta.req1' entry\n"},
    {{{"techs", "req1 = \"Beta\"\nreq2 = \"Alpha\"",
       "req1 = \"Delta\"\nreq2 = \"Alpha\"\n" + removed_delta}},
     "0: tech \"Gamma\": req1 leads to removed tech \"Delta\" ({path})\n"},
    {{{"techs", "req1 = \"Beta\"\nreq2 = \"Alpha\"",
       "req1 = \"Beta\"\nreq2 = \"Delta\"\n" + removed_delta}},
     "0: tech \"Gamma\": req2 leads to removed tech \"Delta\" ({path})\n"},
    // Alpha needs Gamma, which needs Beta, which needs Alpha.
    {{{"techs", "name = \"Alpha\"\nreq1 = \"None\"", "name = \"Alpha\"\nreq1 = \"Gamma\""}},
     "0: tech \"Alpha\": its requirements lead back to itself ({path})\n"},
    {{{"techs", "name = \"Beta\"\nreq1 = \"Alpha\"", "name = \"Beta\"\nreq1 = \"Beta\""}},
     "0: tech \"Beta\": its requirements lead back to itself ({path})\n"},
  });
}

// A tech or a replacement style that is named has to exist, and at least one style must be
// defined. The message for the replacement gives no path.
TEST(RulesetFaults, Cities)
{
  expect_faults({
    {{{"cities", "tech = \"None\"", "tech = \"Omega\""}},
     "0: for Wood tech couldn't match tech \"Omega\" ({path})\n"},
    // Required: "Never" is a name like any other.
    {{{"cities", "tech = \"None\"", "tech = \"Never\""}},
     "0: for Wood tech couldn't match tech \"Never\" ({path})\n"},
    {{{"cities", "replaced_by = \"Stone\"", "replaced_by = \"Marble\""}},
     "0: Style Wood replacement Marble not found\n"},
    {{{"cities", "*", datafile("+1.9")}}, "0: No city styles?! ({path})\n"},
  });
}

// Sections count as governments by the prefix of their name, so renaming both of the fixture's
// leaves none, and adding 126 to those two gives 128, one over the limit. Lists are checked entry
// by entry: "is_nice" passes and only "Is_Mean" is reported. In the case with Delta the
// governments edit comes first, because {path} must be that file and not the techs file.
TEST(RulesetFaults, Governments)
{
  const std::string anarchy = "[government_Anarchy]";
  expect_faults({
    {{{"governments", anarchy, "[anarchy]"}, {"governments", "[government_Tribe]", "[tribe]"}},
     "0: No governments!? ({path})\n"},
    {{{"governments", anarchy, more_governments(126) + anarchy}},
     "0: Too many governments! (128, max 127; {path})\n"},
    {{{"governments", "default = \"tribe\"", "default = \"Monarchy\""}},
     "0: for governments.default couldn't match government \"Monarchy\" ({path})\n"},
    {{{"governments", "ai_goal = \"TRIBE\"\n", ""}},
     fatal_path_missing + "governments.ai_goal' entry\n"},
    {{{"governments", "unit_free_shield = \"City_Size\"", "unit_free_shield = \"Size\""}},
     "0: Bad unit_free_shield \"Size\" for government_Anarchy ({path})\n"},
    {{{"governments", "flags = \"-\"", "flags = \"Has_Senate\", \"\""}},
     "0: government Anarchy has unknown flag \n"},
    {{{"governments", "hints = \"-\"", "hints = \"is_nice\", \"Is_Mean\""}},
     "0: government Anarchy has unknown hint Is_Mean\n"},
    {{{"governments", "subgoal = \"-\"", "subgoal = \"Empire\""}},
     "0: Bad subgoal government \"Empire\" for gov \"Anarchy\" ({path})\n"},
    {{{"governments", anarchy, hints(11, "Alpha")}}, "0: Too many ai tech_hints in {path}\n"},
    {{{"governments", anarchy, hints(1, "Omega")}},
     "0: Could not match tech Omega for gov ai_tech_hint 0 ({path})\n"},
    {{{"governments", anarchy, hints(1, "Delta")}, {"techs", "[advance_Beta]", removed_delta + "[advance_Beta]"}},
     "0: For gov ai_tech_hint 0, tech \"Delta\" is removed ({path})\n"},
    {{{"governments", "production_trade_bonus = 0, 1", "production_trade_bonus = 0"}},
     fatal_path_missing + "government_Anarchy.production_trade_bonus,1' entry\n"},
    {{{"governments", "corruption_modifier = 100", "corruption_modifier = 0"}},
     "0: Bad value 0 for government_Anarchy.corruption_modifier: it must not be 0 "
     "({path})\n"},
  });
}

// The fixture has three types, so 198 more make 201, one over the limit. The Paratroopers flag
// makes paratroopers_range a required entry. Roles are cut out together with the comma before or
// after them, so that the rest of the list still parses. Patches meant for the Warriors run on to
// the graphic line, which holds their name. The numbers in the partisan_req messages count from 0,
// so Omega in second place is (1).
TEST(RulesetFaults, UnitsTableAndRequiredTypes)
{
  const std::string explorer = "\"Explorer\", ";
  expect_faults({
    {{{"units", "[unit_Settlers]", "[settlers]"}, {"units", "[unit_Warriors]", "[warriors]"},
      {"units", "[unit_Boat]", "[boat]"}},
     "0: No units?! ({path})\n"},
    {{{"units", "[unit_Boat]", more_units(198) + "[unit_Boat]"}},
     "0: Too many units (201, max 200) ({path})\n"},
    {{{"units", "move_type = \"Land\"", "move_type = \"Walk\""}},
     "0: for unit_type \"Settlers\": bad move_type Walk ({path})\n"},
    {{{"units", "\"Settlers\", \"Cities\"", "\"Cities\""}},
     "1: for unit_type \"Settlers\": \"Cities\" flag without \"Settlers\" flag ({path})\n"},
    {{{"units", "\"Settlers\", \"Cities\"", "\"Paratroopers\", \"Settlers\", \"Cities\""}},
     fatal_path_missing + "unit_Settlers.paratroopers_range' entry\n"},
    {{{"units", "\"Settlers\", \"Cities\"", "\"Settlers\""}},
     "0: No flag=cities units? ({path})\n"},
    {{{"units", explorer, ""}}, "0: No role=explorer units? ({path})\n"},
    // A type that never exists fills no role.
    {{{"units", "tech_req = \"None\"\nobsolete_by = \"None\"\nmove_type = \"Land\"\n"
                "graphic = \"u.Warriors\"",
       "tech_req = \"Never\"\nobsolete_by = \"None\"\nmove_type = \"Land\"\n"
       "graphic = \"u.Warriors\""}},
     "0: No role=explorer units? ({path})\n"},
    {{{"units", "\"Ferryboat\", ", ""}}, "0: No role=ferryboat units? ({path})\n"},
    {{{"units", "\"Hut\", ", ""}}, "0: No role=hut units? ({path})\n"},
    {{{"units", "\"FirstBuild\", ", ""}}, "0: No role=firstbuild units? ({path})\n"},
    {{{"units", "\"Barbarian\", ", ""}}, "0: No role=barbarian units? ({path})\n"},
    {{{"units", "\"BarbarianLeader\", ", ""}},
     "0: No role=barbarian leader units? ({path})\n"},
    {{{"units", "\"BarbarianBuild\", ", ""}}, "0: No role=barbarian build units? ({path})\n"},
    {{{"units", ", \"BarbarianBoat\"", ""}}, "0: No role=barbarian ship units? ({path})\n"},
    {{{"units", ", \"BarbarianSea\"", ""}},
     "0: No role=sea raider barbarian units? ({path})\n"},
    // The first FirstBuild type counts, even with a later one that needs none.
    {{{"units", "tech_req = \"None\"\nobsolete_by = \"None\"\nmove_type = \"Land\"\n"
                "graphic = \"u.Warriors\"",
       "tech_req = \"Alpha\"\nobsolete_by = \"None\"\nmove_type = \"Land\"\n"
       "graphic = \"u.Warriors\""},
      {"units", "[unit_Boat]",
       fixture_unit("Scout", "Land", "None", "\"\"", "\"FirstBuild\"") + "[unit_Boat]"}},
     "0: First role=firstbuild unit (Warriors) should have req None ({path})\n"},
    {{{"units", "move_type = \"Sea\"", "move_type = \"Heli\""}},
     "0: Barbarian boat (Boat) needs to be a sea unit ({path})\n"},
    {{{"units", "partisan_req = \"\"\n", ""}},
     "0: Missing string vector u_specials.partisan_req ({path})\n"},
    {{{"units", "partisan_req = \"\"",
       "partisan_req = \"Alpha\", \"Beta\", \"Gamma\", \"Alpha\", \"Beta\", \"Gamma\", "
       "\"Alpha\", \"Beta\", \"Gamma\", \"Alpha\", \"Beta\""}},
     "0: String vector u_specials.partisan_req too long (11, max 10) ({path})\n"},
    {{{"units", "partisan_req = \"\"", "partisan_req = \"Alpha\", \"Omega\""}},
     "0: For u_specials partisan_req (1) couldn't match tech \"Omega\" ({path})\n"},
    {{{"units", "partisan_req = \"\"", "partisan_req = \"Delta\""},
      {"techs", "[advance_Beta]", removed_delta + "[advance_Beta]"}},
     "0: For u_specials partisan_req (0) tech \"Delta\" is removed ({path})\n"},
  });
}

// Most cases lie just outside the allowed range. The limit for hitpoints grows with
// firepower_factor: it is 255 without the section and 511 with a factor of 2. In whole numbers 511
// / 2 is 255 and still fits, while 512 / 2 is 256 and does not.
TEST(RulesetFaults, UnitValuesThatDivideOrOverflowTheirPackets)
{
  // Fills in the kind, as all edits of this test go to the units file.
  auto set = [](const std::string &line, const std::string &to) {
    return edit{"units", line, to};
  };
  expect_faults({
    {{{"units", "[u_specials]", "[units_adjust]\nfirepower_factor = 0\n\n[u_specials]"}},
     "0: Bad value 0 for units_adjust.firepower_factor: it must be at least 1 ({path})\n"},
    {{set("hitpoints = 10", "hitpoints = 0")},
     "0: Bad value 0 for unit_Settlers.hitpoints: it must be 1 to 255 ({path})\n"},
    {{set("hitpoints = 10", "hitpoints = 256")},
     "0: Bad value 256 for unit_Settlers.hitpoints: it must be 1 to 255 ({path})\n"},
    {{set("[u_specials]", "[units_adjust]\nfirepower_factor = 2\n\n[u_specials]"),
      set("hitpoints = 10", "hitpoints = 512")},
     "0: Bad value 512 for unit_Settlers.hitpoints: it must be 1 to 511 ({path})\n"},
    {{set("build_cost = 10", "build_cost = 0")},
     "0: Bad value 0 for unit_Settlers.build_cost: it must be at least 1 ({path})\n"},
    {{set("fuel = 0", "fuel = 101")},
     "0: Bad value 101 for unit_Settlers.fuel: it must be 0 to 100 ({path})\n"},
    {{set("move_rate = 1", "move_rate = 86")},
     "0: Bad value 86 for unit_Settlers.move_rate: it must be 0 to 85 ({path})\n"},
    {{set("attack = 1", "attack = 256")},
     "0: Bad value 256 for unit_Settlers.attack: it must be 0 to 255 ({path})\n"},
    {{set("defense = 2", "defense = -1")},
     "0: Bad value -1 for unit_Settlers.defense: it must be 0 to 255 ({path})\n"},
    {{set("vision_range = 1", "vision_range = 300")},
     "0: Bad value 300 for unit_Settlers.vision_range: it must be 0 to 255 ({path})\n"},
    {{set("attack = 1", "attack = \"1\"")},
     "0: sectionfile {path} entry 'unit_Settlers.attack' doesn't contain an integer\n"},
  });
}

// The number of terrains must be exactly 12, so one fewer and one more both fail. The added
// section is empty, yet the message is about the number: the count is checked before the entries
// are read.
TEST(RulesetFaults, Terrain)
{
  expect_faults({
    {{{"terrain", "[terrain_Tundra]", "[tundra]"}}, "0: Bad number of terrains 11 ({path})\n"},
    {{{"terrain", "[terrain_Tundra]", "[terrain_Extra]\n[terrain_Tundra]"}},
     "0: Bad number of terrains 13 ({path})\n"},
    {{{"terrain", "transform_time = 0\n", ""}},
     fatal_path_missing + "terrain_Arctic.transform_time' entry\n"},
    {{{"terrain", "food = 1", "food = \"1\""}},
     "0: sectionfile {path} entry 'terrain_Arctic.food' doesn't contain an integer\n"},
  });
}

// Exactly 68 buildings are needed, b0 to b67. As with the terrains, the extra section can be empty
// because the count is checked first. An effect's type is optional, unlike equiv_range, but must
// be a string when it is given.
TEST(RulesetFaults, Buildings)
{
  expect_faults({
    {{{"buildings", "[building_b67]", "[b67]"}}, "0: Bad number of buildings 67 ({path})\n"},
    {{{"buildings", "[b_special]", "[building_extra]\n[b_special]"}},
     "0: Bad number of buildings 69 ({path})\n"},
    {{{"buildings", "equiv_range = \"City\"\n", ""}},
     fatal_path_missing + "building_b0.equiv_range' entry\n"},
    {{{"buildings", "build_cost = 10\n", "build_cost = 0\n"}},
     "0: Bad value 0 for building_b0.build_cost: it must be at least 1 ({path})\n"},
    {{{"buildings", "upkeep = 1\n", "upkeep = 1\neffect0.type = 3\n"}},
     "0: sectionfile {path} contains a 'building_b0.effect0.type', but integer not "
     "string\n"},
    {{{"buildings", "sewer_size = 12\n", ""}},
     fatal_path_missing + "b_special.sewer_size' entry\n"},
  });
}

TEST(RulesetFaults, Nations)
{
  // Shared by three cases, with no nation, one and 64. The message gives no path.
  const std::string between = "0: There must be between 1 and 63 nations\n";
  // Ends up with 17 leaders, one over the limit: this one and the 16 added by the loop. All
  // differ, so the check for duplicate leaders cannot be what stops the load.
  std::string sixteen = "\"Ada\"";
  for (int i = 0; i < 16; i++) {
    sixteen += ", \"Ada" + std::to_string(i) + "\"";
  }
  // A leader must be unique among all nations as well as within its own. The sexes must match in
  // case, so "male" is refused, and there must be one for each leader. A ruler title needs both
  // its forms: with only the female one given, the male one is reported as missing.
  expect_faults({
    {{{"nations", "*", nations(1)}}, between},
    {{{"nations", "*", datafile("+1.9")}}, between},
    {{{"nations", "*", nations(64)}}, between},
    {{{"nations", "name = \"Barbarian\"", "name = \"Aster\""}},
     "0: Nation Aster already defined in section nation0\n"},
    // Names and plurals are compared only with their own kind.
    {{{"nations", "name = \"Barbarian\"\nplural = \"Barbarians\"",
       "name = \"Asters\"\nplural = \"Asters\""}},
     "0: Nation Asters already defined in section nation0\n"},
    {{{"nations", "leader = \"Brak\"", "leader = \"Ada\""}},
     "0: Nation Barbarian leader Ada already defined\n"},
    {{{"nations", "leader = \"Brak\"\nleader_sex = \"Female\"",
       "leader = \"Brak\", \"Brak\"\nleader_sex = \"Female\", \"Male\""}},
     "0: Nation Barbarian leader Brak already defined\n"},
    {{{"nations", "leader = \"Ada\"", "leader = " + sixteen}},
     "0: Nation Aster: number of leaders must be 1-16\n"},
    {{{"nations", "leader_sex = \"Female\"", "leader_sex = \"male\""}},
     "0: Nation Aster leader sex must be Male or Female\n"},
    {{{"nations", "leader_sex = \"Female\"", "leader_sex = \"Female\", \"Male\""}},
     "0: Nation Aster: leader sex count not equal to number of leaders\n"},
    {{{"nations", "city_style = \"Wood\"", "city_style = \"Stone\""}},
     "0: Nation 0 city style Stone is not available from beginning\n"},
    {{{"nations", "advisors = 100, 100, 100, 100, 100, 100, 100",
       "advisors = 100, 100, 100, 100, 100, 100"}},
     "0: Nation 0 number of advisors must be 7 but is 6\n"},
    {{{"nations", "flag_alt = \"f.generic\"\n",
       "flag_alt = \"f.generic\"\nruler_titles0.government = \"Tribe\"\n"
       "ruler_titles0.female_title = \"Queen\"\n"}},
     fatal_path_missing + "nation0.ruler_titles0.male_title' entry\n"},
  });
}
