// The help topics and the page composers: help files written for the test
// (read from a fresh folder made the current one, which comes first on
// the data path), hand-made rules in the model, the shipped help file, the
// default rules of the real qelserver, and the faults that end a
// process or depend on its data path through help_probe.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "government.h"
#include "helpdata.h"
#include "improvement.h"
#include "map.h"
#include "mem.h"
#include "packets_request.h"
#include "server_process.h"
#include "shared.h"
#include "tech.h"
#include "test_process.h"
#include "unit.h"
#include "unittype.h"

namespace {

// A field of the model that the test fills holds its own copy.
void owned_text_set(char *&field, const char *text)
{
  // The old text goes before the new one is copied, so text must not point into the field itself.
  // The field must hold null or heap memory.
  free(field);
  field = text ? QEL_STRDUP(text) : nullptr;
}

// Takes a copy and wraps it in place. The size of the string is not recomputed, so this depends on
// wrapping keeping the length. Expected texts built with it check the words; where lines break is
// spelled out in the terrain table test.
std::string wrapped(std::string text)
{
  help_text_wrap(text.data());
  return text;
}

std::vector<std::string> topic_names()
{
  std::vector<std::string> names;
  // The walk uses a cursor inside the help code, so it has to be reset before each pass.
  help_topics_iter_start();
  for (help_topic *topic = help_topics_iter_next(); topic; topic = help_topics_iter_next()) {
    names.push_back(topic->name);
  }
  return names;
}

// Rules small enough to read at a glance: advances 0..6, three unit types,
// improvements that exist only where a test makes them, three terrains
// and two governments.
enum { BRONZE = 1, MASONRY = 2, FAITH = 3, LOGIC = 4, FLIGHT = 5, STEAM = 6, TECHS = 7 };
// Indexed by the enum above. TECHS is also the first number past these advances, which the nuclear
// wonder case uses as a requirement outside the rules.
const char *const tech_names[TECHS] = {"None",  "Bronze Working", "Masonry", "Faith",
                                       "Logic", "Flight",         "Steam"};

// Gives each test a small rule set, a reset world and help that counts as not yet read. Tests then
// change single fields of the global model; rules_drop frees the texts left in it, whether a test
// or a server put them there.
class HelpTest : public ClientTest {
protected:
  void SetUp() override
  {
    ClientTest::SetUp();
    // Taken before help_file_use can change the folder.
    ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
    world_reset();
    // With 0 the next boot_help_texts skips the generated sections and sets the flag to 1. Tests
    // that want generated topics from their first reading set it to 1 themselves.
    help_texts_booted = 0;
    rules_make();
  }
  void TearDown() override
  {
    // If the folder stayed, later tests would find this test's helpdata.txt ahead of the shipped
    // one.
    EXPECT_EQ(chdir(old_cwd), 0);
    rules_drop();
    ClientTest::TearDown();
  }

  // The help file of the test, found before the shipped one.
  void help_file_use(const std::string &text)
  {
    std::string dir = temp_dir_make();
    file_write_all(dir + "/helpdata.txt", text);
    // A failed ASSERT in a helper leaves just the helper; the test itself would go on.
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }

  // Resets the slots these tests use and then fills in a few. Text pointers in advances and unit
  // types are overwritten without being freed, so rules_drop must have run after any earlier test
  // that set them.
  void rules_make()
  {
    game.num_tech_types = TECHS;
    for (int t = 0; t < TECHS; t++) {
      advances[t] = advance{};
      safe_strcpy_array(advances[t].name, tech_names[t]);
    }
    for (int id = 0; id < B_LAST; id++) {
      impr_type &b = impr_types[id];
      b.name[0] = '\0';
      // A_LAST marks an improvement as absent from the rules. improvement_make brings one in by
      // setting A_NONE, which asks for no advance.
      b.tech_req = A_LAST;
      // A_NONE here means that no advance makes the building obsolete.
      b.obsolete_by = A_NONE;
      b.is_wonder = id >= B_WONDER_SPACE && id < B_COINAGE;
      b.variant = 0;
      owned_text_set(b.helptext, nullptr);
    }
    game.num_unit_types = 3;
    for (int type = 0; type < 3; type++) {
      unit_types[type] = unit_type{};
      // The zero left by the reset would name unit type 0, the Warriors, as the successor.
      unit_types[type].obsolete_by = -1;
    }
    units_named({"Warriors", "Catapult", "Galley"});
    // Pages that look units up by flag, such as those naming settlers or the nuclear unit, go
    // through this cache. A test that changes flags for such a page has to rebuild it again.
    role_cache_rebuild();
    // These two sizes appear as numbers in the aqueduct and sewer texts.
    game.aqueduct_size = 8;
    game.sewer_size = 16;
    game.cathedral_plus = FAITH;
    game.cathedral_minus = LOGIC;
    game.colosseum_plus = STEAM;
    // No advance improves temples until a test names one.
    game.temple_plus = A_LAST;
    for (int t = 0; t < T_LAST; t++) {
      // Terrains with an empty name get no topic, so the three made below are the ones listed.
      tile_types[t].terrain_name[0] = '\0';
    }
    // Irrigation leaves Grassland as it is after 5 turns, mining makes it terrain 2, Forest, after
    // 10, and transforming makes it terrain 1, Hills, after 24.
    terrain_make(0, "Grassland", 2, {0, 5}, {2, 10}, {1, 24});
    terrain_make(1, "Hills", 4, {1, 10}, {1, 10}, {0, 24});
    terrain_make(2, "Forest", 4, {0, 5}, {T_NO_RESULT, 0}, {T_NO_RESULT, 0});
    governments_make({"Despotism", "Kingdom"});
  }

