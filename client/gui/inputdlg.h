// The input popup: a message, a text field with a default and the
// buttons "Ok" and "Cancel", under a parent that is insensitive while it
// is up. The popup is found again from its buttons.
#pragma once

#include <X11/Intrinsic.h>

// The popup named name under the parent, with the keyboard on its field.
// Neither button closes it: each callback ends with destroy_input_dialog
// on its own button.
Widget input_dialog_open(Widget parent, const char *name, const char *message,
                         const char *default_text, XtCallbackProc ok_callback,
                         XtPointer ok_data, XtCallbackProc cancel_callback,
                         XtPointer cancel_data);
// The field's text beside the button, "" when empty; the field keeps it
// until the popup is destroyed.
const char *input_dialog_text(Widget button);
// The popup of the button destroyed, its parent sensitive again.
void destroy_input_dialog(Widget button);
// The action "key-dialog-input-ok" on the field: presses "Ok".
void input_dialog_key_ok(Widget field);
