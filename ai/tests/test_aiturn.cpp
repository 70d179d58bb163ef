// The computer players' turn with recorders in the step table: the end of
// turn in order, the unit pass over a snapshot of ids, the dispatch by unit
// kind, the idle barbarians, and the settlers pass of every player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aihand.h"
#include "aisteps.h"
#include "aiunit.h"
#include "city_turn_fixture.h"
#include "plrhand.h"
#include "settlers.h"
#include "unittools.h"

namespace {

using texts = std::vector<std::string>;

// The log shared by the recorders and the tests. The recorders capture nothing, so it lives at
// namespace scope and outlasts a single test. Comparing the whole vector checks the order, the
// count and the absence of other steps at once.
texts calls;

void note(const std::string &what)
{
  calls.push_back(what);
}

// The number tells whose turn a step belongs to; hooks that are given no player are noted by their
// bare name.
void note_player(const std::string &what, const player *pplayer)
{
  note(what + " " + std::to_string(pplayer->player_no));
}

// The id becomes text at once, so an entry can still be compared after its unit has been wiped or
// handed over.
void note_unit(const std::string &what, const unit *punit)
{
  note(what + " " + std::to_string(punit->id));
}

// Every step of the table notes its name (with the player or unit it was
// given) and does nothing else.
void recorders_install()
{
  // The table is global: what goes in here stays until ai_steps_reset in TearDown. A test may
  // replace single entries afterwards.
  ai_step_table &s = ai_steps;
  s.ai_turn_begin_hook = [] { note("ai_turn_begin_hook"); };
  s.diplomat_step = [](player *, unit *u) { note_unit("diplomat_step", u); };
  s.caravan_step = [](player *, unit *u) { note_unit("caravan_step", u); };
  s.barbarian_leader_step = [](player *, unit *u) { note_unit("barbarian_leader_step", u); };
  s.ferry_step = [](player *, unit *u) { note_unit("ferry_step", u); };
  s.military_unit_step = [](player *, unit *u) { note_unit("military_unit_step", u); };
  s.unit_explore_step = [](player *, unit *u) {
    note_unit("unit_explore_step", u);
    return 0;
  };
  s.research_steps_reset = [](player *p) { note_player("research_steps_reset", p); };
  s.ai_cities_turn = [](player *p) { note_player("ai_cities_turn", p); };
  s.ai_rates_set = [](player *p) { note_player("ai_rates_set", p); };
  s.ai_manage_government = [](player *p) { note_player("ai_manage_government", p); };
  s.ai_diplomacy_hook = [] { note("ai_diplomacy_hook"); };
  s.research_switch_check = [](player *p) { note_player("research_switch_check", p); };
  s.ai_spaceship_turn = [](player *p) { note_player("ai_spaceship_turn", p); };
  s.ai_turn_end_hook = [] { note("ai_turn_end_hook"); };
  s.settler_claims_mark_all = [] { note("settler_claims_mark_all"); };
  s.enemy_reach_build = [] { note("enemy_reach_build"); };
  s.city_square_values_cache = [](city *c) { note("city_square_values_cache " + std::string(c->name)); };
  s.settler_choose_work = [](player *, unit *u) {
    note_unit("settler_choose_work", u);
    return 0;
  };
}

class AiTurn : public CityTurnTest {
protected:
  // The base fixture comes first, because the loop below needs its players. The log is emptied
  // since entries of the previous test would still be in it.
  void SetUp() override
  {
    CityTurnTest::SetUp();
    calls.clear();
    recorders_install();
    // Everybody starts as a computer player; a test that needs a human sets control back to 0.
    for (int i = 0; i < game.nplayers; i++) {
      game.players[i].ai.control = 1;
    }
  }
  // Without the reset the recorders would stay in the global table for whatever test runs next.
  void TearDown() override
  {
    ai_steps_reset();
    CityTurnTest::TearDown();
  }

