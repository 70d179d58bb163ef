// Placeholder until the unit focus and arrivals are built: the focus is
// only remembered, never chosen or moved on, and arrivals are not queued.
#include "control.h"

#include "unit.h"

namespace {

unit *focus_unit = nullptr;

}  // namespace

unit *unit_focus_get()
{
  return focus_unit;
}

void unit_focus_set(unit *punit)
{
  focus_unit = punit;
}

void unit_focus_set_marked(unit *punit)
{
  focus_unit = punit;
}

void unit_focus_set_quiet(unit *punit)
{
  focus_unit = punit;
  if (punit) {
    punit->focus_state = FOCUS_AVAIL;
  }
}

void unit_focus_update()
{
}

void unit_focus_advance()
{
}

void set_unit_icons_for_focus(unit *)
{
}

void caravan_arrivals_process(unit *)
{
}

void handle_focus_advance_request(const generic_integer_packet *)
{
}
