// The research advisor on a hand-made advance graph of the unit rules: a
// diamond where Refrigeration needs Railroad and Construction, which both
// need Bridge Building.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aitech.h"
#include "city_turn_fixture.h"
#include "nation.h"
#include "tech.h"
#include "techtools.h"

namespace {

using texts = std::vector<std::string>;

constexpr int TOP = T_FARM;     // needs the two sides
constexpr int LEFT = T_RAIL;    // needs the root
constexpr int RIGHT = T_FORT;   // needs the root
constexpr int ROOT = T_BRIDGE;  // needs nothing

class ResearchGoals : public CityTurnTest {
protected:
  void SetUp() override
  {
    CityTurnTest::SetUp();
    diamond_reset();
  }

  void diamond_reset()
  {
    advances[LEFT].req1 = ROOT;
    advances[RIGHT].req1 = ROOT;
    advances[TOP].req1 = LEFT;
    advances[TOP].req2 = RIGHT;
    game.techlevel = 10;
    for (int i = 0; i < game.nplayers; i++) {
      research_recompute_states(&game.players[i]);
    }
    for (int &want : ann().ai.tech_want) {
      want = 0;
    }
    ann().ai.tech_goal = A_NONE;
    nation &own = nations[ann().race];
    for (int &goal : own.tech_goals) {
      goal = A_NONE;
    }
    own.wonder = B_LAST;
    research_steps_reset(&ann());
  }

  void full_reset()
  {
    case_reset();
    diamond_reset();
  }

  static player &ann()
  {
    return game.players[0];
  }

