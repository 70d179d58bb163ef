// The handlers of the turn, the notices and the interactions against the
// recording front end: the new year's steps in order, the end-of-turn
// notice, where chat and event messages go (and what a computer-controlled
// player is spared), report pages, combat and nuclear explosions, the
// prices, sabotage targets, diplomat arrivals, city names and options, and
// the automatic placement of the own spaceship's parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "control.h"
#include "events.h"
#include "government.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "packets_request.h"
#include "packets_world.h"
#include "packhand.h"
#include "player.h"
#include "spaceship.h"
#include "unittype.h"

namespace {

// An index into unit_types. SetUp sets the number of types to 3, so this is the last valid one,
// and gives it the diplomat flag.
enum { DIPLOMAT_TYPE = 2 };
constexpr int OWN = 0;
constexpr int OTHER = 1;

// The initialisers read the global options when the fixture is built, which gtest does anew for
// each test and before SetUp. TearDown can therefore undo whatever a test sets. An option that a
// new test changes must be added here and in TearDown.
struct saved_options {
  int bell = sound_bell_at_new_turn;
  int ai_popups = ai_popup_windows;
  int ai_manual = ai_manual_turn_done;
  int centre_combat = auto_center_on_combat;
};

class TurnHandlers : public ClientTest {
protected:
  void SetUp() override
  {
    ClientTest::SetUp();
    world_reset(16, 10);
    world_players_alive(2, OWN);
    game.num_unit_types = 3;
    unit_types[DIPLOMAT_TYPE] = unit_type{};
    unit_types[DIPLOMAT_TYPE].flags = 1u << F_DIPLOMAT;
    // All 160 tiles count as seen, so what the tests expect does not depend on exploration or fog.
    for (int i = 0; i < map.xsize * map.ysize; i++) {
      map.tiles[i].known = TILE_KNOWN_SEEN;
    }
    game_id_release_hook_set(control_unit_removed);
    // The focus is a pointer to a unit and would outlive the world it belongs to, so it is emptied
    // both here and in TearDown.
    unit_focus_set_quiet(nullptr);
    diplomat_arrivals_process(nullptr, 0);
    client_state_set(CLIENT_GAME_RUNNING_STATE);
    // Comes last, so that calls recorded during the set-up are gone. Many tests compare the whole
    // of gui_calls and rely on this.
    gui_calls_clear();
  }
  void TearDown() override
  {
    sound_bell_at_new_turn = options.bell;
    ai_popup_windows = options.ai_popups;
    ai_manual_turn_done = options.ai_manual;
    auto_center_on_combat = options.centre_combat;
    // Only tests that called connect() have a listener; in the others it is still negative and
    // there is nothing to stop.
    if (server.listener >= 0) {
      fake_server_stop(server);
    }
    unit_focus_set_quiet(nullptr);
    diplomat_arrivals_process(nullptr, 0);
    // Only the spaceship test allocates this table. For the others the pointer is null, which free
    // accepts.
    free(governments);
    governments = nullptr;
    game.government_count = 0;
    game_id_release_hook_set(nullptr);
    ClientTest::TearDown();
  }

  // Needed by tests that look at what the client sends. The join request is read and freed at
  // once, so that later reads begin with packets the test itself caused.
  void connect()
  {
    server = fake_server_start();
    fake_server_connect_client(server);
    int type = 0;
    packet_record_free(PKT_JOIN_REQUEST, fake_server_next_packet(server, &type));
  }

  // The spaceship actions the client sent since, as "action number".
  std::vector<std::string> spaceship_requests()
  {
    std::vector<std::string> lines;
    int type = 0;
    // Reads until no packet comes any more, so each call returns only what was sent since the last
    // one. Packets of other types are dropped, and each record is freed according to its own type.
    while (void *packet = fake_server_next_packet(server, &type, 100)) {
      if (type == PKT_SPACESHIP_ACTION) {
        auto *action = static_cast<spaceship_action_packet *>(packet);
        lines.push_back(std::to_string(action->action) + " " + std::to_string(action->num));
      }
      packet_record_free(type, packet);
    }
    return lines;
  }

