// The worklists dialog and the worklist editor over a game built in the
// client's model: each change of a global worklist as the requests a
// scripted server reads (byte for byte), the editor's rows and buttons,
// its limits, and its hand-over to the worklists dialog and the city
// dialog.
#include "game_dialog_fixture.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/List.h>
#include <X11/Xaw/Toggle.h>

#include <string>
#include <vector>

#include "city.h"
#include "city_world.h"
#include "citydlg.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "helpdlg.h"
#include "improvement.h"
#include "packets.h"
#include "player.h"
#include "support.h"
#include "tech.h"
#include "test_world.h"
#include "unittype.h"
#include "wldlg.h"
#include "worklist.h"

namespace {

constexpr int WARRIORS = 0;
constexpr int TRIREME = 1;
constexpr int PIKEMEN = 2;
constexpr int SHRINE = 5;        // a plain building
constexpr int CITY_ID = 101;

// A worklist of the entries, ends after them.
worklist worklist_of(const char *name, std::vector<int> ids, int valid = 1)
{
  worklist pwl;
  pwl.is_valid = valid;
  safe_strcpy_array(pwl.name, name);
  // Shorter lists are filled up with the end marker and longer ones are cut, so the copy below can
  // read every index. For example, one entry becomes that entry followed by MAX_LEN_WORKLIST - 1
  // markers.
  ids.resize(MAX_LEN_WORKLIST, WORKLIST_END);
  for (int i = 0; i < MAX_LEN_WORKLIST; i++) {
    pwl.ids[i] = ids[i];
  }
  return pwl;
}

// A fresh worklist as the model makes it, named and valid as given.
worklist blank_worklist(const char *name, int valid)
{
  worklist pwl;
  // The reset comes first, so that the flag and name set below are the ones that stay.
  worklist_set_empty(&pwl);
  pwl.is_valid = valid;
  safe_strcpy_array(pwl.name, name);
  return pwl;
}

// The request the client must send to store a worklist in a slot, built on its own here and
// compared with what the scripted server received.
std::vector<unsigned char> slot_bytes(int slot, const worklist &pwl)
{
  return player_request_bytes(PKT_PLAYER_WORKLIST, 0, pwl, slot);
}

// Holds the small rule set, the open editors and the results of their OK and Cancel callbacks.
// Tests set the player's slots, work the dialogs through named child widgets, and compare either
// the requests sent or the lists handed over.
class Worklists : public GameDialogTest {
protected:
  void SetUp() override
  {
    GameDialogTest::SetUp();
    // Few targets: Shrine and the Temple now, the Granary after an advance
    // still unknown, the Harbour by the sea only.
    game.num_tech_types = 2;
    safe_strcpy_array(advances[1].name, "Pottery");
    // Every improvement first gets a requirement that is no real advance, which keeps it out of
    // the target lists. Those a test needs are then opened one by one, so the expected rows stay
    // few and exact.
    for (int id = 0; id < B_LAST; id++) {
      impr_types[id].tech_req = A_LAST;
    }
    safe_strcpy_array(impr_types[SHRINE].name, "Shrine");
    for (int id : {SHRINE, (int)B_TEMPLE, (int)B_HARBOUR}) {
      impr_types[id].tech_req = A_NONE;
    }
    impr_types[B_GRANARY].tech_req = 1;
    // Research states depend on the advances just changed, so they are worked out again before a
    // dialog asks what can be built.
    research_recompute_states(own());
  }
  // Dialogs go before the base class takes down the game and session they refer to. Only editors
  // still in the list are destroyed here, so one that has closed itself must have been taken out
  // through editor_gone.
  void TearDown() override
  {
    city_dialogs_close_all();
    if (Widget shell = widget("worklistreportdialog")) {
      XtDestroyWidget(shell);
    }
    for (Widget editor : editors) {
      XtDestroyWidget(editor);
    }
    help_dialog_close();
    x_events_run(20);
    GameDialogTest::TearDown();
  }

  // Writes every slot, with invalid empty worklists after the given ones, so that nothing is left
  // from an earlier case in the same test.
  static void slots_set(std::vector<worklist> lists)
  {
    for (int slot = 0; slot < MAX_NUM_WORKLISTS; slot++) {
      own()->worklists[slot] =
          slot < (int)lists.size() ? lists[slot] : worklist_of("", {}, 0);
    }
  }
  static Widget dialog(const char *name)
  {
    return widget((std::string("worklistreportdialog*") + name).c_str());
  }

