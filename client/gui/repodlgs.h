// The science, trade and military reports.
#pragma once

void trade_report_dialog_refresh();