  void rules_drop()
  {
    // The loops cover the whole arrays and not just what rules_make filled, because the rules of a
    // real server put texts in many more slots.
    for (int id = 0; id < B_LAST; id++) {
      owned_text_set(impr_types[id].helptext, nullptr);
    }
    for (int type = 0; type < U_LAST; type++) {
      owned_text_set(unit_types[type].helptext, nullptr);
    }
    for (int t = 0; t < A_LAST; t++) {
      owned_text_set(advances[t].helptext, nullptr);
    }
    for (int t = 0; t < T_LAST; t++) {
      owned_text_set(tile_types[t].helptext, nullptr);
    }
    owned_text_set(terrain_rules.river_help_text, nullptr);
    // An empty list frees the old governments and leaves a null array with a count of 0.
    governments_make({});
  }

  void units_named(const std::vector<const char *> &names)
  {
    // Names the types from 0 upwards and leaves their other fields alone.
    for (size_t i = 0; i < names.size(); i++) {
      safe_strcpy_array(unit_types[i].name, names[i]);
    }
  }

  // The result is a terrain index. The terrain's own index means the land stays what it is, and
  // T_NO_RESULT that the work is not possible there; the table prints no name for either.
  struct work {
    int result;
    int time;
  };
  void terrain_make(int t, const char *name, int road_time, work irrigation, work mining,
                    work transform)
  {
    tile_type &tt = tile_types[t];
    safe_strcpy_array(tt.terrain_name, name);
    tt.road_time = road_time;
    tt.irrigation_result = irrigation.result;
    tt.irrigation_time = irrigation.time;
    tt.mining_result = mining.result;
    tt.mining_time = mining.time;
    tt.transform_result = transform.result;
    tt.transform_time = transform.time;
  }

  void governments_make(const std::vector<const char *> &names)
  {
    // Runs with the old count, so the count may change only after this loop. ruler_titles is null
    // for governments made here but filled for those a server sent.
    for (int g = 0; governments && g < game.government_count; g++) {
      free(governments[g].helptext);
      free(governments[g].ruler_titles);
    }
    free(governments);
    governments = nullptr;
    game.government_count = static_cast<int>(names.size());
    if (names.empty()) {
      return;
    }
    // Comes from the heap because the next call frees it, and zeroed so that the text pointers
    // start as null.
    governments = static_cast<government *>(QEL_CALLOC(names.size(), sizeof(government)));
    for (size_t g = 0; g < names.size(); g++) {
      governments[g].index = static_cast<int>(g);
      governments[g].tech_req = A_NONE;
      safe_strcpy_array(governments[g].name, names[g]);
    }
  }

  // The obsolescence and the variant stay as rules_make left them. Without a help text the page
  // consists of the composed sentences alone.
  void improvement_make(int id, const char *name, const char *help = nullptr)
  {
    safe_strcpy_array(impr_types[id].name, name);
    impr_types[id].tech_req = A_NONE;
    owned_text_set(impr_types[id].helptext, help);
  }

  char old_cwd[PATH_MAX];
};

// The composers write into one shared buffer; returning a string lets a test keep a page while the
// next one is composed. The user text is the topic's own text from the help file, which joins what
// the rules say.
std::string improvement_page(int id, const char *user = "")
{
  help_text_improvement(help_text_buffer, sizeof(help_text_buffer), id, user);
  return help_text_buffer;
}

std::string wonder_page(int id, const char *user = "")
{
  help_text_wonder(help_text_buffer, sizeof(help_text_buffer), id, user);
  return help_text_buffer;
}

std::string unit_page(int type, const char *user = "")
{
  help_text_unit(help_text_buffer, sizeof(help_text_buffer), type, user);
  return help_text_buffer;
}

std::string tech_page(int tech, const char *user = "")
{
  help_text_tech(help_text_buffer, sizeof(help_text_buffer), tech, user);
  return help_text_buffer;
}

// The generated section stands between two plain ones, so the tests see that its topics are put in
// at its place. The two leading spaces of the last name have to survive reading.
const char *const three_sections =
    "[help_first]\n"
    "name = \"First\"\n"
    "text = \"One.\"\n"
    "[help_units_generated]\n"
    "generate = \"Units\"\n"
    "[help_last]\n"
    "name = \"  Last\"\n"
    "text = \"Two.\"\n";

}  // namespace

TEST_F(HelpTest, StartUpReadsThePlainTopicsAndTheRunningGameAddsSortedGeneratedOnes)
{
  help_file_use(three_sections);
  // Lets the "2:" messages reach captured, which the checks on booting and rebooting read.
  log_set_threshold(LOG_VERBOSE);
  unit_types[2].tech_req = A_LAST;  // no such unit type in these rules

  boot_help_texts();
  EXPECT_EQ(topic_names(), (std::vector<std::string>{"First", "  Last"}));
  EXPECT_EQ(help_texts_booted, 1);
  // Each reading closes the help dialog, since an open one would show topics being replaced. The
  // calls are not cleared, so the second reading brings the count to 2.
  EXPECT_EQ(gui_calls_starting("help_dialog_close").size(), 1u);
  EXPECT_NE(std::find(captured.begin(), captured.end(), "2: Booting help texts"), captured.end());
  EXPECT_EQ(captured.back(), "2: Booted help texts ok");

  // Needed for front() below to be the first message of the second reading.
  captured.clear();
  boot_help_texts();
  // Type 0 is Warriors and type 1 Catapult, so this order comes from sorting the names. Sorting
  // stays within the section, and generated names get one leading space.
  EXPECT_EQ(topic_names(), (std::vector<std::string>{"First", " Catapult", " Warriors", "  Last"}));
  EXPECT_EQ(captured.front(), "2: Rebooting help texts");
  EXPECT_EQ(captured.back(), "2: Booted help texts ok");
  EXPECT_EQ(gui_calls_starting("help_dialog_close").size(), 2u);
  help_topic *first = get_help_item(0);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->text, "One.");
  EXPECT_EQ(get_help_item(1)->type, HT_UNITS);
  // A generated topic carries no text of its own; what the page says about the unit comes from the
  // composer.
  EXPECT_STREQ(get_help_item(1)->text, "");
}

