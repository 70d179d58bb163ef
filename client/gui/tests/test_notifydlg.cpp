// The notify, message and input dialogs in the X start-up of this
// process: the notify dialog's title, its headline widened to the text and
// the main window waiting for Close; the dialogs of events on tiles, each
// with its own "Goto and Close"; a message dialog's buttons; and the input
// popup with Return, an empty field, Cancel and the new-city question
// that a server's name suggestion opens.
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/Xaw/Form.h>
#include <X11/StringDefs.h>

#include <cstdint>
#include <string>
#include <vector>

#include "client_feed.h"
#include "clinet.h"
#include "fake_server.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "gui_test_support.h"
#include "inputdlg.h"
#include "map.h"
#include "notifydlg.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_request.h"
#include "packets_world.h"
#include "player.h"
#include "qelclient.h"
#include "test_world.h"
#include "widget_probe.h"

namespace {

// The buttons pressed, as "name data" (input popups add their text).
std::vector<std::string> presses;

class Dialogs : public MainWindowTest {
protected:
  // The dialogs open over a running game with one player on an 80 by 50 map, large enough that the
  // tiles the tests go to can be centred exactly. The recorded presses belong to the whole process
  // and are emptied for each test.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    ASSERT_TRUE(connect_dialog_skipped());
    world_reset(80, 50);
    world_players(1);
    game.own_player_index = 0;
    game.own_player = player_by_number(0);
    client_state_set(CLIENT_GAME_RUNNING_STATE);
    x_events_run(50);
    presses.clear();
  }
  // Only a test that started a fake server has a listener of 0 or more, so the others skip the
  // stop.
  void TearDown() override
  {
    if (server.listener >= 0) {
      fake_server_stop(server);
    }
    MainWindowTest::TearDown();
  }

  // Kept in the fixture and not in the test, so that TearDown stops the server even when an
  // assertion ends the test early.
  fake_server server;
};

// The popups of the top-level shell with the name, oldest first.
std::vector<Widget> popups_named(const char *name)
{
  // Reads the shell's private popup list, because popups are not among a widget's ordinary
  // children. Xt destroys in two steps and a shell can stay listed after the first, so those
  // marked as being destroyed are left out. Popups whose parent is main_form are not found here.
  std::vector<Widget> found;
  for (Cardinal i = 0; i < toplevel->core.num_popups; i++) {
    Widget shell = toplevel->core.popup_list[i];
    if (!shell->core.being_destroyed && strcmp(XtName(shell), name) == 0) {
      found.push_back(shell);
    }
  }
  return found;
}

// The dots in a path such as "notifyform.notifylabel" bind tightly, so each name must be a direct
// child of the one before. A missing part gives null, which the tests use to show that a button
// was not made.
Widget child(Widget shell, const char *path)
{
  return XtNameToWidget(shell, path);
}

std::string title_of(Widget shell)
{
  const char *title = nullptr;
  XtVaGetValues(shell, XtNtitle, &title, nullptr);
  return title ? title : "";
}

// Returned as a pair, so that one comparison checks both coordinates of the tile in the middle of
// the map view.
std::pair<int, int> view_centre()
{
  int x = 0;
  int y = 0;
  mapcanvas_center_tile(&x, &y);
  return {x, y};
}

}  // namespace

