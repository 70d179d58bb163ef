#include "actions.h"

#include "chatline.h"
#include "connectdlg.h"
#include "gui_main.h"
#include "helpdlg.h"
#include "inputdlg.h"
#include "mapctrl.h"
#include "overview.h"
#include "racesdlg.h"

namespace {

void action_quit(Widget, XEvent *, String *, Cardinal *)
{
  client_quit();
}

void action_show_info_popup(Widget w, XEvent *event, String *, Cardinal *)
{
  full_info_popup(w, event);
}

void action_adjust_workers(Widget, XEvent *event, String *, Cardinal *)
{
  city_workers_adjust_click(event);
}

void action_select_mapcanvas(Widget, XEvent *event, String *, Cardinal *)
{
  mapcanvas_button_press(event);
}

void action_select_overviewcanvas(Widget, XEvent *event, String *, Cardinal *)
{
  overview_button_press(event);
}

void action_chatline_send(Widget w, XEvent *, String *, Cardinal *)
{
  send_input_line(w);
}

void action_dialog_connect(Widget w, XEvent *, String *, Cardinal *)
{
  connect_key_callback(w);
}

void action_dialog_input_ok(Widget w, XEvent *, String *, Cardinal *)
{
  input_dialog_key_ok(w);
}

void action_dialog_races_ok(Widget w, XEvent *, String *, Cardinal *)
{
  races_key_ok(w);
}

void action_close_help(Widget w, XEvent *, String *, Cardinal *)
{
  help_dialog_destroy(w);
}

// The actions of the windows built so far; the others come with their
// windows. In name order.
XtActionsRec main_action_table[] = {
    {"btn-adjust-workers", action_adjust_workers},
    {"btn-select-mapcanvas", action_select_mapcanvas},
    {"btn-select-overviewcanvas", action_select_overviewcanvas},
    {"btn-show-info-popup", action_show_info_popup},
    {"key-chatline-send", action_chatline_send},
    {"key-dialog-connect-connect", action_dialog_connect},
    {"key-dialog-input-ok", action_dialog_input_ok},
    {"key-dialog-races-ok", action_dialog_races_ok},
    {"msg-close-help", action_close_help},
    {"msg-quit-marovan", action_quit},
};

}  // namespace

void register_actions(XtAppContext context)
{
  XtAppAddActions(context, main_action_table, XtNumber(main_action_table));
}
