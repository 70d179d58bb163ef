// The city dialog of a city of a real game: the real qelserver's city
// information shows in it, and its requests come back as the server's
// answers.
#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>

#include <cstring>
#include <string>

#include "city.h"
#include "citydlg.h"
#include "citydlg_record.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "improvement.h"
#include "map.h"
#include "unit.h"
#include "unittype.h"
#include "worklist.h"
#include "player.h"
#include "qelclient.h"
#include "real_game.h"
#include "shared.h"
#include "support.h"
#include "tilespec.h"
#include "widget_probe.h"

namespace {

// The lambdas handed to x_events_run_until and city_until capture nothing, so whatever they
// compare with lives in static variables. Those statics are assigned in a separate statement,
// because a static initializer would run only once per process.
class CityDialogGame : public RealGameTest {
protected:
  void SetUp() override
  {
    tileset_name = "";
    RealGameTest::SetUp();
    // The largest own city.
    for (city *pcity : genlist_items<city>(&game.own_player->cities)) {
      // An id of 0 means no city is chosen yet. The strict comparison keeps the first of equals:
      // from 0, sizes 3, 5, 5 give the second city.
      if (!city_id || pcity->size > city_lookup_id(city_id)->size) {
        city_id = pcity->id;
      }
    }
  }
  void TearDown() override
  {
    // Goes before the base teardown, since the dialogs refer to cities of the game.
    city_dialogs_close_all();
    RealGameTest::TearDown();
  }

  static int city_id;
  // Looked up by id on each call, so no city pointer is held while events are handled. The result
  // may be null, which city_until treats as a test not yet passed.
  static city *the_city() { return city_lookup_id(city_id); }
  // The events of this process handled until the city passes the test.
  static bool city_until(bool (*done)(const city *pcity))
  {
    // The inner lambda can't capture the argument, so the test is passed to it through this
    // static.
    static bool (*test)(const city *);
    test = done;
    return x_events_run_until([] { return the_city() && test(the_city()); }, 10000);
  }
  static citydlg_record *dialog() { return city_dialog_find(the_city()); }

