// The settings table and the set, show and explain commands, run in the
// test's own process on the console.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "game.h"
#include "loop_fixture.h"
#include "map.h"
#include "settings.h"
#include "stdinhand.h"

namespace {

using lines = std::vector<std::string>;

// The rows as the rules give them; the long help texts by length and
// digest, to catch a changed word without copying every text here.
struct expected_option {
  const char *name;
  int category;
  bool server_only;
  int min_value;
  int max_value;
  int default_value;
  const char *text_default; // null for an int setting
  // Counts the closing zero: with 16 for demography, the set test below gets fifteen letters
  // accepted and sixteen refused.
  size_t text_size;
  const char *short_help;
  // Characters without the closing zero. A setting with nothing more to say has 0, and its
  // long_help must still be an empty text and not null, since strlen and text_digest both read it.
  size_t long_length;
  // Result of text_digest. The value 0x811c9dc5 beside a length of 0 is the start value of the
  // hash, which is what a text without characters returns.
  uint32_t long_digest;
};

// Compared with server_options index by index, so a new setting needs its row at the same place
// here, not just somewhere in the array. When a long help text is edited on purpose, both its
// length and its digest have to be taken anew.
const expected_option expected_options[] = {
    {"xsize", 0, false, 40, 200, 80, nullptr, 0, "Map width in squares",
     0, 0x811c9dc5},
    {"ysize", 0, false, 25, 100, 50, nullptr, 0, "Map height in squares",
     0, 0x811c9dc5},
    {"generator", 1, false, 1, 4, 1, nullptr, 0, "Method used to generate map",
     498, 0xc13637a9},
    {"landmass", 1, false, 15, 85, 30, nullptr, 0, "Amount of land vs ocean",
     0, 0x811c9dc5},
    {"mountains", 1, false, 10, 100, 30, nullptr, 0, "Amount of hills/mountains",
     73, 0xfe86021f},
    {"rivers", 1, false, 0, 1000, 50, nullptr, 0, "Amount of river squares",
     0, 0x811c9dc5},
    {"grass", 1, false, 20, 100, 35, nullptr, 0, "Amount of grass squares",
     0, 0x811c9dc5},
    {"forests", 1, false, 0, 100, 20, nullptr, 0, "Amount of forest squares",
     0, 0x811c9dc5},
    {"swamps", 1, false, 0, 100, 5, nullptr, 0, "Amount of swamp squares",
     0, 0x811c9dc5},
    {"deserts", 1, false, 0, 100, 5, nullptr, 0, "Amount of desert squares",
     0, 0x811c9dc5},
    {"seed", 1, true, 0, 2147483647, 0, nullptr, 0, "Map generation random seed",
     133, 0x1a463705},
    {"randseed", 2, true, 0, 2147483647, 0, nullptr, 0, "General random seed",
     63, 0x71c9d2b0},
    {"specials", 2, false, 0, 1000, 250, nullptr, 0, "Amount of \"special\" resource squares",
     113, 0x4e209227},
    {"huts", 2, false, 0, 500, 50, nullptr, 0, "Amount of huts (minor tribe villages)",
     0, 0x811c9dc5},
    {"minplayers", 3, false, 1, 30, 1, nullptr, 0, "Minimum number of players",
     95, 0xe9f51155},
    {"maxplayers", 3, false, 1, 30, 30, nullptr, 0, "Maximum number of players",
     116, 0x2dcf21bf},
    {"aifill", 3, false, 0, 30, 0, nullptr, 0, "Number of players to fill to with AI's",
     165, 0xd709681d},
    {"settlers", 4, false, 1, 10, 2, nullptr, 0, "Number of initial settlers per player",
     0, 0x811c9dc5},
    {"explorer", 4, false, 0, 10, 1, nullptr, 0, "Number of initial explorers per player",
     0, 0x811c9dc5},
    {"dispersion", 4, false, 0, 10, 0, nullptr, 0, "Area where initial units are located",
     93, 0x9d6dfb74},
    {"gold", 4, false, 0, 5000, 50, nullptr, 0, "Starting gold per player",
     0, 0x811c9dc5},
    {"techlevel", 4, false, 0, 50, 3, nullptr, 0, "Number of initial advances per player",
     0, 0x811c9dc5},
    {"techs", 5, false, 0, 0, 0, "default", 32, "Data subdir containing techs.ruleset",
     211, 0xac7f1e0d},
    {"governments", 5, false, 0, 0, 0, "default", 32, "Data subdir containing governments.ruleset",
     212, 0xc0654b04},
    {"units", 5, false, 0, 0, 0, "default", 32, "Data subdir containing units.ruleset",
     198, 0xda0a3c9a},
    {"buildings", 5, false, 0, 0, 0, "default", 32, "Data subdir containing buildings.ruleset",
     230, 0x5b4995b3},
    {"terrain", 5, false, 0, 0, 0, "default", 32, "Data subdir containing terrain.ruleset",
     203, 0x24eb84dd},
    {"nations", 5, false, 0, 0, 0, "default", 32, "Data subdir containing nations.ruleset",
     197, 0xef311204},
    {"cities", 5, false, 0, 0, 0, "default", 32, "Data subdir containing cities.ruleset",
     191, 0xe9e694b6},
    {"game", 5, false, 0, 0, 0, "default", 32, "Data subdir containing game.ruleset",
     187, 0xd0d0c768},
    {"researchspeed", 5, false, 4, 100, 10, nullptr, 0, "Points required to gain a new advance",
     61, 0x0c012b88},
    {"techpenalty", 5, false, 0, 100, 100, nullptr, 0, "Percentage penalty when changing tech",
     198, 0x9a49f724},
    {"diplcost", 5, false, 0, 100, 0, nullptr, 0, "Penalty when getting tech from treaty",
     208, 0x4098aaf5},
    {"conquercost", 5, false, 0, 100, 0, nullptr, 0, "Penalty when getting tech from conquering",
     211, 0x5031409b},
    {"freecost", 5, false, 0, 100, 0, nullptr, 0, "Penalty when getting a free tech",
     292, 0x73eac502},
    {"foodbox", 5, false, 5, 30, 10, nullptr, 0, "Food required for a city to grow",
     0, 0x811c9dc5},
    {"aqueductloss", 5, false, 0, 100, 0, nullptr, 0, "Percentage food lost when need aqueduct",
     167, 0x948daa8c},
    {"unhappysize", 5, false, 1, 6, 4, nullptr, 0, "City size before people become unhappy",
     136, 0x5f58ed97},
    {"cityfactor", 5, false, 6, 100, 14, nullptr, 0, "Number of cities for higher unhappiness",
     241, 0x94d67af1},
    {"razechance", 5, false, 0, 100, 20, nullptr, 0, "Chance for conquered building destruction",
     96, 0xc27cd4a0},
    {"qelstyle", 5, false, 1, 2, 2, nullptr, 0, "Style of Qel rules",
     193, 0x6cfde2d4},
    {"occupychance", 5, false, 0, 100, 0, nullptr, 0, "Chance of moving into tile after attack",
     320, 0xdba3b0dc},
    {"killcitizen", 5, false, 0, 15, 1, nullptr, 0, "Reduce city population after attack",
     170, 0x05d723fc},
    {"barbarians", 6, false, 0, 4, 2, nullptr, 0, "Barbarian appearance frequency",
     159, 0xbda8ae46},
    {"onsetbarbs", 6, false, -4000, 5000, -2000, nullptr, 0, "Barbarian onset year",
     44, 0x638d13dc},
    {"fogofwar", 6, false, 0, 1, 1, nullptr, 0, "Whether to enable fog of war",
     196, 0x9cb26951},
    {"diplchance", 6, false, 1, 99, 80, nullptr, 0, "Chance in diplomat/spy contests",
     440, 0x4b50534b},
    {"spacerace", 6, false, 0, 1, 1, nullptr, 0, "Whether to allow space race",
     50, 0xa5f96cab},
    {"civilwarsize", 6, false, 6, 1000, 10, nullptr, 0, "Minimum number of cities for civil war",
     187, 0xdb509ef7},
    {"autotoggle", 7, false, 0, 1, 0, nullptr, 0, "Whether AI-status toggles with connection",
     102, 0xc4fe93f7},
    {"endyear", 7, false, -4000, 5000, 2000, nullptr, 0, "Year the game ends",
     0, 0x811c9dc5},
    {"timeout", 7, false, 0, 8639999, 0, nullptr, 0, "Maximum seconds per turn",
     130, 0xbafac767},
    {"turnblock", 7, false, 0, 1, 0, nullptr, 0, "Turn-blocking game play mode",
     125, 0x48fb17dd},
    {"fixedlength", 7, false, 0, 1, 0, nullptr, 0, "Fixed-length turns play mode",
     130, 0xf53c49ce},
    {"demography", 7, false, 0, 0, 0, "NASRLPEMOqrb", 16, "What is in the Demographics report",
     719, 0x45bad663},
    {"saveturns", 7, true, 0, 200, 10, nullptr, 0, "Turns per auto-save",
     90, 0xce8ef0c1},
    {"compress", 7, true, 0, 9, 6, nullptr, 0, "Savegame compression level",
     196, 0x69d9d635},
    {"scorelog", 7, true, 0, 1, 0, nullptr, 0, "Whether to log player statistics",
     159, 0x5b84048f},
    {"gamelog", 7, true, 0, 40, 20, nullptr, 0, "Detail level for logging game events",
     168, 0x18bb2585},
};

// 32-bit FNV-1a: each byte is mixed in by exclusive or, then the hash is multiplied by the prime,
// wrapping modulo 2^32. The order of the bytes matters, so swapped words change the result where a
// plain sum would not. For the text "a" the start value becomes 0x811c9da4 and then 0xe40c292c.
uint32_t text_digest(const char *text)
{
  uint32_t hash = 0x811c9dc5;
  for (; *text; text++) {
    // The cast keeps a byte above 127 positive; with a signed char it would be widened with ones
    // in the upper bits and give another digest on other platforms.
    hash = (hash ^ static_cast<unsigned char>(*text)) * 0x01000193;
  }
  return hash;
}

TEST(Settings, TheTableHoldsEveryRowInOrderWithItsBoundsAndHelp)
{
  // Stops the test when the row counts differ, since the loop below reads both arrays up to
  // SETTINGS_NUM and a short list would be read past its end.
  ASSERT_EQ(std::size(expected_options), static_cast<size_t>(SETTINGS_NUM));
  for (int i = 0; i < SETTINGS_NUM; i++) {
    const expected_option &want = expected_options[i];
    const server_option &op = server_options[i];
    SCOPED_TRACE(want.name);
    EXPECT_STREQ(op.name, want.name);
    EXPECT_EQ(op.category, want.category);
    EXPECT_EQ(op.server_only, want.server_only);
    EXPECT_STREQ(op.short_help, want.short_help);
    EXPECT_EQ(strlen(op.long_help), want.long_length);
    EXPECT_EQ(text_digest(op.long_help), want.long_digest);
    if (want.text_default) {
      EXPECT_EQ(op.value, nullptr);
      EXPECT_STREQ(op.text_default, want.text_default);
      EXPECT_EQ(op.text_size, want.text_size);
    } else {
      ASSERT_NE(op.value, nullptr);
      EXPECT_EQ(op.min_value, want.min_value);
      EXPECT_EQ(op.max_value, want.max_value);
      EXPECT_EQ(op.default_value, want.default_value);
    }
  }
}

// The game and map defaults are the values; the table's defaults are what
// players are shown: both must agree.
TEST(Settings, EveryValueStartsOnItsDefault)
{
  game_set_defaults();
  for (const server_option &op : server_options) {
    SCOPED_TRACE(op.name);
    if (op.value) {
      EXPECT_EQ(*op.value, op.default_value);
    } else {
      EXPECT_STREQ(op.text_value, op.text_default);
    }
  }
}

// Runs commands against the real game and map, which the whole test process shares. The defaults
// are restored on both sides of a test, so it neither starts from settings another test left nor
// hands its own on. Replies come from run and stored settings from value_of, which tells a wrong
// reply from a wrong effect.
class ConsoleSettings : public testing::Test {
protected:
  void SetUp() override { game_set_defaults(); }
  void TearDown() override { game_set_defaults(); }

