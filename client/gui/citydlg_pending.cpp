#include "citydlg_pending.h"

namespace citydlg_pending {

// Placeholder until the message dialogs are built: nothing opens.
Widget message_dialog_open(Widget, const char *, const char *,
                           std::initializer_list<message_dialog_button>)
{
  return nullptr;
}
// Placeholder until the message dialogs are built: nothing to destroy.
void message_dialog_destroy(Widget) {}

// Placeholder until the input popup is built: nothing opens.
Widget input_dialog_open(Widget, const char *, const char *, const char *, XtCallbackProc,
                         XtPointer, XtCallbackProc, XtPointer)
{
  return nullptr;
}
// Placeholder until the input popup is built: there is no field.
const char *input_dialog_text(Widget)
{
  return "";
}
// Placeholder until the input popup is built: nothing to destroy.
void destroy_input_dialog(Widget) {}

// Placeholder until the unit orders are built: nothing is sent.
void request_unit_sentry(const unit *) {}
void request_unit_fortify(const unit *) {}
void request_unit_change_homecity(const unit *) {}
void request_unit_upgrade(const unit *) {}
void request_unit_disband(const unit *) {}

}  // namespace citydlg_pending