  // The labels against the client's copy of the city.
  static void figures_check()
  {
    city *pcity = the_city();
    citydlg_record *d = dialog();
    // A failed ASSERT returns from this helper only; the calling test goes on after it.
    ASSERT_NE(d, nullptr);
    char text[128];
    safe_snprintf(text, sizeof(text), "%s - %s citizens", pcity->name,
                  int_with_commas(city_nominal_population(pcity)));
    EXPECT_EQ(label_of(d->name_label), text);
    // The padding is part of the comparison. With no granary, a stock of 7, size 3 and a foodbox
    // of 10, the text is "Granary: ", a blank, "  7/" and "40 " with its trailing blank, as (3 +
    // 1) * 10 is 40.
    safe_snprintf(text, sizeof(text), "Granary: %c%3d/%-3d",
                  city_has_impr_effect(pcity, B_GRANARY) ? '*' : ' ', pcity->food_stock,
                  (pcity->size + 1) * game.foodbox);
    EXPECT_EQ(label_of(d->storage_label), text);
    EXPECT_EQ(label_of(d->building_label), city_dialog_production_name(pcity));
    int workers = 0;
    for (int i = 0; i < d->num_citizens_shown; i++) {
      // Adds 1 for an entry of zero or more and 0 for a negative one, so negative entries don't
      // count towards the city's size.
      workers += d->citizen_kinds[i] >= 0;
    }
    EXPECT_EQ(workers, pcity->size);
  }
};

int CityDialogGame::city_id = 0;

TEST_F(CityDialogGame, TheDialogShowsTheServersCityAndFollowsItsTurn)
{
  city_dialog_open(the_city(), 0);
  x_events_run(100);
  figures_check();

  static int old_year;
  old_year = game.year;
  send_turn_done();
  ASSERT_TRUE(x_events_run_until([] { return game.year != old_year; }, 30000))
      << server.child.out;
  // The wait above ends as soon as the year differs; this handles events that follow the change
  // before the figures are compared.
  x_events_run(200);
  // figures_check dereferences the city, which must still exist after the turn.
  ASSERT_NE(the_city(), nullptr);
  figures_check();
}

TEST_F(CityDialogGame, TheRequestsComeBackAsTheServersAnswers)
{
  city_dialog_open(the_city(), 0);
  x_events_run(100);
  citydlg_record *d = dialog();
  ASSERT_NE(d, nullptr);

  // A worked square becomes an entertainer, who goes back to work on the
  // square, now free. (A city this small has no scientists.)
  int worked_x = -1, worked_y = -1;
  for (int y = 0; y < CITY_MAP_SIZE; y++) {
    for (int x = 0; x < CITY_MAP_SIZE; x++) {
      int state = city_square_state(the_city(), x, y);
      // There is no break, so the last match stays: with workers at (3, 1) and (1, 3), the row y =
      // 3 is visited later and (1, 3) is used. The square (2, 2) is passed over even when worked.
      if (state == C_TILE_WORKER && !(x == 2 && y == 2)) {
        worked_x = x, worked_y = y;
      }
    }
  }
  ASSERT_GE(worked_x, 0);
  static int specialists;
  specialists = the_city()->nelvis + the_city()->nscientist + the_city()->ntaxman;
  // The offset of 3 puts the click inside the square and off its edge. With tiles 30 wide, column
  // 3 gives x = 93, within 90 to 119.
  pointer_click(d->map_canvas, worked_x * normal_tile_width + 3, worked_y * normal_tile_height + 3);
  ASSERT_TRUE(city_until([](const city *c) {
    // The sum of the three kinds is compared, so the wait doesn't depend on which kind the worker
    // turns into.
    return c->nelvis + c->nscientist + c->ntaxman > specialists;
  })) << server.child.out;
  figures_check();
  // Taken again because the first click raised the sum; the second wait looks for a drop below
  // this new value.
  specialists = the_city()->nelvis + the_city()->nscientist + the_city()->ntaxman;
  pointer_click(d->map_canvas, worked_x * normal_tile_width + 3, worked_y * normal_tile_height + 3);
  ASSERT_TRUE(city_until([](const city *c) {
    return c->nelvis + c->nscientist + c->ntaxman < specialists;
  }));
  figures_check();

  // A unit from the change dialog.
  simulate_button_click(d->change_command);
  Widget change = XtNameToWidget(d->shell, "changedialog");
  ASSERT_NE(change, nullptr);
  // Improvements fill the first rows and units follow, so the count of improvements is the index
  // of the first unit. With 4 improvements in rows 0 to 3, row 4 is a unit.
  int unit_row = d->change_num_improvements;
  ASSERT_NE(d->change_rows[unit_row], nullptr);
  static int wanted_unit;
  wanted_unit = d->change_ids[unit_row];
  // At least one improvement must be on offer, or entry 0, read next for the worklist, would
  // itself be a unit.
  ASSERT_GT(unit_row, 0);
  int improvement = d->change_ids[0];
  // Selects the row without a click; the change button then works from the list's selection.
  XawListHighlight(d->change_list, unit_row);
  simulate_button_click(XtNameToWidget(change, "*buttonchange"));
  ASSERT_TRUE(city_until([](const city *c) {
    // Both fields are needed: currently_building holds an improvement id or a unit type id, and
    // is_building_unit tells which.
    return c->is_building_unit && c->currently_building == wanted_unit;
  }));
  EXPECT_EQ(label_of(d->building_label), unit_types[wanted_unit].name);

  // The worklist's commit: an improvement the city can build first, then
  // the unit queued.
  worklist edited = {};
  worklist_set_empty(&edited);
  edited.ids[0] = improvement;
  // One array holds both kinds of id, so a unit type is stored with WORKLIST_UNIT_BASE added, and
  // WORKLIST_END closes the list.
  edited.ids[1] = WORKLIST_UNIT_BASE + wanted_unit;
  edited.ids[2] = WORKLIST_END;
  city_worklist_commit(the_city(), &edited);
  ASSERT_TRUE(city_until([](const city *c) {
    // The first entry has moved into production, which replaces the unit chosen above, while the
    // queued unit keeps the worklist from being empty.
    return !c->is_building_unit && !worklist_has_no_entries(c->worklist);
  }));
  EXPECT_EQ(label_of(d->worklist_label), "(in prog.)");
  EXPECT_EQ(label_of(d->building_label), city_dialog_production_name(the_city()));
}

TEST_F(CityDialogGame, OptionsRenameBuyAndSellComeBackAsTheServersAnswers)
{
  city_dialog_open(the_city(), 0);
  x_events_run(100);
  citydlg_record *d = dialog();
  ASSERT_NE(d, nullptr);

  // Options: the disband toggle goes on and new citizens become taxmen
  // instead of scientists; the server's echo is what the popup shows next.
  static int options;
  options = the_city()->city_options;
  // The single press of the new citizens button below reaches taxmen only from this starting
  // state.
  ASSERT_TRUE(options & 32) << options;
  simulate_button_click(d->options_command);
  Widget popup = XtNameToWidget(toplevel, "cityoptpopup");
  ASSERT_NE(popup, nullptr);
  simulate_button_click(XtNameToWidget(popup, "*cityoptnewcittriggle"));
  // The button flips the option, so it is pressed only when bit 16 is off; otherwise the press
  // would clear it.
  if (!(options & 16)) {
    simulate_button_click(XtNameToWidget(popup, "*cityoptdisbandtoggle"));
  }
  simulate_button_click(XtNameToWidget(popup, "*cityoptokcommand"));
  // Keeps the low five bits, drops 32 and sets 16 and 64. Options of 35 become 3 + 16 + 64 = 83.
  options = (options & 31) | 16 | 64;
  ASSERT_TRUE(x_events_run_until([] { return the_city()->city_options == options; }, 10000))
      << the_city()->city_options;
  simulate_button_click(d->options_command);
  // Looked up afresh, as the popup is opened a second time and the earlier widget pointer must not
  // be reused.
  popup = XtNameToWidget(toplevel, "cityoptpopup");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(label_of(XtNameToWidget(popup, "*cityoptnewcittriggle")), "Taxmen");
  EXPECT_EQ(label_of(XtNameToWidget(popup, "*cityoptdisbandtoggle")), "Yes");
  simulate_button_click(XtNameToWidget(popup, "*cityoptcancelcommand"));
  x_events_run(20);
  EXPECT_EQ(XtNameToWidget(toplevel, "cityoptpopup"), nullptr);

  // Rename: the dialog shows the name the server gave back.
  simulate_button_click(d->rename_command);
  Widget rename = XtNameToWidget(d->shell, "shellrenamecity");
  ASSERT_NE(rename, nullptr);
  XtVaSetValues(XtNameToWidget(rename, "*iinput"), XtNstring, "Newmark", nullptr);
  simulate_button_click(XtNameToWidget(rename, "*iokcommand"));
  ASSERT_TRUE(city_until([](const city *c) { return strcmp(c->name, "Newmark") == 0; }))
      << server.child.out;
  // rfind with position 0 matches only at the start of the label, so the citizens count after the
  // name doesn't matter.
  EXPECT_EQ(label_of(d->name_label).rfind("Newmark - ", 0), 0u) << label_of(d->name_label);

  // Buy: the cheapest improvement first (the stock stays within its class),
  // so that the treasury holds the price.
  simulate_button_click(d->change_command);
  Widget change = XtNameToWidget(d->shell, "changedialog");
  ASSERT_NE(change, nullptr);
  int cheapest = -1;
  for (int row = 0; row < d->change_num_improvements; row++) {
    int id = d->change_ids[row];
    // The check for a negative index comes first, so change_ids is never read at -1. Wonders are
    // skipped, and on equal cost the earlier row stays: costs 60, 30, 30 give row 1.
    if (!impr_is_wonder(id)
        && (cheapest < 0 || impr_shield_cost(id) < impr_shield_cost(d->change_ids[cheapest]))) {
      cheapest = row;
    }
  }
  ASSERT_GE(cheapest, 0);
  static int wanted;
  wanted = d->change_ids[cheapest];
  XawListHighlight(d->change_list, cheapest);
  simulate_button_click(XtNameToWidget(change, "*buttonchange"));
  ASSERT_TRUE(city_until([](const city *c) {
    return !c->is_building_unit && c->currently_building == wanted;
  }));
  ASSERT_TRUE(is_sensitive(d->buy_command));
  // Read before buying, because the completion price is 0 once the purchase is made.
  int price = city_completion_price(the_city());
  static int gold;
  gold = game.own_player->economic.gold;
  ASSERT_GT(price, 0);
  ASSERT_LE(price, gold);
  simulate_button_click(d->buy_command);
  Widget buy = XtNameToWidget(d->shell, "buydialog");
  ASSERT_NE(buy, nullptr);
  simulate_button_click(XtNameToWidget(buy, "*button0"));
  ASSERT_TRUE(x_events_run_until([] { return game.own_player->economic.gold < gold; }, 10000));
  // The treasury and the city are separate data, so each is waited for before the exact figures
  // are compared.
  ASSERT_TRUE(city_until([](const city *c) { return c->did_buy != 0; }));
  EXPECT_EQ(game.own_player->economic.gold, gold - price);
  EXPECT_FALSE(is_sensitive(d->buy_command));
  EXPECT_EQ(city_completion_price(the_city()), 0);
  char bought[128];
  safe_snprintf(bought, sizeof(bought), "Game: %s bought in Newmark for %d gold.",
                impr_types[wanted].name, price);
  EXPECT_NE(text_of(output_window_text).find(bought), std::string::npos)
      << text_of(output_window_text);

  // Sell: an improvement of a city that sold nothing this turn leaves its
  // list, and the treasury grows by what the notice says.
  static int seller_id;
  static int sold;
  seller_id = 0;
  for (city *pcity : genlist_items<city>(&game.own_player->cities)) {
    // A nonzero seller_id ends this loop and keeps it from starting for later cities, so the first
    // match stays. Cities that already sold this turn are skipped.
    for (int id = 0; id < B_LAST && !pcity->did_sell && !seller_id; id++) {
      if (city_has_impr(pcity, id) && !impr_is_wonder(id)) {
        seller_id = pcity->id;
        sold = id;
      }
    }
  }
  ASSERT_NE(seller_id, 0);
  city *seller = city_lookup_id(seller_id);
  city_dialog_open(seller, 0);
  citydlg_record *e = city_dialog_find(seller);
  ASSERT_NE(e, nullptr);
  int row = 0;
  // Row numbers differ from improvement ids, so rows are tried until one maps to the improvement.
  // This relies on the improvement having a row in the seller's list.
  while (city_improvement_of_row(seller, row) != sold) {
    row++;
  }
  XawListHighlight(e->improvement_list, row);
  simulate_button_click(e->sell_command);
  Widget sell = XtNameToWidget(e->shell, "selldialog");
  ASSERT_NE(sell, nullptr);
  // Taken again, since the purchase above changed the treasury.
  gold = game.own_player->economic.gold;
  simulate_button_click(XtNameToWidget(sell, "*button0"));
  ASSERT_TRUE(x_events_run_until(
      [] {
        // Waits for both effects, because the notice's price is worked out below as the rise in
        // gold.
        return !city_has_impr(city_lookup_id(seller_id), sold)
               && game.own_player->economic.gold > gold;
      },
      10000));
  char sale[128];
  safe_snprintf(sale, sizeof(sale), "Game: You sell %s in %s for %d gold.", impr_types[sold].name,
                seller->name, game.own_player->economic.gold - gold);
  EXPECT_NE(text_of(output_window_text).find(sale), std::string::npos);
  String *rows = nullptr;
  int count = 0;
  // The list widget hands out a pointer to the array it uses, not a copy, so it is neither changed
  // nor freed here.
  XtVaGetValues(e->improvement_list, XtNlist, &rows, XtNnumberStrings, &count, nullptr);
  for (int i = 0; i < count && rows; i++) {
    EXPECT_EQ(std::string(rows[i]).find(impr_types[sold].name), std::string::npos) << rows[i];
  }
}

TEST_F(CityDialogGame, ActivateIdlesTheCitysUnitsAtTheServer)
{
  // The own city with the most own units on its square that are not idle.
  static int city_with_units;
  city_with_units = 0;
  int most = 0;
  for (city *pcity : genlist_items<city>(&game.own_player->cities)) {
    int busy = 0;
    for (unit *punit : genlist_items<unit>(&map_tile_at(pcity->x, pcity->y)->units)) {
      // Adds 1 for each own unit that isn't idle; other players' units on the square don't count.
      busy += punit->owner == game.own_player_index && punit->activity != ACTIVITY_IDLE;
    }
    if (busy > most) {
      most = busy;
      city_with_units = pcity->id;
    }
  }
  // Without a busy unit the wait for idle units would pass at once and prove nothing.
  ASSERT_GT(most, 0);
  city *pcity = city_lookup_id(city_with_units);
  city_dialog_open(pcity, 0);
  citydlg_record *d = city_dialog_find(pcity);
  ASSERT_NE(d, nullptr);
  // The last own unit on the square takes the focus.
  int last = 0;
  for (unit *punit : genlist_items<unit>(&map_tile_at(pcity->x, pcity->y)->units)) {
    if (punit->owner == game.own_player_index) {
      last = punit->id;
    }
  }
  simulate_button_click(d->activate_command);
  // Checked before the test waits for the server, so the focus must be set by the button press
  // itself.
  ASSERT_NE(unit_focus_get(), nullptr);
  EXPECT_EQ(unit_focus_get()->id, last);
  ASSERT_TRUE(x_events_run_until(
      [] {
        city *c = city_lookup_id(city_with_units);
        for (unit *punit : genlist_items<unit>(&map_tile_at(c->x, c->y)->units)) {
          if (punit->owner == game.own_player_index && punit->activity != ACTIVITY_IDLE) {
            return false;
          }
        }
        return true;
      },
      10000))
      << server.child.out;
  // Checked again because the updates that idled the units must not move the focus.
  ASSERT_NE(unit_focus_get(), nullptr);
  EXPECT_EQ(unit_focus_get()->id, last);
}

}  // namespace
