// Diplomat and spy actions on a hand-made world, with the draws of the
// random generator scripted: Ann (player 0, the Ardani) acts against Bo
// (player 1, at war with her) and Cy (player 2, at peace with her). Bo's
// city Bel of size 3 stands at (5, 4); Ann's agents start next to it at
// (4, 4), homed in her city Home at (1, 1).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cityturn.h"
#include "diplomats.h"
#include "events.h"
#include "gamelog.h"
#include "government.h"
#include "handcheck.h"
#include "improvement.h"
#include "packets.h"
#include "packets_request.h"
#include "rand.h"
#include "rand_script.h"
#include "test_process.h"
#include "unithand.h"
#include "units_fixture.h"

namespace {

using texts = std::vector<std::string>;
using draws = std::vector<uint32_t>;

// Player numbers as the world fixture deals them out, used as indexes into game.players and as bit
// positions in embassy masks.
enum { ANN, BO, CY };

// Each test scripts the draws, calls one action directly and then compares notices, sent packets,
// the unit and the city. Comparing the number of draws with the length of the script pins down how
// many chances an action takes, and so where it stopped. Table tests rebuild the world for each
// case through renew, which makes every older unit or city pointer stale.
class Diplomats : public UnitsTest {
public:
  // A plain diplomat beside the fixture's Agent, a spy.
  static constexpr int UW_ENVOY = UW_COUNT;

  // Set again by world_more whenever the world is rebuilt, so tests should read them after renew
  // and not keep copies across it.
  city *home = nullptr;
  city *bel = nullptr;

  void SetUp() override
  {
    UnitsTest::SetUp();
    world_more();
  }

  // A fresh world for the next case of a table.
  void renew()
  {
    // The base world has to be back before the additions, since world_more copies the fixture's
    // Agent and founds cities on the fresh map.
    world_renew();
    world_more();
  }

  // The unit is homed in Home, which is what allows a spy to escape there. A unit from the
  // fixture's plain spawn has no home and serves for the opposite case.
  unit *agent(int type = UW_AGENT, int x = 4, int y = 4)
  {
    return unit_spawn(&game.players[ANN], x, y, type, false, home->id, -1);
  }

  // Adds the owner's view of the surroundings, which make_city alone is not relied on for.
  city *city_at(int owner, int x, int y, int size, const char *name)
  {
    city *pcity = make_city(owner, x, y, size, name);
    city_vision_add(pcity);
    return pcity;
  }

  // Works on the id because the unit may be gone. A test has to store the id before the action and
  // must not touch the pointer of a removed unit.
  static bool exists(int unit_id) { return unit_lookup_id(unit_id) != nullptr; }

  // Keeps the captured lines that start with "1: ". Nothing is cleared here, so a test that runs
  // several cases has to empty captured itself.
  static texts logged_normal()
  {
    texts lines;
    for (const std::string &line : captured) {
      if (line.rfind("1: ", 0) == 0) {
        lines.push_back(line);
      }
    }
    return lines;
  }

private:
  void world_more()
  {
    unit_type &envoy = unit_types[UW_ENVOY];
    // The envoy starts as a copy of the Agent, so both have the same moves and strength. Replacing
    // the flags afterwards leaves out the spy flag, and that is the whole difference between the
    // two.
    envoy = unit_types[UW_AGENT];
    safe_strcpy_array(envoy.name, "Envoy");
    envoy.flags = units_world_flag(F_DIPLOMAT) | units_world_flag(F_NONMIL);
    game.num_unit_types = UW_COUNT + 1;
    // Comes after the new flags and the raised type count, because the cache is derived from them
    // and would otherwise not include the envoy.
    role_cache_rebuild();
    // The base for the scripts below: in a plain check a draw of 79 succeeds and 80 fails.
    game.diplchance = 80;
    home = city_at(ANN, 1, 1, 2, "Home");
    bel = city_at(BO, 5, 4, 3, "Bel");
    // Last, so that notices caused by founding the two cities do not show up in a test.
    kept_notices.clear();
  }
};

// A defending spy lowers the intruder's chance and so does a veteran: from a base of 80 the chance
// is 60 against a spy, 70 against a veteran envoy and 40 against a veteran spy. From a base of 60
// a spy leaves 30.
TEST_F(Diplomats, TheDuelChanceFallsAgainstSpiesAndVeterans)
{
  const struct {
    int diplchance;
    int defender_type;
    int veteran;
    int chance;
  } cases[] = {
    {80, Diplomats::UW_ENVOY, 0, 80}, {80, UW_AGENT, 0, 60}, {80, UW_AGENT, 1, 40},
    {80, Diplomats::UW_ENVOY, 1, 70}, {60, UW_AGENT, 0, 30}, {40, Diplomats::UW_ENVOY, 1, 20},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.diplchance << " " << c.defender_type << " " << c.veteran);
    game.diplchance = c.diplchance;
    unit *defender = spawn(BO, c.defender_type, 5, 4);
    defender->veteran = c.veteran;
    // The two draws sit on either side of the limit. With a chance of 60, a draw of 59 wins and 60
    // loses, so the comparison is strictly below.
    rand_script({static_cast<uint32_t>(c.chance - 1)});
    EXPECT_TRUE(diplomat_duel_won(defender));
    rand_script({static_cast<uint32_t>(c.chance)});
    EXPECT_FALSE(diplomat_duel_won(defender));
  }
}

