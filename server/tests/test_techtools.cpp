// Research and the player-level rules in this process, on the unit rules'
// advances: what learning an advance says and chooses next, the bonus
// advance, changing research at the penalty's price, the penalties, the
// starting advances, the Great Library, revolutions under a government
// wonder, and the death of a player.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "city_turn_fixture.h"
#include "events.h"
#include "game.h"
#include "gamelog.h"
#include "map.h"
#include "maphand.h"
#include "packets_request.h"
#include "player.h"
#include "plrhand.h"
#include "savegame_fixture.h"
#include "srv_main.h"
#include "tech.h"
#include "techtools.h"
#include "test_process.h"

namespace {

using texts = std::vector<std::string>;

// Ground for the cases on research. Each starts from the state CityTurnTest sets up, with the
// advance rules laid over it. Cases that loop over several situations call case_reset() and then
// research_rules_reset(), so that the rules written here stand last.
class Research : public CityTurnTest {
protected:
  void SetUp() override
  {
    CityTurnTest::SetUp();
    research_rules_reset();
  }

  // Gunpowder needs Feudalism; every other advance needs nothing.
  void research_rules_reset()
  {
    // An advance costs this many bulbs for each of the player's researchpoints: 10 at one point,
    // 20 at two, 120 at twelve. The bulbs expected below follow from that.
    game.techlevel = 10;
    game.year = -3000;
    // A_LAST stands for no bonus advance, so only the case that sets one can see the philosophers.
    game.bonus_tech = A_LAST;
    // The one requirement in the rules gives the cases both a goal two steps away and an advance
    // that is not reachable at first.
    advances[T_GUNPOWDER].req1 = T_FEUDAL;
    for (int i = 0; i < game.nplayers; i++) {
      // Whether an advance is reachable follows from the requirements and from what is known, so
      // the states have to be worked out again after the requirement above is written.
      research_recompute_states(&game.players[i]);
    }
  }

  static player &ann()
  {
    return game.players[0];
  }

  // Passing A_LAST leaves out none of the advances, which is how a case gets a player who has only
  // future advances left.
  static void know_all_but(int player_no, int lacking)
  {
    for (int tech = 0; tech < game.num_tech_types; tech++) {
      if (tech != lacking) {
        tech_state_set(&game.players[player_no], tech, TECH_KNOWN);
      }
    }
    // The loop writes only the known states. Without this step the advance left out could keep a
    // state from before the others were known.
    research_recompute_states(&game.players[player_no]);
  }

