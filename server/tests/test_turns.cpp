// The game's start, the turn and the game's end in this process, with
// clients over loopback and recorders in the rule hooks: the order of the
// steps, when the players' input phase ends, the end of the game, the
// world's end-of-turn effects and the autosave names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "connecthand.h"
#include "game.h"
#include "join_client.h"
#include "loop_fixture.h"
#include "map.h"
#include "nation_fixture.h"
#include "nationhand.h"
#include "packets.h"
#include "packets_generic.h"
#include "player.h"
#include "rand.h"
#include "rulehooks.h"
#include "sernet.h"
#include "srv_main.h"
#include "srv_turn.h"
#include "stdinhand.h"
#include "support.h"

namespace {

using texts = std::vector<std::string>;

// The steps in the order they happened. It lives outside the fixture because the hooks are lambdas
// that capture nothing and could not reach a member.
std::vector<std::string> calls;

void note(const std::string &step)
{
  calls.push_back(step);
}

// Writes the step and the player's number as one entry, for example "ai_turn_begin 1".
void note(const char *step, const player *pplayer)
{
  note(std::string(step) + " " + std::to_string(pplayer->player_no));
}

// Every hook notes its call: the players by number, the year where the
// order against the year's step matters, and for the steps around the
// input phase whether the first player has ended its turn.
void hooks_record()
{
  // Steps noted by an earlier case would otherwise stand before those of this one.
  calls.clear();
  rule_hook_table &h = rule_hooks;
  h.map_generate_world = [] { note("map_generate_world"); };
  h.continents_number = [] { note("continents_number"); };
  h.gamelog_map = [] { note("gamelog_map"); };
  h.player_map_create = [](player *p) { note("player_map_create", p); };
  // Leaves two entries: the player, then the number of advances indented by two blanks, so a list
  // shows "  3" after the player's step.
  h.player_give_initial_techs = [](player *p, int count) {
    note("player_give_initial_techs", p);
    note("  " + std::to_string(count));
  };
  h.start_positions_create = [] { note("start_positions_create"); };
  h.site_claims_init = [] { note("site_claims_init"); };
  h.player_score_fill = [](player *p) {
    note("player_score_fill", p);
    return 0;
  };
  h.player_danger_assess = [](player *p) { note("player_danger_assess", p); };
  h.new_game_place_units = [] { note("new_game_place_units"); };
  h.player_turn_begin = [](player *p) { note("player_turn_begin", p); };
  h.player_cities_recompute = [](player *p) { note("player_cities_recompute", p); };
  // The computer players act both before and after the input phase under the same hook. The mark
  // tells the two passes apart by whether player 0 has ended its turn.
  h.ai_turn_begin = [](player *p) {
    note(game.players[0].turn_done ? "ai_turn_begin (done)" : "ai_turn_begin", p);
  };
  h.barbarians_summon_turn = [] {
    note(game.players[0].turn_done ? "barbarians_summon_turn (done)" : "barbarians_summon_turn");
  };
  h.settlers_turn = [] { note("settlers_turn"); };
  h.auto_attack_all_players = [] { note("auto_attack_all_players"); };
  h.player_turn_end_update = [](player *p) { note("player_turn_end_update", p); };
  h.climate_warming_event = [](int magnitude) { note("warming " + std::to_string(magnitude)); };
  h.climate_winter_event = [](int magnitude) { note("winter " + std::to_string(magnitude)); };
  h.scorelog_turn_write = [] { note("scorelog_turn_write " + std::to_string(game.year)); };
  h.player_cities_growth_advice = [](player *p) { note("player_cities_growth_advice", p); };
  h.spaceship_arrivals_check = [] {
    note("spaceship_arrivals_check " + std::to_string(game.year));
  };
  // Both senders note only that they were called. Whom they were to reach is not recorded.
  h.player_info_send = [](player *, player *) { note("player_info_send"); };
  h.game_info_send = [](player *) { note("game_info_send"); };
  h.year_notice_send = [](int year) { note("year_notice_send " + std::to_string(year)); };
  h.final_scores_report = [] { note("final_scores_report"); };
  h.map_show_everyone = [] { note("map_show_everyone"); };
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
  // The steady clock doesn't jump when the system's time is set, so the measured length of a turn
  // can be trusted.
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A small world, a fixed seed and clients over loopback, on which a case builds its players and
// then runs whole turns.
class Turns : public Peers {
protected:
  void SetUp() override
  {
    Peers::SetUp();
    nations_fixture_set(nations_default());
    map_set_defaults();
    // The size has to be set after the defaults, which would overwrite it, and before the
    // allocation, which uses it.
    map.xsize = 10;
    map.ysize = 8;
    map_allocate();
    rand_seed(7);
    // Turns count toward the next autosave across cases, so the count starts from 0. With
    // save_nturns at 0 as well, no turn writes a file unless the case asks for it.
    autosave_turns = 0;
    game.save_nturns = 0;
  }

  void TearDown() override
  {
    // The hook table is global. Recorders left in it would go on noting steps in later tests.
    rule_hooks_reset();
    nations_fixture_clear();
    Peers::TearDown();
  }

  // Humans joined in the pregame, then computer players; the game runs.
  void players_make(std::initializer_list<const char *> humans,
                    std::initializer_list<const char *> computers)
  {
    // The humans come first and so get the lowest numbers: with one human and two computer
    // players, they are 0, 1 and 2. The cases rely on player 0 being the first human.
    for (const char *name : humans) {
      joined(name);
    }
    for (const char *name : computers) {
      // Admitted without a connection, so the player exists only in the server.
      player_admit(name, nullptr);
      player_by_name(name)->ai.control = 1;
    }
    // Takes what joining sent to the clients, so a case later reads only the packets it caused
    // itself.
    for (test_client &peer : peers) {
      client_packets(peer, 100);
    }
    for (int i = 0; i < game.nplayers; i++) {
      // Gives each player a nation of its own, which the notices then name.
      game.players[i].race = i;
    }
    // Marks the game as one already begun. A case that calls game_start() after this gets the path
    // of a loaded game.
    game.fresh_game = 0;
    server_state = RUN_GAME_STATE;
    // The timeout is counted from here, so an old value could end the first turn at once.
    game.turn_start = time(nullptr);
  }

  static void turn_done_send(test_client &peer)
  {
    generic_message_packet done = {"", -1, -1, -1};
    // This only puts the packet on the wire. The server reads it when it next serves its clients,
    // so one sent before turn_play() takes effect in that turn's input phase.
    write_packet_generic_message(peer.pc, PKT_TURN_DONE, &done);
  }
};

TEST_F(Turns, ANewGameStartsInItsOrderAndTellsTheClientsItRuns)
{
  joined("Ann");
  nation_pool_reset();
  game.players[0].race = nation_pool_take(0);
  client_packets(peers[0], 100);
  // Ann is already there, so filling up to 2 adds one computer player.
  game.aifill = 2;
  // A seed of 0 asks the start to choose one, which is why a positive seed is expected afterwards.
  game.randseed = 0;
  map.generator = 0;  // the map is completed even when it exists
  game.fogofwar = 0;
  hooks_record();

  game_start();
  // The maps and starting advances also go to player 1, so the computer player has been added
  // before that step. The units are placed last, once the start positions exist.
  EXPECT_EQ(calls, (texts{"map_generate_world", "continents_number", "gamelog_map",
                          "player_map_create 0", "player_give_initial_techs 0", "  3",
                          "player_map_create 1", "player_give_initial_techs 1", "  3",
                          "start_positions_create", "site_claims_init",
                          "new_game_place_units"}));
  EXPECT_GT(game.randseed, 0);
  EXPECT_EQ(server_state, RUN_GAME_STATE);
  EXPECT_EQ(game.fresh_game, 0);
  ASSERT_EQ(game.nplayers, 2);
  // The limit is lowered to the players actually there.
  EXPECT_EQ(game.max_players, 2);
  EXPECT_EQ(game.fogofwar_previous, 0);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(game.players[i].economic.gold, 50);
  }
  texts seen = client_packets(peers[0], 100);
  ASSERT_FALSE(seen.empty());
  // The change of state must come last, after everything else the client was sent about the new
  // game.
  EXPECT_EQ(seen.back(), "<type 38: 4>");
}

TEST_F(Turns, ALoadedGameKeepsItsWorldAndAnnouncesItsComputerPlayers)
{
  players_make({"Ann"}, {"Hal"});
  game.players[1].ai.skill_level = 5;
  game.max_players = 7;
  // Continents already numbered and start positions already present are kept, so neither step
  // shows up among the calls below.
  map.num_continents = 1;
  map.num_start_positions = 2;
  hooks_record();
  testing::internal::CaptureStdout();
  game_start();
  std::string console = testing::internal::GetCapturedStdout();
  // No world is made and no units or advances are given. Scores are filled for both players, but
  // the danger is assessed only for the computer player.
  EXPECT_EQ(calls, (texts{"gamelog_map", "site_claims_init", "player_score_fill 0",
                          "player_score_fill 1", "player_danger_assess 1"}));
  EXPECT_NE(console.find("Hal is now normal.\n"), std::string::npos) << console;
  EXPECT_EQ(game.nplayers, 2);
  EXPECT_EQ(game.max_players, 7);
  // These were not set by the case: the start derives them from the skill level of 5.
  EXPECT_EQ(game.players[1].ai.fuzzy, 0);
  EXPECT_EQ(game.players[1].ai.handicap, 0x700);
}

TEST_F(Turns, ATurnRunsItsPhasesInOrder)
{
  players_make({"Ann"}, {"Hal", "Ike"});
  game.fogofwar = 0;  // switched off during the last turn
  // Sent before the turn but read only in its input phase. That is why the first pass of the
  // computer players is noted without "(done)" and the second with it.
  turn_done_send(peers[0]);
  hooks_record();
  turn_play();

  // The computer players act in the turn's order, twice; everybody ends
  // the turn in it.
  std::vector<int> order;
  // The order is drawn at the start of the turn, so it is read back afterwards and used to build
  // the expected steps.
  for (int i = 0; i < 3; i++) {
    ASSERT_NE(shuffled_players[i], nullptr);
    order.push_back(shuffled_players[i]->player_no);
  }
  EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), std::vector<int>{0, 1, 2}.begin()));
  // Beginning the turn and recomputing the cities go by player number. Only acting and ending the
  // turn follow the drawn order.
  texts expected = {"player_turn_begin 0", "player_turn_begin 1", "player_turn_begin 2",
                    "player_cities_recompute 0", "player_cities_recompute 1",
                    "player_cities_recompute 2"};
  // Adds the step for each computer player in the drawn order and passes over player 0, the human.
  auto computers_step = [&](const char *step) {
    for (int p : order) {
      if (p != 0) {
        expected.push_back(std::string(step) + " " + std::to_string(p));
      }
    }
  };
  computers_step("ai_turn_begin");
  expected.insert(expected.end(), {"barbarians_summon_turn (done)", "settlers_turn"});
  computers_step("ai_turn_begin (done)");
  expected.push_back("auto_attack_all_players");
  // Ending the turn includes Ann, so here nobody is passed over.
  for (int p : order) {
    expected.push_back("player_turn_end_update " + std::to_string(p));
  }
  // The year moves on between the score log, which still has -4000, and the spaceship arrivals,
  // which see -3950. Moving a step across that point would change the year it works with.
  expected.insert(expected.end(),
                  {"player_cities_recompute 0", "player_cities_recompute 1",
                   "player_cities_recompute 2", "scorelog_turn_write -4000",
                   "player_cities_growth_advice 0", "player_cities_growth_advice 1",
                   "player_cities_growth_advice 2", "spaceship_arrivals_check -3950",
                   "player_info_send", "game_info_send", "year_notice_send -3950"});
  EXPECT_EQ(calls, expected);

  // Ann's player information on her turn done, then the end-of-turn
  // notice; the turn's own senders are recorded above.
  EXPECT_EQ(client_packets(peers[0], 100), (texts{"<type 11>", "<type 50>"}));
  // Cleared at the turn's end. Left set, it would count Ann as done in the next turn before she
  // had played.
  EXPECT_EQ(game.players[0].turn_done, 0);
  EXPECT_EQ(game.fogofwar_previous, 0);
  EXPECT_EQ(server_state, RUN_GAME_STATE);
}