TEST_F(Dialogs, TheNotifyDialogHoldsTheMainWindowUntilClose)
{
  // The "%s" and "%d" show that the text is taken as it is and never used as a format, which would
  // read arguments that were not passed.
  notify_dialog_open("Wonders of the World", "Wonders",
                     "The Great Library (Ona, of the Amber)\n%s and %d stay as they are");
  std::vector<Widget> shells = popups_named("Wonders of the World");
  ASSERT_EQ(shells.size(), 1u);
  Widget shell = shells[0];
  EXPECT_EQ(title_of(shell), "Wonders of the World");
  EXPECT_EQ(label_of(child(shell, "notifyform.notifyheadline")), "Wonders");
  EXPECT_EQ(label_of(child(shell, "notifyform.notifylabel")),
            "The Great Library (Ona, of the Amber)\n%s and %d stay as they are");
  EXPECT_EQ(label_of(child(shell, "notifyform.notifycommand")), "Close");
  EXPECT_EQ(child(shell, "notifyform.notifygotocommand"), nullptr);
  // The grey headline spans the text below it.
  EXPECT_EQ(widget_width(child(shell, "notifyform.notifyheadline")),
            widget_width(child(shell, "notifyform.notifylabel")));
  // An insensitive main form takes no clicks or keys, and that is how the dialog holds the player
  // until Close.
  EXPECT_FALSE(XtIsSensitive(main_form));
  Display *dpy = XOpenDisplay(test_display().c_str());
  ASSERT_NE(dpy, nullptr);
  // The requests of this process may still wait in its buffer. XSync makes the server handle them
  // before the second connection looks for the window.
  XSync(display, False);
  EXPECT_NE(titled_window_wait(dpy, "Wonders of the World", 5), 0u);
  XCloseDisplay(dpy);

  // The real pointer on Close.
  pointer_click(child(shell, "notifyform.notifycommand"));
  x_events_run_until([] { return popups_named("Wonders of the World").empty(); }, 3000);
  EXPECT_TRUE(popups_named("Wonders of the World").empty());
  EXPECT_TRUE(XtIsSensitive(main_form));
}

TEST_F(Dialogs, EachEventDialogGoesToItsOwnTile)
{
  // Two dialogs with the same shell name are open at once, so they can be told apart only by their
  // order in the popup list: Ona first, then Bel.
  notify_goto_dialog_open("Tip", "Ona", 40, 25);
  notify_goto_dialog_open("Tip", "Bel", 60, 30);
  // These leave the main window to the player.
  EXPECT_TRUE(XtIsSensitive(main_form));
  std::vector<Widget> shells = popups_named("Message:");
  ASSERT_EQ(shells.size(), 2u);
  for (Widget shell : shells) {
    EXPECT_EQ(label_of(child(shell, "notifyform.notifygotocommand")), "Goto and Close");
    // A short text: the headline spans the two buttons.
    Dimension buttons = static_cast<Dimension>(
        widget_width(child(shell, "notifyform.notifycommand"))
        + widget_width(child(shell, "notifyform.notifygotocommand")));
    EXPECT_EQ(widget_width(child(shell, "notifyform.notifyheadline")), buttons);
  }
  Widget ona = shells[0];
  Widget bel = shells[1];
  // The newer dialog is used first and the older one second. If the tile were shared between
  // dialogs, the second press would go to (60, 30) again and not to (40, 25).
  simulate_button_click(child(bel, "notifyform.notifygotocommand"));
  x_events_run(50);
  EXPECT_EQ(view_centre(), std::make_pair(60, 30));
  EXPECT_EQ(popups_named("Message:"), std::vector<Widget>{ona});
  simulate_button_click(child(ona, "notifyform.notifygotocommand"));
  x_events_run(50);
  EXPECT_EQ(view_centre(), std::make_pair(40, 25));
  EXPECT_TRUE(popups_named("Message:").empty());

  // Close goes without moving the map.
  notify_goto_dialog_open("Popup Request", "Game: Cam is lost.", 10, 20);
  simulate_button_click(child(popups_named("Message:")[0], "notifyform.notifycommand"));
  x_events_run(50);
  // The view still stands where Ona's dialog left it, not at the (10, 20) of this event.
  EXPECT_EQ(view_centre(), std::make_pair(40, 25));
  EXPECT_TRUE(popups_named("Message:").empty());
  EXPECT_TRUE(XtIsSensitive(main_form));
}

TEST_F(Dialogs, AnEventAtTileZeroIsAPlainNotice)
{
  // Tile (0, 0) means no place, so there is no Goto button and, unlike an event with a tile, the
  // notice holds the main window until it is closed.
  notify_goto_dialog_open("Popup Request", "Game: a notice without a tile.", 0, 0);
  std::vector<Widget> shells = popups_named("Message:");
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_EQ(child(shells[0], "notifyform.notifygotocommand"), nullptr);
  EXPECT_EQ(label_of(child(shells[0], "notifyform.notifyheadline")), "Popup Request");
  EXPECT_FALSE(XtIsSensitive(main_form));
  simulate_button_click(child(shells[0], "notifyform.notifycommand"));
  x_events_run(50);
  EXPECT_TRUE(popups_named("Message:").empty());
  EXPECT_TRUE(XtIsSensitive(main_form));
}