  static std::string name_of(int tech)
  {
    return advances[tech].name;
  }
};

TEST_F(Research, LearningSaysWhatComesNextAndDropsTheSurplus)
{
  // The three ways the next research is found: the step toward the goal, a draw among the
  // reachable advances, and the future advance once nothing else is left.
  const struct {
    const char *name;
    std::function<void()> setup;
    std::string learned;  // "%s": the advance drawn next
    bool drawn;
  } cases[] = {
    {"toward the goal", [] { ann().ai.tech_goal = T_GUNPOWDER; },
     "Game: Learned Bridge Building.  Our scientists focus on Feudalism, goal is Gunpowder.", false},
    {"drawn without a goal", [] {},
     "Game: Learned Bridge Building.  Scientists choose to research %s.", true},
    {"nothing left", [] { know_all_but(0, T_BRIDGE); },
     "Game: Learned Bridge Building.  Scientists choose to research Future Tech. 1.", false},
  };
  for (const auto &c : cases) {
    case_reset();
    research_rules_reset();
    // The bit is that of player 0, so player 1 has an embassy with Ann and hears of what she
    // learns.
    game.players[1].embassy = 1u << 0;
    // One bulb short of the price of 10, so the 4 added below complete the advance.
    ann().research = player_research{9, 1, T_BRIDGE, -1, 0};
    c.setup();
    EXPECT_EQ(player_research_add(&ann(), 4), 1) << c.name;
    int next = ann().research.researching;
    std::string learned = c.learned;
    // The draw can't be foreseen, so the text is completed with the advance actually chosen, after
    // checking that it was a reachable one.
    if (c.drawn) {
      EXPECT_EQ(tech_state_of(&ann(), next), TECH_REACHABLE) << c.name;
      learned.replace(learned.find("%s"), 2, name_of(next));
    }
    EXPECT_EQ(notices_to(0), texts{learned}) << c.name;
    EXPECT_EQ(notices_to(1), texts{"Game: The Ardani have researched Bridge Building."}) << c.name;
    EXPECT_EQ(tech_state_of(&ann(), T_BRIDGE), TECH_KNOWN) << c.name;
    EXPECT_EQ(ann().research.researched, 0) << c.name;  // 13 of 10: the 3 beyond are lost
    EXPECT_EQ(ann().research.researchpoints, 2) << c.name;
    EXPECT_EQ(ann().got_tech, 1) << c.name;
    // The goal outlives Bridge Building only in the first case, where the research moves to
    // Feudalism and Gunpowder is still to come. The condition groups as (drawn or nothing left),
    // then A_NONE, otherwise Gunpowder.
    EXPECT_EQ(ann().ai.tech_goal, c.drawn || next == A_NONE ? A_NONE : T_GUNPOWDER) << c.name;
  }

  // The goal reached is cleared.
  case_reset();
  research_rules_reset();
  // Nothing gathered at a price of 10: the 9 bulbs are not enough and return 0, and the one after
  // them meets the price exactly and returns 1.
  ann().research = player_research{0, 1, T_FEUDAL, -1, 0};
  ann().ai.tech_goal = T_FEUDAL;
  EXPECT_EQ(player_research_add(&ann(), 9), 0);
  EXPECT_EQ(player_research_add(&ann(), 1), 1);
  EXPECT_EQ(ann().ai.tech_goal, A_NONE);
  EXPECT_EQ(tech_state_of(&ann(), T_GUNPOWDER), TECH_REACHABLE);
}

TEST_F(Research, FutureAdvancesCountOn)
{
  // Every real advance is known, so the research stands at A_NONE and goes on with numbered future
  // advances.
  know_all_but(0, A_LAST);
  game.players[1].embassy = 1u << 0;
  // Twelve points make the price 120, which the bulbs added below meet exactly. Learning raises
  // the points to 13 and the count of future advances from 2 to 3, so the notice names 3 as
  // learned and 4 as next.
  ann().research = player_research{0, 12, A_NONE, -1, 0};
  ann().futuretech = 2;
  EXPECT_EQ(player_research_add(&ann(), 120), 1);
  EXPECT_EQ(ann().futuretech, 3);
  EXPECT_EQ(ann().research.researching, A_NONE);
  EXPECT_EQ(ann().research.researchpoints, 13);
  EXPECT_EQ(notices_to(0), texts{"Game: Learned Future Tech. 3.  Researching Future Tech. 4."});
  EXPECT_EQ(notices_to(1), texts{"Game: The Ardani have researched Future Tech. 3."});
}

TEST_F(Research, TheFirstToLearnTheBonusAdvanceGetsItsNextResearchAtOnce)
{
  advances[T_FEUDAL].flags |= 1 << TF_BONUS_TECH;
  game.bonus_tech = T_FEUDAL;
  // The order matters: player 0 learns Feudalism first and takes the bonus, and player 1 then
  // finds it gone. The price of 10 is already gathered for both, so adding 0 bulbs is enough to
  // learn.
  for (int player_no : {0, 1}) {
    player &p = game.players[player_no];
    p.research = player_research{10, 1, T_FEUDAL, -1, 0};
    p.ai.tech_goal = T_GUNPOWDER;
    EXPECT_EQ(player_research_add(&p, 0), 1);
  }
  // The bonus completes the research just chosen, so the notices come in the order learned, bonus,
  // learned. Gunpowder was the goal, which leaves the last choice to a draw, and its name is read
  // back from the research.
  EXPECT_EQ(notices_to(0),
            (texts{"Game: Learned Feudalism.  Our scientists focus on Gunpowder, goal is Gunpowder.",
                   "Game: Great philosophers from all the world join your civilization; you get "
                   "an immediate advance.",
                   "Game: Learned Gunpowder.  Scientists choose to research " +
                       name_of(ann().research.researching) + "."}));
  EXPECT_EQ(tech_state_of(&ann(), T_GUNPOWDER), TECH_KNOWN);
  // Two advances in one call: the points go from 1 to 2 for Feudalism and to 3 for Gunpowder.
  EXPECT_EQ(ann().research.researchpoints, 3);
  // The second learns it as any other advance.
  EXPECT_EQ(notices_to(1),
            texts{"Game: Learned Feudalism.  Our scientists focus on Gunpowder, goal is Gunpowder."});
  EXPECT_EQ(game.players[1].research.researching, T_GUNPOWDER);
}

TEST_F(Research, AChangeCostsThePenaltyOnceAndChangingBackRestores)
{
  // With 7 bulbs and a penalty of 50 the loss is 350 / 100, cut to 3, and 4 are left. The two last
  // cases lose nothing: a change is free in a turn that gained an advance, and a negative stock is
  // not reduced or forgiven.
  const struct {
    const char *name;
    int penalty;
    int bulbs;
    bool gained;  // an advance was gained this turn
    int after_change;
  } cases[] = {
    {"the whole penalty", 100, 7, false, 0},
    {"half, truncating", 50, 7, false, 4},
    {"after an advance", 100, 7, true, 7},
    {"a debt stays", 100, -4, false, -4},
  };
  for (const auto &c : cases) {
    game.techpenalty = c.penalty;
    ann().got_tech = c.gained;
    // The -1 says that no change has been made yet this turn, so the first change below is the one
    // that pays.
    ann().research = player_research{c.bulbs, 2, T_BRIDGE, -1, 0};
    player_set_research(&ann(), T_RAIL);
    EXPECT_EQ(ann().research.researching, T_RAIL) << c.name;
    EXPECT_EQ(ann().research.researched, c.after_change) << c.name;
    // The penalty has been paid by the first change. Charged again, the case at 50 would fall from
    // 4 to 2.
    player_set_research(&ann(), T_FORT);
    EXPECT_EQ(ann().research.researched, c.after_change) << c.name << ": a second change";
    // Going back to the advance the turn began with gives back the bulbs taken, so 4 become 7
    // again.
    player_set_research(&ann(), T_BRIDGE);
    EXPECT_EQ(ann().research.researching, T_BRIDGE) << c.name;
    EXPECT_EQ(ann().research.researched, c.gained ? c.after_change : c.bulbs) << c.name;
  }

  // The same advance, and one not reachable, change nothing.
  game.techpenalty = 100;
  ann().got_tech = 0;
  ann().research = player_research{7, 2, T_BRIDGE, -1, 0};
  // Gunpowder is refused while Feudalism is unknown. The two advances are converted to int because
  // the list must have a single element type.
  for (int tech : {int{T_BRIDGE}, int{T_GUNPOWDER}, A_NONE}) {
    player_set_research(&ann(), tech);
    EXPECT_EQ(ann().research.researching, T_BRIDGE) << tech;
    EXPECT_EQ(ann().research.researched, 7) << tech;
    // A refused request must not count as a change either, or the next real one would pass for a
    // second change and cost nothing.
    EXPECT_EQ(ann().research.changed_from, -1) << tech;
  }
}

TEST_F(Research, AdvancesFromElsewhereCostTheirShareAndDebtsStay)
{
  // The costs are percentages of the advance's price and not of the bulbs at hand. At a price of
  // 20 they take 10, 6 and 24, so the stock runs 20, 10, 4, -20.
  game.diplcost = 50;
  game.freecost = 30;
  game.conquercost = 120;
  ann().research = player_research{20, 2, T_BRIDGE, -1, 0};  // an advance costs 20
  research_penalty_diplomacy(&ann());
  EXPECT_EQ(ann().research.researched, 10);
  // The free penalty also returns what it took, here 30 percent of 20.
  EXPECT_EQ(research_penalty_free(&ann()), 6);
  EXPECT_EQ(ann().research.researched, 4);
  research_penalty_conquest(&ann());
  EXPECT_EQ(ann().research.researched, -20);
  // Bulbs pay off the debt first: -20 and 15 make -5, and nothing is learned.
  EXPECT_EQ(player_research_add(&ann(), 15), 0);
  EXPECT_EQ(ann().research.researched, -5);

  // A debt is not forgiven when the research moves on.
  player_gain_tech(&ann(), T_BRIDGE, false, false);
  // The last argument is false here, and even so the negative stock is carried over to the next
  // research instead of being set to 0.
  EXPECT_EQ(ann().research.researched, -5);
  // Points kept through a gift of the current research.
  ann().research.researched = 8;
  // Kept aside because the gift makes the research move on, and the check at the end compares the
  // new research with the old.
  int current = ann().research.researching;
  // With the last argument true the 8 bulbs gathered for this advance stay for the one that
  // follows.
  player_gain_tech(&ann(), current, false, true);
  EXPECT_EQ(ann().research.researched, 8);
  EXPECT_NE(ann().research.researching, current);
}

TEST_F(Research, StartingAdvancesAreDrawnAmongTheReachableAtTheFirstPrice)
{
  // The advances are drawn, so the same checks run over several draws. The rounds reuse one slot,
  // which also shows that each call starts afresh and doesn't add to the last.
  for (int round = 0; round < 8; round++) {
    ann().ai.tech_goal = T_GUNPOWDER;
    player_give_initial_techs(&ann(), 3);
    int known = 0;
    for (int tech = 0; tech < game.num_tech_types; tech++) {
      known += tech_state_of(&ann(), tech) == TECH_KNOWN;
    }
    EXPECT_EQ(known, 4);  // "None" and three
    // One holder after any number of rounds: the slot's earlier count is taken back before it is
    // given again.
    EXPECT_EQ(game.tech_holder_counts[T_NONE], 1);
    // Starting advances don't raise the price, unlike those learned or given during play.
    EXPECT_EQ(ann().research.researchpoints, 1);
    bool feudal = tech_state_of(&ann(), T_FEUDAL) == TECH_KNOWN;
    // The goal is Gunpowder, so the research is on Feudalism as long as that is unknown, and on
    // Gunpowder once it was among those drawn.
    EXPECT_EQ(ann().research.researching, feudal ? T_GUNPOWDER : T_FEUDAL);
    EXPECT_EQ(tech_state_of(&ann(), ann().research.researching), TECH_REACHABLE);
  }
  // Without a goal the research is drawn, and the counts of a slot used
  // again are given back.
  ann().ai.tech_goal = A_NONE;
  player_give_initial_techs(&ann(), 2);
  EXPECT_EQ(tech_state_of(&ann(), ann().research.researching), TECH_REACHABLE);
  // The sum leaves out "None" at index 0. It must be the 2 just given, with none of the 3 from the
  // last round left in it.
  int holders = 0;
  for (int tech = 1; tech < game.num_tech_types; tech++) {
    holders += game.tech_holder_counts[tech];
  }
  EXPECT_EQ(holders, 2);

  // Fewer advances than asked for: all of them, then the future advance.
  game.num_tech_types = 3;
  player_give_initial_techs(&ann(), 5);
  EXPECT_EQ(tech_state_of(&ann(), T_BRIDGE), TECH_KNOWN);
  EXPECT_EQ(tech_state_of(&ann(), T_RAIL), TECH_KNOWN);
  EXPECT_EQ(ann().research.researching, A_NONE);
  EXPECT_EQ(ann().research.researchpoints, 1);
}

TEST_F(Research, TheGreatLibraryGivesWhatTwoOthersKnowOnceATurn)
{
  // Each case after the first takes away one condition: a second player who knows the advance,
  // Ann's own hold on the wonder, and the wonder not being obsolete.
  const struct {
    const char *name;
    std::vector<int> knowing;  // Radio and Feudalism
    bool holder_is_ann;
    bool obsolete;
    bool given;
  } cases[] = {
    {"known by two", {1, 2}, true, false, true},
    {"known by one", {1}, true, false, false},
    {"another's library", {1, 2}, false, false, false},
    {"obsolete", {1, 2}, true, true, false},
  };
  for (const auto &c : cases) {
    case_reset();
    research_rules_reset();
    game.freecost = 50;
    game.players[1].embassy = 1u << 0;
    wonder_give(c.holder_is_ann ? 0 : 1, B_WONDER_LIBRARY);
    impr_types[B_WONDER_LIBRARY].obsolete_by = c.obsolete ? T_BOAT2 : A_NONE;
    for (int player_no : c.knowing) {
      tech_state_set(&game.players[player_no], T_AIR, TECH_KNOWN);
      tech_state_set(&game.players[player_no], T_FEUDAL, TECH_KNOWN);
    }
    if (c.obsolete) {
      // Player 2 learns the advance and not the holder: the wonder is obsolete as soon as somebody
      // in the game knows it.
      tech_state_set(&game.players[2], T_BOAT2, TECH_KNOWN);
    }
    // Three points make the price 30, and a freecost of 50 percent takes 15 of the 30 bulbs.
    ann().research = player_research{30, 3, T_BRIDGE, -1, 0};
    great_library_step(&ann());
    if (!c.given) {
      EXPECT_TRUE(kept_notices.empty()) << c.name;
      EXPECT_EQ(tech_state_of(&ann(), T_AIR), TECH_REACHABLE) << c.name;
      continue;
    }
    // The first in index order of the two, one a turn.
    EXPECT_EQ(tech_state_of(&ann(), T_AIR), TECH_KNOWN) << c.name;
    EXPECT_EQ(tech_state_of(&ann(), T_FEUDAL), TECH_REACHABLE) << c.name;
    EXPECT_EQ(kept_notices.at(0),
              (kept_notice{0, 0, 0, E_TECH_GAIN, "Game: Radio acquired from The Great Library!"}))
        << c.name;
    EXPECT_EQ(notices_to(1), texts{"Game: The Ardani have aquired Radio from the Great Library"})
        << c.name;
    EXPECT_EQ(ann().research.researched, 15) << c.name;  // half of 30 gone
    // An advance from the library counts like one learned, so the next will cost 40.
    EXPECT_EQ(ann().research.researchpoints, 4) << c.name;
    EXPECT_EQ(ann().research.researching, T_BRIDGE) << c.name;
    // A second call stands for the next turn. Radio is known by now, so Feudalism is the first
    // left that two others know.
    great_library_step(&ann());
    EXPECT_EQ(tech_state_of(&ann(), T_FEUDAL), TECH_KNOWN) << c.name << ": the next turn";
  }
}

TEST_F(Research, AGovernmentWonderShortensTheAnarchyToOneTurn)
{
  for (bool wonder : {false, true}) {
    case_reset();
    if (wonder) {
      wonder_give(0, 63);
    }
    handle_player_revolution(&ann());
    EXPECT_EQ(ann().government, G_ANARCHY);
    // Kept before the countdown lowers it, because the last check depends on the length that was
    // drawn.
    int turns = ann().revolution;
    EXPECT_EQ(notices_to(0), texts{"Game: The Ardani have incited a revolt!"});
    if (wonder) {
      EXPECT_EQ(turns, 1);
    } else {
      EXPECT_GE(turns, 1);
      EXPECT_LE(turns, 5);
    }
    // Only once the count is down may the player choose.
    player_request_packet choice = {};
    choice.government = G_MONARCHY;
    handle_player_government(&ann(), &choice);
    EXPECT_EQ(ann().government, G_ANARCHY);
    player_revolution_countdown(&ann());
    handle_player_government(&ann(), &choice);
    // One countdown is enough only for an anarchy of one turn. Without the wonder the draw may
    // also be 1, so the expectation follows the drawn length and not the flag.
    EXPECT_EQ(ann().government, turns == 1 ? G_MONARCHY : G_ANARCHY) << wonder;
  }
}

TEST_F(Research, RatesNameTheFirstThatExceedsAndTheLimitAdjustsThem)
{
  server_state = RUN_GAME_STATE;
  test_governments[G_MONARCHY].max_single_rate = 40;
  // The first request breaks the limit of 40 twice and is refused for the tax, the second for the
  // luxury though science exceeds it too. So the check goes tax, luxury, science. The third shows
  // that a rate equal to the limit is allowed.
  const struct {
    int tax, luxury, science;
    const char *refusal;
  } requests[] = {
    {45, 45, 10, "Game: Tax rate exceeds the max rate for Monarchy."},
    {10, 45, 45, "Game: Luxury rate exceeds the max rate for Monarchy."},
    {40, 20, 40, nullptr},
  };
  for (const auto &r : requests) {
    kept_notices.clear();
    player_request_packet request = {};
    request.tax = r.tax;
    request.luxury = r.luxury;
    request.science = r.science;
    handle_player_rates(&ann(), &request);
    EXPECT_EQ(notices_to(0), r.refusal ? texts{r.refusal} : texts{});
  }
  EXPECT_EQ(ann().economic.tax, 40);
  EXPECT_EQ(ann().economic.luxury, 20);

  // The adjusted rates are told in the order tax, science, luxury.
  const struct {
    int limit;
    player_economic before, after;  // gold, tax, science, luxury
    texts told;
  } limits[] = {
    {40, {0, 50, 20, 30}, {0, 40, 20, 40},
     {"Game: Tax rate exceeded the max rate for Monarchy; adjusted.",
      "Game: Luxury rate exceeded the max rate for Monarchy; adjusted."}},
    {60, {0, 0, 100, 0}, {0, 40, 60, 0},
     {"Game: Tax rate exceeded the max rate for Monarchy; adjusted.",
      "Game: Science rate exceeded the max rate for Monarchy; adjusted."}},
    {60, {0, 40, 60, 0}, {0, 40, 60, 0}, {}},
  };
  for (const auto &l : limits) {
    kept_notices.clear();
    test_governments[G_MONARCHY].max_single_rate = l.limit;
    ann().economic = l.before;
    player_limit_rates(&ann());
    EXPECT_EQ(ann().economic.tax, l.after.tax) << l.before.tax;
    EXPECT_EQ(ann().economic.science, l.after.science) << l.before.tax;
    EXPECT_EQ(ann().economic.luxury, l.after.luxury) << l.before.tax;
    EXPECT_EQ(notices_to(0), l.told) << l.before.tax;
  }
  // The state is global and outlives the case, so it is put back for those that follow.
  server_state = PRE_GAME_STATE;
}

// Adds a map for every player, which the check for defeat needs because it shows the whole world
// to a player who dies.
class Defeat : public Research {
protected:
  void SetUp() override
  {
    Research::SetUp();
    for (int i = 0; i < game.nplayers; i++) {
      player_map_create(&game.players[i]);
    }
  }

