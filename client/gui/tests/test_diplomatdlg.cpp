// The diplomat and spy dialogs: which actions each offers at a foreign
// city or unit, the exact request every button sends, the price
// confirmations, the steal and sabotage lists, and the arrival queue going
// on to the next diplomat.
#include "choice_dialog_fixture.h"

#include <X11/Xaw/List.h>

#include <cstring>

#include "city.h"
#include "gui_iface.h"
#include "improvement.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "packets_world.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"

namespace {

// A diplomat or spy of player 0 is put beside a foreign city or unit, its dialog is opened and its
// buttons are clicked, and the bytes sent are compared with the expected request. Where an action
// needs an answer from the server first, such as a price or a list of sabotage targets, the test
// feeds that packet in and goes on with the popup it opens. The fixture fills the shared tables of
// unit types, advances and improvements, from which the dialogs take their names and choices.
// Closing a city dialog also lets the next queued arrival open its own.
enum { DIPLOMAT = 2, SPY = 3 };
constexpr int DIPLOMAT_ID = 201;
constexpr int SECOND_ID = 202;
constexpr int CITY_ID = 301;
constexpr int ENEMY_UNIT_ID = 401;
// The advances are numbered 0 to 3, so 4 is the first number past the last. The steal request uses
// that number for the spy's own choice.
constexpr int NUM_TECHS = 4;

class DiplomatDialogs : public ChoiceDialogTest {
protected:
  void SetUp() override
  {
    ChoiceDialogTest::SetUp();
    // The base SetUp may have stopped at a fatal assertion, which does not stop this function by
    // itself.
    if (HasFatalFailure()) {
      return;
    }
    game.num_unit_types = 4;
    unit_type_set(DIPLOMAT, "Diplomat", 1u << F_DIPLOMAT);
    // A spy carries the diplomat flag as well, so code that asks only for that flag treats both
    // types alike.
    unit_type_set(SPY, "Spy", (1u << F_DIPLOMAT) | (1u << F_SPY));
    game.num_tech_types = NUM_TECHS;
    const char *names[] = {"None", "Bronze", "Masonry", "Writing"};
    for (int t = 0; t < NUM_TECHS; t++) {
      advances[t] = advance{};
      safe_strcpy_array(advances[t].name, names[t]);
    }
    for (int id = 0; id < B_LAST; id++) {
      impr_types[id] = impr_type{};
      safe_snprintf(impr_types[id].name, sizeof(impr_types[id].name), "Building %d", id);
      // Marks the ids from B_WONDER_SPACE to B_LAST - 2 as wonders; the last id stays an ordinary
      // building.
      impr_types[id].is_wonder = id >= B_WONDER_SPACE && id < B_LAST - 1;
    }
    enemy_city = world_add_city(1, CITY_ID, 11, 10, "Harth");
    // Above one, so that poisoning is possible unless a case makes the city smaller.
    enemy_city->size = 3;
  }
  void TearDown() override
  {
    // The advance table outlives the test, so the names set above are cleared before the next one
    // runs.
    for (int t = 0; t < NUM_TECHS; t++) {
      advances[t] = advance{};
    }
    ChoiceDialogTest::TearDown();
  }

  // The default place (10, 10) is next to Harth at (11, 10). The moves matter, since without them
  // only Cancel can be pressed.
  static unit *agent(int type, int id = DIPLOMAT_ID, int x = 10, int y = 10)
  {
    unit *punit = world_add_unit(0, id, x, y, type);
    punit->moves_left = 3;
    punit->hp = 10;
    return punit;
  }

  // The body is one byte for the action and then three 16-bit numbers: the diplomat, the target
  // and the value. A value of -1 therefore has to be given as 65535.
  static std::vector<unsigned char> action_bytes(int action, int target, int value,
                                                 int diplomat = DIPLOMAT_ID)
  {
    std::vector<unsigned char> body = {static_cast<unsigned char>(action)};
    put16(body, diplomat);
    put16(body, target);
    put16(body, value);
    return packet_bytes(PKT_DIPLOMAT_ACTION, body);
  }
  // The inquiry holds only the target, as a 32-bit number with the high byte first. City 301
  // becomes 0, 0, 1, 45, since 256 + 45 = 301. Only the low 16 bits are filled in, which is enough
  // for the ids used here.
  static std::vector<unsigned char> inquiry_bytes(int target)
  {
    return packet_bytes(PKT_INCITE_BRIBE_INQUIRY,
                        {0, 0, static_cast<unsigned char>(target >> 8),
                         static_cast<unsigned char>(target & 0xff)});
  }
  // The same packet carries the price of a city or of a unit, and the id alone tells which. The
  // events are run so that the price dialog is up when this returns.
  static void price_arrives(int id, int cost)
  {
    generic_values_packet price = {id, cost, 0};
    client_receives(
        [&](connection *pc) { write_packet_generic_values(pc, PKT_INCITE_BRIBE_COST, &price); });
    x_events_run(20);
  }
  // Reads button0 up to button count - 1, so the caller must know how many the dialog has.
  static std::vector<bool> button_states(Widget shell, int count)
  {
    std::vector<bool> states;
    for (int i = 0; i < count; i++) {
      states.push_back(sensitive(child(shell, ("*button" + std::to_string(i)).c_str())));
    }
    return states;
  }

