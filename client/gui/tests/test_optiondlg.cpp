// The message options and local options dialogs of the real main window:
// the routing toggles in name order, what Ok and Cancel leave in memory,
// the option fields, and that neither touches the options file.
#include "gui_test_support.h"

#include <X11/Composite.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Form.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "events.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "optiondlg.h"
#include "options.h"
#include "test_process.h"
#include "widget_probe.h"

namespace {

// The array belongs to the parent widget, so it is copied. The tests rely on the order in which
// the dialog created its parts to find a row.
std::vector<Widget> children_of(Widget parent)
{
  WidgetList children = nullptr;
  Cardinal count = 0;
  XtVaGetValues(parent, XtNchildren, &children, XtNnumChildren, &count, nullptr);
  return std::vector<Widget>(children, children + count);
}

bool file_exists(const std::string &path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

class OptionDialogs : public MainWindowTest {
protected:
  // The path is set before the base class's set-up, so that it is in place when the client starts.
  // Its directory is new, so the file can exist only if something wrote the options. The routing
  // is saved after message_where_init has filled it.
  void SetUp() override
  {
    options_path = temp_dir_make() + "/never-written";
    MainWindowTest::SetUp();
    ASSERT_TRUE(connect_dialog_skipped());
    // As the client's start does before the windows.
    message_where_init();
    for (int event = 0; event < E_LAST; event++) {
      saved_where[event] = message_where[event];
    }
    saved_steps = smooth_move_unit_steps;
    saved_bell = sound_bell_at_new_turn;
  }
  void TearDown() override
  {
    // A test that stopped early may have left a dialog open. It is destroyed before the options it
    // shows are put back, and the lookup gives null for one already closed.
    for (const char *name : {"messageoptpopup", "optionpopup"}) {
      if (Widget shell = XtNameToWidget(toplevel, name)) {
        XtDestroyWidget(shell);
      }
    }
    for (int event = 0; event < E_LAST; event++) {
      message_where[event] = saved_where[event];
    }
    smooth_move_unit_steps = saved_steps;
    sound_bell_at_new_turn = saved_bell;
    MainWindowTest::TearDown();
  }

  static Widget messageopt(const char *path)
  {
    return XtNameToWidget(toplevel, (std::string("messageoptpopup*") + path).c_str());
  }
  // The label and the Out, Mes and Pop toggles of the event at the
  // position in name order.
  static std::vector<Widget> event_row(int position)
  {
    // The first half of the events in name order fills the first column and the rest the second.
    Widget column = messageopt(position < E_LAST / 2 ? "messageoptcol1" : "messageoptcol2");
    std::vector<Widget> children = children_of(column);
    // Child 0 is the column's head, and each event then takes four children. Position 3 starts at
    // 1 + 4 * 3 = 13 and covers children 13 to 16. The remainder makes the count start again in
    // the second column.
    size_t first = 1 + 4 * static_cast<size_t>(position % (E_LAST / 2));
    return std::vector<Widget>(children.begin() + first, children.begin() + first + 4);
  }
  // Gives the Out, Mes and Pop texts as entries 0 to 2, leaving out the event's label, which is
  // entry 0 of the row. It is static so that the waiting lambdas can call it without capturing the
  // test.
  static std::vector<std::string> toggle_labels(int position)
  {
    std::vector<Widget> row = event_row(position);
    return {label_of(row[1]), label_of(row[2]), label_of(row[3])};
  }
  static int position_of(int event)
  {
    for (int position = 0; position < E_LAST; position++) {
      if (event_index_sorted[position] == event) {
        return position;
      }
    }
    return -1;
  }

  int saved_where[E_LAST] = {};
  int saved_steps = 0;
  int saved_bell = 0;
};

TEST_F(OptionDialogs, TheMessageOptionsShowTheRoutingInNameOrderAndOkKeepsThreeBits)
{
  int sample = event_index_sorted[3];
  // Output and popup without messages must show as "Yes", "No", "Yes". The routing is set before
  // the dialog opens, as that is when the toggles take their state.
  message_where[sample] = MW_OUTPUT | MW_POPUP;
  int high = event_index_sorted[25];
  // 8 lies above the three routing bits and has no toggle. Ok builds the value from the toggles,
  // so only MW_MESSAGES is left afterwards.
  message_where[high] = MW_MESSAGES | 8;
  messageopt_dialog_open();
  ASSERT_NE(XtNameToWidget(toplevel, "messageoptpopup"), nullptr);
  EXPECT_FALSE(XtIsSensitive(main_form));
  EXPECT_EQ(toggle_labels(3), (std::vector<std::string>{"Yes", "No", "Yes"}));

  // Each column: its head, then the events below each other, the first
  // right under the head.
  for (int position : {0, E_LAST / 2}) {
    Widget column = messageopt(position == 0 ? "messageoptcol1" : "messageoptcol2");
    Widget head = children_of(column)[0];
    EXPECT_EQ(label_of(head), "                          Out: Mes: Pop:");
    Widget label = event_row(position)[0];
    Widget above = nullptr;
    XtVaGetValues(label, XtNfromVert, &above, nullptr);
    EXPECT_EQ(above, head);
    EXPECT_EQ(label_of(label), event_names[event_index_sorted[position]]);
  }
  for (int position = 1; position < E_LAST; position++) {
    // One side must be a std::string, or the comparison would be between two pointers. Equal names
    // may follow each other.
    std::string previous = event_names[event_index_sorted[position - 1]];
    EXPECT_LE(previous, std::string(event_names[event_index_sorted[position]]));
  }

  Display *watcher = XOpenDisplay(test_display().c_str());
  ASSERT_NE(watcher, nullptr);
  x_events_run(200);
  Window window = titled_window_wait(watcher, "Message Options", 5);
  ASSERT_NE(window, 0u);
  window_screenshot(test_display(), window, test_output_file("qelclient-message-options.png"), 4);
  XCloseDisplay(watcher);

  simulate_button_click(messageopt("messageoptokcommand"));
  x_events_run(20);
  EXPECT_EQ(XtNameToWidget(toplevel, "messageoptpopup"), nullptr);
  EXPECT_TRUE(XtIsSensitive(main_form));
  // Every event is checked, so a toggle read from the wrong row would show up, and not only the
  // two changed above.
  for (int event = 0; event < E_LAST; event++) {
    int want = event == high ? MW_MESSAGES : event == sample ? MW_OUTPUT | MW_POPUP
                                                             : saved_where[event];
    EXPECT_EQ(message_where[event], want) << event;
  }
}

TEST_F(OptionDialogs, TheTogglesFollowEachClickAndCancelKeepsTheRouting)
{
  int first = event_index_sorted[0];
  message_where[first] = MW_OUTPUT;
  messageopt_dialog_open();
  x_events_run(100);
  Widget popup_toggle = event_row(0)[3];
  pointer_click(popup_toggle);
  // The label changes only once the client has handled the click, so each click is waited for
  // before the next.
  ASSERT_TRUE(x_events_run_until([] { return toggle_labels(0)[2] == "Yes"; }, 2000));
  pointer_click(event_row(0)[1]);
  ASSERT_TRUE(x_events_run_until([] { return toggle_labels(0)[0] == "No"; }, 2000));
  simulate_button_click(messageopt("messageoptcancelcommand"));
  x_events_run(20);
  // The toggles stood at Out off and Pop on when Cancel was pressed, the reverse of what is still
  // in memory.
  EXPECT_EQ(message_where[first], MW_OUTPUT);
  EXPECT_TRUE(XtIsSensitive(main_form));

  // The same clicks and Ok: Pop only.
  messageopt_dialog_open();
  x_events_run(100);
  pointer_click(event_row(0)[3]);
  pointer_click(event_row(0)[1]);
  // Events are handled in order, so once the second click shows, the first has been handled too.
  ASSERT_TRUE(x_events_run_until([] { return toggle_labels(0)[0] == "No"; }, 2000));
  simulate_button_click(messageopt("messageoptokcommand"));
  EXPECT_EQ(message_where[first], MW_POPUP);
  EXPECT_FALSE(file_exists(options_path));
}

TEST_F(OptionDialogs, TheLocalOptionsSetTogglesAndTheNumberFromTheFieldsStart)
{
  struct number_case {
    const char *typed;
    int value;
  };
  // The number is read from the start of the text: "12abc" gives 12, a text without a leading
  // number gives 0, and a blank before the sign is accepted.
  for (number_case c : {number_case{"12abc", 12}, number_case{"abc", 0},
                        number_case{" -3", -3}}) {
    // Set again for each case, as the Ok of the case before has changed both values.
    sound_bell_at_new_turn = 1;
    smooth_move_unit_steps = 7;
    option_dialog_open();
    Widget shell = XtNameToWidget(toplevel, "optionpopup");
    ASSERT_NE(shell, nullptr);
    EXPECT_FALSE(XtIsSensitive(main_form));
    // A label and a toggle or field for each option, in the table's order.
    std::vector<Widget> parts = children_of(XtNameToWidget(shell, "optionform"));
    int row = 0;
    Widget bell = nullptr;
    Widget steps = nullptr;
    for (client_option *o = client_option_table; o->name; o++, row++) {
      // Child 0 of the form comes before the options, and each option then takes two. Row 2 has
      // its label at child 5 and its field at child 6.
      Widget label = parts[1 + 2 * row];
      Widget field = parts[2 + 2 * row];
      EXPECT_EQ(label_of(label), o->description);
      EXPECT_STREQ(XtName(field), o->type == COT_TOGGLE ? "toggle" : "input");
      // The table's value pointer tells which option a row is for, so the test does not depend on
      // names or positions. A row that does not match keeps the widget found earlier.
      bell = o->value == &sound_bell_at_new_turn ? field : bell;
      steps = o->value == &smooth_move_unit_steps ? field : steps;
    }
    ASSERT_NE(bell, nullptr);
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(label_of(bell), "Yes");
    EXPECT_EQ(text_of(steps), "7");

    x_events_run(100);
    pointer_click(bell);
    // A static variable can be read by a lambda without a capture, so the predicate below stays a
    // plain one. It is assigned on the next line because an initializer would run only in the
    // first case.
    static Widget clicked;
    clicked = bell;
    ASSERT_TRUE(x_events_run_until([] { return label_of(clicked) == "No"; }, 2000));
    pointer_click(steps);
    xdotool_field_retype(c.typed);
    x_events_run(100);
    EXPECT_EQ(text_of(steps), c.typed);
    simulate_button_click(XtNameToWidget(shell, "*optionokcommand"));
    x_events_run(20);
    EXPECT_EQ(XtNameToWidget(toplevel, "optionpopup"), nullptr);
    EXPECT_TRUE(XtIsSensitive(main_form));
    EXPECT_EQ(sound_bell_at_new_turn, 0) << c.typed;
    EXPECT_EQ(smooth_move_unit_steps, c.value) << c.typed;
  }

  // Cancel leaves every option alone.
  option_dialog_open();
  Widget shell = XtNameToWidget(toplevel, "optionpopup");
  simulate_button_click(XtNameToWidget(shell, "*optioncancelcommand"));
  x_events_run(20);
  // The -3 comes from the last case above, as Cancel must not bring in anything new.
  EXPECT_EQ(smooth_move_unit_steps, -3);
  EXPECT_TRUE(XtIsSensitive(main_form));
  EXPECT_FALSE(file_exists(options_path));
}

}  // namespace