  static lines run(const std::string &line) { return console_run(line); }

  // Returns int and text settings alike as text, so one column of a case table can serve both. The
  // index from option_by_prefix is used unchecked: pass a name that picks out one setting, such as
  // "gold", not "t".
  static std::string value_of(const char *name)
  {
    const server_option &op = server_options[option_by_prefix(name)];
    return op.value ? std::to_string(*op.value) : std::string(op.text_value);
  }
};

// The cases run in order on one set of values, and a change stays in force for the later ones:
// after timeout is set to 8639999, the refused commands that follow must leave it there and not at
// 0. Moving or inserting a case can therefore change what value_after has to be.
TEST_F(ConsoleSettings, SetTakesOnlyWholeNumbersWithinBoundsAndShortTexts)
{
  const char *const undefined = "Undefined argument.  Usage: set <option> <value>.";
  // Carries the bounds of timeout. A number too long for an int, such as 99999999999, is expected
  // to end here too and not to be stored wrapped; 8640000 lies just one above the maximum.
  const char *const range = "Value out of range (minimum: 0, maximum: 8639999).";
  struct set_case {
    const char *line;
    const char *reply;
    const char *option;
    const char *value_after;
  } cases[] = {
      {"set timeout abc", undefined, "timeout", "0"},
      {"set timeout", undefined, "timeout", "0"},
      {"set timeout 5x", undefined, "timeout", "0"},
      {"set timeout -", undefined, "timeout", "0"},
      {"set timeout 99999999999", range, "timeout", "0"},
      {"set timeout -5", range, "timeout", "0"},
      {"set timeout 8640000", range, "timeout", "0"},
      {"set TIMEOUT 8639999", "Option: timeout has been set to 8639999.", "timeout", "8639999"},
      {"set onsetbarbs -4000", "Option: onsetbarbs has been set to -4000.", "onsetbarbs",
       "-4000"},
      {"set t 5", "Ambiguous option name.", "timeout", "8639999"},
      {"set nosuch 5", undefined, "timeout", "8639999"},
      {"set", undefined, "timeout", "8639999"},
      {"set demography ABCDEFGHIJKLMNOP", "String value too long.  Usage: set <option> <value>.",
       "demography", "NASRLPEMOqrb"},
      {"set demography ABCDEFGHIJKLMNO",
       "Option: demography has been set to \"ABCDEFGHIJKLMNO\".", "demography",
       "ABCDEFGHIJKLMNO"},
      // Signs end a value: no ruleset name becomes a path.
      {"set techs ../x", "Option: techs has been set to \"x\".", "techs", "x"},
  };
  for (const set_case &c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(c.line), lines{c.reply});
    EXPECT_EQ(value_of(c.option), c.value_after);
  }
}