TEST_F(Turns, TheShuffleDrawsOncePerPlayer)
{
  players_make({}, {"Hal", "Ike", "Jo"});
  rand_seed(11);
  players_shuffle_order();
  rand_state_record after_shuffle = rand_get_state();
  rand_seed(11);
  // Three draws from the same seed must leave the generator where the shuffle left it. A shuffle
  // with more or fewer draws would shift every later random result.
  for (int i = 0; i < 3; i++) {
    rand_next(3);
  }
  rand_state_record expected = rand_get_state();
  EXPECT_EQ(memcmp(&after_shuffle, &expected, sizeof(expected)), 0);
  // A null pointer follows the last player and ends the list.
  EXPECT_EQ(shuffled_players[3], nullptr);

  // A player added since the shuffle gets a new one before the step.
  player_admit("Kim", nullptr);
  game.players[3].ai.control = 1;
  hooks_record();
  // Four calls mean that Kim acts too. With the old order of three the new player would have been
  // passed over.
  ai_players_turn_step();
  EXPECT_EQ(calls.size(), 4u);
}

// The settings of the game, what Bob does, and whether the turn should run to its timeout. Ann is
// done in every case, so the outcome hangs on Bob and the settings.
struct input_case {
  const char *label;
  int timeout, turnblock, fixedlength;
  bool bob_connected, bob_done;
  bool lasts_the_timeout;
};

