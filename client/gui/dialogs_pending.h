// What the menus and the key actions open or close in dialogs that are
// still to be built. Each dialog's module takes its entries over, with
// its own header, when it is built.
#pragma once

#include <X11/Intrinsic.h>

struct player;

void find_dialog_open();
void revolution_dialog_open();
void goto_dialog_open();

