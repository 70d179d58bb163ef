// The space race: the figures derived from the placed parts, placing and
// launching on request (also from a real client over loopback), the
// arrival that ends the game, and the ship lost with the capital.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "city_turn_fixture.h"
#include "connection.h"
#include "events.h"
#include "game.h"
#include "held_output.h"
#include "join_client.h"
#include "loop_fixture.h"
#include "packets.h"
#include "packets_player.h"
#include "sernet.h"
#include "spacerace.h"
#include "spaceship.h"
#include "srv_main.h"
#include "srv_turn.h"

namespace {

using texts = std::vector<std::string>;

void all_structurals(spaceship *ship)
{
  ship->structurals = NUM_SS_STRUCTURALS;
  for (unsigned char &placed : ship->structure) {
    placed = 1;
  }
}

// Every part built and placed.
void complete_ship(spaceship *ship)
{
  spaceship_clear(ship);
  ship->state = SSHIP_STARTED;
  all_structurals(ship);
  ship->components = NUM_SS_COMPONENTS;
  ship->modules = NUM_SS_MODULES;
  ship->fuel = ship->propulsion = 8;
  ship->habitation = ship->life_support = ship->solar_panels = 4;
  // Reads the counts set above, so it comes last; without it travel_time and the rates would still
  // be those of a cleared ship.
  spaceship_derive_stats(ship);
}

// The expected figures agree with these rules. The full frame weighs 3800, a habitation or life
// support module 1600, a solar panel or component 400. A connected habitation houses 10000 people.
// Support is life support per habitation, energy twice the solar panels over habitation plus life
// support. Travel time is mass / (200 * propulsion + 20), counting no more propulsion than there
// is fuel: 2 fuel and 3 propulsion give 11400 / 420. Success is support times energy, with energy
// capped at 1, and 0 without both fuel and propulsion.
TEST(SpaceshipFigures, DerivedFromThePartsWhoseStructuralIsPlaced)
{
  const double third = 1.0 / 3.0;
  const struct {
    const char *name;
    bool all_structure;  // else only structural 0
    int fuel, propulsion, habitation, life_support, solar_panels;
    int mass, population;
    double support, energy, success, travel;
  } cases[] = {
    {"empty frame", true, 0, 0, 0, 0, 0, 3800, 0, 0, 0, 0, 3800 / 20.0},
    {"crew without power", true, 0, 0, 3, 1, 0, 10200, 30000, third, 0, 0, 10200 / 20.0},
    {"fuel without propulsion", true, 1, 0, 1, 1, 1, 3800 + 3200 + 800, 10000, 1, 1, 0,
     7800 / 20.0},
    {"half powered", true, 1, 1, 1, 1, 1, 3800 + 3200 + 1200, 10000, 1, 1, 1, 8200 / 220.0},
    {"short of life support", true, 2, 3, 2, 1, 2, 3800 + 4800 + 2800, 20000, 0.5,
     2.0 * 2 / 3, 0.5, 11400 / 420.0},
    {"complete", true, 8, 8, 4, 4, 4, 24600, 40000, 1, 1, 1, 24600 / 1620.0},
    // Only structural 0 stands: fuel 0 hangs on it, propulsion 0 on
    // structural 12 and habitation 0 on 0, life support 0 on 1.
    {"unconnected parts", false, 1, 1, 1, 1, 0, 200 + 400 + 1600, 10000, 0, 0, 0, 2200 / 20.0},
  };
  for (const auto &c : cases) {
    spaceship ship;
    spaceship_clear(&ship);
    if (c.all_structure) {
      all_structurals(&ship);
    } else {
      ship.structurals = 1;
      ship.structure[0] = 1;
    }
    ship.components = c.fuel + c.propulsion;
    ship.modules = c.habitation + c.life_support + c.solar_panels;
    ship.fuel = c.fuel;
    ship.propulsion = c.propulsion;
    ship.habitation = c.habitation;
    ship.life_support = c.life_support;
    ship.solar_panels = c.solar_panels;
    spaceship_derive_stats(&ship);
    EXPECT_EQ(ship.mass, c.mass) << c.name;
    EXPECT_EQ(ship.population, c.population) << c.name;
    EXPECT_DOUBLE_EQ(ship.support_rate, c.support) << c.name;
    EXPECT_DOUBLE_EQ(ship.energy_rate, c.energy) << c.name;
    EXPECT_DOUBLE_EQ(ship.success_rate, c.success) << c.name;
    EXPECT_DOUBLE_EQ(ship.travel_time, c.travel) << c.name;
  }
}

// EXPECT_DEATH runs the call in a child process and looks for the text in what it writes to
// standard error, so the pattern must follow the wording of the checked condition. The ship in the
// test itself lives on unchanged, which is why it is cleared before the second count is spoilt.
TEST(SpaceshipFigures, MorePartsThanTheLimitsIsAnInternalFault)
{
  spaceship ship;
  spaceship_clear(&ship);
  ship.structurals = NUM_SS_STRUCTURALS + 1;
  EXPECT_DEATH(spaceship_derive_stats(&ship), "ship->structurals <= NUM_SS_STRUCTURALS");
  spaceship_clear(&ship);
  ship.modules = NUM_SS_MODULES + 1;
  EXPECT_DEATH(spaceship_derive_stats(&ship), "ship->modules <= NUM_SS_MODULES");
}

// Three players with cleared ships in a running game of the year 1900, with held output that lets
// a test see which packets each was sent. Notices gather in kept_notices and ship packets in
// peers, so a test that looks at either more than once has to empty it between steps.
class SpaceRaceTest : public CityTurnTest {
protected:
  held_peers peers;

