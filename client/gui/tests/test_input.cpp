// The player's input in the X start-up of this process, over a world built
// in the client's model and a scripted server that reads what the client
// sends: the action table, every default binding of the two canvases, the
// menus and their sensitivity, the keys over the map that give orders, and
// the map input (the tile popup, the worker toggle, the overlay key).
#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/Xaw/Form.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "actions.h"
#include "chatline.h"
#include "city.h"
#include "client_feed.h"
#include "clinet.h"
#include "colors.h"
#include "control.h"
#include "fake_server.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_test_support.h"
#include "map.h"
#include "mapctrl.h"
#include "mapview.h"
#include "menu.h"
#include "nation.h"
#include "options.h"
#include "orders.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "packets_world.h"
#include "packhand.h"
#include "player.h"
#include "qelclient.h"
#include "support.h"
#include "tech.h"
#include "test_process.h"
#include "test_world.h"
#include "tilespec.h"
#include "unit.h"
#include "unittype.h"

namespace {

// The edge of a map cell in pixels. The fixture's canvas is 15 by 10 such cells, or 450 by 300
// pixels.
constexpr int TILE = 30;
constexpr int MAP_W = 40;
constexpr int MAP_H = 30;
// Indices into unit_types. The highest is 6, which is why the fixture sets the number of types to
// 7.
enum { SETTLER = 2, CARAVAN = 3, NUKE = 4, PARATROOPER = 5, SHIP = 6 };
// An index into advances. The fixture sets two technologies, so 1 is the last valid one.
constexpr int FARMLAND_TECH = 1;

// The names of every action the toolkit dispatched, in order.
std::vector<std::string> dispatched;

// The toolkit calls this hook just before it runs an action, so a name is recorded even when the
// action itself then decides to do nothing.
void action_hook(Widget, XtPointer, String name, XEvent *, String *, Cardinal *)
{
  dispatched.push_back(name);
}

// The fixture builds a small world in the client's globals, gives the map canvas a known size and
// listens to every action. Tests that look at packets call connect() first and then read them with
// sent(). The others need no server.
class PlayerInput : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    ASSERT_TRUE(pre_game_reached());
    // The connect dialog is not used here. The main window has to be sensitive, because the
    // toolkit drops keys and buttons that go to an insensitive widget or to one below it.
    XtDestroyWidget(XtNameToWidget(toplevel, "connectdialog"));
    XtSetSensitive(toplevel, True);
    game_id_release_hook_set(control_unit_removed);
    world_reset(MAP_W, MAP_H);
    world_players_alive(2, 0);
    // Player i belongs to nation i, which lets the map tests name the two nations.
    for (int i = 0; i < 2; i++) {
      game.players[i].race = i;
    }
    // Every tile starts as seen. A test that wants an unknown tile marks it itself.
    for (int i = 0; i < MAP_W * MAP_H; i++) {
      map.tiles[i].known = TILE_KNOWN_SEEN;
    }
    game.num_unit_types = 7;
    unit_type_set(TEST_LAND_UNIT, "Warrior", 0);
    // The flags decide which orders a type may get: a settler can both work the land and found
    // cities.
    unit_type_set(SETTLER, "Settlers", (1u << F_SETTLERS) | (1u << F_CITIES));
    unit_type_set(CARAVAN, "Caravan", 1u << F_CARAVAN);
    unit_type_set(NUKE, "Nuclear", 1u << F_NUCLEAR);
    unit_type_set(PARATROOPER, "Paratroopers", 1u << F_PARATROOPERS);
    unit_type_set(SHIP, "Transport", 0);
    // These two come after unit_type_set(), which clears the whole record and makes every type a
    // land unit.
    unit_types[SHIP].move_type = SEA_MOVING;
    unit_types[SHIP].transport_cap = 4;
    terrain_rules.may_road = 1;
    terrain_rules.may_irrigate = 1;
    terrain_rules.may_mine = 1;
    safe_strcpy_array(tile_types[T_GRASSLAND].terrain_name, "Grassland");
    safe_strcpy_array(tile_types[T_FOREST].terrain_name, "Forest");
    tile_types[T_GRASSLAND].road_time = 2;
    // A city on a square next to the settler is then too near for another one, as the settler test
    // uses with (5, 5) and (6, 6).
    game.min_dist_bw_cities = 2;
    game.num_tech_types = 2;
    // The one technology with the farmland flag starts unknown, so land that is already irrigated
    // cannot be improved further until a test makes it known.
    advances[FARMLAND_TECH] = advance{};
    advances[FARMLAND_TECH].flags = 1 << TF_FARMLAND;
    game.own_player->invs[FARMLAND_TECH] = TECH_UNKNOWN;
    client_state_set(CLIENT_GAME_RUNNING_STATE);
    // The Form widget grants a child's wish for a new size only when the child is marked
    // resizable, so this has to come before the size is set.
    XtVaSetValues(map_canvas, XtNresizable, True, nullptr);
    XtVaSetValues(map_canvas, XtNwidth, 15 * TILE, XtNheight, 10 * TILE, nullptr);
    map_canvas_resize();
    // Tile (7, 5) is the middle of a view of 15 by 10 cells that starts at tile (0, 0).
    mapcanvas_center_on(7, 5);
    // The hook comes last, so that the start-up's own actions are not recorded. The list is global
    // and would otherwise still hold the names of the test before.
    hook = XtAppAddActionHook(app_context, action_hook, nullptr);
    dispatched.clear();
    x_events_run(50);
  }
  void TearDown() override
  {
    XtRemoveActionHook(hook);
    // Only a test that called connect() has a server to stop.
    if (server.listener >= 0) {
      fake_server_stop(server);
    }
    unit_focus_set_quiet(nullptr);
    pending_order_clear();
    // The table of advances is shared by the whole process, so the flag must not stay for the next
    // test.
    advances[FARMLAND_TECH] = advance{};
    game_id_release_hook_set(nullptr);
    MainWindowTest::TearDown();
  }

  // Starts from an empty record, so nothing from an earlier test remains. The values for attack,
  // defence and firepower are the "A:1 D:2 FP:1" that the popup tests expect, and 10 hit points
  // make a unit with 7 left one of 70%.
  static void unit_type_set(int type, const char *name, unsigned flags)
  {
    unit_types[type] = unit_type{};
    safe_strcpy_array(unit_types[type].name, name);
    unit_types[type].move_type = LAND_MOVING;
    unit_types[type].flags = flags;
    unit_types[type].attack = 1;
    unit_types[type].defense = 2;
    unit_types[type].firepower = 1;
    unit_types[type].hitpoints = 10;
  }

  // Starts the scripted server and connects the client. The join request is read and dropped here,
  // so that the first call of sent() begins with what the test itself caused.
  void connect()
  {
    server = fake_server_start();
    fake_server_connect_client(server);
    int type = 0;
    packet_record_free(PKT_JOIN_REQUEST, fake_server_next_packet(server, &type));
  }

  // An own unit with moves and full health, made the focus.
  unit *focus(int x, int y, int type = TEST_LAND_UNIT, int id = 201)
  {
    // Moves and health are set before the unit gets the focus, so that the menus worked out at
    // that moment see a unit ready for orders. A test that changes them later has to call
    // menus_refresh().
    unit *punit = world_add_unit(0, id, x, y, type);
    punit->moves_left = 3;
    punit->hp = 10;
    unit_focus_set(punit);
    return punit;
  }

  // What the client sent since, one line a packet ("type" and the fields
  // its type carries).
  std::vector<std::string> sent()
  {
    // Reads packets until none arrives within the wait, and so uses them up: the next call returns
    // only what was sent after this one. A sentry order of unit 201, for example, becomes "3 201 7
    // 0": packet type, unit, activity and target. An empty result means that the client sent
    // nothing in that time.
    std::vector<std::string> lines;
    int type = 0;
    while (void *packet = fake_server_next_packet(server, &type, 100)) {
      std::ostringstream line;
      line << type;
      if (type == PKT_UNIT_INFO) {
        auto *info = static_cast<unit_info_packet *>(packet);
        line << " " << info->id << " " << info->activity << " " << info->activity_target;
      } else if (type == PKT_MOVE_UNIT) {
        auto *move = static_cast<move_unit_packet *>(packet);
        line << " " << move->unit_id << " " << move->x << " " << move->y;
      } else if (type == PKT_CITY_NAME_SUGGEST_REQUEST) {
        line << " " << static_cast<generic_integer_packet *>(packet)->value;
      } else if (type == PKT_CITY_MAKE_SPECIALIST || type == PKT_CITY_MAKE_WORKER) {
        auto *request = static_cast<city_request_packet *>(packet);
        // Shows the city and then the square in the city's own coordinates, where (2, 2) is the
        // centre.
        line << " " << request->city_id << " " << request->worker_x << " " << request->worker_y;
      } else if (type != PKT_TURN_DONE) {
        auto *request = static_cast<unit_request_packet *>(packet);
        line << " " << request->unit_id << " " << request->city_id;
      }
      lines.push_back(line.str());
      packet_record_free(type, packet);
    }
    return lines;
  }

  // A key or a button as the X server would deliver it to the widget,
  // with the modifiers held and the pointer at (x, y).
  static void key(Widget w, KeySym keysym, unsigned state = 0, int x = 0, int y = 0)
  {
    XKeyEvent event = {};
    event.type = KeyPress;
    event.display = display;
    event.window = XtWindow(w);
    event.root = root_window;
    event.time = CurrentTime;
    event.same_screen = True;
    event.x = x;
    event.y = y;
    event.state = state;
    event.keycode = XKeysymToKeycode(display, keysym);
    // A keysym without a key on this keyboard gives keycode 0. The ASSERT leaves only this helper,
    // not the test that called it.
    ASSERT_NE(event.keycode, 0u) << XKeysymToString(keysym);
    XtDispatchEvent(reinterpret_cast<XEvent *>(&event));
    // The release goes out as well. The binding test expects exactly one action for both events,
    // so a binding that also fired on release would show up there.
    event.type = KeyRelease;
    XtDispatchEvent(reinterpret_cast<XEvent *>(&event));
  }
  // Sends only the press, always at (5, 5). Tests that need the release or a real position use the
  // pointer itself.
  static void button(Widget w, unsigned number, unsigned state = 0)
  {
    XButtonEvent event = {};
    event.type = ButtonPress;
    event.display = display;
    event.window = XtWindow(w);
    event.root = root_window;
    event.time = CurrentTime;
    event.same_screen = True;
    event.x = 5;
    event.y = 5;
    event.state = state;
    event.button = number;
    XtDispatchEvent(reinterpret_cast<XEvent *>(&event));
  }
  // The key over the map canvas, the pointer on the cell of the tile.
  static void map_key(KeySym keysym, unsigned state = 0, int tile_x = 0, int tile_y = 0)
  {
    // The three pixels put the position just inside the cell, clear of its edge. A tile outside
    // the view would give a position outside the canvas.
    key(map_canvas, keysym, state, map_to_canvas_x(tile_x) * TILE + 3,
        map_to_canvas_y(tile_y) * TILE + 3);
  }

  static Widget entry(int menu, int id)
  {
    // The entry with the id MENU_END closes each table. An id that the menu lacks gives a null
    // pointer.
    for (menu_entry *e = menus[menu]->entries; e->id != MENU_END; e++) {
      if (e->id == id) {
        return e->widget;
      }
    }
    return nullptr;
  }
  static std::string entry_label(int menu, int id)
  {
    const char *label = nullptr;
    XtVaGetValues(entry(menu, id), XtNlabel, &label, nullptr);
    std::string text = label ? label : "";
    // Without the padding and the accelerator.
    size_t end = text.find("  ");
    // Two spaces in a row mark the start of the padding. The single spaces inside a text such as
    // "Build Irrigation" stay.
    return end == std::string::npos ? text : text.substr(0, end);
  }
  static void entry_choose(int menu, int id)
  {
    // Runs the entry's callbacks directly, without opening the menu. The sensitivity of the entry
    // plays no part in this.
    XtCallCallbacks(entry(menu, id), XtNcallback, nullptr);
  }

  static void events_drain()
  {
    XSync(display, False);
    while (XtAppPending(app_context) & XtIMXEvent) {
      XtAppProcessEvent(app_context, XtIMXEvent);
    }
  }

  XtActionHookId hook = nullptr;
  fake_server server;
};

