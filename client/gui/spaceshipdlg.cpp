/*
 * Shows a player's spaceship in a popup window and sends the launch request to the server. One
 * record per window sits in a file-wide list and is looked up by player or by shell. Opening a
 * window builds the record on the first call and later raises the same shell again. A refresh
 * reads the player's ship afresh, so the record holds widgets and a player pointer but no copy of
 * the figures. Closing by button, key or window manager ends in the shell's destruction, whose
 * callback frees the record.
 */
#include "spaceshipdlg.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>

#include <cstdlib>

#include "canvas.h"
#include "clinet.h"
#include "colors.h"
#include "game.h"
#include "genlist.h"
#include "graphics.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "mem.h"
#include "packets_player.h"
#include "player.h"
#include "shared.h"
#include "spaceship.h"
#include "support.h"
#include "tilespec.h"

// Allocated when the window is built and freed by the shell's destroy callback. The player is
// borrowed and is read at each refresh and expose, so it must outlive the window.
struct spaceshipdlg_record {
  player *pplayer;
  Widget shell;
  Widget main_form;
  Widget player_label;
  Widget info_label;
  Widget image_canvas;
  Widget launch_button;
  Widget close_button;
};

namespace {

GENLIST_TYPED_WRAPPERS(spaceshipdlg_list, spaceshipdlg_record)

genlist spaceship_dialogs;

genlist *dialog_list()
{
  return &spaceship_dialogs;
}

// Players are matched by address, so a caller must pass the same player object the window was
// opened with.
spaceshipdlg_record *dialog_of_player(const player *pplayer)
{
  for (spaceshipdlg_record *d : genlist_items<spaceshipdlg_record>(dialog_list())) {
    if (d->pplayer == pplayer) {
      return d;
    }
  }
  return nullptr;
}

spaceshipdlg_record *dialog_of_shell(Widget shell)
{
  for (spaceshipdlg_record *d : genlist_items<spaceshipdlg_record>(dialog_list())) {
    if (d->shell == shell) {
      return d;
    }
  }
  return nullptr;
}

// The record goes with its shell, whoever destroys the shell.
void spaceship_shell_destroyed(Widget, XtPointer client_data, XtPointer)
{
  auto *d = static_cast<spaceshipdlg_record *>(client_data);
  spaceshipdlg_list_drop(dialog_list(), d);
  free(d);
}

// Out of the list at once: the toolkit may finish the destruction only
// when the current event is done.
void spaceship_dialog_destroy(spaceshipdlg_record *d)
{
  spaceshipdlg_list_drop(dialog_list(), d);
  XtDestroyWidget(d->shell);
}

void spaceship_dialog_refresh_info(spaceshipdlg_record *d)
{
  const spaceship &ship = d->pplayer->spaceship;
  // This placeholder stays in the arrival line until the ship is launched, since there is no
  // launch year to count from before that.
  char arrival[16] = "-   ";
  if (ship.state == SSHIP_LAUNCHED) {
    // The travel time loses its fraction before it is added: a launch in 1990 with 15.7 years
    // gives 2005.
    safe_strlcpy(arrival, year_text(ship.launch_year + static_cast<int>(ship.travel_time)),
                 sizeof(arrival));
  }
  char text[512];
  // The rates are fractions and are cut, not rounded, to whole percents. The travel time is
  // likewise cut to tenths: 15.78 becomes 157 and prints as 15.7, where the format alone would
  // have rounded it to 15.8.
  safe_snprintf(text, sizeof(text),
                "Population:      %5d\n"
                "Support:         %5d %%\n"
                "Energy:          %5d %%\n"
                "Mass:            %5d tons\n"
                "Travel time:     %5.1f years\n"
                "Success prob.:   %5d %%\n"
                "Year of arrival: %8s",
                ship.population, static_cast<int>(ship.support_rate * 100),
                static_cast<int>(ship.energy_rate * 100), ship.mass,
                static_cast<int>(ship.travel_time * 10) * 0.1,
                static_cast<int>(ship.success_rate * 100), arrival);
  label_text_set(d->info_label, text);
}

// The slot's sprite with its top-left corner so that its centre falls on
// the slot's position, given in quarters of the sprite.
void slot_draw(Window window, const sprite *picture, const spaceship_slot &slot)
{
  if (!picture) {
    return;
  }
  int w = picture->width;
  int h = picture->height;
  // With a sprite 32 wide and slot.x 14, the centre falls at 14 * 32 / 4 = 112 and the left edge
  // at 96. That is the middle of the picture, which is 7 * 32 = 224 wide.
  pixmap_put_sprite(window, picture, slot.x * w / 4 - w / 2, slot.y * h / 4 - h / 2);
}

void spaceship_dialog_refresh_image(spaceshipdlg_record *d)
{
  Window window = XtWindow(d->image_canvas);
  const sprite *habitation = sprite_table.spaceship.habitation;
  // Before the shell is realized there is no window to draw on, and without the habitation sprite
  // there is no unit to measure the picture by.
  if (!window || !habitation) {
    return;
  }
  XSetForeground(display, fill_bg_gc, standard_pixels[COLOR_STD_BLACK]);
  XFillRectangle(display, window, fill_bg_gc, 0, 0, static_cast<unsigned>(7 * habitation->width),
                 static_cast<unsigned>(7 * habitation->height));
  const spaceship &ship = d->pplayer->spaceship;
  // The counts only decide which slots are drawn; the walks stay within
  // the slot tables whatever the server sent.
  const int module_counts[3] = {ship.habitation, ship.life_support, ship.solar_panels};
  const sprite *module_sprites[3] = {habitation, sprite_table.spaceship.life_support,
                                     sprite_table.spaceship.solar_panels};
  // The slots take the three kinds in turn: k % 3 is the kind and k / 3 its number within the
  // kind. With two habitation modules, slots 0 and 3 are drawn and slot 6 is not, as 2 > 2 fails.
  for (int k = 0; k < NUM_SS_MODULES; k++) {
    if (module_counts[k % 3] > k / 3) {
      slot_draw(window, module_sprites[k % 3], spaceship_module_slots[k]);
    }
  }
  const int component_counts[2] = {ship.fuel, ship.propulsion};
  const sprite *component_sprites[2] = {sprite_table.spaceship.fuel,
                                        sprite_table.spaceship.propulsion};
  // Fuel has the even slots and propulsion the odd ones, so one fuel component fills slot 0 and
  // leaves slot 2 empty.
  for (int k = 0; k < NUM_SS_COMPONENTS; k++) {
    if (component_counts[k % 2] > k / 2) {
      slot_draw(window, component_sprites[k % 2], spaceship_component_slots[k]);
    }
  }
  // Structurals have a flag per slot instead of a count. They are drawn last and so lie over
  // modules and components where the sprites overlap.
  for (int k = 0; k < NUM_SS_STRUCTURALS; k++) {
    if (ship.structure[k]) {
      slot_draw(window, sprite_table.spaceship.structural, spaceship_structural_slots[k]);
    }
  }
}

void spaceship_image_expose_callback(Widget, XEvent *, Region, XtPointer data)
{
  spaceship_dialog_refresh_image(static_cast<spaceshipdlg_record *>(data));
}

// Sends the request and changes nothing in the client's model or in the window. The button's
// sensitivity, set at each refresh, is what keeps this to a ship that may be launched.
void spaceship_launch_callback(Widget, XtPointer, XtPointer)
{
  spaceship_action_packet request = {SSHIP_ACT_LAUNCH, 0};
  write_packet_spaceship_action(server_connection_if_open(), &request);
}

void spaceship_close_callback(Widget, XtPointer client_data, XtPointer)
{
  spaceship_dialog_destroy(static_cast<spaceshipdlg_record *>(client_data));
}

// Builds, realizes and fills the window but does not pop it up; that is left to
// spaceship_dialog_open.
spaceshipdlg_record *spaceship_dialog_build(player *pplayer)
{
  auto *d = static_cast<spaceshipdlg_record *>(QEL_CALLOC(1, sizeof(spaceshipdlg_record)));
  d->pplayer = pplayer;
  d->shell = XtVaCreatePopupShell(pplayer->name, topLevelShellWidgetClass, toplevel,
                                  XtNallowShellResize, True, nullptr);
  XtAddCallback(d->shell, XtNdestroyCallback, spaceship_shell_destroyed, d);
  d->main_form = XtVaCreateManagedWidget("spaceshipmainform", formWidgetClass, d->shell, nullptr);
  d->player_label = XtVaCreateManagedWidget("spaceshipplayerlabel", labelWidgetClass,
                                            d->main_form, XtNlabel, pplayer->name, nullptr);
  const sprite *habitation = sprite_table.spaceship.habitation;
  // Without the sprite the canvas falls back to 7 by 7 pixels, because an X window cannot have a
  // width or height of zero.
  int w = habitation ? habitation->width : 1;
  int h = habitation ? habitation->height : 1;
  d->image_canvas = XtVaCreateManagedWidget(
      "spaceshipimagecanvas", canvasWidgetClass, d->main_form, XtNwidth, 7 * w, XtNheight, 7 * h,
      XtNexposeProc, spaceship_image_expose_callback, XtNexposeProcData, d, nullptr);
  d->info_label = labelled_widget_create("spaceshipinfolabel", labelWidgetClass, d->main_form);
  d->close_button =
      labelled_widget_create("spaceshipclosecommand", commandWidgetClass, d->main_form);
  d->launch_button =
      labelled_widget_create("spaceshiplaunchcommand", commandWidgetClass, d->main_form);
  XtAddCallback(d->launch_button, XtNcallback, spaceship_launch_callback, d);
  XtAddCallback(d->close_button, XtNcallback, spaceship_close_callback, d);
  // The record must be in the list and the shell realized before the refresh below, which finds
  // the dialog through the list and draws only on an existing window.
  spaceshipdlg_list_put_front(dialog_list(), d);
  XtRealizeWidget(d->shell);
  spaceship_dialog_refresh(pplayer);
  static XtTranslations close_message = nullptr;
  shell_wm_close_set(d->shell, &close_message, "<Message>WM_PROTOCOLS: msg-close-spaceship()");
  // Keys typed anywhere in the shell go to the close button, which lies two levels below the
  // shell, as spaceship_dialog_key_close expects.
  XtSetKeyboardFocus(d->shell, d->close_button);
  return d;
}

}  // namespace

