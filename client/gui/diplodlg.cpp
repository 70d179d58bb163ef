/*
 * Builds and runs the Athena-widget windows in which two players negotiate a treaty. An
 * init-meeting packet opens a window, or brings back the one already open for that pair. Menus,
 * gold fields and buttons turn input into diplomacy packets, and the handlers at the end apply
 * incoming packets to the window's treaty and redraw its clause rows and thumbs. The records hang
 * in one shared list, through which packets and the gold field find their window. A record lives
 * as long as its shell, whose destroy callback frees it, so no pointer to it may be kept beyond
 * that.
 */
#include "diplodlg.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/AsciiText.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/List.h>
#include <X11/Xaw/MenuButton.h>
#include <X11/Xaw/SimpleMenu.h>
#include <X11/Xaw/SmeBSB.h>
#include <X11/Xaw/Viewport.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "city.h"
#include "climisc.h"
#include "clinet.h"
#include "game.h"
#include "genlist.h"
#include "government.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "improvement.h"
#include "mapview.h"
#include "nation.h"
#include "packets.h"
#include "packets_request.h"
#include "player.h"
#include "shared.h"
#include "support.h"
#include "tech.h"

namespace {

// Supplies the typed diplodlg_list_ calls through which records enter and leave diplomacy_dialogs.
GENLIST_TYPED_WRAPPERS(diplodlg_list, diplodlg_record)

genlist diplomacy_dialogs;

// Player numbers are below 32 and advance ids below 256, so the packed
// entry data gives each part back whole.
constexpr intptr_t PLAYER_BASE = 32;
constexpr intptr_t ADVANCE_BASE = 256;
// 32 * 32: leaves room for two player numbers below the city id, which takes the remaining high
// part.
constexpr intptr_t CITY_BASE = 1024;

// Menu entries carry their numbers inside the pointer value itself, so there is nothing to
// allocate or free per entry. Such data must be read back with value_of and never dereferenced.
XtPointer data_of(intptr_t value)
{
  return reinterpret_cast<XtPointer>(value);
}

intptr_t value_of(XtPointer data)
{
  return reinterpret_cast<intptr_t>(data);
}

void request_send(int type, int plrno0, int plrno1, int giver, int clause_type, int value)
{
  // Filled by position, so these values must stay in the member order of diplomacy_info_packet.
  diplomacy_info_packet request = {plrno0, plrno1, giver, clause_type, value};
  write_packet_diplomacy_info(server_connection_if_open(), type, &request);
}

// A clause offered for the whole treaty: the treaty's parties in its
// order.
void treaty_clause_request(const diplodlg_record *d, int giver, int clause_type, int value)
{
  request_send(PKT_DIPLOMACY_CREATE_CLAUSE, d->treaty.plr0->player_no,
               d->treaty.plr1->player_no, giver, clause_type, value);
}

// Passing 1 - side gives the other party.
player *side_player(const diplodlg_record *d, int side)
{
  return side == 0 ? d->treaty.plr0 : d->treaty.plr1;
}

// The entry's menu is a child of its menu button.
int side_of_entry(const diplodlg_record *d, Widget entry)
{
  // Lets one callback serve both columns: from the chosen entry it climbs to the menu and then to
  // the button, and a button that is not one of side 0's counts as side 1. It depends on
  // menu_create making the menu a direct child of the button.
  Widget menu = XtParent(entry);
  Widget button = menu ? XtParent(menu) : nullptr;
  return button == d->dipmapmenubutton[0] || button == d->dippactmenubutton ? 0 : 1;
}

void diplodlg_world_map_callback(Widget w, XtPointer client_data, XtPointer)
{
  auto *d = static_cast<diplodlg_record *>(client_data);
  treaty_clause_request(d, side_player(d, side_of_entry(d, w))->player_no, CLAUSE_MAP, 0);
}

void diplodlg_sea_map_callback(Widget w, XtPointer client_data, XtPointer)
{
  auto *d = static_cast<diplodlg_record *>(client_data);
  treaty_clause_request(d, side_player(d, side_of_entry(d, w))->player_no, CLAUSE_SEAMAP, 0);
}

// A pact has no giving side to work out, so plr0 is named as the giver and the value is 0.
void pact_request(XtPointer client_data, int clause_type)
{
  auto *d = static_cast<diplodlg_record *>(client_data);
  treaty_clause_request(d, d->treaty.plr0->player_no, clause_type, 0);
}

void diplodlg_ceasefire_callback(Widget, XtPointer client_data, XtPointer)
{
  pact_request(client_data, CLAUSE_CEASEFIRE);
}

void diplodlg_peace_callback(Widget, XtPointer client_data, XtPointer)
{
  pact_request(client_data, CLAUSE_PEACE);
}

void diplodlg_alliance_callback(Widget, XtPointer client_data, XtPointer)
{
  pact_request(client_data, CLAUSE_ALLIANCE);
}

// Unpacks what diplodlg_fill_tech_menu packed. For example 17704 gives advance 17704 % 256 = 40,
// then 17704 / 256 = 69, hence receiver 69 % 32 = 5 and giver 69 / 32 = 2. No record is at hand
// here, so the pair is sent giver first; for side 1 that is the reverse of the dialog's order,
// which diplomacy_dialog_find accepts as well.
void diplodlg_tech_callback(Widget, XtPointer client_data, XtPointer)
{
  intptr_t data = value_of(client_data);
  int advance = static_cast<int>(data % ADVANCE_BASE);
  int receiver = static_cast<int>(data / ADVANCE_BASE % PLAYER_BASE);
  int giver = static_cast<int>(data / ADVANCE_BASE / PLAYER_BASE);
  request_send(PKT_DIPLOMACY_CREATE_CLAUSE, giver, receiver, giver, CLAUSE_ADVANCE, advance);
}

// Unpacks what diplodlg_fill_city_menu packed. For example 7237 gives receiver 7237 % 32 = 5,
// giver 7237 / 32 % 32 = 2 and city 7237 / 1024 = 7. The second remainder is needed to strip the
// city id from the giver.
void diplodlg_city_callback(Widget, XtPointer client_data, XtPointer)
{
  intptr_t data = value_of(client_data);
  int receiver = static_cast<int>(data % PLAYER_BASE);
  int giver = static_cast<int>(data / PLAYER_BASE % PLAYER_BASE);
  int city_id = static_cast<int>(data / CITY_BASE);
  request_send(PKT_DIPLOMACY_CREATE_CLAUSE, giver, receiver, giver, CLAUSE_CITY, city_id);
}

void diplodlg_erase_clause_callback(Widget, XtPointer client_data, XtPointer)
{
  auto *d = static_cast<diplodlg_record *>(client_data);
  int row = list_current_row(d->dipclauselist);
  // Row n stands for clause n because diplodlg_update_clause_list writes the rows in list order; a
  // change to that order must be made here too. With no row selected, or no clause behind it,
  // nothing is sent.
  const clause *pclause = row >= 0 ? clause_list_item_at(&d->treaty.clauses, row) : nullptr;
  if (pclause) {
    request_send(PKT_DIPLOMACY_REMOVE_CLAUSE, d->treaty.plr0->player_no,
                 d->treaty.plr1->player_no, pclause->from->player_no, pclause->type,
                 pclause->value);
  }
}

// The own player goes in the giver's place to say who is accepting; clause type and value are
// unused and sent as 0.
void diplodlg_accept_callback(Widget, XtPointer client_data, XtPointer)
{
  auto *d = static_cast<diplodlg_record *>(client_data);
  request_send(PKT_DIPLOMACY_ACCEPT_TREATY, d->treaty.plr0->player_no,
               d->treaty.plr1->player_no, game.own_player_index, 0, 0);
}

void diplomacy_dialog_destroy(diplodlg_record *d);

void diplodlg_cancel_meeting_callback(Widget, XtPointer client_data, XtPointer)
{
  auto *d = static_cast<diplodlg_record *>(client_data);
  request_send(PKT_DIPLOMACY_CANCEL_MEETING, game.own_player_index, d->treaty.plr1->player_no,
               0, 0, 0);
  // Comes after the request, which still reads the treaty. The window closes without waiting for
  // an answer; a cancel packet arriving later for this pair finds no dialog and is ignored.
  diplomacy_dialog_destroy(d);
}

// The record and its clauses go with the shell, whoever destroys it.
void diplodlg_shell_destroyed(Widget, XtPointer client_data, XtPointer)
{
  auto *d = static_cast<diplodlg_record *>(client_data);
  // Repeats the removal made by diplomacy_dialog_destroy, for a shell that is destroyed by another
  // route: an entry left behind would let the next search return a freed record.
  diplodlg_list_drop(&diplomacy_dialogs, d);
  // Must precede the delete, since the treaty and its list head are part of the record.
  treaty_clauses_free(&d->treaty);
  delete d;
}

// Out of the list at once: the toolkit may finish the destruction only
// when the current event is done.
void diplomacy_dialog_destroy(diplodlg_record *d)
{
  diplodlg_list_drop(&diplomacy_dialogs, d);
  XtDestroyWidget(d->shell);
}

Widget form_create(const char *name, Widget parent)
{
  return XtVaCreateManagedWidget(name, formWidgetClass, parent, nullptr);
}

Widget label_create(const char *name, Widget parent, const char *text)
{
  return XtVaCreateManagedWidget(name, labelWidgetClass, parent, XtNlabel, text, nullptr);
}

Widget menu_button_create(const char *name, int side, Widget parent)
{
  // The side number completes the widget name, so "dipmapmenubutton" becomes "dipmapmenubutton1"
  // for side 1 and the two columns can be told apart in the resources.
  char full[64];
  safe_snprintf(full, sizeof(full), "%s%d", name, side);
  return unwrap_label(
      XtVaCreateManagedWidget(full, menuButtonWidgetClass, parent, XtNmenuName, "menu", nullptr));
}

Widget menu_create(Widget button)
{
  // The name must match the XtNmenuName of the buttons. A menu button looks for its menu from
  // itself upwards, so the shared name works as long as each button has its own child menu.
  return XtCreatePopupShell("menu", simpleMenuWidgetClass, button, nullptr, 0);
}

void menu_entry_add(Widget menu, const char *label, XtCallbackProc callback, XtPointer data)
{
  Widget entry = XtVaCreateManagedWidget(label, smeBSBObjectClass, menu, XtNlabel, label, nullptr);
  XtAddCallback(entry, XtNcallback, callback, data);
}

// Offers the advances the giver knows and the receiver has as unknown or reachable; any other
// state on the receiver's side keeps an advance out. Returns the number of entries so that the
// caller can disable an empty menu.
int diplodlg_fill_tech_menu(Widget menu, const player *giver, const player *receiver)
{
  int entries = 0;
  int last = std::min(game.num_tech_types, A_LAST);
  // Starts at 1, so advance 0 is never offered. The upper bound is the smaller of the game's count
  // and A_LAST.
  for (int id = 1; id < last; id++) {
    int wanted = tech_state_of(receiver, id);
    if (tech_state_of(giver, id) == TECH_KNOWN
        && (wanted == TECH_UNKNOWN || wanted == TECH_REACHABLE)) {
      // Giver 2, receiver 5 and advance 40 give (2 * 32 + 5) * 256 + 40 = 17704.
      intptr_t data = (giver->player_no * PLAYER_BASE + receiver->player_no) * ADVANCE_BASE + id;
      menu_entry_add(menu, advances[id].name, diplodlg_tech_callback, data_of(data));
      entries++;
    }
  }
  return entries;
}

// Every city but the capital, by name without regard to case.
int diplodlg_fill_city_menu(Widget menu, player *giver, const player *receiver)
{
  // The pointers are copied so that sorting leaves the player's own city list in its order.
  std::vector<city *> cities;
  for (city *pcity : genlist_items<city>(&giver->cities)) {
    if (!city_has_impr_effect(pcity, B_CAPITAL)) {
      cities.push_back(pcity);
    }
  }
  // An empty vector may have a null data(), which qsort must not be given.
  if (!cities.empty()) {
    qsort(cities.data(), cities.size(), sizeof(city *), city_compare_by_name);
  }
  for (city *pcity : cities) {
    // City 7, giver 2 and receiver 5 give 7 * 1024 + 2 * 32 + 5 = 7237.
    intptr_t data =
        pcity->id * CITY_BASE + giver->player_no * PLAYER_BASE + receiver->player_no;
    menu_entry_add(menu, pcity->name, diplodlg_city_callback, data_of(data));
  }
  return static_cast<int>(cities.size());
}

// Fills one column with what that side can give; the other side is the receiver. The advance and
// city menus and the gold label are filled here once and not refreshed while the dialog is open.
void side_build(diplodlg_record *d, int side)
{
  Widget column = side == 0 ? d->dipform0 : d->dipform1;
  player *giver = side_player(d, side);
  player *receiver = side_player(d, 1 - side);
  char text[128];
  char name[32];

  safe_snprintf(text, sizeof(text), "The %s offerings", get_nation_name(giver->race));
  safe_snprintf(name, sizeof(name), "dipheadline%d", side);
  d->dipheadline[side] = label_create(name, column, text);

  d->dipmapmenubutton[side] = menu_button_create("dipmapmenubutton", side, column);
  Widget menu = menu_create(d->dipmapmenubutton[side]);
  menu_entry_add(menu, "World-map", diplodlg_world_map_callback, d);
  menu_entry_add(menu, "Sea-map", diplodlg_sea_map_callback, d);

  d->diptechmenubutton[side] = menu_button_create("diptechmenubutton", side, column);
  int techs = diplodlg_fill_tech_menu(menu_create(d->diptechmenubutton[side]), giver, receiver);
  XtSetSensitive(d->diptechmenubutton[side], techs > 0);

  d->dipcitymenubutton[side] = menu_button_create("dipcitymenubutton", side, column);
  int cities = diplodlg_fill_city_menu(menu_create(d->dipcitymenubutton[side]), giver, receiver);
  XtSetSensitive(d->dipcitymenubutton[side], cities > 0);

  safe_snprintf(name, sizeof(name), "dipgoldinput%d", side);
  d->dipgoldinput[side] = XtVaCreateManagedWidget(name, asciiTextWidgetClass, column,
                                                  XtNeditType, XawtextEdit, XtNstring, "",
                                                  nullptr);
  // Shows the gold at the time of building; diplodlg_gold_key checks an entry against the giver's
  // gold at that later moment.
  safe_snprintf(text, sizeof(text), "Gold(max %d)", giver->economic.gold);
  safe_snprintf(name, sizeof(name), "dipgoldlabel%d", side);
  d->dipgoldlabel[side] = label_create(name, column, text);

  // One pact menu serves the whole treaty, so it exists in the own column only.
  if (side == 0) {
    d->dippactmenubutton = unwrap_label(XtVaCreateManagedWidget(
        "dippactmenubutton", menuButtonWidgetClass, column, XtNmenuName, "menu", nullptr));
    Widget pacts = menu_create(d->dippactmenubutton);
    menu_entry_add(pacts, "Cease-fire", diplodlg_ceasefire_callback, d);
    menu_entry_add(pacts, "Peace", diplodlg_peace_callback, d);
    menu_entry_add(pacts, "Alliance", diplodlg_alliance_callback, d);
  }
}

void party_line(char *line, int size, const player *pplayer)
{
  safe_snprintf(line, static_cast<size_t>(size), "The %s %s %s", get_nation_name(pplayer->race),
                get_ruler_title(pplayer->government, pplayer->is_male, pplayer->race),
                pplayer->name);
}

void middle_build(diplodlg_record *d)
{
  char first[128];
  char second[128];
  party_line(first, sizeof(first), d->treaty.plr0);
  party_line(second, sizeof(second), d->treaty.plr1);
  char text[512];
  safe_snprintf(text, sizeof(text),
                "This Eternal Treaty\nmarks the results of the diplomatic work between\n%s\nand\n%s",
                first, second);
  // The centred text is a separate allocation that has to be released here; the label widget keeps
  // its own copy of the string.
  char *centred = center_text_lines(text);
  d->dipheadlinem = label_create("dipheadlinem", d->dipformm, centred);
  free(centred);

  d->dipclauselabel = labelled_widget_create("dipclauselabel", labelWidgetClass, d->dipformm);
  d->dipview = XtVaCreateManagedWidget("dipview", viewportWidgetClass, d->dipformm, nullptr);
  // Six empty rows open the list six rows high.
  static const char *placeholder_rows[] = {"\n", "\n", "\n", "\n", "\n", "\n", nullptr};
  // The list widget keeps the array it is given instead of copying it, which is why the rows are
  // static. The first diplodlg_update_clause_list replaces them with the record's arrays.
  d->dipclauselist = XtVaCreateManagedWidget("dipclauselist", listWidgetClass, d->dipview,
                                             XtNlist, placeholder_rows, nullptr);
  for (int side = 0; side < 2; side++) {
    char text_side[64];
    char name[32];
    safe_snprintf(text_side, sizeof(text_side), "%s view:",
                  get_nation_name(side_player(d, side)->race));
    safe_snprintf(name, sizeof(name), "dipacceptlabel%d", side);
    d->dipacceptlabel[side] = label_create(name, d->dipformm, text_side);
    safe_snprintf(name, sizeof(name), "dipacceptthumb%d", side);
    d->dipacceptthumb[side] = XtVaCreateManagedWidget(name, labelWidgetClass, d->dipformm,
                                                      XtNbitmap, thumb_pixmap_for(0), nullptr);
  }
  // The heading sets the width of the clause area, so it has to exist before this point.
  Dimension width = widget_width_get(d->dipheadlinem);
  XtVaSetValues(d->dipview, XtNwidth, width, nullptr);
  XtVaSetValues(d->dipclauselist, XtNwidth, width, nullptr);
}

Widget command_create(const char *name, Widget parent, XtCallbackProc callback,
                      diplodlg_record *d)
{
  Widget w = labelled_widget_create(name, commandWidgetClass, parent);
  XtAddCallback(w, XtNcallback, callback, d);
  return w;
}

// The side-0 controls share the widest width (before the first layout).
void widths_fit(diplodlg_record *d)
{
  Widget side0[] = {d->dipmapmenubutton[0], d->diptechmenubutton[0], d->dipcitymenubutton[0],
                    d->dipgoldinput[0]};
  // With widths 90, 120, 100 and 80 the first loop ends at 120 and the second gives that to all
  // four.
  Dimension widest = 0;
  for (Widget w : side0) {
    widest = std::max(widest, widget_width_get(w));
  }
  for (Widget w : side0) {
    XtVaSetValues(w, XtNwidth, widest, nullptr);
  }
}

// The side columns take the middle's height once it is laid out; the
// form grants the change only to a child that may ask for one.
void heights_fit(diplodlg_record *d)
{
  Dimension height = 0;
  XtVaGetValues(d->dipformm, XtNheight, &height, nullptr);
  for (Widget column : {d->dipform0, d->dipform1}) {
    XtVaSetValues(column, XtNresizable, True, nullptr);
    XtVaSetValues(column, XtNheight, height, nullptr);
  }
}

// Brings the window in line with its treaty: rewrites the rows from the clauses and sets both
// thumbs. Whatever changes the clauses or the accept flags has to call this afterwards.
void diplodlg_update_clause_list(diplodlg_record *d)
{
  int rows = 0;
  for (const clause *pclause : genlist_items<clause>(&d->treaty.clauses)) {
    // Clauses beyond the first 64 stay in the treaty but get no row. Stopping here also keeps the
    // closing null within the array, at index 64 of 65 at most.
    if (rows == DIPLO_CLAUSES_SHOWN) {
      break;
    }
    clause_text(d->clause_texts[rows], DIPLO_CLAUSE_TEXT_SIZE, pclause);
    d->clause_text_ptrs[rows] = d->clause_texts[rows];
    rows++;
  }
  d->clause_text_ptrs[rows] = nullptr;
  // A count of 0 makes the widget count up to the closing null, and a longest of 0 makes it
  // measure the rows itself. It goes on using these pointers, so the texts must live in the record
  // and not in a local buffer.
  XawListChange(d->dipclauselist, d->clause_text_ptrs, 0, 0, False);
  // The viewport lays itself out anew only when its bars are switched.
  XtVaSetValues(d->dipview, XtNforceBars, False, nullptr);
  XtVaSetValues(d->dipview, XtNforceBars, True, nullptr);
  label_bitmap_set(d->dipacceptthumb[0], thumb_pixmap_for(d->treaty.accept0));
  label_bitmap_set(d->dipacceptthumb[1], thumb_pixmap_for(d->treaty.accept1));
}

// Creates the record, enters it in the list and builds the window, without popping it up. Once the
// destroy callback is attached, the shell owns the record.
diplodlg_record *diplomacy_dialog_build(player *plr0, player *plr1)
{
  // The braces zero the whole record, so widgets not yet created are null.
  auto *d = new diplodlg_record{};
  diplodlg_list_put_front(&diplomacy_dialogs, d);
  treaty_setup(&d->treaty, plr0, plr1);

  d->shell = unwrap_shell_title(
      XtCreatePopupShell("dippopupshell", topLevelShellWidgetClass, toplevel, nullptr, 0));
  XtAddCallback(d->shell, XtNdestroyCallback, diplodlg_shell_destroyed, d);
  d->dipform = form_create("dipform", d->shell);
  d->dipmainform = form_create("dipmainform", d->dipform);
  d->dipform0 = form_create("dipform0", d->dipmainform);
  d->dipformm = form_create("dipformm", d->dipmainform);
  d->dipform1 = form_create("dipform1", d->dipmainform);
  side_build(d, 0);
  side_build(d, 1);
  middle_build(d);
  d->diperaseclausecommand = command_create("diperaseclausecommand", d->dipmainform,
                                            diplodlg_erase_clause_callback, d);
  d->dipacceptcommand = command_create("dipacceptcommand", d->dipform, diplodlg_accept_callback, d);
  d->dipclosecommand =
      command_create("dipclosecommand", d->dipform, diplodlg_cancel_meeting_callback, d);
  widths_fit(d);
  // Realizing lays the forms out. widths_fit has to come before it, while heights_fit needs the
  // height of the middle column that results from it.
  XtRealizeWidget(d->shell);
  heights_fit(d);
  diplodlg_update_clause_list(d);
  return d;
}

void diplomacy_dialog_open(player *plr0, player *plr1)
{
  diplodlg_record *d = diplomacy_dialog_find(plr0, plr1);
  // Only a new window is placed, so one that is already open stays where the user moved it.
  if (!d) {
    d = diplomacy_dialog_build(plr0, plr1);
    place_popup_relative(toplevel, d->shell, 10, 10);
  }
  // On a shell that is already up this raises it; without a grab the other windows remain usable.
  XtPopup(d->shell, XtGrabNone);
}

// Gives null when the pair has no open dialog, in which case the handlers below drop the packet.
diplodlg_record *dialog_of_packet(const diplomacy_info_packet *packet)
{
  return diplomacy_dialog_find(player_by_number(packet->plrno0),
                               player_by_number(packet->plrno1));
}

// Leading blanks and a sign, then digits up to the first other character;
// no digits count as 0 and a number past the int range as past any gold.
long gold_amount_of(const char *text)
{
  // strtol sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise be taken for this number's.
  errno = 0;
  long amount = strtol(text, nullptr, 10);
  // "250abc" gives 250 and "-5" gives -5, which the caller refuses. A number too far below zero
  // also sets ERANGE and becomes LONG_MAX, so it is refused as well.
  return errno == ERANGE ? LONG_MAX : amount;
}

}  // namespace