// The result is 1 when the intruder got past everyone and 0 when it died on the way. Defenders are
// met in the order of the square's unit list, one draw each, and those beaten stay dead even if a
// later one stops the intruder.
TEST_F(Diplomats, DefendingDiplomatsDuelTheIntruderInTurn)
{
  spawn(BO, UW_FOOT, 5, 4);
  unit *veteran = spawn(BO, UW_AGENT, 5, 4);
  veteran->veteran = 1;
  unit *envoy = spawn(BO, UW_ENVOY, 5, 4);  // first on the square
  // The ids are taken before the duels, since both units may be removed by them.
  int veteran_id = veteran->id;
  int envoy_id = envoy->id;
  unit *intruder = agent();
  int intruder_id = intruder->id;

  // The envoy falls at 79 below 80; the veteran spy holds at 40.
  rand_script({79, 40});
  EXPECT_EQ(diplomat_pass_defenders(&game.players[ANN], &game.players[BO], intruder, bel), 0);
  EXPECT_FALSE(exists(envoy_id));
  EXPECT_TRUE(exists(veteran_id));
  EXPECT_FALSE(exists(intruder_id));
  EXPECT_EQ(notices_to(ANN), texts{"Game: Your Agent was eliminated by a defending Agent in Bel."});
  EXPECT_EQ(notices_to(BO),
            (texts{"Game: Your Envoy has been eliminated defending against a Agent in Bel.",
                   "Game: An Ardan Agent was eliminated while infiltrating Bel."}));
  EXPECT_EQ(event_of("Game: Your Agent was eliminated by a defending Agent in Bel."),
            E_MY_DIPLOMAT);

  // A second intruder beats the veteran; the Footman does not duel.
  kept_notices.clear();
  intruder = agent();
  // One below the veteran spy's limit of 40. A single scripted draw is enough, because the veteran
  // is the only duellist left.
  rand_script({39});
  EXPECT_EQ(diplomat_pass_defenders(&game.players[ANN], &game.players[BO], intruder, bel), 1);
  EXPECT_FALSE(exists(veteran_id));
  // The remaining unit is the Footman, which blocked nobody.
  EXPECT_EQ(unit_list_count(&map_tile_at(5, 4)->units), 1);
  EXPECT_EQ(notices_to(BO),
            texts{"Game: Your Agent has been eliminated defending against a Agent in Bel."});
}