TEST_F(PlayerInput, EveryActionIsRegisteredOnce)
{
  const std::set<std::string> expected = {
      "btn-adjust-workers", "btn-select-citymap", "btn-select-mapcanvas",
      "btn-select-overviewcanvas", "btn-show-info-popup", "key-cancel-action",
      "key-center-on-unit", "key-chatline-send", "key-city-names-toggle",
      "key-city-productions-toggle", "key-city-workers", "key-dialog-city-close",
      "key-dialog-connect-connect", "key-dialog-diplo-gold", "key-dialog-input-ok",
      "key-dialog-races-ok", "key-dialog-spaceship-close", "key-end-turn",
      "key-focus-to-next-unit", "key-map-grid-toggle", "key-move-east", "key-move-north",
      "key-move-north-east", "key-move-north-west", "key-move-south", "key-move-south-east",
      "key-move-south-west", "key-move-west", "key-open-city-report", "key-open-demographics",
      "key-open-find-city", "key-open-goto-airlift", "key-open-messages",
      "key-open-military-report", "key-open-players", "key-open-rates", "key-open-revolution",
      "key-open-science-report", "key-open-spaceship", "key-open-top-five",
      "key-open-trade-report", "key-open-wonders", "key-open-worklists", "key-unit-airbase",
      "key-unit-auto-attack", "key-unit-auto-attack-or-settle", "key-unit-auto-explore",
      "key-unit-auto-settle", "key-unit-build-city", "key-unit-build-city-or-wonder",
      "key-unit-build-wonder", "key-unit-connect", "key-unit-disband", "key-unit-done",
      "key-unit-fallout", "key-unit-fortify", "key-unit-fortify-or-fortress",
      "key-unit-fortress", "key-unit-goto", "key-unit-homecity", "key-unit-irrigate",
      "key-unit-mine", "key-unit-nuke", "key-unit-paradrop", "key-unit-paradrop-or-pollution",
      "key-unit-pillage", "key-unit-pollution", "key-unit-road", "key-unit-road-or-traderoute",
      "key-unit-sentry", "key-unit-traderoute", "key-unit-transform", "key-unit-unload",
      "key-unit-wait", "key-unit-wakeup-others", "msg-close-city", "msg-close-city-report",
      "msg-close-help", "msg-close-messages", "msg-close-military-report", "msg-close-players",
      "msg-close-science-report", "msg-close-spaceship", "msg-close-trade-report",
      "msg-quit-marovan",
  };
  // A name written twice in the list above would vanish in the set; the count catches it.
  ASSERT_EQ(expected.size(), 85u);
  // A multiset keeps repeated names, so an action registered twice raises the count even though
  // the comparison of the sets below would not notice.
  std::multiset<std::string> registered;
  for (int i = 0; i < main_action_count(); i++) {
    registered.insert(main_action_name(i));
  }
  EXPECT_EQ(registered.size(), 85u);
  EXPECT_EQ(std::set<std::string>(registered.begin(), registered.end()), expected);
  // Registered with the toolkit: a call by name reaches the procedure.
  XtCallActionProc(map_canvas, "key-cancel-action", nullptr, nullptr, 0);
  // The hook also sees actions called by name, so the list holds this one call.
  EXPECT_EQ(dispatched, std::vector<std::string>{"key-cancel-action"});
}

