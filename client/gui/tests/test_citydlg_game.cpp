// The city dialog of a city of a real game: the real qelserver's city
// information shows in it, and its requests come back as the server's
// answers.
#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>

#include <string>

#include "city.h"
#include "citydlg.h"
#include "citydlg_record.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "map.h"
#include "unittype.h"
#include "worklist.h"
#include "player.h"
#include "qelclient.h"
#include "real_game.h"
#include "shared.h"
#include "support.h"
#include "tilespec.h"

namespace {

std::string label_of(Widget w)
{
  const char *text = nullptr;
  XtVaGetValues(w, XtNlabel, &text, nullptr);
  return text ? text : "";
}

class CityDialogGame : public RealGameTest {
protected:
  void SetUp() override
  {
    tileset_name = "";
    RealGameTest::SetUp();
    // The largest own city.
    for (city *pcity : genlist_items<city>(&game.own_player->cities)) {
      if (!city_id || pcity->size > city_lookup_id(city_id)->size) {
        city_id = pcity->id;
      }
    }
  }
  void TearDown() override
  {
    city_dialogs_close_all();
    RealGameTest::TearDown();
  }

  static int city_id;
  static city *the_city() { return city_lookup_id(city_id); }
  // The events of this process handled until the city passes the test.
  static bool city_until(bool (*done)(const city *pcity))
  {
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
    ASSERT_NE(d, nullptr);
    char text[128];
    safe_snprintf(text, sizeof(text), "%s - %s citizens", pcity->name,
                  int_with_commas(city_nominal_population(pcity)));
    EXPECT_EQ(label_of(d->name_label), text);
    safe_snprintf(text, sizeof(text), "Granary: %c%3d/%-3d",
                  city_has_impr_effect(pcity, B_GRANARY) ? '*' : ' ', pcity->food_stock,
                  (pcity->size + 1) * game.foodbox);
    EXPECT_EQ(label_of(d->storage_label), text);
    EXPECT_EQ(label_of(d->building_label), city_dialog_production_name(pcity));
    int workers = 0;
    for (int i = 0; i < d->num_citizens_shown; i++) {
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
  x_events_run(200);
  ASSERT_NE(the_city(), nullptr);
  figures_check();
}

}  // namespace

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
      if (state == C_TILE_WORKER && !(x == 2 && y == 2)) {
        worked_x = x, worked_y = y;
      }
    }
  }
  ASSERT_GE(worked_x, 0);
  static int specialists;
  specialists = the_city()->nelvis + the_city()->nscientist + the_city()->ntaxman;
  pointer_click(d->map_canvas, worked_x * normal_tile_width + 3, worked_y * normal_tile_height + 3);
  ASSERT_TRUE(city_until([](const city *c) {
    return c->nelvis + c->nscientist + c->ntaxman > specialists;
  })) << server.child.out;
  figures_check();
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
  int unit_row = d->change_num_improvements;
  ASSERT_NE(d->change_rows[unit_row], nullptr);
  static int wanted_unit;
  wanted_unit = d->change_ids[unit_row];
  ASSERT_GT(unit_row, 0);
  int improvement = d->change_ids[0];
  XawListHighlight(d->change_list, unit_row);
  simulate_button_click(XtNameToWidget(change, "*buttonchange"));
  ASSERT_TRUE(city_until([](const city *c) {
    return c->is_building_unit && c->currently_building == wanted_unit;
  }));
  EXPECT_EQ(label_of(d->building_label), unit_types[wanted_unit].name);

  // The worklist's commit: an improvement the city can build first, then
  // the unit queued.
  worklist edited = {};
  worklist_set_empty(&edited);
  edited.ids[0] = improvement;
  edited.ids[1] = WORKLIST_UNIT_BASE + wanted_unit;
  edited.ids[2] = WORKLIST_END;
  city_worklist_commit(the_city(), &edited);
  ASSERT_TRUE(city_until([](const city *c) {
    return !c->is_building_unit && !worklist_has_no_entries(c->worklist);
  }));
  EXPECT_EQ(label_of(d->worklist_label), "(in prog.)");
  EXPECT_EQ(label_of(d->building_label), city_dialog_production_name(the_city()));
}