  saved_options options;
  fake_server server;
};

// Several packet types share this layout of an id and two values, and the type alone tells the
// client what they mean: a price in one test, city options in another.
void send_values(int type, int id, int value1, int value2 = 0)
{
  generic_values_packet values = {id, value1, value2};
  client_receives([&](connection *pc) { write_packet_generic_values(pc, type, &values); });
}

// The recorded calls whose names are among those given, in order.
std::vector<std::string> calls_named(const std::set<std::string> &names)
{
  std::vector<std::string> found;
  for (const std::string &line : gui_calls) {
    // Compares the whole first word, so a name does not match a longer one that begins with it. A
    // line without a space is taken whole, since substr accepts npos as a length.
    if (names.count(line.substr(0, line.find(' ')))) {
      found.push_back(line);
    }
  }
  return found;
}

// The calls that show a notice or a dialog for one.
std::vector<std::string> notice_calls()
{
  return calls_named({"output_window_append", "meswin_add", "notify_dialog_open",
                      "notify_goto_dialog_open", "incite_dialog_open", "bribe_dialog_open"});
}

}  // namespace

TEST_F(TurnHandlers, TheNewYearRunsItsStepsInOrder)
{
  player *own = game.own_player;
  // The income is the difference to the gold of the turn before: 130 - 100 = 30. Afterwards the
  // current gold becomes the new base for the next turn.
  own->economic.gold = 130;
  last_turn_gold_amount = 100;
  game.timeout = 60;
  // A leftover of the old turn; the new year must set it back to the full timeout of 60.
  seconds_to_turndone = 3;
  sound_bell_at_new_turn = 1;
  unit *settler = world_add_unit(OWN, 201, 4, 4);
  settler->moves_left = 3;
  // The unit was finished with in the old turn. The new year must make it available again before
  // it looks for a unit to focus, or the settler would be passed over.
  settler->focus_state = FOCUS_DONE;

  new_year_packet year = {-3000};
  client_receives([&](connection *pc) { write_packet_new_year(pc, &year); });

  EXPECT_EQ(game.year, -3000);
  EXPECT_EQ(settler->focus_state, FOCUS_AVAIL);
  EXPECT_EQ(unit_focus_get(), settler);
  EXPECT_EQ(seconds_to_turndone, 60);
  EXPECT_EQ(net_income, 30);
  EXPECT_EQ(last_turn_gold_amount, 130);
  // Only the named calls are compared, but their order counts: both delays are lifted before the
  // windows they held back are refreshed, and the bell comes last.
  EXPECT_EQ(calls_named({"turn_done_button_blink", "new_turn_buttons_update",
                         "info_label_refresh", "unit_info_label_refresh",
                         "report_update_delay_off", "report_dialogs_refresh",
                         "meswin_update_delay_off", "meswin_dialog_refresh", "map_view_refresh",
                         "ring_bell"}),
            (std::vector<std::string>{
                "turn_done_button_blink 1", "new_turn_buttons_update", "info_label_refresh",
                // The focus moved to the settler, then the label with it.
                "unit_info_label_refresh 201", "unit_info_label_refresh 201",
                "report_update_delay_off", "report_dialogs_refresh", "meswin_update_delay_off",
                "meswin_dialog_refresh", "map_view_refresh", "ring_bell"}));
}

TEST_F(TurnHandlers, TheBellRingsForAComputerPlayerOnlyWhenItsTurnsEndByHand)
{
  sound_bell_at_new_turn = 1;
  struct bell_case {
    int ai;
    int manual;
    int bell;
    bool rings;
  };
  // The bell rings when the option is on and the player is either human or ends a computer
  // player's turns by hand. The rows are: human, computer with automatic turns, computer with
  // manual turns, and human with the option off.
  for (const bell_case &c : {bell_case{0, 0, 1, true}, bell_case{1, 0, 1, false},
                             bell_case{1, 1, 1, true}, bell_case{0, 0, 0, false}}) {
    game.own_player->ai.control = c.ai;
    ai_manual_turn_done = c.manual;
    sound_bell_at_new_turn = c.bell;
    gui_calls_clear();
    new_year_packet year = {1000};
    client_receives([&](connection *pc) { write_packet_new_year(pc, &year); });
    EXPECT_EQ(gui_calls_starting("ring_bell").size(), c.rings ? 1u : 0u)
        << c.ai << " " << c.manual << " " << c.bell;
  }
}