// One row of the key table: the key, the modifiers held with it and the action that must be
// dispatched.
struct binding_case {
  KeySym keysym;  // 0: a button
  unsigned state;
  const char *action;
};

TEST_F(PlayerInput, EveryDefaultBindingOfTheCanvasesReachesItsAction)
{
  // Outside a game every order and window key does nothing: only the
  // dispatch is seen.
  client_state_set(CLIENT_WAITING_STATE);
  // Mod2 is the usual modifier of Num Lock. The digits of the keypad share their keys with the
  // arrows and count as digits only while it is on.
  const unsigned numlock = Mod2Mask;
  // The same letter may stand for two actions, with and without Shift: c centres on the unit and
  // Shift with c connects. The modifier is therefore part of each row.
  const std::vector<binding_case> keys = {
      {XK_f, ControlMask, "key-open-find-city"},
      {XK_g, ControlMask, "key-map-grid-toggle"},
      {XK_n, ControlMask, "key-city-names-toggle"},
      {XK_p, ControlMask, "key-city-productions-toggle"},
      {XK_c, ShiftMask, "key-unit-connect"},
      {XK_d, ShiftMask, "key-unit-disband"},
      {XK_l, ShiftMask, "key-open-worklists"},
      {XK_n, ShiftMask, "key-unit-nuke"},
      {XK_p, ShiftMask, "key-unit-pillage"},
      {XK_r, ShiftMask, "key-open-revolution"},
      {XK_t, ShiftMask, "key-open-rates"},
      {XK_w, ShiftMask, "key-unit-wakeup-others"},
      {XK_a, 0, "key-unit-auto-attack-or-settle"},
      {XK_b, 0, "key-unit-build-city-or-wonder"},
      {XK_c, 0, "key-center-on-unit"},
      {XK_e, 0, "key-unit-airbase"},
      {XK_f, 0, "key-unit-fortify-or-fortress"},
      {XK_g, 0, "key-unit-goto"},
      {XK_h, 0, "key-unit-homecity"},
      {XK_i, 0, "key-unit-irrigate"},
      {XK_l, 0, "key-open-goto-airlift"},
      {XK_m, 0, "key-unit-mine"},
      {XK_n, 0, "key-unit-fallout"},
      {XK_o, 0, "key-unit-transform"},
      {XK_p, 0, "key-unit-paradrop-or-pollution"},
      {XK_r, 0, "key-unit-road-or-traderoute"},
      {XK_s, 0, "key-unit-sentry"},
      {XK_t, 0, "key-city-workers"},
      {XK_u, 0, "key-unit-unload"},
      {XK_w, 0, "key-unit-wait"},
      {XK_x, 0, "key-unit-auto-explore"},
      {XK_F1, 0, "key-open-city-report"},
      {XK_F2, 0, "key-open-military-report"},
      {XK_F3, 0, "key-open-players"},
      {XK_F5, 0, "key-open-trade-report"},
      {XK_F6, 0, "key-open-science-report"},
      {XK_F7, 0, "key-open-wonders"},
      {XK_F8, 0, "key-open-top-five"},
      {XK_F10, 0, "key-open-messages"},
      {XK_F11, 0, "key-open-demographics"},
      {XK_F12, 0, "key-open-spaceship"},
      {XK_KP_8, numlock, "key-move-north"},
      {XK_Up, 0, "key-move-north"},
      {XK_8, 0, "key-move-north"},
      {XK_KP_9, numlock, "key-move-north-east"},
      {XK_Prior, 0, "key-move-north-east"},
      {XK_9, 0, "key-move-north-east"},
      {XK_KP_6, numlock, "key-move-east"},
      {XK_Right, 0, "key-move-east"},
      {XK_6, 0, "key-move-east"},
      {XK_KP_3, numlock, "key-move-south-east"},
      {XK_Next, 0, "key-move-south-east"},
      {XK_3, 0, "key-move-south-east"},
      {XK_KP_2, numlock, "key-move-south"},
      {XK_Down, 0, "key-move-south"},
      {XK_2, 0, "key-move-south"},
      {XK_KP_1, numlock, "key-move-south-west"},
      {XK_End, 0, "key-move-south-west"},
      {XK_1, 0, "key-move-south-west"},
      {XK_KP_4, numlock, "key-move-west"},
      {XK_Left, 0, "key-move-west"},
      {XK_4, 0, "key-move-west"},
      {XK_KP_7, numlock, "key-move-north-west"},
      {XK_Home, 0, "key-move-north-west"},
      {XK_7, 0, "key-move-north-west"},
      {XK_KP_5, numlock, "key-focus-to-next-unit"},
      {XK_Tab, 0, "key-focus-to-next-unit"},
      {XK_5, 0, "key-focus-to-next-unit"},
      {XK_space, 0, "key-unit-done"},
      {XK_Return, 0, "key-end-turn"},
      {XK_KP_Enter, 0, "key-end-turn"},
      {XK_Escape, 0, "key-cancel-action"},
  };
  // Both canvases must know every key, so an order works whichever of them holds the pointer.
  for (Widget canvas : {map_canvas, overview_canvas}) {
    SCOPED_TRACE(XtName(canvas));
    for (const binding_case &c : keys) {
      SCOPED_TRACE(std::string(XKeysymToString(c.keysym)) + " " + std::to_string(c.state));
      // Cleared for each key, so that the comparison also catches a second action or one left from
      // the key before.
      dispatched.clear();
      key(canvas, c.keysym, c.state);
      EXPECT_EQ(dispatched, std::vector<std::string>{c.action});
    }
  }
  // Buttons differ between the canvases: with Shift, the map canvas adjusts workers, while the
  // overview canvas takes the press like any other.
  struct button_case {
    Widget canvas;
    unsigned number;
    unsigned state;
    const char *action;
  };
  for (const button_case &c : std::vector<button_case>{
           {map_canvas, 1, 0, "btn-select-mapcanvas"},
           {map_canvas, 2, 0, "btn-select-mapcanvas"},
           {map_canvas, 3, ControlMask, "btn-select-mapcanvas"},
           {map_canvas, 1, ShiftMask, "btn-adjust-workers"},
           {map_canvas, 3, ShiftMask, "btn-adjust-workers"},
           {overview_canvas, 1, 0, "btn-select-overviewcanvas"},
           {overview_canvas, 3, ShiftMask, "btn-select-overviewcanvas"},
       }) {
    SCOPED_TRACE(std::string(XtName(c.canvas)) + " button " + std::to_string(c.number));
    dispatched.clear();
    button(c.canvas, c.number, c.state);
    EXPECT_EQ(dispatched, std::vector<std::string>{c.action});
  }
}

