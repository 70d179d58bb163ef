// The city dialog in the X start-up of this process with the shipped tile
// set, over a world built in the client's model and city packets fed to
// the client core: what each part shows, what each click and command sends
// to a scripted server (byte for byte), and what a refresh leaves alone.
#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/List.h>
#include <X11/Xaw/Toggle.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "capability.h"
#include "city.h"
#include "city_dialog_rules.h"
#include "city_world.h"
#include "citydlg.h"
#include "citydlg_record.h"
#include "client_feed.h"
#include "climisc.h"
#include "colors.h"
#include "clinet.h"
#include "control.h"
#include "fake_server.h"
#include "game.h"
#include "government.h"
#include "graphics.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "gui_test_support.h"
#include "map.h"
#include "mapview.h"
#include "options.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "packets_world.h"
#include "pixcomm.h"
#include "real_game.h"
#include "player.h"
#include "qelclient.h"
#include "shared.h"
#include "support.h"
#include "tech.h"
#include "test_world.h"
#include "tilespec.h"
#include "unit.h"
#include "unittype.h"
#include "worklist.h"
#include "world_packets.h"
#include "widget_probe.h"

namespace {

// Plays both ends of the client's connection around one open city dialog. Packets go in through
// the client core, which updates the model and the dialog's record. The tests then read widgets
// and record fields, and clicks come back out as bytes on a scripted server's stream. That stream
// is shared by a whole test, so requests must be expected in the order they were caused; an unread
// one would be met by the next expectation. Gold, unit types, the concise option and the
// production of the city are changed directly in the globals, mostly before the click that depends
// on them.
constexpr int MAP_W = 40;
constexpr int MAP_H = 30;
constexpr int CITY_ID = 101;
// Used at 20,20 as a trade partner or a foreign city. The five by five city maps around 10,10 and
// 20,20 cover 8 to 12 and 18 to 22, so the two cities share no square.
constexpr int CITY_X = 10;
constexpr int CITY_Y = 10;
constexpr int OTHER_CITY_ID = 102;

// Lives outside the fixture, so the address that SetUp hands to the rules stays valid through
// every test. TearDown still clears the global table pointer and its count.
government test_government;

// The tests' city: one content citizen, building a temple it never
// changed.
city_info_packet city_packet(int id = CITY_ID, int owner = 0, int x = CITY_X, int y = CITY_Y,
                             const char *name = "Tarn")
{
  // A case that switches the product has to set changed_from_id along with currently_building, as
  // the coinage rows do. Otherwise the packet describes a city that changed its production midway.
  city_info_packet c = city_packet_make(id, owner, x, y, name);
  c.ppl_content = 1;
  c.currently_building = B_TEMPLE;
  c.changed_from_id = B_TEMPLE;
  c.turn_changed_target = -4000;
  c.turn_last_built = -4000;
  return c;
}

// The removal takes the same way in as a server's packet, so open dialogs react to it without a
// city packet following. The lambda refers to the parameter, which is good only while this call
// runs.
void send_unit_removal(int id)
{
  client_receives([&](connection *pc) { write_packet_generic_integer(pc, PKT_REMOVE_UNIT, &id); });
}

// A city request as it goes over the wire, built by hand.
struct request_fields {
  // The defaults describe a request that names the city and nothing else. A test sets just the
  // fields its request carries, and the others are then checked to go out as zero.
  int type = 0;
  int city_id = CITY_ID;
  int build_id = 0;
  int is_unit = 0;
  int worker_x = 0;
  int worker_y = 0;
  int from = 0;
  int to = 0;
  std::vector<int> worklist;  // empty: the zero worklist of a plain request
  std::string name;
};

// Lays out type, city id, six single bytes, the worklist part and the name, with the length put in
// front at the end. With sixteen worklist entries and no name the body is 1 + 2 + 6 + 1 + 1 + 32 +
// 1 = 44 bytes, so the whole request is 46; each letter of a name adds one.
std::vector<unsigned char> request_bytes(const request_fields &r)
{
  std::vector<unsigned char> body = {static_cast<unsigned char>(r.type)};
  auto u8 = [&body](int v) { body.push_back(static_cast<unsigned char>(v)); };
  // High byte first: city 101 goes out as 0, 101 and a unit id of 301 would be 1, 45.
  auto u16 = [&body](int v) {
    body.push_back(static_cast<unsigned char>(v >> 8));
    body.push_back(static_cast<unsigned char>(v & 0xff));
  };
  // The closing zero is part of the wire format, so an empty text still takes one byte.
  auto text = [&body](const std::string &t) {
    body.insert(body.end(), t.begin(), t.end());
    body.push_back(0);
  };
  u16(r.city_id);
  // The order of this list is the order on the wire. The comparison is byte for byte, so swapping
  // two fields here breaks each test that sets one of them.
  for (int v : {r.build_id, r.is_unit, r.worker_x, r.worker_y, r.from, r.to}) {
    u8(v);
  }
  // The worklist part has the same length with or without a list; only this byte and the entries
  // differ.
  u8(r.worklist.empty() ? 0 : 1);
  text("");
  for (int i = 0; i < MAX_LEN_WORKLIST; i++) {
    // A list that is not empty must hold at least MAX_LEN_WORKLIST entries, since the loop reads
    // that many. worklist_entries pads a shorter one to fit.
    u16(r.worklist.empty() ? 0 : r.worklist[i]);
  }
  text(r.name);
  // The length counts its own two bytes, and it has to be taken before they are inserted.
  size_t size = body.size() + 2;
  body.insert(body.begin(), {static_cast<unsigned char>(size >> 8),
                             static_cast<unsigned char>(size & 0xff)});
  return body;
}

// Worklist entries padded with the end mark to the wire's sixteen.
std::vector<int> worklist_entries(std::vector<int> ids)
{
  // An empty list turns into sixteen end marks and not into an empty vector, which request_bytes
  // would take for a request without a worklist. Entries past the sixteenth would be cut off.
  ids.resize(MAX_LEN_WORKLIST, WORKLIST_END);
  return ids;
}

// Asks the X server and not the widget, because viewable means that the window and all its
// ancestors are mapped. The widget must be realized to have a window, and callers run events_drain
// first so that pending mapping has been done.
bool is_viewable(Widget w)
{
  XWindowAttributes attributes = {};
  XGetWindowAttributes(display, XtWindow(w), &attributes);
  return attributes.map_state == IsViewable;
}

// Each test starts with a running game on an empty stream: two living players with 100 gold each,
// a map known throughout and no city yet. The helpers look the city and its dialog up afresh,
// while a record pointer kept by a test is good only until that dialog closes.
class CityDialog : public MainWindowTest {
protected:
  void SetUp() override
  {
    // The base class's SetUp uses the name, so it has to be in place before that call.
    tileset_name = "";
    MainWindowTest::SetUp();
    main_window_game_ready();
    // The world comes after the main window is ready for a game, and the running state is set only
    // when players, rules and tiles are filled in, so nothing is shown from a half-built model.
    world_reset(MAP_W, MAP_H);
    world_players_alive(2, 0);
    city_dialog_rules_set(&test_government);
    for (int i = 0; i < 2; i++) {
      game.players[i].government = 0;
      game.players[i].economic.gold = 100;
      tech_state_set(&game.players[i], A_NONE, TECH_KNOWN);
    }
    for (int y = 0; y < MAP_H; y++) {
      for (int x = 0; x < MAP_W; x++) {
        map_tile_at(x, y)->known = TILE_KNOWN_SEEN;
      }
    }
    client_state_set(CLIENT_GAME_RUNNING_STATE);
    // The tests overwrite this global option; TearDown puts the kept value back for whatever runs
    // next in the process.
    saved_concise = concise_city_production;
    server = fake_server_start();
    fake_server_connect_client(server);
    int type = 0;
    // Connecting sends a join request. It is read off here, as its bytes would otherwise be the
    // first thing that a test's expect_request sees.
    packet_record_free(PKT_JOIN_REQUEST, fake_server_next_packet(server, &type));
  }
  void TearDown() override
  {
    // The dialogs go first, while their cities, the widgets above them and the connection still
    // exist. The base class takes the main window down last.
    city_dialogs_close_all();
    concise_city_production = saved_concise;
    fake_server_stop(server);
    unit_focus_set_quiet(nullptr);
    game_id_release_hook_set(nullptr);
    // SetUp pointed the rules at this file's own government; with the pointer and the count
    // cleared, a later fixture starts without it.
    governments = nullptr;
    game.government_count = 0;
    MainWindowTest::TearDown();
  }

  // Searched by id at each call and not cached, since a packet can remove the city; the result is
  // then null.
  static city *the_city() { return city_lookup_id(CITY_ID); }
  // Null once the dialog has been closed, which is how the tests see that it is gone. Code that
  // goes on to use a field must know that the dialog is up.
  static citydlg_record *dialog() { return city_dialog_find(the_city()); }

  // The dialog of the city after the packet: a new own city opens it.
  citydlg_record *opened(const city_info_packet &c)
  {
    // For an own city that the client did not know, this alone creates the dialog. For a known
    // city whose dialog was closed, as from the second row of the figures table on, the explicit
    // open below does it; on a dialog already up that call only raises it.
    client_receives_packet(c);
    if (city *pcity = city_lookup_id(c.id)) {
      city_dialog_open(pcity, 0);
    }
    citydlg_record *d = city_dialog_find(city_lookup_id(c.id));
    // This cannot be an ASSERT, as a fatal assertion may stand only in a function returning void.
    // Callers therefore assert the returned pointer before they use it.
    EXPECT_NE(d, nullptr);
    x_events_run(30);
    return d;
  }

