// Saved games written by hand or by older servers: what each version and
// options word reads, scenario maps, and the files the server refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "city.h"
#include "game.h"
#include "map.h"
#include "nation.h"
#include "player.h"
#include "rand.h"
#include "registry.h"
#include "savegame.h"
#include "savegame_fixture.h"
#include "savegame_world.h"
#include "server_process.h"
#include "test_fatal_capture.h"
#include "test_process.h"
#include "test_socket.h"

namespace {

// Compares whole lines, so the text asked for must carry its level prefix, such as "2: ", and
// match to the last character.
bool logged(const std::string &line)
{
  for (const std::string &text : captured) {
    if (text == line) {
      return true;
    }
  }
  return false;
}

// Loading fills the global game, map and players, so the world is cleared before and after every
// test. A test that loads more than once has to call savegame_world_clear() itself between loads,
// or the second load would start from the remains of the first.
class SavegameFiles : public FatalCaptureTest {
protected:
  void SetUp() override
  {
    FatalCaptureTest::SetUp();
    savegame_world_clear();
    // A fixed seed gives each test the same starting state of the random generator, whatever ran
    // before it.
    rand_seed(99);
  }
  void TearDown() override
  {
    savegame_world_clear();
    FatalCaptureTest::TearDown();
  }

  // ASSERT_TRUE leaves only this helper when it fails: the failure is recorded, but the calling
  // test goes on with whatever was loaded.
  void load(const savegame_fixture &f)
  {
    std::string path = f.write(dir.path);
    ASSERT_TRUE(savegame_load(path.c_str()));
  }

  // The fatal lines of a refused file.
  std::vector<std::string> refusal(const savegame_fixture &f)
  {
    std::string path = f.write(dir.path);
    // Drops the lines of earlier loads, so that the result holds only what this refusal logged.
    captured.clear();
    // In this process a fatal error arrives as a fatal_stop exception, so the test can go on to
    // look at the captured lines.
    EXPECT_THROW(savegame_load(path.c_str()), fatal_stop);
    std::vector<std::string> fatal;
    for (const std::string &line : captured) {
      // Keeps the lines of level 0 and strips the three characters of the prefix. The text is also
      // cut at " (/", where an absolute path in brackets begins, since the scratch folder differs
      // from run to run. The position found counts from the start of the line, hence the 3 taken
      // off: in "0: Bad (/tmp/x)" it is 6, which leaves the 3 characters "Bad".
      if (line.rfind("0: ", 0) == 0) {
        fatal.push_back(line.substr(3, line.find(" (/") == std::string::npos
                                           ? std::string::npos : line.find(" (/") - 3));
      }
    }
    return fatal;
  }