TEST_F(TurnHandlers, TheEndOfTurnEmptiesTheMessagesAndDelaysTheWindows)
{
  client_receives([](connection *pc) { write_packet_end_of_turn_notice(pc); });
  // The two delays started here are lifted again by the new year, so the report and message
  // windows are not redrawn in between. The full list is compared: the packet does nothing else in
  // the front end.
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"meswin_clear", "report_update_delay_on",
                                                 "meswin_update_delay_on"}));
}

TEST_F(TurnHandlers, MessagesGoWhereTheirEventIsRouted)
{
  // The entries are sets of bits, so one event can go to several places. The last valid event gets
  // all three, which also tests the end of the table.
  message_where[E_UNIT_BUILD] = MW_OUTPUT;
  message_where[E_CITY_LOST] = MW_MESSAGES;
  message_where[E_FIRST_CONTACT] = MW_POPUP;
  message_where[E_LAST - 1] = MW_OUTPUT | MW_MESSAGES | MW_POPUP;
  struct routing_case {
    int event;
    int x;
    int y;
    int ai;
    int ai_popups;
    std::vector<std::string> shown;
    std::vector<std::string> log;
  };
  const std::string lost = std::to_string(E_CITY_LOST);
  const std::string last = std::to_string(E_LAST - 1);
  // The text holds a "%s" that must come out unchanged, which shows that it is not used as a
  // format. With x = 16 the position is one past the last column of the 16 wide map. The event
  // E_LAST is one past the table: it is logged and shown like chat. The 40 in that message is
  // E_LAST written out and changes when events are added.
  const std::vector<routing_case> cases = {
      {E_UNIT_BUILD, 2, 3, 0, 0, {"output_window_append Game: %s built"}, {}},
      {E_CITY_LOST, 2, 3, 0, 0, {"meswin_add [Game: %s built] 2 3 " + lost}, {}},
      {E_FIRST_CONTACT, 2, 3, 0, 0, {"notify_goto_dialog_open [Popup Request] [Game: %s built] 2 3"}, {}},
      // Off the map (the server's mark for no tile) the popup has none.
      {E_FIRST_CONTACT, 255, 255, 0, 0, {"notify_goto_dialog_open [Popup Request] [Game: %s built] 0 0"}, {}},
      {E_FIRST_CONTACT, 16, 3, 0, 0, {"notify_goto_dialog_open [Popup Request] [Game: %s built] 0 0"}, {}},
      {E_FIRST_CONTACT, 2, 3, 1, 0, {}, {}},
      {E_FIRST_CONTACT, 2, 3, 1, 1, {"notify_goto_dialog_open [Popup Request] [Game: %s built] 2 3"}, {}},
      {E_LAST - 1, 5, 6, 0, 0,
       {"output_window_append Game: %s built",
        "meswin_add [Game: %s built] 5 6 " + last,
        "notify_goto_dialog_open [Popup Request] [Game: %s built] 5 6"},
       {}},
      // Chat: the output window, nothing logged.
      {-1, 2, 3, 0, 0, {"output_window_append Game: %s built"}, {}},
      {E_LAST, 2, 3, 0, 0, {"output_window_append Game: %s built"}, {"1: Unknown event type 40!"}},
  };
  for (const routing_case &c : cases) {
    game.own_player->ai.control = c.ai;
    ai_popup_windows = c.ai_popups;
    // Calls and log are both emptied for each case, as otherwise the earlier cases would still be
    // in the lists.
    gui_calls_clear();
    log_capture_restart();
    client_receives_message(PKT_CHAT_MSG, "Game: %s built", c.x, c.y, c.event);
    EXPECT_EQ(notice_calls(), c.shown) << "event " << c.event << " at " << c.x << " ai " << c.ai;
    EXPECT_EQ(captured, c.log) << "event " << c.event;
  }
}

TEST_F(TurnHandlers, AReportPageSplitsIntoCaptionHeadlineAndBody)
{
  struct page_case {
    const char *text;
    const char *shown;
  };
  // The first line is the caption, the second the headline, and the rest is the body with its line
  // breaks kept. Parts that are missing become empty, down to a page of line breaks alone. The
  // percent signs must pass through untouched.
  for (const page_case &c : {
           page_case{"Top Cities\nThe five largest\n1. Ona\n2. %s", "[Top Cities] [The five largest] [1. Ona\n2. %s]"},
           page_case{"Caption only %d", "[Caption only %d] [] []"},
           page_case{"Caption\nHeadline", "[Caption] [Headline] []"},
           page_case{"\n\n", "[] [] []"},
       }) {
    gui_calls_clear();
    client_receives_message(PKT_PAGE_MSG, c.text, 0, 0, -1);
    EXPECT_EQ(gui_calls, (std::vector<std::string>{std::string("notify_dialog_open ") + c.shown}));
  }
}