  // What the client sent next, as bytes; empty when nothing came.
  std::vector<unsigned char> sent(size_t count)
  {
    return fake_server_raw(server, count, 1000);
  }
  void expect_request(const request_fields &r)
  {
    // Asks for just as many bytes as the wanted request has, which leaves a following request for
    // the next expectation. A request of another length than expected puts the later comparisons
    // out of step, so the first failure is the one to look at.
    std::vector<unsigned char> want = request_bytes(r);
    EXPECT_EQ(sent(want.size()), want) << "request of type " << r.type;
  }
  void expect_nothing_sent()
  {
    // A single byte is enough to fail. Silence can only be established by waiting, so a passing
    // call costs the full wait, which is why it is shorter than the wait for a request.
    EXPECT_TRUE(fake_server_raw(server, 1, 150).empty());
  }
  // The next packet decoded; its type in *type, null when none came.
  void *next_packet(int *type) { return fake_server_next_packet(server, type, 1000); }

  // Copies the kinds out of the record, one for each icon and not for each citizen, so the
  // vector's length stays the same while the city grows. The dialog must be open.
  std::vector<int> kinds() const
  {
    citydlg_record *d = dialog();
    return std::vector<int>(d->citizen_kinds, d->citizen_kinds + d->num_citizens_shown);
  }

  // XSync has the X server carry out what was sent and deliver the events that result; the loop
  // then handles those already queued. Only X events are taken, so timers and network input wait
  // for x_events_run.
  static void events_drain()
  {
    XSync(display, False);
    while (XtAppPending(app_context) & XtIMXEvent) {
      XtAppProcessEvent(app_context, XtIMXEvent);
    }
  }

