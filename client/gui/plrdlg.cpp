/*
 * Runs two popups: the list of players with its command buttons, and the intelligence report on
 * one player. The list's texts live in static rows beside a table from row to player number, and
 * players_rows_fill rewrites both together. players_list_callback sets the buttons from the
 * selected row, and each button's callback looks the selection up again before it sends a request
 * or opens another dialog. The report is built from the player's data when it opens and isn't
 * updated afterwards; it makes the main form insensitive until its close button is used.
 */
#include "plrdlg.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/List.h>

#include <cstring>

#include "city.h"
#include "clinet.h"
#include "game.h"
#include "government.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "nation.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "player.h"
#include "spaceshipdlg.h"
#include "support.h"
#include "tech.h"

namespace {

// The server keeps non-barbarian players to 30; the rows stop there too,
// whatever a peer sends.
constexpr int PLAYER_ROWS_MAX = 30;
constexpr int PLAYER_ROW_SIZE = 256;
constexpr int INTEL_ROW_SIZE = 200;
constexpr int INTEL_ROWS_MAX = A_LAST - 1;  // advances 1 to 199
constexpr int INTEL_LABEL_SIZE = 64;

Widget players_shell = nullptr;
Widget players_label = nullptr;
Widget players_list = nullptr;
Widget players_int_command = nullptr;
Widget players_meet_command = nullptr;
Widget players_war_command = nullptr;
Widget players_sship_command = nullptr;

// The Athena list keeps pointers to its strings and doesn't copy them, so rows and pointers must
// outlive the calls that fill them. The extra pointer is for the closing null.
char players_rows[PLAYER_ROWS_MAX][PLAYER_ROW_SIZE];
const char *players_row_ptrs[PLAYER_ROWS_MAX + 1];
// Skipped barbarians make rows and player numbers differ: if player 2 is a barbarian, row 2 stands
// for player 3.
int players_row_player[PLAYER_ROWS_MAX];
int players_row_count = 0;

Widget intel_shell = nullptr;
char intel_tech_rows[INTEL_ROWS_MAX][INTEL_ROW_SIZE];
const char *intel_tech_ptrs[INTEL_ROWS_MAX + 1];

// The player of the selected row, or none.
player *players_selected()
{
  int row = list_current_row(players_list);
  // On an empty list the count is 0, so the blank placeholder row also counts as no selection.
  if (row < 0 || row >= players_row_count) {
    return nullptr;
  }
  return player_by_number(players_row_player[row]);
}

void player_row_format(char *row, int size, int i)
{
  player *pplayer = player_by_number(i);
  player *own = game.own_player;
  // Sixteen characters and the terminator. An AI player's name takes a star and 15 characters, a
  // human's 16, so the column keeps its width and longer names are cut.
  char name[17];
  safe_snprintf(name, sizeof(name), pplayer->ai.control ? "*%-15s" : "%-16s", pplayer->name);

  char state[32];
  if (i == game.own_player_index) {
    safe_strcpy_array(state, "-");
  } else {
    const player_diplstate *ds = player_diplstate_toward_number(game.own_player_index, i);
    // Only a ceasefire shows the turns it has left, as "(5)" after the state's name.
    if (ds->type == DS_CEASEFIRE) {
      safe_snprintf(state, sizeof(state), "%s (%d)", diplstate_text(ds->type), ds->turns_left);
    } else {
      safe_snprintf(state, sizeof(state), "%s", diplstate_text(ds->type));
    }
  }
  char reputation[32];
  safe_snprintf(reputation, sizeof(reputation), "%s", reputation_label(pplayer->reputation));

  // The order of the tests matters: a dead player reads "R.I.P" whether connected or not, and the
  // turn state shows only for a living, connected one.
  const char *status = !pplayer->is_alive         ? "R.I.P"
                       : !pplayer->is_connected   ? ""
                       : pplayer->turn_done       ? "done"
                                                  : "moving";
  char idle[32] = "";
  // The note starts at a count of 4, which reads "(idle 3 turns)"; a count of 3 shows nothing.
  if (pplayer->nturns_idle > 3) {
    safe_snprintf(idle, sizeof(idle), "(idle %d turns)", pplayer->nturns_idle - 1);
  }
  // The widths are minimums that line the columns up from row to row. Without an own player the
  // embassy column stays blank.
  safe_snprintf(row, static_cast<size_t>(size), "%-16s %-12s    %c     %-15s %-13s %-6s   %-15s%s",
                name, get_nation_name(pplayer->race),
                own && player_embassy_with(own, pplayer) ? 'X' : ' ', state, reputation, status,
                pplayer->addr, idle);
}

void players_rows_fill()
{
  players_row_count = 0;
  for (int i = 0; i < game.nplayers && i < MAX_NUM_PLAYERS; i++) {
    if (players_row_count == PLAYER_ROWS_MAX) {
      break;
    }
    if (player_is_barbarian(player_by_number(i))) {
      continue;
    }
    player_row_format(players_rows[players_row_count], PLAYER_ROW_SIZE, i);
    players_row_ptrs[players_row_count] = players_rows[players_row_count];
    players_row_player[players_row_count] = i;
    players_row_count++;
  }
  // A list of no rows would show its own name.
  if (players_row_count == 0) {
    players_rows[0][0] = '\0';
    players_row_ptrs[0] = players_rows[0];
  }
  // The null that ends the list follows the last row, or the blank placeholder when there are no
  // rows.
  players_row_ptrs[players_row_count > 0 ? players_row_count : 1] = nullptr;
}

void players_list_callback(Widget, XtPointer, XtPointer)
{
  // Reads the selection from the list and not from the call data, since players_dialog_refresh
  // calls this with null arguments.
  player *pplayer = players_selected();
  if (!pplayer) {
    XtSetSensitive(players_meet_command, False);
    XtSetSensitive(players_int_command, False);
    return;
  }
  // Set before the test for a dead player, so the button follows the ship's state for the dead as
  // well.
  XtSetSensitive(players_sship_command, pplayer->spaceship.state != SSHIP_NONE);
  if (!pplayer->is_alive) {
    XtSetSensitive(players_meet_command, False);
    XtSetSensitive(players_int_command, False);
    return;
  }
  int own = game.own_player_index;
  // A pact can be cancelled only with another player who isn't hostile already.
  XtSetSensitive(players_war_command, !players_hostile_by_number(own, pplayer->player_no)
                                          && pplayer->player_no != own);
  bool embassy = game.own_player && player_embassy_with(game.own_player, pplayer);
  XtSetSensitive(players_int_command, embassy);
  // A meeting needs an embassy and a player who is connected to answer; the report needs only the
  // embassy.
  XtSetSensitive(players_meet_command, embassy && pplayer->is_connected);
}

void players_close_callback(Widget, XtPointer, XtPointer)
{
  players_dialog_destroy(nullptr);
}

void players_intel_callback(Widget, XtPointer, XtPointer)
{
  player *pplayer = players_selected();
  // The embassy is tested again here, so the report doesn't depend on the button's state alone.
  if (pplayer && game.own_player && player_embassy_with(game.own_player, pplayer)) {
    intel_dialog_open(pplayer);
  }
}

void players_meet_callback(Widget, XtPointer, XtPointer)
{
  player *pplayer = players_selected();
  if (!pplayer) {
    return;
  }
  if (!game.own_player || !player_embassy_with(game.own_player, pplayer)) {
    output_window_append("Game: You need an embassy to establish a diplomatic meeting.");
    return;
  }
  // The request starts zeroed and carries just the two player numbers, our own first. It only asks
  // the server; no meeting window is opened from here.
  diplomacy_info_packet request = {};
  request.plrno0 = game.own_player_index;
  request.plrno1 = pplayer->player_no;
  write_packet_diplomacy_info(server_connection_if_open(), PKT_DIPLOMACY_INIT_MEETING, &request);
}

void players_war_callback(Widget, XtPointer, XtPointer)
{
  if (player *pplayer = players_selected()) {
    int value = pplayer->player_no;
    // Sends only the other player's number. The row keeps its old state until
    // players_dialog_refresh runs again.
    write_packet_generic_integer(server_connection_if_open(), PKT_PLAYER_CANCEL_PACT, &value);
  }
}

void players_sship_callback(Widget, XtPointer, XtPointer)
{
  if (player *pplayer = players_selected()) {
    spaceship_dialog_open(pplayer);
  }
}

// The buttons that act on a row are created insensitive and wait for players_list_callback to
// enable them.
Widget command_create(const char *name, Widget form, XtCallbackProc callback, bool sensitive)
{
  Widget w = labelled_widget_create(name, commandWidgetClass, form);
  XtSetSensitive(w, sensitive);
  XtAddCallback(w, XtNcallback, callback, nullptr);
  return w;
}

void players_dialog_build()
{
  players_shell = unwrap_icon_name(unwrap_shell_title(
      XtCreatePopupShell("playerspopup", topLevelShellWidgetClass, toplevel, nullptr, 0)));
  shell_forget_on_destroy(players_shell, &players_shell);
  Widget form = XtVaCreateManagedWidget("playersform", formWidgetClass, players_shell, nullptr);
  players_label = labelled_widget_create("playerslabel", labelWidgetClass, form);
  players_list = XtVaCreateManagedWidget("playerslist", listWidgetClass, form, nullptr);
  command_create("playersclosecommand", form, players_close_callback, true);
  players_int_command = command_create("playersintcommand", form, players_intel_callback, false);
  players_meet_command = command_create("playersmeetcommand", form, players_meet_callback, false);
  players_war_command = command_create("playerswarcommand", form, players_war_callback, false);
  players_sship_command =
      command_create("playerssshipcommand", form, players_sship_callback, false);
  XtAddCallback(players_list, XtNcallback, players_list_callback, nullptr);
  // Runs before the shell is realised so that the first layout sees the real rows. It ends by
  // setting the buttons, so they must all exist by now.
  players_dialog_refresh();
  XtRealizeWidget(players_shell);
  // Static, so that what is stored through the pointer is still there when the dialog is built
  // again.
  static XtTranslations close_message = nullptr;
  shell_wm_close_set(players_shell, &close_message, "<Message>WM_PROTOCOLS: msg-close-players()");
}

Widget intel_label_create(const char *name, Widget form, const char *text)
{
  return XtVaCreateManagedWidget(name, labelWidgetClass, form, XtNlabel, text, nullptr);
}

void intel_close_callback(Widget, XtPointer, XtPointer)
{
  // Undoes what intel_dialog_open did to the main form.
  XtSetSensitive(main_form, True);
  XtDestroyWidget(intel_shell);
  intel_shell = nullptr;
}

void intel_research_text(char *text, int size, const player *pplayer)
{
  const player_research &research = pplayer->research;
  int needed = research_points_needed(pplayer);
  // With no advance under research the points go to a future tech, and the number shown is the
  // next one: two already gained read "Future Tech. 3".
  if (research.researching != A_NONE) {
    safe_snprintf(text, static_cast<size_t>(size), "Researching: %s(%d/%d)",
                  advances[research.researching].name, research.researched, needed);
  } else {
    safe_snprintf(text, static_cast<size_t>(size), "Researching Future Tech. %d: %d/%d",
                  pplayer->futuretech + 1, research.researched, needed);
  }
}

void intel_tech_rows_fill(const player *pplayer)
{
  int rows = 0;
  // Ids run from 1 to last - 1, at most A_LAST - 1 of them, which is just the number of rows the
  // tables have.
  int last = game.num_tech_types < A_LAST ? game.num_tech_types : A_LAST;
  for (int id = 1; id < last; id++) {
    if (tech_state_of(pplayer, id) != TECH_KNOWN) {
      continue;
    }
    // A star marks an advance that the own player doesn't know; without an own player each listed
    // advance gets one.
    bool own_knows = game.own_player && tech_state_of(game.own_player, id) == TECH_KNOWN;
    safe_snprintf(intel_tech_rows[rows], INTEL_ROW_SIZE, own_knows ? "%s" : "%s*",
                  advances[id].name);
    intel_tech_ptrs[rows] = intel_tech_rows[rows];
    rows++;
  }
  // A list of no rows would show its own name.
  if (rows == 0) {
    intel_tech_rows[0][0] = '\0';
    // Counts the blank row, so that the closing null lands behind it at index 1.
    intel_tech_ptrs[rows++] = intel_tech_rows[0];
  }
  intel_tech_ptrs[rows] = nullptr;
}

void intel_dialog_build(player *pplayer)
{
  intel_shell = unwrap_shell_title(
      XtCreatePopupShell("intelpopup", transientShellWidgetClass, toplevel, nullptr, 0));
  shell_forget_on_destroy(intel_shell, &intel_shell);
  Widget form = XtVaCreateManagedWidget("intelform", formWidgetClass, intel_shell, nullptr);
  // One buffer serves the labels in turn, because an Athena label copies its string. Texts longer
  // than 63 characters are cut.
  char text[INTEL_LABEL_SIZE];
  safe_snprintf(text, sizeof(text), "Intelligence Information for the %s Empire",
                get_nation_name(pplayer->race));
  Widget title = intel_label_create("inteltitlelabel", form, text);
  safe_snprintf(text, sizeof(text), "Ruler: %s %s",
                get_ruler_title(pplayer->government, pplayer->is_male, pplayer->race),
                pplayer->name);
  intel_label_create("intelnamelabel", form, text);
  safe_snprintf(text, sizeof(text), "Government: %s", government_name_of(pplayer->government));
  intel_label_create("intelgovlabel", form, text);
  const player_economic &economic = pplayer->economic;
  safe_snprintf(text, sizeof(text), "Gold: %d", economic.gold);
  intel_label_create("intelgoldlabel", form, text);
  safe_snprintf(text, sizeof(text), "Tax: %d%%", economic.tax);
  intel_label_create("inteltaxlabel", form, text);
  safe_snprintf(text, sizeof(text), "Science: %d%%", economic.science);
  intel_label_create("intelscilabel", form, text);
  safe_snprintf(text, sizeof(text), "Luxury: %d%%", economic.luxury);
  intel_label_create("intelluxlabel", form, text);
  intel_research_text(text, sizeof(text), pplayer);
  intel_label_create("intelreslabel", form, text);
  // There may be no capital to show, in which case the label says so.
  const city *capital = player_capital_city(pplayer);
  safe_snprintf(text, sizeof(text), "Capital: %s", capital ? capital->name : "(Unknown)");
  intel_label_create("intelcapitallabel", form, text);
  intel_tech_rows_fill(pplayer);
  // Unlike a label, the list keeps the pointer array it is given, which is why that array is
  // static.
  XtVaCreateManagedWidget("inteltechlist", listWidgetClass, form, XtNlist, intel_tech_ptrs,
                          nullptr);
  Widget close = labelled_widget_create("intelclosecommand", commandWidgetClass, form);
  XtAddCallback(close, XtNcallback, intel_close_callback, nullptr);
  XtRealizeWidget(intel_shell);
  // Done after realisation, when the widgets have their final sizes.
  center_widget_horizontally(title);
}

}  // namespace