// The first draw decides between escape and capture, at 80; a second one, for promotion, follows
// only after a return home. So {79, 1} escapes and is promoted, {80} ends after one draw, and a
// plain diplomat is removed without drawing.
TEST_F(Diplomats, ASpyMayEscapeHomeAnyoneElseIsUsedUp)
{
  const struct {
    const char *name;
    int type;
    bool homed;
    bool at_city;
    draws script;
    bool at_home;
    bool removed;
    texts told;
    texts logged;
  } cases[] = {
    {"escape and promotion", UW_AGENT, true, true, {79, 1}, true, false,
     {"Game: Your Agent has successfully completed her mission and returned unharmed to Home."},
     {}},
    {"captured in the city", UW_AGENT, true, true, {80}, false, true,
     {"Game: Your Agent was captured after completing her mission in Bel."}, {}},
    {"captured in the field", UW_AGENT, true, false, {80}, false, true,
     {"Game: Your Agent was captured after completing her mission."}, {}},
    {"no home to go to", UW_AGENT, false, true, {0}, false, false, {},
     {"1: Bug in diplomat_escape: Unhomed Spy."}},
    {"a plain diplomat", Diplomats::UW_ENVOY, true, true, {}, false, true, {}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    renew();
    captured.clear();
    // The two ways of making the unit differ in the home city alone, which is what the case
    // without a home needs.
    unit *punit = c.homed ? agent(c.type) : spawn(ANN, c.type, 4, 4);
    int id = punit->id;
    // Empties what Ann was sent for the new unit, so that a later match can only come from the
    // escape.
    take(ANN);
    rand_script(c.script);
    rand_state_record before = rand_get_state();
    diplomat_escape(&game.players[ANN], punit, c.at_city ? bel : nullptr);
    // A draw too few or too many would mean that a chance was skipped or added, even where the
    // notices still agree.
    EXPECT_EQ(rand_draws_since(before), static_cast<int>(c.script.size()));
    EXPECT_EQ(notices_to(ANN), c.told);
    EXPECT_EQ(logged_normal(), c.logged);
    EXPECT_EQ(exists(id), !c.removed);
    if (c.at_home) {
      EXPECT_EQ(punit->x, 1);
      EXPECT_EQ(punit->y, 1);
      // Returning home uses up the remaining moves, so an escaped spy cannot act again in the same
      // turn.
      EXPECT_EQ(punit->moves_left, 0);
      EXPECT_EQ(punit->veteran, 1);
      EXPECT_EQ(kept_notices[0].x, 5);  // told where the mission was
      EXPECT_EQ(kept_notices[0].event, E_MY_DIPLOMAT);
    } else if (!c.removed) {
      // The spy without a home passed its draw but has nowhere to go. It stays where it stood and
      // its owner is sent its state.
      EXPECT_EQ(punit->x, 4);
      EXPECT_TRUE(sent_unit(ANN, punit));
    }
  }
}

// The neutral cases fit a line at 500 + actor - victim, with an incident when the draw lies above
// it. Two players of 1000 give 500, so 501 offends and 500 does not; 1000 against 500 gives 1000,
// out of reach for 999; 0 against 1000 gives -500, which even a draw of 0 exceeds. The loss is 50
// when neutral, 100 under cease-fire or peace and 200 in an alliance.
TEST_F(Diplomats, IncidentsCostReputationByTheStateBetweenThePlayers)
{
  const struct {
    const char *name;
    int action;
    int state;
    int actor_reputation;
    int victim_reputation;
    uint32_t draw;
    bool incident;
    int reputation_after;
  } cases[] = {
    {"neutral, just above the line", ACTION_STEAL_TECH, DS_NEUTRAL, 1000, 1000, 501, true, 950},
    {"neutral, on the line", ACTION_STEAL_TECH, DS_NEUTRAL, 1000, 1000, 500, false, 1000},
    {"cease-fire", ACTION_STEAL_TECH, DS_CEASEFIRE, 1000, 1000, 999, true, 900},
    {"peace", ACTION_INCITE, DS_PEACE, 1000, 1000, 999, true, 900},
    {"alliance", ACTION_BRIBE_UNIT, DS_ALLIANCE, 1000, 1000, 999, true, 800},
    {"never below 0", ACTION_STEAL_TECH, DS_ALLIANCE, 150, 1000, 999, true, 0},
    // Signed: a spotless actor never offends a victim of 500, and one of
    // no reputation always offends a spotless victim.
    {"spotless actor", ACTION_STEAL_TECH, DS_NEUTRAL, 1000, 500, 999, false, 1000},
    {"actor of 0", ACTION_STEAL_TECH, DS_NEUTRAL, 0, 1000, 0, true, 0},
    {"an embassy is none", ACTION_EMBASSY, DS_NEUTRAL, 0, 1000, 999, false, 0},
    {"an investigation is none", ACTION_INVESTIGATE, DS_NEUTRAL, 500, 1000, 999, false, 500},
    {"the sabotage list is none", ACTION_SABOTAGE_LIST, DS_NEUTRAL, 500, 1000, 999, false, 500},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    renew();
    city *cor = city_at(CY, 8, 6, 2, "Cor");
    unit *guard = spawn(CY, UW_FOOT, 8, 6);
    // Set after renew, which would restore the fixture's own state between the two.
    diplstate_both(ANN, CY, c.state);
    game.players[ANN].reputation = c.actor_reputation;
    game.players[CY].reputation = c.victim_reputation;
    // Bo is the onlooker here. His queue is emptied so that the player packets counted later stem
    // from the incident.
    take(BO);
    rand_script({c.draw});
    rand_state_record before = rand_get_state();
    // A bribe is aimed at a unit and the other actions at a city, so exactly one of the two
    // pointers is set and the other is null.
    bool by_unit = c.action == ACTION_BRIBE_UNIT;
    maybe_cause_incident(c.action, &game.players[ANN], by_unit ? guard : nullptr,
                         by_unit ? nullptr : cor);
    // One draw is taken in every case of the table, also for the actions that never cause an
    // incident.
    EXPECT_EQ(rand_draws_since(before), 1);
    EXPECT_EQ(game.players[ANN].reputation, c.reputation_after);
    EXPECT_EQ(notices_to(ANN).size(), c.incident ? 1u : 0u);
    EXPECT_EQ(notices_to(CY).size(), c.incident ? 1u : 0u);
    // The victim gets the reason to cancel, recorded in his state towards the actor and not the
    // other way round.
    EXPECT_EQ(game.players[CY].diplstates[ANN].has_reason_to_cancel, c.incident ? 2 : 0);
    // Everybody hears of both reputations after an incident.
    held_output::sent_log to_bo = take(BO);
    // One packet for the actor and one for the victim, or none at all if nothing happened.
    EXPECT_EQ(to_bo.count("player 0") + to_bo.count("player 2"), c.incident ? 2 : 0);
  }

  // Against a player at war nothing is drawn.
  renew();
  // With a reputation of 0 a draw would be bound to offend, so the silence shows that war is
  // recognised before any drawing.
  game.players[ANN].reputation = 0;
  rand_state_record before = rand_get_state();
  maybe_cause_incident(ACTION_STEAL_TECH, &game.players[ANN], nullptr, bel);
  EXPECT_EQ(rand_draws_since(before), 0);
  EXPECT_TRUE(kept_notices.empty());
}

// Cy is at peace with Ann, so a draw of 999 causes an incident each time. The actor is told first
// and the victim second.
TEST_F(Diplomats, EachIncidentTellsBothSidesWhatHappened)
{
  const struct {
    int action;
    const char *to_actor;
    const char *to_victim;
  } cases[] = {
    {ACTION_BRIBE_UNIT, "Game: You have caused an incident while bribing Cy's Footman.",
     "Game: Ann has caused an incident while bribing your Footman."},
    {ACTION_STEAL_TECH, "Game: You have caused an incident while stealing tech from Cy.",
     "Game: Ann has caused an incident while stealing tech from you."},
    {ACTION_INCITE, "Game: You have caused an incident while inciting a revolt in Cor.",
     "Game: Ann have caused an incident while inciting a revolt in Cor."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.to_actor);
    renew();
    city *cor = city_at(CY, 8, 6, 2, "Cor");
    // The guard stands one row above the city, at y = 5 instead of 6. The position in the notice
    // thereby shows whether the unit or the city was taken as the place.
    unit *guard = spawn(CY, UW_FOOT, 8, 5);
    kept_notices.clear();
    rand_script({999});
    bool by_unit = c.action == ACTION_BRIBE_UNIT;
    maybe_cause_incident(c.action, &game.players[ANN], by_unit ? guard : nullptr,
                         by_unit ? nullptr : cor);
    ASSERT_EQ(kept_notices.size(), 2u);
    EXPECT_EQ(kept_notices[0], (kept_notice{ANN, 8, by_unit ? 5 : 6, E_DIPL_INCIDENT, c.to_actor}));
    EXPECT_EQ(kept_notices[1], (kept_notice{CY, 8, by_unit ? 5 : 6, E_DIPL_INCIDENT, c.to_victim}));
  }
}

// An embassy costs a spy part of a move and costs a plain diplomat its life. A foul agent or a
// barbarian victim means execution without an embassy, and the barbarian hears nothing.
TEST_F(Diplomats, AnEmbassyIsEstablishedOrTheEnvoyExecuted)
{
  const struct {
    const char *name;
    int type;
    bool foul;
    bool barbarian_victim;
    texts to_ann;
    texts to_bo;
    bool stays;
  } cases[] = {
    {"a spy", UW_AGENT, false, false, {"Game: You have established an embassy in Bel."},
     {"Game: The Ardani have established an embassy in Bel."}, true},
    {"a diplomat", Diplomats::UW_ENVOY, false, false,
     {"Game: You have established an embassy in Bel."},
     {"Game: The Ardani have established an embassy in Bel."}, false},
    {"a foul spy", UW_AGENT, true, false,
     {"Game: Your Agent was executed in Bel on suspicion of spying.  The Belori welcome future "
      "diplomatic efforts providing the Ambassador is reputable."},
     {"You executed a Agent the Ardani had sent to establish an embassy in Bel"}, false},
    {"a barbarian victim", Diplomats::UW_ENVOY, false, true,
     {"Game: Your Envoy was executed in Bel by primitive Belori."}, {}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    renew();
    // Written for each case, true or not, since renew is not relied on to clear it.
    game.players[BO].ai.is_barbarian = c.barbarian_victim ? 1 : 0;
    unit *punit = agent(c.type);
    punit->foul = c.foul ? 1 : 0;
    int id = punit->id;
    take(ANN);
    kept_notices.clear();
    diplomat_embassy_action(&game.players[ANN], punit, bel);
    EXPECT_EQ(notices_to(ANN), c.to_ann);
    EXPECT_EQ(notices_to(BO), c.to_bo);
    // The expectation is read off the first notice, so the table needs no further column for it.
    bool established = c.to_ann[0] == "Game: You have established an embassy in Bel.";
    EXPECT_EQ(player_embassy_with(&game.players[ANN], &game.players[BO]), established);
    EXPECT_EQ(exists(id), c.stays);
    held_output::sent_log sent = take(ANN);
    // Ann's own player packet carries the new embassy to her client, so it is sent once on success
    // and not after an execution.
    EXPECT_EQ(sent.count("player 0"), established ? 1 : 0);
    if (c.stays) {
      EXPECT_EQ(punit->moves_left, 5);  // one third of a move spent
      EXPECT_EQ(sent.count("unit " + std::to_string(id)), 1);
    }
  }
  renew();
  diplomat_embassy_action(&game.players[ANN], agent(), bel);
  // A separate run for the event types: the actor's notice and the victim's are filed under
  // different ones.
  EXPECT_EQ(event_of("Game: You have established an embassy in Bel."), E_MY_DIPLOMAT);
  EXPECT_EQ(event_of("Game: The Ardani have established an embassy in Bel."), E_DIPLOMATED);
}

TEST_F(Diplomats, SabotageDestroysProductionOrABuilding)
{
  // Draws are used in order. A spy with a chosen target passes two checks, a plain diplomat one,
  // and the spy's last draws belong to its escape. In {0, 0, 80} the sabotage succeeds and the spy
  // is then captured. For the envoy {0, 0, 1} means success, a building rather than the
  // production, and the second building, the Temple, although the Granary was requested.
  const struct {
    const char *name;
    int type;
    int target;  // the requested one
    std::vector<int> buildings;
    int stock;
    draws script;
    // Three kinds of result share this field: a building number, B_LAST for the production, or -1
    // when nothing was hit. The checks in the loop rely on -1 and B_LAST matching no entry of
    // buildings.
    int destroyed;  // B_LAST: the production; -1: nothing
    texts to_ann;
    texts to_bo;
    bool stays;
  } cases[] = {
    {"the production", UW_AGENT, SABOTAGE_PRODUCTION, {B_GRANARY}, 20, {0, 0, 80}, B_LAST,
     {"Game: Your Agent succeeded in destroying the production of Temple in Bel.",
      "Game: Your Agent was captured after completing her mission in Bel."},
     {"Game: The production of Temple was destroyed in Bel, Ardani are suspected."}, false},
    {"an empty production", UW_AGENT, SABOTAGE_PRODUCTION, {}, 0, {0, 0, 80}, B_LAST,
     {"Game: Your Agent succeeded in destroying the production of Temple in Bel.",
      "Game: Your Agent was captured after completing her mission in Bel."},
     {"Game: The production of Temple was destroyed in Bel, Ardani are suspected."}, false},
    {"nothing to hit", Diplomats::UW_ENVOY, B_GRANARY, {B_CAPITAL}, 0, {0}, -1,
     {"Game: Your Envoy could not find anything to sabotage in Bel."}, {}, true},
    {"a random building", Diplomats::UW_ENVOY, B_GRANARY, {B_GRANARY, B_TEMPLE}, 5, {0, 0, 1},
     B_TEMPLE, {"Game: Your Envoy destroyed the Temple in Bel."},
     {"Game: The Ardani destroyed the Temple in Bel."}, false},
    {"a random production", Diplomats::UW_ENVOY, SABOTAGE_RANDOM, {B_GRANARY}, 5, {0, 1},
     B_LAST, {"Game: Your Envoy succeeded in destroying the production of Temple in Bel."},
     {"Game: The production of Temple was destroyed in Bel, Ardani are suspected."}, false},
    {"a chosen building", UW_AGENT, B_GRANARY, {B_GRANARY, B_TEMPLE}, 5, {0, 0, 0, 0},
     B_GRANARY,
     {"Game: Your Agent destroyed the Granary in Bel.",
      "Game: Your Agent has successfully completed her mission and returned unharmed to Home."},
     {"Game: The Ardani destroyed the Granary in Bel."}, true},
    {"a chosen building missing", UW_AGENT, B_GRANARY, {B_TEMPLE}, 5, {0, 0}, -1,
     {"Game: Your Agent could not find the Granary to sabotage in Bel."}, {}, true},
    {"a wonder", UW_AGENT, B_WONDER_TRADE, {B_WONDER_TRADE}, 5, {0, 0}, -1,
     {"Game: You cannot sabotage a wonder or a Palace!"}, {}, true},
    {"in the capital, caught", UW_AGENT, B_TEMPLE, {B_TEMPLE, B_CAPITAL}, 5, {0, 0, 1}, -1,
     {"Game: Your Agent was caught in the attempt of sabotage!"},
     {"Game: You caught an Ardan Agent attempting to sabotage the Temple in Bel!"}, false},
    {"in the capital, done", UW_AGENT, B_TEMPLE, {B_TEMPLE, B_CAPITAL}, 5, {0, 0, 0, 80},
     B_TEMPLE,
     {"Game: Your Agent destroyed the Temple in Bel.",
      "Game: Your Agent was captured after completing her mission in Bel."},
     {"Game: The Ardani destroyed the Temple in Bel."}, false},
    {"city walls asked for", UW_AGENT, B_CITY_WALLS, {B_CITY_WALLS}, 5, {0, 0, 1}, -1,
     {"Game: Your Agent was caught in the attempt of sabotage!"},
     {"Game: You caught an Ardan Agent attempting to sabotage the Building 7 in Bel!"}, false},
    {"caught at once", UW_AGENT, B_GRANARY, {B_GRANARY}, 5, {80}, -1,
     {"Game: Your Agent was caught in the attempt of industrial sabotage!"},
     {"Game: You caught an Ardan Agent attempting sabotage in Bel!"}, false},
    {"caught at the chosen target", UW_AGENT, B_GRANARY, {B_GRANARY}, 5, {0, 80}, -1,
     {"Game: Your Agent was caught in the attempt of industrial sabotage!"},
     {"Game: You caught an Ardan Agent attempting sabotage in Bel!"}, false},
  };
  // A building in the capital and city walls anywhere need one more draw after the two checks: 0
  // succeeds and 1 is caught. Asking for a wonder, for a missing building or in a city with
  // nothing to hit ends without loss of the agent.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    renew();
    for (int id : c.buildings) {
      bel->improvements[id] = 1;
    }
    bel->shield_stock = c.stock;
    unit *punit = agent(c.type);
    int id = punit->id;
    rand_script(c.script);
    rand_state_record before = rand_get_state();
    diplomat_sabotage_action(&game.players[ANN], punit, bel, c.target);
    EXPECT_EQ(rand_draws_since(before), static_cast<int>(c.script.size()));
    EXPECT_EQ(notices_to(ANN), c.to_ann);
    EXPECT_EQ(notices_to(BO), c.to_bo);
    EXPECT_EQ(exists(id), c.stays);
    for (int building : c.buildings) {
      // Each building must still stand except the one destroyed, so damage to a neighbour would be
      // noticed as well.
      EXPECT_EQ(city_has_impr(bel, building), building != c.destroyed) << building;
    }
    // Destroying the production empties the stock; in all other cases it keeps its value. An empty
    // stock is accepted as a target too.
    EXPECT_EQ(bel->shield_stock, c.destroyed == B_LAST ? 0 : c.stock);
    if (c.destroyed == -1 && c.stays) {
      // The attempt found nothing and the unit lives, but the move is spent: 6 less one full move
      // of 3.
      EXPECT_EQ(punit->moves_left, 3);  // the step towards the city
    }
  }
}

// A spy after any advance needs one success more than the number of earlier thefts, and one
// further for a chosen advance. With 2 thefts and a chosen advance that makes 4, so {0, 0, 0, 80}
// fails at the last. A plain diplomat fails without a draw once the city has been robbed, and
// takes a random advance even if one was named.
TEST_F(Diplomats, StealingNeedsMoreLuckWhereTheCityWasRobbedBefore)
{
  const struct {
    const char *name;
    int type;
    // The number one past the last advance stands for no particular choice. It saves the spy the
    // additional check, as in {0, 80}: one success, then capture during the escape.
    int tech;  // game.num_tech_types: any
    int robbed;
    std::vector<int> ann_knows;
    int bo_future;
    draws script;
    int stolen;  // -1: none
    texts to_ann;
    texts to_bo;
    bool stays;
  } cases[] = {
    {"a spy three times lucky of four", UW_AGENT, T_BRIDGE, 2, {}, 0, {0, 0, 0, 80}, -1,
     {"Game: Your Agent was caught in the attempt of stealing technology from Bel."},
     {"Game: Ann's Agent failed to steal technology from Bel."}, false},
    {"a spy four times lucky", UW_AGENT, T_BRIDGE, 2, {}, 0, {0, 0, 0, 0, 0, 0}, T_BRIDGE,
     {"Game: Your Agent stole Bridge Building from Bo.",
      "Game: Your Agent has successfully completed her mission and returned unharmed to Home."},
     {"Game: Ann's Agent stole Bridge Building from Bel."}, true},
    {"a diplomat where others stole", Diplomats::UW_ENVOY, T_BRIDGE, 1, {}, 0, {}, -1,
     {"Game: Your Envoy was caught in the attempt of stealing technology from Bel."},
     {"Game: Ann's Envoy failed to steal technology from Bel."}, false},
    {"a diplomat takes any", Diplomats::UW_ENVOY, T_BRIDGE, 0, {}, 0, {0, 1}, T_FARM,
     {"Game: Your Envoy stole Refrigeration from Bo."},
     {"Game: Ann's Envoy stole Refrigeration from Bel."}, false},
    {"a chosen advance already known", UW_AGENT, T_BRIDGE, 0, {T_BRIDGE}, 0, {0, 0}, -1,
     {"Game: Your Agent could not find the Bridge Building technology to steal in Bel."}, {},
     true},
    {"a future advance", UW_AGENT, NUM_TEST_ADVANCES, 0, {T_BRIDGE, T_FARM}, 2, {0, 80}, -1,
     {"Game: Your Agent stole Future Tech. 1 from Bo.",
      "Game: Your Agent was captured after completing her mission in Bel."},
     {"Game: An Ardan Agent stole Future Tech. 1 from Bel."}, false},
    {"nothing new", UW_AGENT, NUM_TEST_ADVANCES, 0, {T_BRIDGE, T_FARM}, 0, {0}, -1,
     {"Game: No new technology found in Bel."}, {}, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    renew();
    // Bo has two advances to lose, so a random theft has a real choice. In the case {0, 1} the
    // second draw picks Refrigeration.
    know(BO, T_BRIDGE);
    know(BO, T_FARM);
    for (int tech : c.ann_knows) {
      know(ANN, tech);
    }
    game.players[BO].futuretech = c.bo_future;
    // An arbitrary starting price, chosen so that a rise by one can be seen.
    game.players[ANN].research.researchpoints = 3;
    bel->steal = c.robbed;
    unit *punit = agent(c.type);
    int id = punit->id;
    rand_script(c.script);
    rand_state_record before = rand_get_state();
    diplomat_steal_action(&game.players[ANN], punit, bel, c.tech);
    EXPECT_EQ(rand_draws_since(before), static_cast<int>(c.script.size()));
    EXPECT_EQ(notices_to(ANN), c.to_ann);
    EXPECT_EQ(notices_to(BO), c.to_bo);
    EXPECT_EQ(exists(id), c.stays);
    if (c.stolen >= 0) {
      EXPECT_EQ(tech_state_of(&game.players[ANN], c.stolen), TECH_KNOWN);
    }
    // A future advance has no number in stolen, so its success is recognised by Bo having any. The
    // table gives him some only in the case that succeeds.
    bool success = c.stolen >= 0 || c.bo_future > 0;
    // Only a successful theft counts against later ones; a failed attempt leaves the city as easy
    // or hard as before.
    EXPECT_EQ(bel->steal, c.robbed + (success ? 1 : 0));
    EXPECT_EQ(game.players[ANN].futuretech, c.bo_future > 0 ? 1 : 0);
    // Each advance gained, stolen or future, raises the price of the next.
    EXPECT_EQ(game.players[ANN].research.researchpoints, success ? 4 : 3);
  }
}

// What matters is an embassy with the thief, who receives the advance. Bo is given one as well, to
// show that he is left out of the general notice instead of being told twice.
TEST_F(Diplomats, OthersWithAnEmbassyHearOfAStolenAdvance)
{
  know(BO, T_BRIDGE);
  game.players[CY].embassy = 1u << ANN;
  game.players[BO].embassy = 1u << ANN;
  // Two checks for a chosen advance pass, the escape succeeds at 0, and 80 misses the promotion.
  rand_script({0, 0, 0, 80});
  diplomat_steal_action(&game.players[ANN], agent(), bel, T_BRIDGE);
  EXPECT_EQ(notices_to(CY), texts{"Game: The Ardani have stolen Bridge Building from the Belori"});
  // The victim has heard already.
  EXPECT_EQ(notices_to(BO), texts{"Game: Ann's Agent stole Bridge Building from Bel."});
}

// The stored price is 300. Ann as founder pays 150 of her 200 and keeps 50, while at the full
// price her 200 is too little. Refusals come before any draw, so they use none and cost nothing,
// and being caught leaves the gold untouched too.
TEST_F(Diplomats, IncitingARevoltCostsHalfForTheFounder)
{
  const struct {
    const char *name;
    int original;
    bool capital;
    bool unbribable;
    draws script;
    int gold_after;
    texts to_ann;
    texts to_bo;
  } cases[] = {
    {"the founder at half the price", ANN, false, false, {0, 80}, 50,
     {"Game: Revolt incited in Bel, you now rule the city!",
      "Game: Your Agent was captured after completing her mission in Bel."},
     {"Game: Bel has revolted, Ardan influence suspected."}},
    {"anybody else at the full price", BO, false, false, {}, 200,
     {"Game: You don't have enough money to subvert Bel."}, {}},
    {"a capital", ANN, true, false, {}, 200, {"Game: You can't subvert the capital of a nation."},
     {}},
    {"an unbribable nation", ANN, false, true, {}, 200,
     {"Game: You can't subvert a city from this nation."}, {}},
    {"caught", ANN, false, false, {80}, 200,
     {"Game: Your Agent was caught in the attempt of inciting a revolt!"},
     {"Game: You caught an Ardan Agent attempting to incite a revolt in Bel!"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    renew();
    bel->original = c.original;
    bel->incite_cost = 300;
    bel->shield_stock = 12;
    bel->improvements[B_CAPITAL] = c.capital ? 1 : 0;
    if (c.unbribable) {
      // The flag is set on a shared government. The case that follows is decided by a draw instead
      // of being refused, so it depends on renew clearing the flag.
      test_governments[G_MONARCHY].flags |= 1u << G_UNBRIBABLE;
    }
    game.players[ANN].economic.gold = 200;
    rand_script(c.script);
    rand_state_record before = rand_get_state();
    diplomat_incite(&game.players[ANN], agent(), bel);
    EXPECT_EQ(rand_draws_since(before), static_cast<int>(c.script.size()));
    EXPECT_EQ(notices_to(ANN), c.to_ann);
    EXPECT_EQ(notices_to(BO), c.to_bo);
    EXPECT_EQ(game.players[ANN].economic.gold, c.gold_after);
    // In this table gold changes only when the revolt succeeded, which makes it a usable sign for
    // the checks that follow.
    bool revolted = c.gold_after != 200;
    // Found again by its square, since the change of owner may leave bel pointing at a city that
    // is gone.
    city *there = tile_city_at(5, 4);
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(there->owner, revolted ? ANN : BO);
    // The revolt costs the city one size, 3 to 2, and its stock.
    EXPECT_EQ(there->size, revolted ? 2 : 3);
    EXPECT_EQ(there->shield_stock, revolted ? 0 : 12);
  }
}

// A price of -1 means that none has been worked out. It is computed and stored before the gold is
// compared, and the event is logged.
TEST_F(Diplomats, AnUnknownIncitePriceIsComputedFirst)
{
  bel->incite_cost = -1;
  // Without gold the action ends in a refusal, so the city stays as it was and the stored price
  // can be compared with a fresh calculation.
  game.players[ANN].economic.gold = 0;
  diplomat_incite(&game.players[ANN], agent(), bel);
  EXPECT_EQ(logged_normal(), texts{"1: Incite cost -1 in diplomat_incite by Ann for Bel"});
  EXPECT_EQ(bel->incite_cost, city_incite_price(bel));
  EXPECT_EQ(notices_to(ANN), texts{"Game: You don't have enough money to subvert Bel."});
}

TEST_F(Diplomats, PoisonTakesOneSizeButNotTheLast)
{
  unit *punit = agent();
  // The only draw belongs to the escape and means capture; the poisoning itself is not left to
  // chance here.
  rand_script({80});
  spy_poison_action(&game.players[ANN], punit, bel);
  EXPECT_EQ(bel->size, 2);
  EXPECT_EQ(notices_to(ANN), (texts{"Game: Your Agent poisoned the water supply of Bel.",
                                    "Game: Your Agent was captured after completing her mission in Bel."}));
  EXPECT_EQ(notices_to(BO), texts{"Game: Ann is suspected of poisoning the water supply of Bel."});

  kept_notices.clear();
  // Taking one from a city of size 1 would leave nothing, so the spy is turned away and survives.
  bel->size = 1;
  punit = agent();
  int id = punit->id;
  spy_poison_action(&game.players[ANN], punit, bel);
  EXPECT_EQ(bel->size, 1);
  EXPECT_EQ(notices_to(ANN), texts{"Game: Your Agent could not poison the water supply in Bel."});
  EXPECT_TRUE(exists(id));
}

// The agent's owner gets the supported units first, then those on the square, all tied to the city
// and to one serial number by which the client can group them. The city itself is sent once,
// marked as an investigation.
TEST_F(Diplomats, AnInvestigationShowsTheCityAndItsUnitsUnderOneSerial)
{
  // This unit is both supported by Bel and standing in it, so it has to appear in both lists. The
  // rider is supported but outside, and Cy's scout is inside but not supported, which separates
  // the two sources.
  unit *inside = spawn(BO, UW_FOOT, 5, 4);
  unit *outside = spawn(BO, UW_RIDER, 6, 5);
  for (unit *punit : {inside, outside}) {
    // Home city and supported list are two records of the same fact and are set together.
    // Appending at the back gives the order in which the units are expected.
    punit->homecity = bel->id;
    unit_list_put_back(&bel->supported_units, punit);
  }
  unit *visitor = spawn(CY, UW_SCOUT, 5, 4);
  unit *punit = agent();
  take(ANN);

  diplomat_investigate_action(&game.players[ANN], punit, bel);
  held_output::sent_log sent = take(ANN);
  ASSERT_EQ(sent.units.size(), 5u);  // two supported, two on the square, the agent
  struct shown {
    int id;
    int use;
  };
  // Within the square the scout comes before the Footman, because the unit placed last stands
  // first in the list. The second number is the packet use: 1 for supported, 2 for present.
  const shown expected[] = {{inside->id, 1}, {outside->id, 1}, {visitor->id, 2}, {inside->id, 2}};
  int serial = sent.units[0].serial_num;
  EXPECT_GT(serial, 0);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(sent.units[i].id, expected[i].id) << i;
    EXPECT_EQ(sent.units[i].packet_use, expected[i].use) << i;
    EXPECT_EQ(sent.units[i].info_city_id, bel->id) << i;
    EXPECT_EQ(sent.units[i].serial_num, serial) << i;
  }
  ASSERT_EQ(sent.cities.size(), 1u);
  EXPECT_EQ(sent.cities[0].id, bel->id);
  EXPECT_EQ(sent.cities[0].diplomat_investigate, 1);
  EXPECT_EQ(sent.units[4].id, punit->id);
  EXPECT_EQ(punit->moves_left, 5);
  // The agent's own packet is last, after all of the report, and carries its reduced moves.
  EXPECT_EQ(sent.order.back(), "unit " + std::to_string(punit->id));

  // The next investigation takes the next serial; a plain diplomat is
  // used up by it.
  unit *envoy = agent(Diplomats::UW_ENVOY);
  int envoy_id = envoy->id;
  take(ANN);
  diplomat_investigate_action(&game.players[ANN], envoy, bel);
  sent = take(ANN);
  ASSERT_FALSE(sent.units.empty());
  // The serial rises by exactly one, so units of two reports cannot be mixed up.
  EXPECT_EQ(sent.units[0].serial_num, serial + 1);
  EXPECT_FALSE(exists(envoy_id));
}

// Half of 9 is 4, as the division rounds down. The one draw is for the escape, which is why the
// first agent is captured after its success.
TEST_F(Diplomats, SabotagingAUnitHalvesItsHitPoints)
{
  unit *victim = spawn(BO, UW_FOOT, 5, 5);
  victim->hp = 9;
  rand_script({80});
  spy_sabotage_unit_action(&game.players[ANN], agent(), victim);
  EXPECT_EQ(victim->hp, 4);
  EXPECT_EQ(notices_to(ANN), (texts{"Game: Your Agent succeeded in sabotaging Bo's Footman.",
                                    "Game: Your Agent was captured after completing her mission."}));
  EXPECT_EQ(notices_to(BO), texts{"Game: Your Footman was sabotaged by Ann!"});

  kept_notices.clear();
  // Half of 1 would be 0, a unit without hit points, so the action is refused and the agent lives.
  victim->hp = 1;
  unit *punit = agent();
  spy_sabotage_unit_action(&game.players[ANN], punit, victim);
  EXPECT_EQ(victim->hp, 1);
  EXPECT_EQ(notices_to(ANN), texts{"Game: Your Agent could not sabotage Bo's Footman."});
  EXPECT_TRUE(exists(punit->id));

  // A plain diplomat cannot.
  kept_notices.clear();
  victim->hp = 8;
  // The envoy is turned down without a notice to either player, unlike the spy above, who is told
  // why nothing happened.
  spy_sabotage_unit_action(&game.players[ANN], agent(Diplomats::UW_ENVOY), victim);
  EXPECT_EQ(victim->hp, 8);
  EXPECT_TRUE(kept_notices.empty());
}

TEST_F(Diplomats, TheSabotageListMarksEachImprovementOfTheCity)
{
  bel->improvements[B_CAPITAL] = 1;
  bel->improvements[B_TEMPLE] = 1;
  unit *punit = agent();
  take(ANN);
  rand_state_record before = rand_get_state();
  spy_sabotage_list_send(&game.players[ANN], punit, bel);
  EXPECT_EQ(rand_draws_since(before), 0);  // at war: no incident to draw for
  // One character per improvement number up to B_LAST, so the position in the text is the number
  // and a 1 marks a building that stands.
  std::string bits(B_LAST, '0');
  bits[B_CAPITAL] = '1';
  bits[B_TEMPLE] = '1';
  EXPECT_EQ(take(ANN).order, texts{"sabotage list " + std::to_string(punit->id) + " "
                                   + std::to_string(bel->id) + " " + bits});
}

// The bribed unit is a new one under Ann's ownership: the old id is gone, while type, veteran
// status, hit points and remaining moves are carried over. It is homed where the envoy is homed.
TEST_F(Diplomats, ABribedUnitChangesSidesAndTheDiplomatFollows)
{
  unit *victim = spawn(BO, UW_FOOT, 5, 5, 2);
  victim->veteran = 1;
  victim->hp = 7;
  // A price above zero is taken as it is, without being computed again: 100 - 40 leaves 60 gold.
  victim->bribe_cost = 40;
  // Saved because the victim's pointer must not be used after the bribe.
  int victim_id = victim->id;
  game.players[ANN].economic.gold = 100;
  unit *envoy = agent(Diplomats::UW_ENVOY);
  take(BO);
  rand_script({0});  // the envoy's step
  diplomat_bribe(&game.players[ANN], envoy, victim);

  EXPECT_FALSE(exists(victim_id));
  EXPECT_EQ(game.players[ANN].economic.gold, 60);
  const tile *square = map_tile_at(5, 5);
  ASSERT_EQ(unit_list_count(&square->units), 2);
  unit *bribed = unit_list_item_at(&square->units, 1);
  EXPECT_EQ(bribed->owner, ANN);
  EXPECT_EQ(bribed->type, UW_FOOT);
  EXPECT_EQ(bribed->veteran, 1);
  EXPECT_EQ(bribed->hp, 7);
  EXPECT_EQ(bribed->moves_left, 2);
  EXPECT_EQ(bribed->homecity, home->id);
  // The envoy entered the square after the bribed unit was placed there, so it stands first in the
  // list and the new unit second.
  EXPECT_EQ(unit_list_item_at(&square->units, 0), envoy);
  // Stepping onto the square costs one full move, 6 to 3. Being a plain diplomat does not use it
  // up here.
  EXPECT_EQ(envoy->moves_left, 3);
  EXPECT_EQ(notices_to(ANN), texts{"Game: Your Envoy succeeded in bribing Bo's Footman."});
  EXPECT_EQ(notices_to(BO), texts{"Game: Your Footman was bribed by Ann."});
  // Bo is sent Ann's player packet once; his queue was emptied just before the bribe.
  EXPECT_EQ(take(BO).count("player 0"), 1);
}

TEST_F(Diplomats, ABribeNeedsTheGoldAndABribableNation)
{
  unit *victim = spawn(BO, UW_FOOT, 5, 5);
  // As with a city, -1 asks for the price to be worked out and stored before the gold is compared.
  victim->bribe_cost = -1;
  game.players[ANN].economic.gold = 0;
  diplomat_bribe(&game.players[ANN], agent(), victim);
  EXPECT_EQ(logged_normal(), texts{"1: Bribe cost -1 in diplomat_bribe by Ann"});
  EXPECT_EQ(victim->bribe_cost, unit_bribe_price(victim));
  EXPECT_EQ(notices_to(ANN), texts{"Game: You don't have enough money to bribe Bo's Footman."});

  kept_notices.clear();
  test_governments[G_MONARCHY].flags |= 1u << G_UNBRIBABLE;
  // More than enough gold, so the refusal that follows can only come from the nation's government.
  game.players[ANN].economic.gold = 10000;
  diplomat_bribe(&game.players[ANN], agent(), victim);
  EXPECT_EQ(notices_to(ANN), texts{"Game: You can't bribe a unit from this nation."});
  EXPECT_EQ(victim->owner, BO);
}

TEST_F(Diplomats, TheGameLogRecordsEmbassiesAndThefts)
{
  std::string path = temp_dir_make() + "/game.log";
  gamelog_setup(path.c_str());
  know(BO, T_BRIDGE);
  // Beside Bridge Building this is the only thing Bo has to lose, so the second theft must end in
  // the future advance.
  game.players[BO].futuretech = 1;
  diplomat_embassy_action(&game.players[ANN], agent(), bel);
  rand_script({0, 0, 0, 0});
  diplomat_steal_action(&game.players[ANN], agent(), bel, T_BRIDGE);
  know(ANN, T_BRIDGE);
  // Without the reset the first theft would demand a second success from the next spy, and the
  // script {0, 80} would fail it instead of capturing it after the deed.
  bel->steal = 0;
  rand_script({0, 80});
  diplomat_steal_action(&game.players[ANN], agent(), bel, NUM_TEST_ADVANCES);
  // The file is closed before it is read, so all three lines are in it.
  gamelog_setup(nullptr);
  std::string log = file_read_all(path);
  for (const char *line : {"-4000 Ardani establish an embassy in Bel (Belor) (5,4)\n\n",
                           "-4000 Ardani steals Bridge Building from the Belori\n",
                           "-4000 Ardani steals Future Tech. 1 from the Belori\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  }
}

// Requests as a client sends them: what names nothing is refused at the
// boundary; what the rules do not allow is ignored by the handler.
TEST_F(Diplomats, DiplomatRequestsAreCheckedBeforeTheyAct)
{
  unit *punit = agent();
  // Stands next to Bel as well, so the request naming it can only be turned down for its owner.
  unit *foreign = spawn(CY, UW_AGENT, 4, 3);
  unit *victim = spawn(BO, UW_FOOT, 5, 5);
  const struct {
    const char *name;
    diplomat_action_packet request;
    bool passes;
  } cases[] = {
    {"an embassy", {ACTION_EMBASSY, punit->id, bel->id, 0}, true},
    {"another player's diplomat", {ACTION_EMBASSY, foreign->id, bel->id, 0}, false},
    {"no such unit", {ACTION_EMBASSY, 9999, bel->id, 0}, false},
    {"a city action on a unit", {ACTION_INVESTIGATE, punit->id, victim->id, 0}, false},
    {"a bribe of a city", {ACTION_BRIBE_UNIT, punit->id, bel->id, 0}, false},
    {"action 9", {9, punit->id, bel->id, 0}, false},
    {"sabotage of any target", {ACTION_SABOTAGE, punit->id, bel->id, SABOTAGE_RANDOM + 1}, true},
    {"sabotage past the improvements", {ACTION_SABOTAGE, punit->id, bel->id, 70}, false},
    {"theft of any advance", {ACTION_STEAL_TECH, punit->id, bel->id, NUM_TEST_ADVANCES}, true},
    {"theft past the advances", {ACTION_STEAL_TECH, punit->id, bel->id, 250}, false},
  };
  // The check only judges the request: several of these pass for an embassy, a sabotage and a
  // theft, and still nothing has happened to Bel afterwards. Upper limits are tried with one value
  // that passes and one beyond it.
  for (const auto &c : cases) {
    EXPECT_EQ(request_check(&game.players[ANN], PKT_DIPLOMAT_ACTION, &c.request), c.passes)
        << c.name;
  }

  // The handler acts only where the action is possible: not from afar,
  // nor without moves.
  diplomat_action_packet embassy = {ACTION_EMBASSY, punit->id, bel->id, 0};
  // The unit stands next to the city and the packet is valid, so the lack of moves is the only
  // obstacle. The moves are given back before the next request.
  punit->moves_left = 0;
  handle_diplomat_request(&game.players[ANN], &embassy);
  punit->moves_left = 6;
  // Four columns away from Bel with full moves, which leaves distance as the only reason to ignore
  // the request.
  unit *far = agent(UW_AGENT, 1, 2);
  diplomat_action_packet from_afar = {ACTION_EMBASSY, far->id, bel->id, 0};
  handle_diplomat_request(&game.players[ANN], &from_afar);
  EXPECT_FALSE(player_embassy_with(&game.players[ANN], &game.players[BO]));
  // The very same packet as the first time now succeeds, which confirms that the missing moves had
  // stopped it.
  handle_diplomat_request(&game.players[ANN], &embassy);
  EXPECT_TRUE(player_embassy_with(&game.players[ANN], &game.players[BO]));
  // A single notice over all three requests: the two that were ignored told the player nothing.
  EXPECT_EQ(notices_to(ANN), texts{"Game: You have established an embassy in Bel."});
}

}  // namespace
