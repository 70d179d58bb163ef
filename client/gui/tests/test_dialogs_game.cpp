// The choice dialogs in a real game against the real qelserver: the
// offers the server makes to a diplomat, a spy and a caravan, and what it
// makes of each answer, of a revolution, of the tax icons, of Goto and of
// Ready all.
#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "city.h"
#include "clinet.h"
#include "dialogs.h"
#include "finddlg.h"
#include "game.h"
#include "gotodlg.h"
#include "government.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "map.h"
#include "orders.h"
#include "packets.h"
#include "packets_request.h"
#include "player.h"
#include "qelclient.h"
#include "real_game.h"
#include "shared.h"
#include "support.h"
#include "unit.h"
#include "unittype.h"
#include "widget_probe.h"

namespace {

// The tests drive the client's dialogs while a real server answers. Units are found in the game
// received, moved by the same functions the movement keys call, and the dialog that follows is
// awaited and pressed. The outcome is then read from the client's own state, which the server's
// reply has to change. Every such wait has a limit, and the server's output is printed when it
// runs out. The conditions are lambdas without captures, so whatever they compare with is kept in
// static variables.
Widget shell_named(const char *name)
{
  return XtNameToWidget(toplevel, name);
}

// A missing shell or button ends only this helper, not the test that called it, and both names are
// printed. The events run afterwards let the dialog close or the next one open before the caller
// looks.
void press(const char *shell, const char *button)
{
  Widget w = shell_named(shell) ? XtNameToWidget(shell_named(shell), button) : nullptr;
  ASSERT_NE(w, nullptr) << shell << " " << button;
  simulate_button_click(w);
  x_events_run(20);
}

bool dialog_waits_for(const char *shell)
{
  static const char *name;
  // The name is assigned, not given as an initialiser, because a static is initialised only once
  // and later calls would go on waiting for the first dialog.
  name = shell;
  return x_events_run_until([] { return shell_named(name) != nullptr; }, 10000);
}

std::vector<std::string> list_rows(Widget list)
{
  const char **rows = nullptr;
  int count = 0;
  // The array belongs to the list widget. The rows are copied into strings, so they stay valid
  // after the dialog is gone.
  XtVaGetValues(list, XtNlist, &rows, XtNnumberStrings, &count, nullptr);
  return std::vector<std::string>(rows, rows + count);
}

// The own unit whose type has all the flags wanted and none refused.
unit *own_unit_with(unsigned wanted, unsigned refused = 0)
{
  for (unit *punit : genlist_items<unit>(&game.own_player->units)) {
    unsigned flags = unit_type_at(punit->type)->flags;
    // All wanted bits must be set and no refused one. Asking for F_DIPLOMAT and refusing F_SPY
    // passes over a spy that carries both flags.
    if ((flags & wanted) == wanted && (flags & refused) == 0) {
      return punit;
    }
  }
  return nullptr;
}

// The focus unit's step toward the neighbouring tile, by its key.
void step_toward(unit *punit, int x, int y)
{
  // The key functions act on the unit in focus, so the focus has to be set before the step.
  unit_focus_set(punit);
  int dx = x - punit->x;
  int dy = y - punit->y;
  // On a map 80 wide, a step from x 79 to 0 gives -79 and becomes 1, and a step from 0 to 79 gives
  // 79 and becomes -1.
  dx = dx > 1 ? -1 : dx < -1 ? 1 : dx;  // across the seam
  // The first index is the step in x and the second the step in y, each raised by one: west and
  // north together are 0, 0. The tile must be a neighbour, since the table covers only steps of -1
  // to 1, and its middle is empty because staying put has no key.
  void (*const keys[3][3])() = {
      {key_move_north_west, key_move_west, key_move_south_west},
      {key_move_north, nullptr, key_move_south},
      {key_move_north_east, key_move_east, key_move_south_east},
  };
  ASSERT_NE(keys[dx + 1][dy + 1], nullptr);
  keys[dx + 1][dy + 1]();
}

// The foreign city beside the unit.
city *city_beside(const unit *punit)
{
  for (int dy = -1; dy <= 1; dy++) {
    for (int dx = -1; dx <= 1; dx++) {
      int y = punit->y + dy;
      // The map wraps in x but not in y, so a row beyond the top or bottom is skipped while the
      // column is wrapped.
      if (!map_row_valid(y)) {
        continue;
      }
      city *pcity = tile_city_at(map_wrap_x(punit->x + dx), y);
      // Cities of the unit's owner are passed over, including one it may be standing in. The first
      // foreign city found wins, searching row by row.
      if (pcity && pcity->owner != punit->owner) {
        return pcity;
      }
    }
  }
  return nullptr;
}

class AgentsGame : public RealGameTest {
protected:
  void SetUp() override
  {
    // The extras are chosen before the base SetUp, which is what starts the game with them.
    world_extras = {"agents"};
    RealGameTest::SetUp();
  }
};

TEST_F(AgentsGame, TheServerOffersTheDiplomatItsActionsAndTakesTheEmbassy)
{
  // The spy has a dialog of its own, so a unit that is also a spy would not open the one awaited
  // here.
  unit *diplomat = own_unit_with(1u << F_DIPLOMAT, 1u << F_SPY);
  ASSERT_NE(diplomat, nullptr);
  city *target = city_beside(diplomat);
  ASSERT_NE(target, nullptr);
  int other = target->owner;
  // Without this check an embassy held from the start would make the last wait succeed at once.
  ASSERT_FALSE(player_embassy_with(game.own_player, player_by_number(other)));
  // The step into the foreign city is not a plain move: it brings up the question of what the
  // diplomat shall do there.
  step_toward(diplomat, target->x, target->y);
  ASSERT_TRUE(dialog_waits_for("diplomatdialog")) << server.child.out;
  EXPECT_TRUE(diplomat_dialog_shown());
  char text[128];
  safe_snprintf(text, sizeof(text), "Your %s has arrived at %s.\nWhat is your command?",
                unit_type_at(diplomat->type)->name, target->name);
  Widget shell = shell_named("diplomatdialog");
  EXPECT_EQ(label_of(XtNameToWidget(shell, "*dlabel")), text);
  // At war with the computer player and without an embassy: everything.
  for (const char *button : {"*button0", "*button1", "*button2", "*button3", "*button4",
                             "*button5"}) {
    EXPECT_TRUE(XtIsSensitive(XtNameToWidget(shell, button))) << button;
  }
  // The embassy counts only when the client's own player data shows it, and that takes the
  // server's reply.
  press("diplomatdialog", "*button0");
  static int embassy_with;
  embassy_with = other;
  EXPECT_TRUE(x_events_run_until(
      [] { return player_embassy_with(game.own_player, player_by_number(embassy_with)); },
      10000))
      << server.child.out;
}

TEST_F(AgentsGame, TheSpyAsksThePricesAndTheTargetsOfTheServer)
{
  unit *spy = own_unit_with(1u << F_SPY);
  ASSERT_NE(spy, nullptr);
  static city *target;
  target = city_beside(spy);
  ASSERT_NE(target, nullptr);
  // A price no server would send is put in first, so the check for more than 0 at the end proves
  // that a real one arrived.
  target->incite_cost = -1;
  step_toward(spy, target->x, target->y);
  ASSERT_TRUE(dialog_waits_for("spydialog")) << server.child.out;
  press("spydialog", "*button5");  // Incite a Revolt
  // Which of the two dialogs opens depends on the treasury, so either ends the wait.
  ASSERT_TRUE(x_events_run_until(
      [] { return shell_named("diplomatrevoltdialog") || shell_named("diplomatnogolddialog"); },
      10000))
      << server.child.out;
  // The server's price, against the treasury.
  int gold = game.own_player->economic.gold;
  char text[128];
  // A treasury that just equals the price is enough: 500 gold against a price of 500 still brings
  // the question, and 499 brings the refusal.
  if (gold >= target->incite_cost) {
    safe_snprintf(text, sizeof(text), "Incite a revolt for %d gold?\nTreasury contains %d gold.",
                  target->incite_cost, gold);
    EXPECT_EQ(label_of(XtNameToWidget(shell_named("diplomatrevoltdialog"), "*dlabel")), text);
    // The revolt is not bought, because the spy and the foreign city are both needed again for the
    // sabotage below.
    press("diplomatrevoltdialog", "*button1");
  } else {
    safe_snprintf(text, sizeof(text),
                  "Inciting a revolt costs %d gold.\nTreasury contains %d gold.",
                  target->incite_cost, gold);
    EXPECT_EQ(label_of(XtNameToWidget(shell_named("diplomatnogolddialog"), "*dlabel")), text);
    press("diplomatnogolddialog", "*button0");
  }
  EXPECT_GT(target->incite_cost, 0);

  // Industrial sabotage: the server lists the targets.
  step_toward(spy, target->x, target->y);
  ASSERT_TRUE(dialog_waits_for("spydialog")) << server.child.out;
  press("spydialog", "*button3");
  // The list needs another answer from the server, so the popup is awaited rather than expected at
  // once.
  ASSERT_TRUE(dialog_waits_for("spysabotageimprovementspopup")) << server.child.out;
  std::vector<std::string> rows = list_rows(
      XtNameToWidget(shell_named("spysabotageimprovementspopup"), "*spysabotageimprovementslist"));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), "City Production");
  // Closing the list without a choice leaves the city as it was and must take the popup away.
  press("spysabotageimprovementspopup", "*spysabotageimprovementsclosecommand");
  EXPECT_EQ(shell_named("spysabotageimprovementspopup"), nullptr);
}