TEST_F(TurnHandlers, AComputerPlayerIsSparedThePopupsItDidNotAskFor)
{
  game.own_player->ai.control = 1;
  ai_popup_windows = 0;
  message_where[E_FIRST_CONTACT] = MW_POPUP;
  city *foreign_city = world_add_city(OTHER, 101, 5, 5, "Ona");
  unit *foreign_unit = world_add_unit(OTHER, 202, 7, 7);

  // The event number decides here: the page sent with -2 is held back from a computer player,
  // while the one sent with -1 further down is shown.
  client_receives_message(PKT_PAGE_MSG, "Unasked\nfor", 0, 0, -2);
  client_receives_message(PKT_CHAT_MSG, "A hut", 2, 2, E_FIRST_CONTACT);
  send_values(PKT_INCITE_BRIBE_COST, 101, 400);
  send_values(PKT_INCITE_BRIBE_COST, 202, 90);
  EXPECT_TRUE(notice_calls().empty());
  // The prices are kept all the same.
  EXPECT_EQ(foreign_city->incite_cost, 400);
  EXPECT_EQ(foreign_unit->bribe_cost, 90);

  // Pages of other events are shown.
  client_receives_message(PKT_PAGE_MSG, "Asked\nfor", 0, 0, -1);
  EXPECT_EQ(notice_calls(), (std::vector<std::string>{"notify_dialog_open [Asked] [for] []"}));

  gui_calls_clear();
  // The same packets with the option on: each of them now opens its window.
  ai_popup_windows = 1;
  client_receives_message(PKT_PAGE_MSG, "Unasked\nfor", 0, 0, -2);
  send_values(PKT_INCITE_BRIBE_COST, 101, 410);
  send_values(PKT_INCITE_BRIBE_COST, 202, 95);
  EXPECT_EQ(notice_calls(),
            (std::vector<std::string>{"notify_dialog_open [Unasked] [for] []",
                                      "incite_dialog_open 101", "bribe_dialog_open 202"}));
}

TEST_F(TurnHandlers, PricesGoToTheCityOrUnitOfTheirId)
{
  city *foreign_city = world_add_city(OTHER, 101, 5, 5, "Ona");
  unit *foreign_unit = world_add_unit(OTHER, 202, 7, 7);
  // Starts at a value that no price here has, so the 90 below can only come from the packet.
  foreign_unit->bribe_cost = -1;
  send_values(PKT_INCITE_BRIBE_COST, 101, 400);
  send_values(PKT_INCITE_BRIBE_COST, 202, 90);
  // The packet does not say whether the id means a city or a unit; the client finds that out by
  // looking. 999 is neither, so nothing opens.
  send_values(PKT_INCITE_BRIBE_COST, 999, 5);
  EXPECT_EQ(foreign_city->incite_cost, 400);
  EXPECT_EQ(foreign_unit->bribe_cost, 90);
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"incite_dialog_open 101", "bribe_dialog_open 202"}));
}

TEST_F(TurnHandlers, CombatIsShownInTheViewOrWhereTheOptionCentresIt)
{
  unit *attacker = world_add_unit(OTHER, 301, 9, 2);
  unit *defender = world_add_unit(OWN, 302, 8, 2);
  // The 4 and the 0 are the hit points of attacker and defender after the fight, as they appear in
  // the recorded animation call.
  unit_combat_packet combat = {301, 302, 4, 0, 1};
  // The calls of the combat, with the tiles given outside the view.
  auto combat_calls = [&](const std::vector<std::pair<int, int>> &outside) {
    gui_calls_clear();
    gui_stand_in.tiles_outside_view = outside;
    client_receives([&](connection *pc) { write_packet_unit_combat(pc, &combat); });
    return calls_named({"combat_animation", "mapcanvas_center_on"});
  };
  const std::string animation = "combat_animation 301 4 302 0";

  auto_center_on_combat = 0;
  EXPECT_EQ(combat_calls({}), (std::vector<std::string>{animation}));
  // With the option off, both tiles must be in view: hiding either one is enough to drop the
  // animation.
  EXPECT_TRUE(combat_calls({{9, 2}}).empty());
  EXPECT_TRUE(combat_calls({{8, 2}}).empty());
  // Centred on the own unit of the two: the defender, then the attacker.
  auto_center_on_combat = 1;
  EXPECT_EQ(combat_calls({{9, 2}}),
            (std::vector<std::string>{"mapcanvas_center_on 8 2", animation}));
  // Both units are now the client's own, and the view goes to 9 2, so the attacker is preferred
  // over the defender.
  attacker->owner = OWN;
  EXPECT_EQ(combat_calls({{8, 2}}),
            (std::vector<std::string>{"mapcanvas_center_on 9 2", animation}));
  // A unit the client does not know: nothing.
  combat.defender_unit_id = 999;
  EXPECT_TRUE(combat_calls({}).empty());
  // The 4 hit points went only into the animation call. The handler does not write them to the
  // unit, which still has the 0 it started with.
  EXPECT_EQ(attacker->hp, 0);
  EXPECT_EQ(defender->hp, 0);
}