TEST_F(PlayerInput, BeforeAGameOnlyTheGameMenuServes)
{
  client_state_set(CLIENT_WAITING_STATE);
  for (int menu : {MENU_KINGDOM, MENU_VIEW, MENU_ORDERS, MENU_REPORTS}) {
    EXPECT_FALSE(XtIsSensitive(menus[menu]->button)) << menu;
  }
  EXPECT_TRUE(XtIsSensitive(menus[MENU_HELP]->button));
  // The loop relies on the order of the ids in the Game menu: those from the first server options
  // entry onwards serve before a game, those ahead of it do not.
  for (int id = MENU_GAME_OPTIONS; id <= MENU_GAME_QUIT; id++) {
    EXPECT_EQ(menu_entry_is_sensitive(MENU_GAME, id), id >= MENU_GAME_SERVER_OPTIONS1) << id;
  }
  // An entry of an insensitive menu counts as insensitive, and so do ids
  // that the menu lacks.
  EXPECT_EQ(menu_entry_is_sensitive(MENU_REPORTS, MENU_REPORT_CITY), 0);
  EXPECT_EQ(menu_entry_is_sensitive(MENU_GAME, MENU_REPORT_CITY), 0);
  EXPECT_EQ(menu_entry_is_sensitive(MENU_GAME, MENU_SEPARATOR_LINE), 0);

  // Labels line their accelerators up at the right.
  EXPECT_STREQ(menu_entry_label_text(MENU_GAME, 4, 0, nullptr), "Players             F3");
  // The third argument chooses between the wordings of an entry. Number 3 of the Orders menu is
  // "Build Mine", and its other wording takes the name of the terrain.
  EXPECT_STREQ(menu_entry_label_text(MENU_ORDERS, 3, 1, "Forest"),
               "Change to Forest           m");
}

