/*
 * Shows and runs the client's city dialogs: one Xt shell per open city, each backed by a record in
 * a shared list. dialog_build lays out a few widgets, measures them to fit the icon rows, lists
 * the record and fills it through city_dialog_refresh. Refreshes read the city and compare most of
 * what they find with what the record or widget already shows, so little is redrawn. Clicks don't
 * alter the city here; they send requests, and the dialog follows at a later refresh. Closing goes
 * through dialog_release, which unlists the record, while the record's memory lasts until the
 * shell's destroy callback.
 */
#include "citydlg.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/List.h>
#include <X11/Xaw/Viewport.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "canvas.h"
#include "city.h"
#include "citydlg_record.h"
#include "cityrep.h"
#include "climisc.h"
#include "clinet.h"
#include "control.h"
#include "game.h"
#include "genlist.h"
#include "graphics.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "map.h"
#include "mapview.h"
#include "mem.h"
#include "notifydlg.h"
#include "orders.h"
#include "options.h"
#include "packets.h"
#include "packets_request.h"
#include "pixcomm.h"
#include "player.h"
#include "repodlgs.h"
#include "shared.h"
#include "spritestack.h"
#include "support.h"
#include "tilespec.h"
#include "unit.h"
#include "unittype.h"

// Running totals of widget updates really made. A refresh that finds nothing new leaves the label
// and citizen counts alone, but the unit count rises with each unit drawn, since unit rows are not
// compared first.
city_dialog_counters city_dialog_changes;

