/*
 * Shows the state of the own player and of a given unit in labels and icons of the main window,
 * reading the game's globals anew at each call. info_label_refresh is the widest entry: it sets
 * the text and then passes on to the indicator icons, the tax icons and the timeout.
 * unit_info_label_refresh writes the unit's text and also sets the pointer's shape over the map.
 * The one state kept here is whether the turn-done button's colours are swapped.
 */
#include "infopanel.h"

#include <X11/StringDefs.h>

#include "city.h"
#include "climisc.h"
#include "control.h"
#include "game.h"
#include "government.h"
#include "graphics.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "map.h"
#include "mapview.h"
#include "options.h"
#include "packhand.h"
#include "player.h"
#include "shared.h"
#include "support.h"
#include "tilespec.h"
#include "unit.h"
#include "unittype.h"

// Flipped at each swap in turn_done_button_blink; the colours themselves are kept nowhere but in
// the widget.
int turn_done_blink_swapped = 0;

namespace {

constexpr int LABEL_TEXT_SIZE = 512;
constexpr int RATE_PER_ICON = 100 / NUM_ECON_LABELS;

int level_clamp(int level)
{
  return level < 0 ? 0 : (level >= NUM_TILES_PROGRESS ? NUM_TILES_PROGRESS - 1 : level);
}

Pixmap sprite_pixmap(const sprite *picture)
{
  return picture ? picture->pixmap : None;
}

// The ten tax icons from the left: entertainers for the luxury rate,
// scientists for the science rate, tax collectors for the rest.
void econ_icons_set(int luxury, int science)
{
  // Luxury 30 and science 50 at ten percent an icon give icons 0 to 2 to entertainers, 3 to 7 to
  // scientists and 8 and 9 to tax collectors. The rates are added before dividing, so the
  // scientists' end is rounded once.
  int entertainers = luxury / RATE_PER_ICON;
  int scientists_end = (luxury + science) / RATE_PER_ICON;
  for (int i = 0; i < NUM_ECON_LABELS; i++) {
    int picture = i < entertainers    ? CITIZEN_ENTERTAINER
                  : i < scientists_end ? CITIZEN_SCIENTIST
                                       : CITIZEN_TAX_COLLECTOR;
    label_bitmap_set(econ_labels[i], citizen_pixmap_for(picture));
  }
}

Pixmap government_pixmap(int government)
{
  // With no governments loaded there is no sprite to look up, so a citizen's picture stands in.
  if (game.government_count <= 0) {
    return citizen_pixmap_for(CITIZEN_UNHAPPY_0);
  }
  if (government < 0 || government >= game.government_count) {
    return None;
  }
  return sprite_pixmap(governments[government].sprite_ref);
}

const char *home_city_name(const unit *punit)
{
  const city *home =
      game.own_player ? player_city_by_id(game.own_player, punit->homecity) : nullptr;
  return home ? home->name : "";
}

// The pointer over the map tells what the next click there does.
void map_cursor_set(const unit *punit)
{
  // XtWindow has no window to give before the canvas is realized.
  if (!goto_cursor || !map_canvas || !XtIsRealized(map_canvas)) {
    return;
  }
  if (pending_order_unit != punit->id) {
    XUndefineCursor(display, XtWindow(map_canvas));
    return;
  }
  // A paradrop goes before a nuke should both modes be set; a pending order with neither is shown
  // as a goto.
  Cursor cursor = pending_paradrop_mode ? drop_cursor
                  : pending_nuke_mode   ? nuke_cursor
                                        : goto_cursor;
  XDefineCursor(display, XtWindow(map_canvas), cursor);
}

}  // namespace

void info_label_refresh()
{
  player *own = game.own_player;
  if (!own) {
    return;
  }
  char text[LABEL_TEXT_SIZE];
  safe_snprintf(text, sizeof(text), "%s People\nYear: %s\nGold: %d\nTax:%d Lux:%d Sci:%d",
                int_with_commas(player_population_sum(own)), year_text(game.year),
                own->economic.gold, own->economic.tax, own->economic.luxury,
                own->economic.science);
  label_text_set(info_command, text);
  indicator_icons_set(research_sprite_index(), warming_sprite_index(), cooling_sprite_index(),
                      own->government);
  econ_icons_set(own->economic.luxury, own->economic.science);
  timeout_label_refresh();
}

void timeout_label_refresh()
{
  char text[LABEL_TEXT_SIZE];
  if (game.timeout <= 0) {
    safe_strlcpy(text, skip_translation_qualifier("?timeout:off"), sizeof(text));
  } else {
    format_duration(text, sizeof(text), seconds_to_turndone);
  }
  label_text_set(timeout_label, text);
}

void turn_done_button_blink(int restore_only)
{
  const player *own = game.own_player;
  if (own && own->ai.control && !ai_manual_turn_done) {
    return;
  }
  // A restoring call swaps only colours that are swapped now, so repeating it changes nothing.
  if (restore_only && !turn_done_blink_swapped) {
    return;
  }
  Pixel foreground = 0;
  Pixel background = 0;
  // Both colours are read back from the widget and exchanged, so two calls give the first look
  // again.
  XtVaGetValues(turn_done_button, XtNforeground, &foreground, XtNbackground, &background,
                nullptr);
  XtVaSetValues(turn_done_button, XtNforeground, background, XtNbackground, foreground,
                nullptr);
  turn_done_blink_swapped = !turn_done_blink_swapped;
}

void indicator_icons_set(int research, int warming, int cooling, int government)
{
  label_bitmap_set(bulb_label, sprite_pixmap(sprite_table.bulb[level_clamp(research)]));
  label_bitmap_set(sun_label, sprite_pixmap(sprite_table.warming[level_clamp(warming)]));
  label_bitmap_set(flake_label, sprite_pixmap(sprite_table.cooling[level_clamp(cooling)]));
  label_bitmap_set(government_label, government_pixmap(government));
}

void unit_info_label_refresh(unit *punit)
{
  // Without a unit the text is emptied and the pointer left as it was; the unit icons are still
  // told, with null.
  if (!punit) {
    label_text_set(unit_info_label, "");
  } else {
    bool waits_for_click = pending_order_unit == punit->id;
    char text[LABEL_TEXT_SIZE];
    safe_snprintf(text, sizeof(text), "%s %s\n%s\n%s\n%s", unit_types[punit->type].name,
                  punit->veteran ? "(veteran)" : "",
                  waits_for_click ? "Select destination" : unit_activity_text(punit),
                  tile_info_text(punit->x, punit->y), home_city_name(punit));
    label_text_set(unit_info_label, text);
    map_cursor_set(punit);
  }
  set_unit_icons_for_focus(punit);
}