  // An editor opened on the worklist that records what its OK hands over.
  Widget editor_open(worklist *pwl, city *pcity = nullptr)
  {
    // The editor's callbacks carry only a pointer, so the fixture itself is passed and cast back
    // inside them. The edited worklist is copied into the fixture, which lets a test look at it
    // after the editor has closed.
    Widget shell = worklist_editor_open(
        pwl, pcity, toplevel, this,
        [](const worklist *edited, void *self) {
          static_cast<Worklists *>(self)->handed.push_back(*edited);
        },
        [](void *self) { static_cast<Worklists *>(self)->cancelled++; });
    editors.push_back(shell);
    return shell;
  }
  // The leading asterisk is a loose binding, so the child is found at any depth below the editor.
  static Widget part(Widget editor, const char *name)
  {
    return XtNameToWidget(editor, (std::string("*") + name).c_str());
  }
  // A missing text is recorded as a failure, yet row 0 is returned so that the test can run on.
  // Later failures in the same test may then follow from the wrong row.
  static int row_of(Widget list, const std::string &text)
  {
    std::vector<std::string> rows = list_rows(list);
    for (size_t i = 0; i < rows.size(); i++) {
      if (rows[i] == text) {
        return static_cast<int>(i);
      }
    }
    ADD_FAILURE() << "no row " << text;
    return 0;
  }
  static void press(Widget editor, const char *button) { simulate_button_click(part(editor, button)); }
  static bool sensitive(Widget editor, const char *button)
  {
    return XtIsSensitive(part(editor, button));
  }
  static int highlighted(Widget list)
  {
    return list_current_row(list);
  }
  // The available target chosen, then the button.
  void add(Widget editor, const std::string &target, const char *button = "buttoninsert")
  {
    Widget available = part(editor, "alist");
    list_row_choose(available, row_of(available, target));
    press(editor, button);
  }
  // For an editor that OK or Cancel has already closed. It is dropped from the list so that
  // TearDown does not destroy it a second time, and the events run let the closing finish.
  void editor_gone(Widget editor)
  {
    std::erase(editors, editor);
    x_events_run(20);
  }
  // The Temple in production matters to the tests, as the editor shows a city's production as the
  // first row, ahead of its worklist.
  static city *inland_city()
  {
    city *pcity = city_world_add(own(), CITY_ID, 5, 5, "Tarn", 1);
    pcity->currently_building = B_TEMPLE;
    return pcity;
  }

  std::vector<Widget> editors;
  std::vector<worklist> handed;
  int cancelled = 0;
};

TEST_F(Worklists, InsertFillsTheFirstFreeSlotAndNothingWhenAllAreTaken)
{
  worklist fresh = blank_worklist("empty worklist", 1);
  struct insert_case {
    int valid;
    int slot;  // -1: nothing sent
  };
  // With no valid worklist the new one goes to slot 0, with two it goes to slot 2, and with 16
  // there is no free slot and nothing may be sent.
  for (insert_case c : {insert_case{0, 0}, insert_case{2, 2}, insert_case{16, -1}}) {
    std::vector<worklist> lists(c.valid, worklist_of("Mine", {SHRINE}));
    slots_set(lists);
    worklists_dialog_open(own());
    EXPECT_EQ(list_rows(dialog("dlist")).size(), static_cast<size_t>(c.valid));
    simulate_button_click(dialog("buttoninsertwl"));
    if (c.slot < 0) {
      expect_nothing_sent();
    } else {
      expect_sent(slot_bytes(c.slot, fresh));
    }
    // The dialog is closed in each round, so that the next one opens on the slots just set.
    simulate_button_click(dialog("buttonclose"));
    x_events_run(20);
    EXPECT_EQ(widget("worklistreportdialog"), nullptr);
  }
}

TEST_F(Worklists, DeleteMovesTheLaterWorklistsDownAndEndsWithAnInvalidSlot)
{
  worklist a = worklist_of("Alpha", {SHRINE});
  worklist b = worklist_of("Beta", {B_TEMPLE});
  worklist c = worklist_of("Gamma", {WORKLIST_UNIT_BASE + PIKEMEN});
  worklist gone = blank_worklist("", 0);
  slots_set({a, b, c});
  worklists_dialog_open(own());
  EXPECT_EQ(list_rows(dialog("dlist")), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));