TEST_F(TurnHandlers, ANuclearExplosionOnTheMapIsAnimated)
{
  nuke_tile_packet nuke = {3, 4};
  client_receives([&](connection *pc) { write_packet_nuke_tile(pc, &nuke); });
  // The map is 16 wide, so the last column is 15. The packet is dropped with a message before
  // anything is drawn.
  nuke = {16, 4};
  client_receives([&](connection *pc) { write_packet_nuke_tile(pc, &nuke); });
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"nuke_animation 3 4"}));
  EXPECT_EQ(captured.back(), "1: Packet from the server dropped: position x 16 names nothing.");
}

TEST_F(TurnHandlers, ASabotageListNeedsTheOwnDiplomatAndTheCity)
{
  world_add_unit(OWN, 401, 4, 5, DIPLOMAT_TYPE);
  world_add_unit(OTHER, 402, 4, 6, DIPLOMAT_TYPE);
  city *target = world_add_city(OTHER, 101, 5, 5, "Ona");
  // A mark from before the list. The refused packets must leave it alone, while the accepted one
  // must clear it, as its list does not name improvement 7.
  target->improvements[7] = 1;
  auto send_list = [](int diplomat, int city_id, const char *flags) {
    sabotage_list_packet list = {diplomat, city_id, {}};
    safe_strcpy_array(list.improvements, flags);
    client_receives([&](connection *pc) { write_packet_sabotage_list(pc, &list); });
  };
  // One character per improvement, '1' for present. Setting the last one as well catches a reader
  // that stops short of the end.
  std::string flags(B_LAST, '0');
  flags[3] = '1';
  flags[B_LAST - 1] = '1';
  // The first packet names another player's diplomat, the second an unknown city. Neither may
  // change the city or open a dialog.
  send_list(402, 101, flags.c_str());
  send_list(401, 999, flags.c_str());
  EXPECT_TRUE(gui_calls.empty());
  EXPECT_EQ(target->improvements[7], 1);

  send_list(401, 101, flags.c_str());
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"sabotage_dialog_open 101"}));
  // The list replaces what the client knew of the city and is not merged into it.
  for (int i = 0; i < B_LAST; i++) {
    EXPECT_EQ(target->improvements[i], i == 3 || i == B_LAST - 1) << i;
  }
}

TEST_F(TurnHandlers, ADiplomatArrivalNeedsTheOwnDiplomatAndTheOffer)
{
  world_add_unit(OWN, 401, 4, 5, DIPLOMAT_TYPE)->moves_left = 3;
  world_add_unit(OTHER, 402, 4, 6, DIPLOMAT_TYPE)->moves_left = 3;
  world_add_city(OTHER, 101, 5, 5, "Ona");
  auto send_action = [](int action, int diplomat) {
    diplomat_action_packet packet = {action, diplomat, 101, 0};
    client_receives([&](connection *pc) { write_packet_diplomat_action(pc, &packet); });
  };
  // Two refusals, each with its own log line: a diplomat of another player, and an action other
  // than the offer, which is 0 here.
  send_action(0, 402);
  send_action(3, 401);
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "1: Received bad diplomat id 402 in handle_diplomat_action()",
                          "1: Received bad action 3 in handle_diplomat_action()"}));
  EXPECT_TRUE(gui_calls_starting("diplomat_dialog_open").empty());

  send_action(0, 401);
  // The recorded position 5 5 is the tile of the target city, not that of the diplomat on 4 5.
  EXPECT_EQ(gui_calls_starting("diplomat_dialog_open"),
            (std::vector<std::string>{"diplomat_dialog_open 401 5 5"}));
}

