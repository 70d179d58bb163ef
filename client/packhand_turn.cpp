// The handlers of the turn's rhythm (new year, end of turn, game state,
// the nation offers), of the server's notices (chat and event messages,
// report pages, combat, nuclear explosions) and of its answers to what
// the player started (prices, sabotage targets, diplomat arrivals, city
// names and options, the spaceship), with the automatic placement of the
// own spaceship's parts.
#include <cstring>

#include "city.h"
#include "climisc.h"
#include "clinet.h"
#include "control.h"
#include "events.h"
#include "game.h"
#include "government.h"
#include "gui_iface.h"
#include "log.h"
#include "map.h"
#include "nation.h"
#include "options.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "packets_request.h"
#include "packets_world.h"
#include "packhand.h"
#include "player.h"
#include "qelclient.h"
#include "spaceship.h"
#include "unit.h"

namespace {

// value2 of a nation offer that tells the chooser its choice stands.
constexpr int NATION_CHOICE_ACCEPTED = 0xffff;
// The diplomat action by which the server offers the action dialog.
constexpr int DIPLOMAT_ACTION_OFFER = 0;
// Event -2 marks report pages that only a watching player asked for.
constexpr int EVENT_REPORT_UNASKED = -2;
constexpr int MODULES_PER_KIND = NUM_SS_MODULES / 3;
constexpr int COMPONENTS_PER_KIND = NUM_SS_COMPONENTS / 2;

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

bool own_player_is_ai()
{
  return game.own_player && game.own_player->ai.control;
}

unit *own_unit_lookup(int id)
{
  return game.own_player ? player_unit_by_id(game.own_player, id) : nullptr;
}

// Where an event's message goes: its routing bits for the events the
// client knows, the output window for chat (negative events) and for
// events it does not know.
int message_routing(int event)
{
  if (event >= 0 && event < E_LAST) {
    return message_where[event];
  }
  if (event >= E_LAST) {
    log_message(LOG_NORMAL, "Unknown event type %d!", event);
  }
  return MW_OUTPUT;
}

// The text up to the first newline into part (cut to its size), and the
// text after it; null when there is no newline.
const char *line_split(const char *text, char *part, size_t size)
{
  const char *newline = strchr(text, '\n');
  size_t length = newline ? static_cast<size_t>(newline - text) : strlen(text);
  size_t kept = length < size - 1 ? length : size - 1;
  memcpy(part, text, kept);
  part[kept] = '\0';
  return newline ? newline + 1 : nullptr;
}

bool structure_text_valid(const char *structure)
{
  if (strlen(structure) != NUM_SS_STRUCTURALS) {
    return false;
  }
  return strspn(structure, "01") == NUM_SS_STRUCTURALS;
}

void spaceship_copy(spaceship *ship, const spaceship_info_packet *packet)
{
  ship->state = packet->sship_state;
  ship->structurals = packet->structurals;
  ship->components = packet->components;
  ship->modules = packet->modules;
  ship->fuel = packet->fuel;
  ship->propulsion = packet->propulsion;
  ship->habitation = packet->habitation;
  ship->life_support = packet->life_support;
  ship->solar_panels = packet->solar_panels;
  ship->launch_year = packet->launch_year;
  ship->population = packet->population;
  ship->mass = packet->mass;
  ship->support_rate = packet->support_rate;
  ship->energy_rate = packet->energy_rate;
  ship->success_rate = packet->success_rate;
  ship->travel_time = packet->travel_time;
  for (int i = 0; i < NUM_SS_STRUCTURALS; i++) {
    ship->structure[i] = packet->structure[i] == '1';
  }
}

void spaceship_action_send(int action, int number)
{
  spaceship_action_packet request = {action, number};
  write_packet_spaceship_action(server_connection_if_open(), &request);
}

bool government_is_nice(const player *pplayer)
{
  int gov = pplayer->government;
  return gov >= 0 && gov < game.government_count
         && government_hint_set(&governments[gov], G_IS_NICE);
}

bool module_place(const player *pplayer, const spaceship *ship)
{
  if (ship->modules <= ship->habitation + ship->life_support + ship->solar_panels) {
    return false;
  }
  int action = spaceship_module_action_next(ship, government_is_nice(pplayer));
  int number = spaceship_modules_of_action(ship, action) + 1;
  if (number > MODULES_PER_KIND) {
    return false;
  }
  spaceship_action_send(action, number);
  return true;
}

bool component_place(const spaceship *ship)
{
  if (ship->components <= ship->fuel + ship->propulsion) {
    return false;
  }
  int action = spaceship_component_action_next(ship);
  int number = (action == SSHIP_ACT_PLACE_FUEL ? ship->fuel : ship->propulsion) + 1;
  if (number > COMPONENTS_PER_KIND) {
    return false;
  }
  spaceship_action_send(action, number);
  return true;
}

bool structural_place(const spaceship *ship)
{
  if (ship->structurals <= spaceship_structurals_count(ship)) {
    return false;
  }
  int place = spaceship_structural_next(ship);
  if (place < 0) {
    return false;
  }
  spaceship_action_send(SSHIP_ACT_PLACE_STRUCTURAL, place);
  return true;
}

}  // namespace

void handle_year_advance(const new_year_packet *packet)
{
  turn_done_button_blink(1);
  new_turn_buttons_update();

  game.year = packet->year;
  info_label_refresh();

  player *own = game.own_player;
  if (own) {
    player_clear_unit_focus_flags(own);
  }
  unit_focus_update();
  center_on_focus_if_hidden();
  unit_info_label_refresh(unit_focus_get());

  seconds_to_turndone = game.timeout;
  if (own) {
    net_income = own->economic.gold - last_turn_gold_amount;
    last_turn_gold_amount = own->economic.gold;
  }

  report_update_delay_off();
  report_dialogs_refresh();
  meswin_update_delay_off();
  meswin_dialog_refresh();
  map_view_refresh();

  if (sound_bell_at_new_turn && (!own_player_is_ai() || ai_manual_turn_done)) {
    ring_bell();
  }
}