// Every menu's entries in their order, each label its text padded to the
// menu's width with the accelerator at the right ("-" a separator line).
TEST_F(PlayerInput, EveryMenuShowsItsEntriesInOrder)
{
  // In each row the text stands before the bar and the accelerator after it. The outer list
  // follows the order of the menu numbers, because it is read with the menu's number as index.
  const std::vector<std::vector<std::string>> expected = {
      {"Local Options|", "Message Options|", "Save Settings|", "-", "Players|F3",
       "Messages|F10", "-", "Server Opt initial|", "Server Opt ongoing|", "-", "Export Log|",
       "Clear Log|", "-", "Disconnect|", "Quit|"},
      {"Tax Rates|T", "-", "Find City|ctl-f", "Worklists|L", "-", "Revolution|R"},
      {"Map Grid|ctl-g", "City Names|ctl-n", "City Productions|ctl-p", "-", "Center View|c"},
      {"Build City|b", "Build Road|r", "Build Irrigation|i", "Build Mine|m",
       "Transform Terrain|o", "Build Fortress|f", "Build Airbase|e", "Clean Pollution|p",
       "Clean Nuclear Fallout|n", "-", "Fortify|f", "Sentry|s", "Pillage|P", "-",
       "Make Homecity|h", "Unload|u", "Wake up others|W", "-", "Auto Settler|a",
       "Auto Attack|a", "Auto Explore|x", "Connect|C", "Go to|g", "Go/Airlift to City|l", "-",
       "Disband Unit|D", "Help Build Wonder|b", "Make Trade Route|r", "Explode Nuclear|N", "-",
       "Wait|w", "Done|spc"},
      {"City Report|F1", "Military Report|F2", "Trade Report|F5", "Science Report|F6", "-",
       "Wonders of the World|F7", "Top Five Cities|F8", "Demographics|F11", "Spaceship|F12"},
      {"Languages|", "Connecting|", "Controls|", "Chatline|", "Playing|", "-", "Improvements|",
       "Units|", "Combat|", "ZOC|", "Technology|", "Terrain|", "Wonders|", "Government|",
       "Happiness|", "Space Race|", "-", "Copying|", "About|"},
  };
  ASSERT_EQ(expected.size(), static_cast<size_t>(MENU_COUNT));
  for (int menu = 0; menu < MENU_COUNT; menu++) {
    SCOPED_TRACE(XtName(menus[menu]->button));
    WidgetList children = nullptr;
    Cardinal count = 0;
    // Reads the widgets that were really made, not the table behind them, and so checks that both
    // the number and the order are right.
    XtVaGetValues(menus[menu]->shell, XtNchildren, &children, XtNnumChildren, &count, nullptr);
    ASSERT_EQ(count, expected[menu].size());
    size_t width = 0;
    for (Cardinal i = 0; i < count; i++) {
      const std::string &row = expected[menu][i];
      if (row == "-") {
        EXPECT_STREQ(XtName(children[i]), "separatorline") << i;
        continue;
      }
      size_t bar = row.find('|');
      std::string text = row.substr(0, bar);
      std::string accelerator = row.substr(bar + 1);
      const char *raw = nullptr;
      XtVaGetValues(children[i], XtNlabel, &raw, nullptr);
      std::string label = raw ? raw : "";
      // Must hold before the subtraction below. The sizes are unsigned, so a label that is too
      // short would give a huge length instead of a negative one.
      ASSERT_GE(label.size(), text.size() + accelerator.size()) << row;
      // What lies between text and accelerator. For "Find City|ctl-f" the first 9 and the last 5
      // characters are taken off, and the rest must be spaces only.
      std::string padding =
          label.substr(text.size(), label.size() - text.size() - accelerator.size());
      EXPECT_EQ(label.substr(0, text.size()), text) << label;
      EXPECT_EQ(label.substr(label.size() - accelerator.size()), accelerator) << label;
      EXPECT_EQ(padding.find_first_not_of(' '), std::string::npos) << label;
      // A width of 0 means that no label has been seen yet in this menu. From then on each label
      // must be as long as the one before, including those without an accelerator.
      EXPECT_TRUE(width == 0 || label.size() == width) << label;
      width = label.size();
    }
  }
}

TEST_F(PlayerInput, OrdersFollowTheFocusUnit)
{
  // Without a focus unit the Orders menu is closed.
  menus_refresh();
  EXPECT_FALSE(XtIsSensitive(menus[MENU_ORDERS]->button));
  EXPECT_TRUE(XtIsSensitive(menus[MENU_REPORTS]->button));
  EXPECT_EQ(menu_entry_is_sensitive(MENU_GAME, MENU_GAME_OPTIONS), 1);
  EXPECT_EQ(menu_entry_is_sensitive(MENU_REPORTS, MENU_REPORT_SPACESHIP), 0);

  // The settler's tile is already irrigated and has water next to it at (4, 5). The next step
  // there is farmland, and its technology is still unknown.
  tile_add_specials(5, 5, S_IRRIGATION);
  map_tile_at(4, 5)->terrain = T_OCEAN;
  // A result equal to the terrain itself means that irrigation improves the tile and does not turn
  // it into another terrain.
  tile_types[T_GRASSLAND].irrigation_result = T_GRASSLAND;
  // Giving the focus refreshes the menus as well, so the checks below need no call of their own.
  unit *settler = focus(5, 5, SETTLER);
  EXPECT_TRUE(XtIsSensitive(menus[MENU_ORDERS]->button));
  EXPECT_EQ(entry_label(MENU_ORDERS, MENU_ORDER_IRRIGATE), "Build Irrigation");
  EXPECT_EQ(menu_entry_is_sensitive(MENU_ORDERS, MENU_ORDER_IRRIGATE), 0);
  EXPECT_EQ(menu_entry_is_sensitive(MENU_ORDERS, MENU_ORDER_BUILD_CITY), 1);
  EXPECT_EQ(menu_entry_is_sensitive(MENU_ORDERS, MENU_ORDER_AUTO_SETTLER), 1);
  EXPECT_EQ(menu_entry_is_sensitive(MENU_ORDERS, MENU_ORDER_AUTO_ATTACK), 0);
  EXPECT_EQ(menu_entry_is_sensitive(MENU_ORDERS, MENU_ORDER_FORTIFY), 0);
  EXPECT_EQ(menu_entry_is_sensitive(MENU_ORDERS, MENU_ORDER_GOTO_CITY), 0);
  EXPECT_EQ(menu_entry_is_sensitive(MENU_ORDERS, MENU_ORDER_NUKE), 0);
  // The four that need nothing but a focus unit.
  for (int id : {MENU_ORDER_GOTO, MENU_ORDER_DISBAND, MENU_ORDER_WAIT, MENU_ORDER_DONE}) {
    EXPECT_EQ(menu_entry_is_sensitive(MENU_ORDERS, id), 1) << id;
  }

  // The same tile and the same unit now allow the order. Only the known technology has changed,
  // and the label follows it.
  game.own_player->invs[FARMLAND_TECH] = TECH_KNOWN;
  menus_refresh();
  EXPECT_EQ(entry_label(MENU_ORDERS, MENU_ORDER_IRRIGATE), "Build Farmland");
  EXPECT_EQ(menu_entry_is_sensitive(MENU_ORDERS, MENU_ORDER_IRRIGATE), 1);

  // Mining turns grassland into forest here.
  tile_types[T_GRASSLAND].mining_result = T_FOREST;
  // A change in the world does not reach the labels by itself: the old text stays until
  // menus_refresh().
  EXPECT_EQ(entry_label(MENU_ORDERS, MENU_ORDER_MINE), "Build Mine");
  menus_refresh();
  EXPECT_EQ(entry_label(MENU_ORDERS, MENU_ORDER_MINE), "Change to Forest");
  EXPECT_EQ(entry_label(MENU_ORDERS, MENU_ORDER_ROAD), "Build Road");
  // With a road on the tile the same entry offers the next step, a railroad.
  tile_add_specials(5, 5, S_ROAD);
  menus_refresh();
  EXPECT_EQ(entry_label(MENU_ORDERS, MENU_ORDER_ROAD), "Build Railroad");

  // A city anywhere opens the goto dialog's entry.
  world_add_city(1, 301, 20, 20);
  menus_refresh();
  EXPECT_EQ(menu_entry_is_sensitive(MENU_ORDERS, MENU_ORDER_GOTO_CITY), 1);

  unit *para = world_add_unit(0, 202, 8, 8, PARATROOPER);
  para->moves_left = 3;
  unit_focus_set(para);
  // One entry serves two orders: a paratrooper sees "Paradrop" where other units see "Clean
  // Pollution". Its key is p in both cases.
  EXPECT_EQ(entry_label(MENU_ORDERS, MENU_ORDER_POLLUTION), "Paradrop");
  EXPECT_EQ(entry_label(MENU_ORDERS, MENU_ORDER_BUILD_CITY), "Build City");
  EXPECT_EQ(menu_entry_is_sensitive(MENU_ORDERS, MENU_ORDER_FORTIFY), 1);
  unit_focus_set(settler);
  EXPECT_EQ(entry_label(MENU_ORDERS, MENU_ORDER_POLLUTION), "Clean Pollution");
}