TEST_F(TurnHandlers, ACityNameSuggestionAsksForTheNameAndOptionsAreStored)
{
  world_add_unit(OWN, 401, 4, 5);
  world_add_unit(OTHER, 402, 4, 6);
  city *own_city = world_add_city(OWN, 101, 2, 2, "Ona");
  city *foreign_city = world_add_city(OTHER, 102, 9, 2, "Bel");
  // The foreign unit comes first; the single call recorded below shows that its packet was ignored
  // and did not block the next one.
  for (int id : {402, 401}) {
    city_name_suggestion_packet suggestion = {id, "New %s"};
    client_receives(
        [&](connection *pc) { write_packet_city_name_suggestion(pc, &suggestion); });
  }
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"newcity_dialog_open 401 New %s"}));

  gui_calls_clear();
  send_values(PKT_CITY_OPTIONS, 101, 5);
  // The city of the other player keeps its 0: options are taken over only for own cities. Storing
  // them redraws nothing.
  send_values(PKT_CITY_OPTIONS, 102, 3);
  EXPECT_EQ(own_city->city_options, 5);
  EXPECT_EQ(foreign_city->city_options, 0);
  EXPECT_TRUE(gui_calls.empty());
}

namespace {

// The first three numbers count the parts built, the next five those already placed by kind. A
// part is left over when components exceed fuel plus propulsion, when modules exceed the last
// three together, or when structurals exceed the length of placed.
struct ship_case {
  const char *what;
  int structurals;
  int components;
  int modules;
  int fuel;
  int propulsion;
  int habitation;
  int life_support;
  int solar_panels;
  std::vector<int> placed;  // structurals
  bool nice;
  std::vector<std::string> requests;
};

spaceship_info_packet ship_packet(const ship_case &c, int player_no)
{
  // Zeroing the packet also ends the structure text, as the memset below fills only its
  // NUM_SS_STRUCTURALS places.
  spaceship_info_packet ship = {};
  ship.player_num = player_no;
  ship.sship_state = SSHIP_STARTED;
  ship.structurals = c.structurals;
  ship.components = c.components;
  ship.modules = c.modules;
  ship.fuel = c.fuel;
  ship.propulsion = c.propulsion;
  ship.habitation = c.habitation;
  ship.life_support = c.life_support;
  ship.solar_panels = c.solar_panels;
  ship.launch_year = 9999;
  // A half is exact in both float and double, so the copy can be compared without a tolerance.
  ship.support_rate = 0.5f;
  memset(ship.structure, '0', NUM_SS_STRUCTURALS);
  for (int i : c.placed) {
    ship.structure[i] = '1';
  }
  return ship;
}

}  // namespace

