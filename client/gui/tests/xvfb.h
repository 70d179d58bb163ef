// A private X server for the tests: Xvfb on a display number it picks
// itself, so that builds running side by side never share one.
#pragma once

#include <string>
#include <vector>

struct xvfb_server {
  int pid = -1;
  std::string display;  // ":N"
};

// Screens as Xvfb writes them, "WIDTHxHEIGHTxDEPTH", screen 0 first. Ends
// the test program when the server does not come up.
xvfb_server xvfb_start(const std::vector<std::string> &screens);
void xvfb_stop(xvfb_server &server);
