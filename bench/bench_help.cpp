// The help with the default rules and help file: boot_help_texts, which
// runs at every entry into the running game, and the largest page shown in
// the help browser of the real X main window on a private Xvfb (the page's
// widgets made anew, its text composed, the X server done drawing it).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_x.h"
#include "capability.h"
#include "client_feed.h"
#include "clinet.h"
#include "game.h"
#include "gui_main.h"
#include "helpdata.h"
#include "helpdlg.h"
#include "improvement.h"
#include "map.h"
#include "player.h"
#include "ruleset_stream.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"

namespace {

// The X start-up, then the rules of a game that has begun: the roles known
// and the generated topics made.
void game_ready_once()
{
  static bool ready = [] {
    const std::vector<unsigned char> &rules = ruleset_stream();
    bench_x_display_start("1024x768x24");
    bench_x_main_window_open();
    safe_strcpy_array(server_connection.capability, own_capabilities);
    client_receives_bytes(rules.data(), rules.size());
    game.nplayers = 1;
    game.own_player = player_by_number(0);
    research_recompute_states(game.own_player);
    role_cache_rebuild();
    boot_help_texts();
    boot_help_texts();
    return true;
  }();
  (void)ready;
}

size_t page_length(const help_topic *topic)
{
  const char *name = topic->name + strspn(topic->name, " ");
  switch (topic->type) {
  case HT_UNITS:
    help_text_unit(help_text_buffer, sizeof(help_text_buffer), unit_type_by_name(name),
                   topic->text);
    break;
  case HT_IMPROVEMENTS:
    help_text_improvement(help_text_buffer, sizeof(help_text_buffer), impr_by_name(name),
                          topic->text);
    break;
  case HT_WONDERS:
    help_text_wonder(help_text_buffer, sizeof(help_text_buffer), impr_by_name(name),
                     topic->text);
    break;
  case HT_TERRAIN:
    help_text_terrain(help_text_buffer, sizeof(help_text_buffer), terrain_by_name(name),
                      topic->text);
    break;
  default:
    return strlen(topic->text);
  }
  return strlen(help_text_buffer);
}

// The topic whose page text is the longest.
const help_topic *largest_page()
{
  const help_topic *largest = nullptr;
  size_t longest = 0;
  help_topics_iter_start();
  for (help_topic *topic = help_topics_iter_next(); topic; topic = help_topics_iter_next()) {
    size_t length = page_length(topic);
    if (length > longest) {
      longest = length;
      largest = topic;
    }
  }
  return largest;
}

void BM_BootHelpTexts(benchmark::State &state)
{
  game_ready_once();
  for (auto _ : state) {
    boot_help_texts();
  }
  state.counters["topics"] = help_topics_count();
}
BENCHMARK(BM_BootHelpTexts)->Unit(benchmark::kMillisecond);

void BM_HelpLargestPageShown(benchmark::State &state)
{
  game_ready_once();
  const help_topic *largest = largest_page();
  std::string name = largest->name + strspn(largest->name, " ");
  help_topic_type type = largest->type;
  size_t length = page_length(largest);
  help_dialog_open_typed(name.c_str(), type);
  XSync(display, False);
  for (auto _ : state) {
    help_dialog_open_typed(name.c_str(), type);
    XSync(display, False);
  }
  state.counters["page_bytes"] = static_cast<double>(length);
  state.SetLabel(name);
}
BENCHMARK(BM_HelpLargestPageShown)->Unit(benchmark::kMillisecond);

}  // namespace
