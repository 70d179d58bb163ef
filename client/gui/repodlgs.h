// The science, trade and military reports, and what the city report
// shares with them: the title text and the delay between the end of a
// turn and the new year.
#pragma once

void trade_report_dialog_refresh();

// While delayed, the reports keep what they show.
bool report_updates_delayed();
// "%s\n%s of the %s\n%s %s: %s" of the advisor, the own government, nation,
// ruler title, name and the year, centred line by line; the caller frees
// it.
char *report_title_text(const char *advisor);