TEST_F(HelpTest, ParagraphsAndTheTerrainTableAreJoinedByBlankLinesAndWrapped)
{
  // A paragraph that starts with "$" names a table to be filled in at that place.
  help_file_use(
      "[help_work]\n"
      "name = \"Terrain work\"\n"
      "text = \"The table below shows how long each kind of terrain work takes and what it "
      "turns the land into.\", \"$TerrainAlterations\", \"$NoSuchTable\", \"The end.\"\n");
  boot_help_texts();
  help_topic *topic = get_help_item(0);
  ASSERT_NE(topic, nullptr);
  // The unknown table adds no text but keeps its place between the paragraphs: the two blank-line
  // joins around it make the four newlines before the last one. In the table, Hills mining has the
  // result 1, its own index, so the 10 stands without a name; in Forest both T_NO_RESULT works
  // show 0.
  EXPECT_STREQ(topic->text,
               "The table below shows how long each kind of terrain work takes and\n"
               "what it turns the land into.\n\n"
               "Terrain     Road   Irrigation     Mining         Transform\n"
               "---------------------------------------------------------------\n"
               "Grassland    2      5             10 Forest      24 Hills     \n"
               "Hills        4     10             10             24 Grassland \n"
               "Forest       4      5 Grassland    0              0           \n"
               "\n"
               "(Railroads and fortresses require 3 turns, regardless of terrain.)\n\n"
               "\n\n"
               "The end.");
}

TEST_F(HelpTest, AnUnknownCategoryIsSkippedAndEntriesNeverReadAreReported)
{
  help_file_use(
      "[help_a]\n"
      "name = \"A\"\n"
      "note = \"read by nobody\"\n"
      "[help_bogus]\n"
      "generate = \"Bogus\"\n"
      "[other]\n"
      "name = \"not a topic\"\n"
      "[help_b]\n"
      "name = \"B\"\n");
  // Before the first game the generated sections are not looked at.
  boot_help_texts();
  EXPECT_EQ(topic_names(), (std::vector<std::string>{"A", "B"}));
  // Checks for this one message alone, because the first reading may report unused entries as
  // well.
  EXPECT_EQ(std::count(captured.begin(), captured.end(), "1: bad help-generate category \"Bogus\""),
            0);

  // Drops whatever the first reading logged, since the comparison below takes in the complete
  // list.
  captured.clear();
  boot_help_texts();
  EXPECT_EQ(topic_names(), (std::vector<std::string>{"A", "B"}));
  // The generate entry of help_bogus was read, so it is not listed as unused. The section "other"
  // lacks the help_ prefix and gives no topic, which leaves its name unread.
  EXPECT_EQ(captured, (std::vector<std::string>{"1: bad help-generate category \"Bogus\"",
                                                "1: Unused entries in file ./helpdata.txt:",
                                                "1:   unused entry: help_a.note",
                                                "1:   unused entry: other.name"}));
}

TEST_F(HelpTest, TerrainTopicsEndWithTheRiversWhenTheRulesExplainThem)
{
  help_file_use("[help_t]\ngenerate = \"Terrain\"\n[help_g]\ngenerate = \"Governments\"\n");
  // Makes the first reading count as one in a running game, so the generated sections are used at
  // once.
  help_texts_booted = 1;
  boot_help_texts();
  // Without a river text there is no Rivers topic. Each section is sorted by itself, so Despotism
  // follows Hills.
  EXPECT_EQ(topic_names(),
            (std::vector<std::string>{" Forest", " Grassland", " Hills", " Despotism", " Kingdom"}));

  // Forty letters and the sentence after them exceed one line, so the text has to be broken at a
  // space.
  std::string river(40, 'x');
  river += " and a second word after the first seventy columns of this river text.";
  owned_text_set(terrain_rules.river_help_text, river.c_str());
  boot_help_texts();
  // Rivers is added after the sorted terrains; had it been sorted with them, its two leading
  // spaces would have put it first.
  EXPECT_EQ(topic_names(), (std::vector<std::string>{" Forest", " Grassland", " Hills",
                                                     "  Rivers", " Despotism", " Kingdom"}));
  help_topic *rivers = get_help_item(3);
  // Rivers is no terrain of the rules, so it is a plain topic whose wrapped text is stored in
  // advance.
  EXPECT_EQ(rivers->type, HT_TEXT);
  EXPECT_EQ(rivers->text, wrapped(river));
  // Comparing with wrapped() would also succeed if wrapping did nothing; this shows that a line
  // was broken.
  EXPECT_NE(std::string(rivers->text).find('\n'), std::string::npos);
}