  static void learn(int tech)
  {
    tech_state_set(&ann(), tech, TECH_KNOWN);
    research_recompute_states(&ann());
    research_steps_reset(&ann());
  }
};

TEST_F(ResearchGoals, StepsAndMissingRequirementsAreCountedOncePerAdvance)
{
  EXPECT_EQ(ann().ai.tech_steps[A_NONE], 0);
  EXPECT_EQ(ann().ai.tech_steps[ROOT], 1);
  EXPECT_EQ(ann().ai.tech_steps[LEFT], 2);
  EXPECT_EQ(ann().ai.tech_steps[TOP], 4);

  // The root lies on both paths to the top: one mark, whichever path
  // reaches it first.
  unsigned char marks[A_LAST] = {};
  research_missing_count(&ann(), TOP, marks);
  for (int tech = 0; tech < game.num_tech_types; tech++) {
    bool on_the_way = tech == ROOT || tech == LEFT || tech == RIGHT;
    EXPECT_EQ(marks[tech], on_the_way ? 1 : 0) << advances[tech].name;
  }

  // Known requirements are not marked, and a requirement of 200 (an
  // advance that never comes) marks nothing.
  learn(ROOT);
  unsigned char after[A_LAST] = {};
  research_missing_count(&ann(), TOP, after);
  EXPECT_EQ(after[ROOT] + after[LEFT] + after[RIGHT], 2);
  advances[TOP].req2 = A_LAST;
  unsigned char never[A_LAST] = {};
  research_missing_count(&ann(), TOP, never);
  EXPECT_EQ(never[LEFT], 0);
}

TEST_F(ResearchGoals, WantsSpreadOverTheRequirementsAndPickResearchAndGoal)
{
  const struct {
    const char *name;
    int top_want, root_want;
    int cities;
    int research_want;  // the root is the only reachable advance
    int goal, goal_want;
  } cases[] = {
    // The top's 40 over 4 steps gives each of the three below 10; the
    // top's spread is (40 + 3 x 10) / 4.
    {"want on the top", 40, 0, 0, 10, TOP, 17},
    {"two cities halve the wants", 40, 0, 2, 5, TOP, 8},
    // A reachable advance's want counts fully for it; the sides see it
    // through their spread only: (0 + 30) / 2.
    {"want on the reachable root", 0, 30, 0, 30, ROOT, 30},
    {"nothing wanted", 0, 0, 0, 0, A_NONE, 0},
  };
  for (const auto &c : cases) {
    full_reset();
    for (int i = 0; i < c.cities; i++) {
      make_city(0, 2 + 3 * i, 2);
    }
    ann().ai.tech_want[TOP] = c.top_want;
    ann().ai.tech_want[ROOT] = c.root_want;
    ann().research.researching = ROOT;
    tech_choice research = {A_LAST, -1, -1};
    tech_choice goal = {A_LAST, -1, -1};
    research_wants_compute(&ann(), &research, &goal);
    EXPECT_EQ(research.choice, ROOT) << c.name;
    EXPECT_EQ(research.want, c.research_want) << c.name;
    EXPECT_EQ(research.type, c.research_want) << c.name;  // the root is the current research
    EXPECT_EQ(goal.choice, c.goal) << c.name;
    EXPECT_EQ(goal.want, c.goal_want) << c.name;
  }
}

TEST_F(ResearchGoals, GoalFollowsTheWantsOrElseTheNationsNearestPreference)
{
  const int wonder = B_WONDER_SPACE + 1;
  const struct {
    const char *name;
    int top_want;
    int nation_goal;   // A_NONE: none
    int wonder_tech;   // A_NONE: no preferred wonder
    bool wonder_built;
    int gov_tech;      // A_NONE: the preferred government may be adopted
    int old_goal, goal;
  } cases[] = {
    {"the wanted goal", 40, LEFT, A_NONE, false, A_NONE, A_NONE, TOP},
    {"the nation's goal", 0, TOP, A_NONE, false, A_NONE, A_NONE, TOP},
    {"the wonder's advance is nearer", 0, TOP, RIGHT, false, A_NONE, A_NONE, RIGHT},
    {"the nation's goal is nearer", 0, ROOT, RIGHT, false, A_NONE, A_NONE, ROOT},
    {"a wonder already built", 0, TOP, RIGHT, true, A_NONE, A_NONE, TOP},
    {"the wonder alone", 0, A_NONE, LEFT, false, A_NONE, A_NONE, LEFT},
    {"the government's advance is nearer", 0, TOP, A_NONE, false, LEFT, A_NONE, LEFT},
    {"the nation's goal is nearer than the government's", 0, ROOT, A_NONE, false, TOP, A_NONE,
     ROOT},
    {"the government alone", 0, A_NONE, A_NONE, false, TOP, A_NONE, TOP},
    {"nothing: the old goal stays", 0, A_NONE, A_NONE, false, A_NONE, RIGHT, RIGHT},
  };
  for (const auto &c : cases) {
    full_reset();
    ann().ai.tech_want[TOP] = c.top_want;
    ann().ai.tech_goal = c.old_goal;
    nation &own = nations[ann().race];
    own.tech_goals[0] = A_NONE;
    own.tech_goals[1] = c.nation_goal;
    if (c.wonder_tech != A_NONE) {
      own.wonder = wonder;
      impr_types[wonder].tech_req = c.wonder_tech;
      game.wonder_city_ids[wonder] = c.wonder_built ? 77 : 0;
    }
    own.government = G_MONARCHY;
    test_governments[G_MONARCHY].tech_req = c.gov_tech;
    research_goal_choose(&ann());
    EXPECT_EQ(ann().ai.tech_goal, c.goal) << c.name;
    game.wonder_city_ids[wonder] = 0;
  }
}

TEST_F(ResearchGoals, SwitchesResearchWhenThePickIsWantedMoreThanThePointsAtStake)
{
  const struct {
    const char *name;
    bool got_tech;
    int researched;
    int researching;
  } cases[] = {
    // Just after an advance nothing is at stake.
    {"after an advance", true, 5, LEFT},
    // Without one the 5 points gathered count against the want of 8.
    {"a small loss", false, 5, LEFT},
    {"a loss above the want", false, 9, RIGHT},
  };
  for (const auto &c : cases) {
    full_reset();
    learn(ROOT);
    ann().got_tech = c.got_tech;
    ann().research.researched = c.researched;
    ann().research.researching = RIGHT;
    ann().ai.tech_want[LEFT] = 8;
    kept_notices.clear();
    research_switch_check(&ann());
    EXPECT_EQ(ann().research.researching, c.researching) << c.name;
    EXPECT_EQ(ann().ai.tech_goal, LEFT) << c.name;
    EXPECT_EQ(notices_to(0), texts{"Game: Technology goal is Railroad."}) << c.name;
  }

  // With nothing wanted the goal stays as it was, unannounced.
  full_reset();
  ann().ai.tech_goal = TOP;
  research_switch_check(&ann());
  EXPECT_EQ(ann().ai.tech_goal, TOP);
  EXPECT_TRUE(notices_to(0).empty());
}

TEST_F(ResearchGoals, AHumanPlayerAtTheStartTakesTheNationsGoal)
{
  // Only at the very start (one research point so far) does a human's
  // empty goal get the nation's preference.
  for (int points : {1, 2}) {
    full_reset();
    ann().ai.control = 0;
    nations[ann().race].tech_goals[0] = TOP;
    ann().research = player_research{0, points, A_NONE, -1, 0};
    int next = player_research_by_goal(&ann());
    EXPECT_EQ(next, points == 1 ? ROOT : A_NONE) << points;
    EXPECT_EQ(ann().ai.tech_goal, points == 1 ? TOP : A_NONE) << points;
  }
}

TEST_F(ResearchGoals, AdvisorPreferenceScalesAChoice)
{
  nations[ann().race].advisors[2] = 50;
  tech_choice choice = {TOP, 41, 0};
  tech_choice_weigh(&ann(), &choice, 2);
  EXPECT_EQ(choice.want, 20);
  advisor_trade_tech_choice(&ann(), &choice);
  EXPECT_EQ(choice.want, 0);
}

}  // namespace