// Found by the test library through the type, so a failure shows the label and not the raw bytes
// of the struct.
void PrintTo(const input_case &c, std::ostream *out)
{
  *out << c.label;
}

class TurnInput : public Turns, public testing::WithParamInterface<input_case> {};

TEST_P(TurnInput, TheTurnEndsWhenThePlayersItWaitsForAreDoneOrAtTheTimeout)
{
  const input_case &c = GetParam();
  if (c.bob_connected) {
    players_make({"Ann", "Bob"}, {"Hal"});
  } else {
    players_make({"Ann"}, {"Hal"});
    // Bob has neither a connection nor the computer's control, so he is a human player who can't
    // end his turn.
    player_admit("Bob", nullptr);  // a human away from the game
    client_packets(peers[0], 100);
  }
  game.timeout = c.timeout;
  game.turnblock = c.turnblock;
  game.fixedlength = c.fixedlength;
  turn_done_send(peers[0]);
  if (c.bob_connected && c.bob_done) {
    turn_done_send(peers[1]);
  }
  auto start = std::chrono::steady_clock::now();
  // Building the players may have taken a while, so the timeout is started again right before the
  // turn.
  game.turn_start = time(nullptr);
  turn_play();
  double elapsed = seconds_since(start);
  if (c.lasts_the_timeout) {
    // The small allowance covers the difference between the two clocks.
    EXPECT_GE(elapsed, c.timeout - 0.05);
  } else {
    // Far below the timeout of 60, so a turn that waited for it can't pass.
    EXPECT_LT(elapsed, 30.0);
  }
  // The end-of-turn notice once; the turn's end closes with the new year.
  texts seen = client_packets(peers[0], 100);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "<type 50>"), 1);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "Year: 3950 BC");
}