  // Without a selected row Rename, Edit and Delete do nothing.
  for (const char *button : {"buttonrename", "buttonedit", "buttondeletewl"}) {
    simulate_button_click(dialog(button));
  }
  expect_nothing_sent();
  EXPECT_EQ(XtNameToWidget(widget("worklistreportdialog"), "renameworklist"), nullptr);

  // Deleting row 0 of three sends three requests in slot order: Beta into slot 0, Gamma into slot
  // 1, and an invalid, nameless worklist into slot 2.
  list_row_choose(dialog("dlist"), 0);
  simulate_button_click(dialog("buttondeletewl"));
  expect_sent(slot_bytes(0, b));
  expect_sent(slot_bytes(1, c));
  expect_sent(slot_bytes(2, gone));
  expect_nothing_sent();

  // The last row has nothing after it to move down, so a single request that empties slot 2 is
  // enough.
  list_row_choose(dialog("dlist"), 2);
  simulate_button_click(dialog("buttondeletewl"));
  expect_sent(slot_bytes(2, gone));
  expect_nothing_sent();

  // The rows follow the player's worklists at the refresh.
  slots_set({b, c});
  worklists_dialog_refresh();
  EXPECT_EQ(list_rows(dialog("dlist")), (std::vector<std::string>{"Beta", "Gamma"}));
}

TEST_F(Worklists, RenameAsksForTheNameAndSendsItCutTo31Characters)
{
  slots_set({worklist_of("Alpha", {SHRINE}), worklist_of("Beta", {B_TEMPLE})});
  worklists_dialog_open(own());
  list_row_choose(dialog("dlist"), 1);
  simulate_button_click(dialog("buttonrename"));
  Widget popup = XtNameToWidget(widget("worklistreportdialog"), "renameworklist");
  ASSERT_NE(popup, nullptr);
  const char *title = nullptr;
  XtVaGetValues(popup, XtNtitle, &title, nullptr);
  EXPECT_STREQ(title, "Rename worklist");
  EXPECT_EQ(label_of(XtNameToWidget(popup, "*ilabel")), "What should the new name be?");
  EXPECT_EQ(text_of(XtNameToWidget(popup, "*iinput")), "Beta");
  EXPECT_EQ(widget_width(XtNameToWidget(popup, "*iinput")), 200);

  std::string forty = "Forty characters of a worklist name here";
  ASSERT_EQ(forty.size(), 40u);
  // The popup needs its events run before it can take a real pointer click, and that click puts
  // the typing into the input field.
  x_events_run(100);
  pointer_click(XtNameToWidget(popup, "*iinput"));
  xdotool_field_retype(forty);
  x_events_run(100);
  simulate_button_click(XtNameToWidget(popup, "*iokcommand"));
  // Only the name changes: the request goes to slot 1, the chosen row, and still carries the
  // Temple entry. Of the 40 characters typed the first 31 are kept.
  expect_sent(slot_bytes(1, worklist_of(forty.substr(0, 31).c_str(), {B_TEMPLE})));
  x_events_run(20);
  EXPECT_EQ(XtNameToWidget(widget("worklistreportdialog"), "renameworklist"), nullptr);
}

