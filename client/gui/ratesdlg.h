// The rates dialog: tax, luxury and science in steps of ten, one rate
// lockable, sent to the server with Ok.
#pragma once

#include <X11/Intrinsic.h>

void rates_dialog_open();

// What the dialog shows, for the tests: the three rates, -1 before the
// first display.
struct rates_shown_values {
  int tax;
  int lux;
  int sci;
};
rates_shown_values rates_dialog_shown();