TEST_F(HelpTest, SearchFindsByKindAndOtherwiseGivesASubstitute)
{
  help_file_use(three_sections);
  help_texts_booted = 1;
  boot_help_texts();

  int position = 99;
  // Leading spaces of the stored names are skipped in the comparison. The list is First, Catapult,
  // Galley, Warriors, Last, which puts Warriors at 3.
  help_topic *found = help_topic_find("Warriors", HT_UNITS, &position);
  EXPECT_STREQ(found->name, " Warriors");
  EXPECT_EQ(position, 3);
  EXPECT_EQ(help_topic_find("Last", HT_ANY, &position)->type, HT_TEXT);
  EXPECT_EQ(position, 4);

  // Spaces in the name asked for do count, so this finds nothing. The caller still gets a topic it
  // can show, with the name and kind it asked for, and the position -1 tells the difference.
  help_topic *missing = help_topic_find(" Warriors", HT_UNITS, &position);
  EXPECT_EQ(position, -1);
  EXPECT_STREQ(missing->name, " Warriors");
  EXPECT_EQ(missing->type, HT_UNITS);
  EXPECT_STREQ(missing->text,
               "Sorry, no help topic for  Warriors.\nThis page was auto-generated.\n\n");
  // The name exists as a unit but not as an advance, so the kind decides.
  missing = help_topic_find("Warriors", HT_TECHS, &position);
  EXPECT_EQ(missing->type, HT_TECHS);
  missing = help_topic_find("Nowhere", HT_ANY, &position);
  EXPECT_EQ(missing->type, HT_TEXT);
  EXPECT_STREQ(missing->text, "Sorry, no help topic for Nowhere.\n");
  std::string long_name(300, 'n');
  missing = help_topic_find(long_name.c_str(), HT_TEXT, &position);
  // 127 characters and the terminator: a long name is cut in the substitute, and the text built
  // from it stays bounded too.
  EXPECT_EQ(strlen(missing->name), 127u);
  EXPECT_LT(strlen(missing->text), 256u);

  captured.clear();
  // The index equal to the size gives null without a message, so a caller can step just past the
  // last topic. One further, or below 0, is logged.
  EXPECT_EQ(get_help_item(5), nullptr);
  EXPECT_TRUE(captured.empty());
  EXPECT_EQ(get_help_item(6), nullptr);
  EXPECT_EQ(get_help_item(-1), nullptr);
  EXPECT_EQ(captured, (std::vector<std::string>{"1: Bad index 6 to get_help_item (size 5)",
                                                "1: Bad index -1 to get_help_item (size 5)"}));
}

TEST_F(HelpTest, ImprovementAndWonderPagesSayWhatTheRulesDo)
{
  improvement_make(B_AQUEDUCT, "Aqueduct");
  improvement_make(B_SEWER, "Underground Drains", "Needs an Aqueduct.");
  improvement_make(B_CATHEDRAL, "Cathedral", "Three content.");
  improvement_make(B_COLOSSEUM, "Colosseum");
  improvement_make(B_VETERAN_LAND, "Barracks", "Veterans.");
  improvement_make(B_VETERAN_LAND_2, "Barracks II");
  improvement_make(B_TAX_2, "Bank");
  improvement_make(B_WONDER_NUCLEAR, "Manhattan", "Race.");
  improvement_make(B_WONDER_CATHEDRAL, "Michelangelo");
  // The Barracks page combines both dates: its own advance, Flight, and that of the second
  // building, Steam.
  impr_types[B_VETERAN_LAND].obsolete_by = FLIGHT;
  impr_types[B_VETERAN_LAND_2].obsolete_by = STEAM;
  // The wonder page finds the unit by this flag and takes the advance and the unit name from it,
  // hence the cache rebuild below.
  unit_types[1].flags = 1u << F_NUCLEAR;
  unit_types[1].tech_req = FLIGHT;
  safe_strcpy_array(unit_types[1].name, "Nuclear");
  role_cache_rebuild();

  // The page is a function and not a string because it must be composed after rules() has changed
  // the model; strings would all be made with the unchanged rules.
  struct page_case {
    const char *what;
    std::function<void()> rules;
    std::function<std::string()> page;
    std::string expected;
  };
  // Most cases come in pairs: first the full sentence, then the same page with the one fact
  // missing that the sentence needs. With cathedral_plus at A_LAST, for example, the sentence
  // about Faith goes while the one about Logic stays.
  const std::vector<page_case> cases = {
      {"aqueduct, sewer with a vowel", [] {}, [] { return improvement_page(B_AQUEDUCT); },
       wrapped("Allows a city to grow larger than size 8.  (An Underground Drains is also "
               "required for a city to grow larger than size 16.)  \n")},
      {"aqueduct without a sewer", [] { impr_types[B_SEWER].tech_req = A_LAST; },
       [] { return improvement_page(B_AQUEDUCT); },
       "Allows a city to grow larger than size 8.  \n"},
      {"sewer", [] {}, [] { return improvement_page(B_SEWER); },
       "Allows a city to grow larger than size 16.  Needs an Aqueduct.  "},
      {"cathedral", [] {}, [] { return improvement_page(B_CATHEDRAL); },
       wrapped("Three content.  The discovery of Logic will reduce this by 1.  The discovery of "
               "Faith will increase this by 1.  ")},
      {"cathedral without the advance that helps", [] { game.cathedral_plus = A_LAST; },
       [] { return improvement_page(B_CATHEDRAL); },
       "Three content.  The discovery of Logic will reduce this by 1.  "},
      {"colosseum", [] {}, [] { return improvement_page(B_COLOSSEUM); },
       "The discovery of Steam will increase this by 1.  "},
      {"barracks", [] {}, [] { return improvement_page(B_VETERAN_LAND); },
       wrapped("Veterans.  \n\nNote that discovering Flight or Steam will obsolete any "
               "existing Barracks.  ")},
      {"barracks when the second one never goes",
       [] { impr_types[B_VETERAN_LAND_2].obsolete_by = A_NONE; },
       [] { return improvement_page(B_VETERAN_LAND); }, "Veterans.  "},
      {"barracks II", [] {}, [] { return improvement_page(B_VETERAN_LAND_2); },
       "\n\nThe discovery of Steam will make Barracks II obsolete.  "},
      {"nothing to say", [] {}, [] { return improvement_page(B_TAX_2); }, ""},
      {"the topic's own text", [] {}, [] { return improvement_page(B_TAX_2, "Own words."); },
       "\n\nOwn words."},
      {"the nuclear wonder", [] {}, [] { return wonder_page(B_WONDER_NUCLEAR); },
       wrapped("Allows all players with knowledge of Flight to build Nuclear units.  Race.  ")},
      {"the nuclear wonder with a unit outside the advances",
       [] { unit_types[1].tech_req = TECHS; }, [] { return wonder_page(B_WONDER_NUCLEAR); },
       "Race.  "},
      {"the cathedral wonder", [] {}, [] { return wonder_page(B_WONDER_CATHEDRAL); },
       wrapped("The discovery of Logic will reduce this by 1.  The discovery of Faith will "
               "increase this by 1.  ")},
      {"the cathedral wonder of another variant",
       [] { impr_types[B_WONDER_CATHEDRAL].variant = 1; },
       [] { return wonder_page(B_WONDER_CATHEDRAL); }, ""},
  };
  for (const page_case &c : cases) {
    // The fields that cases may change are saved and put back around each one, so their order does
    // not matter. A new case that touches another field needs it added here.
    int saved_sewer_req = impr_types[B_SEWER].tech_req;
    int saved_obsolete = impr_types[B_VETERAN_LAND_2].obsolete_by;
    int saved_plus = game.cathedral_plus;
    int saved_nuclear_req = unit_types[1].tech_req;
    c.rules();
    // EXPECT lets the loop go on to the restoring lines after a mismatch.
    EXPECT_EQ(c.page(), c.expected) << c.what;
    impr_types[B_SEWER].tech_req = saved_sewer_req;
    impr_types[B_VETERAN_LAND_2].obsolete_by = saved_obsolete;
    game.cathedral_plus = saved_plus;
    unit_types[1].tech_req = saved_nuclear_req;
    // Not saved above, since rules_make gives every variant 0.
    impr_types[B_WONDER_CATHEDRAL].variant = 0;
  }
}