  scratch_dir dir;
};

TEST_F(SavegameFiles, OlderVersionsReadWhatTheyHold)
{
  struct version_case {
    int version;
    bool options;        // "savefile.options" present
    int cityfactor;      // read above 10099
    int riches;          // start options: read above 10299
    int airlift;         // read above 10299
    bool random;         // restored with the options words
    // The file stores 2. It stays 2 where the options words are read; elsewhere it counts as a
    // value of the old scale and becomes 90, as in OldDiplomatChancesBecomePercentages.
    int diplchance;      // a percentage with the options words
    int ship_state;      // read with the options words
  } cases[] = {
    {10099, true, 14, 250, 0, false, 90, 0},
    {10299, true, 33, 250, 0, false, 90, 0},
    {10604, false, 33, 250, 1, false, 90, 0},
    {10604, true, 33, 111, 1, true, 2, 1},
    {11104, true, 33, 111, 1, true, 2, 1},
  };
  for (const version_case &c : cases) {
    SCOPED_TRACE(c.version);
    savegame_world_clear();
    rand_seed(99);
    // Taken right after seeding, so a load that leaves the generator alone compares equal below,
    // and one that restores a saved state does not.
    rand_state_record before = rand_get_state();
    savegame_fixture f = running_fixture();
    // Each stored number differs from the one expected when the load skips its key: 33 against 14
    // for cityfactor, 111 against 250 for riches, 1 against 0 for airlift. The value seen
    // afterwards therefore tells whether the key was read.
    f.set("game.version", c.version)
        .set("game.cityfactor", 33)
        .set("map.riches", 111)
        .set("game.diplchance", 2)
        .set("player0.c0.airlift", 1)
        .set("player0.spaceship.state", 1)
        .set("player0.spaceship.structurals", 1)
        .set("player0.spaceship.components", 0)
        .set("player0.spaceship.modules", 0)
        .set("player0.spaceship.fuel", 0)
        .set("player0.spaceship.propulsion", 0)
        .set("player0.spaceship.habitation", 0)
        .set("player0.spaceship.life_support", 0)
        .set("player0.spaceship.solar_panels", 0)
        .text("player0.spaceship.structure", "1");
    // Both conditions count. Version 10604 without the options entry keeps riches at 250, and
    // version 10299 keeps 250 although the entry is there; only a newer version together with the
    // entry gives 111.
    if (!c.options) {
      f.drop("savefile.options");
    }
    load(f);
    EXPECT_EQ(game.cityfactor, c.cityfactor);
    EXPECT_EQ(map.riches, c.riches);
    EXPECT_EQ(static_cast<city *>(genlist_item_at(&game.players[0].cities, 0))->airlift, c.airlift);
    EXPECT_EQ(rand_get_state().v[55] != before.v[55], c.random);
    EXPECT_EQ(game.diplchance, c.diplchance);
    EXPECT_EQ(game.players[0].spaceship.state, c.ship_state);
    EXPECT_EQ(game.fresh_game, 0);
  }
}

TEST_F(SavegameFiles, OldDiplomatChancesBecomePercentages)
{
  const std::pair<const char *, int> cases[] = {
    {"1", 99}, {"2", 90}, {nullptr, 80}, {"10", 10}, {"12", 1},
  };
  for (const auto &[stored, percent] : cases) {
    SCOPED_TRACE(stored ? stored : "absent");
    savegame_world_clear();
    savegame_fixture f = pregame_fixture();
    // The list leaves out "diplchance_percent", and that alone makes the load convert the stored
    // number from the old scale.
    f.text("savefile.options", "1.7 startoptions spacerace2 rulesets");
    if (stored) {
      f.set("game.diplchance", stored);
    } else {
      // An absent key has a result of its own, 80, which none of the stored values in the table
      // gives.
      f.drop("game.diplchance");
    }
    load(f);
    EXPECT_EQ(game.diplchance, percent);
  }
}

TEST_F(SavegameFiles, RulesetNamesAndRuleStyleDefaults)
{
  // Style 1 also selects the game ruleset "qel1", while 7 is read as style 2. A ruleset name given
  // in the file is kept as it stands, and with no style stored the result is 2.
  struct style_case {
    const char *qelstyle;  // null: absent
    const char *game_set;  // null: absent
    int style;
    const char *game_name;
  } cases[] = {
    {"1", nullptr, 1, "qel1"},
    {"2", nullptr, 2, "default"},
    {"7", nullptr, 2, "default"},
    {nullptr, "mine", 2, "mine"},
  };
  for (const style_case &c : cases) {
    SCOPED_TRACE(c.game_name);
    savegame_world_clear();
    savegame_fixture f = pregame_fixture();
    if (c.qelstyle) {
      f.set("game.qelstyle", c.qelstyle);
    }
    if (c.game_set) {
      f.text("game.ruleset.game", c.game_set);
    }
    load(f);
    EXPECT_EQ(game.qelstyle, c.style);
    EXPECT_STREQ(game.ruleset.game, c.game_name);
    EXPECT_STREQ(game.ruleset.terrain, "classic");
    EXPECT_STREQ(game.ruleset.units, "default");
  }
}

TEST_F(SavegameFiles, FirstFormSpaceshipDerivesItsParts)
{
  savegame_fixture f = running_fixture();
  // The word "spacerace" in place of "spacerace2" selects the first form, which stores only totals
  // of structurals, components and modules; the load has to share them out among the kinds.
  f.text("savefile.options", "1.7 startoptions unirandom spacerace rulesets diplchance_percent")
      .set("player0.spaceship.state", 2)
      .set("player0.spaceship.arrival_year", 1915)
      .set("player0.spaceship.structurals", 4)
      .set("player0.spaceship.components", 5)
      .set("player0.spaceship.modules", 7);
  load(f);
  const spaceship &ship = game.players[0].spaceship;
  EXPECT_EQ(ship.launch_year, 1900);
  // The parts are dealt out in turn, so a remainder goes to the first kind: 7 modules give 3
  // habitation, 2 life support and 2 solar panels, and 5 components give 3 fuel and 2 propulsion.
  EXPECT_EQ((std::vector<int>{ship.habitation, ship.life_support, ship.solar_panels,
                              ship.fuel, ship.propulsion}),
            (std::vector<int>{3, 2, 2, 3, 2}));
  EXPECT_EQ(spaceship_structurals_count(&ship), 4);
  // Four structurals fill the places from 0 upwards, so place 3 is the last one taken.
  EXPECT_TRUE(ship.structure[3]);
  EXPECT_GT(ship.mass, 0);
}

TEST_F(SavegameFiles, ScenarioMapsComeWithTheirWords)
{
  savegame_fixture with_specials = pregame_fixture();
  // A row holds one hex digit for each square, and each digit carries four flags. The 6 in the l
  // row is 4 + 2, road and irrigation; the 2 in the n row is the river.
  with_specials.row_char("map.l003", 4, '6').row_char("map.n003", 4, '2');
  // The c row holds bits 8 to 11 of the known mask. A 9 is 8 + 1, so it sets bits 8 and 11; bit 0
  // of the mask expected below comes from the fixture's own rows.
  with_specials.row_char("map.c002", 1, '9');
  load(with_specials);
  EXPECT_EQ(map.xsize, FIXTURE_XSIZE);
  EXPECT_EQ(map_get_terrain(4, 3), T_HILLS);
  EXPECT_EQ(map_get_terrain(FIXTURE_XSIZE - 1, 0), T_OCEAN);
  EXPECT_EQ(tile_specials_at(4, 3), S_ROAD | S_IRRIGATION | S_RIVER);
  EXPECT_EQ(tile_known_mask(1, 2), 1u | (1u << 8) | (1u << 11));
  EXPECT_EQ(map.specials_placed, 1);
  EXPECT_EQ(map.start_positions_fixed, 1);
  EXPECT_EQ(map.num_start_positions, 1);
  EXPECT_GT(map.num_continents, 0);
  EXPECT_EQ(game.nplayers, 0);

  // Saved again before the game starts, the map goes along, so that the
  // file loads again.
  std::string again = dir.path + "/again.sav";
  sectionfile file;
  sectionfile_make_empty(&file);
  savegame_write_game(&file);
  ASSERT_TRUE(sectionfile_write(&file, again.c_str(), 0));
  sectionfile_release(&file);
  // Clearing has to wait until the file is written, because savegame_write_game() takes the map
  // from the globals. Done here, it makes sure that the checks below see only what the second file
  // brought.
  savegame_world_clear();
  ASSERT_TRUE(savegame_load(again.c_str()));
  EXPECT_EQ(tile_specials_at(4, 3), S_ROAD | S_IRRIGATION | S_RIVER);
  EXPECT_EQ(tile_known_mask(1, 2), 1u | (1u << 8) | (1u << 11));
  EXPECT_EQ(map.start_positions_fixed, 1);

  // Without "specials": the terrain, the rivers of the n rows, the start
  // positions.
  savegame_world_clear();
  savegame_fixture rivers = pregame_fixture();
  rivers.text("savefile.options",
              "1.7 startoptions spacerace2 rulesets diplchance_percent startpos riversoverlay");
  // All sixteen hex digits and the blank, one for each of the squares 0 to 16, so that every form
  // a flag digit can take is read once.
  const char digits[] = "0123456789abcdef ";
  for (int x = 0; x < 17; x++) {
    rivers.row_char("map.n001", x, digits[x]);
  }
  // The f rows are read only with the word "specials", so the load has to succeed without them.
  for (int y = 0; y < FIXTURE_YSIZE; y++) {
    char key[16];
    snprintf(key, sizeof(key), "map.f%03d", y);
    rivers.drop(key);
  }
  load(rivers);
  std::string with_river;
  for (int x = 0; x < 17; x++) {
    // The river is the bit of value 2, set in the digits 2, 3, 6, 7, a, b, e and f. Comparing for
    // equality also shows that the other bits of the n row are dropped: digit 3 has to give the
    // river and nothing else.
    with_river += tile_specials_at(x, 1) == S_RIVER ? 'R' : '.';
  }
  EXPECT_EQ(with_river, "..RR..RR..RR..RR.");
  EXPECT_EQ(map.specials_placed, 0);
  EXPECT_EQ(map.start_positions_fixed, 1);
  EXPECT_EQ(map.start_positions[0].x, 5);

  // Without words: the terrain alone.
  savegame_world_clear();
  savegame_fixture bare = pregame_fixture();
  // The fixture still holds the rows of specials and a start position, but with none of the map
  // words in the list they are passed over.
  bare.text("savefile.options", "1.7 startoptions spacerace2 rulesets diplchance_percent");
  load(bare);
  EXPECT_EQ(map_get_terrain(4, 3), T_HILLS);
  EXPECT_EQ(tile_specials_at(4, 3), 0);
  EXPECT_EQ(map.num_start_positions, 0);
  EXPECT_EQ(map.start_positions_fixed, 0);
}

TEST_F(SavegameFiles, FewerStartPositionsLowerTheMaximumOfPlayers)
{
  for (int positions : {10, 40}) {
    SCOPED_TRACE(positions);
    savegame_world_clear();
    // The line about lowering max_players has level 2 and is looked for below, so the threshold
    // must let it through to the capture.
    log_set_threshold(LOG_VERBOSE);
    captured.clear();
    savegame_fixture f = pregame_fixture();
    f.set("game.max_players", 30);
    // Counts from 1 because the fixture brings position 0 itself. With 40 positions the last x is
    // 39, still on the map of 40 columns.
    for (int i = 1; i < positions; i++) {
      f.set("map.r" + std::to_string(i) + "sx", i).set("map.r" + std::to_string(i) + "sy", 1);
    }
    load(f);
    EXPECT_EQ(map.num_start_positions, positions);
    EXPECT_EQ(game.max_players, positions < 30 ? positions : 30);
    EXPECT_EQ(logged("2: Number of starts (10) are lower than max_players (30), lowering "
                     "max_players."),
              positions == 10);
  }
}

TEST_F(SavegameFiles, TwoCitiesClaimingOneSquare)
{
  log_set_threshold(LOG_VERBOSE);
  savegame_fixture f = running_fixture();
  f.set("player0.ncities", 2);
  // Runs over a copy, since set() adds new entries to f.entries, and a container that grows during
  // the loop would invalidate its iterators.
  for (const auto &[key, value] : std::vector(f.entries)) {
    if (key.rfind("player0.c0.", 0) == 0) {
      // "player0.c0." is 11 characters long, so the rest of the key is the field name, which is
      // set again for the second city.
      f.set("player0.c1." + key.substr(11), value);
    }
  }
  // The second city's west square is the first city's east square.
  f.set("player0.c1.id", 103).set("player0.c1.x", 7).text("player0.c1.name", "Second");
  // Five rows of five digits, one for each square of the city map, with 1 for a worked square. The
  // middle row "01100" works x 1 and 2 at y 2: the disputed west square and the city's own centre.
  f.text("player0.c1.workers", "2000200000011000000020002");
  load(f);
  // The (1,2) counts within the city map of the second city; on the world map it is the square
  // (6,5). The city loaded first keeps it, and the worker of the other becomes an elvis.
  EXPECT_TRUE(logged("2: Inconsistent worked for Second (1,2), converting to elvis"));
  city *home = city_lookup_id(101);
  city *second = city_lookup_id(103);
  ASSERT_TRUE(home && second);
  EXPECT_EQ(map_tile_at(6, 5)->worked, home);
  EXPECT_EQ(second->city_map[1][2], C_TILE_UNAVAILABLE);
  EXPECT_EQ(second->nelvis, 1);
  EXPECT_EQ(map_tile_at(7, 5)->worked, second);
}

TEST_F(SavegameFiles, PlayerSkillsAndBarbarians)
{
  savegame_fixture f = running_fixture();
  load(f);
  EXPECT_EQ(game.players[0].ai.skill_level, 3);  // the game's level

  savegame_world_clear();
  // The changes to f add up through the test, so skill_level stays 0 in the later loads as well.
  // For a computer player 0 is read as 5; once control is 0 again, the same number is refused.
  f.set("player0.ai.control", 1).set("player0.ai.skill_level", 0);
  load(f);
  EXPECT_EQ(game.players[0].ai.skill_level, 5);

  savegame_world_clear();
  f.set("player0.ai.is_barbarian", 1).set("player0.race", 2);
  load(f);
  // A barbarian gets the last nation loaded, whatever the file says: the 2 stored above is
  // ignored.
  EXPECT_EQ(game.players[0].race, game.nations_loaded - 1);
  EXPECT_EQ(game.barbarian_count, 1);

  savegame_world_clear();
  f.set("player0.ai.control", 0);
  EXPECT_EQ(refusal(f), std::vector<std::string>{
                            "Bad value 0 for player0.ai.skill_level: it must be 1 to 10"});
}

// Values that index tables or the map, in-process, each in a file that is
// otherwise whole.
TEST_F(SavegameFiles, ValuesOutsideTheirTablesAreRefused)
{
  struct refusal_case {
    const char *key;
    const char *value;
    // Null where only the opening "Bad value " is compared.
    const char *message;
  } cases[] = {
    {"game.skill_level", "11", "Bad value 11 for game.skill_level: it must be 0 to 10"},
    {"map.height", "101", "Bad value 101 for map.height: it must be 25 to 100"},
    {"map.r0sx", "40", "Bad position (40,5) for map.r0s: the map is 40 x 25"},
    {"player0.government", "99", "Bad value 99 for player0.government: it must be 0 to 6"},
    {"player0.diplstate3.type", "6", "Bad value 6 for player0.diplstate3.type: it must be 0 to 5"},
    {"player0.u0.activity", "17", "Bad value 17 for player0.u0.activity: it must be 0 to 16"},
    {"player0.u0.id", "0", "Bad value 0 for player0.u0.id: it must be 1 to 65535"},
    {"player0.u0.y", "-1", "Bad position (5,-1) for player0.u0: the map is 40 x 25"},
    {"player0.c0.currently_building", "68",
     "Bad value 68 for player0.c0.currently_building: it must be 0 to 67"},
    {"player0.c0.worklist0", "118", "Bad value 118 for player0.c0.worklist0: it must be 0 to 117"},
    {"player0.c0.original", "32", "Bad value 32 for player0.c0.original: it must be 0 to 31"},
    {"player0.researching", "500", nullptr},
    {"player0.nunits", "-1", "Bad value -1 for player0.nunits: it must be 0 to 2147483647"},
    {"player0.spaceship.state", "1", nullptr},
    {"player0.total_ncities", "-2",
     "Bad value -2 for player0.total_ncities: it must be 0 to 2147483647"},
  };
  for (const refusal_case &c : cases) {
    SCOPED_TRACE(c.key);
    savegame_world_clear();
    savegame_fixture f = running_fixture();
    f.set(c.key, c.value);
    // A state of 1 is valid by itself and loads in OlderVersionsReadWhatTheyHold, so this case
    // needs part counts that contradict each other.
    if (std::string(c.key) == "player0.spaceship.state") {
      // Eight fuel components placed of five built.
      f.set("player0.spaceship.structurals", 0)
          .set("player0.spaceship.components", 5)
          .set("player0.spaceship.modules", 0)
          .set("player0.spaceship.fuel", 8)
          .set("player0.spaceship.propulsion", 0)
          .set("player0.spaceship.habitation", 0)
          .set("player0.spaceship.life_support", 0)
          .set("player0.spaceship.solar_panels", 0)
          .text("player0.spaceship.structure", "");
    }
    std::vector<std::string> fatal = refusal(f);
    // Exactly one line, as the first fault ends the load. The assertion also keeps fatal[0] below
    // from reading an empty vector.
    ASSERT_EQ(fatal.size(), 1u);
    if (c.message) {
      EXPECT_EQ(fatal[0], c.message);
    } else {
      EXPECT_EQ(fatal[0].rfind("Bad value ", 0), 0u) << fatal[0];
    }
  }
}

// A hostile file may hold any number anywhere: each is read or refused,
// and what is read leaves a model the load can finish (the sanitizer build
// sees any overflow on the way).
TEST_F(SavegameFiles, EveryNumberAtItsExtremesLoadsOrIsRefused)
{
  savegame_fixture base = running_fixture();
  for (const auto &[key, value] : base.entries) {
    // A value that begins with a quote is text; only numbers are replaced.
    if (value.empty() || value[0] == '"') {
      continue;
    }
    for (const char *extreme : {"2147483647", "-2147483648", "-1"}) {
      SCOPED_TRACE(key + "=" + extreme);
      // Needed after a refusal too, since a load that stopped halfway may leave part of its world
      // behind.
      savegame_world_clear();
      // Each round changes a fresh copy, so just one number is wrong at a time and the loop over
      // base.entries is not disturbed.
      savegame_fixture f = base;
      f.set(key, extreme);
      std::string path = f.write(dir.path);
      // Either outcome passes, so nothing is checked afterwards. A crash, or an exception of
      // another type, still fails the test.
      try {
        savegame_load(path.c_str());
      } catch (const fatal_stop &) {
      }
    }
  }
}

// The real server, one small file per fault: the message, exit status 1,
// and no socket ever opened.
TEST(SavegameRefusedFiles, EndTheServerBeforeItListens)
{
  scratch_dir scratch;
  const std::string &dir = scratch.path;
  struct bad_file {
    const char *name;
    savegame_fixture file;
    // Searched for within the output, so it may stop early: several end in "(", just before the
    // path of the file, which is not known yet.
    std::string message;
  };
  auto running = running_fixture;
  auto pregame = pregame_fixture;
  // The messages give the character code in decimal, 120 for 'x'. In the short row, "ggg" covers
  // columns 0 to 2, so the fault is reported at column 3 with code 0.
  std::vector<bad_file> cases = {
    {"duplicate key", pregame().add("game.version", "11104"),
     "Tried to insert same value twice: game.version (sectionfile "},
    {"terrain", pregame().row_char("map.t003", 7, 'x'),
     "unknown terrain type (map.t) in map at position (7,3): 120 'x'"},
    {"short row", pregame().set("map.t002", "\"ggg\""),
     "unknown terrain type (map.t) in map at position (3,2): 0 '"},
    {"lower", pregame().row_char("map.l004", 2, 'g'),
     "unknown special flag(lower) (map.l) in map at position(2,4): 103 'g'"},
    {"upper", pregame().row_char("map.u000", 0, '-'),
     "unknown special flag(upper) (map.u) in map at position(0,0): 45 '-'"},
    {"next", pregame().row_char("map.n024", 39, 'z'),
     "unknown special flag(next) (map.n) in map at position(39,24): 122 'z'"},
    {"final", pregame().row_char("map.f010", 5, '.'),
     "unknown special flag(final) (map.f) in map at position(5,10): 46 '.'"},
    {"known a", pregame().row_char("map.a001", 1, 'G'),
     "unknown known flag (map.a) in map at position(1,1): 71 'G'"},
    {"known b", pregame().row_char("map.b001", 2, 'x'),
     "unknown known flag (map.b) in map at position(2,1): 120 'x'"},
    {"known c", pregame().row_char("map.c001", 3, 'x'),
     "unknown known flag (map.c) in map at position(3,1): 120 'x'"},
    {"known d", pregame().row_char("map.d001", 4, 'x'),
     "unknown known flag (map.d) in map at position(4,1): 120 'x'"},
    {"too many players", running().set("game.nplayers", 33),
     "Bad value 33 for game.nplayers: it must be 0 to 32 ("},
    {"huge map", pregame().set("map.width", 1000).set("map.height", 1000),
     "Bad value 1000 for map.width: it must be 40 to 200 ("},
    {"unit type", running().set("player0.u0.type", 999),
     "Bad value 999 for player0.u0.type: it must be 0 to 49 ("},
    {"city off the map", running().set("player0.c0.x", 40),
     "Bad position (40,5) for player0.c0: the map is 40 x 25 ("},
    {"duplicate id", running().set("player0.u0.id", 101),
     "The id 101 of player0.u0.id is already used by another city or unit ("},
    {"ruleset name", running().text("game.ruleset.units", "../x"),
     "Bad ruleset name \"../x\" for game.ruleset.units: only a plain name without \"/\" or "
     "\"..\" is searched in the data path ("},
    {"last seen digit", running().row_char("player0.map_ub004", 3, 'q'),
     "unknown last seen year (map_ub) in map at position(3,4): 113 'q'"},
  };
  // The empty message marks the case whose file is never written; its path and message are filled
  // in inside the loop.
  cases.push_back({"missing file", pregame(), ""});
  for (size_t i = 0; i < cases.size(); i++) {
    bad_file &c = cases[i];
    SCOPED_TRACE(c.name);
    std::string path = dir + "/case" + std::to_string(i) + ".sav";
    if (c.message.empty()) {
      path = dir + "/nothing-here.sav";
      c.message = "Couldn't load savefile: " + path;
    } else {
      file_write_all(path, c.file.file_text());
    }
    int port = loopback_free_port();
    process_result result = process_run(
        {server_path, "--port", std::to_string(port), "--file", path}, "", 20.0,
        {std::string("MAROVAN_PATH=") + QEL_DATA_DIR});
    EXPECT_EQ(result.exit_status, 1);
    // Both streams are joined, so the checks hold whichever of them the server logs to.
    std::string output = result.out + result.err;
    EXPECT_NE(output.find("0: " + c.message), std::string::npos) << output;
    EXPECT_EQ(output.find("Now accepting new client connections."), std::string::npos);
  }
}

}  // namespace
