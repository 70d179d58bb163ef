// The handlers that carry the client into a game: the server's offer of
// the nations (and its answer to a choice) and the change of the game
// state. The other handlers of the turn, the notices and the interactions
// are in packhand_pending.cpp until they are built.
#include "control.h"
#include "game.h"
#include "gui_iface.h"
#include "log.h"
#include "nation.h"
#include "packets_generic.h"
#include "packhand.h"
#include "player.h"
#include "qelclient.h"
#include "unit.h"

namespace {

// value2 of a nation offer that tells the chooser its choice stands.
constexpr int NATION_CHOICE_ACCEPTED = 0xffff;

void game_running_enter()
{
  overview_refresh();
  overview_refresh_viewrect();
  new_turn_buttons_update();
  if (game.own_player) {
    player_clear_unit_focus_flags(game.own_player);
  }
  info_label_refresh();
  unit_focus_update();
  unit *focus = unit_focus_get();
  unit_info_label_refresh(focus);
  if (focus) {
    mapcanvas_center_on(focus->x, focus->y);
  } else {
    // Without a unit to centre on the map is shown where the view stands;
    // the canvas would keep the intro picture until the next turn.
    map_view_refresh();
  }
  intro_pictures_release();
}

}  // namespace

void handle_game_state(const generic_integer_packet *packet)
{
  int state = packet->value;
  if (state < CLIENT_PRE_GAME_STATE || state > CLIENT_GAME_RUNNING_STATE) {
    log_message(LOG_NORMAL, "Received bad game state %d in handle_game_state()", state);
    return;
  }
  // A game that starts while the player still chooses goes on without
  // the choice.
  bool without_nation = !game.own_player || game.own_player->race == NATION_NONE;
  if (client_state_get() == CLIENT_SELECT_RACE_STATE && state == CLIENT_GAME_RUNNING_STATE
      && without_nation) {
    races_dialog_close();
  }
  client_state_set(state);
  if (client_state_get() == CLIENT_GAME_RUNNING_STATE) {
    game_running_enter();
  }
}

void handle_select_nation(const generic_values_packet *packet)
{
  switch (client_state_get()) {
  case CLIENT_SELECT_RACE_STATE:
    // Acceptance, even where the bits could read as the taken nations 32
    // to 47: the protocol has no other mark for it.
    if (packet->value2 == NATION_CHOICE_ACCEPTED) {
      client_state_set(CLIENT_WAITING_STATE);
      races_dialog_close();
    } else {
      races_toggles_set_sensitive(packet->value1, packet->value2);
    }
    break;
  case CLIENT_PRE_GAME_STATE:
    client_state_set(CLIENT_SELECT_RACE_STATE);
    races_dialog_open();
    races_toggles_set_sensitive(packet->value1, packet->value2);
    break;
  default:
    log_message(LOG_VERBOSE, "got a select nation packet in an incompatible state");
    break;
  }
}
