/*
 * Brings up the X client and keeps it running. gui_main_run calls gui_main_setup, which opens the
 * toolkit, checks the resources, builds the widget tree, loads the pictures and realizes the
 * window, then hands control to the Xt event loop. From there the work is done in callbacks: the
 * server socket, the repeating timer, the buttons and the scrollbars. They share the globals
 * below, such as unit_below_ids, which unit_icon_set fills and unit_below_callback reads. The
 * order in gui_main_setup matters, because widgets need their parents and sizes first, and calls
 * that use XtWindow need a realized widget.
 */
#include "gui_main.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/AsciiText.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/Scrollbar.h>

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "actions.h"
#include "canvas.h"
#include "clinet.h"
#include "colors.h"
#include "control.h"
#include "orders.h"
#include "dialogs.h"
#include "game.h"
#include "graphics.h"
#include "gui_iface.h"
#include "gui_stuff.h"
#include "infopanel.h"
#include "log.h"
#include "mapview.h"
#include "menu.h"
#include "notifydlg.h"
#include "options.h"
#include "overview.h"
#include "packhand.h"
#include "pixcomm.h"
#include "qelclient.h"
#include "resources.h"
#include "shared.h"
#include "support.h"
#include "tech.h"
#include "tilespec.h"
#include "unit.h"

XtAppContext app_context;
Widget toplevel;
Display *display;
int screen_number;
int display_depth;
Window root_window;
app_resources_record app_resources;

// How many entries of unit_below_ids and unit_below_canvas are in use. It is set once from the
// tile width, before the left column is built, and stays within 1 to MAX_NUM_UNITS_BELOW.
int num_units_below;
int unit_below_ids[MAX_NUM_UNITS_BELOW];
int more_arrow_shown;
int blink_phase;
XtIntervalId main_timer_id;
XtInputId net_input_id;
Atom wm_delete_window;
Pixmap single_tile_pixmap;

Widget main_form;
Widget menu_form;
Widget below_menu_form;
Widget left_column_form;
Widget map_form;
Widget bottom_form;
Widget overview_canvas;
Widget info_command;
Widget econ_labels[NUM_ECON_LABELS];
Widget bulb_label;
Widget sun_label;
Widget flake_label;
Widget government_label;
Widget timeout_label;
Widget turn_done_button;
Widget unit_info_label;
Widget unit_pix_canvas;
Widget unit_below_canvas[MAX_NUM_UNITS_BELOW];
Widget more_arrow_label;
Widget map_vertical_scrollbar;
Widget map_canvas;
Widget map_horizontal_scrollbar;
Widget output_window_text;
Widget input_line_text;

namespace {

// The turn countdown in main_timer_callback takes two ticks for a second, so another value here
// would also change the speed of the countdown.
constexpr unsigned long MAIN_TIMER_MS = 500;
constexpr int ICON_SIZE = 40;

// Xt writes the values found into app_resources at these offsets. The defaults, False and null,
// stand when the resource database names neither, and resources_check tells the cases apart by
// them.
XtResource app_resource_table[] = {
    {"GotAppDefFile", "gotAppDefFile", XtRBoolean, sizeof(Boolean),
     XtOffsetOf(app_resources_record, got_app_def_file), XtRImmediate,
     reinterpret_cast<XtPointer>(False)},
    {"version", "Version", XtRString, sizeof(String),
     XtOffsetOf(app_resources_record, version), XtRImmediate, nullptr},
};

// The window's icon: a globe with its meridians and parallels.
const char *const globe_icon_rows[ICON_SIZE] = {
    "........................................",
    "..................####..................",
    "..............############..............",
    "...........######..##..######...........",
    "..........#####....##....#####..........",
    "........####.#.....##.....#.####........",
    ".......###..##.....##.....##..###.......",
    "......###...#......##......#...###......",
    ".....##############################.....",
    ".....##....#.......##.......#....##.....",
    "....##.....#.......##.......#.....##....",
    "...###....#........##........#....###...",
    "...##.....#........##........#.....##...",
    "...##.....#........##........#.....##...",
    "..####################################..",
    "..##......#........##........#......##..",
    "..##.....##........##........##.....##..",
    "..##.....#.........##.........#.....##..",
    ".###.....#.........##.........#.....###.",
    ".###.....#.........##.........#.....###.",
    ".######################################.",
    ".###.....#.........##.........#.....###.",
    "..##.....#.........##.........#.....##..",
    "..##.....##........##........##.....##..",
    "..##......#........##........#......##..",
    "..###.....#........##........#.....###..",
    "...##################################...",
    "...##.....#........##........#.....##...",
    "...###....#........##........#....###...",
    "....##.....#.......##.......#.....##....",
    ".....##....#.......##.......#....##.....",
    ".....###...##......##......##...###.....",
    "......############################......",
    ".......###..##.....##.....##..###.......",
    "........####.#.....##.....#.####........",
    "..........#####....##....#####..........",
    "...........######..##..######...........",
    "..............############..............",
    "..................####..................",
    "........................................",
};

// Called before the toolkit is opened, so the help text also appears where no display can be
// reached. The first matching argument ends the program with success.
void help_line_check(int argc, char **argv)
{
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      fprintf(stderr, "Report bugs to <%s>.\n", QEL_BUG_ADDRESS);
      exit(EXIT_SUCCESS);
    }
  }
}