TEST_F(AgentsGame, ACaravanEnteringTheWonderCityHelpsBuildIt)
{
  unit *caravan = own_unit_with(1u << F_CARAVAN);
  ASSERT_NE(caravan, nullptr);
  static city *builder;
  builder = nullptr;
  // The search is like city_beside but for the player's own cities. Both loops stop at the first
  // one found, and the row is checked before the tile is read.
  for (int dy = -1; dy <= 1 && !builder; dy++) {
    for (int dx = -1; dx <= 1 && !builder; dx++) {
      city *pcity = map_row_valid(caravan->y + dy)
                        ? tile_city_at(map_wrap_x(caravan->x + dx), caravan->y + dy)
                        : nullptr;
      if (pcity && pcity->owner == game.own_player_index) {
        builder = pcity;
      }
    }
  }
  ASSERT_NE(builder, nullptr);
  static int caravan_id;
  // The number is kept because the unit itself is removed when it is used up, after which its
  // pointer must not be read.
  caravan_id = caravan->id;
  step_toward(caravan, builder->x, builder->y);
  ASSERT_TRUE(dialog_waits_for("caravandialog")) << server.child.out;
  Widget shell = shell_named("caravandialog");
  EXPECT_TRUE(XtIsSensitive(XtNameToWidget(shell, "*button1")));
  EXPECT_TRUE(XtIsSensitive(XtNameToWidget(shell, "*button2")));
  press("caravandialog", "*button1");
  // The caravan goes into the wonder's stock.
  EXPECT_TRUE(x_events_run_until(
      [] { return !unit_lookup_id(caravan_id) && builder->shield_stock > 0; }, 10000))
      << server.child.out;
  EXPECT_FALSE(caravan_dialog_shown());
}