// The refusal depends on the option's category and the state of the game. xsize (category 0) is
// closed once a map exists, gold (4) and researchspeed (5) once fresh_game is 0, while barbarians
// (6) can still be changed then. xsize and gold are accepted before they are refused, so the
// refusal can be put down to the change of state between the two commands.
TEST_F(ConsoleSettings, MapSettingsWaitForNoMapAndRulesForANewGame)
{
  const char *const fixed = "This setting can't be modified after the game has started.";
  EXPECT_EQ(run("set xsize 60"), lines{"Option: xsize has been set to 60."});
  map_allocate();
  EXPECT_EQ(run("set xsize 70"), lines{fixed});
  EXPECT_EQ(run("set gold 100"), lines{"Option: gold has been set to 100."});
  game.fresh_game = 0;
  EXPECT_EQ(run("set gold 200"), lines{fixed});
  EXPECT_EQ(run("set researchspeed 20"), lines{fixed});
  EXPECT_EQ(run("set barbarians 0"), lines{"Option: barbarians has been set to 0."});
  EXPECT_EQ(value_of("xsize"), "60");
  EXPECT_EQ(value_of("gold"), "100");
  // No Description line appears because xsize has an empty long help; mountains, further down, has
  // one. The value 60 is the accepted one, not the refused 70.
  EXPECT_EQ(run("explain xsize"), (lines{"Option: xsize  -  Map width in squares",
                                         "Status: fixed",
                                         "Value: 60, Minimum: 40, Default: 80, Maximum: 200"}));
  // Nothing to change any more: no '+' at the map's size.
  EXPECT_EQ(run("show xsize")[6], "xsize           60    (40,200)       Map width in squares");
}

