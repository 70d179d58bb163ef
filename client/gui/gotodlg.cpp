/*
 * Lets the player pick a city and sends the focus unit there in one of two ways: a goto request
 * packet, or a unit record already carrying the city's coordinates. The callbacks share
 * goto_window and two widgets, and look up the picked city and the focus unit again each time,
 * since either can be null by then. Both sending paths close the window even when nothing was
 * sent.
 */
#include "gotodlg.h"

#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Toggle.h>

#include "city.h"
#include "citypick.h"
#include "clinet.h"
#include "control.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_stuff.h"
#include "packets.h"
#include "packets_request.h"
#include "player.h"
#include "qelclient.h"
#include "unit.h"

namespace {

city_pick_window goto_window;
Widget airlift_command = nullptr;
Widget all_toggle = nullptr;

// A refill drops the pick, and the airlift with it.
void goto_list_fill()
{
  XtSetSensitive(airlift_command, False);
  Boolean all = False;
  XtVaGetValues(all_toggle, XtNstate, &all, nullptr);
  city_pick_names_fill(goto_window, all, true);
}

city *goto_selected_city()
{
  return city_pick_selected(goto_window, true);
}

void goto_select_callback(Widget, XtPointer, XtPointer)
{
  city_pick_centre_on_selected(goto_window, true);
  city *pcity = goto_selected_city();
  unit *punit = unit_focus_get();
  // Runs on each pick, because whether the airlift is allowed depends on both the unit and the
  // city; with either one null the button goes grey.
  XtSetSensitive(airlift_command,
                 pcity && punit && unit_may_airlift_to(punit, pcity) ? True : False);
}

void goto_command_callback(Widget, XtPointer, XtPointer)
{
  city *pcity = goto_selected_city();
  unit *punit = unit_focus_get();
  if (pcity && punit) {
    unit_request_packet request = {};
    request.unit_id = punit->id;
    request.x = pcity->x;
    request.y = pcity->y;
    write_packet_unit_request(server_connection_if_open(), &request, PKT_UNIT_GOTO_TILE);
  }
  city_pick_window_close(goto_window, false);
}

// The unit's record at the city's square: the server flies it there when
// the airlift rules allow.
void goto_airlift_callback(Widget, XtPointer, XtPointer)
{
  city *pcity = goto_selected_city();
  unit *punit = unit_focus_get();
  if (pcity && punit) {
    // Works on a copy, so the client's own unit keeps its present x and y here.
    unit moved = *punit;
    moved.x = pcity->x;
    moved.y = pcity->y;
    send_unit_info_to_server(&moved);
  }
  city_pick_window_close(goto_window, false);
}

void goto_toggle_callback(Widget, XtPointer, XtPointer)
{
  goto_list_fill();
}

void goto_cancel_callback(Widget, XtPointer, XtPointer)
{
  city_pick_window_close(goto_window, true);
}

}  // namespace

void goto_dialog_open()
{
  // The null test comes first because the city count reads through own_player.
  bool no_own_city = !game.own_player || city_list_count(&game.own_player->cities) == 0;
  if (goto_window.shell || client_state_get() != CLIENT_GAME_RUNNING_STATE || !unit_focus_get()) {
    return;
  }
  city_pick_window &window = goto_window;
  city_pick_window_create(window, "goto");
  Widget go = labelled_widget_create("gotocentercommand", commandWidgetClass, window.form);
  airlift_command = labelled_widget_create("gotoairliftcommand", commandWidgetClass, window.form);
  all_toggle = labelled_widget_create("gotoalltoggle", toggleWidgetClass, window.form);
  // Without a city of their own the player gets the toggle switched on and greyed out, so the list
  // is filled with all set to true and cannot be switched back.
  XtVaSetValues(all_toggle, XtNstate, no_own_city ? True : False, XtNsensitive,
                no_own_city ? False : True, nullptr);
  Widget cancel = labelled_widget_create("gotocancelcommand", commandWidgetClass, window.form);
  XtAddCallback(window.list, XtNcallback, goto_select_callback, nullptr);
  XtAddCallback(go, XtNcallback, goto_command_callback, nullptr);
  XtAddCallback(airlift_command, XtNcallback, goto_airlift_callback, nullptr);
  XtAddCallback(all_toggle, XtNcallback, goto_toggle_callback, nullptr);
  XtAddCallback(cancel, XtNcallback, goto_cancel_callback, nullptr);
  XtRealizeWidget(window.shell);
  // Must follow the creation of airlift_command and all_toggle, as the fill uses both.
  goto_list_fill();
  city_pick_window_popup(window);
}