TEST_F(HelpTest, UnitPagesListThePropertiesOfTheType)
{
  struct unit_case {
    const char *what;
    unsigned flags;
    int fuel;
    int capacity;
    std::string expected;
  };
  // Shared by the fuel cases. It ends in a newline, so the one added in the cases makes the blank
  // line that closes the list of properties.
  const std::string fuel_end = "turn in a city, or on a Carrier, or will run out of fuel and be lost.\n";
  const std::string trireme =
      "* Must end turn in a city or next to land, or has a 50% risk of being lost at sea.\n";
  // Fuel 1 gives "end turn", 2 "end second turn" and 4 "end 4th turn"; fuel 0 gives no line. The
  // same capacity field speaks of air, missile or ground units depending on the carrier flags. A
  // missile with F_ONEATTACK gets the missile line in place of the one about ending its turn.
  const std::vector<unit_case> cases = {
      {"fuel 1", 0, 1, 0, wrapped("* Must end " + fuel_end + "\n")},
      {"fuel 2", 0, 2, 0, wrapped("* Must end second " + fuel_end + "\n")},
      {"fuel 4", 0, 4, 0, wrapped("* Must end 4th " + fuel_end + "\n")},
      {"trireme with fuel", 1u << F_TRIREME, 1, 0,
       wrapped(trireme + "* Must end " + fuel_end + "\n")},
      {"carrier", 1u << F_CARRIER, 0, 8, "* Can carry and refuel 8 air units.\n\n"},
      {"missile carrier", 1u << F_MISSILE_CARRIER, 0, 2,
       "* Can carry and refuel 2 missile units.\n\n"},
      {"boat", 0, 0, 3, "* Can carry 3 ground units across water.\n\n"},
      {"spy", (1u << F_DIPLOMAT) | (1u << F_SPY), 0, 0,
       "* Can perform diplomatic actions, plus special spy abilities.\n\n"},
      {"one attack missile", (1u << F_ONEATTACK) | (1u << F_MISSILE), 0, 0,
       "* A missile unit: gets used up in making an attack.\n\n"},
      {"one attack", 1u << F_ONEATTACK, 0, 0, "* Making an attack ends this unit's turn.\n\n"},
      {"settler that founds", (1u << F_SETTLERS) | (1u << F_CITIES) | (1u << F_NONMIL), 0, 0,
       "* Can build new cities.\n* Can perform settler actions.\n"
       "* A non-military unit (cannot attack; no martial law).\n\n"},
      {"nothing special", 0, 0, 0, ""},
  };
  // Every case sets all three fields, so nothing carries over from the one before. The cache is
  // not rebuilt: these lines follow from the fields of the type itself.
  for (const unit_case &c : cases) {
    unit_types[0].flags = c.flags;
    unit_types[0].fuel = c.fuel;
    unit_types[0].transport_cap = c.capacity;
    EXPECT_EQ(unit_page(0), c.expected) << c.what;
  }

  // A missile may also land on the first missile carrier that carries.
  unit_types[0] = unit_type{};
  unit_types[0].flags = 1u << F_MISSILE;
  unit_types[0].fuel = 1;
  unit_types[2].flags = 1u << F_MISSILE_CARRIER;
  // A missile carrier counts as a landing place only when it can hold something, so the capacity
  // must not stay 0.
  unit_types[2].transport_cap = 1;
  role_cache_rebuild();
  EXPECT_EQ(unit_page(0),
            wrapped("* A missile unit: gets used up in making an attack.\n* Must end turn in a "
                    "city, or on a Carrier or Submarine, or will run out of fuel and be lost.\n\n"));

  unit_types[1].flags = (1u << F_PARATROOPERS) | (1u << F_IGZOC);
  unit_types[1].paratroopers_range = 10;
  owned_text_set(unit_types[1].helptext, "Drops from the sky.");
  // The order is the properties, the text of the rules, then the topic's own text, with a blank
  // line between each.
  EXPECT_EQ(unit_page(1, "Own words."),
            "* Can be paradropped from a friendly city (Range: 10).\n"
            "* Ignores zones of control.\n\nDrops from the sky.\n\nOwn words.");

  // A type the rules do not have shows the topic's text as it is.
  std::string user(100, 'u');
  user += " words";
  // Only types 0 to 2 exist here. The text has 106 characters with one space to break at, so
  // getting it back unchanged shows that it was not wrapped.
  EXPECT_EQ(unit_page(7, user.c_str()), user);
  // A type below the count is treated the same way when its advance is A_LAST.
  unit_types[2].tech_req = A_LAST;
  EXPECT_EQ(unit_page(2, user.c_str()), user);
}