// These tests need no special units or state, so the plain game of the base fixture serves them.
class ChoiceDialogsGame : public RealGameTest {};

TEST_F(ChoiceDialogsGame, TheRevolutionQuestionStartsTheAnarchyOnTheServer)
{
  // A player already in anarchy would satisfy part of the condition below before anything was
  // pressed.
  ASSERT_NE(game.own_player->government, game.anarchy_government);
  revolution_dialog_open();
  press("revolutiondialog", "*button0");
  EXPECT_TRUE(x_events_run_until(
      [] {
        // The change of government and the turns left are read together. A count of 3 passes,
        // while 0 would mean that no anarchy is running.
        const player *own = game.own_player;
        return own->government == game.anarchy_government && own->revolution >= 1
               && own->revolution <= 5;
      },
      10000))
      << server.child.out;
  // The anarchy has its turns to run: no government is asked for yet.
  EXPECT_EQ(shell_named("governmentdialog"), nullptr);
}

// The game of a player whose revolution is over: the server's player
// information in the running game asks for the new government.
class GovernmentGame : public RealGameTest {
protected:
  void SetUp() override
  {
    // The extras name a world whose player has already finished the anarchy, and like all extras
    // they must be set before the base SetUp.
    world_extras = {"anarchy"};
    RealGameTest::SetUp();
  }
};

