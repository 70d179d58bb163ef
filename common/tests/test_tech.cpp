#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "city.h"
#include "game.h"
#include "support.h"
#include "tech.h"
#include "test_world.h"

namespace {

struct advance_row {
  const char *name;
  int req1;
  int req2;
  int flags;
};

void advances_set(const std::vector<advance_row> &rows)
{
  for (advance &entry : advances) {
    entry = advance{};
  }
  for (size_t i = 0; i < rows.size(); i++) {
    safe_strcpy_array(advances[i].name, rows[i].name);
    advances[i].req1 = rows[i].req1;
    advances[i].req2 = rows[i].req2;
    advances[i].flags = rows[i].flags;
  }
  game.num_tech_types = static_cast<int>(rows.size());
}

enum {
  NONE, ALPHABET, BRONZE, WRITING, CURRENCY, TRADE, NEVER, MASONRY, PHILOSOPHY,
  LITERACY, ROADS, BRIDGES,
};

// Trade needs Writing and Currency, which rest on Alphabet and Bronze;
// Philosophy needs Trade and Literacy, and Literacy needs Writing too.
// Never cannot be had.
const std::vector<advance_row> small_tree = {
  {"None", NONE, NONE, 0},
  {"Alphabet", NONE, NONE, 0},
  {"Bronze", NONE, NONE, 0},
  {"Writing", ALPHABET, NONE, 0},
  {"Currency", BRONZE, NONE, 1 << TF_BRIDGE},
  {"Trade", WRITING, CURRENCY, 0},
  {"Never", A_LAST, NONE, 1 << TF_BRIDGE},
  {"Masonry", NONE, NONE, 1 << TF_RAILROAD},
  {"Philosophy", TRADE, LITERACY, 0},
  {"Literacy", WRITING, ALPHABET, 0},
  {"Roads", NONE, NONE, 1 << TF_BRIDGE},
  {"Bridges", ROADS, NEVER, 0},
};

class TechTest : public ::testing::Test {
protected:
  player *pplayer = nullptr;

  void SetUp() override
  {
    world_reset();
    world_players(2);
    advances_set(small_tree);
    for (player &slot : game.players) {
      memset(slot.invs, TECH_UNKNOWN, sizeof(slot.invs));
    }
    pplayer = &game.players[0];
    know({NONE});
  }