void resources_check()
{
  // The null test comes before the comparison because resource_version_matches takes the strlen of
  // this string.
  if (!app_resources.version) {
    log_message(LOG_FATAL, "No version number in resources.");
    log_message(LOG_FATAL,
                "You probably have an old (circa V1.0) Marovan resource file somewhere.");
    fatal_exit();
  }
  if (!resource_version_matches(app_resources.version)) {
    log_message(LOG_FATAL, "Game version does not match Resource version.");
    log_message(LOG_FATAL, "Game version: %s - Resource version: %s", VERSION_STRING,
                app_resources.version);
    log_message(LOG_FATAL,
                "You might have an old Marovan resourcefile in /usr/lib/X11/app-defaults");
    fatal_exit();
  }
  // Running without an installed defaults file is allowed: the fallback list given to
  // XtOpenApplication then supplies the resources, and this is no more than a note in the log.
  if (!app_resources.got_app_def_file) {
    log_message(LOG_NORMAL, "Using fallback resources - which is OK");
  }
}

void window_icon_set()
{
  std::vector<unsigned char> bits =
      bitmap_bits_from_picture(globe_icon_rows, ICON_SIZE, ICON_SIZE, false);
  // The bits are copied to the X server, so the vector may go out of scope at the end of the
  // function. The pixmap itself is kept, because the window's icon refers to it.
  Pixmap icon = XCreateBitmapFromData(display, root_window,
                                      reinterpret_cast<const char *>(bits.data()), ICON_SIZE,
                                      ICON_SIZE);
  XtVaSetValues(toplevel, XtNiconPixmap, icon, nullptr);
}

Widget widget_create(const char *name, WidgetClass widget_class, Widget parent)
{
  return XtVaCreateManagedWidget(name, widget_class, parent, nullptr);
}

Widget canvas_create(const char *name, Widget parent, canvas_expose_proc expose)
{
  // The expose procedure travels as a plain resource value, hence the cast to XtArgVal. Of the two
  // nulls at the end, the first is the value of XtNexposeProcData and the second closes the
  // argument list.
  return XtVaCreateManagedWidget(name, canvasWidgetClass, parent, XtNexposeProc,
                                 reinterpret_cast<XtArgVal>(expose), XtNexposeProcData,
                                 nullptr, nullptr);
}

Widget unit_canvas_create(const char *name)
{
  // The canvas has the size of one tile and hangs in left_column_form, so both the tile size and
  // that form must be set before this is called.
  return XtVaCreateManagedWidget(name, pixcommWidgetClass, left_column_form, XtNwidth,
                                 normal_tile_width, XtNheight, normal_tile_height, nullptr);
}

void econ_labels_build()
{
  // The labels share one name, so a single resource entry styles the whole row. From the second
  // on, a label is chained to the right of its predecessor with a gap of one pixel, which is why
  // they have to be created from left to right.
  for (int i = 0; i < NUM_ECON_LABELS; i++) {
    if (i == 0) {
      econ_labels[i] = XtVaCreateManagedWidget("econlabels", commandWidgetClass,
                                               left_column_form, XtNwidth, small_tile_width,
                                               XtNheight, small_tile_height, nullptr);
    } else {
      econ_labels[i] = XtVaCreateManagedWidget(
          "econlabels", commandWidgetClass, left_column_form, XtNwidth, small_tile_width,
          XtNheight, small_tile_height, XtNfromHoriz, econ_labels[i - 1], XtNhorizDistance, 1,
          nullptr);
    }
  }
}

