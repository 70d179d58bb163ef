// The tests' front end: every operation the client core asks of the user
// interface is written down as one line ("name arg arg ..."; cities and
// units by id), and nothing is shown.
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> gui_calls;
// The socket the core registered as input, -1 when none.
extern int gui_net_socket;

void gui_calls_clear();
// The recorded lines that begin with the text.
std::vector<std::string> gui_calls_starting(const std::string &prefix);
// The texts given to output_window_append, in order.
std::vector<std::string> gui_output_lines();
