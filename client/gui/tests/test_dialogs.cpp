// The kingdom's and the units' choices: the new government, the
// revolution question, the tax-rate icons, what to pillage, which line to
// connect, the unit selection of a stack and the caravan's arrival; what
// each offers and the exact request each answer sends.
#include "choice_dialog_fixture.h"

#include <cstdlib>

#include "city.h"
#include "city_world.h"
#include "dialogs.h"
#include "government.h"
#include "gui_iface.h"
#include "improvement.h"
#include "mapview.h"
#include "menu.h"
#include "packets_request.h"
#include "packets_world.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"

namespace {

// Each test builds a small world by hand, opens one dialog, reads its labels and button states
// from the widget tree, clicks an answer and compares the request with the expected bytes or
// orders. No server replies here, so whatever a server would change, such as a known advance or a
// lost unit, the test changes itself. The fixture fills the global tables before each test and
// empties them afterwards. Widgets are looked up again after each reopening, because an answered
// dialog is destroyed.
enum { SETTLER = 2, CARAVAN = 3 };
constexpr int RAILROAD_TECH = 1;
constexpr int GOVERNMENT_TECH = 2;

class ChoiceDialogs : public ChoiceDialogTest {
protected:
  void SetUp() override
  {
    // The base fixture comes first. A fatal failure inside it only returns from the base SetUp, so
    // it has to be asked for here, or the tables would be filled on a half-made client.
    ChoiceDialogTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    // The count must exceed the highest type number used, which is CARAVAN with 3.
    game.num_unit_types = 4;
    unit_type_set(TEST_LAND_UNIT, "Warrior", 0);
    unit_type_set(SETTLER, "Settlers", (1u << F_SETTLERS) | (1u << F_CITIES));
    unit_type_set(CARAVAN, "Caravan", 1u << F_CARAVAN);
    // Three advances give the numbers 0 to 2. All three are cleared first, so that no flag or name
    // from another test stays in the global table.
    game.num_tech_types = 3;
    for (int t = 0; t < 3; t++) {
      advances[t] = advance{};
    }
    // The flags are a bit mask. Knowing this advance is what adds Railroad to the connect dialog
    // below.
    advances[RAILROAD_TECH].flags = 1 << TF_RAILROAD;
    safe_strcpy_array(advances[GOVERNMENT_TECH].name, "Code of Laws");
    for (int id = 0; id < B_LAST; id++) {
      impr_types[id] = impr_type{};
      // Wonders run from B_WONDER_SPACE to B_LAST - 2, and the last number is an ordinary
      // improvement. The cost of 100 set for each is the figure the caravan test fills up to make
      // a wonder complete.
      impr_types[id].is_wonder = id >= B_WONDER_SPACE && id < B_LAST - 1;
      impr_types[id].build_cost = 100;
    }
  }
  void TearDown() override
  {
    for (int t = 0; t < 3; t++) {
      advances[t] = advance{};
    }
    for (government &gov : test_governments) {
      // Tests that set up no government still hold null here from the array's initialiser, and
      // free accepts that. The entry is cleared afterwards, so the pointer does not linger.
      free(gov.ruler_titles);
      gov = government{};
    }
    // The global pointer may refer to the array inside this fixture, which googletest destroys
    // after each test, so it must not outlive it.
    governments = nullptr;
    game.government_count = 0;
    ChoiceDialogTest::TearDown();
  }

  // Places a unit of player 0. Home 0 stands for no home city, which the selection dialog shows as
  // empty brackets, and the 3 moves left appear there as "Moves: 1".
  static unit *own_unit(int id, int x, int y, int type = TEST_LAND_UNIT, int home = 0)
  {
    unit *punit = world_add_unit(0, id, x, y, type, home);
    punit->moves_left = 3;
    punit->hp = 10;
    return punit;
  }
  // The unit information packets the client sent: id, activity, target.
  std::vector<std::vector<int>> unit_orders_sent()
  {
    std::vector<std::vector<int>> orders;
    for (auto [type, packet] : packets_sent()) {
      if (type == PKT_UNIT_INFO) {
        auto *info = static_cast<unit_info_packet *>(packet);
        orders.push_back({info->id, info->activity, info->activity_target});
      } else {
        // Another kind of packet is kept as its negated type alone, so an unexpected request makes
        // the comparison fail and shows which one it was.
        orders.push_back({-type});
      }
      // The record is released only after its fields have been copied into the orders.
      packet_record_free(type, packet);
    }
    return orders;
  }

