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
  // The names shown, each a copy that the window owns until it goes.
  std::vector<char *> names;
  // The view's centre when the window opened, for Cancel.
  int original_x = 0;
  int original_y = 0;
};

// A transient shell "<prefix>dialog" over the top-level shell with
// "<prefix>form", "<prefix>label", "<prefix>viewport" and "<prefix>list"
// in it; the list starts with the sizing rows. The main window's form is
// insensitive while it is up. Whoever destroys the shell, the names go
// with it and the window is closed again.
void city_pick_window_create(city_pick_window &window, const char *prefix);
// Placed at a tenth of the main window, popped up, scrolling.
void city_pick_window_popup(const city_pick_window &window);
// Destroys the shell and makes the main window's form sensitive again;
// with restore set the view goes back to where it was at the opening.
void city_pick_window_close(city_pick_window &window, bool restore);

// The list shows the names of every player's cities (or the own player's
// only), sorted without case, an airport (improvement 0) marked "(A)" when
// asked for; the sizing rows when there are none.
void city_pick_names_fill(city_pick_window &window, bool all_players, bool mark_airports);
// The sizing rows again, the names freed.
void city_pick_names_clear(city_pick_window &window);
// The first known city of the name in the selected row, or none; with
// airport marks a row "Name(A)" stands for the city "Name".
city *city_pick_selected(const city_pick_window &window, bool airport_marks);
// The view centred on that city, if any.
void city_pick_centre_on_selected(const city_pick_window &window, bool airport_marks);