  void know(std::initializer_list<int> techs)
  {
    for (int tech : techs) {
      pplayer->invs[tech] = TECH_KNOWN;
    }
    research_recompute_states(pplayer);
  }
};

TEST_F(TechTest, RecomputeMarksReachableAndDropsWhatCannotExist)
{
  pplayer->invs[NEVER] = TECH_KNOWN;
  pplayer->invs[MASONRY] = TECH_MARKED;
  pplayer->invs[PHILOSOPHY] = TECH_REACHABLE;
  pplayer->invs[ROADS] = 7; // a stray byte, as a broken save might hold
  know({ALPHABET});
  const int expected[] = {
    TECH_KNOWN,     TECH_KNOWN,   TECH_REACHABLE, TECH_REACHABLE,
    TECH_UNKNOWN,   TECH_UNKNOWN, TECH_UNKNOWN,   TECH_REACHABLE,
    TECH_UNKNOWN,   TECH_UNKNOWN, TECH_REACHABLE, TECH_UNKNOWN,
  };
  for (int tech = 0; tech <= BRIDGES; tech++) {
    EXPECT_EQ(tech_state_of(pplayer, tech), expected[tech]) << advances[tech].name;
  }
  // Bridges needs Never, which does not exist: never reachable.
  know({ROADS});
  EXPECT_EQ(tech_state_of(pplayer, BRIDGES), TECH_UNKNOWN);
  EXPECT_FALSE(tech_is_valid(NEVER));
  EXPECT_FALSE(tech_is_valid(BRIDGES + 1));
  EXPECT_EQ(tech_state_of(pplayer, A_LAST), TECH_UNKNOWN);
}

TEST_F(TechTest, GoalWalkPrefersTheFirstRequirement)
{
  struct goal_case {
    std::initializer_list<int> known;
    int goal;
    int next;
  };
  const goal_case cases[] = {
    {{}, PHILOSOPHY, ALPHABET},     // down req1: Trade, Writing, Alphabet
    {{ALPHABET}, PHILOSOPHY, WRITING},
    {{ALPHABET, WRITING}, PHILOSOPHY, BRONZE}, // Trade's req1 known: its req2
    {{ALPHABET, WRITING, BRONZE, CURRENCY, TRADE}, PHILOSOPHY, LITERACY},
    {{}, ALPHABET, ALPHABET},       // a reachable goal is its own next step
    {{ALPHABET}, ALPHABET, NONE},   // known
    {{}, NONE, NONE},
    {{}, NEVER, NONE},
    {{ROADS}, BRIDGES, NONE},       // does not exist
    {{}, A_LAST, NONE},
  };
  for (const goal_case &c : cases) {
    SetUp();
    know(c.known);
    EXPECT_EQ(research_goal_next_tech(pplayer, c.goal), c.next)
        << "goal " << c.goal << " with " << c.known.size() << " known";
  }
}

TEST_F(TechTest, StepsCountSharedAncestorsOnceAndLeaveNoMarks)
{
  struct steps_case {
    std::initializer_list<int> known;
    int goal;
    int steps;
  };
  const steps_case cases[] = {
    // Philosophy, Trade, Literacy, Writing, Currency, Alphabet, Bronze:
    // Writing and Alphabet lie on several paths.
    {{}, PHILOSOPHY, 7},
    {{ALPHABET, WRITING}, PHILOSOPHY, 5},
    {{}, WRITING, 2},
    {{WRITING}, WRITING, 0},
    {{}, NONE, 0},
    {{}, NEVER, 0},
    {{}, A_LAST, 0},
  };
  for (const steps_case &c : cases) {
    SetUp();
    know(c.known);
    EXPECT_EQ(research_steps_to_goal(pplayer, c.goal), c.steps) << "goal " << c.goal;
    for (int tech = 0; tech < A_LAST; tech++) {
      ASSERT_NE(tech_state_of(pplayer, tech), TECH_MARKED) << tech;
    }
  }
  // A goal left marked counts nothing, and the marks go all the same.
  pplayer->invs[TRADE] = TECH_MARKED;
  pplayer->invs[CURRENCY] = TECH_MARKED;
  EXPECT_EQ(research_steps_to_goal(pplayer, TRADE), 0);
  EXPECT_EQ(tech_state_of(pplayer, TRADE), TECH_UNKNOWN);
  EXPECT_EQ(tech_state_of(pplayer, CURRENCY), TECH_UNKNOWN);
  EXPECT_EQ(tech_state_of(pplayer, BRONZE), TECH_REACHABLE);
}

// A graph of layers of two advances, each needing both of the layer
// below: 2^60 paths lead to the bottom.
void layered_pairs(int layers)
{
  std::vector<advance_row> rows = {{"None", NONE, NONE, 0}};
  rows.push_back({"a", NONE, NONE, 0});
  rows.push_back({"b", NONE, NONE, 0});
  for (int layer = 1; layer < layers; layer++) {
    int below = static_cast<int>(rows.size()) - 2;
    rows.push_back({"a", below, below + 1, 0});
    rows.push_back({"b", below + 1, below, 0});
  }
  advances_set(rows);
}

TEST_F(TechTest, WalksEndOnGraphsWithManyPathsOrLoops)
{
  layered_pairs(60);
  int top = game.num_tech_types - 2; // "a" of the top layer
  // Nothing is reachable while the player lacks even advance 0, so the
  // walk has to look at every advance; with 0 known it finds the bottom.
  pplayer->invs[NONE] = TECH_UNKNOWN;
  research_recompute_states(pplayer);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(research_goal_next_tech(pplayer, top), NONE);
  EXPECT_EQ(research_steps_to_goal(pplayer, top), 2 * 59 + 1);
  know({NONE});
  EXPECT_EQ(research_goal_next_tech(pplayer, top), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

  // Two advances that need each other.
  advances_set({{"None", NONE, NONE, 0}, {"Egg", 2, NONE, 0}, {"Hen", 1, NONE, 0}});
  research_recompute_states(pplayer);
  EXPECT_EQ(research_goal_next_tech(pplayer, 1), NONE);
  EXPECT_EQ(research_steps_to_goal(pplayer, 1), 2);
}

TEST_F(TechTest, KnowingAnAdvanceCountsItsHolderOnce)
{
  EXPECT_EQ(tech_state_set(pplayer, WRITING, TECH_KNOWN), TECH_UNKNOWN);
  EXPECT_EQ(tech_state_set(pplayer, WRITING, TECH_KNOWN), TECH_KNOWN);
  tech_state_set(pplayer, TRADE, TECH_REACHABLE);
  tech_state_set(&game.players[1], WRITING, TECH_KNOWN);
  EXPECT_EQ(game.tech_holder_counts[WRITING], 2);
  EXPECT_EQ(game.tech_holder_counts[TRADE], 0);
}

TEST_F(TechTest, NamesAndFlags)
{
  EXPECT_EQ(tech_by_name("Trade"), TRADE);
  EXPECT_EQ(tech_by_name("None"), NONE);
  EXPECT_EQ(tech_by_name("trade"), A_LAST);
  game.num_tech_types = TRADE; // Trade is no longer loaded
  EXPECT_EQ(tech_by_name("Trade"), A_LAST);
  game.num_tech_types = BRIDGES + 1;

  EXPECT_EQ(tech_flag_by_name("Bonus_Tech"), TF_BONUS_TECH);
  EXPECT_EQ(tech_flag_by_name("farmland"), TF_FARMLAND);
  EXPECT_EQ(tech_flag_by_name("Farm"), TF_LAST);
  EXPECT_STREQ(tech_flag_names[TF_POPULATION_POLLUTION_INC], "Population_Pollution_Inc");

  EXPECT_TRUE(tech_has_flag(CURRENCY, TF_BRIDGE));
  EXPECT_FALSE(tech_has_flag(CURRENCY, TF_RAILROAD));
  EXPECT_EQ(tech_first_with_flag(0, TF_BRIDGE), CURRENCY);
  EXPECT_EQ(tech_first_with_flag(CURRENCY + 1, TF_BRIDGE), NEVER);
  EXPECT_EQ(tech_first_with_flag(ROADS + 1, TF_BRIDGE), A_LAST);
  EXPECT_EQ(tech_first_with_flag(-5, TF_RAILROAD), MASONRY);
  EXPECT_DEATH(tech_has_flag(ALPHABET, TF_LAST), "flag>=0 && flag<TF_LAST");
  EXPECT_DEATH(tech_first_with_flag(0, -1), "flag>=0 && flag<TF_LAST");
}

TEST_F(TechTest, FlaggedAdvancesCountOnlyWhenKnownAndExisting)
{
  // Never has the flag and is set known, but does not exist.
  pplayer->invs[NEVER] = TECH_KNOWN;
  advances[NONE].flags = 1 << TF_BRIDGE; // advance 0 never counts
  EXPECT_EQ(player_flagged_tech_count(pplayer, TF_BRIDGE), 0);
  EXPECT_FALSE(tech_flag_known_by(pplayer, TF_BRIDGE));
  know({ROADS, CURRENCY});
  EXPECT_EQ(player_flagged_tech_count(pplayer, TF_BRIDGE), 2);
  EXPECT_TRUE(tech_flag_known_by(pplayer, TF_BRIDGE));
  EXPECT_FALSE(tech_flag_known_by(pplayer, TF_RAILROAD));
}

TEST_F(TechTest, TurnsPerAdvanceRoundUp)
{
  pplayer->research.researchpoints = 10;
  game.techlevel = 3;
  game.year = -4000; // 30 points needed
  EXPECT_EQ(research_turns_per_tech(pplayer), 999);
  city *a = world_add_city(0, 101, 1, 1, "A");
  city *b = world_add_city(0, 102, 5, 5, "B");
  world_add_city(1, 103, 8, 2, "Foreign")->science_sum = 1000;
  a->science_sum = 7;
  b->science_sum = 0;
  EXPECT_EQ(research_turns_per_tech(pplayer), 5);
  b->science_sum = 23;
  EXPECT_EQ(research_turns_per_tech(pplayer), 1);
  b->science_sum = -7;
  EXPECT_EQ(research_turns_per_tech(pplayer), 999);
}

}  // namespace
