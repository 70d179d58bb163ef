// The nation dialog in the X start-up of this process, over a small set of
// nations sent as ruleset packets and a scripted server: the toggles in
// name order, Ok with its checks and the choice it sends, the leader menu,
// taken nations, the city styles, Disconnect, and the server's acceptance.
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/AsciiText.h>
#include <X11/Xaw/Toggle.h>

#include <cstring>
#include <string>
#include <vector>

#include "capability.h"
#include "client_feed.h"
#include "clinet.h"
#include "fake_server.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "gui_test_support.h"
#include "nation.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "packets_ruleset.h"
#include "qelclient.h"
#include "rand.h"
#include "support.h"
#include "widget_probe.h"

namespace {

// One nation of the ruleset. Its position in the table below is the id sent to the client, and so
// also the number expected back in the choice packet.
struct test_nation {
  const char *name;
  std::vector<std::pair<const char *, int>> leaders;  // name, is_male
  int style;
};

// Playable first; the last one is not. Style 1 needs an advance.
const std::vector<test_nation> test_nations = {
    {"zebrani", {{"Zed", 1}}, 0},
    {"Amber", {{"Ava", 0}, {"Bo", 1}}, 2},
    {"beryl", {{"Bel", 0}}, 0},
    {"Cobalt", {{"Cob", 1}}, 2},
    {"Dune", {{"Dara", 0}}, 1},
    {"Ember", {{"Emm", 1}}, 0},
    {"Wild", {{"Nobody", 1}}, 0},
};
const char *const style_names[] = {"Stone", "Glass", "Wood"};
// The advance each style needs, by style number. Style 1 needs one and is not offered, so the
// dialog's two style toggles stand for styles 0 and 2.
const int style_techs[] = {0, 5, 0};

// Sends the control packet first, since it announces how many styles and nations follow. The first
// `playable` nations can be chosen: with 6 of the 7 loaded, "Wild" is known to the client but gets
// no toggle.
void rules_send(int playable)
{
  ruleset_control_packet control = {};
  control.government_count = 1;
  control.num_tech_types = 10;
  control.nations_loaded = static_cast<int>(test_nations.size());
  control.nations_playable = playable;
  control.city_style_count = 3;
  control.partisan_req[0] = A_LAST;
  client_receives([&](connection *pc) {
    write_packet_ruleset_control(pc, &control);
    for (int i = 0; i < 3; i++) {
      // The name is a character array, so the braces leave it empty and it is copied in on the
      // next line.
      ruleset_city_packet style = {i, style_techs[i], -1, {}, "city.x", "-"};
      safe_strcpy_array(style.name, style_names[i]);
      write_packet_ruleset_city(pc, &style);
    }
    for (size_t i = 0; i < test_nations.size(); i++) {
      ruleset_nation_packet n = {};
      n.id = static_cast<int>(i);
      safe_strcpy_array(n.name, test_nations[i].name);
      n.leader_count = static_cast<int>(test_nations[i].leaders.size());
      for (size_t k = 0; k < test_nations[i].leaders.size(); k++) {
        safe_strcpy_array(n.leaders[k].name, test_nations[i].leaders[k].first);
        n.leaders[k].is_male = test_nations[i].leaders[k].second;
      }
      n.city_style = test_nations[i].style;
      write_packet_ruleset_nation(pc, &n);
    }
  });
}

// The same packet type carries both the offer and the acceptance. taken_low has one bit for each
// nation number already taken; (0, 0) offers them all, while (0, 0xffff) is the acceptance that
// closes the dialog.
void offer_send(int taken_low, int taken_high)
{
  generic_values_packet offer = {0, taken_low, taken_high};
  client_receives(
      [&](connection *pc) { write_packet_generic_values(pc, PKT_SELECT_NATION, &offer); });
}

// Turns a name into the nation's number, which differs from its toggle's position because the
// toggles are sorted. Callers pass names from the table: the -1 for an unknown one is no valid
// shift or index.
int nation_index(const char *name)
{
  for (size_t i = 0; i < test_nations.size(); i++) {
    if (std::string(test_nations[i].name) == name) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Paths below "racesform", to which the position of a toggle is appended. The position counts what
// is displayed: nation toggle 0 is "Amber", which is nation 1.
const std::string NATIONS = "racestogglesform.racestoggle";
const std::string STYLES = "racesstyleform.racesstyle";
const std::string SEXES = "racessexform.racessextoggle";

// Fixture with a real connection to a scripted server. Rules and offers are fed to the client
// through client_receives, and what the dialog sends is read at the server's end. Each test calls
// dialog_open first, because `shell`, and with it every lookup by part(), is null until then.
class NationDialog : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    capability_setup();
    // The dialog opens on a random nation, so a fixed seed keeps runs alike. The tests still do
    // not count on a particular one: they read what is chosen or choose for themselves.
    rand_seed(35);
    server = fake_server_start();
    // Connected through the connect dialog, as a player would.
    ASSERT_TRUE(pre_game_reached());
    safe_strcpy_array(connect_host, "127.0.0.1");
    connect_port = server.port;
    Widget connect = XtNameToWidget(toplevel, "connectdialog");
    XtVaSetValues(XtNameToWidget(connect, "cform.chosti"), XtNstring, "127.0.0.1", nullptr);
    XtVaSetValues(XtNameToWidget(connect, "cform.cporti"), XtNstring,
                  std::to_string(server.port).c_str(), nullptr);
    simulate_button_click(XtNameToWidget(connect, "cform.cconnectc"));
    ASSERT_TRUE(fake_server_accept(server));
    int type = 0;
    // Takes the client's first packet, sent on joining, out of the stream. If it stayed there,
    // choice_sent would read it as the choice and nothing_sent would fail.
    void *join = fake_server_next_packet(server, &type);
    ASSERT_NE(join, nullptr);
    packet_record_free(type, join);
  }
  void TearDown() override
  {
    fake_server_stop(server);
    // A control packet of no items frees the tables.
    ruleset_control_packet none = {};
    none.partisan_req[0] = A_LAST;
    // The client itself must process this packet, so it comes before the base class's clean-up.
    client_receives([&](connection *pc) { write_packet_ruleset_control(pc, &none); });
    MainWindowTest::TearDown();
  }

  // The rules, then the server's first offer in pre-game.
  void dialog_open(int playable = 6)
  {
    // The rules must arrive before the offer, because the offer opens the dialog and its toggles
    // are made from the nations known by then.
    rules_send(playable);
    offer_send(0, 0);
    shell = XtNameToWidget(toplevel, "racespopup");
    ASSERT_NE(shell, nullptr);
  }

  // The dots allow no skipped level, so the path has to name each widget on the way down. A part
  // that does not exist gives null, which tests use to show that there is no further toggle.
  Widget part(const std::string &path) { return XtNameToWidget(shell, ("racesform." + path).c_str()); }
  Widget nation_toggle(int k) { return part(NATIONS + std::to_string(k)); }
  Widget style_toggle(int k) { return part(STYLES + std::to_string(k)); }
  Widget sex_toggle(int k) { return part(SEXES + std::to_string(k)); }
  Widget leader() { return part("racesleaderform.racesleader"); }

  // The toggle of the group that is set, -1 for none.
  int chosen(const std::string &group, int count)
  {
    // Finds the first set toggle. `count` must not exceed the toggles that exist, since the state
    // is read without a check for null. For the sexes 0 is male and 1 female.
    for (int k = 0; k < count; k++) {
      Boolean set = False;
      XtVaGetValues(part(group + std::to_string(k)), XtNstate, &set, nullptr);
      if (set) {
        return k;
      }
    }
    return -1;
  }

  Widget toggle_named(const char *name)
  {
    // Covers the six toggles of the default dialog_open; a name without a toggle among them gives
    // null.
    for (int k = 0; k < 6; k++) {
      if (label_of(nation_toggle(k)) == name) {
        return nation_toggle(k);
      }
    }
    return nullptr;
  }

  void ok_press() { simulate_button_click(part("racesactionform.racesokcommand")); }

  alloc_nation_packet choice_sent()
  {
    int type = 0;
    auto *packet = static_cast<alloc_nation_packet *>(fake_server_next_packet(server, &type, 2000));
    // The record is copied before it is freed, so the caller can go on using the result. If no
    // packet arrives, the -1 values remain and the caller's comparisons fail without a null
    // pointer being read.
    alloc_nation_packet copy = {-1, "", -1, -1};
    EXPECT_NE(packet, nullptr);
    if (packet) {
      EXPECT_EQ(type, PKT_ALLOC_NATION);
      copy = *packet;
      packet_record_free(type, packet);
    }
    return copy;
  }

  void nothing_sent()
  {
    // That nothing was sent can only be shown by waiting a while, so the limit is much shorter
    // than in choice_sent. Packets sent earlier must have been read already.
    int type = 0;
    EXPECT_EQ(fake_server_next_packet(server, &type, 200), nullptr);
  }

  fake_server server;
  Widget shell = nullptr;
};

}  // namespace

