/*
 * Runs the popup in which the player divides 100 percent between tax, luxury and science. A drag
 * or a click on a bar goes through rates_set_one to rates_set_values, which caps the three rates
 * at the government's maximum, lets the unlocked ones give way and redraws those that changed. The
 * result stays in rates_shown, which is both the base for the next change and what Ok sends. The
 * main form is insensitive from opening to closing. The widgets must exist before values are set,
 * because the locks are read from the toggles.
 */
#include "ratesdlg.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/Scrollbar.h>
#include <X11/Xaw/Toggle.h>

#include <algorithm>
#include <cstdint>

#include "clinet.h"
#include "game.h"
#include "government.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "packets.h"
#include "packets_request.h"
#include "player.h"
#include "support.h"

namespace {

enum rate_kind { RATE_TAX = 0, RATE_LUX = 1, RATE_SCI = 2, RATE_COUNT = 3 };

constexpr int RATE_STEPS = 11;  // 0, 10, ... 100

struct rate_widgets {
  const char *label_format;
  Widget label;
  Widget scroll;
  Widget toggle;
};

Widget rates_shell = nullptr;
Widget rates_gov_label = nullptr;
rate_widgets rates[RATE_COUNT] = {
    {"Tax: %d%%", nullptr, nullptr, nullptr},
    {"Luxury: %d%%", nullptr, nullptr, nullptr},
    {"Science: %d%%", nullptr, nullptr, nullptr},
};
// -1: nothing shown yet.
int rates_shown[RATE_COUNT] = {-1, -1, -1};

// When the rate changed, the two others in the order they give way.
constexpr int rebalance_order[RATE_COUNT][2] = {
    {RATE_LUX, RATE_SCI},
    {RATE_TAX, RATE_SCI},
    {RATE_LUX, RATE_TAX},
};

// Without a player there is no government to ask, so the cap is then the full 100.
int own_rate_limit()
{
  return game.own_player ? government_rate_limit(game.own_player->government) : 100;
}

bool rate_locked(int kind)
{
  Boolean state = False;
  XtVaGetValues(rates[kind].toggle, XtNstate, &state, nullptr);
  return state == True;
}

int rates_sum(const int values[RATE_COUNT])
{
  return values[RATE_TAX] + values[RATE_LUX] + values[RATE_SCI];
}

// The changed rate stays; the unlocked others give way in their order,
// each within 0 and the maximum.
void rates_rebalance(int values[RATE_COUNT], int limit)
{
  // The first rate that differs from what is shown counts as the changed one. In a fresh dialog
  // the shown values are all -1, so that is tax, and luxury and science give way.
  int changed = -1;
  for (int k = 0; k < RATE_COUNT && changed < 0; k++) {
    if (values[k] != rates_shown[k]) {
      changed = k;
    }
  }
  if (changed < 0) {
    return;
  }
  for (int other : rebalance_order[changed]) {
    if (!rate_locked(other)) {
      // The rest is what the two other rates leave of 100. The sum is taken anew in each round, so
      // the second rate sees what the first gave. With 30/0/70 shown, a maximum of 80 and tax
      // moved to 50, luxury gets -20, raised to 0, and science gets 50.
      int rest = 100 - (rates_sum(values) - values[other]);
      values[other] = std::min(limit, std::max(0, rest));
    }
  }
}

void rate_show(int kind, int value, bool dragged)
{
  char text[64];
  safe_snprintf(text, sizeof(text), rates[kind].label_format, value);
  label_text_set(rates[kind].label, text);
  // The thumb takes one of eleven equal parts, so 50 puts its top at 5/11. A dragged thumb already
  // stands where the pointer left it and is not moved under the hand.
  if (!dragged) {
    XawScrollbarSetThumb(rates[kind].scroll,
                         static_cast<float>(value / 10) / static_cast<float>(RATE_STEPS),
                         1.0f / static_cast<float>(RATE_STEPS));
  }
  rates_shown[kind] = value;
}

void rates_set_values(int tax, bool tax_dragged, int lux, bool lux_dragged, int sci,
                      bool sci_dragged)
{
  int limit = own_rate_limit();
  int values[RATE_COUNT] = {std::min(tax, limit), std::min(lux, limit), std::min(sci, limit)};
  bool dragged[RATE_COUNT] = {tax_dragged, lux_dragged, sci_dragged};
  if (rates_sum(values) != 100) {
    rates_rebalance(values, limit);
  }
  // The sum can still miss 100 when locks or the maximum leave too little room, for example when
  // both other rates are locked.
  if (rates_sum(values) != 100) {
    // Refused: the values shown before come back whole.
    for (int k = 0; k < RATE_COUNT; k++) {
      values[k] = rates_shown[k];
      // The marker makes each old value count as changed, so the loop below redraws it, and
      // clearing the drag flag lets the thumb jump back. In a fresh dialog the old values are -1
      // as well, so nothing is drawn and the markers remain for rates_dialog_build to find.
      rates_shown[k] = -1;
      dragged[k] = false;
    }
  }
  for (int k = 0; k < RATE_COUNT; k++) {
    if (values[k] != rates_shown[k]) {
      rate_show(k, values[k], dragged[k]);
    }
  }
}

int rate_of_scroll(Widget w)
{
  for (int k = 0; k < RATE_COUNT; k++) {
    if (rates[k].scroll == w) {
      return k;
    }
  }
  return RATE_TAX;
}

// The bar's rate takes the new value; the others are asked to stay.
void rates_set_one(int kind, int value, bool dragged)
{
  int values[RATE_COUNT] = {rates_shown[RATE_TAX], rates_shown[RATE_LUX], rates_shown[RATE_SCI]};
  values[kind] = value;
  rates_set_values(values[RATE_TAX], dragged && kind == RATE_TAX, values[RATE_LUX],
                   dragged && kind == RATE_LUX, values[RATE_SCI], dragged && kind == RATE_SCI);
}

void rates_scroll_jump_callback(Widget w, XtPointer, XtPointer call_data)
{
  float fraction = *static_cast<float *>(call_data);
  // The toolkit hands over the thumb's top as a fraction of the bar. 0.5 gives 5.5, cut to 5,
  // hence 50; 1.0 would give 110 and is capped at 100.
  int value = std::min(100, static_cast<int>(fraction * RATE_STEPS) * 10);
  rates_set_one(rate_of_scroll(w), std::max(0, value), true);
}

void rates_scroll_scroll_callback(Widget w, XtPointer, XtPointer call_data)
{
  // Here the distance itself travels in the pointer argument. Just its sign counts: a click moves
  // the rate by one step of ten, however far along the bar it was.
  int position = static_cast<int>(reinterpret_cast<intptr_t>(call_data));
  int kind = rate_of_scroll(w);
  int value = position < 0 ? std::max(0, rates_shown[kind] - 10)
                           : std::min(100, rates_shown[kind] + 10);
  rates_set_one(kind, value, false);
}

void rates_dialog_close()
{
  XtSetSensitive(main_form, True);
  XtDestroyWidget(rates_shell);
  // Cleared at once, since a destroy requested inside a callback finishes later and
  // rates_dialog_open tests this pointer.
  rates_shell = nullptr;
}

// Keeps the -1 markers from being sent. The government's maximum is not tested here, so the
// player's own rates pass even above it, as long as they add up to 100.
bool rates_sendable(const int values[RATE_COUNT])
{
  for (int k = 0; k < RATE_COUNT; k++) {
    if (values[k] < 0 || values[k] > 100) {
      return false;
    }
  }
  return rates_sum(values) == 100;
}

void rates_ok_callback(Widget, XtPointer, XtPointer)
{
  // Closing first loses nothing: rates_shown is static and outlives the widgets.
  rates_dialog_close();
  if (!rates_sendable(rates_shown)) {
    return;
  }
  player_request_packet request = {};
  request.tax = rates_shown[RATE_TAX];
  request.luxury = rates_shown[RATE_LUX];
  request.science = rates_shown[RATE_SCI];
  write_packet_player_request(server_connection_if_open(), &request, PKT_PLAYER_RATES);
}

void rates_cancel_callback(Widget, XtPointer, XtPointer)
{
  rates_dialog_close();
}

void rates_dialog_build()
{
  rates_shell = unwrap_shell_title(
      XtCreatePopupShell("ratespopup", transientShellWidgetClass, toplevel, nullptr, 0));
  shell_forget_on_destroy(rates_shell, &rates_shell);
  Widget form = XtVaCreateManagedWidget("ratesform", formWidgetClass, rates_shell, nullptr);
  labelled_widget_create("rateslabel", labelWidgetClass, form);
  rates_gov_label = labelled_widget_create("ratesgovlabel", labelWidgetClass, form);
  const char *names[RATE_COUNT][3] = {
      {"ratestaxlabel", "ratestaxscroll", "ratestaxtoggle"},
      {"ratesluxlabel", "ratesluxscroll", "ratesluxtoggle"},
      {"ratesscilabel", "ratessciscroll", "ratesscitoggle"},
  };
  for (int k = 0; k < RATE_COUNT; k++) {
    rates[k].label = labelled_widget_create(names[k][0], labelWidgetClass, form);
    rates[k].scroll =
        XtVaCreateManagedWidget(names[k][1], scrollbarWidgetClass, form, nullptr);
    rates[k].toggle = labelled_widget_create(names[k][2], toggleWidgetClass, form);
    XtAddCallback(rates[k].scroll, XtNjumpProc, rates_scroll_jump_callback, nullptr);
    XtAddCallback(rates[k].scroll, XtNscrollProc, rates_scroll_scroll_callback, nullptr);
  }
  Widget ok = labelled_widget_create("ratesokcommand", commandWidgetClass, form);
  Widget cancel = labelled_widget_create("ratescancelcommand", commandWidgetClass, form);
  XtAddCallback(ok, XtNcallback, rates_ok_callback, nullptr);
  XtAddCallback(cancel, XtNcallback, rates_cancel_callback, nullptr);
  XtRealizeWidget(rates_shell);

  // Markers left in place make the first display draw all three rates. Own rates above the maximum
  // are adjusted here: 80/0/20 under a maximum of 60 is cut to 60/0/20 and becomes 60/20/20.
  std::fill(rates_shown, rates_shown + RATE_COUNT, -1);
  const player_economic &own = game.own_player->economic;
  rates_set_values(own.tax, false, own.luxury, false, own.science, false);
  // Rates that no change within the maximum brings to 100 (a maximum
  // below 34): the player's own rates are shown and Ok sends them as
  // they are, rather than the markers of a fresh dialog.
  if (rates_shown[RATE_TAX] < 0) {
    int current[RATE_COUNT] = {own.tax, own.luxury, own.science};
    for (int k = 0; k < RATE_COUNT; k++) {
      rate_show(k, current[k], false);
    }
  }
}

}  // namespace

void rates_dialog_open()
{
  // A second dialog would overwrite the widget pointers of the first, and the builder reads the
  // player's rates without a test of its own.
  if (rates_shell || !game.own_player) {
    return;
  }
  XtSetSensitive(main_form, False);
  rates_dialog_build();
  place_popup_relative(toplevel, rates_shell, 10, 10);
  int gov = game.own_player->government;
  char text[128];
  safe_snprintf(text, sizeof(text), "%s max rate: %d%%", government_name_of(gov),
                government_rate_limit(gov));
  label_text_set(rates_gov_label, text);
  XtPopup(rates_shell, XtGrabNone);
}

rates_shown_values rates_dialog_shown()
{
  return {rates_shown[RATE_TAX], rates_shown[RATE_LUX], rates_shown[RATE_SCI]};
}
