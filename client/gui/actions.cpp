#include "actions.h"

#include "gui_main.h"

namespace {

void action_quit(Widget, XEvent *, String *, Cardinal *)
{
  client_quit();
}

void action_show_info_popup(Widget w, XEvent *event, String *, Cardinal *)
{
  full_info_popup(w, event);
}

// The actions of the windows built so far; the others come with their
// windows.
XtActionsRec main_action_table[] = {
    {"btn-show-info-popup", action_show_info_popup},
    {"msg-quit-marovan", action_quit},
};

}  // namespace

void register_actions(XtAppContext context)
{
  XtAppAddActions(context, main_action_table, XtNumber(main_action_table));
}