namespace {

// Bounds for the fitted counts. The lower ones must stay above zero, because icon_rows_build keeps
// an entry 0 and reads the last entry of each unit row.
constexpr int CITIZENS_MIN = 22;
constexpr int CITIZENS_MAX = 50;
constexpr int UNITS_MIN = 8;
constexpr int UNITS_MAX = 20;
constexpr int PROGRESS_SIZE = 32;
constexpr int NAME_LABEL_SIZE = 128;
constexpr int FIGURES_SIZE = 128;
// Tiles up to this height count as small, which shortens the improvement list's first size and
// picks the fallback counts in rows_fit.
constexpr int SMALL_TILES_HEIGHT = 44;

// The gaps are deliberate: content, happy and unhappy each own two successive values, one per
// picture, so happy is 5 or 6. The first three values also go into the specialist request as they
// stand, so renumbering them changes what is sent.
enum citizen_kind {
  CITIZEN_ENTERTAINER = 0,
  CITIZEN_SCIENTIST = 1,
  CITIZEN_TAXMAN = 2,
  CITIZEN_CONTENT = 3,
  CITIZEN_HAPPY = 5,
  CITIZEN_UNHAPPY = 7,
};

// Tells the shared row code which of the two unit rows, with its own base, icons and scroll
// buttons, it works on.
enum unit_row { ROW_SUPPORTED, ROW_PRESENT };

// The open dialogs, newest first.
genlist open_dialogs;

// Both are made on first use and then shared by every dialog, so no dialog may free them when it
// closes.
Pixmap dialog_icon = 0;
XtTranslations close_message_translations = nullptr;

// The dialog icon: a small city of three towers.
constexpr int ICON_SIZE = 40;
// One bit per pixel in the X bitmap layout: five bytes a row, 200 in all, lowest bit leftmost.
unsigned char icon_bits[ICON_SIZE * ICON_SIZE / 8];

genlist *dialogs()
{
  return &open_dialogs;
}

// Compares addresses only and never reads through d, so the answer depends on the list alone.
bool dialog_listed(const citydlg_record *d)
{
  for (citydlg_record *listed : genlist_items<citydlg_record>(dialogs())) {
    if (listed == d) {
      return true;
    }
  }
  return false;
}

void icon_bits_fill()
{
  // Pixel (10, 2) is bit 2 of byte 2 * 5 + 1 = 11. Bits are only ever switched on, so the array
  // has to start out zero.
  auto set = [](int x, int y) { icon_bits[y * (ICON_SIZE / 8) + x / 8] |= 1 << (x % 8); };
  for (int x = 2; x < ICON_SIZE - 2; x++) {
    for (int y = 34; y < 37; y++) {
      set(x, y);
    }
  }
  // Each tower is its left column, the column after its right edge, and its top row; all of them
  // stand on the ground strip that starts at row 34.
  const int towers[][3] = {{5, 10, 18}, {16, 24, 6}, {29, 35, 14}};
  for (const auto &tower : towers) {
    for (int x = tower[0]; x < tower[1]; x++) {
      for (int y = tower[2]; y < 34; y++) {
        // Window pixels are left unset. For the first tower they fall in columns 6 and 9 of rows
        // 20, 24, 28 and 32.
        bool window = (x - tower[0]) % 3 == 1 && (y - tower[2]) % 4 == 2;
        if (!window) {
          set(x, y);
        }
      }
    }
  }
}

Pixmap dialog_icon_get()
{
  if (!dialog_icon) {
    icon_bits_fill();
    dialog_icon = XCreateBitmapFromData(display, root_window, reinterpret_cast<char *>(icon_bits),
                                        ICON_SIZE, ICON_SIZE);
  }
  return dialog_icon;
}

// ---- Building ------------------------------------------------------------

XtPointer id_data(int id)
{
  // Callbacks carry a unit's id in the pointer itself instead of the unit's address, so a unit
  // that has gone meanwhile is simply not found when the click arrives. The step through intptr_t
  // matches the widths of int and pointer.
  return reinterpret_cast<XtPointer>(static_cast<intptr_t>(id));
}

int data_id(XtPointer data)
{
  return static_cast<int>(reinterpret_cast<intptr_t>(data));
}

// A managed child of the form under one widget and right of another, none
// for either leaving that side free.
Widget form_child(const char *name, WidgetClass widget_class, Widget parent, Widget under,
                  Widget right_of, ArgList extra = nullptr, Cardinal extra_count = 0)
{
  // Room for the two constraints and ten more arguments; the loop below drops any beyond that. The
  // largest caller, the map canvas, passes six.
  Arg args[12];
  Cardinal n = 0;
  if (under) {
    XtSetArg(args[n], XtNfromVert, under);
    n++;
  }
  if (right_of) {
    XtSetArg(args[n], XtNfromHoriz, right_of);
    n++;
  }
  for (Cardinal i = 0; i < extra_count && n < XtNumber(args); i++) {
    args[n++] = extra[i];
  }
  return XtCreateManagedWidget(name, widget_class, parent, args, n);
}

// Sets no label of its own, unlike label_with_text, and hands the new widget to unwrap_label.
Widget labelled_child(const char *name, WidgetClass widget_class, Widget parent, Widget under,
                      Widget right_of)
{
  return unwrap_label(form_child(name, widget_class, parent, under, right_of));
}

Widget label_with_text(const char *name, Widget parent, Widget under, Widget right_of,
                       const char *text)
{
  Arg args[1];
  XtSetArg(args[0], XtNlabel, text);
  return form_child(name, labelWidgetClass, parent, under, right_of, args, 1);
}

// An icon without a picture shows its label, which is empty.
Widget citizen_icon_create(Widget parent, Widget under, Widget right_of)
{
  Arg args[2];
  // The taxman's picture only gives the icon a real size for the first layout and for the
  // measuring in rows_fit. The first refresh replaces it.
  XtSetArg(args[0], XtNbitmap, citizen_pixmap_for(CITIZEN_TAXMAN));
  XtSetArg(args[1], XtNlabel, "");
  return form_child("citizenlabels", commandWidgetClass, parent, under, right_of, args, 2);
}

Widget unit_icon_create(const char *name, Widget parent, Widget under, Widget right_of,
                        int height)
{
  Arg args[2];
  XtSetArg(args[0], XtNwidth, normal_tile_width);
  XtSetArg(args[1], XtNheight, height);
  return form_child(name, pixcommWidgetClass, parent, under, right_of, args, 2);
}

// Half a tile more than the present row, as unit_icon_draw also draws the upkeep into supported
// icons. A tile height of 45 gives 45 + 22 = 67.
int supported_icon_height()
{
  return normal_tile_height + normal_tile_height / 2;
}

// Width in characters of the sizing text, narrower when the concise production option is on.
int production_name_width()
{
  return concise_city_production ? 28 : 34;
}

const char *production_placeholder()
{
  static const char wide[] = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
  static_assert(sizeof(wide) == 35);
  // Skipping the front of the string leaves just the width wanted: for 28 characters the pointer
  // moves on by 6 of the 34.
  return wide + (34 - production_name_width());
}

// The improvement list starts with a widest row and then enough rows for
// the room it is given.
const char **improvement_sizing_list(int *count)
{
  // Static because the List widget keeps the pointer it is given instead of copying the rows. All
  // dialogs share the array, which is filled again at each call.
  static const char *rows[10];
  rows[0] = production_placeholder();
  static const char *digits[] = {"2", "3", "4", "5", "6", "7", "8", "9"};
  for (int i = 0; i < 8; i++) {
    rows[i + 1] = digits[i];
  }
  *count = normal_tile_height <= SMALL_TILES_HEIGHT ? 5 : 9;
  // With a count of 5 this ends the list after "5", overwriting the "6" just stored; with 9 it
  // uses the array's last place.
  rows[*count] = nullptr;
  return rows;
}

// All variants take the same three numbers in the same order, stock, cost and turns, so callers
// can pass any of them to one snprintf call.
const char *progress_format(bool one_turn)
{
  if (concise_city_production) {
    return " %3d/%3d:%3d ";
  }
  return one_turn ? " %3d/%3d %3d turn " : " %3d/%3d %3d turns ";
}

void city_map_expose(Widget w, XEvent *event, Region region, XtPointer data);

// A resized canvas has a new, empty store.
void city_map_resized(Widget, XtPointer data)
{
  // With the flag down, the next city_map_draw ignores the remembered looks and paints every
  // square into the new store.
  static_cast<citydlg_record *>(data)->map_drawn = 0;
}

// The zeros stand in for figures so that the labels get their full width and line count at the
// first layout. The formats match those of figures_refresh; change them together.
void left_form_build(citydlg_record *d)
{
  d->left_form = form_child("cityleftform", formWidgetClass, d->middle_form, nullptr, nullptr);
  char text[FIGURES_SIZE];
  safe_snprintf(text, sizeof(text),
                "Food:  %3d (%+-4d)\nProd:  %3d (%+-4d)\nTrade: %3d (%+-4d)", 0, 0, 0, 0, 0, 0);
  d->prod_label = label_with_text("cityprodlabel", d->left_form, nullptr, nullptr, text);
  safe_snprintf(text, sizeof(text), "Gold:  %3d (%+-4d)\nLux:   %3d\nSci:   %3d", 0, 0, 0, 0);
  d->output_label = label_with_text("cityoutputlabel", d->left_form, d->prod_label, nullptr, text);
  safe_snprintf(text, sizeof(text), "Granary: %c%3d/%-3d", '?', 0, 0);
  d->storage_label =
      label_with_text("citystoragelabel", d->left_form, d->output_label, nullptr, text);
  safe_snprintf(text, sizeof(text), "Pollution:    %3d", 0);
  d->pollution_label =
      label_with_text("citypollutionlabel", d->left_form, d->storage_label, nullptr, text);
}

// Widgets are made in the order of their constraints, since each one names neighbours that must
// already exist.
void production_group_build(citydlg_record *d)
{
  Arg canvas_args[6];
  XtSetArg(canvas_args[0], XtNwidth, CITY_MAP_SIZE * normal_tile_width);
  XtSetArg(canvas_args[1], XtNheight, CITY_MAP_SIZE * normal_tile_height);
  XtSetArg(canvas_args[2], XtNexposeProc, city_map_expose);
  // The record travels with the canvas as callback data, so expose and resize reach their own
  // dialog without a search.
  XtSetArg(canvas_args[3], XtNexposeProcData, d);
  XtSetArg(canvas_args[4], XtNresizeProc, city_map_resized);
  XtSetArg(canvas_args[5], XtNresizeProcData, d);
  d->map_canvas = form_child("citymapcanvas", canvasWidgetClass, d->middle_form, nullptr,
                             d->left_form, canvas_args, 6);

  d->building_label = label_with_text("citybuildinglabel", d->middle_form, nullptr,
                                      d->map_canvas, production_placeholder());
  char progress[PROGRESS_SIZE];
  // The plural form is the longer one, so the label starts wide enough for either.
  safe_snprintf(progress, sizeof(progress), progress_format(false), 0, 0, 0);
  d->progress_label =
      label_with_text("cityprogresslabel", d->middle_form, d->building_label, d->map_canvas,
                      progress);
  d->buy_command = labelled_child("citybuycommand", commandWidgetClass, d->middle_form,
                                  d->building_label, d->progress_label);
  d->change_command = labelled_child("citychangecommand", commandWidgetClass, d->middle_form,
                                     d->building_label, d->buy_command);

  d->improvement_viewport = form_child("cityimprovview", viewportWidgetClass, d->middle_form,
                                       d->change_command, d->map_canvas);
  int sizing_count = 0;
  const char **sizing = improvement_sizing_list(&sizing_count);
  // The sizing rows stay in the widget until improvement_list_refresh puts the city's own list in
  // their place.
  d->improvement_list = XtVaCreateManagedWidget(
      "cityimprovlist", listWidgetClass, d->improvement_viewport, XtNforceColumns, True,
      XtNdefaultColumns, 1, XtNverticalList, False, XtNlist, sizing, XtNnumberStrings,
      sizing_count, nullptr);

  d->sell_command = labelled_child("citysellcommand", commandWidgetClass, d->middle_form,
                                   d->improvement_viewport, d->map_canvas);
  d->worklist_command = labelled_child("cityworklistcommand", commandWidgetClass, d->middle_form,
                                       d->improvement_viewport, d->sell_command);
  d->worklist_label = label_with_text("cityworklistlabel", d->middle_form, d->improvement_viewport,
                                      d->worklist_command, "(in prog.)");
}

// Makes one icon of each row and no more, since how many fit is known only after a layout. The
// widgets below a row hang from that first icon, which therefore stays in use for the dialog's
// whole life.
void first_widgets_build(citydlg_record *d)
{
  d->main_form = form_child("citymainform", formWidgetClass, d->shell, nullptr, nullptr);
  d->name_label = form_child("citynamelabel", labelWidgetClass, d->main_form, nullptr, nullptr);
  Widget first_citizen = citizen_icon_create(d->main_form, d->name_label, nullptr);
  d->middle_form = form_child("citysubform", formWidgetClass, d->main_form, first_citizen, nullptr);
  left_form_build(d);
  production_group_build(d);

  d->support_label = labelled_child("supportunitlabel", labelWidgetClass, d->main_form,
                                    d->middle_form, nullptr);
  Widget first_supported = unit_icon_create("supportunitcanvas", d->main_form, d->support_label,
                                            nullptr, supported_icon_height());
  d->present_label = labelled_child("presentunitlabel", labelWidgetClass, d->main_form,
                                    first_supported, nullptr);
  Widget first_present = unit_icon_create("presentunitcanvas", d->main_form, d->present_label,
                                          nullptr, normal_tile_height);
  // The scroll buttons get no neighbours yet: they belong beside the last icon of their row, which
  // icon_rows_build creates and then ties them to.
  d->support_next = labelled_child("supportunitnextcommand", commandWidgetClass, d->main_form,
                                   nullptr, nullptr);
  d->support_prev = labelled_child("supportunitprevcommand", commandWidgetClass, d->main_form,
                                   nullptr, nullptr);
  d->present_next = labelled_child("presentunitnextcommand", commandWidgetClass, d->main_form,
                                   nullptr, nullptr);
  d->present_prev = labelled_child("presentunitprevcommand", commandWidgetClass, d->main_form,
                                   nullptr, nullptr);

  d->close_command = labelled_child("cityclosecommand", commandWidgetClass, d->main_form,
                                    first_present, nullptr);
  d->rename_command = labelled_child("cityrenamecommand", commandWidgetClass, d->main_form,
                                     first_present, d->close_command);
  d->trade_command = labelled_child("citytradecommand", commandWidgetClass, d->main_form,
                                    first_present, d->rename_command);
  d->activate_command = labelled_child("cityactivatecommand", commandWidgetClass, d->main_form,
                                       first_present, d->trade_command);
  d->show_units_command = labelled_child("cityshowunitscommand", commandWidgetClass,
                                         d->main_form, first_present, d->activate_command);
  d->options_command = labelled_child("cityoptionscommand", commandWidgetClass, d->main_form,
                                      first_present, d->show_units_command);

  // The arrays come after the fitting; their first entries are known now.
  d->citizen_icons = static_cast<Widget *>(QEL_CALLOC(1, sizeof(Widget)));
  // One-entry arrays let rows_fit read entry 0 in the usual way; icon_rows_build then swaps them
  // for full-sized ones.
  d->citizen_icons[0] = first_citizen;
  d->support_icons = static_cast<Widget *>(QEL_CALLOC(1, sizeof(Widget)));
  d->support_icons[0] = first_supported;
  d->present_icons = static_cast<Widget *>(QEL_CALLOC(1, sizeof(Widget)));
  d->present_icons[0] = first_present;
}

struct slot_geometry {
  int width = 0;
  int border = 0;
  int internal = 0;
  int distance = 0;