  void SetUp() override
  {
    CityTurnTest::SetUp();
    safe_strcpy_array(game.players[0].name, "Anna");
    safe_strcpy_array(game.players[1].name, "Boris");
    safe_strcpy_array(game.players[2].name, "Carla");
    for (int i = 0; i < game.nplayers; i++) {
      spaceship_clear(&game.players[i].spaceship);
      // spaceship_arrivals_check settles equal arrivals by this order, so it must be filled; it
      // starts as plain player order, and a test may rearrange it.
      shuffled_players[i] = &game.players[i];
    }
    game.year = 1900;
    server_state = RUN_GAME_STATE;
    peers.open();
  }

  // Undoes SetUp in reverse. Every entry of shuffled_players is emptied, not just the three
  // filled, so no order of players carries over to another test.
  void TearDown() override
  {
    peers.close();
    server_state = PRE_GAME_STATE;
    for (player *&entry : shuffled_players) {
      entry = nullptr;
    }
    CityTurnTest::TearDown();
  }

  spaceship &ship(int player_no)
  {
    return game.players[player_no].spaceship;
  }

  // Acts as player 0, by the request codes: 0 launches, 1 places a structural, 2 fuel, 3
  // propulsion, 4 habitation, 5 life support and 6 solar panels. Structural slots count from 0;
  // for the other parts the number is that of the next part, counted from 1.
  void act(int action, int number)
  {
    handle_spaceship_action(&game.players[0], action, number);
  }

  // The ship packets every player was sent since the last look.
  std::vector<int> ships_sent()
  {
    // One entry per packet, naming the ship's owner and not the receiver, so one broadcast of
    // player 0's ship to three players gives {0, 0, 0}. Reading also empties: calling this and
    // dropping the result starts a new count.
    std::vector<int> owners;
    for (int i = 0; i < game.nplayers; i++) {
      for (const spaceship_info_packet &info : peers.take(i).ships) {
        owners.push_back(info.player_num);
      }
    }
    return owners;
  }