  void TearDown() override
  {
    gamelog_setup(nullptr);
    // Goes over all the slots and not only the players in the game, so no map is left behind
    // whatever a case did to the number of players.
    for (player &slot : game.players) {
      player_map_free(&slot);
    }
    Research::TearDown();
  }
};

TEST_F(Defeat, APlayerWithoutUnitsAndCitiesIsNoMore)
{
  scratch_dir scratch;
  std::string log_path = scratch.path + "/game.log";
  gamelog_setup(log_path.c_str());
  // Player 1 has only a unit and player 2 only a city, and either is enough to stay alive. Ann has
  // neither.
  add_unit(1, U_WARRIORS, 2, 2);
  add_city(2, 5, 5);
  for (int i = 0; i < game.nplayers; i++) {
    player_defeat_check(&game.players[i]);
  }
  EXPECT_EQ(ann().is_alive, 0);
  EXPECT_EQ(game.players[1].is_alive, 1);
  EXPECT_EQ(game.players[2].is_alive, 1);
  // The news goes to everybody, the dead player included, and the count below shows that it goes
  // out once.
  for (int i = 0; i < game.nplayers; i++) {
    EXPECT_EQ(kept_notices.at(i),
              (kept_notice{i, 0, 0, E_DESTROYED, "Game: The Ardani are no more!"}));
  }
  EXPECT_EQ(kept_notices.size(), 3u);
  EXPECT_NE(file_read_all(log_path).find("-3000 Ardan civilization destroyed\n"), std::string::npos)
      << file_read_all(log_path);
  // The dead see the whole map.
  EXPECT_TRUE(tile_known_by(9, 7, &ann()));
  EXPECT_TRUE(tile_known_and_seen_by(9, 7, 0));

  // Once dead, nothing more is said; a barbarian dies unannounced.
  kept_notices.clear();
  player_defeat_check(&ann());
  game.players[1].ai.is_barbarian = 1;
  // Takes the unit that kept player 1 alive, so the check finds nothing left, this time with the
  // barbarian mark set.
  game_drop_unit(static_cast<unit *>(genlist_item_at(&game.players[1].units, 0))->id);
  player_defeat_check(&game.players[1]);
  EXPECT_EQ(game.players[1].is_alive, 0);
  EXPECT_TRUE(kept_notices.empty());
}

}  // namespace