  // Border and inner margin count on both sides, the gap to the neighbour once: width 20, border
  // 1, internal 2 and distance 1 take 20 + 2 + 4 + 1 = 27 pixels.
  int total() const { return width + 2 * border + 2 * internal + distance; }
};

slot_geometry slot_of(Widget w)
{
  // Asks for the preferred size, not the current one, so the result does not depend on what the
  // form has made of the widget.
  XtWidgetGeometry preferred = {};
  XtQueryGeometry(w, nullptr, &preferred);
  Dimension internal = 0;
  int distance = 0;
  XtVaGetValues(w, XtNinternalWidth, &internal, XtNhorizDistance, &distance, nullptr);
  return {preferred.width, preferred.border_width, internal, distance};
}

// A Pixcomm has no internal width of its own: only its size and place.
slot_geometry unit_slot_of(Widget w)
{
  XtWidgetGeometry preferred = {};
  XtQueryGeometry(w, nullptr, &preferred);
  int distance = 0;
  XtVaGetValues(w, XtNhorizDistance, &distance, nullptr);
  return {preferred.width, preferred.border_width, 0, distance};
}

// A slot of 0 or less gives the lower bound instead of a division by zero. For citizens, 600
// pixels with a slot of 15 give 40, while a slot of 10 gives 60, cut to 50.
int count_fitted(int room, int slot, int least, int most)
{
  int count = slot > 0 ? room / slot : 0;
  return std::clamp(count, least, most);
}

// How many citizens and units fit the row width the first layout gave.
void rows_fit(citydlg_record *d)
{
  XtWidgetGeometry preferred = {};
  XtQueryGeometry(d->middle_form, nullptr, &preferred);
  int room = preferred.width;
  // No width to measure against, so fixed counts by tile size are used and nothing is divided.
  if (room == 0) {
    bool small = normal_tile_height <= SMALL_TILES_HEIGHT;
    d->num_citizens_shown = small ? 33 : 38;
    d->num_units_shown = small ? 14 : 11;
    return;
  }
  // Citizens are fitted to the full width, before the scroll column is taken off, as only the unit
  // rows have scroll buttons.
  d->num_citizens_shown =
      count_fitted(room, slot_of(d->citizen_icons[0]).total(), CITIZENS_MIN, CITIZENS_MAX);
  slot_geometry next = slot_of(d->support_next);
  slot_geometry prev = slot_of(d->support_prev);
  // Next and previous stand one above the other, so they take a single column as wide as the wider
  // of the two, part by part.
  slot_geometry scroll = {std::max(next.width, prev.width), std::max(next.border, prev.border),
                          std::max(next.internal, prev.internal),
                          std::max(next.distance, prev.distance)};
  room -= scroll.total();
  d->num_units_shown =
      count_fitted(room, unit_slot_of(d->support_icons[0]).total(), UNITS_MIN, UNITS_MAX);
}

// Needs the counts from rows_fit. Each new icon is tied to the one on its left, so a row has to be
// built from left to right.
void icon_rows_build(citydlg_record *d)
{
  // The first icons are saved before the arrays holding them are freed; the widgets themselves
  // live on and become entry 0 again.
  Widget first_citizen = d->citizen_icons[0];
  Widget first_supported = d->support_icons[0];
  Widget first_present = d->present_icons[0];
  free(d->citizen_icons);
  free(d->support_icons);
  free(d->present_icons);
  d->citizen_icons = static_cast<Widget *>(QEL_CALLOC(d->num_citizens_shown, sizeof(Widget)));
  d->citizen_kinds = static_cast<int *>(QEL_CALLOC(d->num_citizens_shown, sizeof(int)));
  d->support_icons = static_cast<Widget *>(QEL_CALLOC(d->num_units_shown, sizeof(Widget)));
  d->present_icons = static_cast<Widget *>(QEL_CALLOC(d->num_units_shown, sizeof(Widget)));
  d->citizen_icons[0] = first_citizen;
  d->support_icons[0] = first_supported;
  d->present_icons[0] = first_present;
  for (int i = 1; i < d->num_citizens_shown; i++) {
    d->citizen_icons[i] = citizen_icon_create(d->main_form, d->name_label, d->citizen_icons[i - 1]);
  }
  for (int i = 1; i < d->num_units_shown; i++) {
    d->support_icons[i] = unit_icon_create("supportunitcanvas", d->main_form, d->support_label,
                                           d->support_icons[i - 1], supported_icon_height());
    d->present_icons[i] = unit_icon_create("presentunitcanvas", d->main_form, d->present_label,
                                           d->present_icons[i - 1], normal_tile_height);
  }
  Widget last_supported = d->support_icons[d->num_units_shown - 1];
  Widget last_present = d->present_icons[d->num_units_shown - 1];
  // The buttons leave the form's corner here: next goes to the right of the last icon, and
  // previous below next.
  XtVaSetValues(d->support_next, XtNfromVert, d->support_label, XtNfromHoriz, last_supported,
                nullptr);
  XtVaSetValues(d->support_prev, XtNfromVert, d->support_next, XtNfromHoriz, last_supported,
                nullptr);
  XtVaSetValues(d->present_next, XtNfromVert, d->present_label, XtNfromHoriz, last_present,
                nullptr);
  XtVaSetValues(d->present_prev, XtNfromVert, d->present_next, XtNfromHoriz, last_present,
                nullptr);
}

void dialog_release(citydlg_record *d);

// Runs when the shell is destroyed, by city_dialog_destroy or in any other way. In the first case
// dialog_release has run already and does nothing more, and only the record is freed; in the
// second it does the whole clean-up. The record must not be used afterwards.
void shell_destroyed(Widget, XtPointer client_data, XtPointer)
{
  auto *d = static_cast<citydlg_record *>(client_data);
  dialog_release(d);
  free(d);
}

void close_callback(Widget, XtPointer client_data, XtPointer)
{
  city_dialog_destroy(static_cast<citydlg_record *>(client_data));
}

void unit_row_refresh(citydlg_record *d, unit_row row);

void scroll_callback(Widget w, XtPointer client_data, XtPointer)
{
  auto *d = static_cast<citydlg_record *>(client_data);
  bool supported = w == d->support_next || w == d->support_prev;
  int &base = supported ? d->support_base : d->present_base;
  // The step may take the base below 0 or past the end; unit_row_refresh brings it back into range
  // before using it.
  base += w == d->support_next || w == d->present_next ? 1 : -1;
  unit_row_refresh(d, supported ? ROW_SUPPORTED : ROW_PRESENT);
}

// The order matters: realize, so that there is a layout to measure; fit; build the rows; list the
// record; then refresh. The caller still has to place the shell and pop it up.
citydlg_record *dialog_build(city *pcity, int modal)
{
  // Zeroed memory matters: map_drawn starts at 0, which makes the first drawing of the map a full
  // one.
  auto *d = static_cast<citydlg_record *>(QEL_CALLOC(1, sizeof(citydlg_record)));
  d->pcity = pcity;
  d->city_id = pcity->id;
  d->support_base = 0;
  d->present_base = 0;
  d->worklist_editor = nullptr;

  // The shell's name is the city's, so that the window is titled with it;
  // the title is set too, since a name may hold what resource names cannot.
  d->shell = XtVaCreatePopupShell(
      pcity->name, modal ? transientShellWidgetClass : topLevelShellWidgetClass, toplevel,
      XtNallowShellResize, True, XtNtitle, pcity->name, XtNiconName, pcity->name, nullptr);
  first_widgets_build(d);

  XtRealizeWidget(d->shell);
  rows_fit(d);
  icon_rows_build(d);

  XtVaSetValues(d->shell, XtNiconPixmap, dialog_icon_get(), nullptr);
  // Connected only now, when all the command widgets exist.
  city_dialog_commands_connect(d);
  XtAddCallback(d->close_command, XtNcallback, close_callback, d);
  for (Widget scroll : {d->support_next, d->support_prev, d->present_next, d->present_prev}) {
    XtAddCallback(scroll, XtNcallback, scroll_callback, d);
  }
  XtAddCallback(d->shell, XtNdestroyCallback, shell_destroyed, d);

  // Must come before the refresh below, which finds the dialog through this list.
  genlist_put_at(dialogs(), d, 0);
  for (const char *&row : d->improvement_rows) {
    row = nullptr;
  }
  // Every icon is set by the first refresh.
  for (int i = 0; i < d->num_citizens_shown; i++) {
    // The zero from the allocation equals CITIZEN_ENTERTAINER, so without this an entertainer's
    // icon would pass for already set and keep the taxman's picture and no callback.
    d->citizen_kinds[i] = CITIZEN_SHOWS_UNSET;
  }

  XtRealizeWidget(d->shell);
  city_dialog_refresh(pcity);
  if (modal) {
    // The main window takes no input while a modal dialog is open. dialog_release undoes this,
    // going by is_modal.
    XtSetSensitive(toplevel, False);
  }
  d->is_modal = modal;

  // Needs the shell's window, so it has to follow the realizing. With the protocol set, the window
  // manager sends a message, which the translation below turns into an action, and does not cut
  // the connection.
  XSetWMProtocols(display, XtWindow(d->shell), &wm_delete_window, 1);
  if (!close_message_translations) {
    close_message_translations =
        XtParseTranslationTable("<Message>WM_PROTOCOLS: msg-close-city()");
  }
  XtOverrideTranslations(d->shell, close_message_translations);
  // Keys typed anywhere in the shell go to the close button, a child of the main form;
  // city_dialog_key_close counts on that depth when it climbs to the shell.
  XtSetKeyboardFocus(d->shell, d->close_command);
  return d;
}

// Everything of the dialog but its widgets and the record itself, once.
void dialog_release(citydlg_record *d)
{
  // Closing reaches this twice, from city_dialog_destroy and again from shell_destroyed. Being
  // listed marks the first time, which keeps the arrays from being freed twice and toplevel from
  // being switched on a second time.
  if (!dialog_listed(d)) {
    return;
  }
  genlist_drop(dialogs(), d);
  free(d->citizen_icons);
  free(d->citizen_kinds);
  free(d->support_icons);
  free(d->present_icons);
  d->citizen_icons = d->support_icons = d->present_icons = nullptr;
  d->citizen_kinds = nullptr;
  // The stored pointer is used only if the id still leads to the same city, since the city may
  // have gone before its dialog.
  if (city_dialog_city(d)) {
    city_investigated_units_free(d->pcity);
  }
  if (d->is_modal) {
    XtSetSensitive(toplevel, True);
  }
}

// ---- Refreshing ------------------------------------------------------------

bool dialog_label_set(Widget w, const char *text)
{
  if (!label_text_set(w, text)) {
    return false;
  }
  city_dialog_changes.labels_set++;
  return true;
}

// Rows are the city's improvements in id order, the order city_improvement_of_row counts in, so
// the two have to stay in step.
void improvement_list_refresh(citydlg_record *d)
{
  const city *pcity = d->pcity;
  bool changed = false;
  int rows = 0;
  for (int id = 0; id < B_LAST; id++) {
    if (!city_has_impr(pcity, id)) {
      continue;
    }
    char text[IMPROVEMENT_ROW_SIZE];
    safe_strlcpy(text, impr_name_marked(pcity, id), sizeof(text));
    // A null row was not shown before, whatever text is still in its name buffer.
    if (!d->improvement_rows[rows] || strcmp(d->improvement_names[rows], text) != 0) {
      changed = true;
      safe_strcpy_array(d->improvement_names[rows], text);
      d->improvement_rows[rows] = d->improvement_names[rows];
    }
    rows++;
  }
  // Catches a list that only lost its tail: going from five rows to four leaves the first four
  // equal, but the old pointer at index 4 is still set.
  if (d->improvement_rows[rows]) {
    changed = true;
  }
  // Clears the rest up to and including index B_LAST, so the array ends in null even for a city
  // with every improvement.
  for (int i = rows; i <= B_LAST; i++) {
    d->improvement_rows[i] = nullptr;
  }
  // An empty list always goes to the widget. Otherwise a new dialog for a city without
  // improvements would find no change and keep showing the sizing rows.
  if (!changed && rows > 0) {
    return;
  }
  // The widget keeps these pointers, so the rows and their texts live in the record and not on the
  // stack.
  XawListChange(d->improvement_list, d->improvement_rows, rows, 0, False);
  // The viewport recomputes its bars only when they are switched anew.
  XtVaSetValues(d->improvement_viewport, XtNforceBars, False, nullptr);
  XtVaSetValues(d->improvement_viewport, XtNforceBars, True, nullptr);
  city_dialog_changes.lists_replaced++;
}

void name_label_refresh(citydlg_record *d)
{
  char text[NAME_LABEL_SIZE];
  safe_snprintf(text, sizeof(text), "%s - %s citizens", d->pcity->name,
                int_with_commas(city_nominal_population(d->pcity)));
  if (dialog_label_set(d->name_label, text)) {
    // Only a new text can change the label's width, so only then is it centred again.
    center_widget_horizontally(d->name_label);
  }
}

// ---- Citizens --------------------------------------------------------------

void specialist_clicked(citydlg_record *d, int from, int to)
{
  if (!city_dialog_city(d)) {
    return;
  }
  city_request_packet request = {};
  request.city_id = d->city_id;
  request.specialist_from = from;
  request.specialist_to = to;
  write_packet_city_request(server_connection_if_open(), &request, PKT_CITY_CHANGE_SPECIALIST);
}

// The three callbacks form a ring: entertainer to scientist, scientist to taxman, taxman back to
// entertainer.
void entertainer_callback(Widget, XtPointer client_data, XtPointer)
{
  specialist_clicked(static_cast<citydlg_record *>(client_data), CITIZEN_ENTERTAINER,
                     CITIZEN_SCIENTIST);
}

void scientist_callback(Widget, XtPointer client_data, XtPointer)
{
  specialist_clicked(static_cast<citydlg_record *>(client_data), CITIZEN_SCIENTIST,
                     CITIZEN_TAXMAN);
}

void taxman_callback(Widget, XtPointer client_data, XtPointer)
{
  specialist_clicked(static_cast<citydlg_record *>(client_data), CITIZEN_TAXMAN,
                     CITIZEN_ENTERTAINER);
}

// Sets picture, remembered kind, callback and sensitivity together, so that the kind recorded for
// an icon tells all about it and an equal kind can be skipped.
void citizen_icon_set(citydlg_record *d, int i, Pixmap picture, int kind, XtCallbackProc click)
{
  Widget icon = d->citizen_icons[i];
  label_bitmap_set(icon, picture);
  d->citizen_kinds[i] = kind;
  // An icon changes kind over time. Without the removal, old callbacks would pile up and one click
  // would send several requests.
  XtRemoveAllCallbacks(icon, XtNcallback);
  if (click) {
    XtAddCallback(icon, XtNcallback, click, d);
  }
  XtSetSensitive(icon, click ? True : False);
  city_dialog_changes.citizen_icons_set++;
}

// One run of like citizens in the row. Only specialists have a click; icons without one are made
// insensitive.
struct citizen_class {
  int count;
  int kind;
  bool worker;  // workers alternate two pictures by position
  XtCallbackProc click;
};

void citizens_refresh(citydlg_record *d)
{
  const city *pcity = d->pcity;
  // The order of these entries is the order of the icons from left to right.
  const citizen_class classes[] = {
      {pcity->citizens_happy[CITY_MOOD_FINAL], CITIZEN_HAPPY, true, nullptr},
      {pcity->citizens_content[CITY_MOOD_FINAL], CITIZEN_CONTENT, true, nullptr},
      {pcity->citizens_unhappy[CITY_MOOD_FINAL], CITIZEN_UNHAPPY, true, nullptr},
      {pcity->nelvis, CITIZEN_ENTERTAINER, false, entertainer_callback},
      {pcity->nscientist, CITIZEN_SCIENTIST, false, scientist_callback},
      {pcity->ntaxman, CITIZEN_TAXMAN, false, taxman_callback},
  };
  // Citizens beyond the icons leave the last icon to the arrow; the icons
  // before it are walked once, so that an unchanged city touches none.
  int total = 0;
  for (const citizen_class &group : classes) {
    total += std::max(group.count, 0);
  }
  // A total equal to the number of icons still fits. With 33 icons and 40 citizens, room is 32 and
  // the arrow takes index 32.
  bool overflow = total > d->num_citizens_shown;
  int room = overflow ? d->num_citizens_shown - 1 : d->num_citizens_shown;
  int i = 0;
  for (const citizen_class &group : classes) {
    for (int n = 0; n < group.count && i < room; n++, i++) {
      int shown = d->citizen_kinds[i];
      if (group.worker) {
        // Either picture of the pair will do: the choice follows the position, and that does not
        // change for an icon.
        if (shown == group.kind || shown == group.kind + 1) {
          continue;
        }
        // Position decides the picture: a happy citizen at index 3 gets 5 + 1 = 6, one at index 4
        // gets 5.
        int kind = group.kind + i % 2;
        citizen_icon_set(d, i, citizen_pixmap_for(kind), kind, nullptr);
      } else if (shown != group.kind) {
        citizen_icon_set(d, i, citizen_pixmap_for(group.kind), group.kind, group.click);
      }
    }
  }
  if (overflow) {
    if (d->citizen_kinds[room] != CITIZEN_SHOWS_ARROW) {
      citizen_icon_set(d, room, sprite_table.right_arrow ? sprite_table.right_arrow->pixmap : 0,
                       CITIZEN_SHOWS_ARROW, nullptr);
    }
    return;
  }
  // Icons after the last citizen are emptied, which matters when the city has shrunk.
  for (; i < d->num_citizens_shown; i++) {
    if (d->citizen_kinds[i] != CITIZEN_SHOWS_NOTHING) {
      citizen_icon_set(d, i, 0, CITIZEN_SHOWS_NOTHING, nullptr);
    }
  }
}

// ---- The city map ----------------------------------------------------------

bool square_is_corner(int x, int y)
{
  return (x == 0 || x == CITY_MAP_SIZE - 1) && (y == 0 || y == CITY_MAP_SIZE - 1);
}

// Collects what the drawing of a square depends on, so that two looks can be compared instead of
// drawing again. Starting from zero keeps the yields equal on squares that are not worked.
city_square_look square_look(const city *pcity, int x, int y)
{
  city_square_look look = {};
  // Only x wraps round the map; y can run off the top or bottom. The row is therefore tested
  // before the tile is read, and the order of the tests below matters.
  int map_x = map_wrap_x(pcity->x + x - CITY_MAP_CENTER);
  int map_y = pcity->y + y - CITY_MAP_CENTER;
  if (square_is_corner(x, y) || !map_row_valid(map_y)
      || map_tile_at(map_x, map_y)->known == TILE_UNKNOWN) {
    look.black = 1;
    return look;
  }
  look.count = tile_sprite_stack(look.list, map_x, map_y, 1);
  const unit *shown = unit_to_draw_on_tile(map_tile_at(map_x, map_y));
  // -1 stands for no unit, or no city below, and so differs from a player's index. The owners are
  // kept because a square can change hands while the rest of its look stays the same.
  look.unit_owner = shown ? shown->owner : -1;
  const city *here = tile_city_at(map_x, map_y);
  look.city_owner = here ? here->owner : -1;
  look.state = city_square_state(pcity, x, y);
  if (look.state == C_TILE_WORKER) {
    look.food = city_square_food(x, y, pcity);
    look.shields = city_square_shields(x, y, pcity);
    look.trade = city_square_trade(x, y, pcity);
  }
  return look;
}

bool looks_equal(const city_square_look &a, const city_square_look &b)
{
  return a.black == b.black && a.state == b.state && a.food == b.food
         && a.shields == b.shields && a.trade == b.trade && a.unit_owner == b.unit_owner
         && a.city_owner == b.city_owner && a.count == b.count
         && std::equal(a.list, a.list + a.count, b.list);
}

void square_draw(Pixmap store, const city *pcity, int x, int y, const city_square_look &look)
{
  // A black look has no other field filled in, so nothing more may be drawn from it.
  if (look.black) {
    draw_black_tile(store, x, y);
    return;
  }
  draw_tile_pixmap(store, x, y, map_wrap_x(pcity->x + x - CITY_MAP_CENTER),
                   pcity->y + y - CITY_MAP_CENTER, 1);
  // Worked squares get their yields and unavailable ones a frame, both on top of the tile; other
  // squares stay plain.
  if (look.state == C_TILE_WORKER) {
    draw_city_map_numbers(store, x, y, look.food, look.shields, look.trade);
  } else if (look.state == C_TILE_UNAVAILABLE) {
    draw_tile_frame(store, x, y);
  }
}

void city_map_to_window(citydlg_record *d, Pixmap store)
{
  XCopyArea(display, store, XtWindow(d->map_canvas), copy_gc, 0, 0,
            static_cast<unsigned>(CITY_MAP_SIZE * normal_tile_width),
            static_cast<unsigned>(CITY_MAP_SIZE * normal_tile_height), 0, 0);
}

// The squares that look different are drawn into the canvas's store, and
// the store goes to the window when any did.
void city_map_draw(citydlg_record *d)
{
  // Copying to the window needs one. Until the canvas is realized nothing is drawn and map_drawn
  // stays 0, so a later call does it all.
  if (!XtIsRealized(d->map_canvas)) {
    return;
  }
  Pixmap store = 0;
  // Fetched at each call and not kept, since a resize replaces the store.
  XtVaGetValues(d->map_canvas, XtNbackPixmap, &store, nullptr);
  bool changed = false;
  for (int y = 0; y < CITY_MAP_SIZE; y++) {
    for (int x = 0; x < CITY_MAP_SIZE; x++) {
      city_square_look look = square_look(d->pcity, x, y);
      if (d->map_drawn && looks_equal(look, d->map_looks[x][y])) {
        continue;
      }
      square_draw(store, d->pcity, x, y, look);
      d->map_looks[x][y] = look;
      changed = true;
    }
  }
  // Set only after the whole loop, when every entry of map_looks holds what the store shows.
  d->map_drawn = 1;
  if (changed) {
    city_map_to_window(d, store);
  }
}

void city_map_expose(Widget w, XEvent *, Region, XtPointer data)
{
  auto *d = static_cast<citydlg_record *>(data);
  // The first expose draws the map, which also copies it to the window. Later ones only need the
  // copy, as the store already holds the picture.
  if (!d->map_drawn) {
    city_map_draw(d);
    return;
  }
  Pixmap store = 0;
  XtVaGetValues(w, XtNbackPixmap, &store, nullptr);
  city_map_to_window(d, store);
}

// ---- Figures ---------------------------------------------------------------

void figures_refresh(citydlg_record *d)
{
  city *pcity = d->pcity;
  char text[FIGURES_SIZE];
  // The first trade figure is the gross: an output of 12 with a corruption of 3 shows as 15, with
  // +12 in the brackets.
  safe_snprintf(text, sizeof(text),
                "Food:  %3d (%+-4d)\nProd:  %3d (%+-4d)\nTrade: %3d (%+-4d)", pcity->food_output,
                pcity->food_net, pcity->shield_output, pcity->shield_net,
                pcity->trade_output + pcity->corruption, pcity->trade_output);
  dialog_label_set(d->prod_label, text);
  safe_snprintf(text, sizeof(text), "Gold:  %3d (%+-4d)\nLux:   %3d\nSci:   %3d",
                pcity->tax_sum, city_net_gold(pcity), pcity->luxury_sum, pcity->science_sum);
  dialog_label_set(d->output_label, text);

  // The building group.
  bool coinage = !pcity->is_building_unit && pcity->currently_building == B_COINAGE;
  dialog_label_set(d->building_label, city_dialog_production_name(pcity));
  char progress[PROGRESS_SIZE];
  if (coinage) {
    safe_snprintf(progress, sizeof(progress),
                  concise_city_production ? " %3d/XXX:XXX " : " %3d/XXX XXX turns ",
                  pcity->shield_stock);
  } else {
    // currently_building is an index into one of two tables, and is_building_unit says which; the
    // same number means different things in each.
    int cost = pcity->is_building_unit ? unit_types[pcity->currently_building].build_cost
                                       : impr_types[pcity->currently_building].build_cost;
    int turns = city_build_turns_left(pcity, pcity->currently_building,
                                      pcity->is_building_unit != 0);
    // A stock of 20 towards 60 with 5 turns left reads "20/ 60   5 turns" in the long format.
    safe_snprintf(progress, sizeof(progress), progress_format(turns == 1), pcity->shield_stock,
                  cost, turns);
  }
  dialog_label_set(d->progress_label, progress);
  XtSetSensitive(d->buy_command, !pcity->did_buy && !coinage ? True : False);
  XtSetSensitive(d->sell_command, !pcity->did_sell ? True : False);
  dialog_label_set(d->worklist_label,
                   worklist_has_no_entries(pcity->worklist) ? "(is empty)" : "(in prog.)");

  // The granary's limit grows with the city: size 4 with a foodbox of 10 gives (4 + 1) * 10 = 50.
  safe_snprintf(text, sizeof(text), "Granary: %c%3d/%-3d",
                city_has_impr_effect(pcity, B_GRANARY) ? '*' : ' ', pcity->food_stock,
                (pcity->size + 1) * game.foodbox);
  dialog_label_set(d->storage_label, text);
  safe_snprintf(text, sizeof(text), "Pollution:    %3d", pcity->pollution);
  dialog_label_set(d->pollution_label, text);
}

// ---- Units -----------------------------------------------------------------

genlist *unit_row_list(const citydlg_record *d, unit_row row)
{
  city *pcity = d->pcity;
  if (pcity->owner != game.own_player_index) {
    return city_investigated_units(pcity, row == ROW_SUPPORTED ? UNIT_INFO_CITY_SUPPORTED
                                                               : UNIT_INFO_CITY_PRESENT);
  }
  return row == ROW_SUPPORTED ? &pcity->supported_units : &map_tile_at(pcity->x, pcity->y)->units;
}

void supported_unit_callback(Widget, XtPointer client_data, XtPointer call_data);
void present_unit_callback(Widget, XtPointer client_data, XtPointer call_data);

void unit_icon_draw(Widget icon, unit *punit, unit_row row)
{
  Pixmap picture = pixcomm_get_pixmap(icon);
  // A transparent flag lets through what lies under it, so the unit drawn before has to be wiped
  // first.
  if (flags_are_transparent) {
    pixcomm_clear(icon);
  }
  draw_unit_pixmap(punit, picture, 0, 0);
  if (row == ROW_SUPPORTED) {
    draw_unit_upkeep(punit, picture);
  }
  // The drawing went into the icon's pixmap; this brings it to the window.
  force_widget_expose(icon);
  // The icon may have stood for another unit until now, whose id must not stay attached.
  XtRemoveAllCallbacks(icon, XtNcallback);
  XtAddCallback(icon, XtNcallback,
                row == ROW_SUPPORTED ? supported_unit_callback : present_unit_callback,
                id_data(punit->id));
  XtSetSensitive(icon, True);
  city_dialog_changes.unit_icons_drawn++;
}

// Shows the units from base onwards, one per icon. Both the scroll buttons and unit changes come
// through here, so this is the one place that keeps base valid. The dialog must be realized, since
// buttons are mapped and unmapped.
void unit_row_refresh(citydlg_record *d, unit_row row)
{
  genlist *list = unit_row_list(d, row);
  bool supported = row == ROW_SUPPORTED;
  int &base = supported ? d->support_base : d->present_base;
  Widget *icons = supported ? d->support_icons : d->present_icons;
  Widget next = supported ? d->support_next : d->present_next;
  Widget prev = supported ? d->support_prev : d->present_prev;

  // With 15 units and 11 icons the base runs from 0 to 4. When units leave, the clamp pulls it
  // back so that the row stays filled.
  int max_base = std::max(genlist_count(list) - d->num_units_shown, 0);
  base = std::clamp(base, 0, max_base);
  if (max_base == 0) {
    // Unmapping hides the buttons but keeps their place in the form, so the layout does not jump
    // as they come and go.
    XtUnmapWidget(next);
    XtUnmapWidget(prev);
  } else {
    XtMapWidget(next);
    XtMapWidget(prev);
    XtSetSensitive(next, base < max_base ? True : False);
    XtSetSensitive(prev, base > 0 ? True : False);
  }

  int position = 0;
  int k = 0;
  for (unit *punit : genlist_items<unit>(list)) {
    if (position++ < base) {
      continue;
    }
    if (k == d->num_units_shown) {
      break;
    }
    unit_icon_draw(icons[k++], punit, row);
  }
  // Icons left over keep their old callback, but an insensitive widget gets no clicks, so it
  // cannot fire.
  for (; k < d->num_units_shown; k++) {
    pixcomm_clear(icons[k]);
    XtSetSensitive(icons[k], False);
  }
}

void commands_sensitivity_refresh(citydlg_record *d)
{
  const city *pcity = d->pcity;
  bool units_here = genlist_count(&map_tile_at(pcity->x, pcity->y)->units) > 0;
  XtSetSensitive(d->trade_command, city_trade_route_count(pcity) > 0 ? True : False);
  XtSetSensitive(d->activate_command, units_here ? True : False);
  XtSetSensitive(d->show_units_command, units_here ? True : False);
  XtSetSensitive(d->options_command, True);
  // Another player's city can be looked at but not ordered about. Close is not in the list and
  // trade keeps the state set above, so both still work there.
  if (pcity->owner != game.own_player_index) {
    for (Widget w : {d->buy_command, d->change_command, d->worklist_command, d->sell_command,
                     d->rename_command, d->activate_command, d->show_units_command,
                     d->options_command}) {
      XtSetSensitive(w, False);
    }
  }
}

// The order matters at the end: figures_refresh sets the buy and sell buttons by the city's state,
// and the sensitivity step then switches them off for a city that is not the player's.
void dialog_refresh(citydlg_record *d)
{
  improvement_list_refresh(d);
  name_label_refresh(d);
  unit_row_refresh(d, ROW_SUPPORTED);
  unit_row_refresh(d, ROW_PRESENT);
  citizens_refresh(d);
  city_map_draw(d);
  figures_refresh(d);
  commands_sensitivity_refresh(d);
}

// ---- Unit icons and their popups -------------------------------------------

unit *own_unit(int id)
{
  return game.own_player ? player_unit_by_id(game.own_player, id) : nullptr;
}

// Null when the home city is unknown or has no open dialog; city_dialog_find takes a null city.
citydlg_record *home_dialog_of(const unit *punit)
{
  return city_dialog_find(city_lookup_id(punit->homecity));
}

citydlg_record *tile_dialog_of(const unit *punit)
{
  return city_dialog_find(tile_city_at(punit->x, punit->y));
}

void row_refresh_for(const unit *punit, unit_row row)
{
  citydlg_record *d = row == ROW_SUPPORTED ? home_dialog_of(punit) : tile_dialog_of(punit);
  if (d) {
    unit_row_refresh(d, row);
  }
}

void unit_popup_activate(Widget w, XtPointer client_data, unit_row row)
{
  if (unit *punit = own_unit(data_id(client_data))) {
    city_dialog_unit_activate(punit);
    row_refresh_for(punit, row);
  }
  // The popup closes even if the unit has gone, as it has nothing left to act on.
  message_dialog_destroy(w);
}

void supported_activate_callback(Widget w, XtPointer client_data, XtPointer)
{
  unit_popup_activate(w, client_data, ROW_SUPPORTED);
}

void present_activate_callback(Widget w, XtPointer client_data, XtPointer)
{
  unit_popup_activate(w, client_data, ROW_PRESENT);
}

void unit_popup_activate_close(Widget w, XtPointer client_data, unit_row row)
{
  unit *punit = own_unit(data_id(client_data));
  // The popup is the dialog's child: it goes first, with the dialog after.
  message_dialog_destroy(w);
  if (!punit) {
    return;
  }
  city_dialog_unit_activate(punit);
  // The dialog is worked out afresh from the unit: the home city for the supported row, the city
  // on its tile for the present one.
  city *pcity = row == ROW_SUPPORTED ? player_city_by_id(game.own_player, punit->homecity)
                                     : tile_city_at(punit->x, punit->y);
  if (citydlg_record *d = city_dialog_find(pcity)) {
    city_dialog_destroy(d);
  }
}

void supported_activate_close_callback(Widget w, XtPointer client_data, XtPointer)
{
  unit_popup_activate_close(w, client_data, ROW_SUPPORTED);
}

void present_activate_close_callback(Widget w, XtPointer client_data, XtPointer)
{
  unit_popup_activate_close(w, client_data, ROW_PRESENT);
}

// A popup button that gives one order to the unit it was opened for.
template <void (*order)(const unit *)>
void unit_order_callback(Widget w, XtPointer client_data, XtPointer)
{
  // The order is a template argument because the callback's one data pointer already carries the
  // unit's id; each order thus becomes a plain function that Xt can call.
  if (unit *punit = own_unit(data_id(client_data))) {
    order(punit);
  }
  message_dialog_destroy(w);
}

void popup_cancel_callback(Widget w, XtPointer, XtPointer)
{
  message_dialog_destroy(w);
}

void upgrade_yes_callback(Widget w, XtPointer client_data, XtPointer)
{
  if (unit *punit = own_unit(data_id(client_data))) {
    request_unit_upgrade(punit);
  }
  message_dialog_destroy(w);
}

// Opens one of three popups: a refusal if the type has no upgrade, a question if the treasury
// covers the price, or a notice of the cost if not. With 100 gold, a price of 80 asks and one of
// 120 only tells.
void upgrade_question_open(unit *punit)
{
  const player *own = game.own_player;
  int from = punit->type;
  int to = unit_type_upgrade_target(own, from);
  char text[512];
  if (to < 0) {
    safe_snprintf(text, sizeof(text), "Sorry: cannot upgrade %s.", unit_types[from].name);
    message_dialog_open(toplevel, "upgradenodialog", text,
                        {{popup_cancel_callback, nullptr, 0}});
    return;
  }
  int price = unit_upgrade_gold(own, from, to);
  if (own->economic.gold >= price) {
    safe_snprintf(text, sizeof(text), "Upgrade %s to %s for %d gold?\nTreasury contains %d gold.",
                  unit_types[from].name, unit_types[to].name, price, own->economic.gold);
    // A child of toplevel and not of the city dialog, so it stays open when the unit's popup or
    // the dialog closes.
    message_dialog_open(toplevel, "upgradedialog", text,
                        {{upgrade_yes_callback, id_data(punit->id), 0},
                         {popup_cancel_callback, nullptr, 0}});
  } else {
    safe_snprintf(text, sizeof(text),
                  "Upgrading %s to %s costs %d gold.\nTreasury contains %d gold.",
                  unit_types[from].name, unit_types[to].name, price, own->economic.gold);
    message_dialog_open(toplevel, "upgradenodialog", text,
                        {{popup_cancel_callback, nullptr, 0}});
  }
}

void upgrade_callback(Widget w, XtPointer client_data, XtPointer)
{
  unit *punit = own_unit(data_id(client_data));
  if (punit) {
    upgrade_question_open(punit);
  }
  message_dialog_destroy(w);
}

void supported_popup_open(citydlg_record *d, unit *punit)
{
  XtPointer id = id_data(punit->id);
  message_dialog_open(d->shell, "supportunitsdialog", unit_info_text(punit),
                      {{supported_activate_callback, id, 0},
                       {supported_activate_close_callback, id, 0},
                       {unit_order_callback<request_unit_disband>, id, 0},
                       {popup_cancel_callback, nullptr, 0}});
}

void present_popup_open(citydlg_record *d, unit *punit)
{
  XtPointer id = id_data(punit->id);
  // The place of an entry, counted from 0, is the number in its button's name. The offers below
  // name buttons 2, 3, 5 and 6, so moving an entry means renumbering them.
  Widget popup = message_dialog_open(
      d->shell, "presentunitsdialog", unit_info_text(punit),
      {{present_activate_callback, id, 0},
       {present_activate_close_callback, id, 0},
       {unit_order_callback<request_unit_sentry>, id, 0},
       {unit_order_callback<request_unit_fortify>, id, 0},
       {unit_order_callback<request_unit_disband>, id, 0},
       {unit_order_callback<request_unit_change_homecity>, id, 0},
       {upgrade_callback, id, 0},
       {popup_cancel_callback, nullptr, 0}});
  if (!popup) {
    return;
  }
  // Buttons start out usable; this only switches off those whose order would be pointless or not
  // allowed for the unit.
  auto offer = [popup](const char *button, bool allowed) {
    if (!allowed) {
      XtSetSensitive(XtNameToWidget(popup, button), False);
    }
  };
  offer("*button2", punit->activity != ACTIVITY_SENTRY
                        && unit_activity_allowed(punit, ACTIVITY_SENTRY));
  offer("*button3", punit->activity != ACTIVITY_FORTIFYING
                        && unit_activity_allowed(punit, ACTIVITY_FORTIFYING));
  offer("*button5", punit->homecity != d->city_id);
  offer("*button6", unit_type_upgrade_target(game.own_player, punit->type) >= 0);
}

// The middle button activates the unit and closes the dialog, the right one only activates it, and
// anything else, a call without an event included, opens the popup.
void unit_icon_clicked(XtPointer client_data, XtPointer call_data, unit_row row)
{
  unit *punit = own_unit(data_id(client_data));
  if (!punit) {
    return;
  }
  citydlg_record *d = row == ROW_SUPPORTED ? home_dialog_of(punit) : tile_dialog_of(punit);
  if (!d) {
    return;
  }
  const auto *event = static_cast<const XEvent *>(call_data);
  bool released = event && event->type == ButtonRelease;
  if (released && event->xbutton.button == Button2) {
    city_dialog_unit_activate(punit);
    city_dialog_destroy(d);
  } else if (released && event->xbutton.button == Button3) {
    city_dialog_unit_activate(punit);
  } else if (row == ROW_SUPPORTED) {
    supported_popup_open(d, punit);
  } else {
    present_popup_open(d, punit);
  }
}

void supported_unit_callback(Widget, XtPointer client_data, XtPointer call_data)
{
  unit_icon_clicked(client_data, call_data, ROW_SUPPORTED);
}

void present_unit_callback(Widget, XtPointer client_data, XtPointer call_data)
{
  unit_icon_clicked(client_data, call_data, ROW_PRESENT);
}

// The member pointer picks what to match, so one search serves both the canvas and the shell. A
// null widget finds nothing, as listed dialogs have both set.
citydlg_record *dialog_with_widget(Widget w, Widget citydlg_record::*field)
{
  for (citydlg_record *d : genlist_items<citydlg_record>(dialogs())) {
    if (d->*field == w) {
      return d;
    }
  }
  return nullptr;
}

}  // namespace