void left_column_build()
{
  overview_canvas = canvas_create("overviewcanvas", left_column_form, overview_canvas_expose);
  info_command = XtVaCreateManagedWidget("infocommand", commandWidgetClass, left_column_form,
                                         XtNfromVert, overview_canvas, nullptr);
  econ_labels_build();
  bulb_label = widget_create("bulblabel", labelWidgetClass, left_column_form);
  sun_label = widget_create("sunlabel", labelWidgetClass, left_column_form);
  flake_label = widget_create("flakelabel", labelWidgetClass, left_column_form);
  government_label = widget_create("governmentlabel", labelWidgetClass, left_column_form);
  timeout_label = widget_create("timeoutlabel", labelWidgetClass, left_column_form);
  // The button is made as wide as the row of econ labels, counting a pixel of gap for each: with
  // icons 15 pixels wide that is (15 + 1) * 10 = 160.
  turn_done_button =
      XtVaCreateManagedWidget("turndonebutton", commandWidgetClass, left_column_form, XtNwidth,
                              (small_tile_width + 1) * NUM_ECON_LABELS, nullptr);
  // A new label makes the widget compute its width anew. Keeping the old width preserves the
  // alignment with the econ labels.
  unwrap_label_keep_width(turn_done_button);
  unit_info_label = widget_create("unitinfolabel", labelWidgetClass, left_column_form);
  unit_pix_canvas = unit_canvas_create("unitpixcanvas");
  // Numbered names let resources place the canvases one by one: with three of them they run from
  // unitbelowcanvas0 to unitbelowcanvas2. The index also goes along as client data, packed into
  // the pointer, and unit_below_callback unpacks it to find the unit.
  for (int i = 0; i < num_units_below; i++) {
    char name[64];
    safe_snprintf(name, sizeof(name), "unitbelowcanvas%ld", static_cast<long>(i));
    unit_below_canvas[i] = unit_canvas_create(name);
    XtAddCallback(unit_below_canvas[i], XtNcallback, unit_below_callback,
                  reinterpret_cast<XtPointer>(static_cast<intptr_t>(i)));
  }
  // The arrow stands to the right of the last canvas in use. The index is valid because
  // units_below_count never returns less than 1.
  more_arrow_label =
      XtVaCreateManagedWidget("morearrowlabel", labelWidgetClass, left_column_form,
                              XtNfromHoriz, unit_below_canvas[num_units_below - 1], nullptr);
}

// Creates the tree from the outside in, as a parent has to exist before its children and
// left_column_build takes its parent from the global left_column_form. No windows exist yet; they
// come with XtRealizeWidget in gui_main_setup.
void main_window_build()
{
  main_form = widget_create("mainform", formWidgetClass, toplevel);
  menu_form = widget_create("menuform", formWidgetClass, main_form);
  menus_build(menu_form);
  below_menu_form = widget_create("belowmenuform", formWidgetClass, main_form);
  left_column_form = widget_create("leftcolumnform", formWidgetClass, below_menu_form);
  map_form = widget_create("mapform", formWidgetClass, below_menu_form);
  bottom_form = widget_create("bottomform", formWidgetClass, main_form);

  left_column_build();

  map_vertical_scrollbar = widget_create("mapvertiscrbar", scrollbarWidgetClass, map_form);
  map_canvas = canvas_create("mapcanvas", map_form, map_canvas_expose);
  map_horizontal_scrollbar = widget_create("maphorizscrbar", scrollbarWidgetClass, map_form);

  output_window_text = widget_create("outputwindowtext", asciiTextWidgetClass, bottom_form);
  unwrap_text_keep_width(output_window_text);
  input_line_text = widget_create("inputlinetext", asciiTextWidgetClass, bottom_form);
}

void turn_done_callback(Widget w, XtPointer, XtPointer)
{
  // Made insensitive before the message goes out, so a second click cannot end the same turn
  // twice. new_turn_buttons_update or turn_done_button_enable makes the button usable again.
  XtSetSensitive(w, False);
  send_turn_done();
}

