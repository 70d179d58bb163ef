// The named X actions that every mouse button and key goes through: one
// table, registered once. The bindings are translation resources
// (resources.cpp); only the window manager's close message is bound in
// code.
#pragma once

#include <X11/Intrinsic.h>

void register_actions(XtAppContext context);
// The table's rows, for the tests that check every name is there once.
int main_action_count();
const char *main_action_name(int index);