TEST_F(TurnHandlers, TheOwnSpaceshipPlacesOnePartPerPacket)
{
  connect();
  governments = static_cast<government *>(QEL_CALLOC(2, sizeof(government)));
  game.government_count = 2;
  // Government 1 has the hint and government 0 has not; each case picks one of them through the
  // player's government field.
  governments[1].hints = 1 << G_IS_NICE;
  // A request is written "action number": 1 is a structural, 2 fuel, 3 propulsion, 4 habitation, 5
  // life support and 6 solar panels. With 4 modules built and 1 + 1 + 1 placed, one is left: it
  // becomes habitation 2, or solar panel 2 under a nice government. With 3 components and 1 + 1
  // placed, the third is fuel 2. With 13 modules and 4 + 4 + 4 placed, one is left over but no
  // kind has room.
  const std::vector<ship_case> cases = {
      {"the fourth module, not nice", 3, 0, 4, 0, 0, 1, 1, 1, {0, 1, 10, 6, 4, 2}, false, {"4 2"}},
      {"the fourth module, nice", 3, 0, 4, 0, 0, 1, 1, 1, {0, 1, 10, 6, 4, 2}, true, {"6 2"}},
      {"the first module", 0, 0, 1, 0, 0, 0, 0, 0, {}, false, {"4 1"}},
      {"life support next", 0, 0, 2, 0, 0, 1, 0, 0, {}, false, {"5 1"}},
      {"modules before components", 1, 1, 1, 0, 0, 0, 0, 0, {}, false, {"4 1"}},
      {"fuel before propulsion", 0, 3, 0, 1, 1, 0, 0, 0, {}, false, {"2 2"}},
      {"then propulsion", 0, 2, 0, 1, 0, 0, 0, 0, {}, false, {"3 1"}},
      {"components before structurals", 1, 1, 0, 0, 0, 0, 0, 0, {}, false, {"2 1"}},
      {"structural 0 first", 1, 0, 0, 0, 0, 0, 0, 0, {}, false, {"1 0"}},
      // The solar panel stands on 10, which stands on 6, 4 and 2.
      {"down the chain", 3, 0, 3, 0, 0, 1, 1, 1, {0, 1}, false, {"1 2"}},
      // Propulsion 1 stands on 12, which stands on 8 and 2.
      {"what a placed component stands on", 2, 1, 0, 0, 1, 0, 0, 0, {0}, false, {"1 2"}},
      {"the lowest missing", 3, 0, 0, 0, 0, 0, 0, 0, {0, 2}, false, {"1 1"}},
      {"nothing to place", 2, 1, 1, 1, 0, 1, 0, 0, {0, 1}, false, {}},
      // A kind already full is never asked for again.
      {"more modules than places", 0, 0, 13, 0, 0, 4, 4, 4, {}, false, {}},
  };
  for (const ship_case &c : cases) {
    game.own_player->government = c.nice ? 1 : 0;
    gui_calls_clear();
    spaceship_info_packet ship = ship_packet(c, OWN);
    client_receives([&](connection *pc) { write_packet_spaceship_info(pc, &ship); });
    // Reading the requests also empties the connection, so the next case starts with none pending.
    EXPECT_EQ(spaceship_requests(), c.requests) << c.what;
    // The dialog waits for the answer to a request.
    EXPECT_EQ(gui_calls_starting("spaceship_dialog_refresh").size(), c.requests.empty() ? 1u : 0u)
        << c.what;
    // The counts are taken over in each case, whether or not a request goes out.
    EXPECT_EQ(game.own_player->spaceship.modules, c.modules) << c.what;
  }
}

TEST_F(TurnHandlers, AnotherPlayersSpaceshipIsCopiedAndShown)
{
  connect();
  // One part of each kind is built and none counted as placed. For the own ship this would lead to
  // a request; for another player's it must not.
  ship_case c = {"", 1, 1, 1, 0, 0, 0, 0, 0, {}, false, {}};
  spaceship_info_packet ship = ship_packet(c, OTHER);
  ship.structure[5] = '1';
  client_receives([&](connection *pc) { write_packet_spaceship_info(pc, &ship); });
  EXPECT_TRUE(spaceship_requests().empty());
  EXPECT_EQ(gui_calls_starting("spaceship_dialog_refresh"),
            (std::vector<std::string>{"spaceship_dialog_refresh 1"}));
  // A reference to the client's own record, so the last check below sees any change that the
  // refused packets might have made.
  const spaceship &copy = game.players[OTHER].spaceship;
  EXPECT_EQ(copy.structurals, 1);
  // The packet carries the characters '0' and '1'; the stored structure holds the numbers 0 and 1.
  EXPECT_EQ(copy.structure[5], 1);
  EXPECT_EQ(copy.structure[4], 0);
  EXPECT_DOUBLE_EQ(copy.support_rate, 0.5);
  EXPECT_EQ(copy.launch_year, 9999);

  // A player that is not there, or a structure that is not 32 places long.
  gui_calls_clear();
  ship.player_num = 5;
  client_receives([&](connection *pc) { write_packet_spaceship_info(pc, &ship); });
  ship.player_num = OTHER;
  // A zero in the last place ends the text after 31 characters, one short of what is required.
  ship.structure[NUM_SS_STRUCTURALS - 1] = '\0';
  // Differs from the stored 1, so a packet that was partly copied before being refused would be
  // noticed.
  ship.structurals = 7;
  client_receives([&](connection *pc) { write_packet_spaceship_info(pc, &ship); });
  EXPECT_TRUE(gui_calls.empty());
  EXPECT_EQ(copy.structurals, 1);
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "1: Packet from the server dropped: player 5 names nothing.",
                          "1: Packet from the server dropped: a spaceship structure of 31 "
                          "places, not 32."}));
}