void main_window_callbacks_add()
{
  for (int i = 0; i < NUM_ECON_LABELS; i++) {
    // Labels 0 to 4 show citizen picture 1 and labels 5 to 9 picture 2. This needs the tileset, so
    // the function runs after tileset_load_all. Without a pixmap the label is left as it was
    // created.
    Pixmap citizen = citizen_pixmap_for(i < 5 ? 1 : 2);
    if (citizen) {
      XtVaSetValues(econ_labels[i], XtNbitmap, citizen, nullptr);
    }
    XtAddCallback(econ_labels[i], XtNcallback, rates_icon_callback,
                  reinterpret_cast<XtPointer>(static_cast<intptr_t>(i)));
  }
  // Xaw reports a dragged thumb through the jump procedure and a step by a distance through the
  // scroll procedure, so both scrollbars need the two callbacks.
  for (Widget scrollbar : {map_vertical_scrollbar, map_horizontal_scrollbar}) {
    XtAddCallback(scrollbar, XtNjumpProc, scrollbar_jump_callback, nullptr);
    XtAddCallback(scrollbar, XtNscrollProc, scrollbar_scroll_callback, nullptr);
  }
  XtAddCallback(turn_done_button, XtNcallback, turn_done_callback, nullptr);
}

// Runs once, when the event loop first has nothing to do.
Boolean idle_enter_pre_game(XtPointer)
{
  client_state_set(CLIENT_PRE_GAME_STATE);
  // Returning True makes Xt drop the work procedure; with False it would be called again whenever
  // the loop is idle and would keep resetting the client state.
  return True;
}

// The window manager's close button quits, even while the window is
// insensitive.
void window_close_bind()
{
  // Kept in a global because shell_wm_close_set registers the same protocol for other shells, so
  // this has to run before them. The next call needs the window of toplevel and therefore a
  // realized shell.
  wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, XtWindow(toplevel), &wm_delete_window, 1);
  // Overriding adds this binding to the translations the shell already has instead of replacing
  // the whole table.
  XtOverrideTranslations(toplevel,
                         XtParseTranslationTable("<Message>WM_PROTOCOLS: msg-quit-marovan()"));
}

void net_input_callback(XtPointer, int *source, XtInputId *)
{
  client_read_server_input(*source);
}

void full_info_text(player *own, char *text, int size)
{
  // The number may lie outside the table of advances. The range test then picks an empty name, and
  // the last line reads like "Researching : 12/40" instead of indexing past the array.
  int researching = own->research.researching;
  const char *advance =
      researching >= 0 && researching < A_LAST ? advances[researching].name : "";
  safe_snprintf(text, static_cast<size_t>(size),
                "%s People\nYear: %s\nGold: %d\nNet Income: %d\nTax:%d Lux:%d Sci:%d\n"
                "Researching %s: %d/%d",
                int_with_commas(player_population_sum(own)), year_text(game.year),
                own->economic.gold, net_income, own->economic.tax, own->economic.luxury,
                own->economic.science, advance, own->research.researched,
                research_points_needed(own));
}

}  // namespace

void toolkit_open(int argc, char **argv)
{
  Arg args[1];
  // Lets the main shell change its size when its children ask for more or less room after it has
  // been realized.
  XtSetArg(args[0], XtNallowShellResize, True);
  // The first fallback line only tells an installed file from the list.
  toplevel = XtOpenApplication(&app_context, "Marovan", nullptr, 0, &argc, argv,
                               fallback_resources + 1, applicationShellWidgetClass, args, 1);
  // Needs the shell, whose resource database it searches. The display globals that follow are used
  // by window_icon_set and the later steps of the setup, so toolkit_open must come before them.
  XtGetApplicationResources(toplevel, &app_resources, app_resource_table,
                            XtNumber(app_resource_table), nullptr, 0);
  display = XtDisplay(toplevel);
  screen_number = XScreenNumberOfScreen(XtScreen(toplevel));
  display_depth = DefaultDepth(display, screen_number);
  root_window = RootWindow(display, screen_number);
}

bool resource_version_matches(const char *version)
{
  // Compares as many characters as the resource has. For a game version 1.2.5, a resource saying
  // 1.2 would match and one saying 1.2.6 would not. The argument must not be null.
  return strncmp(VERSION_STRING, version, strlen(version)) == 0;
}

int units_below_count(int tile_width)
{
  // Fits as many tiles as go into 135 pixels, within 1 and MAX_NUM_UNITS_BELOW. A width of 30
  // gives 4, 45 gives 3, 64 gives 2, and 200 gives 0, which is raised to 1. The width must not be
  // zero.
  int count = 135 / tile_width;
  count = count < MAX_NUM_UNITS_BELOW ? count : MAX_NUM_UNITS_BELOW;
  return count > 1 ? count : 1;
}

