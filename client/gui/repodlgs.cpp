#include "repodlgs.h"

#include "cityrep.h"
#include "game.h"
#include "government.h"
#include "gui_iface.h"
#include "nation.h"
#include "player.h"
#include "shared.h"
#include "support.h"

namespace {

int report_update_delay = 0;

}  // namespace

// Placeholder until the science report is built: nothing opens or refreshes.
void science_dialog_open(int) {}
void science_dialog_refresh() {}
// Placeholder until the trade report is built: there is nothing to refresh.
void trade_report_dialog_refresh() {}

void report_update_delay_on()
{
  report_update_delay = 1;
}

void report_update_delay_off()
{
  report_update_delay = 0;
}

bool report_updates_delayed()
{
  return report_update_delay != 0;
}

// Placeholder until the military report is built: it would come first.
void report_dialogs_refresh()
{
  if (report_update_delay) {
    return;
  }
  trade_report_dialog_refresh();
  city_report_dialog_refresh();
  science_dialog_refresh();
}

char *report_title_text(const char *advisor)
{
  const player *own = game.own_player;
  char text[512];
  safe_snprintf(text, sizeof(text), "%s\n%s of the %s\n%s %s: %s", advisor,
                government_name_of(own->government), get_nation_name_plural(own->race),
                get_ruler_title(own->government, own->is_male, own->race), own->name,
                year_text(game.year));
  return center_text_lines(text);
}