  // The receiving end of the client's connection. Bytes leave it when an expectation reads them,
  // so the helpers below the fixture's SetUp all advance the same stream.
  fake_server server;
  int saved_concise = 0;
};

TEST_F(CityDialog, AClickOnTheOwnCityOpensAWindowTitledWithItsNameThatTheManagerCloses)
{
  // The city's arrival opens the dialog by itself. It is closed again so that the click on the map
  // is what opens it the second time.
  client_receives_packet(city_packet());
  ASSERT_NE(dialog(), nullptr);
  city_dialog_close(the_city());
  EXPECT_EQ(dialog(), nullptr);

  map_tile_click(CITY_X, CITY_Y);
  ASSERT_NE(dialog(), nullptr);
  // Something in every part for the picture.
  city_info_packet c = city_packet();
  // The classes add up to the size: two happy, one content and one scientist make four.
  c.size = 4;
  c.ppl_happy = 2;
  c.ppl_content = 1;
  c.ppl_scientist = 1;
  c.food_prod = 6;
  c.shield_prod = 4;
  c.shield_surplus = 3;
  // Improvements are flags held as characters, so the value is the digit '1' and not the number 1.
  c.improvements[B_GRANARY] = c.improvements[B_TEMPLE] = '1';
  // Unit 301 stands in the city and 302 one tile to the east, both supported by it: one icon in
  // the present row, two in the supported row. They come before the city packet because that
  // packet refreshes the rows.
  client_receives_packet(unit_packet_make(301, 0, CITY_X, CITY_Y, CITY_ID));
  client_receives_packet(unit_packet_make(302, 0, CITY_X + 1, CITY_Y, CITY_ID));
  client_receives_packet(c);
  x_events_run(300);
  // A second connection to the display acts as the window manager. The title and the close message
  // then pass through the X server as they would on a desktop, not through the client's own widget
  // calls.
  Display *watcher = XOpenDisplay(test_display().c_str());
  ASSERT_NE(watcher, nullptr);
  Window window = titled_window_wait(watcher, "Tarn", 5);
  ASSERT_NE(window, 0u);
  window_screenshot(test_display(), window, test_output_file("qelclient-city-dialog.png"), 8);
  RecordProperty("screenshot", test_output_file("qelclient-city-dialog.png"));

  // A second open only raises it; the manager's close message destroys it.
  citydlg_record *first = dialog();
  city_dialog_open(the_city(), 0);
  // Comparing the pointers shows that the open dialog was kept; a rebuilt one would have lost its
  // selection and scroll position.
  EXPECT_EQ(dialog(), first);
  client_window_close(watcher, window);
  // Nothing else is read or written on this connection for now, so the close message has to be
  // pushed out of its buffer, or the wait below could run into its time limit.
  XFlush(watcher);
  EXPECT_TRUE(x_events_run_until([] { return dialog() == nullptr; }, 3000));
  XCloseDisplay(watcher);
}

// One row pairs a city packet with the exact text of each label, padding included. The change
// function starts from the plain test city and need set only what differs.
struct figures_case {
  const char *what;
  int concise;
  void (*change)(city_info_packet &c);
  const char *prod;
  const char *output;
  const char *storage;
  const char *pollution;
  const char *building;
  const char *progress;
};

// The base of all rows, chosen so that the shown numbers can be told apart. Trade is shown as 7
// (+4): the 4 in trade_prod is what is left, and corruption's 3 is added back for the total.
void figures_plain(city_info_packet &c)
{
  c.size = 3;
  c.ppl_content = 3;
  c.food_prod = 5;
  c.food_surplus = 2;
  c.shield_prod = 12;
  c.shield_surplus = 10;
  c.trade_prod = 4;
  c.corruption = 3;
  c.tax_total = 6;
  c.luxury_total = 1;
  c.science_total = 2;
  c.food_stock = 7;
  c.pollution = 12;
  c.shield_stock = 20;
  // Kept equal to the stock, since the city has not switched its product; rows that alter one
  // alter both.
  c.before_change_shields = 20;
}

// The turn counts follow from the temple's 60 shields and the surplus of 10: from 20 in stock, 40
// remain and take 4 turns; from 55, 5 remain and take one, which also brings the singular. Coinage
// is never completed, so it shows XXX for both cost and turns.
figures_case figures_cases[] = {
    {"several turns", 0, figures_plain, "Food:    5 (+2  )\nProd:   12 (+10 )\nTrade:   7 (+4  )",
     "Gold:    6 (+6  )\nLux:     1\nSci:     2", "Granary:    7/40 ", "Pollution:     12",
     "Temple", "  20/ 60   4 turns "},
    {"one turn and a granary", 0,
     [](city_info_packet &c) {
       figures_plain(c);
       c.shield_stock = c.before_change_shields = 55;
       // The granary shows in two places: the star in the storage label, and its upkeep, which
       // lowers the net gold from +6 to +5.
       c.improvements[B_GRANARY] = '1';
     },
     "Food:    5 (+2  )\nProd:   12 (+10 )\nTrade:   7 (+4  )",
     "Gold:    6 (+5  )\nLux:     1\nSci:     2", "Granary: *  7/40 ", "Pollution:     12",
     "Temple", "  55/ 60   1 turn "},
    {"coinage", 0,
     [](city_info_packet &c) {
       figures_plain(c);
       c.currently_building = c.changed_from_id = B_COINAGE;
     },
     "Food:    5 (+2  )\nProd:   12 (+10 )\nTrade:   7 (+4  )",
     "Gold:    6 (+6  )\nLux:     1\nSci:     2", "Granary:    7/40 ", "Pollution:     12",
     "Coinage", "  20/XXX XXX turns "},
    {"concise", 1, figures_plain, "Food:    5 (+2  )\nProd:   12 (+10 )\nTrade:   7 (+4  )",
     "Gold:    6 (+6  )\nLux:     1\nSci:     2", "Granary:    7/40 ", "Pollution:     12",
     "Temple", "  20/ 60:  4 "},
    {"concise coinage and a shortage", 1,
     [](city_info_packet &c) {
       figures_plain(c);
       // A negative surplus brings its own sign, so the text is -3 and not +-3.
       c.food_surplus = -3;
       c.currently_building = c.changed_from_id = B_COINAGE;
     },
     "Food:    5 (-3  )\nProd:   12 (+10 )\nTrade:   7 (+4  )",
     "Gold:    6 (+6  )\nLux:     1\nSci:     2", "Granary:    7/40 ", "Pollution:     12",
     "Coinage", "  20/XXX:XXX "},
};

TEST_F(CityDialog, TheFiguresAndTheFiveFormsOfTheProgressByTheTable)
{
  for (const figures_case &test : figures_cases) {
    SCOPED_TRACE(test.what);
    // Must be set before the dialog is filled, because the option is read when the progress text
    // is made.
    concise_city_production = test.concise;
    city_info_packet c = city_packet();
    test.change(c);
    citydlg_record *d = opened(c);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(label_of(d->prod_label), test.prod);
    EXPECT_EQ(label_of(d->output_label), test.output);
    EXPECT_EQ(label_of(d->storage_label), test.storage);
    EXPECT_EQ(label_of(d->pollution_label), test.pollution);
    EXPECT_EQ(label_of(d->building_label), test.building);
    EXPECT_EQ(label_of(d->progress_label), test.progress);
    bool coinage = c.currently_building == B_COINAGE;
    // Coinage has no price to complete, so Buy is the one command whose state depends on the row.
    EXPECT_EQ(is_sensitive(d->buy_command), !coinage);
    EXPECT_EQ(label_of(d->name_label),
              std::string("Tarn - ") + int_with_commas(city_nominal_population(the_city())) +
                  " citizens");
    EXPECT_EQ(label_of(d->worklist_label), "(is empty)");
    // Without this the next row would update the open dialog; closing it has each row checked on a
    // newly built one.
    city_dialog_close(the_city());
  }
}

// The six counts go into the packet as they are, and the size is their sum. The expected icons are
// written as kinds, whose numbers are explained with the cases.
struct citizens_case {
  const char *what;
  int happy, content, unhappy, elvis, scientists, taxmen;
  std::vector<int> shown;  // the first icons; all others show nothing
};

// One dialog serves all cases in turn, so the row is also tested on growing, overflowing and
// shrinking, where icons left from the case before would show up.
TEST_F(CityDialog, TheCitizenRowAlternatesByPositionAndShowsTheArrowWhenFull)
{
  citydlg_record *d = opened(city_packet());
  ASSERT_NE(d, nullptr);
  int n = d->num_citizens_shown;
  // The icon count depends on the layout, so the overflowing row is built from it: happy citizens
  // alternate 5, 6, 5 and so on, and the last icon gives way to the arrow.
  std::vector<int> full(n, 5);
  for (int i = 1; i < n; i += 2) {
    full[i] = 6;
  }
  full[n - 1] = CITIZEN_SHOWS_ARROW;
  // Kinds 0, 1 and 2 are entertainer, scientist and taxman. Content is 3 or 4, happy 5 or 6,
  // unhappy 7 or 8, the lower number at even positions of the whole row. In "every class" the
  // happy one at position 0 is 5, the content one at position 1 is 4, and the unhappy ones at 2
  // and 3 are 7 and 8.
  const citizens_case cases[] = {
      {"happy before content", 2, 1, 0, 0, 0, 0, {5, 6, 3}},
      {"every class", 1, 1, 2, 1, 1, 1, {5, 4, 7, 8, 0, 1, 2}},
      {"more happy than icons", n + 3, 2, 0, 1, 0, 0, full},
      {"shrunk to one", 0, 0, 1, 0, 0, 0, {7}},
      {"grown again", 1, 2, 0, 0, 0, 2, {5, 4, 3, 2, 2}},
  };
  for (const citizens_case &test : cases) {
    SCOPED_TRACE(test.what);
    city_info_packet c = city_packet();
    c.ppl_happy = test.happy;
    c.ppl_content = test.content;
    c.ppl_unhappy = test.unhappy;
    c.ppl_elvis = test.elvis;
    c.ppl_scientist = test.scientists;
    c.ppl_taxman = test.taxmen;
    c.size = test.happy + test.content + test.unhappy + test.elvis + test.scientists + test.taxmen;
    client_receives_packet(c);
    std::vector<int> want = test.shown;
    // Minus one is the kind of an icon that shows nothing, so the padding checks that the rest of
    // the row is empty.
    want.resize(n, -1);
    EXPECT_EQ(kinds(), want);
    // The same city again touches no icon.
    city_dialog_changes = {};
    client_receives_packet(c);
    EXPECT_EQ(city_dialog_changes.citizen_icons_set, 0);
    for (int i = 0; i < n; i++) {
      Pixmap bitmap = 0;
      XtVaGetValues(d->citizen_icons[i], XtNbitmap, &bitmap, nullptr);
      // The widget's bitmap is compared as well as the recorded kind, since a record could be
      // right while the icon was not updated. An empty icon has no bitmap at all.
      Pixmap expected = want[i] == CITIZEN_SHOWS_ARROW     ? sprite_table.right_arrow->pixmap
                        : want[i] == CITIZEN_SHOWS_NOTHING ? 0
                                                           : citizen_pixmap_for(want[i]);
      EXPECT_EQ(bitmap, expected) << "icon " << i;
      // Only the specialists, kinds 0 to 2, can be clicked; the arrow, the empty icons and the
      // working citizens are insensitive.
      EXPECT_EQ(is_sensitive(d->citizen_icons[i]), want[i] >= 0 && want[i] <= 2) << "icon " << i;
    }
  }
}

TEST_F(CityDialog, SpecialistIconsCycleEntertainerScientistTaxman)
{
  city_info_packet c = city_packet();
  // Three specialists and nobody else put the entertainer, the scientist and the taxman on icons
  // 0, 1 and 2.
  c.size = 3;
  c.ppl_content = 0;
  c.ppl_elvis = c.ppl_scientist = c.ppl_taxman = 1;
  citydlg_record *d = opened(c);
  ASSERT_NE(d, nullptr);
  // All three clicks come before the first read. The requests wait in the stream and are then
  // taken in click order.
  for (int i = 0; i < 3; i++) {
    simulate_button_click(d->citizen_icons[i]);
  }
  request_fields r;
  r.type = PKT_CITY_CHANGE_SPECIALIST;
  // The numbers are the specialists' kinds, and the last pair closes the cycle: 2, the taxman,
  // goes back to 0, the entertainer.
  for (auto [from, to] : {std::pair{0, 1}, {1, 2}, {2, 0}}) {
    r.from = from;
    r.to = to;
    expect_request(r);
  }
  // The icons change only with the server's answer.
  EXPECT_EQ(kinds()[0], 0);
}

TEST_F(CityDialog, CityMapClicksAskForASpecialistOrAWorkerOrNothing)
{
  city_info_packet c = city_packet();
  // The map is stored row by row, five to a row, so index y * 5 + x: 1 * 5 + 2 = 7 is x 2, y 1,
  // and 2 * 5 + 1 = 11 is x 1, y 2. The click and pixel helpers take the same x and y.
  c.city_map[1 * 5 + 2] = '0';  // north of the centre: free
  c.city_map[2 * 5 + 1] = '2';  // west: taken by a neighbour
  citydlg_record *d = opened(c);
  ASSERT_NE(d, nullptr);
  // Three pixels in from the tile's corner is inside the square whatever the tile size. The drain
  // lets the click's callback run, so its request is sent before the next click.
  auto click = [&](int x, int y) {
    pointer_click(d->map_canvas, x * normal_tile_width + 3, y * normal_tile_height + 3);
    events_drain();
  };
  // Corners black, the neighbour's square framed; the frame goes when the
  // square is free again.
  auto pixel = [&](int x, int y) {
    // The drawing requests must have been carried out before the window is read back. One pixel in
    // from the corner is where the frame of a taken square is found.
    XSync(display, False);
    return drawable_pixel(XtWindow(d->map_canvas), x * normal_tile_width + 1,
                          y * normal_tile_height + 1);
  };
  EXPECT_EQ(pixel(0, 0), standard_pixels[COLOR_STD_BLACK]);
  EXPECT_EQ(pixel(1, 2), standard_pixels[COLOR_STD_RED]);
  c.city_map[2 * 5 + 1] = '0';
  client_receives_packet(c);
  EXPECT_NE(pixel(1, 2), standard_pixels[COLOR_STD_RED]);
  c.city_map[2 * 5 + 1] = '2';
  client_receives_packet(c);
  EXPECT_EQ(pixel(1, 2), standard_pixels[COLOR_STD_RED]);

  // Centre, free square, taken square: the first asks for a specialist, the second for a worker,
  // and the third must send nothing, which the last check of the test covers.
  click(2, 2);
  click(2, 1);
  click(1, 2);
  request_fields r;
  r.type = PKT_CITY_MAKE_SPECIALIST;
  r.worker_x = r.worker_y = 2;
  expect_request(r);
  r.type = PKT_CITY_MAKE_WORKER;
  // Only the row changes; worker_x stays 2 from the request before, which makes the square north
  // of the centre.
  r.worker_y = 1;
  expect_request(r);
  expect_nothing_sent();
}

TEST_F(CityDialog, UnitRowsScrollAndClampTheirBase)
{
  // New units come with the city's information, which refreshes the rows.
  city_info_packet c = city_packet();
  citydlg_record *d = opened(c);
  ASSERT_NE(d, nullptr);
  // The number of icons is a result of the layout, so the unit ids and counts below are given
  // relative to n and not as fixed numbers.
  int n = d->num_units_shown;
  EXPECT_GE(n, 8);
  EXPECT_LE(n, 20);
  for (int i = 0; i < n; i++) {
    // These units stand at 20,20 and are only supported by the city, so the present row stays
    // empty until the end of the test.
    client_receives_packet(unit_packet_make(201 + i, 0, 20, 20, CITY_ID));
  }
  client_receives_packet(c);
  events_drain();
  // Exactly n units fill the row with none left over, so neither scroll command is mapped.
  EXPECT_FALSE(is_viewable(d->support_next));
  EXPECT_FALSE(is_viewable(d->support_prev));
  EXPECT_TRUE(is_sensitive(d->support_icons[n - 1]));

  // One unit more than fits: the base can be 0 or 1. At 0 only Next is sensitive, and after one
  // step only Prev.
  client_receives_packet(unit_packet_make(201 + n, 0, 20, 20, CITY_ID));
  client_receives_packet(c);
  events_drain();
  EXPECT_TRUE(is_viewable(d->support_next));
  EXPECT_TRUE(is_sensitive(d->support_next));
  EXPECT_FALSE(is_sensitive(d->support_prev));
  simulate_button_click(d->support_next);
  EXPECT_EQ(d->support_base, 1);
  EXPECT_FALSE(is_sensitive(d->support_next));
  EXPECT_TRUE(is_sensitive(d->support_prev));

  // Two more, scrolled to the end; then two go: the last icon stays filled.
  client_receives_packet(unit_packet_make(202 + n, 0, 20, 20, CITY_ID));
  // There are now n + 3 units, so the base can go up to 3; from 1 that takes two clicks.
  client_receives_packet(unit_packet_make(203 + n, 0, 20, 20, CITY_ID));
  client_receives_packet(c);
  simulate_button_click(d->support_next);
  simulate_button_click(d->support_next);
  EXPECT_EQ(d->support_base, 3);
  send_unit_removal(201);
  // With n + 1 units left the highest base is 1, so the 3 must be brought down. Left as it was,
  // the row would end in two empty icons. No city packet is sent here, so the removal itself has
  // to refresh the row.
  send_unit_removal(202);
  EXPECT_EQ(d->support_base, 1);
  EXPECT_TRUE(is_sensitive(d->support_icons[n - 1]));
  EXPECT_FALSE(is_sensitive(d->support_next));

  // The present row follows the units on the city's tile.
  EXPECT_FALSE(is_sensitive(d->present_icons[0]));
  EXPECT_FALSE(is_sensitive(d->activate_command));
  // Home city 0 means that the city does not support it, so it appears in the present row alone.
  client_receives_packet(unit_packet_make(301, 0, CITY_X, CITY_Y, 0));
  client_receives_packet(c);
  EXPECT_TRUE(is_sensitive(d->present_icons[0]));
  EXPECT_FALSE(is_sensitive(d->present_icons[1]));
  EXPECT_TRUE(is_sensitive(d->activate_command));
}

TEST_F(CityDialog, TheRowsFitBetweenTheirBoundsWithEveryIconInPlace)
{
  citydlg_record *d = opened(city_packet());
  ASSERT_NE(d, nullptr);
  int citizens = d->num_citizens_shown;
  int units = d->num_units_shown;
  // The counts come from the layout and differ with fonts and tiles, so only their bounds are
  // fixed.
  EXPECT_GE(citizens, 22);
  EXPECT_LE(citizens, 50);
  EXPECT_GE(units, 8);
  EXPECT_LE(units, 20);
  // The icons of a row stand in one line, the scroll commands after them.
  for (int i = 1; i < citizens; i++) {
    Widget before = nullptr;
    XtVaGetValues(d->citizen_icons[i], XtNfromHoriz, &before, nullptr);
    EXPECT_EQ(before, d->citizen_icons[i - 1]) << i;
  }
  Widget before = nullptr;
  XtVaGetValues(d->present_icons[units - 1], XtNfromHoriz, &before, nullptr);
  EXPECT_EQ(before, d->present_icons[units - 2]);
  // Next of one row and Prev of the other are each checked against the last icon, so a change to
  // the number of icons must move the commands along.
  XtVaGetValues(d->support_next, XtNfromHoriz, &before, nullptr);
  EXPECT_EQ(before, d->support_icons[units - 1]);
  XtVaGetValues(d->present_prev, XtNfromHoriz, &before, nullptr);
  EXPECT_EQ(before, d->present_icons[units - 1]);
  EXPECT_EQ(widget_height(d->support_icons[0]), normal_tile_height + normal_tile_height / 2);
  EXPECT_EQ(widget_height(d->present_icons[0]), normal_tile_height);
  // The row of icons fits the window that the first layout made.
  EXPECT_LE(citizens * widget_width(d->citizen_icons[0]), widget_width(d->shell) + 50);
}

TEST_F(CityDialog, AnUnchangedPacketRedrawsOnlyTheUnitIconsAndTheListOnlyOnAChange)
{
  city_info_packet c = city_packet();
  c.improvements[B_GRANARY] = '1';
  c.improvements[B_TEMPLE] = '1';
  citydlg_record *d = opened(c);
  ASSERT_NE(d, nullptr);
  // The unit is both present and supported, so it has an icon in each row. This is where the 2 in
  // the count of redrawn unit icons comes from.
  client_receives_packet(unit_packet_make(201, 0, CITY_X, CITY_Y, CITY_ID));
  client_receives_packet(c);
  // The counters are set to zero only after the unit has been taken in, so they count the repeated
  // packet and nothing from the set-up.
  city_dialog_changes = {};
  client_receives_packet(c);
  EXPECT_EQ(city_dialog_changes.labels_set, 0);
  EXPECT_EQ(city_dialog_changes.lists_replaced, 0);
  EXPECT_EQ(city_dialog_changes.citizen_icons_set, 0);
  EXPECT_EQ(city_dialog_changes.unit_icons_drawn, 2);

  // The list widget hands out a pointer to its current rows, not a copy. It is fetched again after
  // the list has been replaced, as the earlier pointer may no longer hold.
  String *rows = nullptr;
  int count = 0;
  XtVaGetValues(d->improvement_list, XtNlist, &rows, XtNnumberStrings, &count, nullptr);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(rows[0], "Granary");
  EXPECT_STREQ(rows[1], "Temple");

  c.improvements[B_GRANARY] = '0';
  client_receives_packet(c);
  // The counters were not reset since the unchanged packet, so 1 means that this packet alone
  // replaced the list.
  EXPECT_EQ(city_dialog_changes.lists_replaced, 1);
  XtVaGetValues(d->improvement_list, XtNlist, &rows, XtNnumberStrings, &count, nullptr);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(rows[0], "Temple");
  // A null entry ends the rows, so it has to move up when the list gets shorter.
  EXPECT_EQ(d->improvement_rows[1], nullptr);
}

TEST_F(CityDialog, TheUnitIconsByButtonActivateAndClose)
{
  city_info_packet c = city_packet();
  citydlg_record *d = opened(c);
  ASSERT_NE(d, nullptr);
  // Standing in its home city, the unit is icon 0 of both rows, so both halves of the test act on
  // the same unit.
  unit_info_packet u = unit_packet_make(301, 0, CITY_X, CITY_Y, CITY_ID);
  // A fortified unit has to be set to idle when it is activated, which makes the order visible as
  // a packet.
  u.activity = ACTIVITY_FORTIFIED;
  client_receives_packet(u);
  client_receives_packet(c);
  events_drain();

  // Button 3: idle asked for, the focus given, the dialog stays.
  pointer_click(d->present_icons[0], -1, -1, 3);
  events_drain();
  int type = 0;
  void *packet = next_packet(&type);
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(type, PKT_UNIT_INFO);
  EXPECT_EQ(static_cast<unit_info_packet *>(packet)->id, 301);
  EXPECT_EQ(static_cast<unit_info_packet *>(packet)->activity, ACTIVITY_IDLE);
  packet_record_free(type, packet);
  ASSERT_NE(unit_focus_get(), nullptr);
  EXPECT_EQ(unit_focus_get()->id, 301);
  // Fatal on purpose: the second half still uses d, which would be a dead record if this click had
  // closed the dialog.
  ASSERT_EQ(dialog(), d);

  // Button 2 on the supported row: the same, and the dialog closes.
  unit_focus_set_quiet(nullptr);
  pointer_click(d->support_icons[0], -1, -1, 2);
  events_drain();
  packet = next_packet(&type);
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(type, PKT_UNIT_INFO);
  packet_record_free(type, packet);
  // From here on d must not be used, as its record went with the dialog.
  EXPECT_EQ(dialog(), nullptr);
  ASSERT_NE(unit_focus_get(), nullptr);
  EXPECT_EQ(unit_focus_get()->id, 301);
}

// The popup lists improvements first and units after them. change_num_improvements is the row of
// the first unit, and change_ids holds each row's id within its own kind.
TEST_F(CityDialog, ChangeProductionSendsTheSelectedRowOrNothing)
{
  city_info_packet c = city_packet();
  c.improvements[B_GRANARY] = '1';
  // With this surplus and nothing in stock the rows' turns can be worked out: 60 shields at 5 a
  // turn take 12, and 10 take 2.
  c.shield_surplus = 5;
  citydlg_record *d = opened(c);
  ASSERT_NE(d, nullptr);

  simulate_button_click(d->change_command);
  Widget shell = XtNameToWidget(d->shell, "changedialog");
  ASSERT_NE(shell, nullptr);
  // The dialog is insensitive while the popup is up, and it must become sensitive again however
  // the popup ends.
  EXPECT_FALSE(is_sensitive(d->shell));
  // The granary is there already and the galley needs a coast: neither
  // is offered.
  int units = d->change_num_improvements;
  // The search stops at the first unit, because unit ids start again from 0 and could match an
  // improvement's number.
  EXPECT_EQ(std::find(d->change_ids, d->change_ids + units, B_GRANARY), d->change_ids + units);
  ASSERT_EQ(d->change_ids[0], 0);
  EXPECT_STREQ(d->change_rows[0], "Building 0 (60) 12 turns");
  EXPECT_STREQ(d->change_rows[units], (std::string(unit_type_summary(0)) + " (10) 2 turns").c_str());
  // Row 0 and this row both hold id 0. Only the position tells a building from a unit, and the
  // request has to carry that as is_unit.
  EXPECT_EQ(d->change_ids[units], 0);
  EXPECT_EQ(d->change_rows[units + 1], nullptr);
  auto coinage = std::find(d->change_ids, d->change_ids + units, B_COINAGE);
  ASSERT_NE(coinage, d->change_ids + units);
  EXPECT_STREQ(d->change_rows[coinage - d->change_ids], "Coinage (XX)");

  // Selects the first row after the improvements, which is unit type 0.
  XawListHighlight(d->change_list, units);
  simulate_button_click(XtNameToWidget(shell, "*buttonchange"));
  request_fields r;
  r.type = PKT_CITY_CHANGE;
  r.build_id = 0;
  r.is_unit = 1;
  expect_request(r);
  // The popup's widgets go away only when events are handled, so the lookup by name comes after a
  // short run.
  x_events_run(20);
  EXPECT_EQ(XtNameToWidget(d->shell, "changedialog"), nullptr);
  EXPECT_TRUE(is_sensitive(d->shell));

  // Without a selection: closed, nothing sent; Cancel the same.
  simulate_button_click(d->change_command);
  shell = XtNameToWidget(d->shell, "changedialog");
  ASSERT_NE(shell, nullptr);
  simulate_button_click(XtNameToWidget(shell, "*buttonchange"));
  x_events_run(20);
  EXPECT_EQ(XtNameToWidget(d->shell, "changedialog"), nullptr);
  simulate_button_click(d->change_command);
  shell = XtNameToWidget(d->shell, "changedialog");
  ASSERT_NE(shell, nullptr);
  simulate_button_click(XtNameToWidget(shell, "*buttoncancel"));
  x_events_run(20);
  EXPECT_EQ(XtNameToWidget(d->shell, "changedialog"), nullptr);
  EXPECT_TRUE(is_sensitive(d->shell));
  // One check for both closings above, as any request sent by either would still be in the stream.
  expect_nothing_sent();
}

// Help on the change dialog's selection opens the browser on the item as
// its kind; without a selection on the improvements' topic.
TEST_F(CityDialog, ChangeProductionHelpOpensOnTheSelectionByItsKind)
{
  citydlg_record *d = opened(city_packet());
  ASSERT_NE(d, nullptr);
  simulate_button_click(d->change_command);
  Widget shell = XtNameToWidget(d->shell, "changedialog");
  ASSERT_NE(shell, nullptr);
  int units = d->change_num_improvements;
  // Turns the position of the wonder into its row number. If it were not offered, find would
  // return the end and the row would equal units, which the assertion after it catches.
  int wonder = static_cast<int>(
      std::find(d->change_ids, d->change_ids + units, B_WONDER_SPACE) - d->change_ids);
  ASSERT_LT(wonder, units);
  // Gives null both when no help window is up and when its page has no such widget, so one call
  // can check that a figure is there or that it is not.
  auto help_part = [](const char *name) {
    Widget help = XtNameToWidget(toplevel, "helpdialog");
    return help ? XtNameToWidget(help, name) : nullptr;
  };
  struct help_case {
    int row;  // -1: no selection
    std::string title;
    const char *shown;   // a figure that the item's kind of page has
    const char *absent;  // and one it lacks
  };
  // A unit's page, a building's and a wonder's each have a figure that another lacks, so a right
  // title on the wrong kind of page is still noticed.
  const help_case cases[] = {
      {-1, "City Improvements", nullptr, "*helpimprcostdata"},
      {units, unit_types[0].name, "*helpunitcostdata", "*helpimprupkeepdata"},
      {0, "Building 0", "*helpimprvariantdata", "*helpwondervariantdata"},
      {wonder, impr_types[B_WONDER_SPACE].name, "*helpwondervariantdata", "*helpimprvariantdata"},
  };
  for (const help_case &c : cases) {
    SCOPED_TRACE(c.title);
    if (c.row >= 0) {
      XawListHighlight(d->change_list, c.row);
    } else {
      // The list may hold a selection, so it is taken away explicitly for the row that tests the
      // general topic.
      XawListUnhighlight(d->change_list);
    }
    simulate_button_click(XtNameToWidget(shell, "*buttonhelp"));
    ASSERT_NE(help_part("*helptitle"), nullptr);
    std::string title = label_of(help_part("*helptitle"));
    // The title comes with leading blanks, which are cut off before the comparison.
    EXPECT_EQ(title.substr(title.find_first_not_of(' ')), c.title);
    // The general topic has no figure of its own in the table; only the one it must lack is
    // checked.
    if (c.shown) {
      EXPECT_NE(help_part(c.shown), nullptr);
    }
    EXPECT_EQ(help_part(c.absent), nullptr);
    // The change dialog stays.
    EXPECT_EQ(XtNameToWidget(d->shell, "changedialog"), shell);
  }
  simulate_button_click(XtNameToWidget(shell, "*buttoncancel"));
  expect_nothing_sent();
}

// What is being built, the list as edited, and what should leave the client: an optional change of
// production and then the list that remains.
struct commit_case {
  const char *what;
  bool building_unit;
  int building;
  std::vector<int> edited;
  int change_id;  // -1: no change request
  int change_is_unit;
  std::vector<int> sent_worklist;
};

TEST_F(CityDialog, TheWorklistCommitByTheTable)
{
  // Worklist entries put units above improvements in one number range: the base plus the unit
  // type. A change request has no such coding, so there the warrior is id 0 with is_unit set.
  const int warrior = WORKLIST_UNIT_BASE + 0;
  const int galley = WORKLIST_UNIT_BASE + 1;
  // The first entry that can be built now becomes the production and leaves the list, while
  // unbuildable ones before it stay. From granary, galley, 5, 6 the change is to 5, and granary,
  // galley, 6 are sent. A first entry equal to the current production is dropped without a change
  // request.
  const commit_case cases[] = {
      {"the production first", false, B_TEMPLE, {B_TEMPLE, warrior, 3}, -1, 0, {warrior, 3}},
      {"a unit in place of the building", false, B_TEMPLE, {warrior, B_TEMPLE}, 0, 1, {B_TEMPLE}},
      {"unbuildable leading entries kept", false, B_TEMPLE, {B_GRANARY, galley, 5, 6}, 5, 0,
       {B_GRANARY, galley, 6}},
      {"nothing buildable", true, 0, {B_GRANARY, galley}, -1, 0, {B_GRANARY, galley}},
      {"an empty list", false, B_TEMPLE, {}, -1, 0, {}},
  };
  city_info_packet c = city_packet();
  c.improvements[B_GRANARY] = '1';
  opened(c);
  // The galley needs a coast, which the city lacks.
  ASSERT_FALSE(city_unit_buildable_now(the_city(), 1));
  for (const commit_case &test : cases) {
    SCOPED_TRACE(test.what);
    // Written straight into the model, because the commit compares the list with the current
    // production and no dialog is needed for that.
    the_city()->is_building_unit = test.building_unit;
    the_city()->currently_building = test.building;
    worklist edited = {};
    worklist_set_empty(&edited);
    std::copy(test.edited.begin(), test.edited.end(), edited.ids);
    // A list of the full length has no room for an end mark, so one is written only after a
    // shorter list.
    if (test.edited.size() < MAX_LEN_WORKLIST) {
      edited.ids[test.edited.size()] = WORKLIST_END;
    }
    city_worklist_commit(the_city(), &edited);
    // The change must come before the list in the stream. In rows without one, a change sent by
    // mistake would be read in place of the list and fail there.
    if (test.change_id >= 0) {
      request_fields change;
      change.type = PKT_CITY_CHANGE;
      change.build_id = test.change_id;
      change.is_unit = test.change_is_unit;
      expect_request(change);
    }
    request_fields list;
    list.type = PKT_CITY_WORKLIST;
    list.worklist = worklist_entries(test.sent_worklist);
    expect_request(list);
  }
  expect_nothing_sent();
}

TEST_F(CityDialog, TheTradeRouteTextNamesPartnersAndTotals)
{
  city_info_packet c = city_packet();
  opened(c);
  char text[512];
  city_trade_routes_text(the_city(), text, sizeof(text));
  EXPECT_STREQ(text, "These trade routes have been established with Tarn:\nNo trade routes exist.\n");
  EXPECT_FALSE(is_sensitive(dialog()->trade_command));

  // The partner has to be known to the client before its name can be shown; id 999 below stands
  // for one that is not.
  client_receives_packet(city_packet(OTHER_CITY_ID, 0, 20, 20, "Orlo"));
  c.trade[0] = OTHER_CITY_ID;
  c.trade_value[0] = 3;
  // Slot 1 is left empty between the two routes, so the text must skip it and go on to slot 2.
  c.trade[2] = 999;
  c.trade_value[2] = 12;
  client_receives_packet(c);
  EXPECT_TRUE(is_sensitive(dialog()->trade_command));
  city_trade_routes_text(the_city(), text, sizeof(text));
  // Names are set flush right in 32 columns: 28 blanks and the 4 letters of Orlo, 25 blanks and
  // the 7 of Unknown. The total is 3 + 12 = 15.
  EXPECT_EQ(std::string(text),
            "These trade routes have been established with Tarn:\n" + std::string(28, ' ') +
                "Orlo:  3 Trade/Year\n" + std::string(25, ' ') +
                "Unknown: 12 Trade/Year\n\nTotal trade 15 Trade/Year\n");
  // A long name and a small buffer: cut, still ended.
  city_trade_routes_text(the_city(), text, 40);
  EXPECT_EQ(strlen(text), 39u);
}

TEST_F(CityDialog, ActivateIdlesEveryOwnUnitOnTheTileAndFocusesTheLast)
{
  citydlg_record *d = opened(city_packet());
  ASSERT_NE(d, nullptr);
  // Both units are sentried, so each needs an order to become idle.
  for (int id : {301, 302}) {
    unit_info_packet u = unit_packet_make(id, 0, CITY_X, CITY_Y, CITY_ID);
    u.activity = ACTIVITY_SENTRY;
    client_receives_packet(u);
  }
  client_receives_packet(unit_packet_make(401, 1, CITY_X, CITY_Y, 0));
  client_receives_packet(city_packet());
  simulate_button_click(d->activate_command);
  std::vector<int> ids;
  int type = 0;
  // The number of packets is not assumed; the loop ends when none has come within the wait, so a
  // surplus order would be collected and fail the comparison.
  while (void *packet = fake_server_next_packet(server, &type, 300)) {
    EXPECT_EQ(type, PKT_UNIT_INFO);
    EXPECT_EQ(static_cast<unit_info_packet *>(packet)->activity, ACTIVITY_IDLE);
    ids.push_back(static_cast<unit_info_packet *>(packet)->id);
    packet_record_free(type, packet);
  }
  // The expected order is read from the tile's own list, not from the order in which the units
  // were sent, since the command walks that list. The foreign unit 401 is then taken out.
  std::vector<int> on_tile = unit_ids(&map_tile_at(CITY_X, CITY_Y)->units);
  std::vector<int> own;
  std::copy_if(on_tile.begin(), on_tile.end(), std::back_inserter(own),
               [](int id) { return id != 401; });
  EXPECT_EQ(ids, own);
  ASSERT_NE(unit_focus_get(), nullptr);
  EXPECT_EQ(unit_focus_get()->id, own.back());
}

TEST_F(CityDialog, TheOptionsPopupShowsTheBitsAndOkSendsThem)
{
  city_info_packet c = city_packet();
  // The land and air toggles are 1 and 8, while 32 and 64 both concern new citizens. With both set
  // the popup shows Scientists, and OK sends only 32 of the two.
  c.city_options = 1 | 8 | 32 | 64;
  citydlg_record *d = opened(c);
  ASSERT_NE(d, nullptr);
  simulate_button_click(d->options_command);
  Widget popup = XtNameToWidget(toplevel, "cityoptpopup");
  ASSERT_NE(popup, nullptr);
  // Takes popup by reference, so the same helper works on the second popup once the variable has
  // been set to it.
  auto toggle = [&](const char *name) { return XtNameToWidget(popup, name); };
  auto state = [&](const char *name) {
    Boolean on = False;
    XtVaGetValues(toggle(name), XtNstate, &on, nullptr);
    return on == True;
  };
  EXPECT_EQ(label_of(toggle("*cityoptlabel")), "Tarn");
  EXPECT_EQ(label_of(toggle("*cityoptnewcittriggle")), "Scientists");
  EXPECT_TRUE(state("*cityoptvlandtoggle"));
  EXPECT_EQ(label_of(toggle("*cityoptvlandtoggle")), "Yes");
  EXPECT_FALSE(state("*cityoptvseatoggle"));
  EXPECT_EQ(label_of(toggle("*cityoptvseatoggle")), "No");
  EXPECT_FALSE(state("*cityoptvhelitoggle"));
  EXPECT_TRUE(state("*cityoptvairtoggle"));
  EXPECT_FALSE(state("*cityoptdisbandtoggle"));

  // The popup outlives the dialog and applies to the city by id.
  city_dialog_close(the_city());
  generic_values_packet sent_options = {};
  // A failed assertion inside the lambda leaves only the lambda. The record is copied out so that
  // it can be freed here and its values still be compared by the caller.
  auto ok = [&] {
    simulate_button_click(XtNameToWidget(popup, "*cityoptokcommand"));
    int type = 0;
    void *packet = next_packet(&type);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(type, PKT_CITY_OPTIONS);
    sent_options = *static_cast<generic_values_packet *>(packet);
    packet_record_free(type, packet);
  };
  ok();
  EXPECT_EQ(sent_options.id, CITY_ID);
  EXPECT_EQ(sent_options.value1, 1 | 8 | 32);
  EXPECT_EQ(sent_options.value2, 0);
  x_events_run(20);
  EXPECT_EQ(XtNameToWidget(toplevel, "cityoptpopup"), nullptr);

  // New citizens cycle to taxmen; the disband toggle goes on.
  city_dialog_open(the_city(), 0);
  simulate_button_click(dialog()->options_command);
  popup = XtNameToWidget(toplevel, "cityoptpopup");
  ASSERT_NE(popup, nullptr);
  simulate_button_click(toggle("*cityoptnewcittriggle"));
  EXPECT_EQ(label_of(toggle("*cityoptnewcittriggle")), "Taxmen");
  EXPECT_TRUE(state("*cityoptnewcittriggle"));
  simulate_button_click(toggle("*cityoptdisbandtoggle"));
  EXPECT_EQ(label_of(toggle("*cityoptdisbandtoggle")), "Yes");
  ok();
  // Land and air are unchanged, 64 now stands for the taxmen with 32 gone, and 16 comes from the
  // disband toggle.
  EXPECT_EQ(sent_options.value1, 1 | 8 | 16 | 64);

  // A city gone: OK only closes.
  simulate_button_click(dialog()->options_command);
  popup = XtNameToWidget(toplevel, "cityoptpopup");
  // The city goes while the popup is up, so its id no longer finds anything when OK is pressed.
  int removed = CITY_ID;
  client_receives(
      [&](connection *pc) { write_packet_generic_integer(pc, PKT_REMOVE_CITY, &removed); });
  simulate_button_click(XtNameToWidget(popup, "*cityoptokcommand"));
  expect_nothing_sent();
}

TEST_F(CityDialog, AForeignCityIsReadOnlyAndItsInvestigatedUnitsGoWithTheDialog)
{
  city_info_packet c = city_packet(OTHER_CITY_ID, 1, 20, 20, "Orlo");
  // The flag of an investigated city; with it the packet opens a dialog although the city belongs
  // to player 1.
  c.diplomat_investigate = 1;
  client_receives_packet(c);
  city *foreign = city_lookup_id(OTHER_CITY_ID);
  ASSERT_NE(foreign, nullptr);
  citydlg_record *d = city_dialog_find(foreign);
  ASSERT_NE(d, nullptr);
  unit_info_packet u = unit_packet_make(501, 1, 20, 20, OTHER_CITY_ID);
  // With this use the unit goes into the named city's list of investigated units and not among a
  // player's own units. The dialog of a foreign city fills its row from that list.
  u.packet_use = UNIT_INFO_CITY_SUPPORTED;
  u.info_city_id = OTHER_CITY_ID;
  u.serial_num = 7;
  client_receives_packet(u);
  // The unit packet is not relied on to update the rows, so the refresh is asked for directly.
  city_dialog_refresh(foreign);
  EXPECT_TRUE(is_sensitive(d->support_icons[0]));
  EXPECT_EQ(genlist_count(city_investigated_units(foreign, UNIT_INFO_CITY_SUPPORTED)), 1);
  // These are the commands that give orders to the city; Close must still work.
  for (Widget w : {d->buy_command, d->change_command, d->worklist_command, d->sell_command,
                   d->rename_command, d->activate_command, d->show_units_command,
                   d->options_command}) {
    EXPECT_FALSE(is_sensitive(w)) << XtName(w);
  }
  EXPECT_TRUE(is_sensitive(d->close_command));
  // A click on its unit does nothing: the unit is not the player's.
  simulate_button_click(d->support_icons[0]);
  expect_nothing_sent();
  city_dialog_close(foreign);
  // The investigated units are a snapshot that belongs to the dialog, so closing it has to empty
  // the list, or a later visit would show old units.
  EXPECT_EQ(genlist_count(city_investigated_units(foreign, UNIT_INFO_CITY_SUPPORTED)), 0);
  city_investigated_units_free(foreign);
}

TEST_F(CityDialog, TheCloseKeyAndButtonDestroyTheDialog)
{
  citydlg_record *d = opened(city_packet());
  ASSERT_NE(d, nullptr);
  key_press(d->close_command, XK_Escape);
  x_events_run(20);
  EXPECT_EQ(dialog(), nullptr);
  city_dialog_open(the_city(), 0);
  // The first record went with its dialog, so the pointer is fetched anew.
  d = dialog();
  ASSERT_NE(d, nullptr);
  simulate_button_click(d->close_command);
  x_events_run(20);
  EXPECT_EQ(dialog(), nullptr);
}

// The label of the message popup named under the parent, "" when none is up.
std::string popup_text(Widget parent, const char *name)
{
  Widget shell = XtNameToWidget(parent, name);
  return shell ? label_of(XtNameToWidget(shell, "*dlabel")) : "";
}

// A fatal failure here leaves only this helper and not the test. The events are run because a
// popup is gone only after they have been handled.
void popup_press(Widget parent, const char *name, const char *button)
{
  Widget shell = XtNameToWidget(parent, name);
  ASSERT_NE(shell, nullptr) << name;
  simulate_button_click(XtNameToWidget(shell, button));
  x_events_run(20);
}

TEST_F(CityDialog, BuyAsksAtExactlyThePriceAndSaysSoWhenShort)
{
  city_info_packet c = city_packet();
  c.shield_stock = c.before_change_shields = 10;
  citydlg_record *d = opened(c);
  ASSERT_NE(d, nullptr);
  // Taken from the rules and not written as a number, so the test is about the limit and not about
  // the price formula.
  int price = city_completion_price(the_city());
  // Above 1, so that one coin less than the price is still a treasury that holds something.
  ASSERT_GT(price, 1);
  // Exactly the price is enough: the question must appear, and not the refusal.
  game.own_player->economic.gold = price;
  simulate_button_click(d->buy_command);
  EXPECT_EQ(popup_text(d->shell, "buydialog"),
            "Buy Temple for " + std::to_string(price) + " gold?\nTreasury contains " +
                std::to_string(price) + " gold.");
  popup_press(d->shell, "buydialog", "*button0");
  request_fields r;
  r.type = PKT_CITY_BUY;
  expect_request(r);
  EXPECT_TRUE(is_sensitive(d->shell));

  // One coin short moves the same click to the other popup, which only informs and sends nothing.
  game.own_player->economic.gold = price - 1;
  simulate_button_click(d->buy_command);
  EXPECT_EQ(popup_text(d->shell, "buynodialog"),
            "Temple costs " + std::to_string(price) + " gold.\nTreasury contains " +
                std::to_string(price - 1) + " gold.");
  popup_press(d->shell, "buynodialog", "*button0");
  expect_nothing_sent();
}

TEST_F(CityDialog, SellNeedsASelectedRowThatIsNoWonder)
{
  city_info_packet c = city_packet();
  c.improvements[B_GRANARY] = '1';
  // The wonder is listed after the granary, so row 0 is the granary and row 1 the wonder; the
  // highlights below depend on that order.
  c.improvements[B_WONDER_TEMPLE] = '1';
  citydlg_record *d = opened(c);
  ASSERT_NE(d, nullptr);
  // Nothing is selected yet, so no question may come up.
  simulate_button_click(d->sell_command);
  EXPECT_EQ(XtNameToWidget(d->shell, "selldialog"), nullptr);
  XawListHighlight(d->improvement_list, 1);
  simulate_button_click(d->sell_command);
  EXPECT_EQ(XtNameToWidget(d->shell, "selldialog"), nullptr);

  XawListHighlight(d->improvement_list, 0);
  simulate_button_click(d->sell_command);
  EXPECT_EQ(popup_text(d->shell, "selldialog"), "Sell Granary for 60 gold?");
  popup_press(d->shell, "selldialog", "*button0");
  request_fields r;
  r.type = PKT_CITY_SELL;
  r.build_id = B_GRANARY;
  expect_request(r);
}

TEST_F(CityDialog, RenameSendsTheTypedNameCutTo31)
{
  citydlg_record *d = opened(city_packet());
  ASSERT_NE(d, nullptr);
  simulate_button_click(d->rename_command);
  Widget shell = XtNameToWidget(d->shell, "shellrenamecity");
  ASSERT_NE(shell, nullptr);
  Widget field = XtNameToWidget(shell, "*iinput");
  EXPECT_EQ(text_of(field), "Tarn");
  std::string long_name(40, 'k');
  // Forty letters are longer than a name may be. The request then carries 31 of them and the
  // ending zero, 46 + 31 = 77 bytes in all.
  XtVaSetValues(field, XtNstring, long_name.c_str(), nullptr);
  simulate_button_click(XtNameToWidget(shell, "*iokcommand"));
  request_fields r;
  r.type = PKT_CITY_RENAME;
  r.name = long_name.substr(0, 31);
  expect_request(r);
  x_events_run(20);
  EXPECT_EQ(XtNameToWidget(d->shell, "shellrenamecity"), nullptr);

  // Cancel sends nothing.
  simulate_button_click(d->rename_command);
  shell = XtNameToWidget(d->shell, "shellrenamecity");
  ASSERT_NE(shell, nullptr);
  simulate_button_click(XtNameToWidget(shell, "*icancelcommand"));
  expect_nothing_sent();
}

TEST_F(CityDialog, TheTradeButtonShowsTheRoutesInAPopup)
{
  city_info_packet c = city_packet();
  // One route to an unknown city is enough to make the Trade command sensitive, so no second city
  // is needed.
  c.trade[1] = 999;
  c.trade_value[1] = 2;
  citydlg_record *d = opened(c);
  ASSERT_NE(d, nullptr);
  simulate_button_click(d->trade_command);
  char text[512];
  // The popup is compared with the function that makes the text; the wording itself has its own
  // test.
  city_trade_routes_text(the_city(), text, sizeof(text));
  EXPECT_EQ(popup_text(d->shell, "citytradedialog"), text);
  popup_press(d->shell, "citytradedialog", "*button0");
  EXPECT_EQ(XtNameToWidget(d->shell, "citytradedialog"), nullptr);
}


// A unit request as it goes over the wire: length, type, unit id, city id,
// x, y and the empty name.
std::vector<unsigned char> unit_request_bytes(int type, int unit_id, int city_id)
{
  auto high = [](int v) { return static_cast<unsigned char>(v >> 8); };
  auto low = [](int v) { return static_cast<unsigned char>(v & 0xff); };
  // Ten bytes with the length itself: 2 + 1 for the type + 2 + 2 for the ids + 2 for x and y + 1
  // for the empty name. Unit 301 becomes 1, 45.
  return {0, 10, static_cast<unsigned char>(type), high(unit_id), low(unit_id), high(city_id),
          low(city_id), 0, 0, 0};
}

// Buttons are numbered from 0 without gaps, and the first number not found ends the loop, so the
// vector's length also checks how many there are.
std::vector<std::string> button_labels(Widget popup)
{
  std::vector<std::string> labels;
  for (int i = 0; Widget button = XtNameToWidget(popup, ("*button" + std::to_string(i)).c_str());
       i++) {
    labels.push_back(label_of(button));
  }
  return labels;
}

// Goes by the same numbering as button_labels, so an index means the same button in both results.
std::vector<bool> button_sensitivity(Widget popup)
{
  std::vector<bool> sensitive;
  for (int i = 0; Widget button = XtNameToWidget(popup, ("*button" + std::to_string(i)).c_str());
       i++) {
    sensitive.push_back(is_sensitive(button));
  }
  return sensitive;
}

// Adds what the orders to single units need. Orders that set an activity are read as decoded unit
// packets, while the others are compared as bytes, since they use the short unit request.
class CityDialogUnits : public CityDialog {
protected:
  // A warrior in the city that the galley replaces, and the dialog open.
  citydlg_record *unit_in_city(unit_info_packet u)
  {
    unit_types[TEST_LAND_UNIT].obsolete_by = TEST_SEA_UNIT;
    // The order matters: the city first so that its dialog exists, then the unit, then the city
    // again, which is what refreshes the rows. The unit may stand elsewhere, as long as the city
    // supports it.
    citydlg_record *d = opened(city_packet());
    client_receives_packet(u);
    client_receives_packet(city_packet());
    events_drain();
    return d;
  }
  // The unit info the order sent, as the server reads it.
  void expect_activity_order(int id, int activity)
  {
    int type = 0;
    void *packet = next_packet(&type);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(type, PKT_UNIT_INFO);
    // The record is read as a unit's only when it is one. A packet of another type has already
    // failed the check above and is merely freed.
    if (type == PKT_UNIT_INFO) {
      auto *info = static_cast<unit_info_packet *>(packet);
      EXPECT_EQ(info->id, id);
      EXPECT_EQ(info->activity, activity);
    }
    packet_record_free(type, packet);
  }
  // The city id is 0 for orders that do not concern the city, such as disbanding; a new home city
  // and an upgrade carry the city's id.
  void expect_unit_request(int type, int unit_id, int city_id)
  {
    std::vector<unsigned char> want = unit_request_bytes(type, unit_id, city_id);
    EXPECT_EQ(sent(want.size()), want) << "unit request of type " << type;
  }
};

// The flags follow the popup's buttons from 0 to 7, so 2 is Sentry, 3 Fortify, 5 the home city and
// 6 Upgrade.
struct present_popup_case {
  const char *what;
  int type;
  int activity;
  int homecity;
  int upgrade;           // what the warrior becomes: -1 none
  std::vector<bool> sensitive;
};

TEST_F(CityDialogUnits, ThePresentPopupOffersOnlyTheOrdersTheUnitMayTake)
{
  // Each row after the first switches off just what its state rules out. The boat loses two: it
  // cannot fortify, and only the warrior type was given something to upgrade to.
  const present_popup_case cases[] = {
      {"idle, homed elsewhere", TEST_LAND_UNIT, ACTIVITY_IDLE, 0, TEST_SEA_UNIT,
       {true, true, true, true, true, true, true, true}},
      {"sentried", TEST_LAND_UNIT, ACTIVITY_SENTRY, 0, TEST_SEA_UNIT,
       {true, true, false, true, true, true, true, true}},
      {"fortifying", TEST_LAND_UNIT, ACTIVITY_FORTIFYING, 0, TEST_SEA_UNIT,
       {true, true, true, false, true, true, true, true}},
      {"fortified", TEST_LAND_UNIT, ACTIVITY_FORTIFIED, 0, TEST_SEA_UNIT,
       {true, true, true, false, true, true, true, true}},
      {"a boat does not fortify", TEST_SEA_UNIT, ACTIVITY_IDLE, 0, TEST_SEA_UNIT,
       {true, true, true, false, true, true, false, true}},
      {"homed here", TEST_LAND_UNIT, ACTIVITY_IDLE, CITY_ID, TEST_SEA_UNIT,
       {true, true, true, true, true, false, true, true}},
      {"nothing to upgrade to", TEST_LAND_UNIT, ACTIVITY_IDLE, 0, -1,
       {true, true, true, true, true, true, false, true}},
  };
  for (const present_popup_case &c : cases) {
    SCOPED_TRACE(c.what);
    unit_info_packet u = unit_packet_make(301, 0, CITY_X, CITY_Y, c.homecity);
    u.type = c.type;
    u.activity = c.activity;
    citydlg_record *d = unit_in_city(u);
    ASSERT_NE(d, nullptr);
    // Comes after unit_in_city, which sets the warrior's successor itself, and before the click,
    // as the popup works out its buttons when it opens.
    unit_types[TEST_LAND_UNIT].obsolete_by = c.upgrade;
    // The real pointer's button 1 on the icon.
    pointer_click(d->present_icons[0], -1, -1, 1);
    // The pointer's click comes back through the X server, so the popup is waited for and not
    // expected at once.
    x_events_run_until([] { return XtNameToWidget(dialog()->shell, "presentunitsdialog") != nullptr; },
                       2000);
    Widget popup = XtNameToWidget(d->shell, "presentunitsdialog");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup_text(d->shell, "presentunitsdialog"),
              unit_info_text(player_unit_by_id(game.own_player, 301)));
    EXPECT_EQ(button_labels(popup),
              (std::vector<std::string>{"Activate unit", "Activate unit, close dialog",
                                        "Sentry unit", "Fortify unit", "Disband unit",
                                        "Make new homecity", "Upgrade unit", "Cancel"}));
    EXPECT_EQ(button_sensitivity(popup), c.sensitive);
    EXPECT_FALSE(is_sensitive(d->shell));
    // Button 7 is Cancel, which must give the dialog back its input and send no order.
    popup_press(d->shell, "presentunitsdialog", "*button7");
    EXPECT_EQ(XtNameToWidget(d->shell, "presentunitsdialog"), nullptr);
    EXPECT_TRUE(is_sensitive(d->shell));
    expect_nothing_sent();
    city_dialog_close(the_city());
    // The unit is removed so that the next row's packet brings in a new one with its own type and
    // home city.
    send_unit_removal(301);
  }
}

