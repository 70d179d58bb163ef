// What a diplomat or spy beside a foreign city or unit should do: the
// action dialogs, the steal and sabotage lists, and the confirmations of
// the incite and bribe prices. One action is under way at a time; the
// dialogs keep the ids of the diplomat and its target and send nothing
// once either has gone.
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/List.h>

#include <string>
#include <vector>

#include "city.h"
#include "clinet.h"
#include "control.h"
#include "game.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "notifydlg.h"
#include "packets.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "player.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"

namespace {

constexpr int LIST_PERCENT = 10;
// Sabotage targets besides the improvements: the production, and the
// spy's own choice.
constexpr int TARGET_PRODUCTION = -1;
constexpr int TARGET_DISCRETION = B_LAST;
constexpr int SABOTAGE_IMPROVEMENT_ROWS = 66;
constexpr int NO_ADVANCE = -1;
constexpr int NONE_PICKED = -2;

int diplomat_id = 0;
int target_id = 0;
// The city action dialog while it is up: the arrival queue opens no
// second one meanwhile.
Widget city_action_shell = nullptr;

// What a button of an action dialog does once its dialog is down.
enum class press {
  send,         // the action with its value; the next diplomat
  ask_price,    // the price inquiry; its answer continues
  ask_targets,  // the improvements of the city; the list continues
  steal_list,   // the list of advances; it continues
  cancel,       // the next diplomat
};

struct action_button {
  int tested;  // the action that makes the button sensitive; -1 for Cancel
  int sent;
  int value;
  press effect;
  bool next;  // the next waiting diplomat afterwards
  bool unit_target;
};

// The diplomat's sabotage leaves the target to chance: -1 travels as 65535.
const action_button diplomat_buttons[] = {
    {ACTION_EMBASSY, ACTION_EMBASSY, 0, press::send, true, false},
    {ACTION_INVESTIGATE, ACTION_INVESTIGATE, 0, press::send, true, false},
    {ACTION_SABOTAGE, ACTION_SABOTAGE, -1, press::send, true, false},
    {ACTION_STEAL_TECH, ACTION_STEAL_TECH, 0, press::send, true, false},
    {ACTION_INCITE, ACTION_INCITE, 0, press::ask_price, false, false},
    {-1, 0, 0, press::cancel, true, false},
};

const action_button spy_buttons[] = {
    {ACTION_EMBASSY, ACTION_EMBASSY, 0, press::send, true, false},
    {ACTION_INVESTIGATE, ACTION_INVESTIGATE, 0, press::send, true, false},
    {ACTION_POISON, ACTION_POISON, 0, press::send, true, false},
    {ACTION_SABOTAGE, ACTION_SABOTAGE_LIST, 0, press::ask_targets, false, false},
    {ACTION_STEAL_TECH, 0, 0, press::steal_list, false, false},
    {ACTION_INCITE, ACTION_INCITE, 0, press::ask_price, false, false},
    {-1, 0, 0, press::cancel, true, false},
};

const action_button unit_buttons[] = {
    {ACTION_BRIBE_UNIT, ACTION_BRIBE_UNIT, 0, press::ask_price, false, true},
    {ACTION_SABOTAGE_UNIT, ACTION_SABOTAGE_UNIT, 0, press::send, false, true},
    {-1, 0, 0, press::cancel, true, true},
};

void next_diplomat()
{
  diplomat_arrivals_process(nullptr, 0);
}

bool diplomat_and_city_exist()
{
  return unit_lookup_id(diplomat_id) && city_lookup_id(target_id);
}

void action_send(int action, int value)
{
  diplomat_action_packet request = {action, diplomat_id, target_id, value};
  write_packet_diplomat_action(server_connection_if_open(), &request);
}

// The steal and sabotage lists: a shell with a labelled list, Close and
// the button that acts, which waits for a pick.
struct target_list {
  Widget shell = nullptr;
  Widget list = nullptr;
  Widget act = nullptr;
  std::vector<std::string> texts;
  std::vector<const char *> rows;
  std::vector<int> targets;
  int choice = NONE_PICKED;
  int unpickable = NONE_PICKED;  // the target of a row that stands for nothing
  // What the button sends: the action with the target plus the offset.
  int action = 0;
  int value_offset = 0;
  const char *no_pick_text = "";
};

target_list target_list_made(int action, int value_offset, const char *no_pick_text)
{
  target_list made;
  made.action = action;
  made.value_offset = value_offset;
  made.no_pick_text = no_pick_text;
  return made;
}

// Sabotage sends 0 for the production and an improvement's index + 1.
target_list steal = target_list_made(ACTION_STEAL_TECH, 0, "Bug in spy steal tech code");
target_list sabotage = target_list_made(ACTION_SABOTAGE, 1, "Bug in spy sabotage code");

struct target_list_names {
  const char *shell;
  const char *form;
  const char *label;
  const char *list;
  const char *close;
  const char *act;
};

const target_list_names steal_names = {
    "spystealtechpopup",        "spystealtechform",
    "spystealtechlistlabel",    "spystealtechlist",
    "spystealtechclosecommand", "spystealtechcommand",
};

const target_list_names sabotage_names = {
    "spysabotageimprovementspopup",        "spysabotageimprovementsform",
    "spysabotageimprovementslistlabel",    "spysabotageimprovementslist",
    "spysabotageimprovementsclosecommand", "spysabotageimprovementscommand",
};

void target_list_row(target_list &made, const char *text, int target)
{
  made.texts.emplace_back(text);
  made.targets.push_back(target);
}

void target_list_pick(Widget, XtPointer data, XtPointer call_data)
{
  auto &made = *static_cast<target_list *>(data);
  int row = static_cast<XawListReturnStruct *>(call_data)->list_index;
  bool picked = row >= 0 && row < static_cast<int>(made.targets.size())
                && made.targets[row] != made.unpickable;
  made.choice = picked ? made.targets[row] : NONE_PICKED;
  XtSetSensitive(made.act, picked ? True : False);
}

void target_list_destroy(target_list &made)
{
  if (made.shell) {
    XtDestroyWidget(made.shell);
  }
  made.shell = nullptr;
}

void target_list_close_callback(Widget, XtPointer data, XtPointer)
{
  XtSetSensitive(main_form, True);
  target_list_destroy(*static_cast<target_list *>(data));
  next_diplomat();
}

void target_list_act_callback(Widget, XtPointer data, XtPointer)
{
  auto &made = *static_cast<target_list *>(data);
  int choice = made.choice;
  target_list_destroy(made);
  if (choice == NONE_PICKED) {
    log_message(LOG_NORMAL, "%s", made.no_pick_text);
  } else if (diplomat_and_city_exist()) {
    action_send(made.action, choice + made.value_offset);
  }
  next_diplomat();
}

// Builds and pops up the list over the rows already filled in.
void target_list_open(target_list &made, const target_list_names &names)
{
  made.choice = NONE_PICKED;
  made.rows.clear();
  for (const std::string &text : made.texts) {
    made.rows.push_back(text.c_str());
  }
  made.shell = XtCreatePopupShell(names.shell, transientShellWidgetClass, toplevel, nullptr, 0);
  unwrap_shell_title(made.shell);
  shell_forget_on_destroy(made.shell, &made.shell);
  Widget form = XtVaCreateManagedWidget(names.form, formWidgetClass, made.shell, nullptr);
  Widget label = labelled_widget_create(names.label, labelWidgetClass, form);
  made.list = XtVaCreateManagedWidget(names.list, listWidgetClass, form, nullptr);
  XawListChange(made.list, made.rows.data(), static_cast<int>(made.rows.size()), 0, True);
  Widget close = labelled_widget_create(names.close, commandWidgetClass, form);
  made.act = labelled_widget_create(names.act, commandWidgetClass, form);
  XtSetSensitive(made.act, False);

  Dimension width = widget_width_get(made.list);
  Dimension label_width = widget_width_get(label);
  if (label_width > width) {
    width = label_width;
  }
  XtVaSetValues(made.list, XtNwidth, width, nullptr);
  XtVaSetValues(label, XtNwidth, width, nullptr);

  XtAddCallback(made.list, XtNcallback, target_list_pick, &made);
  XtAddCallback(close, XtNcallback, target_list_close_callback, &made);
  XtAddCallback(made.act, XtNcallback, target_list_act_callback, &made);
  XtRealizeWidget(made.shell);
  place_popup_relative(toplevel, made.shell, LIST_PERCENT, LIST_PERCENT);
  XtPopup(made.shell, XtGrabNone);
}

// The advances the victim knows and the thief does not, then the spy's
// own choice; "NONE" alone when there is nothing to steal.
void spy_steal_dialog_build(const player *thief, const player *victim)
{
  steal.texts.clear();
  steal.targets.clear();
  steal.unpickable = NO_ADVANCE;
  if (victim) {
    for (int tech = 1; tech < game.num_tech_types; tech++) {
      int theirs = tech_state_of(victim, tech);
      int ours = tech_state_of(thief, tech);
      if (theirs == TECH_KNOWN && (ours == TECH_UNKNOWN || ours == TECH_REACHABLE)) {
        target_list_row(steal, advances[tech].name, tech);
      }
    }
  }
  if (steal.targets.empty()) {
    target_list_row(steal, "NONE", NO_ADVANCE);
  } else {
    target_list_row(steal, "At Spy's Discretion", game.num_tech_types);
  }
  target_list_open(steal, steal_names);
}

// The production, the improvements the server listed that may be hit
// (no palace, no wonder), then the spy's own choice.
void spy_sabotage_dialog_build(city *pcity)
{
  sabotage.texts.clear();
  sabotage.targets.clear();
  target_list_row(sabotage, "City Production", TARGET_PRODUCTION);
  int improvements = 0;
  for (int id = 0; id < B_LAST && improvements < SABOTAGE_IMPROVEMENT_ROWS; id++) {
    if (pcity->improvements[id] && id != B_CAPITAL && !impr_is_wonder(id)) {
      target_list_row(sabotage, impr_name_marked(pcity, id), id);
      improvements++;
    }
  }
  if (improvements > 0) {
    target_list_row(sabotage, "At Spy's Discretion", TARGET_DISCRETION);
  } else {
    sabotage.targets[0] = TARGET_DISCRETION;
  }
  target_list_open(sabotage, sabotage_names);
}

bool action_target_exists(const action_button &button)
{
  if (!unit_lookup_id(diplomat_id)) {
    return false;
  }
  return button.unit_target ? unit_lookup_id(target_id) != nullptr
                            : city_lookup_id(target_id) != nullptr;
}

void action_button_callback(Widget w, XtPointer data, XtPointer)
{
  const action_button &button = *static_cast<const action_button *>(data);
  // The shell goes only after this callback: forget it now, so that the
  // next diplomat may have its dialog.
  if (XtParent(XtParent(w)) == city_action_shell) {
    city_action_shell = nullptr;
  }
  message_dialog_destroy(w);
  bool present = action_target_exists(button);
  switch (button.effect) {
  case press::send:
  case press::ask_targets:
    if (present) {
      action_send(button.sent, button.value);
    }
    break;
  case press::ask_price:
    if (present) {
      write_packet_generic_integer(server_connection_if_open(), PKT_INCITE_BRIBE_INQUIRY,
                                   &target_id);
    }
    break;
  case press::steal_list:
    if (!steal.shell) {
      city *pcity = city_lookup_id(target_id);
      spy_steal_dialog_build(game.own_player, pcity ? player_by_number(pcity->owner) : nullptr);
    }
    break;
  case press::cancel:
    break;
  }
  if (button.next) {
    next_diplomat();
  }
}

// An action dialog: each button but Cancel sensitive exactly when its
// action is possible for the diplomat at (x, y).
template <size_t N>
void action_dialog_open(const char *shell_name, const char *text,
                        const action_button (&buttons)[N], unit *diplomat, int x, int y)
{
  message_dialog_button made[N];
  for (size_t i = 0; i < N; i++) {
    // The city dialogs' buttons keep the width of their rows.
    bool keep_width = buttons[i].tested >= 0 && !buttons[i].unit_target;
    made[i] = {action_button_callback, const_cast<action_button *>(&buttons[i]), keep_width};
  }
  Widget shell = message_dialog_open(toplevel, shell_name, text, made, N);
  if (!buttons[0].unit_target) {
    city_action_shell = shell;
    shell_forget_on_destroy(shell, &city_action_shell);
  }
  for (size_t i = 0; i < N; i++) {
    if (buttons[i].tested < 0) {
      continue;
    }
    char name[16];
    safe_snprintf(name, sizeof(name), "*button%d", static_cast<int>(i));
    XtSetSensitive(XtNameToWidget(shell, name),
                   diplomat_action_possible(diplomat, buttons[i].tested, x, y) ? True : False);
  }
}

void price_yes_callback(Widget w, XtPointer data, XtPointer)
{
  int action = static_cast<int>(reinterpret_cast<intptr_t>(data));
  bool unit_target = action == ACTION_BRIBE_UNIT;
  if (unit_lookup_id(diplomat_id)
      && (unit_target ? unit_lookup_id(target_id) != nullptr
                      : city_lookup_id(target_id) != nullptr)) {
    action_send(action, 0);
  }
  message_dialog_destroy(w);
  if (!unit_target) {
    next_diplomat();
  }
}

void price_no_callback(Widget w, XtPointer, XtPointer)
{
  message_dialog_destroy(w);
}

void price_no_next_callback(Widget w, XtPointer, XtPointer)
{
  message_dialog_destroy(w);
  next_diplomat();
}

// The question at the price, or "Darn" when the treasury is short.
void price_dialog_open(int action, int cost, const char *ask_format, const char *short_format,
                       const char *ask_shell, XtCallbackProc no_callback)
{
  int gold = game.own_player ? game.own_player->economic.gold : 0;
  char text[128];
  if (gold >= cost) {
    safe_snprintf(text, sizeof(text), ask_format, cost, gold);
    message_dialog_open(
        toplevel, ask_shell, text,
        {{price_yes_callback, reinterpret_cast<XtPointer>(static_cast<intptr_t>(action)), 0},
         {no_callback, nullptr, 0}});
  } else {
    safe_snprintf(text, sizeof(text), short_format, cost, gold);
    message_dialog_open(toplevel, "diplomatnogolddialog", text, {{no_callback, nullptr, 0}});
  }
}

}  // namespace