  static player *pl(int player_no) { return &game.players[player_no]; }
};

TEST_F(AiTurn, TheEndOfTurnRunsItsEightStepsInOrderForComputerPlayersOnly)
{
  ai_turn_end(pl(1));
  EXPECT_EQ(calls, (texts{"research_steps_reset 1", "ai_cities_turn 1", "ai_rates_set 1",
                          "ai_manage_government 1", "ai_diplomacy_hook",
                          "research_switch_check 1", "ai_spaceship_turn 1",
                          "ai_turn_end_hook"}));

  // The server's end of a player's turn calls it first, for computer
  // players alone.
  calls.clear();
  pl(0)->ai.control = 0;
  player_turn_end_update(pl(0));
  EXPECT_EQ(calls, texts{});
  player_turn_end_update(pl(2));
  // This has to stop the test on failure, since front() on an empty vector is undefined.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "research_steps_reset 2");
}

TEST_F(AiTurn, TheStepBeginsWithItsHookAndThenMovesTheUnits)
{
  unit *warriors = add_unit(0, U_WARRIORS, 1, 1);
  ai_turn_begin(pl(0));
  EXPECT_EQ(calls, (texts{"ai_turn_begin_hook", "military_unit_step " + std::to_string(warriors->id)}));
}

// The steps of the pass: the first unit kills the third, the second hands
// the fourth to another player, the fifth makes a new unit.
TEST_F(AiTurn, TheUnitPassSkipsTheDeadAndTheGoneAndNeverMeetsNewUnits)
{
  // Static, because the step below captures nothing and so cannot reach ordinary locals. made is
  // set to 0 by hand, as its old value would survive a repeated run in the same process.
  static int ids[5];
  static int made;
  made = 0;
  for (int &id : ids) {
    id = add_unit(0, U_WARRIORS, 2, 2)->id;
  }
  static AiTurn *self;
  // Assigned apart from the declaration, so that a repeated run gets its own fixture object and
  // not the first one's address.
  self = this;
  ai_steps.military_unit_step = [](player *, unit *u) {
    note_unit("military_unit_step", u);
    // Both are looked up again on each call, so the kill and the handover happen only while their
    // target can still be found.
    unit *victim = unit_lookup_id(ids[2]);
    unit *given = player_unit_by_id(&game.players[0], ids[3]);
    if (u->id == ids[0] && victim) {
      unit_wipe(victim);
    } else if (u->id == ids[1] && given) {
      // The handover is done by hand: the unit leaves one list, joins the other and changes its
      // owner. The three belong together, or lists and owner would disagree.
      genlist_drop(&game.players[0].units, given);
      unit_list_put_back(&game.players[1].units, given);
      given->owner = 1;
    } else if (u->id == ids[4] && made == 0) {
      // Done once only: with made set, the second pass adds no further unit.
      made = self->add_unit(0, U_WARRIORS, 2, 2)->id;
    }
  };
  ai_units_turn(pl(0));
  auto step = [](int id) { return "military_unit_step " + std::to_string(id); };
  // Five units give three entries: the third is dead and the fourth belongs to player 1 before its
  // turn comes. The new unit stands at the end of the list, where a walk over the live list would
  // still have reached it.
  EXPECT_EQ(calls, (texts{step(ids[0]), step(ids[1]), step(ids[4])}));
  ASSERT_NE(made, 0);

  // The next pass meets the new unit, in list order.
  calls.clear();
  ai_units_turn(pl(0));
  EXPECT_EQ(calls, (texts{step(ids[0]), step(ids[1]), step(ids[4]), step(made)}));

  // A player without units: nothing.
  calls.clear();
  ai_units_turn(pl(2));
  EXPECT_EQ(calls, texts{});
}

TEST_F(AiTurn, TheDispatchTakesTheFirstRuleThatMatchesTheUnitsKind)
{
  // Two types of the fixture are borrowed under local names; the loop gives them the role and
  // flags they need here.
  enum { U_LEADER = U_PARATROOPERS, U_EXPLORER = U_GONE };
  // extra_flags makes a unit fit two rules, which shows their order: a diplomat with F_CARAVAN
  // still takes diplomat_step, and settlers with F_CARAVAN take no step at all. The moves show
  // which rules ask for them: diplomats, caravans, leaders and transports act with 0 left,
  // military and other units do not.
  struct dispatch_case {
    const char *what;
    int type;
    unsigned extra_flags;
    int moves;
    const char *step; // "" none
  } cases[] = {
    {"diplomat", U_DIPLOMAT, 0, 3, "diplomat_step"},
    {"spy", U_SPY, 0, 3, "diplomat_step"},
    {"diplomat caravan", U_DIPLOMAT, flag_bit(F_CARAVAN), 3, "diplomat_step"},
    {"diplomat without moves", U_DIPLOMAT, 0, 0, "diplomat_step"},
    {"settlers", U_SETTLERS, flag_bit(F_CARAVAN), 3, ""},
    {"caravan", U_CARAVAN, 0, 0, "caravan_step"},
    {"leader", U_LEADER, 0, 0, "barbarian_leader_step"},
    {"transport", U_TRIREME, 0, 0, "ferry_step"},
    {"military", U_WARRIORS, 0, 3, "military_unit_step"},
    {"military without moves", U_WARRIORS, 0, 0, ""},
    {"other", U_EXPLORER, 0, 3, "unit_explore_step"},
    {"other without moves", U_EXPLORER, 0, 0, ""},
  };
  for (const dispatch_case &c : cases) {
    // The reset keeps the type changes and units of one case out of the next. Clearing the log
    // comes last, so that it holds just what this case notes.
    case_reset();
    recorders_install();
    calls.clear();
    // Roles are a bit set counted from L_FIRST, hence the subtraction before the shift.
    unit_types[U_LEADER].roles = 1u << (L_BARBARIAN_LEADER - L_FIRST);
    unit_types[U_LEADER].flags = flag_bit(F_NONMIL);
    // Room for a passenger gives the leader something in common with a transport, yet the expected
    // step is the leader's.
    unit_types[U_LEADER].transport_cap = 1;
    unit_types[U_EXPLORER].flags = flag_bit(F_NONMIL);
    unit_types[c.type].flags |= c.extra_flags;
    unit *punit = add_unit(0, c.type, 3, 3);
    punit->moves_left = c.moves;
    ai_unit_step(pl(0), punit);
    texts expected;
    // For an empty step expected stays empty, so the comparison then demands that nothing was
    // noted.
    if (*c.step) {
      expected.push_back(std::string(c.step) + " " + std::to_string(punit->id));
    }
    EXPECT_EQ(calls, expected) << c.what;
  }
}

TEST_F(AiTurn, SettlersWithMovesComeUnderAutomaticControl)
{
  unit *settlers = add_unit(0, U_SETTLERS, 3, 3);
  unit *founder = add_unit(0, U_SETTLERS, 4, 3);
  // A role already given must survive the pass; the plain settlers get AI_AUTO_SETTLER instead.
  founder->ai.role = AI_SETTLER_FOUND;
  unit *tired = add_unit(0, U_SETTLERS, 5, 3);
  tired->moves_left = 0;
  unit *joiner = add_unit(0, U_PARATROOPERS, 6, 3);
  // The flags are replaced, not added to, so F_CITIES alone has to bring this unit under automatic
  // control.
  unit_types[U_PARATROOPERS].flags = flag_bit(F_CITIES);
  ai_units_turn(pl(0));
  // The pass only marks the units. Their work is chosen in settlers_turn, which would show here as
  // settler_choose_work.
  EXPECT_EQ(calls, texts{});
  EXPECT_EQ(settlers->ai.control, 1);
  EXPECT_EQ(settlers->ai.role, AI_AUTO_SETTLER);
  EXPECT_EQ(founder->ai.control, 1);
  EXPECT_EQ(founder->ai.role, AI_SETTLER_FOUND);
  EXPECT_EQ(tired->ai.control, 0);
  EXPECT_EQ(joiner->ai.control, 1);
}

class Barbarians : public AiTurn {
protected:
  void SetUp() override
  {
    AiTurn::SetUp();
    pl(2)->ai.is_barbarian = 1;
  }
};

TEST_F(Barbarians, IdleOnlyAwayFromOwnCitiesAndEnemies)
{
  // Fuel works as a countdown: a unit with fuel left is not idle, and the call takes one off, as
  // in "new" from 2 to 1. At 0 it stays 0.
  struct idle_case {
    const char *what;
    int fuel;
    int enemy_dx; // 0: no enemy
    bool enemy_city;
    bool in_own_city;
    int idle;
    int fuel_after;
  } cases[] = {
    {"alone", 0, 0, false, false, 1, 0},
    {"new", 2, 0, false, false, 0, 1},
    {"enemy unit three squares off", 0, 3, false, false, 0, 0},
    {"enemy unit four squares off", 0, 4, false, false, 1, 0},
    {"enemy city three squares off", 0, -3, true, false, 0, 0},
    {"enemy city four squares off", 0, -4, true, false, 1, 0},
    {"in its own city", 0, 0, false, true, 0, 0},
  };
  for (const idle_case &c : cases) {
    // The 7 x 7 square around (5, 4) spans columns 2 to 8 and rows 1 to 7.
    case_reset();
    pl(2)->ai.is_barbarian = 1;
    unit *barbarian = add_unit(2, U_WARRIORS, 5, 4);
    barbarian->fuel = c.fuel;
    if (c.enemy_dx != 0 && c.enemy_city) {
      // Enemy cities stand in row 7 and enemy units in row 1, so a distance of three lands on
      // opposite corners of the square, (2, 7) and (8, 1). One column further, 1 or 9, is outside.
      add_city(0, 5 + c.enemy_dx, 7);
    } else if (c.enemy_dx != 0) {
      add_unit(0, U_WARRIORS, 5 + c.enemy_dx, 1);
    }
    if (c.in_own_city) {
      add_city(2, 5, 4);
    }
    // A unit of its own next to it keeps nobody busy.
    add_unit(2, U_WARRIORS, 6, 4);
    // The call itself changes the fuel, so it is made once per case and the fuel is checked after
    // it.
    EXPECT_EQ(barbarian_unit_idle(barbarian), c.idle) << c.what;
    EXPECT_EQ(barbarian->fuel, c.fuel_after) << c.what;
  }
}

TEST_F(Barbarians, NoUnitGoesInItsFirstFivePassesAndIdleOnesGoLater)
{
  constexpr int UNITS = 40;
  for (int i = 0; i < UNITS; i++) {
    // The units fill rows 0 to 3 with ten in each: number 23 stands on (3, 2). Fuel 5 lasts for
    // exactly the five passes below.
    add_unit(2, U_WARRIORS, i % 10, i / 10)->fuel = 5;
  }
  // Five passes: two and a half turns.
  for (int pass = 0; pass < 5; pass++) {
    ai_units_turn(pl(2));
  }
  EXPECT_EQ(unit_list_count(&pl(2)->units), UNITS);
  for (unit *punit : genlist_items<unit>(&pl(2)->units)) {
    EXPECT_EQ(punit->fuel, 0);
  }
  for (int pass = 0; pass < 10; pass++) {
    ai_units_turn(pl(2));
  }
  // How many go is left open: after ten passes without fuel some must be gone, but not all.
  int left = unit_list_count(&pl(2)->units);
  EXPECT_LT(left, UNITS);
  EXPECT_GT(left, 0);
}

TEST_F(Barbarians, NonMilitaryUnitsOtherThanLeadersDoNothing)
{
  log_setup(nullptr, LOG_VERBOSE, capture);
  captured.clear();
  unit *settlers = add_unit(2, U_SETTLERS, 3, 3);
  // With fuel left the unit does not count as idle, so it is still there to be checked after the
  // step.
  settlers->fuel = 5;
  ai_unit_step(pl(2), settlers);
  EXPECT_EQ(calls, texts{});
  EXPECT_EQ(settlers->ai.control, 0);
  EXPECT_EQ(captured, texts{"2: Barbarians picked up non-military unit."});
}

TEST_F(AiTurn, TheSettlersPassWakesAutomaticSettlersOfEveryPlayer)
{
  pl(0)->ai.control = 0;  // a human with automatic settlers
  make_city(0, 8, 1, 1, "First");
  make_city(1, 8, 6, 1, "Second");
  // Sentried settlers wake even with 0 moves, those on a goto only with a move left. Settlers at
  // work, those not under automatic control and automatic units that are no settlers keep their
  // activity and choose nothing.
  struct settler_case {
    int owner;
    int activity;
    int moves;
    int automatic;
    int type;
    int activity_after;
  } cases[] = {
    {0, ACTIVITY_SENTRY, 0, 1, U_SETTLERS, ACTIVITY_IDLE},
    {0, ACTIVITY_GOTO, 1, 1, U_SETTLERS, ACTIVITY_IDLE},
    {1, ACTIVITY_GOTO, 0, 1, U_SETTLERS, ACTIVITY_GOTO},
    {1, ACTIVITY_IDLE, 0, 1, U_ENGINEERS, ACTIVITY_IDLE},
    {1, ACTIVITY_IRRIGATE, 3, 1, U_SETTLERS, ACTIVITY_IRRIGATE},
    {1, ACTIVITY_SENTRY, 3, 0, U_SETTLERS, ACTIVITY_SENTRY},
    {1, ACTIVITY_IDLE, 3, 1, U_WARRIORS, ACTIVITY_IDLE},
  };
  std::vector<unit *> units;
  for (const settler_case &c : cases) {
    unit *punit = add_unit(c.owner, c.type, 3, 3);
    punit->activity = c.activity;
    punit->moves_left = c.moves;
    punit->ai.control = c.automatic;
    // Kept in the order of the cases, so that one index serves units, cases and chooses.
    units.push_back(punit);
  }
  settlers_turn();
  auto chooses = [&units](int i) { return "settler_choose_work " + std::to_string(units[i]->id); };
  // The two steps for the whole world run once and first. Then each player's cities are cached
  // before that player's settlers choose.
  EXPECT_EQ(calls, (texts{"settler_claims_mark_all", "enemy_reach_build",
                          "city_square_values_cache First", chooses(0), chooses(1),
                          "city_square_values_cache Second", chooses(3)}));
  for (size_t i = 0; i < units.size(); i++) {
    EXPECT_EQ(units[i]->activity, cases[i].activity_after) << i;
  }
}

TEST_F(AiTurn, WarmthFollowsTheCitizensAndTheWarmingPerLandSquare)
{
  // The citizens are listed as happy, content, unhappy, taxmen, scientists and elvis, and all six
  // are added up: 2 + 4 + 0 + 3 + 0 + 3 = 12. The result is cut, not rounded, so 5.6 gives 5. With
  // landpercent 0 the divisor would be 0, and the warmth is 0 instead.
  struct warmth_case {
    int citizens[6];
    int globalwarming;
    int heating;
    int landpercent;
    int warmth;
  } cases[] = {
    // 6 x 5 x 320 / (10 x 8 x 30 x 2) = 9600 / 4800
    {{1, 1, 1, 1, 1, 1}, 3, 2, 30, 2},
    // 12 x 7 x 320 / 4800 = 5.6
    {{2, 4, 0, 3, 0, 3}, 7, 0, 30, 5},
    {{5, 0, 0, 0, 0, 0}, 0, 0, 30, 0},
    {{5, 0, 0, 0, 0, 0}, 4, 4, 0, 0},  // no land: no fear
  };
  // There is no reset between the cases, so each one writes all the inputs again.
  for (const warmth_case &c : cases) {
    player_score &score = pl(0)->score;
    score.happy = c.citizens[0];
    score.content = c.citizens[1];
    score.unhappy = c.citizens[2];
    score.taxmen = c.citizens[3];
    score.scientists = c.citizens[4];
    score.elvis = c.citizens[5];
    game.globalwarming = c.globalwarming;
    game.heating = c.heating;
    map.landpercent = c.landpercent;
    settlers_run_player(pl(0));
    EXPECT_EQ(pl(0)->ai.warmth, c.warmth) << c.globalwarming << " " << c.landpercent;
  }
}

}  // namespace