// ---- What the rest of the client calls ---------------------------------------

citydlg_record *city_dialog_find(const city *pcity)
{
  if (!pcity) {
    return nullptr;
  }
  for (citydlg_record *d : genlist_items<citydlg_record>(dialogs())) {
    // Compares addresses without reading the stored city, so records whose city has gone do no
    // harm to the search.
    if (d->pcity == pcity) {
      return d;
    }
  }
  return nullptr;
}

city *city_dialog_city(const citydlg_record *pdialog)
{
  // Looks the id up again and accepts only the same object. The result is null once the city has
  // gone, or if its id now leads to another one.
  city *pcity = city_lookup_id(pdialog->city_id);
  return pcity == pdialog->pcity ? pcity : nullptr;
}

void city_dialog_destroy(citydlg_record *pdialog)
{
  // The editor is closed first and its pointer cleared, while the record is certain to be there.
  if (pdialog->worklist_editor) {
    XtDestroyWidget(pdialog->worklist_editor);
    pdialog->worklist_editor = nullptr;
  }
  Widget shell = pdialog->shell;
  // Unlists the record at once, so no search finds the dialog from here on, even if Xt puts off
  // the shell's destruction until the current event is done.
  dialog_release(pdialog);
  // The record goes with the shell (shell_destroyed).
  XtDestroyWidget(shell);
}