// The cases that should last have a timeout of one second to keep the run short. Those that should
// end early have 60, so that waiting by mistake is noticed. Fixedlength with a timeout of 0 has
// nothing to wait for and ends when the players are done.
INSTANTIATE_TEST_SUITE_P(
    Cases, TurnInput,
    testing::Values(
        input_case{"EveryoneDone", 60, 0, 0, true, true, false},
        input_case{"OneStillPlaying", 1, 0, 0, true, false, true},
        input_case{"AwayHumanDoesNotHold", 60, 0, 0, false, false, false},
        input_case{"TurnblockAwayHumanHolds", 1, 1, 0, false, false, true},
        input_case{"FixedlengthLastsTheTimeout", 1, 0, 1, true, true, true},
        input_case{"FixedlengthWithoutTimeout", 0, 0, 1, true, true, false}),
    [](const testing::TestParamInfo<input_case> &info) { return info.param.label; });

TEST_F(Turns, WhoTheTurnWaitsFor)
{
  players_make({}, {"Hal"});
  player_admit("Ann", nullptr);
  // Hal is player 0, under the computer and without a connection. He is in every case below and
  // never holds the turn.
  player *ann = &game.players[1];
  struct check_case {
    int turnblock, fixedlength, timeout;
    int connected, alive, ai, done;
    // Without turnblock the turn waits for players who are connected, alive and not done, also
    // when the computer plays for them. With turnblock it waits for living players not under the
    // computer, connected or not. Fixedlength with a timeout overrides both and never ends early.
    int ends;
  } cases[] = {
    {0, 0, 0, 1, 1, 0, 0, 0},   // a connected human playing
    {0, 0, 0, 1, 1, 0, 1, 1},
    {0, 0, 0, 0, 1, 0, 0, 1},   // away
    {0, 0, 0, 1, 0, 0, 0, 1},   // dead
    {0, 0, 0, 1, 1, 1, 0, 0},   // connected under the computer
    {1, 0, 0, 0, 1, 0, 0, 0},   // away, but turns block
    {1, 0, 0, 1, 1, 1, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 1},
    {0, 1, 30, 1, 1, 0, 1, 0},  // the whole timeout
    {0, 1, 0, 1, 1, 0, 1, 1},
  };
  for (const check_case &c : cases) {
    game.turnblock = c.turnblock;
    game.fixedlength = c.fixedlength;
    game.timeout = c.timeout;
    ann->is_connected = c.connected;
    ann->is_alive = c.alive;
    ann->ai.control = c.ai;
    ann->turn_done = c.done;
    // The check leaves its result here as well as returning it, so a value from the case before
    // must not remain.
    turn_end_requested = 0;
    EXPECT_EQ(turn_input_complete_check(), c.ends)
        << c.turnblock << c.fixedlength << c.connected << c.alive << c.ai << c.done;
    EXPECT_EQ(turn_end_requested, c.ends);
  }
  // A request left standing would end the next turn's input phase before it began.
  turn_end_requested = 0;
}

