// Pixcomm: a command button that shows a full-colour pixmap of its own
// size, which its owner draws into. A click runs its callbacks with the
// event as call data.
#pragma once

#include <X11/Intrinsic.h>

extern WidgetClass pixcommWidgetClass;

// The widget's own picture; 0 before the widget is realised.
Pixmap pixcomm_get_pixmap(Widget w);
// These two redraw the widget at once; for realised widgets only.
void pixcomm_copy_from(Widget w, Pixmap source);
void pixcomm_clear(Widget w);