void players_dialog_open()
{
  // A dialog that is already built is reused: it is placed again and popped up, with no second
  // shell.
  if (!players_shell) {
    players_dialog_build();
  }
  place_popup_relative(toplevel, players_shell, 25, 25);
  XtPopup(players_shell, XtGrabNone);
}

void players_dialog_refresh()
{
  if (!players_shell) {
    return;
  }
  // Player news arrives every turn: the selected player stays selected,
  // so that the buttons keep acting on the row they were set for.
  player *selected = players_selected();
  // Refilling rewrites the table that players_selected reads, and XawListChange drops the
  // highlight, so the selection has to be looked up before both.
  players_rows_fill();
  // The zeros make the list count the rows up to the null and measure the longest itself; True
  // lets it take a new size.
  XawListChange(players_list, players_row_ptrs, 0, 0, True);
  // The player may now be in another row, so the search goes by number. If the player has no row
  // any more, nothing is highlighted.
  for (int row = 0; selected && row < players_row_count; row++) {
    if (players_row_player[row] == selected->player_no) {
      XawListHighlight(players_list, row);
    }
  }
  // XawListHighlight runs no callbacks, so the buttons are set by hand; this also picks up changes
  // in embassies, pacts or connections.
  players_list_callback(players_list, nullptr, nullptr);
  // Keeps the heading as wide as the rows below it.
  XtVaSetValues(players_label, XtNwidth, widget_width_get(players_list), nullptr);
}

void players_dialog_destroy(Widget)
{
  if (players_shell) {
    XtDestroyWidget(players_shell);
    // Xt may put the real destruction off until the running callback returns. Clearing the pointer
    // at once keeps a refresh in between off the dying widgets.
    players_shell = nullptr;
  }
}

void intel_dialog_open(player *pplayer)
{
  // One report at a time: a second request is dropped, even for another player.
  if (intel_shell) {
    return;
  }
  intel_dialog_build(pplayer);
  place_popup_relative(toplevel, intel_shell, 25, 25);
  XtPopup(intel_shell, XtGrabNone);
  // The popup takes no grab, so the insensitive main form is what makes the report modal.
  // intel_close_callback must turn it on again.
  XtSetSensitive(main_form, False);
}
