#include "citydlg_pending.h"

namespace citydlg_pending {

// Placeholder until the unit orders are built: nothing is sent.
void request_unit_sentry(const unit *) {}
void request_unit_fortify(const unit *) {}
void request_unit_change_homecity(const unit *) {}
void request_unit_upgrade(const unit *) {}
void request_unit_disband(const unit *) {}

}  // namespace citydlg_pending
