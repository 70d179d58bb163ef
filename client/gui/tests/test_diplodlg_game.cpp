// A treaty meeting through the real qelserver: the players dialog of this
// process asks for it, the server opens it for both parties, and the
// clauses, acceptances and the cancellation pass between this client and
// a second one of the game protocol.
#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diplodlg.h"
#include "game.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "join_client.h"
#include "nation.h"
#include "packets.h"
#include "packets_request.h"
#include "player.h"
#include "plrdlg.h"
#include "real_game.h"

namespace {

// The saved world gives user0 (player 0) an embassy with player 1.
constexpr int OTHER = 1;

class MeetingGame : public RealGameTest {
protected:
  void TearDown() override
  {
    while (Widget shell = XtNameToWidget(toplevel, "dippopupshell")) {
      XtDestroyWidget(shell);
    }
    if (Widget shell = XtNameToWidget(toplevel, "playerspopup")) {
      XtDestroyWidget(shell);
    }
    if (other.pc) {
      client_close(other);
    }
    RealGameTest::TearDown();
  }
  static diplodlg_record *meeting()
  {
    return diplomacy_dialog_find(game.own_player, player_by_number(OTHER));
  }
  // The packets of the other client up to the one shown, which must come.
  void other_sees(const std::string &shown)
  {
    std::vector<std::string> packets = client_packets_until(other, shown, 5000);
    EXPECT_NE(std::find(packets.begin(), packets.end(), shown), packets.end()) << shown;
  }

  test_client other = {};
};

TEST_F(MeetingGame, TwoPlayersMeetThroughTheRealServer)
{
  other = client_joined(server.port, "user1");
  ASSERT_TRUE(x_events_run_until([] { return player_by_number(OTHER)->is_connected != 0; },
                                 10000));
  players_dialog_open();
  Widget list = XtNameToWidget(toplevel, "*playerspopup*playerslist");
  XawListHighlight(list, OTHER);
  XawListReturnStruct selected = {nullptr, OTHER};
  XtCallCallbacks(list, XtNcallback, &selected);
  Widget meet = XtNameToWidget(toplevel, "*playerspopup*playersmeetcommand");
  ASSERT_TRUE(XtIsSensitive(meet));
  x_events_run(200);
  pointer_click(meet);
  ASSERT_TRUE(x_events_run_until([] { return meeting() != nullptr; }, 10000));
  other_sees("<type 43: 1 0 0 0 0>");
  diplodlg_record *d = meeting();

  // The own world map on the table: both parties get the echo.
  XtCallCallbacks(XtNameToWidget(d->dipmapmenubutton[0], "menu.World-map"), XtNcallback,
                  nullptr);
  ASSERT_TRUE(x_events_run_until(
      [] { return clause_list_count(&meeting()->treaty.clauses) == 1; }, 10000));
  std::string row = std::string("The ") + get_nation_name_plural(game.own_player->race) +
                    " give their worldmap";
  String *rows = nullptr;
  XtVaGetValues(d->dipclauselist, XtNlist, &rows, nullptr);
  EXPECT_EQ(row, rows[0]);
  other_sees("<type 44: 0 1 0 2 0>");

  // The other party accepts: the right thumb goes up here.
  diplomacy_info_packet accept = {OTHER, 0, OTHER, 0, 0};
  write_packet_diplomacy_info(other.pc, PKT_DIPLOMACY_ACCEPT_TREATY, &accept);
  ASSERT_TRUE(x_events_run_until([] { return meeting()->treaty.accept1 != 0; }, 10000));
  EXPECT_EQ(d->treaty.accept0, 0);
  window_screenshot(test_display(), XtWindow(d->shell),
                    test_output_file("qelclient-meeting-game.png"), 4);

  pointer_click(d->dipclosecommand);
  ASSERT_TRUE(x_events_run_until([] { return meeting() == nullptr; }, 5000));
  other_sees("<type 46: 0 1 0 0 0>");
}

}  // namespace