TEST_F(PlayerInput, GameMenuEntriesSaveTheSettingsAndReachTheOutputWindow)
{
  // MAROVAN_OPT names the file that the settings go to. One file is written by a direct call and
  // one through the menu entry, and the two must be equal to the byte.
  std::string folder = temp_dir_make();
  std::string saved = folder + "/options";
  std::string reference = folder + "/reference";
  setenv("MAROVAN_OPT", reference.c_str(), 1);
  options_save();
  setenv("MAROVAN_OPT", saved.c_str(), 1);
  entry_choose(MENU_GAME, MENU_GAME_SAVE_SETTINGS);
  EXPECT_EQ(file_read_all(saved), file_read_all(reference));
  EXPECT_EQ(file_read_all(saved).find("# settings file for marovan client version "), 0u);
  EXPECT_NE(file_read_all(saved).find("\ndraw_map_grid = "), std::string::npos);
  EXPECT_NE(text_of(output_window_text).find("Saved settings."), std::string::npos);

  char cwd[4096];
  // The log is exported under a relative name, so the test works in its own folder for a moment
  // and then goes back. The old folder has to be known before it is left.
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  output_window_append("A line to keep.");
  entry_choose(MENU_GAME, MENU_GAME_OUTPUT_LOG);
  std::string exported = file_read_all(folder + "/" OUTPUT_EXPORT_FILE);
  EXPECT_NE(exported.find("A line to keep."), std::string::npos);
  EXPECT_EQ(chdir(cwd), 0);
  // Clearing comes after the export, since it takes away the line that the export has to contain.
  entry_choose(MENU_GAME, MENU_GAME_CLEAR_OUTPUT);
  EXPECT_EQ(text_of(output_window_text).find("A line to keep."), std::string::npos);
}

TEST_F(PlayerInput, KeysOverTheMapGiveTheFocusUnitItsOrders)
{
  connect();
  // Without a focus unit the order keys send nothing.
  world_add_unit(0, 210, 3, 3, SETTLER)->moves_left = 3;
  for (KeySym k : {XK_b, XK_r, XK_f, XK_p, XK_a, XK_s}) {
    map_key(k);
  }
  EXPECT_EQ(sent(), std::vector<std::string>{});

  unit *soldier = focus(5, 5);
  map_key(XK_s);
  // Packet type 3 carries the unit's id, the new activity, which is 7 for sentry, and the target
  // 0.
  EXPECT_EQ(sent(), std::vector<std::string>{"3 201 7 0"});
  map_key(XK_Up);
  map_key(XK_KP_1, Mod2Mask);
  // Both moves start from (5, 5): north gives (5, 4) and south-west (4, 6). The client only asks
  // for a move, and its own copy of the unit stays where it is until the server answers.
  EXPECT_EQ(sent(), (std::vector<std::string>{"4 201 5 4", "4 201 4 6"}));

  // The map's edges: no row above the top, x wraps.
  soldier->x = 0;
  soldier->y = 0;
  map_key(XK_8);
  map_key(XK_4);
  // Only the second key sends a move: north of row 0 there is nothing, while west of column 0 lies
  // column 39 on a map 40 wide.
  EXPECT_EQ(sent(), std::vector<std::string>{"4 201 39 0"});

  // The turn ends until the server says it has.
  map_key(XK_Return);
  map_key(XK_Return);
  // The second press sends again, because the client does not take the turn as ended on its own
  // word. That changes with the player's turn_done flag, set here in place of the server.
  EXPECT_EQ(sent(), (std::vector<std::string>{"5", "5"}));
  EXPECT_FALSE(XtIsSensitive(turn_done_button));
  game.own_player->turn_done = 1;
  map_key(XK_KP_Enter);
  EXPECT_EQ(sent(), std::vector<std::string>{});
  game.own_player->turn_done = 0;
}

TEST_F(PlayerInput, SettlerKeysFoundRoadAndPillage)
{
  connect();
  unit *settler = focus(5, 5, SETTLER);
  map_key(XK_b);
  // Founding a city starts with a request for a name, which carries only the unit's id. The order
  // to build does not go out yet.
  EXPECT_EQ(sent(), std::vector<std::string>{"72 201"});
  map_key(XK_r);
  // The same packet as for sentry, now with activity 2, the road.
  EXPECT_EQ(sent(), std::vector<std::string>{"3 201 2 0"});
  // On a road without railroads known neither order is allowed.
  tile_add_specials(5, 5, S_ROAD);
  menus_refresh();
  map_key(XK_r);
  EXPECT_EQ(sent(), std::vector<std::string>{});

  // Too near a city it can neither found nor join: b is ignored.
  world_add_city(1, 301, 6, 6);
  menus_refresh();
  map_key(XK_b);
  EXPECT_EQ(sent(), std::vector<std::string>{});

  // Pillage: the preferred target at once, the choice only with more.
  game.pillage_select = 1;
  tile_add_specials(5, 5, S_RAILROAD);
  unit_focus_set(settler);
  map_key(XK_p, ShiftMask);
  // Road and railroad on one tile count as a single target, and the railroad goes first. The mine
  // added below is a second one.
  EXPECT_EQ(sent(), std::vector<std::string>{"3 201 9 " + std::to_string(S_RAILROAD)});
  tile_add_specials(5, 5, S_MINE);
  menus_refresh();
  map_key(XK_p, ShiftMask);
  // The choice dialog is asked for: no order goes yet.
  EXPECT_EQ(sent(), std::vector<std::string>{});
}