TEST_F(NationDialog, TheOfferOpensItWithTheNationsInNameOrderFiveToARow)
{
  dialog_open();
  EXPECT_EQ(client_state_get(), CLIENT_SELECT_RACE_STATE);
  const char *title = nullptr;
  XtVaGetValues(shell, XtNtitle, &title, nullptr);
  EXPECT_STREQ(title, "What Nation Will You Be?");
  EXPECT_FALSE(XtIsSensitive(main_form));
  std::vector<std::string> labels;
  for (int k = 0; k < 6; k++) {
    labels.push_back(label_of(nation_toggle(k)));
  }
  // The order ignores case: by character codes "beryl" would come after "Ember". "zebrani" is
  // nation 0 and yet comes last.
  EXPECT_EQ(labels, (std::vector<std::string>{"Amber", "beryl", "Cobalt", "Dune", "Ember",
                                              "zebrani"}));
  // Six playable nations fill toggles 0 to 5; the seventh loaded one has none.
  EXPECT_EQ(nation_toggle(6), nullptr);
  Widget below = nullptr;
  Widget beside = nullptr;
  // With five to a row, toggle 5 begins the second row: it hangs below toggle 0 and has no left
  // neighbour, while toggle 4 still stands beside 3.
  XtVaGetValues(nation_toggle(5), XtNfromVert, &below, XtNfromHoriz, &beside, nullptr);
  EXPECT_EQ(below, nation_toggle(0));
  EXPECT_EQ(beside, nullptr);
  XtVaGetValues(nation_toggle(4), XtNfromHoriz, &beside, nullptr);
  EXPECT_EQ(beside, nation_toggle(3));
  // Only the styles that need no advance are offered.
  EXPECT_EQ(label_of(style_toggle(0)), "Stone");
  EXPECT_EQ(label_of(style_toggle(1)), "Wood");
  EXPECT_EQ(style_toggle(2), nullptr);
  EXPECT_EQ(label_of(sex_toggle(0)), "Male  ");
  EXPECT_EQ(label_of(part("racesleaderform.racesleaderpickmenubutton")), "Pick Name");
  EXPECT_EQ(label_of(part("racesactionform.racesokcommand")), " Ok ");
  // Two nation toggles wide, as the toggles were made: with room for
  // the longest name ("zebrani") and a "W".
  int distance = 0;
  XtVaGetValues(part("racesleaderform"), XtNdefaultDistance, &distance, nullptr);
  // The probe is never managed, so it does not appear. It is made in the same form as the nation
  // toggles to take the same resources, and is only asked for its preferred size. The leader field
  // should be as wide as two such toggles with their borders and the form's gap.
  Widget probe = XtVaCreateWidget("probe", toggleWidgetClass, part("racestogglesform"), XtNlabel,
                                  "        W", nullptr);
  XtWidgetGeometry preferred = {};
  XtQueryGeometry(probe, nullptr, &preferred);
  EXPECT_EQ(widget_width(leader()), distance + 2 * (preferred.width + probe->core.border_width));
  XtDestroyWidget(probe);

  // A random nation starts chosen, with one of its leaders and its style.
  int k = chosen(NATIONS, 6);
  ASSERT_GE(k, 0);
  // Goes from the toggle's label back to the table, since the toggle's position says nothing about
  // the nation's number.
  const test_nation &n = test_nations[nation_index(label_of(nation_toggle(k)).c_str())];
  std::string leader_name = text_of(leader());
  bool known = false;
  for (const auto &l : n.leaders) {
    if (leader_name == l.first) {
      known = true;
      EXPECT_EQ(chosen(SEXES, 2), l.second ? 0 : 1);
    }
  }
  EXPECT_TRUE(known) << leader_name;
  // Style 2 is the second toggle. A nation of style 0 has the first, and so has Dune, whose style
  // 1 is not offered.
  EXPECT_EQ(chosen(STYLES, 2), n.style == 2 ? 1 : 0);

  x_events_run(100);
  std::string shot = test_output_file("qelclient-nation-dialog.png");
  EXPECT_GE(window_screenshot(test_display(), XtWindow(shell), shot, 4), 4);
  RecordProperty("screenshot", shot);
}