  // Replaces the derived travel time with a flight of chosen length. mass_parts is in tenths of a
  // year, so 148 gives 14.8. complete_ship has to run first, since it resets the state to
  // SSHIP_STARTED and derives a travel time of its own, about 15.19 years.
  void launched(int player_no, int launch_year, int mass_parts)
  {
    spaceship &s = ship(player_no);
    complete_ship(&s);
    s.state = SSHIP_LAUNCHED;
    s.launch_year = launch_year;
    s.travel_time = mass_parts / 10.0;
  }
};

TEST_F(SpaceRaceTest, PlacingFollowsTheBuiltPartsTheLayoutAndTheMaxima)
{
  spaceship &s = ship(0);
  s.state = SSHIP_STARTED;
  s.structurals = 2;
  s.components = 9;
  s.modules = 2;
  const struct {
    const char *name;
    int action;
    int number;
    const char *notice;  // none: nothing said
    // Whether the part went in; the ship is then sent to all three players, and otherwise to none.
    // A refusal without a notice, as for a slot taken twice, is thus still told from a success.
    bool placed;
  } steps[] = {
    {"not joined to anything", 1, 5, "Game: That Space Structural would not be connected!", false},
    {"the first structural", 1, 0, nullptr, true},
    {"the same slot again", 1, 0, nullptr, false},
    {"beyond the 32 slots", 1, 32, nullptr, false},
    {"next to the first", 1, 1, nullptr, true},
    {"all built are placed", 1, 2, "Game: You don't have any unplaced Space Structurals!", false},
    {"fuel out of sequence", 2, 3, nullptr, false},
    {"fuel 1", 2, 1, nullptr, true},
    {"fuel 1 again", 2, 1, nullptr, false},
    {"propulsion 1", 3, 1, nullptr, true},
    {"habitation 1", 4, 1, nullptr, true},
    {"solar panels 1", 6, 1, nullptr, true},
    {"no modules left", 5, 1, "Game: You don't have any unplaced Space Modules!", false},
  };
  for (const auto &step : steps) {
    kept_notices.clear();
    ships_sent();
    act(step.action, step.number);
    EXPECT_EQ(notices_to(0), step.notice ? texts{step.notice} : texts{}) << step.name;
    std::vector<int> to_everybody = {0, 0, 0};
    EXPECT_EQ(ships_sent(), step.placed ? to_everybody : std::vector<int>()) << step.name;
  }
  EXPECT_EQ(spaceship_structurals_count(&s), 2);
  EXPECT_EQ(s.fuel, 1);
  EXPECT_EQ(s.propulsion, 1);
  EXPECT_EQ(s.habitation, 1);
  EXPECT_EQ(s.solar_panels, 1);
  // Derived again after each placement: habitation 0 rests on structural
  // 0, solar panels 0 (module 2) on structural 10, which is missing.
  EXPECT_EQ(s.population, 10000);
  EXPECT_EQ(s.energy_rate, 0.0);

  // The maxima hold even with parts to spare.
  s.fuel = 8;
  // With 8 of 9 components and 4 of 12 modules placed there are parts to spare, so a refusal must
  // come from the maximum of the kind.
  s.propulsion = 0;
  s.modules = 12;
  s.habitation = 4;
  s.life_support = 0;
  s.solar_panels = 0;
  const struct {
    int action;
    const char *notice;
  } maxima[] = {
    {2, "Game: Your spaceship already has the maximum number of Fuel Components!"},
    {4, "Game: Your spaceship already has the maximum number of Habitation Modules!"},
  };
  for (const auto &m : maxima) {
    kept_notices.clear();
    // The next number in sequence, 9 after eight or 5 after four; another number would be dropped
    // without a notice, as "fuel out of sequence" was.
    act(m.action, m.action == 2 ? 9 : 5);
    EXPECT_EQ(notices_to(0), texts{m.notice});
  }
  s.propulsion = 8;
  s.components = 16;
  s.habitation = 0;
  s.life_support = 4;
  s.solar_panels = 4;
  const struct {
    int action;
    const char *notice;
  } more_maxima[] = {
    {3, "Game: Your spaceship already has the maximum number of Propulsion Components!"},
    {5, "Game: Your spaceship already has the maximum number of Life Support Modules!"},
    {6, "Game: Your spaceship already has the maximum number of Solar Panel Modules!"},
  };
  for (const auto &m : more_maxima) {
    kept_notices.clear();
    s.components = 17;  // one to spare past the sixteen
    act(m.action, m.action == 3 ? 9 : 5);
    EXPECT_EQ(notices_to(0), texts{m.notice}) << m.action;
  }
  // All sixteen are placed now, eight of each kind. Fuel is at its maximum as well, so the
  // expected reply fixes that the lack of unplaced parts is checked before the maximum.
  s.components = 16;
  kept_notices.clear();
  act(2, 9);
  EXPECT_EQ(notices_to(0), texts{"Game: You don't have any unplaced Space Components!"});
}

TEST_F(SpaceRaceTest, ALaunchNeedsAShipThatCanMakeIt)
{
  spaceship &s = ship(0);
  s.state = SSHIP_STARTED;
  all_structurals(&s);
  s.components = 1;
  s.modules = 3;
  s.fuel = 1;
  s.habitation = s.life_support = s.solar_panels = 1;
  spaceship_derive_stats(&s);
  act(0, 0);
  EXPECT_EQ(notices_to(0), texts{"Game: Your spaceship can't be launched yet!"});
  EXPECT_EQ(s.state, SSHIP_STARTED);

  complete_ship(&s);
  kept_notices.clear();
  ships_sent();
  // A year before zero tells truncation from rounding down: -50 + 15.19 is -34.81, which truncates
  // to -34 and reads 34 BC, where rounding down would give 35 BC. For a positive year both would
  // agree and the test would miss the difference.
  game.year = -50;
  act(0, 0);
  EXPECT_EQ(s.state, SSHIP_LAUNCHED);
  EXPECT_EQ(s.launch_year, -50);
  // 24600 / 1620 = 15.19 years: the estimate truncates toward zero.
  const std::string launch =
      "Game: The Ardan have launched a spaceship!  It is estimated to arrive on Alpha "
      "Centauri in 34 BC.";
  for (int i = 0; i < game.nplayers; i++) {
    EXPECT_EQ(notices_to(i), texts{launch}) << i;
  }
  EXPECT_EQ(event_of(launch), E_SPACESHIP);
  EXPECT_EQ(ships_sent(), (std::vector<int>{0, 0, 0}));

  kept_notices.clear();
  act(0, 0);
  handle_spaceship_launch(&game.players[0]);
  EXPECT_EQ(notices_to(0), (texts{"Game: Your spaceship is already launched!",
                                  "Game: Your spaceship is already launched!"}));
  kept_notices.clear();
  // Slot 0 is already filled and a fifth habitation is past the maximum, yet both get the launch
  // reply: that check comes before those of the part.
  act(1, 0);
  act(4, 5);
  EXPECT_EQ(notices_to(0), (texts{"Game: You can't modify your spaceship after launch!",
                                  "Game: You can't modify your spaceship after launch!"}));

  // Without a ship there is nothing to launch either.
  kept_notices.clear();
  handle_spaceship_action(&game.players[1], 0, 0);
  EXPECT_EQ(notices_to(1),
            texts{"Game: Spaceship action received, but you don't have a spaceship!"});
}

TEST_F(SpaceRaceTest, TheEarliestArrivalWinsOnceAndEndsTheGame)
{
  // Boris launched later but flies faster: 1890 + 9.5 beats 1885 + 14.8.
  launched(0, 1885, 148);
  // The arrivals are 1899.8, 1899.5 and 1915: nobody is there in 1899, two are in 1900.
  launched(1, 1890, 95);
  launched(2, 1895, 200);  // still on its way
  // Carla first, Boris in the middle, Anna last, so a winner taken by place in the order instead
  // of by arrival would show.
  shuffled_players[0] = &game.players[2];
  shuffled_players[2] = &game.players[0];
  game.year = 1899;
  spaceship_arrivals_check();
  EXPECT_EQ(server_state, RUN_GAME_STATE);
  EXPECT_TRUE(kept_notices.empty());

  game.year = 1900;
  spaceship_arrivals_check();
  EXPECT_EQ(server_state, GAME_OVER_STATE);
  EXPECT_EQ(ship(1).state, SSHIP_ARRIVED);
  EXPECT_EQ(ship(0).state, SSHIP_LAUNCHED);
  const std::string arrival = "Game: The Belor spaceship has arrived at Alpha Centauri.";
  for (int i = 0; i < game.nplayers; i++) {
    EXPECT_EQ(notices_to(i), texts{arrival}) << i;
  }
  EXPECT_EQ(event_of(arrival), E_SPACESHIP);

  // On equal arrival the first in the turn's order wins.
  server_state = RUN_GAME_STATE;
  kept_notices.clear();
  // Anna's 1899.8 would beat the tie set up next, 1890 + 10 and 1880 + 20. Both come to exactly
  // 1900, the current year, which already counts as arrived.
  spaceship_clear(&ship(0));
  launched(1, 1890, 100);
  launched(2, 1880, 200);
  spaceship_arrivals_check();
  EXPECT_EQ(ship(2).state, SSHIP_ARRIVED);
  EXPECT_EQ(ship(1).state, SSHIP_LAUNCHED);
  EXPECT_EQ(notices_to(0), texts{"Game: The Corven spaceship has arrived at Alpha Centauri."});
}

TEST_F(SpaceRaceTest, LosingTheCapitalDestroysAShipInFlight)
{
  launched(0, 1895, 30);
  ships_sent();
  spaceship_lost(&game.players[0]);
  const std::string lost = "Game: With the capture of Anna's capital, the Ardan spaceship is lost!";
  for (int i = 0; i < game.nplayers; i++) {
    EXPECT_EQ(notices_to(i), texts{lost}) << i;
  }
  EXPECT_EQ(event_of(lost), E_SPACESHIP);
  EXPECT_EQ(ship(0).state, SSHIP_NONE);
  EXPECT_EQ(ship(0).launch_year, 9999);
  EXPECT_EQ(ship(0).structurals, 0);
  EXPECT_EQ(ships_sent(), (std::vector<int>{0, 0, 0}));

  game.year = 1950;
  // The flight would have ended in 1898; by 1950 a ship still counted as launched would end the
  // game here.
  spaceship_arrivals_check();
  EXPECT_EQ(server_state, RUN_GAME_STATE);
}

// A real client's requests through the server's own network loop.
class SpaceshipRequests : public Peers {
protected:
  void serve_bytes(test_client &peer, std::vector<unsigned char> bytes)
  {
    connection_send_data(peer.pc, bytes.data(), static_cast<int>(bytes.size()));
    wait_for_input();
  }

