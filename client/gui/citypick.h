// What the two list windows that pick a city by name share (finddlg,
// gotodlg): the window's skeleton, the sorted copies of the names shown,
// and the blank rows that size the list before it has names.
#pragma once

#include <X11/Intrinsic.h>

#include <vector>

struct city;

struct city_pick_window {
  Widget shell = nullptr;  // none while closed
  Widget form = nullptr;
  Widget viewport = nullptr;
  Widget list = nullptr;
  // The view's centre when the window opened, for Cancel.
  int original_x = 0;
  int original_y = 0;
};

// The names shown, each a copy that the window owns.
using city_pick_names = std::vector<char *>;

// A transient shell "<prefix>dialog" over the top-level shell with
// "<prefix>form", "<prefix>label", "<prefix>viewport" and "<prefix>list"
// in it; the list starts with the sizing rows. The main window's form is
// insensitive until city_pick_window_close.
city_pick_window city_pick_window_create(const char *prefix);
// Placed at a tenth of the main window, popped up, scrolling.
void city_pick_window_popup(const city_pick_window &window);
// Frees the names, destroys the shell (forgotten) and makes the main
// window's form sensitive again; with restore set the view goes back to
// where it was at the opening.
void city_pick_window_close(city_pick_window &window, city_pick_names &names, bool restore);
// The view centred on the city of the selected row, if any.
void city_pick_centre_on_selected(const city_pick_window &window, bool airport_marks);

// The names of every player's cities (or the own player's only), sorted
// without case; an airport (improvement 0) marked "(A)" when asked for.
city_pick_names city_pick_names_collect(bool all_players, bool mark_airports);
void city_pick_names_free(city_pick_names &names);
// The list shows the names, or the sizing rows when there are none.
void city_pick_list_show(Widget list, city_pick_names &names);
// The first known city of the name in the list's selected row, or none;
// with airport marks a row "Name(A)" stands for the city "Name".
city *city_pick_selected(Widget list, bool airport_marks);