TEST_F(NationDialog, OkSendsTheChoiceWithTheFirstLetterInUpperCase)
{
  dialog_open();
  simulate_button_click(toggle_named("Cobalt"));
  // Typed on the real keyboard; Return in the field is Ok.
  pointer_click(leader());
  xdotool_field_retype("zorro the Bold");
  xdotool_run({"key", "Return"});
  x_events_run(200);
  alloc_nation_packet sent = choice_sent();
  // The packet carries ruleset numbers and not toggle positions: Cobalt is toggle 2 but nation 3,
  // and its style is toggle 1 but style 2.
  EXPECT_EQ(sent.nation_no, nation_index("Cobalt"));
  EXPECT_STREQ(sent.name, "Zorro the Bold");
  EXPECT_EQ(sent.is_male, 1);
  EXPECT_EQ(sent.city_style, 2);
  // The dialog waits for the server's answer; another press sends again.
  EXPECT_EQ(XtNameToWidget(toplevel, "racespopup"), shell);
  // The dialog is still open with its choices, so changing the sex alone is enough for a second,
  // different packet.
  simulate_button_click(sex_toggle(1));
  ok_press();
  EXPECT_EQ(choice_sent().is_male, 0);
}

TEST_F(NationDialog, APickedFemaleLeaderSwitchesTheSex)
{
  dialog_open();
  simulate_button_click(toggle_named("Amber"));
  Widget menu = part("racesleaderform.racesleaderpickmenubutton.menu");
  ASSERT_NE(menu, nullptr);
  // "Ava" comes last so that the check after the loop sees the sex change from Bo's male to
  // female. After each pick the text cursor stands behind the name, at 2 for "Bo" and 3 for "Ava".
  for (const char *name : {"Bo", "Ava"}) {
    Widget entry = XtNameToWidget(menu, name);
    ASSERT_NE(entry, nullptr) << name;
    XtCallCallbacks(entry, XtNcallback, nullptr);
    EXPECT_EQ(text_of(leader()), name);
    EXPECT_EQ(XawTextGetInsertionPoint(leader()), static_cast<XawTextPosition>(strlen(name)));
  }
  EXPECT_EQ(chosen(SEXES, 2), 1);
  // Another nation brings its own leaders.
  simulate_button_click(toggle_named("Ember"));
  // The menu is looked up again because its entries now belong to another nation.
  menu = part("racesleaderform.racesleaderpickmenubutton.menu");
  EXPECT_EQ(XtNameToWidget(menu, "Ava"), nullptr);
  EXPECT_NE(XtNameToWidget(menu, "Emm"), nullptr);
  EXPECT_EQ(text_of(leader()), "Emm");
  EXPECT_EQ(chosen(SEXES, 2), 0);
}

