// What the city dialog needs of windows and orders that are still to come:
// the unit orders. They go when their module arrives.
#pragma once

#include <X11/Intrinsic.h>

struct unit;

// In a namespace of their own, so that they meet nothing of the modules
// that replace them.
namespace citydlg_pending {

// Placeholder until the unit orders are built: nothing is sent.
void request_unit_sentry(const unit *punit);
void request_unit_fortify(const unit *punit);
void request_unit_change_homecity(const unit *punit);
void request_unit_upgrade(const unit *punit);
void request_unit_disband(const unit *punit);

}  // namespace citydlg_pending

using namespace citydlg_pending;
