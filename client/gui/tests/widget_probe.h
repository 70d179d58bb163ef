// What the tests read back from a widget: its label (empty for none or no
// widget) and whether it takes input.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include <string>

inline std::string label_of(Widget w)
{
  const char *text = nullptr;
  if (w) {
    XtVaGetValues(w, XtNlabel, &text, nullptr);
  }
  return text ? text : "";
}

inline bool is_sensitive(Widget w)
{
  return XtIsSensitive(w) == True;
}