int diplomat_dialog_shown()
{
  return city_action_shell != nullptr;
}

void diplomat_dialog_open(unit *diplomat, int map_x, int map_y)
{
  diplomat_id = diplomat->id;
  const unit_type *type = unit_type_at(diplomat->type);
  bool spy = unit_type_has_flag(diplomat->type, F_SPY);
  if (city *pcity = tile_city_at(map_x, map_y)) {
    target_id = pcity->id;
    char text[128];
    safe_snprintf(text, sizeof(text), "Your %s has arrived at %s.\nWhat is your command?",
                  type->name, pcity->name);
    if (spy) {
      action_dialog_open("spydialog", text, spy_buttons, diplomat, map_x, map_y);
    } else {
      action_dialog_open("diplomatdialog", text, diplomat_buttons, diplomat, map_x, map_y);
    }
    return;
  }
  tile *ptile = map_tile_at(map_x, map_y);
  if (unit_list_count(&ptile->units) == 0) {
    return;
  }
  target_id = unit_list_item_at(&ptile->units, 0)->id;
  action_dialog_open("spybribedialog",
                     spy ? "Sir, the spy is waiting for your command"
                         : "Sir, the diplomat is waiting for your command",
                     unit_buttons, diplomat, map_x, map_y);
}

void incite_dialog_open(city *pcity)
{
  target_id = pcity->id;
  price_dialog_open(ACTION_INCITE, pcity->incite_cost,
                    "Incite a revolt for %d gold?\nTreasury contains %d gold.",
                    "Inciting a revolt costs %d gold.\nTreasury contains %d gold.",
                    "diplomatrevoltdialog", price_no_next_callback);
}

void bribe_dialog_open(unit *punit)
{
  price_dialog_open(ACTION_BRIBE_UNIT, punit->bribe_cost,
                    "Bribe unit for %d gold?\nTreasury contains %d gold.",
                    "Bribing the unit costs %d gold.\nTreasury contains %d gold.",
                    "diplomatbribedialog", price_no_callback);
}

void sabotage_dialog_open(city *pcity)
{
  if (!sabotage.shell) {
    spy_sabotage_dialog_build(pcity);
  }
}
