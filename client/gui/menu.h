// The menu bar of the main window.
#pragma once

#include <X11/Intrinsic.h>

// The six menu buttons in the form.
void menus_build(Widget form);