void gui_main_setup(int argc, char **argv)
{
  help_line_check(argc, argv);
  toolkit_open(argc, argv);
  resources_check();
  if (visual_class_get() != VISUAL_COLOR) {
    log_message(LOG_FATAL, "Only color displays are supported for now...");
  }
  window_icon_set();
  color_system_setup();
  graphics_setup();
  // Has to be known before main_window_build, which creates this many canvases and attaches the
  // arrow to the last one.
  num_units_below = units_below_count(normal_tile_width);

  main_window_build();
  tileset_load_all();
  intro_pictures_load();
  cursors_load();
  // Keys typed anywhere in the bottom form go to the input line, and those typed below the menu go
  // to the map, so the user need not click into a widget first.
  XtSetKeyboardFocus(bottom_form, input_line_text);
  XtSetKeyboardFocus(below_menu_form, map_canvas);
  register_actions(app_context);
  main_window_callbacks_add();
  XtAppAddWorkProc(app_context, idle_enter_pre_game, nullptr);

  // Creates the windows. The steps below that call XtWindow, such as the tile pixmap and
  // window_close_bind, would have no window to work with before this line.
  XtRealizeWidget(toplevel);
  main_timer_id = XtAppAddTimeOut(app_context, MAIN_TIMER_MS, main_timer_callback, nullptr);
  map_canvas_resize();
  overview_set_size(80, 50);
  overview_store_fill(COLOR_STD_WHITE);
  single_tile_pixmap =
      pixmap_create(XtWindow(overview_canvas), normal_tile_width, normal_tile_height);
  indicator_icons_set(0, 0, 0, 0);
  window_close_bind();
  options_load();
  // The connect dialog makes it sensitive once a connection stands.
  XtSetSensitive(toplevel, False);
}

void gui_main_run(int argc, char **argv)
{
  gui_main_setup(argc, argv);
  XtAppMainLoop(app_context);
}

void net_input_register(int sock)
{
  // From now on the event loop calls net_input_callback whenever the socket has something to read.
  // The id is kept because net_input_unregister needs it to stop that.
  net_input_id = XtAppAddInput(app_context, sock, reinterpret_cast<XtPointer>(XtInputReadMask),
                               net_input_callback, nullptr);
}

void net_input_unregister()
{
  // Zero means that no input is registered. Resetting the id makes a second call harmless, as an
  // Xt input id must not be removed twice.
  if (net_input_id) {
    XtRemoveInput(net_input_id);
    net_input_id = 0;
  }
  // The map gets its default cursor back. The test is needed because the canvas may not exist yet
  // or may have no window.
  if (map_canvas && XtIsRealized(map_canvas)) {
    XUndefineCursor(display, XtWindow(map_canvas));
  }
}

void ring_bell()
{
  XBell(display, 100);
}

void new_turn_buttons_update()
{
  const player *own = game.own_player;
  // Under AI control the turn is ended at once and the button stays insensitive, unless the player
  // has chosen to end such turns by hand. With no own player the button simply becomes sensitive.
  bool turn_done_by_ai = own && own->ai.control && !ai_manual_turn_done;
  if (turn_done_by_ai) {
    send_turn_done();
  }
  turn_done_button_blink(1);
  XtSetSensitive(turn_done_button, !turn_done_by_ai);
}

void turn_done_button_enable(int sensitive)
{
  XtSetSensitive(turn_done_button, sensitive ? True : False);
}

void unit_icon_set(int index, unit *punit)
{
  // Index -1 stands for the large canvas of the unit in focus, and 0 and up for the canvases below
  // it. For the latter the unit's id, or 0 for no unit, is remembered so that a click can find the
  // unit again.
  assert(index >= -1 && index < num_units_below);
  Widget w = index < 0 ? unit_pix_canvas : unit_below_canvas[index];
  if (index >= 0) {
    unit_below_ids[index] = punit ? punit->id : 0;
  }
  // Transparent pictures do not cover what was drawn before, so the old unit would show through
  // without clearing. An empty slot is cleared for the same reason and needs no drawing.
  if (flags_are_transparent || !punit) {
    pixcomm_clear(w);
  }
  if (!punit) {
    return;
  }
  draw_unit_pixmap(punit, pixcomm_get_pixmap(w), 0, 0);
  force_widget_expose(w);
}

