/*
 * Connects the action names used in key and button bindings to the client's functions. Small
 * templates adapt functions that take nothing, a widget or an event to the toolkit's action
 * signature, with the target fixed as a template argument. Actions for unit orders, reports and
 * dialogs first ask the menu whether their entry is sensitive, so those keys follow the state of
 * the menu. The table pairs each name with such an adapter or with a function written out by hand;
 * register_actions hands it to the toolkit, and the count and name functions read the same rows.
 */
#include "actions.h"

#include "chatline.h"
#include "cityrep.h"
#include "citydlg.h"
#include "connectdlg.h"
#include "control.h"
#include "diplodlg.h"
#include "gui_main.h"
#include "helpdlg.h"
#include "inputdlg.h"
#include "inputdlg.h"
#include "mapctrl.h"
#include "messagewin.h"
#include "menu.h"
#include "orders.h"
#include "overview.h"
#include "plrdlg.h"
#include "qelclient.h"
#include "racesdlg.h"
#include "repodlgs.h"
#include "spaceshipdlg.h"
#include "unit.h"
#include "unittype.h"

namespace {

using key_handler = void (*)();
using widget_handler = void (*)(Widget);
using event_handler = void (*)(XEvent *);

// Every action has the toolkit's signature; none reads the parameters.
template <key_handler Handler>
void action_plain(Widget, XEvent *, String *, Cardinal *)
{
  // An action record holds just a name and a function, with no room for data of its own. Making
  // the handler a template argument gives each one a separate function, so nothing has to be
  // looked up when the key is pressed.
  Handler();
}

// For handlers that work on the widget whose translation fired. send_input_line, for example,
// reads the typed text from that widget and then empties it, so the action has to be bound on the
// text field itself.
template <widget_handler Handler>
void action_widget(Widget w, XEvent *, String *, Cardinal *)
{
  Handler(w);
}

// For handlers that need the event, such as the position of a click, but not the widget. The
// event's type is decided by the translation that names the action, so a binding must use a type
// its handler can read.
template <event_handler Handler>
void action_event(Widget, XEvent *event, String *, Cardinal *)
{
  Handler(event);
}

// A unit order acts only while its Orders entry is sensitive, which it is
// not without a focus unit or outside a game.
template <int Entry, key_handler Handler>
void action_order(Widget, XEvent *, String *, Cardinal *)
{
  // Asked at each key press, not at registration, so the answer follows the menu as the focus unit
  // changes. Entry is only the guard and Handler does the work; nothing in the template ties the
  // two together, so a row has to state both.
  if (menu_entry_is_sensitive(MENU_ORDERS, Entry)) {
    Handler();
  }
}

// One key for two orders: the focus unit's Settlers flag chooses, and the
// chosen order is guarded by its own entry.
template <int SettlersEntry, key_handler SettlersHandler, int OtherEntry, key_handler OtherHandler>
void action_order_choice(Widget w, XEvent *event, String *params, Cardinal *count)
{
  unit *punit = unit_focus_get();
  // Needed before the type is read below: with no unit in focus there is no flag to look at, and
  // the key does nothing.
  if (!punit) {
    return;
  }
  // With key-unit-road-or-traderoute, a unit with the flag gets key_unit_road, guarded by the road
  // entry, and another unit gets key_unit_traderoute, guarded by the trade route entry. If the
  // chosen entry is insensitive the key does nothing; it does not fall back to the other order.
  if (unit_type_has_flag(punit->type, F_SETTLERS)) {
    action_order<SettlersEntry, SettlersHandler>(w, event, params, count);
  } else {
    action_order<OtherEntry, OtherHandler>(w, event, params, count);
  }
}

// The report and dialog keys do what their menu entry does, in a game.
template <int Menu, int Entry>
void action_menu_entry(Widget, XEvent *, String *, Cardinal *)
{
  // The state is tested first, so outside a running game the menu is not asked at all. Both
  // conditions must hold: a running game does not help if the entry itself is greyed out.
  if (client_state_get() == CLIENT_GAME_RUNNING_STATE && menu_entry_is_sensitive(Menu, Entry)) {
    // Runs the menu entry instead of naming a handler, unlike action_order. A change to what the
    // entry does therefore reaches its key without a change here.
    menu_entry_run(Menu, Entry);
  }
}

// Written out because the click handler takes both the widget and the event, a pair that none of
// the templates above passes on. The widget is needed along with the event to tell which city
// dialog's map was clicked.
void action_select_citymap(Widget w, XEvent *event, String *, Cardinal *)
{
  city_dialog_map_click(w, event);
}

// Passes on widget and event together, for the same reason as action_select_citymap.
void action_show_info_popup(Widget w, XEvent *event, String *, Cardinal *)
{
  full_info_popup(w, event);
}

// A template argument must have exactly the type key_handler, a function without parameters that
// returns nothing. This wrapper has that type whatever unit_focus_advance returns.
void focus_advance()
{
  unit_focus_advance();
}

// Gives client_quit the form that action_plain takes. The table uses it for the action that
// answers a close message, so closing the window that way goes through the client's own quit
// function.
void quit()
{
  client_quit();
}

// In name order; each name once.
XtActionsRec main_action_table[] = {
    {"btn-adjust-workers", action_event<city_workers_adjust_click>},
    {"btn-select-citymap", action_select_citymap},
    {"btn-select-mapcanvas", action_event<mapcanvas_button_press>},
    {"btn-select-overviewcanvas", action_event<overview_button_press>},
    {"btn-show-info-popup", action_show_info_popup},
    {"key-cancel-action", action_plain<key_cancel_action>},
    {"key-center-on-unit", action_plain<focus_unit_center>},
    {"key-chatline-send", action_widget<send_input_line>},
    {"key-city-names-toggle", action_plain<key_city_names_toggle>},
    {"key-city-productions-toggle", action_plain<key_city_productions_toggle>},
    {"key-city-workers", action_event<city_workers_key_press>},
    {"key-dialog-city-close", action_widget<city_dialog_key_close>},
    {"key-dialog-connect-connect", action_widget<connect_key_callback>},
    {"key-dialog-diplo-gold", action_widget<diplodlg_gold_key>},
    {"key-dialog-input-ok", action_widget<input_dialog_key_ok>},
    {"key-dialog-races-ok", action_widget<races_key_ok>},
    {"key-dialog-spaceship-close", action_widget<spaceship_dialog_key_close>},
    {"key-end-turn", action_plain<key_end_turn>},
    {"key-focus-to-next-unit", action_plain<focus_advance>},
    {"key-map-grid-toggle", action_plain<key_map_grid_toggle>},
    {"key-move-east", action_plain<key_move_east>},
    {"key-move-north", action_plain<key_move_north>},
    {"key-move-north-east", action_plain<key_move_north_east>},
    {"key-move-north-west", action_plain<key_move_north_west>},
    {"key-move-south", action_plain<key_move_south>},
    {"key-move-south-east", action_plain<key_move_south_east>},
    {"key-move-south-west", action_plain<key_move_south_west>},
    {"key-move-west", action_plain<key_move_west>},
    {"key-open-city-report", action_menu_entry<MENU_REPORTS, MENU_REPORT_CITY>},
    {"key-open-demographics", action_menu_entry<MENU_REPORTS, MENU_REPORT_DEMOGRAPHIC>},
    {"key-open-find-city", action_menu_entry<MENU_KINGDOM, MENU_KINGDOM_FIND_CITY>},
    {"key-open-goto-airlift", action_menu_entry<MENU_ORDERS, MENU_ORDER_GOTO_CITY>},
    {"key-open-messages", action_menu_entry<MENU_GAME, MENU_GAME_MESSAGES>},
    {"key-open-military-report", action_menu_entry<MENU_REPORTS, MENU_REPORT_MILITARY>},
    {"key-open-players", action_menu_entry<MENU_GAME, MENU_GAME_PLAYERS>},
    {"key-open-rates", action_menu_entry<MENU_KINGDOM, MENU_KINGDOM_TAX_RATE>},
    {"key-open-revolution", action_menu_entry<MENU_KINGDOM, MENU_KINGDOM_REVOLUTION>},
    {"key-open-science-report", action_menu_entry<MENU_REPORTS, MENU_REPORT_SCIENCE>},
    {"key-open-spaceship", action_menu_entry<MENU_REPORTS, MENU_REPORT_SPACESHIP>},
    {"key-open-top-five", action_menu_entry<MENU_REPORTS, MENU_REPORT_TOP_CITIES>},
    {"key-open-trade-report", action_menu_entry<MENU_REPORTS, MENU_REPORT_TRADE>},
    {"key-open-wonders", action_menu_entry<MENU_REPORTS, MENU_REPORT_WOW>},
    {"key-open-worklists", action_menu_entry<MENU_KINGDOM, MENU_KINGDOM_WORKLISTS>},
    {"key-unit-airbase", action_order<MENU_ORDER_AIRBASE, key_unit_airbase>},
    {"key-unit-auto-attack", action_order<MENU_ORDER_AUTO_ATTACK, key_unit_auto_attack>},
    {"key-unit-auto-attack-or-settle",
     action_order_choice<MENU_ORDER_AUTO_SETTLER, key_unit_auto_settle, MENU_ORDER_AUTO_ATTACK,
                         key_unit_auto_attack>},
    {"key-unit-auto-explore", action_order<MENU_ORDER_AUTO_EXPLORE, key_unit_auto_explore>},
    {"key-unit-auto-settle", action_order<MENU_ORDER_AUTO_SETTLER, key_unit_auto_settle>},
    {"key-unit-build-city", action_order<MENU_ORDER_BUILD_CITY, key_unit_build_city>},
    {"key-unit-build-city-or-wonder",
     action_order_choice<MENU_ORDER_BUILD_CITY, key_unit_build_city, MENU_ORDER_BUILD_WONDER,
                         key_unit_build_wonder>},
    {"key-unit-build-wonder", action_order<MENU_ORDER_BUILD_WONDER, key_unit_build_wonder>},
    {"key-unit-connect", action_order<MENU_ORDER_CONNECT, key_unit_connect>},
    {"key-unit-disband", action_order<MENU_ORDER_DISBAND, key_unit_disband>},
    {"key-unit-done", action_order<MENU_ORDER_DONE, key_unit_done>},
    {"key-unit-fallout", action_order<MENU_ORDER_FALLOUT, key_unit_fallout>},
    {"key-unit-fortify", action_order<MENU_ORDER_FORTIFY, key_unit_fortify>},
    {"key-unit-fortify-or-fortress",
     action_order_choice<MENU_ORDER_FORTRESS, key_unit_fortress, MENU_ORDER_FORTIFY,
                         key_unit_fortify>},
    {"key-unit-fortress", action_order<MENU_ORDER_FORTRESS, key_unit_fortress>},
    {"key-unit-goto", action_order<MENU_ORDER_GOTO, key_unit_goto>},
    {"key-unit-homecity", action_order<MENU_ORDER_HOMECITY, key_unit_homecity>},
    {"key-unit-irrigate", action_order<MENU_ORDER_IRRIGATE, key_unit_irrigate>},
    {"key-unit-mine", action_order<MENU_ORDER_MINE, key_unit_mine>},
    {"key-unit-nuke", action_order<MENU_ORDER_NUKE, key_unit_nuke>},
    {"key-unit-paradrop", action_order<MENU_ORDER_POLLUTION, key_unit_paradrop>},
    {"key-unit-paradrop-or-pollution",
     action_order_choice<MENU_ORDER_POLLUTION, key_unit_pollution, MENU_ORDER_POLLUTION,
                         key_unit_paradrop>},
    {"key-unit-pillage", action_order<MENU_ORDER_PILLAGE, key_unit_pillage>},
    {"key-unit-pollution", action_order<MENU_ORDER_POLLUTION, key_unit_pollution>},
    {"key-unit-road", action_order<MENU_ORDER_ROAD, key_unit_road>},
    {"key-unit-road-or-traderoute",
     action_order_choice<MENU_ORDER_ROAD, key_unit_road, MENU_ORDER_TRADE_ROUTE,
                         key_unit_traderoute>},
    {"key-unit-sentry", action_order<MENU_ORDER_SENTRY, key_unit_sentry>},
    {"key-unit-traderoute", action_order<MENU_ORDER_TRADE_ROUTE, key_unit_traderoute>},
    {"key-unit-transform", action_order<MENU_ORDER_TRANSFORM, key_unit_transform>},
    {"key-unit-unload", action_order<MENU_ORDER_UNLOAD, key_unit_unload>},
    {"key-unit-wait", action_order<MENU_ORDER_WAIT, key_unit_wait>},
    {"key-unit-wakeup-others", action_order<MENU_ORDER_WAKEUP_OTHERS, key_unit_wakeup_others>},
    {"msg-close-city", action_widget<city_dialog_destroy_by_shell>},
    {"msg-close-city-report", action_widget<city_report_dialog_destroy>},
    {"msg-close-help", action_widget<help_dialog_destroy>},
    {"msg-close-messages", action_widget<meswin_dialog_destroy>},
    {"msg-close-military-report", action_widget<activeunits_report_dialog_destroy>},
    {"msg-close-players", action_widget<players_dialog_destroy>},
    {"msg-close-science-report", action_widget<science_dialog_destroy>},
    {"msg-close-spaceship", action_widget<spaceship_dialog_destroy_by_shell>},
    {"msg-close-trade-report", action_widget<trade_report_dialog_destroy>},
    {"msg-quit-marovan", action_plain<quit>},
};

}  // namespace

void register_actions(XtAppContext context)
{
  // The toolkit looks up the names in a widget's translations when the widget is realized, so this
  // has to run before that for widgets that use them. XtNumber divides the size of the array by
  // the size of one row: added rows are counted without further change, but it works only on the
  // array itself, not on a pointer to it.
  XtAppAddActions(context, main_action_table, XtNumber(main_action_table));
}

int main_action_count()
{
  // The same expression as in register_actions, so the count covers exactly the rows that are
  // registered.
  return static_cast<int>(XtNumber(main_action_table));
}

const char *main_action_name(int index)
{
  // Valid indexes run from 0 to the count less one; others, negative ones included, give null
  // instead of reading outside the table. The string belongs to the table and must not be freed.
  return index >= 0 && index < main_action_count() ? main_action_table[index].string : nullptr;
}
