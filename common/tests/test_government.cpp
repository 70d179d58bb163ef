/*
 * Checks the rules around governments: ruler titles, rate and civil war figures, lookups by name,
 * flags and hints, and whether a player may adopt a government. The fixture builds a table of
 * three governments and four advances by hand, one of which cannot exist. The tests also draw the
 * line between queries that answer an odd index with a plain value and those that stop the program
 * with an assertion.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "government.h"
#include "improvement.h"
#include "tech.h"
#include "test_log_capture.h"
#include "test_world.h"

namespace {

// These are indexes into the table built in SetUp, so their order must match the names and
// advances listed there. The same holds for the advances below.
enum { ANARCHY, MONARCHY, REPUBLIC, NUM_GOVS };
enum { NONE, CEREMONY, CODE_OF_LAWS, NEVER, NUM_TECHS };

// The improvement id whose wonder lets its owner choose a government without knowing the advance.
constexpr int WONDER_ANY_GOVERNMENT = 63;

class GovernmentTest : public LogCaptureTest {
protected:
  void SetUp() override
  {
    LogCaptureTest::SetUp();
    world_reset();
    world_players(2);
    const char *tech_names[NUM_TECHS] = {"None", "Ceremony", "Code of Laws", "Never"};
    for (int tech = 0; tech < NUM_TECHS; tech++) {
      advances[tech] = advance{};
      safe_strcpy_array(advances[tech].name, tech_names[tech]);
    }
    // A first requirement of A_LAST marks the advance as one that does not exist, which puts
    // Republic out of reach.
    advances[NEVER].req1 = A_LAST;
    game.num_tech_types = NUM_TECHS;
    // This covers every slot, not just the two players in use. Knowing the first advance is what
    // opens Anarchy to all of them.
    for (player &slot : game.players) {
      memset(slot.invs, TECH_UNKNOWN, sizeof(slot.invs));
      slot.invs[NONE] = TECH_KNOWN;
    }

    // The zeroed memory gives each government a null title array, which TearDown can pass to free
    // even if no title was added.
    governments = static_cast<government *>(QEL_CALLOC(NUM_GOVS, sizeof(government)));
    game.government_count = NUM_GOVS;
    const char *names[NUM_GOVS] = {"Anarchy", "Monarchy", "Republic"};
    const int techs[NUM_GOVS] = {NONE, CEREMONY, NEVER};
    for (int gov = 0; gov < NUM_GOVS; gov++) {
      governments[gov].index = gov;
      safe_strcpy_array(governments[gov].name, names[gov]);
      governments[gov].tech_req = techs[gov];
      // This yields limits of 60, 70 and 80 and civil war chances of 90, 80 and 70, so a wrong
      // index shows up as a wrong number.
      governments[gov].max_single_rate = 60 + 10 * gov;
      governments[gov].civil_war_chance = 90 - 10 * gov;
    }
    // Flags and hints are bit sets, with the enum value as the bit's position.
    governments[MONARCHY].flags = 1 << G_HAS_SENATE | 1 << G_RAPTURE_CITY_GROWTH;
    governments[MONARCHY].hints = 1 << G_FAVORS_GROWTH;
    for (impr_type &type : impr_types) {
      type = impr_type{};
      // No improvement exists until a test gives it a real advance, so no wonder has an effect by
      // accident.
      type.tech_req = A_LAST;
    }
  }

  void TearDown() override
  {
    for (int gov = 0; gov < NUM_GOVS; gov++) {
      // The title arrays hang off the table entries and have to go before the table itself.
      free(governments[gov].ruler_titles);
    }
    free(governments);
    governments = nullptr;
    game.government_count = 0;
    LogCaptureTest::TearDown();
  }
};

TEST_F(GovernmentTest, RulerTitlesByNationSexAndDefault)
{
  // The default for all nations is added before the entry of nation 3, so a search that stopped at
  // the first usable entry would wrongly return "King".
  government_add_ruler_title(&governments[MONARCHY], RULER_TITLE_ALL_NATIONS, "King", "Queen");
  government_add_ruler_title(&governments[MONARCHY], 3, "Khan", "Khatun");
  government_add_ruler_title(&governments[REPUBLIC], 3, "Consul", "Consul");
  government_add_ruler_title(&governments[REPUBLIC], RULER_TITLE_ALL_NATIONS,
                             "A title far longer than thirty-one characters", "Lady");
  EXPECT_EQ(governments[MONARCHY].num_ruler_titles, 2);

  struct title_case {
    int gov;
    bool is_male;
    int nation;
    const char *title;
  };
  // The long title is cut to its first 31 characters. Anarchy has no titles and falls back on
  // "Mr." and "Ms.", with a line in the log.
  const title_case cases[] = {
    {MONARCHY, true, 3, "Khan"},  // its own entry, though the default comes first
    {MONARCHY, false, 3, "Khatun"},
    {MONARCHY, true, 4, "King"},
    {MONARCHY, false, 0, "Queen"},
    {REPUBLIC, true, 3, "Consul"},
    {REPUBLIC, true, 5, "A title far longer than thirty-"},
    {ANARCHY, true, 3, "Mr."},
    {ANARCHY, false, 3, "Ms."},
  };
  for (const title_case &c : cases) {
    EXPECT_STREQ(get_ruler_title(c.gov, c.is_male, c.nation), c.title)
        << c.gov << " " << c.is_male << " " << c.nation;
  }
  // The second, identical line waits in the log's repeat folding.
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured[0], "1: get_ruler_title: found no title for government 0 (Anarchy) nation 3");
  // A missing title is tolerated, but an index outside the table is a fatal error.
  EXPECT_DEATH(get_ruler_title(NUM_GOVS, true, 0),
               "game.government_count > 0 && gov >= 0 && gov < game.government_count");
}

TEST_F(GovernmentTest, IndexQueriesAnswerPlainlyOutsideTheTable)
{
  struct index_case {
    int gov;
    int rate_limit;
    int civil_war;
    const char *name;
  };
  // G_MAGIC gets answers of its own: a full rate of 100 and no civil war. Other indexes outside
  // the table get a rate of 50, and both kinds have an empty name.
  const index_case cases[] = {
    {ANARCHY, 60, 90, "Anarchy"},
    {REPUBLIC, 80, 70, "Republic"},
    {G_MAGIC, 100, 0, ""},
    {NUM_GOVS, 50, 0, ""},
    {-1, 50, 0, ""},
  };
  for (const index_case &c : cases) {
    EXPECT_EQ(government_rate_limit(c.gov), c.rate_limit) << c.gov;
    EXPECT_EQ(government_civil_war_odds(c.gov), c.civil_war) << c.gov;
    EXPECT_STREQ(government_name_of(c.gov), c.name) << c.gov;
  }
}

TEST_F(GovernmentTest, LookupsOfGovernmentsFlagsAndHints)
{
  EXPECT_EQ(government_by_name("monarchy"), &governments[MONARCHY]);
  EXPECT_EQ(government_by_name("Despotism"), nullptr);
  // Case is ignored but the whole name must match: "has_senate" is found, while "Senate" gives
  // G_LAST_FLAG, the value for not found.
  EXPECT_EQ(government_flag_by_name("has_senate"), G_HAS_SENATE);
  EXPECT_EQ(government_flag_by_name("Build_Veteran_Diplomats"), G_BUILD_VETERAN_DIPLOMATS);
  EXPECT_EQ(government_flag_by_name("Senate"), G_LAST_FLAG);
  EXPECT_EQ(government_hint_by_name("IS_NICE"), G_IS_NICE);
  EXPECT_EQ(government_hint_by_name("Nice"), G_LAST_HINT);

  EXPECT_TRUE(government_flag_set(&governments[MONARCHY], G_RAPTURE_CITY_GROWTH));
  EXPECT_FALSE(government_flag_set(&governments[MONARCHY], G_UNBRIBABLE));
  EXPECT_TRUE(government_hint_set(&governments[MONARCHY], G_FAVORS_GROWTH));
  EXPECT_FALSE(government_hint_set(&governments[MONARCHY], G_IS_NICE));
  // The not-found value of the name lookup is refused here, so a caller must test for it before
  // asking about the flag.
  EXPECT_DEATH(government_flag_set(&governments[0], G_LAST_FLAG),
               "flag>=G_FIRST_FLAG && flag<G_LAST_FLAG");
  EXPECT_DEATH(government_hint_set(&governments[0], -1),
               "hint>=G_FIRST_HINT && hint<G_LAST_HINT");
}

TEST_F(GovernmentTest, GovernmentsOfPlayersAndCities)
{
  game.players[1].government = REPUBLIC;
  city *pcity = world_add_city(1, 101, 2, 2);
  EXPECT_EQ(government_at(MONARCHY), &governments[MONARCHY]);
  EXPECT_EQ(government_of_player_number(1), &governments[REPUBLIC]);
  EXPECT_EQ(player_government(&game.players[1]), &governments[REPUBLIC]);
  EXPECT_EQ(city_government(pcity), &governments[REPUBLIC]);
  EXPECT_DEATH(government_at(-1),
               "game.government_count > 0 && gov >= 0 && gov < game.government_count");
  // Only players 0 and 1 are in the game, so number 2 fails although its slot exists.
  EXPECT_DEATH(government_of_player_number(2), "player_num >= 0 && player_num < game.nplayers");
  EXPECT_DEATH(player_government(nullptr), "pplayer");
  EXPECT_DEATH(city_government(nullptr), "pcity");
  // The rate query accepts G_MAGIC, but there is no table entry to return for it, so this lookup
  // must stop.
  game.players[0].government = G_MAGIC;
  EXPECT_DEATH(player_government(&game.players[0]), "gov < game.government_count");
}

TEST_F(GovernmentTest, AdoptingNeedsTheAdvanceOrAWonder)
{
  player *pplayer = &game.players[0];
  EXPECT_TRUE(player_may_adopt_government(pplayer, ANARCHY));
  EXPECT_TRUE(player_may_adopt_government(&game.players[1], ANARCHY));
  EXPECT_FALSE(player_may_adopt_government(pplayer, MONARCHY));
  EXPECT_FALSE(player_may_adopt_government(pplayer, REPUBLIC));
  pplayer->invs[CEREMONY] = TECH_KNOWN;
  EXPECT_TRUE(player_may_adopt_government(pplayer, MONARCHY));

  // The wonder frees the choice, but not of a government that needs an
  // advance that does not exist.
  pplayer->invs[CEREMONY] = TECH_UNKNOWN;
  // To count, the wonder needs an advance that exists, the wonder mark, a city that has built it
  // and an entry in the wonder table naming that city.
  impr_types[WONDER_ANY_GOVERNMENT].tech_req = NONE;
  impr_types[WONDER_ANY_GOVERNMENT].is_wonder = 1;
  world_add_city(0, 101, 2, 2)->improvements[WONDER_ANY_GOVERNMENT] = 1;
  game.wonder_city_ids[WONDER_ANY_GOVERNMENT] = 101;
  EXPECT_TRUE(player_may_adopt_government(pplayer, MONARCHY));
  EXPECT_FALSE(player_may_adopt_government(pplayer, REPUBLIC));
  // The city belongs to player 0, and the wonder does nothing for other players.
  EXPECT_FALSE(player_may_adopt_government(&game.players[1], MONARCHY));
  EXPECT_DEATH(player_may_adopt_government(pplayer, NUM_GOVS),
               "game.government_count > 0 && government >= 0 && government < game.government_count");
}

}  // namespace
