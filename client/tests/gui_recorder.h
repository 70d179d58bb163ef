// The tests' front end: every operation the client core asks of the user
// interface is written down as one line ("name arg arg ..."; cities and
// units by id), and nothing is shown.
#pragma once

#include <string>
#include <utility>
#include <vector>

extern std::vector<std::string> gui_calls;
// The socket the core registered as input, -1 when none.
extern int gui_net_socket;

// What the stand-in answers for the map view and the dialogs: every tile
// well inside the view unless listed as near its edge or outside it, the
// view's centre, and whether the caravan and diplomat dialogs are up.
// Reset by gui_calls_clear.
struct gui_stand_in_state {
  std::vector<std::pair<int, int>> tiles_near_edge;
  std::vector<std::pair<int, int>> tiles_outside_view;
  int centre_x = 0;
  int centre_y = 0;
  int caravan_dialog_up = 0;
  int diplomat_dialog_up = 0;
};
extern gui_stand_in_state gui_stand_in;

void gui_calls_clear();
// The recorded lines that begin with the text.
std::vector<std::string> gui_calls_starting(const std::string &prefix);
// The texts given to output_window_append, in order.
std::vector<std::string> gui_output_lines();