TEST_F(Worklists, ShiftLOpensTheDialogAndCloseTakesItsEditorsAlong)
{
  slots_set({worklist_of("Alpha", {SHRINE, WORKLIST_UNIT_BASE + TRIREME})});
  // A second connection sees the windows as another client would, so the titles are checked on the
  // server and not in the program's own widget tree.
  Display *watcher = XOpenDisplay(test_display().c_str());
  ASSERT_NE(watcher, nullptr);
  XSync(display, False);
  Position x = 0;
  Position y = 0;
  // The pointer is moved over the map by root coordinates, since the key press has to arrive there
  // to open the dialog.
  XtTranslateCoords(map_canvas, 20, 20, &x, &y);
  xdotool_run({"mousemove", std::to_string(x), std::to_string(y), "key", "shift+l"});
  ASSERT_TRUE(x_events_run_until([] { return widget("worklistreportdialog") != nullptr; }, 3000));

  x_events_run(200);
  Window window = titled_window_wait(watcher, "Worklists", 5);
  ASSERT_NE(window, 0u);
  window_screenshot(test_display(), window, test_output_file("qelclient-worklists.png"), 4);

  // Edit opens the editor on the row's slot; its OK sends the slot.
  list_row_choose(dialog("dlist"), 0);
  simulate_button_click(dialog("buttonedit"));
  Widget editor = XtNameToWidget(widget("worklistreportdialog"), "worklistdialog");
  ASSERT_NE(editor, nullptr);
  x_events_run(200);
  Window editor_window = titled_window_wait(watcher, "Production Worklist", 5);
  ASSERT_NE(editor_window, 0u);
  window_screenshot(test_display(), editor_window,
                    test_output_file("qelclient-worklist-editor.png"), 4);
  EXPECT_EQ(list_rows(part(editor, "wlist")),
            (std::vector<std::string>{"Shrine (60)", "Trireme [2/1/1] (40)"}));
  // OK sends the slot even though nothing was edited, and the worklist comes back unchanged with
  // its name.
  press(editor, "buttonok");
  expect_sent(slot_bytes(0, worklist_of("Alpha", {SHRINE, WORKLIST_UNIT_BASE + TRIREME})));
  x_events_run(20);

  // The editor is opened again and left open, so that closing the worklists dialog has one to take
  // along.
  simulate_button_click(dialog("buttonedit"));
  ASSERT_NE(XtNameToWidget(widget("worklistreportdialog"), "worklistdialog"), nullptr);
  simulate_button_click(dialog("buttonclose"));
  x_events_run(50);
  EXPECT_EQ(widget("worklistreportdialog"), nullptr);
  EXPECT_FALSE(titled_window_present(watcher, "Production Worklist"));
  XCloseDisplay(watcher);
}

TEST_F(Worklists, TheEditorOffersWhatCanBeBuiltAndFutureTargetsOnRequest)
{
  worklist pwl = worklist_of("Mine", {B_TEMPLE, WORKLIST_UNIT_BASE + PIKEMEN});
  Widget editor = editor_open(&pwl);
  EXPECT_EQ(list_rows(part(editor, "wlist")),
            (std::vector<std::string>{"Temple (60)", "Pikemen [3/1/1] (20)"}));
  // Warriors are outdated by Pikemen; the Granary waits for Pottery.
  std::vector<std::string> now = {"Shrine (60)", "Harbour (60)", "Temple (60)",
                                  "Trireme [2/1/1] (40)", "Pikemen [3/1/1] (20)"};
  EXPECT_EQ(list_rows(part(editor, "alist")), now);
  Widget toggle = part(editor, "buttonshowadvanced");
  EXPECT_EQ(label_of(toggle), "No");
  // No row is chosen in either list yet, so the buttons that need one start insensitive.
  for (const char *button : {"buttonprepend", "buttoninsert", "buttondelete", "buttonup",
                             "buttondown"}) {
    EXPECT_FALSE(sensitive(editor, button)) << button;
  }

  pointer_click(toggle);
  x_events_run(100);
  EXPECT_EQ(label_of(toggle), "Yes");
  // The Granary appears in its place among the buildings, between Shrine and Harbour, and not at
  // the end. Units follow after all the buildings.
  std::vector<std::string> later = {"Shrine (60)", "Granary (60)", "Harbour (60)", "Temple (60)",
                                    "Trireme [2/1/1] (40)", "Pikemen [3/1/1] (20)"};
  EXPECT_EQ(list_rows(part(editor, "alist")), later);

  // Cancel hands nothing over.
  press(editor, "buttoncancel");
  editor_gone(editor);
  EXPECT_EQ(cancelled, 1);
  EXPECT_TRUE(handed.empty());
}