diplodlg_record *diplomacy_dialog_find(const player *plr0, const player *plr1)
{
  // Both orders are compared because a packet may name the pair the other way round from the
  // dialog.
  for (diplodlg_record *d : genlist_items<diplodlg_record>(&diplomacy_dialogs)) {
    const treaty &t = d->treaty;
    if ((t.plr0 == plr0 && t.plr1 == plr1) || (t.plr0 == plr1 && t.plr1 == plr0)) {
      return d;
    }
  }
  return nullptr;
}

// The key action passes just the widget, so the dialog and the side are found by comparing it with
// the gold inputs of the open dialogs. A widget that matches none has no effect.
void diplodlg_gold_key(Widget w)
{
  for (diplodlg_record *d : genlist_items<diplodlg_record>(&diplomacy_dialogs)) {
    for (int side = 0; side < 2; side++) {
      if (d->dipgoldinput[side] != w) {
        continue;
      }
      player *giver = side_player(d, side);
      long amount = gold_amount_of(text_field_value(w));
      // The giver's whole treasury may be offered: with 100 gold, 100 passes and 101 is refused. A
      // refused entry stays in the field for correction, as the field is cleared only after a
      // request.
      if (amount < 0 || amount > giver->economic.gold) {
        output_window_append("Game: Invalid amount of gold specified.");
        return;
      }
      // The check above has limited the amount to the giver's gold, an int, so the cast loses
      // nothing.
      treaty_clause_request(d, giver->player_no, CLAUSE_GOLD, static_cast<int>(amount));
      XtVaSetValues(w, XtNstring, "", nullptr);
      return;
    }
  }
}