TEST_F(NationDialog, ATakenNationIsGreyedAndItsChoiceCleared)
{
  dialog_open();
  Widget amber = toggle_named("Amber");
  simulate_button_click(amber);
  // Amber is nation 1 and Dune nation 4, so the mask is 2 | 16 = 18. The open dialog takes the new
  // offer in place: the toggle found before it is still the one checked after it.
  offer_send(1 << nation_index("Amber") | 1 << nation_index("Dune"), 0);
  EXPECT_FALSE(XtIsSensitive(amber));
  EXPECT_FALSE(XtIsSensitive(toggle_named("Dune")));
  EXPECT_TRUE(XtIsSensitive(toggle_named("beryl")));
  EXPECT_EQ(chosen(NATIONS, 6), -1);
  ok_press();
  EXPECT_EQ(last_line_of(output_window_text), "You must select a nation.");
  nothing_sent();

  // A choice the offer leaves free stays.
  simulate_button_click(toggle_named("beryl"));
  // Only bit 1 is set here and beryl is nation 2, so its toggle must keep the choice.
  offer_send(1 << nation_index("Amber"), 0);
  EXPECT_EQ(label_of(nation_toggle(chosen(NATIONS, 6))), "beryl");
}

TEST_F(NationDialog, StylesFollowTheNationAndAClickClearsTheChosenStyle)
{
  dialog_open();
  // Dune's own style needs an advance: the first offered one is taken.
  simulate_button_click(toggle_named("Dune"));
  EXPECT_EQ(chosen(STYLES, 2), 0);
  simulate_button_click(toggle_named("Amber"));
  EXPECT_EQ(chosen(STYLES, 2), 1);
  // Amber and Cobalt share style 2. Choosing the nation must set that style even if it is set
  // already, and must not flip it off as a second click on the style toggle does further down.
  simulate_button_click(toggle_named("Cobalt"));
  EXPECT_EQ(chosen(STYLES, 2), 1);

  // The chosen nation stays chosen when clicked; the chosen style clears.
  simulate_button_click(toggle_named("Cobalt"));
  EXPECT_EQ(label_of(nation_toggle(chosen(NATIONS, 6))), "Cobalt");
  simulate_button_click(style_toggle(1));
  EXPECT_EQ(chosen(STYLES, 2), -1);
  ok_press();
  EXPECT_EQ(last_line_of(output_window_text), "You must select your city style.");
  nothing_sent();
}