TEST_F(Worklists, TheButtonsMoveRowsAndOkHandsTheListOver)
{
  worklist pwl = worklist_of("Mine", {});
  Widget editor = editor_open(&pwl);
  Widget current = part(editor, "wlist");

  // One row leaves Delete, Up and Down insensitive; a second one not.
  add(editor, "Shrine (60)", "buttonprepend");
  EXPECT_FALSE(sensitive(editor, "buttondelete"));
  add(editor, "Temple (60)", "buttonprepend");
  EXPECT_TRUE(sensitive(editor, "buttondelete"));
  // Temple went in at row 0 and pushed Shrine to row 1, where the highlight now is.
  EXPECT_EQ(highlighted(current), 1);
  // Insert goes before the chosen row, or to the end.
  list_row_choose(current, 1);
  add(editor, "Trireme [2/1/1] (40)");
  // Trireme took row 1, and the highlight moved with Shrine to row 2. A further Insert would
  // therefore go in after Trireme, which keeps a series of inserts in the order they were made.
  EXPECT_EQ(highlighted(current), 2);
  // With the highlight removed there is no row to insert before, so Pikemen goes to the end.
  XawListUnhighlight(current);
  add(editor, "Pikemen [3/1/1] (20)");
  EXPECT_EQ(list_rows(current), (std::vector<std::string>{"Temple (60)", "Trireme [2/1/1] (40)",
                                                          "Shrine (60)", "Pikemen [3/1/1] (20)"}));

  // Trireme is followed from row 1 up to row 0 and then down twice to row 2. The highlight goes
  // with it, so repeated presses move the same entry, and the rows become Temple, Shrine, Trireme,
  // Pikemen.
  list_row_choose(current, 1);
  press(editor, "buttonup");
  EXPECT_EQ(highlighted(current), 0);
  press(editor, "buttondown");
  press(editor, "buttondown");
  EXPECT_EQ(highlighted(current), 2);
  EXPECT_EQ(list_rows(current)[2], "Trireme [2/1/1] (40)");
  // Down stays put on the last row; Delete there ends the row buttons.
  list_row_choose(current, 3);
  press(editor, "buttondown");
  EXPECT_EQ(list_rows(current)[3], "Pikemen [3/1/1] (20)");
  press(editor, "buttondelete");
  EXPECT_FALSE(sensitive(editor, "buttondelete"));
  // After the last row was deleted no row was chosen, so one is picked again. Deleting Temple at
  // row 0 leaves the highlight on row 0, which is now Shrine, with Trireme after it.
  list_row_choose(current, 0);
  press(editor, "buttondelete");
  EXPECT_EQ(highlighted(current), 0);

  press(editor, "buttonok");
  editor_gone(editor);
  ASSERT_EQ(handed.size(), 1u);
  worklist want = worklist_of("Mine", {SHRINE, WORKLIST_UNIT_BASE + TRIREME});
  // The whole arrays are compared, so the end markers after the two entries must match as well.
  EXPECT_EQ(std::vector<int>(handed[0].ids, handed[0].ids + MAX_LEN_WORKLIST),
            std::vector<int>(want.ids, want.ids + MAX_LEN_WORKLIST));
  EXPECT_STREQ(handed[0].name, "Mine");
  EXPECT_EQ(handed[0].is_valid, 1);
}

TEST_F(Worklists, FifteenRowsAreTheLimitAndACitysProductionCountsAsOne)
{
  struct limit_case {
    bool with_city;
    int entries;
    size_t rows_after;
  };
  // Each case tries two inserts. From 14 entries the first fits and the second is refused, and
  // from 15 both are. With a city the production takes a row: 14 entries already make 15 rows,
  // while 13 make 14 and leave room for one.
  for (limit_case c : {limit_case{false, 14, 15}, limit_case{false, 15, 15},
                       limit_case{true, 14, 15}, limit_case{true, 13, 15}}) {
    city *pcity = c.with_city ? inland_city() : nullptr;
    worklist pwl = worklist_of("Long", std::vector<int>(c.entries, SHRINE));
    Widget editor = editor_open(&pwl, pcity);
    add(editor, "Temple (60)");
    add(editor, "Temple (60)");
    EXPECT_EQ(list_rows(part(editor, "wlist")).size(), c.rows_after)
        << c.with_city << " " << c.entries;
    press(editor, "buttoncancel");
    editor_gone(editor);
    // The next case adds a city with the same id and tile, so this one is removed first.
    if (pcity) {
      game_drop_city(pcity);
    }
  }
}

