// The named X actions that every mouse button and key goes through.
#pragma once

#include <X11/Intrinsic.h>

void register_actions(XtAppContext context);