void unit_icons_more_arrow(int on)
{
  // The bitmap is touched when the state really changes, which avoids needless redraws when the
  // same value is set repeatedly. Values other than 0 and 1 have no effect.
  if (on == 1 && !more_arrow_shown) {
    const sprite *arrow = sprite_table.right_arrow;
    label_bitmap_set(more_arrow_label, arrow ? arrow->pixmap : None);
    more_arrow_shown = 1;
  } else if (on == 0 && more_arrow_shown) {
    label_bitmap_set(more_arrow_label, None);
    more_arrow_shown = 0;
  }
}

void client_quit()
{
  exit(EXIT_SUCCESS);
}

void full_info_popup(Widget w, XEvent *event)
{
  // The type is tested first because xbutton is one member of a union and holds meaningful data
  // for button events alone.
  if (event->type != ButtonPress || event->xbutton.button != Button1 || !game.own_player) {
    return;
  }
  char text[512];
  full_info_text(game.own_player, text, sizeof(text));

  Widget shell = XtCreatePopupShell("popupinfo", overrideShellWidgetClass, w, nullptr, 0);
  XtAddCallback(shell, XtNpopdownCallback, popdown_destroy_callback, nullptr);
  XtVaCreateManagedWidget("fullinfopopuplabel", labelWidgetClass, shell, XtNlabel, text,
                          nullptr);
  // The shell's size follows from its label and is settled when it is realized, so this must
  // precede the query of width and height that is used for centering.
  XtRealizeWidget(shell);

  Position x = 0;
  Position y = 0;
  XtTranslateCoords(w, static_cast<Position>(event->xbutton.x),
                    static_cast<Position>(event->xbutton.y), &x, &y);
  Dimension width = 0;
  Dimension height = 0;
  XtVaGetValues(shell, XtNwidth, &width, XtNheight, &height, nullptr);
  // Centers the popup on the pointer, whose position was translated to root coordinates above: at
  // x 400 a popup 200 wide starts at 300.
  XtVaSetValues(shell, XtNx, x - width / 2, XtNy, y - height / 2, nullptr);
  XtPopupSpringLoaded(shell);
}

void main_timer_callback(XtPointer, XtIntervalId *)
{
  // An Xt timeout fires once, so it is set again on each call. Doing this before the state test
  // keeps the timer alive while no game is running.
  main_timer_id = XtAppAddTimeOut(app_context, MAIN_TIMER_MS, main_timer_callback, nullptr);
  if (client_state_get() != CLIENT_GAME_RUNNING_STATE) {
    return;
  }
  if (turn_done_blink_wanted()) {
    turn_done_button_blink(0);
  }
  focus_unit_blink();
  // The phase flips with each tick during a game, so this block runs on every second one, about
  // once a second. The label is refreshed before the count is lowered, and the count stops at
  // zero.
  if (blink_phase) {
    timeout_label_refresh();
    if (seconds_to_turndone > 0) {
      seconds_to_turndone--;
    }
  }
  blink_phase = !blink_phase;
}

void unit_below_callback(Widget, XtPointer client_data, XtPointer)
{
  int index = static_cast<int>(reinterpret_cast<intptr_t>(client_data));
  assert(index >= 0 && index < num_units_below);
  // Looking the unit up by id, not through a stored pointer, covers a unit that has vanished since
  // its picture was drawn: the click is then ignored.
  unit *punit = unit_below_ids[index] ? unit_lookup_id(unit_below_ids[index]) : nullptr;
  if (!punit) {
    return;
  }
  request_unit_activity(punit, ACTIVITY_IDLE);
  unit_focus_set(punit);
}

bool turn_done_blink_wanted()
{
  const player *own = game.own_player;
  if (!own || !own->is_connected || !own->is_alive || own->turn_done) {
    return false;
  }
  int done = 0;
  int not_done = 0;
  for (int i = 0; i < game.nplayers; i++) {
    const player &other = game.players[i];
    if (other.is_alive && other.is_connected) {
      other.turn_done ? done++ : not_done++;
    }
  }
  // The own player has passed the first test and so counts as not done; a single one left must be
  // that player. With two others finished the counts are 1 and 2 and the button blinks. Playing
  // alone gives 1 and 0, and it does not.
  return not_done == 1 && done > 0;
}