  // Belongs to the game world and is made anew by each SetUp.
  city *enemy_city = nullptr;
};

// The length of buttons also says how many are checked: six for a diplomat, seven for a spy, the
// last being Cancel.
struct sensitivity_case {
  const char *name;
  int type;
  bool embassy;
  int diplstate;
  int city_size;
  int moves;
  std::vector<bool> buttons;
};

TEST_F(DiplomatDialogs, EachActionIsOfferedExactlyWhenItIsPossibleAndCancelAlways)
{
  // The diplomat's buttons are embassy, investigate, sabotage, steal, incite and cancel; the spy's
  // have poison before sabotage. An existing embassy turns off the first. Peace takes sabotage
  // from the diplomat, a city of one cannot be poisoned, and an alliance leaves the spy only
  // investigating and stealing.
  const sensitivity_case cases[] = {
      {"diplomat at war", DIPLOMAT, false, DS_WAR, 3, 3, {1, 1, 1, 1, 1, 1}},
      {"diplomat with an embassy at peace", DIPLOMAT, true, DS_PEACE, 3, 3, {0, 1, 0, 1, 1, 1}},
      {"diplomat without moves", DIPLOMAT, false, DS_WAR, 3, 0, {0, 0, 0, 0, 0, 1}},
      {"spy at war", SPY, false, DS_WAR, 3, 3, {1, 1, 1, 1, 1, 1, 1}},
      {"spy at a city of one", SPY, false, DS_WAR, 1, 3, {1, 1, 0, 1, 1, 1, 1}},
      {"spy of an ally with an embassy", SPY, true, DS_ALLIANCE, 3, 3, {0, 1, 0, 0, 1, 0, 1}},
  };
  for (const sensitivity_case &c : cases) {
    SCOPED_TRACE(c.name);
    // embassy is a set of bits by player number, so bit 1 stands for player 1, the owner of Harth.
    game.own_player->embassy = c.embassy ? 1u << 1 : 0;
    // Both players' records are set, so the result does not depend on whose side the dialog reads
    // the relation from.
    game.players[0].diplstates[1].type = c.diplstate;
    game.players[1].diplstates[0].type = c.diplstate;
    enemy_city->size = c.city_size;
    unit *punit = agent(c.type);
    punit->moves_left = c.moves;
    diplomat_dialog_open(punit, 11, 10);
    const char *shell_name = c.type == SPY ? "spydialog" : "diplomatdialog";
    Widget shell = shell_named(shell_name);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(label_of(child(shell, "*dlabel")),
              std::string("Your ") + (c.type == SPY ? "Spy" : "Diplomat")
                  + " has arrived at Harth.\nWhat is your command?");
    EXPECT_EQ(button_states(shell, static_cast<int>(c.buttons.size())), c.buttons);
    EXPECT_TRUE(diplomat_dialog_shown());
    click(child(shell, c.type == SPY ? "*button6" : "*button5"));
    EXPECT_FALSE(diplomat_dialog_shown());
    EXPECT_EQ(shell_named(shell_name), nullptr);
    // The next case makes its unit with the same id, so this one must go first.
    game_drop_unit(punit->id);
  }
  expect_nothing_sent();
}

struct press_case {
  int type;
  const char *button;
  std::vector<unsigned char> bytes;
};

TEST_F(DiplomatDialogs, EachButtonSendsItsRequest)
{
  // The spy's button 4 has no row because it opens the steal list without sending anything; that
  // path has its own test below.
  const press_case cases[] = {
      {DIPLOMAT, "*button0", action_bytes(ACTION_EMBASSY, CITY_ID, 0)},
      {DIPLOMAT, "*button1", action_bytes(ACTION_INVESTIGATE, CITY_ID, 0)},
      // The diplomat's sabotage is left to chance: -1 in 16 bits.
      {DIPLOMAT, "*button2", action_bytes(ACTION_SABOTAGE, CITY_ID, 65535)},
      {DIPLOMAT, "*button3", action_bytes(ACTION_STEAL_TECH, CITY_ID, 0)},
      {DIPLOMAT, "*button4", inquiry_bytes(CITY_ID)},
      {SPY, "*button0", action_bytes(ACTION_EMBASSY, CITY_ID, 0)},
      {SPY, "*button1", action_bytes(ACTION_INVESTIGATE, CITY_ID, 0)},
      {SPY, "*button2", action_bytes(ACTION_POISON, CITY_ID, 0)},
      {SPY, "*button3", action_bytes(ACTION_SABOTAGE_LIST, CITY_ID, 0)},
      {SPY, "*button5", inquiry_bytes(CITY_ID)},
  };
  for (const press_case &c : cases) {
    SCOPED_TRACE(std::string(c.type == SPY ? "spy " : "diplomat ") + c.button);
    unit *punit = agent(c.type);
    diplomat_dialog_open(punit, 11, 10);
    click(child(shell_named(c.type == SPY ? "spydialog" : "diplomatdialog"), c.button));
    expect_sent(c.bytes);
    // The dialog closes with the request and does not wait for the server's answer.
    EXPECT_FALSE(diplomat_dialog_shown());
    game_drop_unit(punit->id);
  }
  expect_nothing_sent();
}

TEST_F(DiplomatDialogs, AGoneDiplomatSendsNothingAndTheNextQueuedOneFollows)
{
  unit *first = agent(DIPLOMAT);
  agent(SPY, SECOND_ID, 12, 10);
  // The first arrival opens its dialog at once, and the second has to wait in the queue.
  diplomat_arrivals_process(first, CITY_ID);
  diplomat_arrivals_process(unit_lookup_id(SECOND_ID), CITY_ID);
  Widget shell = shell_named("diplomatdialog");
  ASSERT_NE(shell, nullptr);
  // The queue waits while the first dialog is up.
  EXPECT_EQ(shell_named("spydialog"), nullptr);
  // The unit vanishes while its dialog is still up. The button must then send nothing, yet still
  // close the dialog and let the queue move on, or the spy would wait for ever.
  game_drop_unit(first->id);
  click(child(shell, "*button0"));
  expect_nothing_sent();
  Widget next = shell_named("spydialog");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(label_of(child(next, "*dlabel")), "Your Spy has arrived at Harth.\nWhat is your command?");
  // The request carries the second unit's id, so the new dialog must not keep the diplomat of the
  // one before.
  click(child(next, "*button0"));
  expect_sent(action_bytes(ACTION_EMBASSY, CITY_ID, 0, SECOND_ID));
}

TEST_F(DiplomatDialogs, TheIncitePriceIsAskedForAndConfirmedAtExactlyTheTreasury)
{
  unit *punit = agent(DIPLOMAT);
  diplomat_dialog_open(punit, 11, 10);
  click(child(shell_named("diplomatdialog"), "*button4"));
  expect_sent(inquiry_bytes(CITY_ID));

  // The treasury holds 100, so a price of 100 can just be paid and 101 cannot.
  price_arrives(CITY_ID, 100);
  EXPECT_EQ(enemy_city->incite_cost, 100);
  Widget ask = shell_named("diplomatrevoltdialog");
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(label_of(child(ask, "*dlabel")), "Incite a revolt for 100 gold?\nTreasury contains 100 gold.");
  EXPECT_EQ(label_of(child(ask, "*button0")), "Yes");
  EXPECT_EQ(label_of(child(ask, "*button1")), "No");
  click(child(ask, "*button0"));
  // The request does not repeat the price; its value is 0.
  expect_sent(action_bytes(ACTION_INCITE, CITY_ID, 0));

  // The price packet alone brings up the dialog, so no new inquiry is needed to try the second
  // price.
  price_arrives(CITY_ID, 101);
  EXPECT_EQ(shell_named("diplomatrevoltdialog"), nullptr);
  Widget darn = shell_named("diplomatnogolddialog");
  ASSERT_NE(darn, nullptr);
  EXPECT_EQ(label_of(child(darn, "*dlabel")),
            "Inciting a revolt costs 101 gold.\nTreasury contains 100 gold.");
  EXPECT_EQ(label_of(child(darn, "*button0")), "Darn");
  // With too little gold there is nothing to confirm, so the dialog has a single button.
  EXPECT_EQ(child(darn, "*button1"), nullptr);
  click(child(darn, "*button0"));
  EXPECT_EQ(shell_named("diplomatnogolddialog"), nullptr);
  expect_nothing_sent();
}

TEST_F(DiplomatDialogs, AnEnemyUnitIsBribedAtItsPriceOrSabotaged)
{
  // The tile (10, 11) holds no city, so the unit dialog opens there and not the city one.
  unit *enemy = world_add_unit(1, ENEMY_UNIT_ID, 10, 11, TEST_LAND_UNIT);
  unit *spy = agent(SPY);
  diplomat_dialog_open(spy, 10, 11);
  Widget shell = shell_named("spybribedialog");
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(label_of(child(shell, "*dlabel")), "Sir, the spy is waiting for your command");
  EXPECT_EQ(button_states(shell, 3), (std::vector<bool>{true, true, true}));
  // The unit dialog does not hold back the arrival queue.
  EXPECT_FALSE(diplomat_dialog_shown());
  click(child(shell, "*button1"));
  expect_sent(action_bytes(ACTION_SABOTAGE_UNIT, ENEMY_UNIT_ID, 0));

  // A diplomat may only bribe.
  unit *diplomat = agent(DIPLOMAT, SECOND_ID, 9, 10);
  diplomat_dialog_open(diplomat, 10, 11);
  // The diplomat's dialog uses the same shell name as the spy's, and only the label and the
  // buttons tell them apart.
  shell = shell_named("spybribedialog");
  EXPECT_EQ(label_of(child(shell, "*dlabel")), "Sir, the diplomat is waiting for your command");
  EXPECT_EQ(button_states(shell, 3), (std::vector<bool>{true, false, true}));
  click(child(shell, "*button0"));
  expect_sent(inquiry_bytes(ENEMY_UNIT_ID));

  price_arrives(ENEMY_UNIT_ID, 100);
  EXPECT_EQ(enemy->bribe_cost, 100);
  Widget ask = shell_named("diplomatbribedialog");
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(label_of(child(ask, "*dlabel")), "Bribe unit for 100 gold?\nTreasury contains 100 gold.");
  click(child(ask, "*button0"));
  // The price packet names only the target, so the client must remember which unit asked. Here
  // that is the second one, not the spy.
  expect_sent(action_bytes(ACTION_BRIBE_UNIT, ENEMY_UNIT_ID, 0, SECOND_ID));

  price_arrives(ENEMY_UNIT_ID, 101);
  Widget darn = shell_named("diplomatnogolddialog");
  ASSERT_NE(darn, nullptr);
  EXPECT_EQ(label_of(child(darn, "*dlabel")),
            "Bribing the unit costs 101 gold.\nTreasury contains 100 gold.");
  click(child(darn, "*button0"));
  expect_nothing_sent();
}

TEST_F(DiplomatDialogs, TheStealListOffersWhatTheVictimKnowsAndTheThiefLacks)
{
  // The victim knows advances 1 to 3. The thief already has 1, can reach 2 and does not know 3, so
  // 2 (Masonry) and 3 (Writing) are offered, and being within reach does not rule an advance out.
  player *victim = player_by_number(1);
  for (int t = 1; t < NUM_TECHS; t++) {
    tech_state_set(victim, t, TECH_KNOWN);
  }
  tech_state_set(game.own_player, 1, TECH_KNOWN);
  tech_state_set(game.own_player, 2, TECH_REACHABLE);
  tech_state_set(game.own_player, 3, TECH_UNKNOWN);
  unit *spy = agent(SPY);
  diplomat_dialog_open(spy, 11, 10);
  click(child(shell_named("spydialog"), "*button4"));
  // The list is made from what the client already knows about both players, so opening it needs no
  // request.
  expect_nothing_sent();
  Widget popup = shell_named("spystealtechpopup");
  ASSERT_NE(popup, nullptr);
  Widget list = child(popup, "*spystealtechlist");
  Widget steal = child(popup, "*spystealtechcommand");
  EXPECT_EQ(list_rows(list),
            (std::vector<std::string>{"Masonry", "Writing", "At Spy's Discretion"}));
  EXPECT_FALSE(sensitive(steal));
  list_pick(list, 1);
  EXPECT_TRUE(sensitive(steal));
  click(steal);
  // Row 1 is Writing, which is advance 3. The row number must be turned into the advance's number
  // and not sent as it is.
  expect_sent(action_bytes(ACTION_STEAL_TECH, CITY_ID, 3));
  EXPECT_EQ(shell_named("spystealtechpopup"), nullptr);

  // The spy's own choice stands for the advance past the last.
  diplomat_dialog_open(spy, 11, 10);
  click(child(shell_named("spydialog"), "*button4"));
  popup = shell_named("spystealtechpopup");
  list_pick(child(popup, "*spystealtechlist"), 2);
  click(child(popup, "*spystealtechcommand"));
  // Row 2 follows the two advances and is the spy's own choice, sent as 4.
  expect_sent(action_bytes(ACTION_STEAL_TECH, CITY_ID, NUM_TECHS));

  // Nothing to steal: only "NONE", and Steal stays insensitive.
  for (int t = 1; t < NUM_TECHS; t++) {
    tech_state_set(game.own_player, t, TECH_KNOWN);
  }
  diplomat_dialog_open(spy, 11, 10);
  click(child(shell_named("spydialog"), "*button4"));
  popup = shell_named("spystealtechpopup");
  list = child(popup, "*spystealtechlist");
  EXPECT_EQ(list_rows(list), std::vector<std::string>{"NONE"});
  // Even a pick on the "NONE" row must not make Steal available, as it stands for no advance.
  list_pick(list, 0);
  EXPECT_FALSE(sensitive(child(popup, "*spystealtechcommand")));
  click(child(popup, "*spystealtechclosecommand"));
  EXPECT_EQ(shell_named("spystealtechpopup"), nullptr);
  expect_nothing_sent();
}

TEST_F(DiplomatDialogs, TheSabotageListShowsTheServersTargetsAndSendsThemPlusOne)
{
  unit *spy = agent(SPY);
  // Plays the server's answer to the list request. It names the unit by DIPLOMAT_ID, which is also
  // the default id of agent().
  auto targets_arrive = [](const std::vector<int> &improvements) {
    sabotage_list_packet list = {DIPLOMAT_ID, CITY_ID, {}};
    // The packet holds the improvements as the characters '0' and '1', not as the numbers 0 and 1.
    memset(list.improvements, '0', B_LAST);
    for (int id : improvements) {
      list.improvements[id] = '1';
    }
    client_receives([&](connection *pc) { write_packet_sabotage_list(pc, &list); });
    x_events_run(20);
  };
  diplomat_dialog_open(spy, 11, 10);
  click(child(shell_named("spydialog"), "*button3"));
  expect_sent(action_bytes(ACTION_SABOTAGE_LIST, CITY_ID, 0));
  // The palace and the wonders are never targets.
  targets_arrive({0, 5, B_CAPITAL, B_WONDER_SPACE});
  Widget popup = shell_named("spysabotageimprovementspopup");
  ASSERT_NE(popup, nullptr);
  Widget list = child(popup, "*spysabotageimprovementslist");
  // The server marked the capital and a wonder too, but the client leaves them out. The production
  // comes first, the targets follow by id, and the spy's own choice is last.
  EXPECT_EQ(list_rows(list), (std::vector<std::string>{"City Production", "Building 0",
                                                       "Building 5", "At Spy's Discretion"}));
  Widget sabotage = child(popup, "*spysabotageimprovementscommand");
  EXPECT_FALSE(sensitive(sabotage));
  list_pick(list, 1);
  click(sabotage);
  // The value 0 means the production, so improvement 0 has to be sent as 1.
  expect_sent(action_bytes(ACTION_SABOTAGE, CITY_ID, 1));

  struct pick_case {
    std::vector<int> improvements;
    int row;
    int value;
  };
  // Row 2 is improvement 5 and is sent as 5 + 1 = 6. The production row sends 0 while there are
  // targets, but 69 when the list has none.
  const pick_case picks[] = {
      {{0, 5}, 0, 0},    // the production
      {{0, 5}, 2, 6},    // improvement 5
      {{0, 5}, 3, 69},   // the spy's own choice
      {{B_CAPITAL}, 0, 69},  // nothing to hit: the production row leaves it to the spy
  };
  for (const pick_case &p : picks) {
    SCOPED_TRACE(p.value);
    // Each packet opens the popup anew without the spy's dialog being opened again, so the popup
    // must take the unit and the city from the packet.
    targets_arrive(p.improvements);
    popup = shell_named("spysabotageimprovementspopup");
    ASSERT_NE(popup, nullptr);
    list_pick(child(popup, "*spysabotageimprovementslist"), p.row);
    click(child(popup, "*spysabotageimprovementscommand"));
    expect_sent(action_bytes(ACTION_SABOTAGE, CITY_ID, p.value));
  }
  targets_arrive({B_CAPITAL});
  popup = shell_named("spysabotageimprovementspopup");
  // With no target left there is no row for the spy's own choice either.
  EXPECT_EQ(list_rows(child(popup, "*spysabotageimprovementslist")),
            std::vector<std::string>{"City Production"});
  click(child(popup, "*spysabotageimprovementsclosecommand"));
  EXPECT_EQ(shell_named("spysabotageimprovementspopup"), nullptr);
  expect_nothing_sent();
}

}  // namespace