TEST_F(NationDialog, ALeaderNameMustBePrintableAndASexChosen)
{
  dialog_open();
  // The character \001 is a control character, which makes the name illegal although the rest can
  // be printed.
  XtVaSetValues(leader(), XtNstring, "Bad\001name", nullptr);
  ok_press();
  EXPECT_EQ(last_line_of(output_window_text), "You must type a legal name.");
  XawToggleUnsetCurrent(sex_toggle(0));
  ok_press();
  // The name is still the illegal one, so this message also shows that the sex is checked before
  // the name.
  EXPECT_EQ(last_line_of(output_window_text), "You must select your sex.");
  nothing_sent();
  // An empty name passes here; the server has the last word.
  simulate_button_click(sex_toggle(0));
  XtVaSetValues(leader(), XtNstring, "", nullptr);
  ok_press();
  // Raising the first letter to upper case must cope with a name that has no letters.
  EXPECT_STREQ(choice_sent().name, "");
}

TEST_F(NationDialog, DisconnectReturnsToTheConnectDialog)
{
  dialog_open();
  simulate_button_click(part("racesactionform.racesdisconnectcommand"));
  EXPECT_EQ(XtNameToWidget(toplevel, "racespopup"), nullptr);
  // The main window's form is given back; the connect dialog holds the
  // whole window now.
  EXPECT_TRUE(main_form->core.sensitive);
  // XtIsSensitive also asks the ancestors and the toplevel is insensitive here, so it would report
  // the main form as insensitive too. That is why the check above reads the form's own flag from
  // its core part.
  EXPECT_FALSE(XtIsSensitive(toplevel));
  EXPECT_EQ(client_state_get(), CLIENT_PRE_GAME_STATE);
  EXPECT_NE(XtNameToWidget(toplevel, "connectdialog"), nullptr);
  EXPECT_EQ(last_line_of(output_window_text), "Disconnecting from server.");
  EXPECT_EQ(server_connection.sock, -1);
}

TEST_F(NationDialog, TheAcceptanceClosesItAndTheGameStateStartsTheGame)
{
  dialog_open();
  offer_send(0, 0xffff);
  EXPECT_EQ(XtNameToWidget(toplevel, "racespopup"), nullptr);
  EXPECT_TRUE(XtIsSensitive(main_form));
  // Acceptance alone does not start the game: the client waits in this state until the server's
  // game state packet, sent next, moves it on.
  EXPECT_EQ(client_state_get(), CLIENT_WAITING_STATE);
  int running = CLIENT_GAME_RUNNING_STATE;
  client_receives(
      [&](connection *pc) { write_packet_generic_integer(pc, PKT_GAME_STATE, &running); });
  EXPECT_EQ(client_state_get(), CLIENT_GAME_RUNNING_STATE);
}

TEST_F(NationDialog, WithoutPlayableNationsThereIsNothingToChoose)
{
  // All seven nations are still loaded but none is playable, so no random nation can be chosen and
  // the leader field stays empty. Ok then has to stop at its first check.
  dialog_open(0);
  EXPECT_EQ(nation_toggle(0), nullptr);
  EXPECT_EQ(text_of(leader()), "");
  ok_press();
  EXPECT_EQ(last_line_of(output_window_text), "You must select a nation.");
  nothing_sent();
}
