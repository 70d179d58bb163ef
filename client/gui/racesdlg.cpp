/*
 * Runs the modal dialog in which the player picks a nation, leader name, sex and city style, and
 * sends the choice to the server as one packet. Opening it builds the widgets and clicks a random
 * nation; races_nation_callback then fills in the leader menu, a leader, the sex and the style, as
 * for a click by the user. The OK button checks each choice and sends it but leaves the dialog up
 * until races_dialog_close is called. Toggle positions, nation numbers and style numbers are
 * separate countings, tied together by nation_order and the two offered style tables.
 */
#include "racesdlg.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/AsciiText.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/MenuButton.h>
#include <X11/Xaw/SimpleMenu.h>
#include <X11/Xaw/SmeBSB.h>
#include <X11/Xaw/Toggle.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "city.h"
#include "clinet.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "mem.h"
#include "nation.h"
#include "packets_request.h"
#include "rand.h"
#include "shared.h"
#include "support.h"
#include "tech.h"

namespace {

constexpr int TOGGLES_PER_ROW = 5;
constexpr int STYLES_OFFERED_MAX = 64;
// A leader menu entry's client data is nation * 63 + leader.
constexpr int LEADER_DATA_BASE = 63;
// These are the positions in sex_toggles as well as the indices the radio group reports.
constexpr int SEX_MALE_TOGGLE = 0;
constexpr int SEX_FEMALE_TOGGLE = 1;
// Bytes, with the terminator: a leader name has at most 31 characters.
constexpr int NAME_SIZE = 32;

// The dialog while it is up, else none.
Widget races_shell = nullptr;
Widget leader_field = nullptr;
Widget leader_menu_button = nullptr;
Widget leader_menu = nullptr;  // none until a nation is clicked
Widget sex_toggles[2];

// Toggle i shows nation nation_order[i]; both arrays are made anew with
// each dialog.
int nation_toggle_count = 0;
// These arrays outlive their dialog: closing leaves them, and nation_toggles_build frees them when
// the next one is built.
Widget *nation_toggles = nullptr;
int *nation_order = nullptr;

// The city styles a player may start with (those that need no advance),
// among the first 64: offered number -> style index and back. A style
// that is not offered maps to the first offered.
int offered_style_count = 0;
int offered_styles[STYLES_OFFERED_MAX];
int style_offered_number[STYLES_OFFERED_MAX];
Widget *style_toggles = nullptr;

// Radio data names a toggle of its group by its index; none is chosen
// when the group gives null.
XtPointer radio_data_of(int index)
{
  // Toggle 0 is stored as 1, because a zero would look like the null that stands for no choice.
  return reinterpret_cast<XtPointer>(static_cast<intptr_t>(index + 1));
}

// Any toggle of the group would do as the argument. The result is -1 when nothing is chosen or the
// group has no toggle.
int radio_group_chosen(Widget first_of_group)
{
  XtPointer current = first_of_group ? XawToggleGetCurrent(first_of_group) : nullptr;
  return current ? static_cast<int>(reinterpret_cast<intptr_t>(current)) - 1 : -1;
}

Widget form_create(const char *name, Widget parent)
{
  return XtVaCreateManagedWidget(name, formWidgetClass, parent, nullptr);
}

// Toggle k of a group laid out in rows of five, each joining the group of
// the one before.
Widget row_toggle_create(const char *name_format, int k, Widget parent, const char *label,
                         const Widget *group)
{
  char name[64];
  safe_snprintf(name, sizeof(name), name_format, k);
  // Room for just the five resources a toggle past the first row and column needs: label, radio
  // data, group, left and upper neighbour.
  Arg args[5];
  Cardinal n = 0;
  XtSetArg(args[n], XtNlabel, label);
  n++;
  XtSetArg(args[n], XtNradioData, radio_data_of(k));
  n++;
  if (k > 0) {
    XtSetArg(args[n], XtNradioGroup, group[k - 1]);
    n++;
  }
  // Toggle 7 goes to the right of toggle 6 and below toggle 2; toggle 5 starts a row and has only
  // toggle 0 above it.
  if (k % TOGGLES_PER_ROW > 0) {
    XtSetArg(args[n], XtNfromHoriz, group[k - 1]);
    n++;
  }
  if (k >= TOGGLES_PER_ROW) {
    XtSetArg(args[n], XtNfromVert, group[k - TOGGLES_PER_ROW]);
    n++;
  }
  return XtCreateManagedWidget(name, toggleWidgetClass, parent, args, n);
}

Widget *row_toggles_create(const char *name_format, int count, Widget parent,
                           const char *label)
{
  // The toolkit refuses to realise a form of no size.
  if (count == 0) {
    XtVaSetValues(parent, XtNwidth, 1, XtNheight, 1, nullptr);
  }
  // The caller owns the array and releases it with free. At least one slot is asked for, even when
  // there are no toggles.
  auto *toggles = static_cast<Widget *>(QEL_CALLOC(count > 0 ? count : 1, sizeof(Widget)));
  for (int k = 0; k < count; k++) {
    // The toggles are made in order, since each refers to earlier ones through the array being
    // filled.
    toggles[k] = row_toggle_create(name_format, k, parent, label, toggles);
  }
  return toggles;
}

// m + 1 blanks and a "W", m the longest playable nation name: the first
// layout leaves room for the widest name.
void placeholder_label(char *label, size_t size)
{
  int longest = 0;
  for (int i = 0; i < game.nations_playable; i++) {
    int length = static_cast<int>(strlen(get_nation_name(i)));
    longest = std::max(longest, length);
  }
  longest = std::min(longest, NAME_SIZE - 1);
  safe_snprintf(label, size, "%*s", longest + 2, "W");
}

void offered_styles_find()
{
  offered_style_count = 0;
  memset(offered_styles, 0, sizeof(offered_styles));
  memset(style_offered_number, 0, sizeof(style_offered_number));
  // Both tables have 64 slots, so styles from number 64 on aren't looked at.
  int styles = std::min(game.city_style_count, STYLES_OFFERED_MAX);
  for (int i = 0; i < styles; i++) {
    // If styles 0 and 2 need no advance but style 1 does, the offered styles are 0 and 2. Style 2
    // then has offered number 1, and style 1 keeps the 0 from the memset, the first offered.
    if (city_styles[i].techreq == A_NONE) {
      style_offered_number[i] = offered_style_count;
      offered_styles[offered_style_count++] = i;
    }
  }
}

bool nation_is_taken(int nation, unsigned taken_low, unsigned taken_high)
{
  // Each word holds 32 nations: nation 35 is bit 3 of the high word. The split also keeps each
  // shift below 32, beyond which it would be undefined. Nations from 64 on count as free.
  if (nation < 32) {
    return (taken_low >> nation) & 1u;
  }
  return nation < 64 && ((taken_high >> (nation - 32)) & 1u);
}

void races_set_sex_toggle(int k)
{
  // The first toggle only names the group; the radio data decides which of the two is turned on.
  XawToggleSetCurrent(sex_toggles[0], radio_data_of(k));
}

void races_set_leader(int nation, int k)
{
  int count = 0;
  char **names = get_nation_leader_names(nation, &count);
  // A number outside the nation's list changes neither the name nor the sex.
  if (k < 0 || k >= count) {
    return;
  }
  XtVaSetValues(leader_field, XtNstring, names[k], nullptr);
  // Puts the cursor behind the name, so that typing goes on from its end.
  XawTextSetInsertionPoint(leader_field, static_cast<XawTextPosition>(strlen(names[k])));
  // The sex is looked up by the leader's name and replaces whatever the user had set.
  races_set_sex_toggle(get_nation_leader_sex(nation, names[k]) ? SEX_MALE_TOGGLE
                                                               : SEX_FEMALE_TOGGLE);
}

void races_leader_callback(Widget, XtPointer client_data, XtPointer)
{
  // Nation 2 with leader 5 is stored as 2 * 63 + 5 = 131, which divides back into 2 and 5. This
  // holds only for leader numbers below 63.
  int value = static_cast<int>(reinterpret_cast<intptr_t>(client_data));
  races_set_leader(value / LEADER_DATA_BASE, value % LEADER_DATA_BASE);
}

void leader_menu_build(int nation)
{
  // Each nation gets a fresh menu. The new one must again be called "menu", the name by which the
  // menu button finds its popup.
  if (leader_menu) {
    XtDestroyWidget(leader_menu);
  }
  leader_menu = XtCreatePopupShell("menu", simpleMenuWidgetClass, leader_menu_button, nullptr, 0);
  int count = 0;
  char **names = get_nation_leader_names(nation, &count);
  for (int k = 0; k < count; k++) {
    Widget entry = XtVaCreateManagedWidget(names[k], smeBSBObjectClass, leader_menu, XtNlabel,
                                           names[k], nullptr);
    XtAddCallback(entry, XtNcallback, races_leader_callback,
                  reinterpret_cast<XtPointer>(
                      static_cast<intptr_t>(nation * LEADER_DATA_BASE + k)));
  }
}

// The style the nation's own maps to, unless it is the chosen one.
void nation_style_choose(int nation)
{
  if (offered_style_count == 0) {
    return;
  }
  int style = get_nation_city_style(nation);
  // A style number outside the table falls back to the first offered style, as one that isn't
  // offered does.
  int offered = style >= 0 && style < STYLES_OFFERED_MAX ? style_offered_number[style] : 0;
  // A click on a toggle that is already on would turn it off, so the chosen one is left alone.
  if (radio_group_chosen(style_toggles[0]) != offered) {
    simulate_button_click(style_toggles[offered]);
  }
}

// The group also reports the toggle it turns off; only the one chosen
// counts.
void races_nation_callback(Widget, XtPointer client_data, XtPointer call_data)
{
  if (!call_data) {
    return;
  }
  // The client data is the toggle's position. It must go through nation_order, because the toggles
  // are sorted by name.
  int nation = nation_order[reinterpret_cast<intptr_t>(client_data)];
  leader_menu_build(nation);
  int count = 0;
  get_nation_leader_names(nation, &count);
  // A nation without leaders leaves the field as it is.
  if (count > 0) {
    // Picks a random leader; the user can still change the name by the menu or by typing.
    races_set_leader(nation, static_cast<int>(rand_next(static_cast<uint32_t>(count))));
  }
  nation_style_choose(nation);
}

// The result is a toggle position and not a nation number; nation_order gives the nation. It is -1
// when none is chosen.
int races_get_selected_nation()
{
  return nation_toggle_count > 0 ? radio_group_chosen(nation_toggles[0]) : -1;
}

// Each check that fails says so in the output window and nothing is sent.
void races_ok_callback(Widget, XtPointer, XtPointer)
{
  // A lone nation counts as chosen even if its toggle is off.
  int chosen = nation_toggle_count == 1 ? 0 : races_get_selected_nation();
  if (chosen < 0) {
    output_window_append("You must select a nation.");
    return;
  }
  int sex = radio_group_chosen(sex_toggles[0]);
  if (sex < 0) {
    output_window_append("You must select your sex.");
    return;
  }
  // A lone style needs no choice either. With no style offered the result is -1, so the check
  // below stops the request.
  int style = offered_style_count == 1 ? 0
              : offered_style_count > 1 ? radio_group_chosen(style_toggles[0])
                                        : -1;
  if (style < 0) {
    output_window_append("You must select your city style.");
    return;
  }
  char name[NAME_SIZE];
  safe_strcpy_array(name, text_field_value(leader_field));
  if (!printable_name(name)) {
    output_window_append("You must type a legal name.");
    return;
  }
  // Only a plain letter a to z is raised, so "caesar" is sent as "Caesar".
  if (name[0] >= 'a' && name[0] <= 'z') {
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
  }
  alloc_nation_packet choice = {};
  // Both toggle positions are turned back into the game's own numbers here, the nation by
  // nation_order and the style by offered_styles.
  choice.nation_no = nation_order[chosen];
  safe_strcpy_array(choice.name, name);
  choice.is_male = sex == SEX_MALE_TOGGLE ? 1 : 0;
  choice.city_style = offered_styles[style];
  // The dialog stays up after sending, so the user can choose again.
  write_packet_alloc_nation(server_connection_if_open(), &choice);
}

void races_disconnect_callback(Widget, XtPointer, XtPointer)
{
  // Closing first makes the main form sensitive again before the connection goes.
  races_dialog_close();
  server_disconnect();
}

void races_quit_callback(Widget, XtPointer, XtPointer)
{
  client_quit();
}

void nation_toggles_build(Widget form, const char *placeholder)
{
  // Frees the arrays of the previous dialog; on the first build both are null, which free accepts.
  free(nation_toggles);
  free(nation_order);
  nation_toggle_count = game.nations_playable > 0 ? game.nations_playable : 0;
  nation_toggles = row_toggles_create("racestoggle%d", nation_toggle_count, form, placeholder);
  nation_order = static_cast<int *>(QEL_CALLOC(nation_toggle_count > 0 ? nation_toggle_count : 1,
                                               sizeof(int)));
}

// Two nation toggles wide, so that a long leader name shows whole.
void leader_field_build(Widget form)
{
  leader_field = XtVaCreateManagedWidget("racesleader", asciiTextWidgetClass, form,
                                         XtNeditType, XawtextEdit, XtNstring, "", nullptr);
  if (nation_toggle_count > 0) {
    // XtVaGetValues writes through the pointer in the resource's own size, so the types must fit:
    // an int for the distance, a Dimension for the border.
    int distance = 0;
    XtVaGetValues(form, XtNdefaultDistance, &distance, nullptr);
    XtWidgetGeometry preferred = {};
    // Nothing is laid out yet, so the toggle is asked for the size it would like. A distance of 4,
    // a width of 80 and a border of 1 make the field 4 + 2 * 81 = 166 wide.
    XtQueryGeometry(nation_toggles[0], nullptr, &preferred);
    Dimension border = 0;
    XtVaGetValues(nation_toggles[0], XtNborderWidth, &border, nullptr);
    XtVaSetValues(leader_field, XtNwidth, distance + 2 * (preferred.width + border), nullptr);
  }
  leader_menu_button = unwrap_label(XtVaCreateManagedWidget(
      "racesleaderpickmenubutton", menuButtonWidgetClass, form, XtNmenuName, "menu", nullptr));
  // A menu from an earlier dialog went with that dialog's shell, so leader_menu_build mustn't
  // destroy it again.
  leader_menu = nullptr;
}

void sex_toggles_build(Widget form)
{
  // Neither toggle starts out set; choosing a leader sets one, and races_ok_callback refuses to go
  // on without it.
  sex_toggles[0] = unwrap_label(XtVaCreateManagedWidget(
      "racessextoggle0", toggleWidgetClass, form, XtNradioData, radio_data_of(0), nullptr));
  sex_toggles[1] = unwrap_label(XtVaCreateManagedWidget(
      "racessextoggle1", toggleWidgetClass, form, XtNradioData, radio_data_of(1), XtNradioGroup,
      sex_toggles[0], XtNfromHoriz, sex_toggles[0], nullptr));
}

void labels_fill()
{
  for (int i = 0; i < nation_toggle_count; i++) {
    nation_order[i] = i;
  }
  // Sorts by name without regard to case: Zulu as nation 0 and aztec as nation 1 give the order 1,
  // 0. Equal names keep the order of their nation numbers.
  std::stable_sort(nation_order, nation_order + nation_toggle_count, [](int a, int b) {
    return str_casecmp(get_nation_name(a), get_nation_name(b)) < 0;
  });
  for (int i = 0; i < nation_toggle_count; i++) {
    XtVaSetValues(nation_toggles[i], XtNlabel, get_nation_name(nation_order[i]), nullptr);
  }
  for (int j = 0; j < offered_style_count; j++) {
    XtVaSetValues(style_toggles[j], XtNlabel, city_styles[offered_styles[j]].name, nullptr);
  }
}

void races_dialog_build()
{
  char placeholder[NAME_SIZE];
  placeholder_label(placeholder, sizeof(placeholder));

  races_shell = unwrap_shell_title(
      XtCreatePopupShell("racespopup", transientShellWidgetClass, toplevel, nullptr, 0));
  shell_forget_on_destroy(races_shell, &races_shell);
  Widget form = form_create("racesform", races_shell);
  labelled_widget_create("raceslabel", labelWidgetClass, form);
  nation_toggles_build(form_create("racestogglesform", form), placeholder);
  leader_field_build(form_create("racesleaderform", form));
  labelled_widget_create("racessexlabel", labelWidgetClass, form);
  sex_toggles_build(form_create("racessexform", form));

  // Must come before the style toggles are made, since it finds how many are needed.
  offered_styles_find();
  labelled_widget_create("racesstylelabel", labelWidgetClass, form);
  Widget style_form = form_create("racesstyleform", form);
  free(style_toggles);
  style_toggles = row_toggles_create("racesstyle%d", offered_style_count, style_form,
                                     placeholder);

  Widget actions = form_create("racesactionform", form);
  Widget ok = labelled_widget_create("racesokcommand", commandWidgetClass, actions);
  Widget disconnect =
      labelled_widget_create("racesdisconnectcommand", commandWidgetClass, actions);
  Widget quit = labelled_widget_create("racesquitcommand", commandWidgetClass, actions);
  XtAddCallback(disconnect, XtNcallback, races_disconnect_callback, nullptr);
  XtAddCallback(quit, XtNcallback, races_quit_callback, nullptr);
  for (int i = 0; i < nation_toggle_count; i++) {
    XtAddCallback(nation_toggles[i], XtNcallback, races_nation_callback,
                  reinterpret_cast<XtPointer>(static_cast<intptr_t>(i)));
  }
  XtAddCallback(ok, XtNcallback, races_ok_callback, nullptr);

  // Keys typed anywhere in the form go to the leader name.
  XtSetKeyboardFocus(form, leader_field);
  XtRealizeWidget(races_shell);
  // Runs after realisation, so the layout was made with the wide placeholders. It must also come
  // before the first click, since until then nation_order holds only zeros.
  labels_fill();
  if (nation_toggle_count > 0) {
    // A random nation is clicked so that the dialog starts with a nation already picked.
    simulate_button_click(
        nation_toggles[rand_next(static_cast<uint32_t>(nation_toggle_count))]);
  }
}

}  // namespace

