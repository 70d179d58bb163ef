// Placeholders until the menus are built: the menu form stays empty.
#include "menu.h"

#include <X11/StringDefs.h>

#include "gui_iface.h"

// The toolkit refuses to realise a form of no size.
void menus_build(Widget form)
{
  XtVaSetValues(form, XtNwidth, 1, XtNheight, 1, nullptr);
}

void menus_refresh() {}