TEST_F(HelpTest, UpkeepTextsNameOnlyWhatIsPaid)
{
  struct upkeep_case {
    int shield, food, happy, gold;
    const char *expected;
  };
  // The parts keep a fixed order, and a cost of zero is left out with its comma. When nothing is
  // paid the text is "0" and not empty.
  for (const upkeep_case &c : std::vector<upkeep_case>{{0, 0, 0, 0, "0"},
                                                        {1, 1, 0, 0, "1 shield, 1 food"},
                                                        {0, 2, 0, 0, "2 food"},
                                                        {1, 1, 2, 3, "1 shield, 1 food, 2 unhappy, 3 gold"},
                                                        {0, 0, 1, 0, "1 unhappy"}}) {
    unit_types[0].uk_shield = c.shield;
    unit_types[0].uk_food = c.food;
    unit_types[0].uk_happy = c.happy;
    unit_types[0].uk_gold = c.gold;
    EXPECT_STREQ(help_unit_upkeep_text(0), c.expected);
  }
}

TEST_F(HelpTest, AdvancePagesSayWhatTheAdvanceChanges)
{
  governments[1].tech_req = MASONRY;
  // TF_AIRBASE is set as well, but the page expected below has no line for it.
  advances[MASONRY].flags = (1 << TF_BONUS_TECH) | (1 << TF_BRIDGE) | (1 << TF_AIRBASE);
  game.temple_plus = MASONRY;
  // Workers does not get the settler flag, so it must be missing from the lines that name who can
  // build.
  units_named({"Settlers", "Workers", "Engineers"});
  unit_types[0].flags = 1u << F_SETTLERS;
  unit_types[2].flags = 1u << F_SETTLERS;
  role_cache_rebuild();
  // On this page the topic's own text comes first and the composed lines follow. Engineers stands
  // before Settlers although its type number is higher.
  EXPECT_EQ(tech_page(MASONRY, "Stones.\n"),
            "Stones.\n"
            "Allows changing government to Kingdom.\n"
            "The first player to research Masonry gets an immediate advance.\n"
            "Improves the effect of Temples.\n"
            "Allows Engineers and Settlers to build roads on river squares.\n");

  advances[FAITH].flags = (1 << TF_BOAT_FAST) | (1 << TF_POPULATION_POLLUTION_INC)
                          | (1 << TF_RAILROAD) | (1 << TF_FARMLAND) | (1 << TF_FORTRESS);
  // cathedral_plus is already FAITH from rules_make, so the page has to carry both the improving
  // and the reducing line.
  game.cathedral_minus = FAITH;
  game.colosseum_plus = FAITH;
  // The lines have an order of their own, independent of the flags: fortresses come before
  // railroads and farmland.
  EXPECT_EQ(tech_page(FAITH),
            "Gives sea units one extra move.\n"
            "Increases the pollution generated by the population.\n"
            "Improves the effect of Cathedrals.\n"
            "Reduces the effect of Cathedrals.\n"
            "Improves the effect of Colosseums.\n"
            "Allows Engineers and Settlers to build fortresses.\n"
            "Allows Engineers and Settlers to upgrade roads to railroads.\n"
            "Allows Engineers and Settlers to upgrade irrigation to farmland.\n");
}