TEST_F(Turns, ComputerPlayersAloneRunTurnsBackToBackUntilTheEndYear)
{
  players_make({}, {"Hal", "Ike"});
  // With a fixed length of 2 seconds, eleven turns would take 22. Finishing in under 10 shows that
  // a turn with only computer players doesn't wait.
  game.timeout = 2;
  game.fixedlength = 1;
  game.end_year = -3500;
  // A console line waiting is still served between two turns.
  ASSERT_EQ(write(console_pipe[1], "start\n", 6), 6);
  hooks_record();
  testing::internal::CaptureStdout();
  auto start = std::chrono::steady_clock::now();
  int turns = 0;
  // The limit of 100 keeps a game that fails to end from running forever.
  while (server_state == RUN_GAME_STATE && turns < 100) {
    turn_play();
    turns++;
  }
  double elapsed = seconds_since(start);
  std::string console = testing::internal::GetCapturedStdout();
  // The year goes from -4000 in steps of 50. The end year -3500 is itself still played, and the
  // game is over when the year has passed it at -3450, after 550 / 50 turns.
  EXPECT_EQ(turns, 11);  // -3950 to -3450
  EXPECT_EQ(game.year, -3450);
  EXPECT_EQ(server_state, GAME_OVER_STATE);
  EXPECT_LT(elapsed, 10.0);
  EXPECT_NE(console.find("Cannot start the game: it is already running."), std::string::npos);

  calls.clear();
  game_over_announce();
  EXPECT_EQ(calls, (texts{"final_scores_report", "map_show_everyone"}));
}

TEST_F(Turns, TheGameEndsWhenOneOfTwoOrMoreIsLeftAlive)
{
  struct end_case {
    // Barbarians are alive but count neither as one of the two needed nor as the one left. So {1,
    // -1} is a game of one, which goes on, and {1, 0, -1} has a single survivor of two and ends.
    std::vector<int> alive;  // per player; -1 a barbarian
    int ended;
  } cases[] = {
    {{1, 1}, 0}, {{1, 0}, 1}, {{0, 0}, 1}, {{1}, 0}, {{0}, 0}, {{1, -1}, 0},
    {{1, 0, -1}, 1}, {{1, 1, -1}, 0}, {{1, 0, 0}, 1},
  };
  for (const end_case &c : cases) {
    game.nplayers = static_cast<int>(c.alive.size());
    for (int i = 0; i < game.nplayers; i++) {
      game.players[i].is_alive = c.alive[i] != 0;
      game.players[i].ai.is_barbarian = c.alive[i] == -1 ? 1 : 0;
    }
    EXPECT_EQ(game_has_ended(), c.ended) << testing::PrintToString(c.alive);
  }
  // The loop only played with the slots. The players made next must start again from number 0.
  game.nplayers = 0;

  players_make({"Ann"}, {"Hal"});
  turn_done_send(peers[0]);
  // Hal dies in the middle of the turn's end, so the check that follows in the same turn has to
  // notice it.
  rule_hooks.player_turn_end_update = [](player *p) {
    if (p->player_no == 1) {
      p->is_alive = 0;
    }
  };
  turn_play();
  EXPECT_EQ(server_state, GAME_OVER_STATE);
}

