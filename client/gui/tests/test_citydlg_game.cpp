// The city dialog of a city of a real game: the real qelserver's city
// information shows in it, and its requests come back as the server's
// answers.
#include <gtest/gtest.h>

#include <X11/StringDefs.h>

#include <string>

#include "city.h"
#include "citydlg.h"
#include "citydlg_record.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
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