  void serve_action(test_client &peer, int action, int number)
  {
    spaceship_action_packet request = {action, number};
    write_packet_spaceship_action(peer.pc, &request);
    wait_for_input();
  }
};

TEST_F(SpaceshipRequests, AClientIsAnsweredByTheShipsState)
{
  test_client &ann = joined("Ann");
  server_state = RUN_GAME_STATE;
  // Raw bytes here, the packet writer in the later steps, so a mistake shared by writer and reader
  // would not go unseen.
  serve_bytes(ann, {0x00, 0x05, 0x41, 0x01, 0x00});
  EXPECT_EQ(client_notices(ann, 100),
            texts{"Game: Spaceship action received, but you don't have a spaceship!"});

  spaceship &s = game.players[0].spaceship;
  s.state = SSHIP_STARTED;
  s.structurals = 1;
  serve_action(ann, 9, 0);
  EXPECT_TRUE(has_log("1: Received unknown spaceship action 9 from Ann"));
  EXPECT_EQ(client_notices(ann, 50), texts{});

  serve_action(ann, 1, 3);
  EXPECT_EQ(client_notices(ann, 100), texts{"Game: That Space Structural would not be connected!"});
  serve_action(ann, 1, 200);  // no such slot
  serve_action(ann, 4, 2);    // out of sequence
  EXPECT_EQ(client_notices(ann, 50), texts{});
  serve_action(ann, 2, 1);    // no components built
  EXPECT_EQ(client_notices(ann, 100), texts{"Game: You don't have any unplaced Space Components!"});
  serve_action(ann, 1, 0);
  void *record;
  int type;
  record = client_next_packet(ann, &type, 1000);
  // The record is read according to its type, so both checks must stop the test before the cast.
  // The caller owns the record and frees it below under the same type.
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(type, PKT_SPACESHIP_INFO);
  auto *info = static_cast<spaceship_info_packet *>(record);
  EXPECT_EQ(info->player_num, 0);
  EXPECT_EQ(info->sship_state, SSHIP_STARTED);
  // One character per slot, slot 0 first. The mass of 200 shows that the figures were derived
  // before the packet was sent.
  EXPECT_STREQ(info->structure, "10000000000000000000000000000000");
  EXPECT_EQ(info->mass, 200);
  packet_record_free(type, record);
  serve_action(ann, 1, 1);
  EXPECT_EQ(client_notices(ann, 100), texts{"Game: You don't have any unplaced Space Structurals!"});
}

}  // namespace
