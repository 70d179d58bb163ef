/*
 * Runs the window in which a city is picked from a list of names. Creating it dims the main form
 * and notes the view's centre; filling it copies the names, sorts the copies and hands them to the
 * list. A selected row is turned back into a city through its text, as no id is kept beside it.
 * The destroy callback holds the address of the window record, so the record must outlive its
 * shell and must not move meanwhile.
 */
#include "citypick.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/List.h>
#include <X11/Xaw/Viewport.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "city.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "mem.h"
#include "player.h"
#include "shared.h"
#include "support.h"

namespace {

constexpr int PICK_PERCENT = 10;
constexpr int SIZING_ROWS = 9;
constexpr const char *AIRPORT_MARK = "(A)";
constexpr size_t AIRPORT_MARK_LENGTH = 3;

// Nine rows of 32 blanks: the list's size before it has names.
const char *const sizing_rows[SIZING_ROWS] = {
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ",
};

void sizing_rows_show(Widget list)
{
  XawListChange(list, const_cast<const char **>(sizing_rows), SIZING_ROWS, 0, True);
}

void city_names_add(std::vector<char *> &names, const player *pplayer, bool mark_airports)
{
  for (city *pcity : genlist_items<city>(const_cast<genlist *>(&pplayer->cities))) {
    // Holds a name of up to 31 characters, the three of the mark and the final null: 31 + 3 + 1 =
    // 35.
    char text[35];
    safe_snprintf(text, sizeof(text), "%s%s", pcity->name,
                  mark_airports && pcity->improvements[B_AIRLIFT] ? AIRPORT_MARK : "");
    names.push_back(QEL_STRDUP(text));
  }
}

void names_free(std::vector<char *> &names)
{
  for (char *name : names) {
    free(name);
  }
  names.clear();
}

void city_pick_window_gone(Widget, XtPointer data, XtPointer)
{
  auto &window = *static_cast<city_pick_window *>(data);
  names_free(window.names);
  window.shell = nullptr;
  XtSetSensitive(main_form, True);
}

}  // namespace

void city_pick_window_create(city_pick_window &window, const char *prefix)
{
  XtSetSensitive(main_form, False);
  std::string name(prefix);
  // Taken at the opening, before a selection can move the view, since closing with restore returns
  // to this point.
  mapcanvas_center_tile(&window.original_x, &window.original_y);
  window.shell = XtCreatePopupShell((name + "dialog").c_str(), transientShellWidgetClass,
                                    toplevel, nullptr, 0);
  unwrap_shell_title(window.shell);
  XtAddCallback(window.shell, XtNdestroyCallback, city_pick_window_gone, &window);
  window.form = XtVaCreateManagedWidget((name + "form").c_str(), formWidgetClass, window.shell,
                                        nullptr);
  labelled_widget_create((name + "label").c_str(), labelWidgetClass, window.form);
  window.viewport = XtVaCreateManagedWidget((name + "viewport").c_str(), viewportWidgetClass,
                                            window.form, nullptr);
  window.list = XtVaCreateManagedWidget((name + "list").c_str(), listWidgetClass,
                                        window.viewport, nullptr);
  sizing_rows_show(window.list);
}

void city_pick_window_popup(const city_pick_window &window)
{
  place_popup_relative(toplevel, window.shell, PICK_PERCENT, PICK_PERCENT);
  XtPopup(window.shell, XtGrabNone);
  XtVaSetValues(window.viewport, XtNforceBars, True, nullptr);
}

void city_pick_window_close(city_pick_window &window, bool restore)
{
  if (restore) {
    mapcanvas_center_on(window.original_x, window.original_y);
  }
  // When this runs inside a widget callback, Xt puts the destruction off until the event is
  // dispatched. The shell is forgotten here at once; the names wait for the destroy callback.
  XtDestroyWidget(window.shell);
  window.shell = nullptr;
  XtSetSensitive(main_form, True);
}

void city_pick_names_fill(city_pick_window &window, bool all_players, bool mark_airports)
{
  // Clearing puts the sizing rows back, so they simply stay when no name is added, for instance
  // without an own player.
  city_pick_names_clear(window);
  std::vector<char *> &names = window.names;
  if (all_players) {
    for (int i = 0; i < game.nplayers; i++) {
      city_names_add(names, &game.players[i], mark_airports);
    }
  } else if (game.own_player) {
    city_names_add(names, game.own_player, mark_airports);
  }
  if (!names.empty()) {
    // Sorted before the list gets them, so that list row k is names[k], as city_pick_selected
    // expects.
    qsort(names.data(), names.size(), sizeof(char *), compare_strings_nocase);
    XawListChange(window.list, const_cast<const char **>(names.data()),
                  static_cast<int>(names.size()), 0, True);
  }
}

void city_pick_names_clear(city_pick_window &window)
{
  // The list widget keeps pointers to the strings and makes no copies, so it must be given other
  // rows before the names are freed.
  sizing_rows_show(window.list);
  names_free(window.names);
}

city *city_pick_selected(const city_pick_window &window, bool airport_marks)
{
  // The sizing rows stand for no city.
  int row = list_current_row(window.list);
  // While the sizing rows are up, names is empty and every row number fails this test.
  if (row < 0 || row >= static_cast<int>(window.names.size())) {
    return nullptr;
  }
  const char *text = window.names[row];
  char name[32];
  size_t length = strlen(text);
  // With marks, "Oslo(A)" has 7 characters, so 4 are kept and "Oslo" is looked up. A text that is
  // just "(A)" fails the length test and is looked up whole.
  if (airport_marks && length > AIRPORT_MARK_LENGTH
      && strcmp(text + length - AIRPORT_MARK_LENGTH, AIRPORT_MARK) == 0) {
    size_t kept = std::min(length - AIRPORT_MARK_LENGTH, sizeof(name) - 1);
    memcpy(name, text, kept);
    name[kept] = '\0';
  } else {
    safe_strcpy_array(name, text);
  }
  return game_city_by_name(name);
}

void city_pick_centre_on_selected(const city_pick_window &window, bool airport_marks)
{
  if (city *pcity = city_pick_selected(window, airport_marks)) {
    mapcanvas_center_on(pcity->x, pcity->y);
  }
}