TEST_F(GovernmentGame, TheEndOfAnarchyAsksForAGovernmentThatTheServerTakes)
{
  // What came before the game ran asked nothing; the research request
  // brings the next player information.
  player_request_packet research = {};
  // Asking for the advance already being researched changes nothing in the game and still makes
  // the server answer.
  research.tech = game.own_player->research.researching;
  write_packet_player_request(server_connection_if_open(), &research, PKT_PLAYER_RESEARCH);
  ASSERT_TRUE(dialog_waits_for("governmentdialog")) << server.child.out;
  Widget shell = shell_named("governmentdialog");
  WidgetList children = nullptr;
  Cardinal count = 0;
  XtVaGetValues(XtNameToWidget(shell, "form"), XtNchildren, &children, XtNnumChildren, &count,
                nullptr);
  std::vector<std::string> offered;
  std::vector<bool> open;
  for (Cardinal i = 0; i < count; i++) {
    // The form also holds children that are not choices, so only those named "button" are
    // compared.
    if (std::string(XtName(children[i])) == "button") {
      offered.push_back(label_of(children[i]));
      open.push_back(XtIsSensitive(children[i]));
    }
  }
  // Every government but anarchy, those without their advance shut.
  std::vector<std::string> governments_but_anarchy;
  std::vector<bool> adoptable;
  static int chosen;
  // The value -1 means that no government can be adopted, and the check further down stops the
  // test before it could serve as an index.
  chosen = -1;
  for (int g = 0; g < game.government_count; g++) {
    if (g == game.anarchy_government) {
      continue;
    }
    governments_but_anarchy.push_back(governments[g].name);
    // The rule is asked of the client's own function, so the buttons are compared with the
    // player's real advances and not with a fixed list.
    adoptable.push_back(player_may_adopt_government(game.own_player, g));
    if (chosen < 0 && adoptable.back()) {
      chosen = g;
    }
  }
  EXPECT_EQ(offered, governments_but_anarchy);
  EXPECT_EQ(open, adoptable);
  // At least one button must be shut, or the comparison above would never have tried that case.
  EXPECT_NE(std::find(open.begin(), open.end(), false), open.end());
  ASSERT_GE(chosen, 0);
  for (Cardinal i = 0; i < count; i++) {
    // The button is found by its label, since its place among the children differs from the
    // government's number. The loop has to end after the click, which closes the dialog and takes
    // the children with it.
    if (label_of(children[i]) == governments[chosen].name) {
      simulate_button_click(children[i]);
      break;
    }
  }
  EXPECT_TRUE(x_events_run_until([] { return game.own_player->government == chosen; }, 10000))
      << server.child.out;
  EXPECT_EQ(shell_named("governmentdialog"), nullptr);
}

TEST_F(ChoiceDialogsGame, TheTaxIconsShiftTheRatesOnTheServer)
{
  struct icon_case {
    int icon;
    int tax, luxury, science;
  };
  static player_economic wanted;
  // Each click starts from tax 30, luxury 40 and science 30, where icon 0 is luxury, 5 science and
  // 9 tax. Icon 5 moves ten from science to tax and gives 40, 40 and 20.
  for (const icon_case &c : {icon_case{0, 30, 30, 40}, icon_case{5, 40, 40, 20},
                             icon_case{9, 20, 50, 30}}) {
    SCOPED_TRACE(c.icon);
    player_request_packet start = {};
    start.tax = 30;
    start.luxury = 40;
    start.science = 30;
    write_packet_player_request(server_connection_if_open(), &start, PKT_PLAYER_RATES);
    wanted.tax = 30;
    wanted.luxury = 40;
    wanted.science = 30;
    // The condition reads the static rates each time it runs, so the same lambda serves the start
    // and, once they are changed, the result.
    auto reached = [] {
      const player_economic &now = game.own_player->economic;
      return now.tax == wanted.tax && now.luxury == wanted.luxury && now.science == wanted.science;
    };
    // The shift is worked out from the rates the client holds, so the start must have arrived
    // before the click. From the 40, 40 and 20 left by the second case, icon 9 would give 30, 50
    // and 20 instead of 20, 50 and 30.
    ASSERT_TRUE(x_events_run_until(reached, 10000)) << server.child.out;
    simulate_button_click(econ_labels[c.icon]);
    wanted.tax = c.tax;
    wanted.luxury = c.luxury;
    wanted.science = c.science;
    EXPECT_TRUE(x_events_run_until(reached, 10000)) << server.child.out;
  }
}