TEST_F(CityDialogUnits, EachOrderOfThePresentPopupSendsItsRequest)
{
  citydlg_record *d = unit_in_city(unit_packet_make(301, 0, CITY_X, CITY_Y, 0));
  ASSERT_NE(d, nullptr);
  // Opens the popup anew for each order, since any button closes it, and checks that the dialog
  // takes input again.
  auto order = [&](const char *button) {
    simulate_button_click(d->present_icons[0]);
    popup_press(d->shell, "presentunitsdialog", button);
    EXPECT_EQ(XtNameToWidget(d->shell, "presentunitsdialog"), nullptr);
    EXPECT_TRUE(is_sensitive(d->shell));
  };
  order("*button2");
  expect_activity_order(301, ACTIVITY_SENTRY);
  order("*button3");
  // The client asks for fortifying, not for fortified, which is a separate activity.
  expect_activity_order(301, ACTIVITY_FORTIFYING);
  order("*button4");
  expect_unit_request(PKT_UNIT_DISBAND, 301, 0);
  order("*button5");
  expect_unit_request(PKT_UNIT_CHANGE_HOMECITY, 301, CITY_ID);

  // Activate: the unit is idled and focused, the dialog stays.
  unit *punit = player_unit_by_id(game.own_player, 301);
  // Set by hand in the model, so that going idle is a real change and the order is sent.
  punit->activity = ACTIVITY_SENTRY;
  order("*button0");
  expect_activity_order(301, ACTIVITY_IDLE);
  ASSERT_NE(unit_focus_get(), nullptr);
  EXPECT_EQ(unit_focus_get()->id, 301);
  EXPECT_EQ(dialog(), d);

  // A unit gone while its popup is up: the button only closes the popup.
  simulate_button_click(d->present_icons[0]);
  // The popup stays up while its unit goes away, so the button must look the unit up again and not
  // use a pointer kept from the opening.
  send_unit_removal(301);
  popup_press(d->shell, "presentunitsdialog", "*button4");
  EXPECT_EQ(XtNameToWidget(d->shell, "presentunitsdialog"), nullptr);
  expect_nothing_sent();

  // Activate and close.
  client_receives_packet(unit_packet_make(302, 0, CITY_X, CITY_Y, 0));
  client_receives_packet(city_packet());
  events_drain();
  simulate_button_click(d->present_icons[0]);
  popup_press(d->shell, "presentunitsdialog", "*button1");
  // The dialog's record is gone after this order, so the checks that follow use the focus only.
  EXPECT_EQ(dialog(), nullptr);
  ASSERT_NE(unit_focus_get(), nullptr);
  EXPECT_EQ(unit_focus_get()->id, 302);
}