// The island generators need the terrain shares to add up to a hundred:
// every set of a game setting scales them back.
TEST_F(ConsoleSettings, TerrainSharesAreScaledAfterASet)
{
  run("set generator 2");
  // The reply names the value asked for, 100, although the scaling leaves a smaller one in
  // map.grasssize.
  EXPECT_EQ(run("set grass 100"), lines{"Option: grass has been set to 100."});
  // Rivers count in tenths. By the table's defaults the shares are 30 + 50 / 10 + 5 + 20 + 5 + 35
  // = 100; grass at 100 would bring them to 165 if nothing were scaled back.
  int sum = map.mountains + map.riverlength / 10 + map.deserts + map.forestsize + map.swampsize
            + map.grasssize;
  EXPECT_EQ(sum, 100);
  // Rules out a sum reached by cutting the other shares to nothing and leaving grass at 100.
  EXPECT_LT(map.grasssize, 100);
}

TEST_F(ConsoleSettings, ShowListsByNameOrPrefixAndExplainDescribes)
{
  // Takes the first word of each option line, as names are padded with spaces. The bound i + 1 <
  // size() leaves out the closing rule and holds for an empty output too, where size() - 1 would
  // wrap to a huge number.
  auto names_shown = [](const lines &printed) {
    lines names;
    // Six header lines, the options, the closing rule.
    for (size_t i = 6; i + 1 < printed.size(); i++) {
      names.push_back(printed[i].substr(0, printed[i].find(' ')));
    }
    return names;
  };
  // The names come in the order of the table, not of the alphabet: techpenalty stands after
  // terrain. A prefix shared by several options is no error for show, unlike for set and explain.
  EXPECT_EQ(names_shown(run("show t")),
            (lines{"techlevel", "techs", "terrain", "techpenalty", "timeout", "turnblock"}));
  EXPECT_EQ(names_shown(run("show fog")), lines{"fogofwar"});
  EXPECT_EQ(names_shown(run("show")).size(), static_cast<size_t>(SETTINGS_NUM));
  EXPECT_EQ(run("show zzz"), lines{"Unknown option 'zzz'."});
  lines demography = run("show demography");
  // Index 6 is the first line after the six header lines. The '+' marks a setting that can still
  // be changed; xsize is shown without it above, once a map exists.
  EXPECT_EQ(demography[6],
            "demography    +=\"NASRLPEMOqrb\"       What is in the Demographics report");

  EXPECT_EQ(run("explain zzz"), lines{"No explanation for that yet."});
  EXPECT_EQ(run("explain t"), lines{"Ambiguous option name."});
  // The description is the long help of 73 characters counted in the table above, indented by two
  // spaces.
  EXPECT_EQ(run("explain mountains"),
            (lines{"Option: mountains  -  Amount of hills/mountains", "Description:",
                   "  Small values give flat maps, higher values give more hills and mountains.",
                   "Status: changeable", "Value: 30, Minimum: 10, Default: 30, Maximum: 100"}));
  lines list = run("explain");
  ASSERT_EQ(list.size(), 4u + 15u);  // 59 names, four to a line
  EXPECT_EQ(list[1], "Explanations are available for the following server options:");
  EXPECT_EQ(list[3],
            "xsize              ysize              generator          landmass           ");
  EXPECT_EQ(list[17], "compress           scorelog           gamelog            ");
}

}  // namespace
