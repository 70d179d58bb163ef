// What the city dialog needs of windows and orders that are still to come:
// the message and input popups and the unit orders. Each goes when its own
// module arrives.
#pragma once

#include <X11/Intrinsic.h>

#include <initializer_list>

struct unit;

// In a namespace of their own, so that they meet nothing of the modules
// that replace them.
namespace citydlg_pending {

// Placeholder until the message dialogs are built: one button of a message
// popup.
struct message_dialog_button {
  XtCallbackProc callback;
  XtPointer data;
  int keep_width;
};
// Placeholder until the message dialogs are built: nothing opens.
Widget message_dialog_open(Widget parent, const char *shell_name, const char *text,
                           std::initializer_list<message_dialog_button> buttons);
void message_dialog_destroy(Widget button);

// Placeholder until the input popup is built: nothing opens.
Widget input_dialog_open(Widget parent, const char *name, const char *message,
                         const char *default_text, XtCallbackProc ok_callback, XtPointer ok_data,
                         XtCallbackProc cancel_callback, XtPointer cancel_data);
const char *input_dialog_text(Widget button);
void destroy_input_dialog(Widget button);

// Placeholder until the unit orders are built: nothing is sent.
void request_unit_sentry(const unit *punit);
void request_unit_fortify(const unit *punit);
void request_unit_change_homecity(const unit *punit);
void request_unit_upgrade(const unit *punit);
void request_unit_disband(const unit *punit);

}  // namespace citydlg_pending

using namespace citydlg_pending;