TEST_F(CityDialogUnits, TheSupportedPopupActivatesOrDisbands)
{
  // The unit is away from the city, so it has an icon in the supported row alone.
  unit_info_packet u = unit_packet_make(301, 0, 20, 20, CITY_ID);
  u.activity = ACTIVITY_SENTRY;
  citydlg_record *d = unit_in_city(u);
  ASSERT_NE(d, nullptr);
  pointer_click(d->support_icons[0], -1, -1, 1);
  x_events_run_until([] { return XtNameToWidget(dialog()->shell, "supportunitsdialog") != nullptr; },
                     2000);
  Widget popup = XtNameToWidget(d->shell, "supportunitsdialog");
  ASSERT_NE(popup, nullptr);
  // The shorter popup has no orders that need the unit in the city, so Disband is button 2 here
  // and not 4.
  EXPECT_EQ(button_labels(popup),
            (std::vector<std::string>{"Activate unit", "Activate unit, close dialog",
                                      "Disband unit", "Cancel"}));
  popup_press(d->shell, "supportunitsdialog", "*button2");
  expect_unit_request(PKT_UNIT_DISBAND, 301, 0);
  EXPECT_TRUE(is_sensitive(d->shell));

  simulate_button_click(d->support_icons[0]);
  popup_press(d->shell, "supportunitsdialog", "*button0");
  expect_activity_order(301, ACTIVITY_IDLE);
  EXPECT_EQ(dialog(), d);

  simulate_button_click(d->support_icons[0]);
  popup_press(d->shell, "supportunitsdialog", "*button1");
  EXPECT_EQ(dialog(), nullptr);
  ASSERT_NE(unit_focus_get(), nullptr);
  EXPECT_EQ(unit_focus_get()->id, 301);
}