void city_dialog_unit_activate(unit *punit)
{
  // A unit that is busy or under automatic control is first asked to go idle, if it may; one
  // already idle sends no request and just gets the focus.
  if ((punit->activity != ACTIVITY_IDLE || punit->ai.control)
      && unit_activity_allowed(punit, ACTIVITY_IDLE)) {
    request_unit_activity(punit, ACTIVITY_IDLE);
  }
  unit_focus_set(punit);
}

int city_improvement_of_row(const city *pcity, int row)
{
  for (int id = 0; id < B_LAST; id++) {
    // The row counts down only on improvements the city has. With ids 2, 5 and 9, row 1 passes 2
    // and stops at 5. A row past the end, or a negative one, gives B_LAST.
    if (city_has_impr(pcity, id) && row-- == 0) {
      return id;
    }
  }
  return B_LAST;
}

void city_dialog_open(city *pcity, int modal)
{
  // A city has at most one dialog. If it is open already it is placed and popped up again, and the
  // modal argument has no effect.
  citydlg_record *d = city_dialog_find(pcity);
  if (!d) {
    d = dialog_build(pcity, modal);
  }
  place_popup_relative(toplevel, d->shell, 10, 10);
  XtPopup(d->shell, XtGrabNone);
}

void city_dialog_refresh(city *pcity)
{
  if (citydlg_record *d = city_dialog_find(pcity)) {
    dialog_refresh(d);
  }
  // The reports follow the player's own cities whether or not a dialog is open. The city is read
  // here, so it must not be null.
  if (pcity->owner == game.own_player_index) {
    city_report_dialog_refresh_city(pcity);
    trade_report_dialog_refresh();
  }
}