void handle_end_of_turn_notice(const void *)
{
  meswin_clear();
  report_update_delay_on();
  meswin_update_delay_on();
}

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

void packhand_chat_msg(const generic_message_packet *packet)
{
  int where = message_routing(packet->event);
  if (where & MW_OUTPUT) {
    output_window_append(packet->message);
  }
  if (where & MW_MESSAGES) {
    meswin_add(packet);
  }
  if ((where & MW_POPUP) && client_popups_allowed()) {
    // The dialog knows (0, 0) as no tile.
    bool known = message_tile_known(packet->x, packet->y);
    notify_goto_dialog_open("Popup Request", packet->message, known ? packet->x : 0,
                            known ? packet->y : 0);
  }
}

void handle_report_page(const generic_message_packet *packet)
{
  if (!client_popups_allowed() && packet->event == EVENT_REPORT_UNASKED) {
    return;
  }
  char caption[MAX_LEN_MSG];
  char headline[MAX_LEN_MSG];
  const char *rest = line_split(packet->message, caption, sizeof(caption));
  const char *body = rest ? line_split(rest, headline, sizeof(headline)) : nullptr;
  if (!rest) {
    headline[0] = '\0';
  }
  notify_dialog_open(caption, headline, body ? body : "");
}

void handle_unit_combat(const unit_combat_packet *packet)
{
  unit *attacker = unit_lookup_id(packet->attacker_unit_id);
  unit *defender = unit_lookup_id(packet->defender_unit_id);
  if (!attacker || !defender) {
    return;
  }
  bool in_view = mapcanvas_tile_visible(attacker->x, attacker->y)
                 && mapcanvas_tile_visible(defender->x, defender->y);
  if (!in_view) {
    if (!auto_center_on_combat) {
      return;
    }
    const unit *own = attacker->owner == game.own_player_index ? attacker : defender;
    mapcanvas_center_on(own->x, own->y);
  }
  combat_animation(attacker, packet->attacker_hp, defender, packet->defender_hp);
}

void handle_nuclear_explosion(const nuke_tile_packet *packet)
{
  if (!packet_position_checked(packet->x, packet->y)) {
    return;
  }
  nuke_animation(packet->x, packet->y);
}

void handle_incite_bribe_cost(const generic_values_packet *packet)
{
  if (city *pcity = city_lookup_id(packet->id)) {
    pcity->incite_cost = packet->value1;
    if (client_popups_allowed()) {
      incite_dialog_open(pcity);
    }
  } else if (unit *punit = unit_lookup_id(packet->id)) {
    punit->bribe_cost = packet->value1;
    if (client_popups_allowed()) {
      bribe_dialog_open(punit);
    }
  }
}

void handle_sabotage_list(const sabotage_list_packet *packet)
{
  city *pcity = city_lookup_id(packet->city_id);
  if (!own_unit_lookup(packet->diplomat_id) || !pcity) {
    return;
  }
  // A shorter list leaves the rest absent.
  size_t length = strnlen(packet->improvements, B_LAST);
  for (size_t i = 0; i < B_LAST; i++) {
    pcity->improvements[i] = i < length && packet->improvements[i] == '1';
  }
  sabotage_dialog_open(pcity);
}

void handle_diplomat_action(const diplomat_action_packet *packet)
{
  unit *diplomat = own_unit_lookup(packet->diplomat_id);
  if (!diplomat) {
    log_message(LOG_NORMAL, "Received bad diplomat id %d in handle_diplomat_action()",
                packet->diplomat_id);
    return;
  }
  if (packet->action_type != DIPLOMAT_ACTION_OFFER) {
    log_message(LOG_NORMAL, "Received bad action %d in handle_diplomat_action()",
                packet->action_type);
    return;
  }
  diplomat_arrivals_process(diplomat, packet->target_id);
}

void handle_city_name_suggest_reply(const city_name_suggestion_packet *packet)
{
  if (unit *settler = own_unit_lookup(packet->id)) {
    newcity_dialog_open(settler, packet->name);
  }
}

void packhand_city_options(const generic_values_packet *packet)
{
  city *pcity = city_lookup_id(packet->id);
  if (pcity && pcity->owner == game.own_player_index) {
    pcity->city_options = packet->value1;
  }
}

void handle_spaceship_info(const spaceship_info_packet *packet)
{
  if (!packet_player_checked(packet->player_num)) {
    return;
  }
  if (!structure_text_valid(packet->structure)) {
    log_message(LOG_NORMAL, "Packet from the server dropped: a spaceship structure of %d "
                "places, not %d.", static_cast<int>(strlen(packet->structure)),
                NUM_SS_STRUCTURALS);
    return;
  }
  player *pplayer = &game.players[packet->player_num];
  spaceship_copy(&pplayer->spaceship, packet);
  if (pplayer == game.own_player) {
    menus_refresh();
    if (client_spaceship_place_part(pplayer, &pplayer->spaceship)) {
      // The server's next spaceship packet comes back with the part.
      return;
    }
  }
  spaceship_dialog_refresh(pplayer);
}

int client_spaceship_place_part(const player *pplayer, const spaceship *ship)
{
  return module_place(pplayer, ship) || component_place(ship) || structural_place(ship);
}