namespace {

// The callback data is a small number carried in the pointer itself, so it is turned back into an
// integer and never followed. Button 1 with data 8 gives "button1 8".
std::string press_line(Widget w, XtPointer client_data)
{
  return std::string(XtName(w)) + " " + std::to_string(reinterpret_cast<intptr_t>(client_data));
}

// The line is recorded before the dialog goes, because it needs the button's name. The dialog is
// found from the button that was pressed.
void message_press(Widget w, XtPointer client_data, XtPointer)
{
  presses.push_back(press_line(w, client_data));
  message_dialog_destroy(w);
}

// Records the text and leaves the popup up: only its owner takes it down.
void input_press(Widget w, XtPointer client_data, XtPointer)
{
  // The brackets make an empty text visible: Ok on an empty field gives "iokcommand 5 []".
  presses.push_back(press_line(w, client_data) + " [" + input_dialog_text(w) + "]");
}

}  // namespace

TEST_F(Dialogs, AMessageDialogHasAButtonForEveryCallback)
{
  // A dialog's block of resources: its title and its buttons' layout.
  XrmDatabase resources = XtDatabase(display);
  for (const char *line : {"Marovan*testquestion.title: _(\"A Question\")",
                           "Marovan*testquestion*button0.label: _(\"Yes\")",
                           "Marovan*testquestion*button0.fromVert: dlabel",
                           "Marovan*testquestion*button1.fromVert: dlabel",
                           "Marovan*testquestion*button1.fromHoriz: button0",
                           "Marovan*testquestion*button2.fromVert: dlabel",
                           "Marovan*testquestion*button2.fromHoriz: button1"}) {
    XrmPutLineResource(&resources, line);
  }
  auto data = [](intptr_t value) { return reinterpret_cast<XtPointer>(value); };
  Widget shell = message_dialog_open(main_form, "testquestion", "Really %s?",
                                     {{message_press, data(7), 0},
                                      {message_press, data(8), 1},
                                      {message_press, data(9), 0}});
  EXPECT_FALSE(XtIsSensitive(main_form));
  EXPECT_EQ(XtParent(shell), main_form);
  // The title and the label come out without the _("...") around them in the resource lines.
  EXPECT_EQ(title_of(shell), "A Question");
  EXPECT_EQ(label_of(child(shell, "dform.dlabel")), "Really %s?");
  EXPECT_EQ(label_of(child(shell, "dform.button0")), "Yes");
  // The buttons are numbered from 0 in the order of the callbacks, so three entries make button0
  // to button2 and no button3.
  for (const char *name : {"dform.button0", "dform.button1", "dform.button2"}) {
    EXPECT_NE(child(shell, name), nullptr) << name;
  }
  EXPECT_EQ(child(shell, "dform.button3"), nullptr);
  pointer_click(child(shell, "dform.button1"));
  x_events_run_until([] { return !presses.empty(); }, 3000);
  // Exactly one line shows that the click reached the middle callback alone, with its own data.
  EXPECT_EQ(presses, (std::vector<std::string>{"button1 8"}));
  EXPECT_TRUE(XtIsSensitive(main_form));
  x_events_run(50);
  // This dialog is a popup of main_form, so it is looked up there. The events run before the check
  // let Xt finish the destruction.
  EXPECT_EQ(XtNameToWidget(main_form, "testquestion"), nullptr);

  // Without buttons it stays until its owner destroys it.
  Widget bare = message_dialog_open(main_form, "testnotice", "Only text", {});
  EXPECT_EQ(child(bare, "dform.button0"), nullptr);
  x_events_run(100);
  EXPECT_NE(XtNameToWidget(main_form, "testnotice"), nullptr);
  XtDestroyWidget(bare);
}