TEST_F(PlayerInput, NukesDetonateWithoutMovesAndUnloadMovesTheFocusFirst)
{
  connect();
  unit *soldier = focus(5, 5);
  // The nuke takes the focus from the soldier, which stays in the world and can get it back later.
  unit *nuke = focus(7, 7, NUKE, 202);
  nuke->moves_left = 0;
  // The moves were taken away after the unit got the focus, so the menus have to be worked out
  // again.
  menus_refresh();
  map_key(XK_n, ShiftMask);
  EXPECT_EQ(sent(), std::vector<std::string>{"66 202 0"});

  // A ship needs water below it, and the rest of the world is land.
  map_tile_at(9, 9)->terrain = T_OCEAN;
  unit *ship = focus(9, 9, SHIP, 203);
  map_key(XK_u);
  EXPECT_EQ(sent(), std::vector<std::string>{"53 203 0"});
  EXPECT_EQ(ship->focus_state, FOCUS_WAIT);
  // The ship steps back to wait, and of the other two the nuke has no moves left, so the focus
  // goes to the soldier.
  EXPECT_EQ(unit_focus_get(), soldier);
}

// The map input: nations to name, an own city with its work area and the
// real pointer.
class MapInput : public PlayerInput {
protected:
  // The base fixture comes first, since it resets the world in which the city is then placed.
  void SetUp() override
  {
    PlayerInput::SetUp();
    nations_allocate(2);
    safe_strcpy_array(nations[0].name, "Arvessian");
    safe_strcpy_array(nations[1].name, "Brennish");
    game.nations_loaded = 2;
    // The view moves so that the city lies in the middle and all tiles used by the tests are on
    // the canvas.
    mapcanvas_center_on(10, 5);
    home = world_add_city(0, 301, 10, 5, "Lorn");
    // The centre and one square worked, one unavailable, the rest free.
    city_square_set_state(home, 2, 2, C_TILE_WORKER);
    city_square_set_state(home, 3, 2, C_TILE_WORKER);
    city_square_set_state(home, 1, 2, C_TILE_UNAVAILABLE);
    // The squares were changed in the model only, so the map is drawn again before a test looks at
    // it.
    visible_map_redraw();
  }
  void TearDown() override
  {
    // The nations are this fixture's own addition and go before the base fixture takes down the
    // rest.
    nations_release(2);
    game.nations_loaded = 0;
    PlayerInput::TearDown();
  }

  // The pointer over the middle of the tile's cell.
  static int cell_x(int x) { return map_to_canvas_x(x) * TILE + TILE / 2; }
  static int cell_y(int y) { return map_to_canvas_y(y) * TILE + TILE / 2; }

  // A null pointer means that no popup exists, which the waiting loops below use as their sign.
  static Widget popup() { return XtNameToWidget(map_canvas, "popupinfo"); }
  static std::vector<std::string> popup_lines()
  {
    std::vector<std::string> lines;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(popup(), XtNchildren, &children, XtNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; i++) {
      // The lines are read from the names of the child widgets, which carry the text of the popup.
      lines.push_back(XtName(children[i]));
    }
    return lines;
  }

  // The button held down over the tile (with the modifier key held as
  // well), the popup's lines read, the button let go; {} when no popup
  // showed.
  std::vector<std::string> held_popup(int x, int y, int number, const std::string &modifier = "",
                                      const std::string &screenshot = "")
  {
    // Drawing that is still under way is finished first, so that the pointer meets a settled
    // window.
    XSync(display, False);
    x_events_run(50);
    Position root_x = 0, root_y = 0;
    // The pointer is moved in coordinates of the whole screen, so the position on the canvas has
    // to be converted.
    XtTranslateCoords(map_canvas, static_cast<Position>(cell_x(x)),
                      static_cast<Position>(cell_y(y)), &root_x, &root_y);
    std::vector<std::string> down = {"mousemove", std::to_string(root_x), std::to_string(root_y)};
    if (!modifier.empty()) {
      // The modifier goes down before the button and comes up after it, because the press carries
      // the modifiers held at that moment.
      down.insert(down.end(), {"keydown", modifier});
    }
    down.insert(down.end(), {"mousedown", std::to_string(number)});
    xdotool_run(down);
    // The popup has to exist and also have its window before its attributes can be asked for. For
    // a tile without a popup the wait runs out, and the list stays empty.
    bool shown = x_events_run_until([] { return popup() && XtIsRealized(popup()); }, 1000);
    std::vector<std::string> lines;
    if (shown) {
      lines = popup_lines();
      XWindowAttributes attributes;
      XGetWindowAttributes(display, XtWindow(popup()), &attributes);
      // The window manager must leave the popup alone: it may get neither a frame nor a place
      // chosen for it.
      EXPECT_TRUE(attributes.override_redirect);
      EXPECT_EQ(attributes.map_state, IsViewable);
      if (!screenshot.empty()) {
        x_events_run(200);
        EXPECT_GT(window_screenshot(test_display(), root_window, test_output_file(screenshot), 4),
                  3);
      }
    }
    std::vector<std::string> up = {"mouseup", std::to_string(number)};
    if (!modifier.empty()) {
      up.insert(up.end(), {"keyup", modifier});
    }
    xdotool_run(up);
    // Letting the button go has to remove the popup, and the next call relies on that as well.
    EXPECT_TRUE(x_events_run_until([] { return popup() == nullptr; }, 2000));
    return lines;
  }

  city *home = nullptr;
};