TEST_F(Worklists, AGlobalWorklistGoesIntoAnInlandCityWithoutItsCoastalEntry)
{
  slots_set({worklist_of("Coast", {B_HARBOUR, SHRINE, WORKLIST_UNIT_BASE + PIKEMEN}),
             worklist_of("Empty", {})});
  city *pcity = inland_city();
  worklist *own_list = pcity->worklist;
  *own_list = worklist_of("", {});
  Widget editor = editor_open(own_list, pcity);
  Widget current = part(editor, "wlist");
  // The city's worklist is empty, so the one row shown is its production.
  EXPECT_EQ(list_rows(current), std::vector<std::string>{"Temple (60)"});
  // No harbour inland; the worklists close the list.
  std::vector<std::string> available = list_rows(part(editor, "alist"));
  EXPECT_EQ(available, (std::vector<std::string>{"Shrine (60)", "Temple (60)",
                                                 "Pikemen [3/1/1] (20)", "Coast", "Empty"}));

  // Before the production row: its entries at consecutive rows, and the
  // row that stood there highlighted.
  list_row_choose(current, 0);
  add(editor, "Coast");
  EXPECT_EQ(list_rows(current), (std::vector<std::string>{"Shrine (60)", "Pikemen [3/1/1] (20)",
                                                          "Temple (60)"}));
  // Of the three entries of Coast the Harbour is left out, so two rows go in before Temple and its
  // highlight moves from row 0 to row 2.
  EXPECT_EQ(highlighted(current), 2);

  // A future target goes into a city's list too.
  pointer_click(part(editor, "buttonshowadvanced"));
  x_events_run(100);
  XawListUnhighlight(current);
  add(editor, "Granary (60)");
  EXPECT_EQ(list_rows(current).back(), "Granary (60)");
}

TEST_F(Worklists, TheHelpButtonsOpenTheTargetOrTheGeneralTopic)
{
  worklist pwl = worklist_of("Mine", {WORKLIST_UNIT_BASE + PIKEMEN});
  Widget editor = editor_open(&pwl);
  auto help_title = [] {
    // Topics of the rules are indented in the list.
    Widget title = widget("helpdialog*helptitle");
    // The indent is cut off before the comparison. A missing title, or one of nothing but spaces,
    // has no first character to cut at and is returned from position 0.
    std::string text = title ? label_of(title) : std::string();
    return text.substr(text.find_first_not_of(' ') == std::string::npos
                           ? 0
                           : text.find_first_not_of(' '));
  };
  press(editor, "buttonworklisthelp");
  EXPECT_EQ(help_title(), "City Improvements");
  list_row_choose(part(editor, "wlist"), 0);
  press(editor, "buttonworklisthelp");
  EXPECT_EQ(help_title(), "Pikemen");
  // The dialog is closed between the two halves, so the next title cannot be left over from the
  // Pikemen topic.
  help_dialog_close();
  press(editor, "buttonavailhelp");
  EXPECT_EQ(help_title(), "City Improvements");
  // Row 0 of the available targets is Shrine, the first building in the list.
  list_row_choose(part(editor, "alist"), 0);
  press(editor, "buttonavailhelp");
  EXPECT_EQ(help_title(), "Shrine");
}

TEST_F(Worklists, TheCityDialogsWorklistButtonOpensTheEditorAndOkCommitsTheList)
{
  city *pcity = inland_city();
  *pcity->worklist = worklist_of("", {});
  city_dialog_open(pcity, 0);
  x_events_run(50);
  Widget city_shell = widget("Tarn");
  ASSERT_NE(city_shell, nullptr);
  simulate_button_click(XtNameToWidget(city_shell, "*cityworklistcommand"));
  // The editor is a popup of the city's own shell, so it is looked up there and not under the
  // worklists dialog.
  Widget editor = XtNameToWidget(city_shell, "worklistdialog");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(list_rows(part(editor, "wlist")), std::vector<std::string>{"Temple (60)"});
  // The rows are now Shrine and Temple. On OK, Shrine becomes the production and Temple, the
  // former production, is all that stays in the worklist.
  add(editor, "Shrine (60)", "buttonprepend");
  press(editor, "buttonok");
  x_events_run(20);

  // The first row the city can build becomes its production; the rest is
  // its worklist.
  wire_packet change(PKT_CITY_CHANGE);
  change.u16(CITY_ID).u8(SHRINE).u8(0).u8(0).u8(0).u8(0).u8(0).worklist_fields(worklist{}).text("");
  // The production change must be sent before the new worklist, as the expected packets are read
  // in order.
  expect_sent(change.bytes());
  worklist rest = worklist_of("", {B_TEMPLE});
  wire_packet queue(PKT_CITY_WORKLIST);
  queue.u16(CITY_ID).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).worklist_fields(rest).text("");
  expect_sent(queue.bytes());
}

}  // namespace