void spaceship_dialog_open(player *pplayer)
{
  spaceshipdlg_record *d = dialog_of_player(pplayer);
  if (!d) {
    d = spaceship_dialog_build(pplayer);
  }
  place_popup_relative(toplevel, d->shell, 10, 10);
  // XtGrabNone leaves the other windows usable while this one is up.
  XtPopup(d->shell, XtGrabNone);
}

// Does nothing for a player without an open window, so callers need not check first.
void spaceship_dialog_refresh(player *pplayer)
{
  spaceshipdlg_record *d = dialog_of_player(pplayer);
  if (!d) {
    return;
  }
  const spaceship &ship = pplayer->spaceship;
  // Launch needs a game with the space race on, the client's own ship, a ship started but not yet
  // launched, and some chance of success.
  bool launchable = game.spacerace && pplayer->player_no == game.own_player_index
                    && ship.state == SSHIP_STARTED && ship.success_rate > 0;
  XtSetSensitive(d->launch_button, launchable);
  spaceship_dialog_refresh_info(d);
  spaceship_dialog_refresh_image(d);
}

// A null shell matches no record, since a record joins the list only after its shell has been
// created.
void spaceship_dialog_destroy_by_shell(Widget shell)
{
  if (spaceshipdlg_record *d = dialog_of_shell(shell)) {
    spaceship_dialog_destroy(d);
  }
}

void spaceship_dialog_key_close(Widget w)
{
  Widget parent = w ? XtParent(w) : nullptr;
  spaceship_dialog_destroy_by_shell(parent ? XtParent(parent) : nullptr);
}

Widget spaceship_dialog_shell(const player *pplayer)
{
  spaceshipdlg_record *d = dialog_of_player(pplayer);
  return d ? d->shell : nullptr;
}