TEST_F(HelpTest, TerrainAndGovernmentPagesPutTheRulesTextFirst)
{
  owned_text_set(tile_types[1].helptext, "Rolling land.");
  help_text_terrain(help_text_buffer, sizeof(help_text_buffer), 1, "More.");
  EXPECT_STREQ(help_text_buffer, "Rolling land.\n\nMore.");
  help_text_terrain(help_text_buffer, sizeof(help_text_buffer), 2, "Only this.");
  EXPECT_STREQ(help_text_buffer, "Only this.");
  help_text_terrain(help_text_buffer, sizeof(help_text_buffer), T_VOID, "Lost.");
  // For T_VOID the buffer is emptied, so the page composed before does not remain, and the user
  // text is not shown.
  EXPECT_STREQ(help_text_buffer, "");

  owned_text_set(governments[1].helptext, "A crown.");
  help_text_government(help_text_buffer, sizeof(help_text_buffer), 1, "");
  // The separator follows the rules text even when the topic adds nothing.
  EXPECT_STREQ(help_text_buffer, "A crown.\n\n");

  // The table appends to what the buffer holds; other names add nothing.
  safe_strcpy_array(help_text_buffer, "Before.\n");
  help_terrain_alterations_table("Other", help_text_buffer, sizeof(help_text_buffer));
  EXPECT_STREQ(help_text_buffer, "Before.\n");
  help_terrain_alterations_table("TerrainAlterations", help_text_buffer, sizeof(help_text_buffer));
  // rfind with position 0 tests for the beginning, so the old content must still stand in front of
  // the table.
  EXPECT_EQ(std::string(help_text_buffer).rfind("Before.\nTerrain     Road", 0), 0u);
}

TEST_F(HelpTest, PagesStopAtTheBufferOnAWholeCharacter)
{
  // Two-byte characters: a cut at an odd length would split one.
  std::string user;
  for (int i = 0; i < 40; i++) {
    user += "\xc3\xa4";
  }
  // Room for 19 bytes and the terminator. The improvement page spends 2 on newlines, and of the
  // remaining 17 an even 16 are used, 8 characters. The unit page adds no newlines and fits 18
  // bytes, 9 characters.
  char small[20];
  help_text_improvement(small, sizeof(small), B_TAX_2, user.c_str());
  EXPECT_EQ(std::string(small), "\n\n" + user.substr(0, 16));
  help_text_unit(small, sizeof(small), 0, user.c_str());
  EXPECT_EQ(std::string(small), user.substr(0, 18));

  // A help file entry larger than the shared buffer is cut to it.
  std::string huge(70000, 'h');
  help_file_use("[help_big]\nname = \"Big\"\ntext = \"" + huge + "\", \"tail\"\n");
  boot_help_texts();
  help_topic *big = get_help_item(0);
  ASSERT_NE(big, nullptr);
  // The first paragraph alone fills the buffer, so "tail" finds no room, and one byte is kept for
  // the terminator.
  EXPECT_EQ(strlen(big->text), HELP_TEXT_BUFFER_SIZE - 1);
}

TEST_F(HelpTest, TheShippedHelpHoldsEveryTopicTheMenusAndDialogsOpen)
{
  // No help file was written for this test, so the search goes on to the shipped one.
  boot_help_texts();
  EXPECT_EQ(help_texts_booted, 1);
  // Anything logged while reading is a failure, be it an unused entry or an unknown category.
  for (const std::string &line : captured) {
    ADD_FAILURE() << line;
  }
  for (const char *name :
       {"Marovan", "About", "Copying", "Languages", "Connecting", "Controls", "Chatline",
        "Strategy and tactics", "City Improvements", "Units", "Combat", "Zones of Control",
        "Technology", "Terrain", "Wonders of the World", "Government", "Happiness",
        "Space Race"}) {
    int position = -1;
    help_topic *topic = help_topic_find(name, HT_TEXT, &position);
    // A missing topic still returns a substitute, so the position is what shows that it was found,
    // and reading its text below works either way.
    EXPECT_GE(position, 0) << name;
    EXPECT_GT(strlen(topic->text), 100u) << name;
  }
  help_topics_iter_start();
  // Only plain topics exist after this first reading, so each text in the list comes from the help
  // file.
  for (help_topic *topic = help_topics_iter_next(); topic; topic = help_topics_iter_next()) {
    for (const char *line = topic->text; *line;) {
      size_t length = strcspn(line, "\n");
      EXPECT_LE(length, 68u) << topic->name;
      // Steps over the newline if there is one. At the end of the text nothing is added, so the
      // loop stops on the terminator.
      line += length + (line[length] == '\n');
    }
  }
}

// The default rules of the real server, as a player who joined and started
// a game gets them.
class HelpWithServer : public HelpTest {
protected:
  // The rules the server sends take the place of the small ones made by HelpTest::SetUp.
  void SetUp() override
  {
    HelpTest::SetUp();
    client_state_set(CLIENT_PRE_GAME_STATE);
    server = server_start({});
  }
  void TearDown() override
  {
    // The server ends before the base class frees the texts its rules left in the model.
    process_send(server.child, "quit\n");
    process_finish(server.child);
    HelpTest::TearDown();
  }
  running_server server;
};