TEST_F(MapInput, TheTilePopupShowsTheTileWhileTheButtonIsDown)
{
  tile_add_specials(5, 5, S_HUT | S_ROAD);
  unit *foreign = world_add_unit(1, 401, 5, 5);
  foreign->hp = 7;
  // An unknown tile must give no popup at all, which the last check expects.
  map_tile_at(3, 3)->known = TILE_UNKNOWN;
  // The home city adds its name to the line of the unit: "Arvessian/Lorn" instead of the nation
  // alone.
  unit *veteran = world_add_unit(0, 402, 8, 5, TEST_LAND_UNIT, home->id);
  veteran->hp = 9;
  veteran->veteran = 1;
  // The unit is on its way to (12, 7). This adds no line to the popup.
  veteran->activity = ACTIVITY_GOTO;
  veteran->goto_x = 12;
  veteran->goto_y = 7;
  // The second unit on the tile is not described, only counted as "(1 more)".
  world_add_unit(0, 403, 8, 5)->hp = 10;
  visible_map_redraw();

  const std::string terrain = std::string("Terrain: ") + tile_info_text(5, 5);
  // The unit of another player shows its health as a percentage, 7 of 10 as 70%. The own unit in
  // the next check shows the exact 9/10 and a V for veteran.
  EXPECT_EQ(held_popup(5, 5, 2, "", "tile-popup.png"),
            (std::vector<std::string>{terrain, "Minor Tribe Village", "Infrastructure: Road",
                                      "Unit: Warrior(Brennish)", "A:1 D:2 FP:1 HP:70%"}));
  // Control with button 1 is the popup too, not the unit-control click.
  EXPECT_EQ(held_popup(8, 5, 1, "ctrl"),
            (std::vector<std::string>{std::string("Terrain: ") + tile_info_text(8, 5),
                                      "Unit: Warrior(Arvessian/Lorn)",
                                      "A:1 D:2 FP:1 HP:9/10 V  (1 more)"}));
  EXPECT_EQ(held_popup(10, 5, 2),
            (std::vector<std::string>{std::string("Terrain: ") + tile_info_text(10, 5),
                                      "City: Lorn(Arvessian) "}));
  EXPECT_EQ(held_popup(3, 3, 2), std::vector<std::string>{});
}

TEST_F(MapInput, HealthOfForeignUnitsRoundsUpToTens)
{
  struct health_case {
    int hp;
    int hitpoints;
    const char *line;
  };
  unit *foreign = world_add_unit(1, 401, 5, 5);
  // In the second row 1 of 20 is 5%, which rounds up to 10%, so a unit that is still alive does
  // not look dead. Only 0 hit points give 00%.
  for (const health_case &c : std::vector<health_case>{{7, 10, "A:1 D:2 FP:1 HP:70%"},
                                                       {1, 20, "A:1 D:2 FP:1 HP:10%"},
                                                       {0, 10, "A:1 D:2 FP:1 HP:00%"}}) {
    foreign->hp = c.hp;
    unit_types[TEST_LAND_UNIT].hitpoints = c.hitpoints;
    // Opens the popup directly, with the position on the canvas and the tile, since no button
    // needs to be held for this.
    tile_info_popup_open(cell_x(5), cell_y(5), 5, 5);
    std::vector<std::string> lines = popup_lines();
    EXPECT_EQ(lines.back(), c.line);
    XtPopdown(popup());
    // The toolkit removes the widget while events run. The next round must not find the old popup
    // under the same name.
    x_events_run(20);
  }
}

TEST_F(MapInput, ShiftClickTogglesAWorkerOfTheCityChosenLast)
{
  connect();
  struct toggle_case {
    int x;
    int y;
    std::vector<std::string> sent;
  };
  // A second own city that shares (12, 5) with the first.
  city *second = world_add_city(0, 302, 14, 5, "Sarn");
  city_square_set_state(second, 2, 2, C_TILE_WORKER);
  // The order of the rows matters, because a shared tile goes to the city chosen last. Type 20
  // asks for a specialist and 21 for a worker, followed by city and square. The server sends no
  // answer, so (12, 5) is still free when it comes up again.
  for (const toggle_case &c : std::vector<toggle_case>{
           {11, 5, {"20 301 3 2"}},  // worked: a specialist
           {10, 4, {"21 301 2 1"}},  // free: a worker
           {12, 5, {"21 301 4 2"}},  // shared, the first city chosen last
           {16, 5, {"21 302 4 2"}},  // only the second
           {12, 5, {"21 302 0 2"}},  // shared, now the second
           {10, 5, {}},              // the centre
           {9, 5, {}},               // unavailable
           {5, 8, {}},               // no own city near
       }) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    pointer_click(map_canvas, cell_x(c.x), cell_y(c.y), 1, "shift");
    x_events_run(50);
    EXPECT_EQ(sent(), c.sent);
  }
  // The city of the last toggle that found one: its next information
  // redraws the overlay.
  EXPECT_EQ(city_workers_overlay_city, home);
}

TEST_F(MapInput, TheOverlayKeyShowsThreeColoursForThreePresses)
{
  // The free square north of the centre, as the window shows it.
  auto overlay_colours = [] {
    XSync(display, False);
    std::set<unsigned long> found;
    int col = map_to_canvas_x(10), row = map_to_canvas_y(4);
    for (int dy = 0; dy < TILE; dy++) {
      for (int dx = 0; dx < TILE; dx++) {
        unsigned long pixel = drawable_pixel(XtWindow(map_canvas), col * TILE + dx, row * TILE + dy);
        for (int colour : {COLOR_STD_WHITE, COLOR_STD_RED, COLOR_STD_YELLOW}) {
          if (pixel == standard_pixels[colour]) {
            found.insert(colour);
          }
        }
      }
    }
    return found;
  };
  // Worked squares show their output, which asks the government.
  city_square_set_state(home, 2, 2, C_TILE_EMPTY);
  city_square_set_state(home, 3, 2, C_TILE_EMPTY);
  // The bare map shows none of the three colours in this cell, so whatever is found later comes
  // from the overlay.
  EXPECT_TRUE(overlay_colours().empty());
  std::set<int> shown;
  for (int press = 0; press < 3; press++) {
    // Drawing the map again wipes the overlay of the press before, so each round can expect
    // exactly one colour.
    visible_map_redraw();
    // The pointer lies on the city's own tile, which tells the key whose squares to show.
    map_key(XK_t, 0, 10, 5);
    std::set<unsigned long> colours = overlay_colours();
    ASSERT_EQ(colours.size(), 1u) << press;
    shown.insert(static_cast<int>(*colours.begin()));
  }
  // A set keeps equal colours once, so three entries mean that no press repeated a colour.
  EXPECT_EQ(shown.size(), 3u);
  // Away from every own city the key shows nothing.
  visible_map_redraw();
  map_key(XK_t, 0, 4, 8);
  EXPECT_TRUE(overlay_colours().empty());
}

}  // namespace