// A unit can appear in two dialogs, its home's and that of the city it stands in. Only the row
// concerned is redrawn in each.
void city_dialogs_refresh_for_unit(unit *punit)
{
  city *home = city_lookup_id(punit->homecity);
  if (home && home->owner == game.own_player_index) {
    if (citydlg_record *d = city_dialog_find(home)) {
      unit_row_refresh(d, ROW_SUPPORTED);
    }
  }
  if (citydlg_record *d = city_dialog_find(tile_city_at(punit->x, punit->y))) {
    unit_row_refresh(d, ROW_PRESENT);
  }
}

void city_dialog_close(city *pcity)
{
  if (citydlg_record *d = city_dialog_find(pcity)) {
    city_dialog_destroy(d);
  }
}

void city_dialogs_close_all()
{
  // Ends because each city_dialog_destroy takes its record off the list before it returns; walking
  // the list while it shrinks would not be sound.
  while (genlist_count(dialogs()) > 0) {
    city_dialog_destroy(static_cast<citydlg_record *>(genlist_item_at(dialogs(), 0)));
  }
  destroy_cityopt_dialog();
}

void city_dialog_map_click(Widget w, XEvent *event)
{
  citydlg_record *d = dialog_with_widget(w, &citydlg_record::map_canvas);
  if (!d || !event || event->type != ButtonPress || !city_dialog_city(d)) {
    return;
  }
  // Pixels become squares by whole division: with tiles 30 wide, pixel 95 lies in column 3.
  int x = event->xbutton.x / normal_tile_width;
  int y = event->xbutton.y / normal_tile_height;
  // The raw pixels are tested for being negative, since -5 / 30 gives 0 and would pass for the
  // first column.
  if (event->xbutton.x < 0 || event->xbutton.y < 0 || x >= CITY_MAP_SIZE || y >= CITY_MAP_SIZE) {
    return;
  }
  int state = city_square_state(d->pcity, x, y);
  if (state == C_TILE_UNAVAILABLE) {
    return;
  }
  city_request_packet request = {};
  request.city_id = d->city_id;
  request.worker_x = x;
  request.worker_y = y;
  // A click toggles the square: a worked one gives its worker up as a specialist, a free one gets
  // a worker.
  write_packet_city_request(server_connection_if_open(), &request,
                            state == C_TILE_WORKER ? PKT_CITY_MAKE_SPECIALIST
                                                   : PKT_CITY_MAKE_WORKER);
}

// Expects a child of the main form, whose parent's parent is the shell. Any other widget matches
// no dialog and closes nothing.
void city_dialog_key_close(Widget w)
{
  Widget form = w ? XtParent(w) : nullptr;
  Widget shell = form ? XtParent(form) : nullptr;
  if (citydlg_record *d = dialog_with_widget(shell, &citydlg_record::shell)) {
    city_dialog_destroy(d);
  }
}

void city_dialog_destroy_by_shell(Widget w)
{
  if (citydlg_record *d = dialog_with_widget(w, &citydlg_record::shell)) {
    city_dialog_destroy(d);
  }
}