TEST_F(HelpWithServer, TheDefaultRulesGiveAPageForEveryItem)
{
  // Nothing has been generated yet, so this is the number of topics from plain sections.
  boot_help_texts();
  int plain_topics = help_topics_count();
  char reason[256];
  ASSERT_EQ(server_connect("hana", "127.0.0.1", server.port, reason, sizeof(reason)), 0) << reason;
  ASSERT_TRUE(wait_line(server, "1: <hana@127.0.0.1> has joined the game."));
  client_pump(500);
  process_send(server.child, "start\n");
  // Waits at most 150 times 200 ms, 30 seconds, and leaves early once the state is reached. If it
  // is not, the ASSERT on the running state ends the test.
  for (int i = 0; i < 150 && client_state_get() != CLIENT_SELECT_RACE_STATE; i++) {
    client_pump(200);
  }
  // The game does not start for this player until a nation and a leader name are sent.
  alloc_nation_packet choice = {0, "Hana", 0, 0};
  write_packet_alloc_nation(&server_connection, &choice);
  for (int i = 0; i < 150 && client_state_get() != CLIENT_GAME_RUNNING_STATE; i++) {
    client_pump(200);
  }
  ASSERT_EQ(client_state_get(), CLIENT_GAME_RUNNING_STATE);

  // The test does not call boot_help_texts again: the counts depend on the client rereading the
  // help when the game starts running.
  int counts[HT_LAST] = {};
  help_topics_iter_start();
  for (help_topic *topic = help_topics_iter_next(); topic; topic = help_topics_iter_next()) {
    counts[topic->type]++;
  }
  EXPECT_EQ(counts[HT_TEXT], plain_topics + 1);  // and the rivers
  EXPECT_EQ(counts[HT_UNITS], game.num_unit_types);
  // Advance 0, the entry for none, gets no topic.
  EXPECT_EQ(counts[HT_TECHS], game.num_tech_types - 1);
  EXPECT_EQ(counts[HT_TERRAIN], 12);
  EXPECT_EQ(counts[HT_GOVERNMENTS], game.government_count);
  // Lower bounds, so that adding a building or wonder to the rules does not break the test.
  EXPECT_GT(counts[HT_IMPROVEMENTS], 30);
  EXPECT_GT(counts[HT_WONDERS], 20);
  int position = -1;
  help_topic_find("Rivers", HT_TEXT, &position);
  EXPECT_EQ(get_help_item(position)->name, std::string("  Rivers"));
  // The topic just before Rivers is a terrain, so Rivers closes that section in the real list too.
  EXPECT_EQ(get_help_item(position - 1)->type, HT_TERRAIN);

  // Every unit type's ruleset text is on its page, and every government
  // is named on the page of the advance that allows it.
  for (int type = 0; type < game.num_unit_types; type++) {
    ASSERT_NE(unit_types[type].helptext, nullptr) << unit_types[type].name;
    std::string help = wrapped(unit_types[type].helptext);
    // Only the first line is searched for. The rules text begins on a new line of the page, so
    // that line breaks at the same place in both.
    EXPECT_NE(unit_page(type).find(help.substr(0, help.find('\n'))), std::string::npos)
        << unit_types[type].name;
  }
  for (int gov = 0; gov < game.government_count; gov++) {
    int tech = governments[gov].tech_req;
    std::string line = std::string("Allows changing government to ") + governments[gov].name;
    EXPECT_NE(tech_page(tech).find(line), std::string::npos) << line;
  }
  // Looks for two kinds of complaint only, because joining and starting a game may log other
  // lines.
  for (const std::string &line : captured) {
    EXPECT_EQ(line.find("help-generate"), std::string::npos) << line;
    EXPECT_EQ(line.find("Unused entries"), std::string::npos) << line;
  }
  server_disconnect();
}

TEST(HelpProbe, AMissingFileLeavesTheHelpUnbootedAndEmpty)
{
  std::string dir = temp_dir_make();
  // Runs in a process of its own so that MAROVAN_PATH can point to an empty folder. The number is
  // how often the probe reads the help, and it prints one line after each reading.
  process_result r = process_run({HELP_PROBE_PATH, "2"}, "", 20.0, {"MAROVAN_PATH=" + dir});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "booted 0, 0 topics\nbooted 0, 0 topics\n");
  std::string missing = "1: Could not find readable helpdata.txt in data path\n"
                        "1: The data path may be set via the environment variable MAROVAN_PATH\n"
                        "1: Current data path is: \"" + dir + "\"\n"
                        "1: Did not read help texts\n";
  size_t first = r.err.find(missing);
  ASSERT_NE(first, std::string::npos) << r.err;
  // Searches past the first report, so it must be the second attempt. That one says "Booting"
  // again, because a failed first reading leaves the flag at 0.
  EXPECT_NE(r.err.find("2: Booting help texts\n" + missing, first + 1), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Rebooting"), std::string::npos);
}

TEST(HelpProbe, AFailedReloadKeepsTheHelpBootedAndLeavesTheListEmpty)
{
  std::string dir = temp_dir_make();
  file_write_all(dir + "/helpdata.txt", "[help_a]\nname = \"A\"\n[help_u]\ngenerate = \"Units\"\n");
  process_result r =
      process_run({HELP_PROBE_PATH, "3", "remove"}, "", 20.0, {"MAROVAN_PATH=" + dir});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // Once read, the help counts as booted: the next reading would make the
  // generated topics, and failing does not undo that.
  EXPECT_EQ(r.out, "booted 1, 1 topics\nbooted 1, 0 topics\nbooted 1, 0 topics\n");
  size_t reboot = r.err.find("2: Rebooting help texts\n1: Could not find readable helpdata.txt");
  EXPECT_NE(reboot, std::string::npos) << r.err;
  // The first reading did succeed and logged this line, so the search starts at the failed one.
  EXPECT_EQ(r.err.find("Booted help texts ok", reboot), std::string::npos) << r.err;
}

TEST(HelpProbe, APlainTopicWithoutANameEndsTheProgram)
{
  std::string dir = temp_dir_make();
  file_write_all(dir + "/helpdata.txt", "[help_a]\nname = \"A\"\n[help_b]\ntext = \"No name.\"\n");
  process_result r = process_run({HELP_PROBE_PATH}, "", 20.0, {"MAROVAN_PATH=" + dir});
  EXPECT_EQ(r.exit_status, 1);
  // The program ends during the reading, before the probe prints its line, even though the first
  // section was in order.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("0: sectionfile " + dir + "/helpdata.txt doesn't contain a 'help_b.name' "
                       "entry\n"),
            std::string::npos)
      << r.err;
}
