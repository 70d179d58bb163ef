#include "packhand.h"

#include "climisc.h"
#include "clinet.h"
#include "control.h"
#include "game.h"
#include "gui_iface.h"
#include "log.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "player.h"

int last_investigate_serial = 0;
city *city_workers_overlay_city = nullptr;
int seconds_to_turndone = 0;
int net_income = 0;
int last_turn_gold_amount = 0;

namespace {

using client_packet_handler_fn = void (*)(void *packet);

template <typename Record, void (*handler)(const Record *)>
void dispatch_to(void *packet)
{
  handler(static_cast<const Record *>(packet));
}

bool player_number_in_use(int player_no)
{
  return player_no >= 0 && player_no < game.nplayers && player_no < MAX_NUM_PLAYERS;
}

void packet_drop_log(const char *what, int value)
{
  log_message(LOG_NORMAL, "Packet from the server dropped: %s %d names nothing.",
              what, value);
}

// The treaty dialogs index the players by the meeting's numbers.
template <void (*handler)(const diplomacy_info_packet *), bool with_giver>
void dispatch_diplomacy(void *packet)
{
  const auto *meeting = static_cast<const diplomacy_info_packet *>(packet);
  for (int player_no : {meeting->plrno0, meeting->plrno1}) {
    if (!player_number_in_use(player_no)) {
      packet_drop_log("player", player_no);
      return;
    }
  }
  if (with_giver && !player_number_in_use(meeting->plrno_from)) {
    packet_drop_log("player", meeting->plrno_from);
    return;
  }
  handler(meeting);
}

// Placeholder until the unit, city and map packets and the player and game
// packets are built: their records carry nothing yet.
void world_state_pending(void *)
{
}

// Types 0 to 80; none where the server has nothing to send.
constexpr client_packet_handler_fn client_packet_handlers[PKT_LAST] = {
  nullptr,                                                       // 0 join request
  dispatch_to<join_reply_packet, handle_join_reply>,             // 1
  dispatch_to<generic_message_packet, handle_server_shutdown>,   // 2
  world_state_pending,                                           // 3 unit info
  dispatch_to<void, packhand_move_unit>,                         // 4
  nullptr,                                                       // 5 turn done
  dispatch_to<void, handle_year_advance>,                        // 6
  world_state_pending,                                           // 7 tile info
  dispatch_to<generic_values_packet, handle_select_nation>,      // 8
  nullptr,                                                       // 9 alloc nation
  nullptr,                                                       // 10 unused
  world_state_pending,                                           // 11 player info
  world_state_pending,                                           // 12 game info
  world_state_pending,                                           // 13 map info
  dispatch_to<generic_message_packet, packhand_chat_msg>,        // 14
  world_state_pending,                                           // 15 city info
  nullptr, nullptr, nullptr, nullptr,                            // 16..19 city requests
  nullptr, nullptr, nullptr, nullptr,                            // 20..23 city requests
  nullptr, nullptr, nullptr, nullptr, nullptr,                   // 24..28 player requests
  nullptr, nullptr,                                              // 29, 30 unit requests
  dispatch_to<generic_integer_packet, handle_remove_unit>,       // 31
  dispatch_to<generic_integer_packet, handle_remove_city>,       // 32
  nullptr,                                                       // 33 home city
  dispatch_to<void, handle_unit_combat>,                         // 34
  nullptr, nullptr, nullptr,                                     // 35..37 unit requests
  dispatch_to<generic_integer_packet, handle_game_state>,        // 38
  dispatch_to<void, handle_nuclear_explosion>,                   // 39
  dispatch_to<diplomat_action_packet, handle_diplomat_action>,   // 40
  dispatch_to<generic_message_packet, handle_report_page>,       // 41
  nullptr,                                                       // 42 report request
  dispatch_diplomacy<diplodlg_handle_init_meeting, false>,       // 43
  dispatch_diplomacy<diplodlg_handle_create_clause, true>,       // 44
  dispatch_diplomacy<diplodlg_handle_remove_clause, true>,       // 45
  dispatch_diplomacy<diplodlg_handle_cancel_meeting, false>,     // 46
  dispatch_diplomacy<diplodlg_handle_accept_treaty, false>,      // 47
  nullptr,                                                       // 48 unused
  nullptr,                                                       // 49 unit auto
  dispatch_to<void, handle_end_of_turn_notice>,                  // 50
  dispatch_to<generic_integer_packet, handle_remove_player>,     // 51
  nullptr, nullptr, nullptr, nullptr, nullptr,                   // 52..56 requests
  dispatch_to<generic_values_packet, handle_incite_bribe_cost>,  // 57
  nullptr, nullptr,                                              // 58, 59 requests
  dispatch_to<void, handle_ruleset_tech>,                        // 60
  dispatch_to<void, handle_ruleset_unit>,                        // 61
  dispatch_to<void, handle_ruleset_building>,                    // 62
  dispatch_to<generic_values_packet, packhand_city_options>,     // 63
  dispatch_to<void, handle_spaceship_info>,                      // 64
  nullptr, nullptr,                                              // 65, 66 requests
  dispatch_to<void, handle_ruleset_terrain>,                     // 67
  dispatch_to<void, handle_ruleset_terrain_control>,             // 68
  dispatch_to<void, handle_ruleset_government>,                  // 69
  dispatch_to<void, handle_ruleset_ruler_title>,                 // 70
  dispatch_to<void, handle_ruleset_control>,                     // 71
  nullptr,                                                       // 72 name request
  dispatch_to<void, handle_city_name_suggest_reply>,             // 73
  dispatch_to<void, handle_ruleset_nation>,                      // 74
  nullptr,                                                       // 75 paradrop
  dispatch_to<void, handle_ruleset_city>,                        // 76
  nullptr,                                                       // 77 connect
  dispatch_to<void, handle_sabotage_list>,                       // 78
  dispatch_to<generic_integer_packet, handle_focus_advance_request>, // 79
  dispatch_to<void, handle_ruleset_game>,                        // 80
};

}  // namespace

void client_handle_packet(void *packet, int type)
{
  client_packet_handler_fn handler =
      type >= 0 && type < PKT_LAST ? client_packet_handlers[type] : nullptr;
  if (!handler) {
    log_message(LOG_FATAL, "Received unknown packet from server!");
    if (type >= 0 && type < PKT_LAST) {
      packet_record_free(type, packet);
    }
    fatal_exit();
  }
  server_loss_defer_begin();
  handler(packet);
  packet_record_free(type, packet);
  server_loss_defer_end();
}

void handle_server_shutdown(const generic_message_packet *)
{
  log_message(LOG_VERBOSE, "server shutdown");
}

void packhand_move_unit(const void *)
{
}

void handle_remove_unit(const generic_integer_packet *packet)
{
  client_remove_unit(packet->value);
}

void handle_remove_city(const generic_integer_packet *packet)
{
  city *pcity = city_lookup_id(packet->value);
  if (pcity) {
    client_remove_city(pcity);
  }
}

void handle_remove_player(const generic_integer_packet *packet)
{
  client_remove_player(packet->value);
}