TEST_F(CityDialogUnits, TheUpgradeQuestionNamesThePriceOrSaysWhyNot)
{
  citydlg_record *d = unit_in_city(unit_packet_make(301, 0, CITY_X, CITY_Y, 0));
  ASSERT_NE(d, nullptr);
  // A warrior of 10 shields into a galley of 30: 2 * 25 + 25 * 25 / 20.
  const int price = 81;
  // Leaves the upgrade's own popup open for the caller. The present popup must be gone by then and
  // the dialog sensitive again.
  auto upgrade = [&] {
    simulate_button_click(d->present_icons[0]);
    popup_press(d->shell, "presentunitsdialog", "*button6");
    EXPECT_EQ(XtNameToWidget(d->shell, "presentunitsdialog"), nullptr);
    EXPECT_TRUE(is_sensitive(d->shell));
  };

  // Of the galley's 30 shields half the warrior's 10 is taken off, leaving 25. Then 625 / 20 is
  // cut to 31, and 50 + 31 = 81, so this treasury is just enough.
  game.own_player->economic.gold = price;
  upgrade();
  // The question hangs under the main window and not under the city dialog, unlike the popup that
  // led to it.
  Widget question = XtNameToWidget(toplevel, "upgradedialog");
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(popup_text(toplevel, "upgradedialog"),
            "Upgrade Warrior to Galley for 81 gold?\nTreasury contains 81 gold.");
  EXPECT_EQ(button_labels(question), (std::vector<std::string>{"Yes", "No"}));
  popup_press(toplevel, "upgradedialog", "*button0");
  expect_unit_request(PKT_UNIT_UPGRADE, 301, CITY_ID);
  EXPECT_EQ(XtNameToWidget(toplevel, "upgradedialog"), nullptr);
  upgrade();
  popup_press(toplevel, "upgradedialog", "*button1");
  expect_nothing_sent();

  // One coin short: the note names the price and has a single button, so no request can come from
  // it.
  game.own_player->economic.gold = price - 1;
  upgrade();
  EXPECT_EQ(popup_text(toplevel, "upgradenodialog"),
            "Upgrading Warrior to Galley costs 81 gold.\nTreasury contains 80 gold.");
  EXPECT_EQ(button_labels(XtNameToWidget(toplevel, "upgradenodialog")),
            std::vector<std::string>{"Darn"});
  popup_press(toplevel, "upgradenodialog", "*button0");
  expect_nothing_sent();

  // The upgrade went away while the popup was up.
  simulate_button_click(d->present_icons[0]);
  // The popup still offers the upgrade that was possible when it opened. The press has to check
  // again and explain the refusal.
  unit_types[TEST_LAND_UNIT].obsolete_by = -1;
  popup_press(d->shell, "presentunitsdialog", "*button6");
  EXPECT_EQ(popup_text(toplevel, "upgradenodialog"), "Sorry: cannot upgrade Warrior.");
  popup_press(toplevel, "upgradenodialog", "*button0");
  EXPECT_EQ(XtNameToWidget(toplevel, "upgradenodialog"), nullptr);
  // The note belongs to the main window, so that is what must take input again after it closes.
  EXPECT_TRUE(is_sensitive(toplevel));
  expect_nothing_sent();
}

}  // namespace