void races_dialog_open()
{
  if (races_shell) {
    return;
  }
  XtSetSensitive(main_form, False);
  races_dialog_build();
  Dimension width = 0;
  Dimension height = 0;
  XtVaGetValues(toplevel, XtNwidth, &width, XtNheight, &height, nullptr);
  Position x = 0;
  Position y = 0;
  // Offsets the dialog by a twentieth of the main window's size, so an 800 x 600 window gives 40
  // right and 30 down, turned into screen coordinates.
  XtTranslateCoords(toplevel, static_cast<Position>(width / 20),
                    static_cast<Position>(height / 20), &x, &y);
  XtVaSetValues(races_shell, XtNx, x, XtNy, y, nullptr);
  XtPopup(races_shell, XtGrabNone);
  // Keys that reach the main window are passed on to the dialog.
  XtSetKeyboardFocus(toplevel, races_shell);
}

void races_dialog_close()
{
  if (!races_shell) {
    return;
  }
  XtSetSensitive(main_form, True);
  XtDestroyWidget(races_shell);
  races_shell = nullptr;
  // The menu sits below the destroyed shell and goes with it, so its pointer must not be used
  // again.
  leader_menu = nullptr;
}

void races_toggles_set_sensitive(int taken_low, int taken_high)
{
  if (!races_shell) {
    return;
  }
  // Unsigned, so that nations 31 and 63, the top bits, shift down as plain bits without a sign.
  auto low = static_cast<unsigned>(taken_low);
  auto high = static_cast<unsigned>(taken_high);
  for (int i = 0; i < nation_toggle_count; i++) {
    XtSetSensitive(nation_toggles[i], nation_is_taken(nation_order[i], low, high) ? False : True);
  }
  int chosen = races_get_selected_nation();
  // If the chosen nation has just been taken, the choice is cleared. The first toggle only names
  // the group.
  if (chosen >= 0 && nation_is_taken(nation_order[chosen], low, high)) {
    XawToggleUnsetCurrent(nation_toggles[0]);
  }
}

void races_key_ok(Widget w)
{
  // Expects the leader field: its grandparent is the dialog's form, and the star in the name finds
  // the button at any depth below that. From a widget placed elsewhere the search may find
  // nothing, and then nothing is clicked.
  Widget parent = w ? XtParent(w) : nullptr;
  Widget grandparent = parent ? XtParent(parent) : nullptr;
  Widget ok = grandparent ? XtNameToWidget(grandparent, "*racesokcommand") : nullptr;
  if (ok) {
    simulate_button_click(ok);
  }
}
