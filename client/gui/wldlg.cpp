// Placeholder until the worklists dialog is built.
#include "wldlg.h"

#include "gui_iface.h"

void worklists_dialog_refresh() {}

// Placeholder until the worklist editor is built: no editor opens.
Widget worklist_editor_open(worklist *, city *, Widget, void *, worklist_ok_callback,
                            worklist_cancel_callback)
{
  return nullptr;
}