TEST_F(Dialogs, ReturnInTheInputFieldIsOk)
{
  // Ok and Cancel share one callback and differ only in button name and data: 5 for Ok, and null
  // for Cancel, which is recorded as 0.
  Widget shell = input_dialog_open(main_form, "testinput", "Name?", "Ona", input_press,
                                   reinterpret_cast<XtPointer>(5), input_press, nullptr);
  EXPECT_FALSE(XtIsSensitive(main_form));
  Widget field = child(shell, "iform.iinput");
  EXPECT_EQ(text_of(field), "Ona");
  EXPECT_EQ(label_of(child(shell, "iform.iokcommand")), "Ok");
  EXPECT_EQ(label_of(child(shell, "iform.icancelcommand")), "Cancel");

  // The real keyboard: a new name, then Return.
  pointer_click(field);
  // The click before this gives the field the keyboard. Retyping replaces "Ona", so the recorded
  // text is the new name alone.
  xdotool_field_retype("Bel Tor");
  xdotool_run({"key", "Return"});
  x_events_run_until([] { return !presses.empty(); }, 3000);
  EXPECT_EQ(presses, (std::vector<std::string>{"iokcommand 5 [Bel Tor]"}));
  // Neither button takes the popup down.
  EXPECT_FALSE(XtIsSensitive(main_form));

  // An empty field is an empty text; Cancel carries its own data.
  presses.clear();
  XtVaSetValues(field, XtNstring, "", nullptr);
  simulate_button_click(child(shell, "iform.iokcommand"));
  // Cancel can be pressed right after Ok because input_press leaves the popup up, so both lines
  // come from the same dialog.
  simulate_button_click(child(shell, "iform.icancelcommand"));
  EXPECT_EQ(presses, (std::vector<std::string>{"iokcommand 5 []", "icancelcommand 0 []"}));
  EXPECT_FALSE(XtIsSensitive(main_form));
  // Takes a button of the popup, not the shell, as a callback would pass it. Only this call gives
  // the main window back.
  destroy_input_dialog(child(shell, "iform.icancelcommand"));
  EXPECT_TRUE(XtIsSensitive(main_form));
}

TEST_F(Dialogs, TheServersNameSuggestionAsksForTheNewCitysName)
{
  server = fake_server_start();
  fake_server_connect_client(server);
  int type = 0;
  // The client's first packet is its request to join. It is taken off here, so that the next one
  // read is the answer to the dialog.
  packet_record_free(PKT_JOIN_REQUEST, fake_server_next_packet(server, &type));
  // The suggestions below name these units by id, so both must exist in the client before the
  // packets arrive.
  world_add_unit(0, 401, 4, 4);
  world_add_unit(0, 402, 5, 4);
  // Builds the packet as the server would and feeds it through the client core. The copy is
  // bounded by the size of the packet's name array.
  auto suggest = [](int id, const char *name) {
    city_name_suggestion_packet suggestion = {id, ""};
    safe_strcpy_array(suggestion.name, name);
    client_receives(
        [&](connection *pc) { write_packet_city_name_suggestion(pc, &suggestion); });
  };
  suggest(401, "Ona");
  std::vector<Widget> shells = popups_named("shellnewcityname");
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_EQ(title_of(shells[0]), "Build New City");
  EXPECT_EQ(label_of(child(shells[0], "iform.ilabel")), "What should we call our new city?");
  EXPECT_EQ(widget_width(child(shells[0], "iform.iinput")), 220);
  EXPECT_FALSE(XtIsSensitive(main_form));
  // The field itself accepts all 38 characters. The request carries only the first 31, which end
  // at "reques".
  XtVaSetValues(child(shells[0], "iform.iinput"), XtNstring,
                "A name far longer than a request holds", nullptr);
  simulate_button_click(child(shells[0], "iform.iokcommand"));
  x_events_run(50);
  EXPECT_TRUE(popups_named("shellnewcityname").empty());
  EXPECT_TRUE(XtIsSensitive(main_form));
  void *packet = fake_server_next_packet(server, &type);
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(type, PKT_UNIT_BUILD_CITY);
  auto *request = static_cast<unit_request_packet *>(packet);
  EXPECT_EQ(request->unit_id, 401);
  EXPECT_STREQ(request->name, "A name far longer than a reques");
  // The record belongs to the caller and is freed with the type it was read as, so this comes
  // after the last use of request.
  packet_record_free(type, packet);

  // Cancel sends nothing.
  suggest(402, "Bel");
  simulate_button_click(child(popups_named("shellnewcityname")[0], "iform.icancelcommand"));
  x_events_run(50);
  EXPECT_TRUE(popups_named("shellnewcityname").empty());
  // A null after the short wait means that no packet came. The build request was already taken off
  // above, so nothing older can be mistaken for one.
  EXPECT_EQ(fake_server_next_packet(server, &type, 200), nullptr);
}