// The packet's first player becomes side 0 of a new dialog. A repeated packet for the same pair
// brings the open dialog up again and keeps its clauses.
void diplodlg_handle_init_meeting(const diplomacy_info_packet *packet)
{
  diplomacy_dialog_open(player_by_number(packet->plrno0), player_by_number(packet->plrno1));
}

void diplodlg_handle_create_clause(const diplomacy_info_packet *packet)
{
  if (diplodlg_record *d = dialog_of_packet(packet)) {
    treaty_add_clause(&d->treaty, player_by_number(packet->plrno_from), packet->clause_type,
                      packet->value);
    diplodlg_update_clause_list(d);
  }
}

// The clause is identified by giver, type and value, the same three that the erase button sends,
// not by its row.
void diplodlg_handle_remove_clause(const diplomacy_info_packet *packet)
{
  if (diplodlg_record *d = dialog_of_packet(packet)) {
    treaty_drop_clause(&d->treaty, player_by_number(packet->plrno_from), packet->clause_type,
                       packet->value);
    diplodlg_update_clause_list(d);
  }
}

void diplodlg_handle_cancel_meeting(const diplomacy_info_packet *packet)
{
  if (diplodlg_record *d = dialog_of_packet(packet)) {
    diplomacy_dialog_destroy(d);
  }
}

void diplodlg_handle_accept_treaty(const diplomacy_info_packet *packet)
{
  if (diplodlg_record *d = dialog_of_packet(packet)) {
    // Each packet flips one flag, so a second one from the same player takes the acceptance back.
    // The own player's flag is accept0, shown by thumb 0; a packet naming anyone else flips
    // accept1.
    if (packet->plrno_from == game.own_player_index) {
      d->treaty.accept0 = !d->treaty.accept0;
    } else {
      d->treaty.accept1 = !d->treaty.accept1;
    }
    diplodlg_update_clause_list(d);
  }
}