TEST_F(ChoiceDialogsGame, GotoSendsTheFocusUnitToTheCityAndFindCentresOnOne)
{
  // A unit outside the city it is sent to.
  static unit *walker;
  walker = nullptr;
  for (unit *punit : genlist_items<unit>(&game.own_player->units)) {
    // The walker must go by land, must not be aboard another unit and must not be travelling
    // already, or the final condition would hold before any order.
    if (unit_type_at(punit->type)->move_type == LAND_MOVING && punit->transported_by <= 0
        && punit->activity != ACTIVITY_GOTO) {
      walker = punit;
      break;
    }
  }
  ASSERT_NE(walker, nullptr);
  // The dialog sends whichever unit has the focus, so this comes before it is opened.
  unit_focus_set(walker);
  goto_dialog_open();
  Widget shell = shell_named("gotodialog");
  ASSERT_NE(shell, nullptr);
  EXPECT_FALSE(XtIsSensitive(main_form));
  Widget list = XtNameToWidget(shell, "*gotolist");
  std::vector<std::string> rows = list_rows(list);
  static city *destination;
  destination = nullptr;
  int row = 0;
  for (; row < static_cast<int>(rows.size()); row++) {
    std::string name = rows[row];
    // Some rows carry the mark "(A)" after the name: "Lorn(A)" is looked up as "Lorn". The length
    // check leaves a name of only those three characters alone.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "(A)") == 0) {
      name.resize(name.size() - 3);
    }
    city *pcity = game_city_by_name(name.c_str());
    // The city on the walker's own tile is refused, because the walker would count as arrived
    // before it had moved.
    if (pcity && (pcity->x != walker->x || pcity->y != walker->y)) {
      destination = pcity;
      break;
    }
  }
  ASSERT_NE(destination, nullptr);
  // Highlighting a row does not run the list's callbacks, so they are called by hand with the same
  // row. The text passed belongs to the copied rows, which last to the end of the test.
  XawListHighlight(list, row);
  XawListReturnStruct picked = {const_cast<char *>(rows[row].c_str()), row};
  XtCallCallbacks(list, XtNcallback, &picked);
  // Despite its name, this is the button that sends the unit on its way.
  press("gotodialog", "*gotocentercommand");
  EXPECT_TRUE(XtIsSensitive(main_form));
  EXPECT_TRUE(x_events_run_until(
      [] {
        // A near city may be reached before the client is seen in between, so having arrived is
        // accepted as well as being under way.
        return walker->activity == ACTIVITY_GOTO
               || (walker->x == destination->x && walker->y == destination->y);
      },
      10000))
      << server.child.out;

  // Find City lists every city the client knows.
  find_dialog_open();
  shell = shell_named("finddialog");
  ASSERT_NE(shell, nullptr);
  std::vector<std::string> known;
  for (int i = 0; i < game.nplayers; i++) {
    for (city *pcity : genlist_items<city>(&game.players[i].cities)) {
      known.push_back(pcity->name);
    }
  }
  // The list is expected in order of name without regard to case, so "arden" comes before "Lorn"
  // although capitals sort first in plain byte order.
  std::sort(known.begin(), known.end(),
            [](const std::string &a, const std::string &b) { return str_casecmp(a.c_str(), b.c_str()) < 0; });
  EXPECT_EQ(list_rows(XtNameToWidget(shell, "*findlist")), known);
  press("finddialog", "*findcancelcommand");
  EXPECT_TRUE(XtIsSensitive(main_form));
}

TEST_F(ChoiceDialogsGame, ReadyAllOnAStackWakesEveryUnitOnTheServer)
{
  // The boat with its sentried passengers beside the first city.
  static tile *stack;
  stack = nullptr;
  int x = 0;
  int y = 0;
  for (unit *punit : genlist_items<unit>(&game.own_player->units)) {
    tile *ptile = map_tile_at(punit->x, punit->y);
    // The stack must lie outside a city, hold at least two units and include a sentry, so that
    // there is somebody to wake.
    if (!ptile->city && unit_list_count(&ptile->units) > 1
        && punit->activity == ACTIVITY_SENTRY) {
      stack = ptile;
      x = punit->x;
      y = punit->y;
      break;
    }
  }
  ASSERT_NE(stack, nullptr);
  // The click is handled directly, without the pointer, so the dialog must be there as soon as the
  // call returns.
  map_tile_click(x, y);
  ASSERT_NE(shell_named("unitselectdialogshell"), nullptr);
  press("unitselectdialogshell", "*unitselectallcommand");
  EXPECT_TRUE(x_events_run_until(
      [] {
        // The tile's list is read afresh at every check, and a single unit not yet idle keeps the
        // wait going.
        for (unit *punit : genlist_items<unit>(&stack->units)) {
          if (punit->activity != ACTIVITY_IDLE) {
            return false;
          }
        }
        return true;
      },
      10000))
      << server.child.out;
}

}  // namespace