TEST_F(Turns, ACeaseFireWarnsAtOneTurnLeftAndEndsInNeutrality)
{
  players_make({"Ann", "Bob"}, {});
  player_diplstate *state = &game.players[0].diplstates[1];
  state->type = DS_CEASEFIRE;
  // The five calls below take this from 3 to 2 without a word, to 1 with the warning, to 0 without
  // a word, and then past 0, which ends the cease-fire. The last call finds neutrality and says
  // nothing.
  state->turns_left = 3;
  state->has_reason_to_cancel = 2;
  game.players[0].reputation = 993;
  const texts quiet = {};
  const texts warned = {"Game: Concerned citizens point out that the cease-fire with Bob will "
                        "run out soon."};
  const texts over = {"Game: The cease-fire with Bob has run out. You are now neutral towards "
                      "the Boreans."};
  for (const texts &notices : {quiet, warned, quiet, over, quiet}) {
    diplomacy_countdowns();
    EXPECT_EQ(client_packets(peers[0], 100), notices);
  }
  EXPECT_EQ(state->type, DS_NEUTRAL);
  EXPECT_EQ(state->turns_left, -1);
  EXPECT_EQ(state->has_reason_to_cancel, 0);
  // Reputation grows by 4 a call with two players: 993, 997, and then 1000, where it stops and
  // does not reach 1001.
  EXPECT_EQ(game.players[0].reputation, 1000);
  // Only Ann's side of the relation was set to a cease-fire, so Bob is told nothing.
  EXPECT_EQ(client_packets(peers[1], 100), texts{});

  game.players[1].reputation = 500;
  diplomacy_countdowns();
  EXPECT_EQ(game.players[1].reputation, 504);  // 2 for each player slot
}

TEST_F(Turns, ClimateAccumulatesBeyondItsLevelUntilADrawTriggersTheEvent)
{
  hooks_record();
  rand_seed(1);
  int count = 0, accumulator = 0, level = 8;
  for (int x = 0; x < 5; x++) {
    tile_add_specials(x, 0, S_POLLUTION);
  }
  // Fallout must not be counted with the pollution, so the count below stays 5.
  tile_add_specials(0, 1, S_FALLOUT);
  rand_state_record before = rand_get_state();
  climate_accumulate(S_POLLUTION, &count, &accumulator, &level, rule_hooks.climate_warming_event);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(accumulator, 0);  // below the level: no draw
  // Comparing the generator's state shows that a count below the level used no random number,
  // which would have changed the results that follow.
  rand_state_record after = rand_get_state();
  EXPECT_EQ(memcmp(&before, &after, sizeof(before)), 0);

  for (int x = 0; x < 7; x++) {
    tile_add_specials(x, 1, S_POLLUTION);
  }
  // Five tiles and seven more make 12, which is 4 above the level of 8, and the accumulator keeps
  // those 4. The seed is fixed, so the draw is lost on every run.
  climate_accumulate(S_POLLUTION, &count, &accumulator, &level, rule_hooks.climate_warming_event);
  EXPECT_EQ(count, 12);
  EXPECT_EQ(accumulator, 4);  // lost the draw: kept
  EXPECT_EQ(calls, texts{});

  // Large enough to bring the event about. The 12 tiles add 4 more, so it fires with 304.
  accumulator = 300;
  climate_accumulate(S_POLLUTION, &count, &accumulator, &level, rule_hooks.climate_warming_event);
  // The map is 10 by 8 and the divisions drop the rest, so this is 1 + 0 + 1520.
  EXPECT_EQ(calls, texts{"warming 1521"});  // 10/10 + 8/10 + 5 x (300 + 12 - 8)
  EXPECT_EQ(accumulator, 0);
  // The event empties the accumulator and raises the level from 8 to 12, so the same 12 tiles are
  // no longer above it.
  EXPECT_EQ(level, 12);
}