  // Reads the three numbered buttons in order, so it suits only a dialog that has all three. The
  // star in an Xt name matches at any depth below the shell.
  static std::vector<bool> button_states(Widget shell)
  {
    std::vector<bool> states;
    for (const char *name : {"*button0", "*button1", "*button2"}) {
      states.push_back(sensitive(child(shell, name)));
    }
    return states;
  }

  government test_governments[3] = {};
};

TEST_F(ChoiceDialogs, TheGovernmentDialogOffersEveryGovernmentButAnarchy)
{
  const char *names[] = {"Anarchy", "Despotism", "Republic"};
  for (int i = 0; i < 3; i++) {
    test_governments[i] = government{};
    government_setup(&test_governments[i], i, names[i]);
  }
  // Despotism keeps the requirement 0 from its cleared entry, so the republic is the one choice
  // that depends on a missing advance.
  test_governments[2].tech_req = GOVERNMENT_TECH;
  governments = test_governments;
  game.government_count = 3;
  // Government 0 gets no button. The label is child 0 of the form, so child 1 is government 1 and
  // child 2 is government 2.
  game.anarchy_government = 0;

  government_dialog_open();
  Widget shell = shell_named("governmentdialog");
  ASSERT_NE(shell, nullptr);
  EXPECT_FALSE(XtIsSensitive(toplevel));
  Widget form = child(shell, "form");
  EXPECT_EQ(label_of(child(form, "dlabel")), "Select government type:");
  EXPECT_EQ(labels_named(form, "button"), (std::vector<std::string>{"Despotism", "Republic"}));
  // The player lacks the advance of the republic.
  WidgetList children = nullptr;
  XtVaGetValues(form, XtNchildren, &children, nullptr);
  EXPECT_TRUE(sensitive(children[1]));
  EXPECT_FALSE(sensitive(children[2]));
  // A second request while it is up opens no second copy.
  government_dialog_open();
  click(children[1]);
  expect_sent(player_request_bytes(PKT_PLAYER_GOVERNMENT, 0, 0, 0, 1));
  // Finding no shell after a single click also shows that the second opening made no copy, since a
  // copy would still be found here.
  EXPECT_EQ(shell_named("governmentdialog"), nullptr);
  EXPECT_TRUE(XtIsSensitive(toplevel));
  expect_nothing_sent();

  // Once the advance is known the republic may be chosen.
  tech_state_set(game.own_player, GOVERNMENT_TECH, TECH_KNOWN);
  government_dialog_open();
  // The children are fetched anew: the earlier list belonged to a form that went away with the
  // first dialog.
  XtVaGetValues(child(shell_named("governmentdialog"), "form"), XtNchildren, &children, nullptr);
  ASSERT_TRUE(sensitive(children[2]));
  click(children[2]);
  expect_sent(player_request_bytes(PKT_PLAYER_GOVERNMENT, 0, 0, 0, 2));
}

TEST_F(ChoiceDialogs, TheRevolutionKeyAsksAndYesSendsTheRevolution)
{
  menus_refresh();
  keys_over_map("shift+r");
  Widget shell = shell_named("revolutiondialog");
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(label_of(child(shell, "*dlabel")), "You say you wanna revolution?");
  EXPECT_EQ(label_of(child(shell, "*button0")), "Yes");
  EXPECT_EQ(label_of(child(shell, "*button1")), "No");
  // No closes the question without a request and gives the main window back.
  click(child(shell, "*button1"));
  expect_nothing_sent();
  EXPECT_TRUE(XtIsSensitive(toplevel));

  revolution_dialog_open();
  click(child(shell_named("revolutiondialog"), "*button0"));
  // A revolution needs no argument, so all four values of the request stay zero.
  expect_sent(player_request_bytes(PKT_PLAYER_REVOLUTION, 0, 0, 0, 0));
  EXPECT_EQ(shell_named("revolutiondialog"), nullptr);
}

TEST_F(ChoiceDialogs, EachTaxIconShiftsTenPercentAlongLuxuryScienceTax)
{
  struct icon_case {
    int tax, luxury, science;
    int icon;
    int new_tax, new_luxury, new_science;
  };
  // Each row holds the rates before, the icon clicked and the rates expected. The ten icons stand
  // for ten percent each, luxury first, then science, then tax. With tax 30, luxury 40 and science
  // 30, icons 0 to 3 are luxury, 4 to 6 science and 7 to 9 tax. Icon 4 therefore takes ten from
  // science and gives it to tax, making 40, 40 and 20.
  const icon_case cases[] = {
      {30, 40, 30, 0, 30, 30, 40},  // a luxury slot gives to science
      {30, 40, 30, 3, 30, 30, 40},  // the last luxury slot
      {30, 40, 30, 4, 40, 40, 20},  // the first science slot gives to tax
      {30, 40, 30, 5, 40, 40, 20},
      {30, 40, 30, 6, 40, 40, 20},  // the last science slot
      {30, 40, 30, 7, 20, 50, 30},  // a tax slot gives to luxury
      {30, 40, 30, 9, 20, 50, 30},
      {60, 0, 40, 0, 70, 0, 30},    // no luxury: the first slot is science's
      {100, 0, 0, 9, 90, 10, 0},
  };
  for (const icon_case &c : cases) {
    SCOPED_TRACE("icon " + std::to_string(c.icon) + " of " + std::to_string(c.tax) + "/"
                 + std::to_string(c.luxury) + "/" + std::to_string(c.science));
    // The starting rates are written straight into the player for each case, because no answer
    // ever applies the previous request.
    game.own_player->economic.tax = c.tax;
    game.own_player->economic.luxury = c.luxury;
    game.own_player->economic.science = c.science;
    click(econ_labels[c.icon]);
    expect_sent(player_request_bytes(PKT_PLAYER_RATES, c.new_tax, c.new_luxury, c.new_science, 0));
    // The rates change only with the server's answer.
    EXPECT_EQ(game.own_player->economic.tax, c.tax);
  }
  // The real pointer on the icons, and nothing outside a game.
  game.own_player->economic = {0, 30, 30, 40};
  // The braces above follow the struct's own order, with luxury last: tax 30, science 30, luxury
  // 40. Icon 9 is then a tax slot, and the request is tax 20, luxury 50, science 30.
  pointer_click(econ_labels[9]);
  // A pointer click travels through the X server, so its events have to be run before the request
  // exists.
  x_events_run(50);
  expect_sent(player_request_bytes(PKT_PLAYER_RATES, 20, 50, 30, 0));
  client_state_set(CLIENT_WAITING_STATE);
  click(econ_labels[0]);
  expect_nothing_sent();
}

TEST_F(ChoiceDialogs, PillageOffersEachTargetOnceWithoutWhatItNeeds)
{
  struct pillage_case {
    int specials;
    std::vector<std::string> offered;
  };
  // The upper layer hides the one it rests on: with railroad on road and farmland on irrigation,
  // only Railroad and Farmland are offered. The lists are compared in order, so a change in the
  // order of the buttons fails too.
  const pillage_case cases[] = {
      {S_ROAD | S_RAILROAD | S_IRRIGATION | S_FARMLAND, {"Farmland", "Railroad"}},
      {S_ROAD | S_IRRIGATION | S_MINE, {"Irrigation", "Mine", "Road"}},
      {S_FORTRESS | S_AIRBASE | S_ROAD, {"Fortress", "Airbase", "Road"}},
  };
  unit *soldier = own_unit(201, 5, 5);
  for (const pillage_case &c : cases) {
    SCOPED_TRACE(c.offered.front());
    // The choices come from the mask passed in, so one soldier on one bare tile serves every case.
    pillage_dialog_open(soldier, c.specials);
    Widget shell = shell_named("pillagedialog");
    ASSERT_NE(shell, nullptr);
    Widget form = child(shell, "form");
    EXPECT_EQ(label_of(child(form, "dlabel")), "Select what to pillage:");
    EXPECT_EQ(labels_named(form, "button"), c.offered);
    EXPECT_EQ(label_of(child(form, "closebutton")), "Cancel");
    click(child(form, "closebutton"));
    EXPECT_EQ(shell_named("pillagedialog"), nullptr);
    EXPECT_TRUE(XtIsSensitive(toplevel));
  }
  expect_nothing_sent();

  pillage_dialog_open(soldier, S_ROAD | S_RAILROAD | S_IRRIGATION | S_FARMLAND);
  // One dialog at a time.
  pillage_dialog_open(soldier, S_MINE);
  WidgetList children = nullptr;
  XtVaGetValues(child(shell_named("pillagedialog"), "form"), XtNchildren, &children, nullptr);
  // Child 2 is the second button, after the label and Farmland. That it still reads Railroad shows
  // that the request for the mine did not replace the open dialog.
  EXPECT_EQ(label_of(children[2]), "Railroad");
  click(children[2]);
  // The target carries the single special chosen, not the whole mask the dialog was opened with.
  EXPECT_EQ(unit_orders_sent(), (std::vector<std::vector<int>>{{201, ACTIVITY_PILLAGE, S_RAILROAD}}));

  // A unit gone meanwhile pillages nothing.
  pillage_dialog_open(soldier, S_ROAD | S_MINE);
  // The dialog stays up while its unit goes, so the click below has to notice the loss. The
  // soldier's pointer must not be used after this point.
  game_drop_unit(soldier->id);
  XtVaGetValues(child(shell_named("pillagedialog"), "form"), XtNchildren, &children, nullptr);
  click(children[1]);
  expect_nothing_sent();
}

TEST_F(ChoiceDialogs, ConnectOffersOnlyWhatTheSettlerMayConnect)
{
  unit *settler = own_unit(201, 5, 5, SETTLER);
  // The shell is looked up at each call, since the dialog is opened twice and the second one has
  // new widgets.
  auto offered = [] {
    return labels_named(child(shell_named("unitconnectdialog"), "form"), "button");
  };
  // The settler stands on 5, 5, and the tile 9, 7 is the far end of the line, which the request
  // has to carry unchanged.
  unit_connect_dialog_open(settler, 9, 7);
  Widget shell = shell_named("unitconnectdialog");
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(label_of(child(shell, "*dlabel")), "Choose unit activity:");
  EXPECT_EQ(offered(), (std::vector<std::string>{"Road", "Irrigation"}));
  click(child(shell, "*closebutton"));
  expect_nothing_sent();

  tech_state_set(game.own_player, RAILROAD_TECH, TECH_KNOWN);
  unit_connect_dialog_open(settler, 9, 7);
  EXPECT_EQ(offered(), (std::vector<std::string>{"Road", "Irrigation", "Railroad"}));
  WidgetList children = nullptr;
  XtVaGetValues(child(shell_named("unitconnectdialog"), "form"), XtNchildren, &children, nullptr);
  // Child 3 is Railroad, after the label, Road and Irrigation.
  click(children[3]);
  // The body is seven bytes: one for the activity, then two each for the unit, x and y.
  std::vector<unsigned char> body = {ACTIVITY_RAILROAD};
  put16(body, 201);
  put16(body, 9);
  put16(body, 7);
  expect_sent(packet_bytes(PKT_UNIT_CONNECT, body));
  EXPECT_EQ(shell_named("unitconnectdialog"), nullptr);
  EXPECT_TRUE(XtIsSensitive(toplevel));
}

TEST_F(ChoiceDialogs, TheUnitSelectionGrowsColumnsWithTheStack)
{
  struct grid_case {
    int units;
    std::vector<int> column_heights;
  };
  // The height is the number of units divided by the columns, rounded up, and the last column
  // takes the rest. With 46 units in four columns, 11.5 becomes 12, so three columns of 12 leave
  // 10. The pairs 5 and 6, and 20 and 21, sit on either side of a new column.
  const grid_case cases[] = {
      {2, {2}},
      {5, {5}},
      {6, {3, 3}},
      {20, {10, 10}},
      {21, {7, 7, 7}},
      {46, {12, 12, 12, 10}},
      {81, {17, 17, 17, 17, 13}},
      {105, {20, 20, 20, 20, 20}},  // the first hundred of the tile
  };
  // The numbers run on through all the cases, so no unit number is used twice. The 286 units end
  // at 486.
  int next_id = 201;
  for (const grid_case &c : cases) {
    SCOPED_TRACE(c.units);
    for (int i = 0; i < c.units; i++) {
      own_unit(next_id++, 20, 20);
    }
    unit_select_dialog_open(map_tile_at(20, 20));
    Widget shell = shell_named("unitselectdialogshell");
    ASSERT_NE(shell, nullptr);
    // This dialog blocks the main form, where the government and pillage dialogs block the whole
    // toplevel.
    EXPECT_FALSE(XtIsSensitive(main_form));
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(child(shell, "unitselectform"), XtNchildren, &children, XtNnumChildren, &count,
                  nullptr);
    std::vector<int> heights;
    for (Cardinal i = 0; i < count; i++) {
      // The form also holds other children, so the columns are picked out by name. Each unit has
      // one label in its column, and counting the labels gives the height.
      if (std::string(XtName(children[i])) == "column") {
        heights.push_back(static_cast<int>(
            labels_named(children[i], "unitselectlabels").size()));
      }
    }
    EXPECT_EQ(heights, c.column_heights);
    click(child(shell, "*unitselectclosecommand"));
    EXPECT_EQ(shell_named("unitselectdialogshell"), nullptr);
    EXPECT_TRUE(XtIsSensitive(main_form));
    // The tile is emptied for the next case, whose stack would otherwise include these units. The
    // ids are gathered before the first drop, as each drop changes the tile's list.
    for (int id : unit_ids(&map_tile_at(20, 20)->units)) {
      game_drop_unit(id);
    }
  }
  expect_nothing_sent();
}

TEST_F(ChoiceDialogs, AUnitButtonReadiesItsUnitAndReadyAllEveryUnit)
{
  world_add_city(0, 301, 6, 6, "Lorn");
  world_add_city(1, 302, 30, 20, "Harth");
  own_unit(201, 5, 5, TEST_LAND_UNIT, 301);
  unit *foreign_home = own_unit(202, 5, 5, SETTLER, 302);
  foreign_home->activity = ACTIVITY_FORTIFIED;
  unit *sentry = own_unit(203, 5, 5);
  sentry->activity = ACTIVITY_SENTRY;
  unit_select_dialog_open(map_tile_at(5, 5));
  Widget shell = shell_named("unitselectdialogshell");
  ASSERT_NE(shell, nullptr);
  // A home city that is not the player's shows as "()".
  EXPECT_EQ(labels_named(child(shell, "*column"), "unitselectlabels"),
            (std::vector<std::string>{"Warrior(Lorn)\nMoves: 1", "Settlers()\nFortified",
                                      "Warrior()\nSentry"}));
  EXPECT_EQ(label_of(child(shell, "*unitselectallcommand")), "Ready all");
  EXPECT_EQ(label_of(child(shell, "*unitselectclosecommand")), "Close");
  // Idle is open to every unit, so every button may be pressed.
  WidgetList buttons = nullptr;
  XtVaGetValues(child(shell, "*column"), XtNchildren, &buttons, nullptr);
  // Each unit takes two children of the column, with its button at the even place: 0, 2 and 4 for
  // three units.
  for (int i : {0, 2, 4}) {
    EXPECT_TRUE(sensitive(buttons[i]));
  }
  click(buttons[2]);  // the settler's button
  EXPECT_EQ(unit_orders_sent(), (std::vector<std::vector<int>>{{202, ACTIVITY_IDLE, 0}}));
  EXPECT_EQ(unit_focus_get(), foreign_home);
  EXPECT_TRUE(XtIsSensitive(main_form));

  // Ready all orders every unit idle, busy or not; the last keeps the
  // focus.
  unit_select_dialog_open(map_tile_at(5, 5));
  click(child(shell_named("unitselectdialogshell"), "*unitselectallcommand"));
  // Unit 201 was idle already and is ordered all the same. The orders follow the order of the
  // stack, which is why the sentry ends with the focus.
  EXPECT_EQ(unit_orders_sent(),
            (std::vector<std::vector<int>>{
                {201, ACTIVITY_IDLE, 0}, {202, ACTIVITY_IDLE, 0}, {203, ACTIVITY_IDLE, 0}}));
  EXPECT_EQ(unit_focus_get(), sentry);
  EXPECT_TRUE(XtIsSensitive(main_form));

  // A unit that left meanwhile is not ordered.
  unit_select_dialog_open(map_tile_at(5, 5));
  // The unit leaves while its button is still shown, so the press must be checked against the
  // units that remain.
  game_drop_unit(sentry->id);
  click(child(shell_named("unitselectdialogshell"), "*unitselectallcommand"));
  EXPECT_EQ(unit_orders_sent(),
            (std::vector<std::vector<int>>{{201, ACTIVITY_IDLE, 0}, {202, ACTIVITY_IDLE, 0}}));
}

TEST_F(ChoiceDialogs, AClickOnAStackedTileOpensTheUnitSelection)
{
  // An Xaw Form refuses a new size to a child that is not resizable, so this must be set before
  // the width and height.
  XtVaSetValues(map_canvas, XtNresizable, True, nullptr);
  XtVaSetValues(map_canvas, XtNwidth, 9 * normal_tile_width, XtNheight,
                7 * normal_tile_height, nullptr);
  map_canvas_resize();
  // Centring comes after the resize, so that tile 7, 5 lies inside the nine by seven tiles now
  // shown.
  mapcanvas_center_on(7, 5);
  own_unit(201, 7, 5);
  world_add_unit(1, 202, 7, 5);
  x_events_run(50);
  // The tile's place on the canvas is turned into pixels, and half a tile is added to hit its
  // middle rather than its edge.
  pointer_click(map_canvas, map_to_canvas_x(7) * normal_tile_width + normal_tile_width / 2,
                map_to_canvas_y(5) * normal_tile_height + normal_tile_height / 2);
  ASSERT_TRUE(x_events_run_until([] { return shell_named("unitselectdialogshell") != nullptr; },
                                 2000));
  // The X server must have handled all requests of this connection before another one looks for
  // the window.
  XSync(display, False);
  // A second connection sees only what the X server knows, so it proves that a titled window
  // exists, not merely a widget.
  Display *other = XOpenDisplay(test_display().c_str());
  ASSERT_NE(other, nullptr);
  EXPECT_NE(titled_window_wait(other, "Select Unit(s)", 5), 0u);
  XCloseDisplay(other);
  click(child(shell_named("unitselectdialogshell"), "*unitselectclosecommand"));
  expect_nothing_sent();
}

TEST_F(ChoiceDialogs, TheCaravanIsOfferedWhatItsRulesAllowAndTheNextOneFollows)
{
  city *home = world_add_city(0, 301, 5, 5, "Lorn");
  city *builder = world_add_city(0, 302, 10, 10, "Tarn");
  // With a wonder in production and an empty stock, helping to build is allowed.
  builder->currently_building = B_WONDER_SPACE;
  unit *first = own_unit(201, 10, 10, CARAVAN, 301);
  unit *second = own_unit(202, 10, 10, CARAVAN, 301);
  caravan_arrivals_process(first);
  // The first dialog is still open, so this arrival has to wait its turn. Until it is answered
  // too, the toplevel stays blocked.
  caravan_arrivals_process(second);
  Widget shell = shell_named("caravandialog");
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(caravan_dialog_shown());
  EXPECT_FALSE(XtIsSensitive(toplevel));
  EXPECT_EQ(label_of(child(shell, "*dlabel")),
            "Your caravan from Lorn reaches the city of Tarn.\nWhat now?");
  EXPECT_EQ(label_of(child(shell, "*button0")), "Establish traderoute");
  EXPECT_EQ(label_of(child(shell, "*button1")), "Help build Wonder");
  EXPECT_EQ(label_of(child(shell, "*button2")), "Keep moving");
  EXPECT_EQ(button_states(shell), (std::vector<bool>{true, true, true}));
  click(child(shell, "*button1"));
  expect_sent(unit_request_bytes(PKT_UNIT_HELP_BUILD_WONDER, 201, 302));

  // The second caravan follows at once.
  shell = shell_named("caravandialog");
  ASSERT_NE(shell, nullptr);
  click(child(shell, "*button0"));
  expect_sent(unit_request_bytes(PKT_UNIT_ESTABLISH_TRADE, 202, 302));
  EXPECT_FALSE(caravan_dialog_shown());
  EXPECT_TRUE(XtIsSensitive(toplevel));

  // A route that exists and a wonder that is complete: only Keep moving.
  home->traderoute[0] = builder->id;
  builder->traderoute[0] = home->id;
  // The stock now equals the cost of 100 from SetUp, so the wonder needs no more help. The route
  // entered in both cities shuts the first button.
  builder->shield_stock = 100;
  caravan_dialog_open(first, home, builder);
  shell = shell_named("caravandialog");
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(button_states(shell), (std::vector<bool>{false, false, true}));
  click(child(shell, "*button2"));
  EXPECT_FALSE(caravan_dialog_shown());

  // A caravan gone before the answer sends nothing.
  builder->shield_stock = 0;
  caravan_arrivals_process(first);
  game_drop_unit(first->id);
  click(child(shell_named("caravandialog"), "*button1"));
  expect_nothing_sent();
}

}  // namespace