// Gives each case a folder of its own for the files it saves, removed with everything in it
// afterwards.
class Autosave : public Turns {
protected:
  void SetUp() override
  {
    Turns::SetUp();
    // An array and not a pointer to the text, because mkdtemp writes the name it made over the
    // last six letters.
    char pattern[] = "/tmp/qelsaveXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override
  {
    std::string command = "rm -rf " + dir;
    EXPECT_EQ(system(command.c_str()), 0);
    Turns::TearDown();
  }
  bool exists(const std::string &name) const
  {
    struct stat st;
    return stat((dir + "/" + name).c_str(), &st) == 0;
  }
  std::string dir;
};

TEST_F(Autosave, EveryFewTurnsUnderTheSaveNameAndTheYear)
{
  players_make({}, {"Hal", "Ike"});
  // The folder is part of the save name, so the autosaves land in it without a change of the
  // working directory.
  safe_strcpy_array(game.save_name, (dir + "/g").c_str());
  game.save_nturns = 2;
  game.compress = 0;
  testing::internal::CaptureStdout();
  for (int turn = 1; turn <= 4; turn++) {
    // Switched between the two saves, so that the one after turn 2 is plain and the one after turn
    // 4 is compressed.
    if (turn == 3) {
      game.compress = 6;
    }
    turn_play();
  }
  std::string console = testing::internal::GetCapturedStdout();
  // A save every second turn, named after the year has moved on: -4000 and two turns make -3900,
  // and four make -3800. The odd turns write nothing.
  EXPECT_TRUE(exists("g-3900.sav"));
  EXPECT_TRUE(exists("g-3800.sav.gz"));
  EXPECT_FALSE(exists("g-3950.sav"));
  EXPECT_FALSE(exists("g-3850.sav.gz"));
  EXPECT_NE(console.find("Game saved as " + dir + "/g-3900.sav\n"), std::string::npos);
  EXPECT_NE(console.find("Game saved as " + dir + "/g-3800.sav.gz\n"), std::string::npos);
}

TEST_F(Autosave, CompressedSavesEndInGzOnce)
{
  // Here the saves have bare names and land in the working directory. It has to be put back before
  // the folder is removed, or later tests would stand in one that is gone.
  char saved_cwd[4096];
  ASSERT_NE(getcwd(saved_cwd, sizeof(saved_cwd)), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  struct name_case {
    const char *name;
    int compress;
    const char *written;
  } cases[] = {
    {"a.sav", 6, "a.sav.gz"}, {"b.gz", 6, "b.gz"}, {"gz", 6, "gz.gz"}, {"c.sav", 0, "c.sav"},
    {"d.gz", 0, "d.gz"},
  };
  testing::internal::CaptureStdout();
  for (const name_case &c : cases) {
    game.compress = c.compress;
    game_save_to_file(c.name);
    EXPECT_TRUE(exists(c.written)) << c.written;
  }
  // A folder that doesn't exist makes the save fail. This must lead to a message on the console
  // and not end the server.
  game_save_to_file("no/such/folder/e.sav");
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(chdir(saved_cwd), 0);
  EXPECT_FALSE(exists("gz"));
  EXPECT_NE(console.find("Game saved as gz.gz\n"), std::string::npos);
  EXPECT_NE(console.find("Failed saving game as no/such/folder/e.sav\n"), std::string::npos);
}

TEST(SkillLevels, NamesAndParameters)
{
  // Levels without a name, such as 1 and 10, still set the player's parameters, to the same values
  // as "hard". Of the named ones, only "easy" has a fuzzy value above 0 and a lower expand.
  struct skill_case {
    int level;
    const char *text;
    int handicap, fuzzy, expand;
  } cases[] = {
    {3, "easy", 0x700, 300, 30}, {5, "normal", 0x700, 0, 100}, {7, "hard", 0, 0, 100},
    {1, "UNKNOWN", 0, 0, 100}, {10, "UNKNOWN", 0, 0, 100},
  };
  player *pplayer = &game.players[0];
  for (const skill_case &c : cases) {
    EXPECT_STREQ(ai_skill_text(c.level), c.text);
    ai_skill_set(pplayer, c.level);
    EXPECT_EQ(pplayer->ai.skill_level, c.level);
    EXPECT_EQ(pplayer->ai.handicap, c.handicap);
    EXPECT_EQ(pplayer->ai.fuzzy, c.fuzzy);
    EXPECT_EQ(pplayer->ai.expand, c.expand);
  }
  // This test has no fixture to clean up after it, and the player's slot is global.
  player_set_defaults(pplayer);
}

}  // namespace
