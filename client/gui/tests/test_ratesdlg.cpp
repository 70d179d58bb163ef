// The rates dialog over a game in the client's model: the balancing of
// the three rates under the government's maximum and the lock, the
// dialog's modality, and what Ok and Cancel send to a scripted server.
#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/Xaw/Scrollbar.h>
#include <X11/Xaw/Toggle.h>

#include <cstdint>
#include <string>

#include "dialog_world.h"
#include "game.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "menu.h"
#include "player.h"
#include "ratesdlg.h"

namespace {

// Fixture whose helpers read the dialog in two ways: the rates it holds, through
// rates_dialog_shown, and the position of a scrollbar's thumb. A lookup gives null when the dialog
// is closed.
class RatesDialog : public DialogWorldTest {
protected:
  static Widget widget(const char *name)
  {
    std::string path = std::string("*ratespopup*") + name;
    return XtNameToWidget(toplevel, path.c_str());
  }
  static bool shown(int tax, int lux, int sci)
  {
    rates_shown_values v = rates_dialog_shown();
    return v.tax == tax && v.lux == lux && v.sci == sci;
  }
  static float thumb_top(Widget scroll)
  {
    // Starts outside the thumb's range of 0 to 1, so a value that was not filled in cannot pass
    // for a real one.
    float top = -1;
    XtVaGetValues(scroll, XtNtopOfThumb, &top, nullptr);
    return top;
  }
};

// These index the two name tables below and also the wanted values in the balancing test, so all
// of them keep the order tax, luxury, science.
enum { TAX = 0, LUX = 1, SCI = 2 };
const char *const scroll_names[3] = {"ratestaxscroll", "ratesluxscroll", "ratessciscroll"};
const char *const toggle_names[3] = {"ratestaxtoggle", "ratesluxtoggle", "ratesscitoggle"};

// One opening of the dialog with at most one lock and one move. `moved` names the bar; a `jump` of
// 0 or more drags it there, otherwise `step` gives the direction of a single step of 10.
struct balance_case {
  const char *what;
  int limit;
  int tax, lux, sci;  // the player's rates at the open
  int locked;         // -1: none
  int moved;          // -1: no move
  float jump;         // a jump to this fraction, or below 0 a step
  int step;           // the scroll position's sign
  int want_tax, want_lux, want_sci;
};

// In the first case 0.37 lies in the band from 4/11 to 5/11, so tax becomes 40 and science gives
// up 10, from 70 to 60. In the third, tax at 50 beside science locked at 60 would make 110, so the
// move is undone. In the fourth, the jump means 100, is cut to 60, and luxury falls from 40 to 10
// to keep the sum at 100.
const balance_case balance_cases[] = {
    {"a drag of tax takes from science", 70, 30, 0, 70, -1, TAX, 0.37f, 0, 40, 0, 60},
    {"the locked luxury stays", 100, 30, 20, 50, LUX, TAX, -1, 1, 40, 20, 40},
    {"a change that cannot balance returns to the shown values", 60, 40, 0, 60, SCI, TAX, -1, 1,
     40, 0, 60},
    {"a jump to the far right is cut to the maximum", 60, 30, 40, 30, -1, TAX, 0.999f, 0, 60, 10,
     30},
    {"a step below nothing stays at nothing", 60, 40, 0, 60, -1, LUX, -1, -1, 40, 0, 60},
    {"rates that add up within the maximum open unchanged", 60, 30, 40, 30, -1, -1, -1, 0, 30,
     40, 30},
    {"rates over the maximum open balanced", 60, 70, 0, 30, -1, -1, -1, 0, 60, 10, 30},
    // A maximum below 34 balances nothing: the player's rates stay shown.
    {"rates no maximum can balance open as they are", 30, 40, 30, 30, -1, -1, -1, 0, 40, 30, 30},
    {"and a change to them is refused", 30, 40, 30, 30, -1, SCI, -1, -1, 40, 30, 30},
};

TEST_F(RatesDialog, BalancesTheRatesUnderTheMaximumAndTheLock)
{
  for (const balance_case &c : balance_cases) {
    SCOPED_TRACE(c.what);
    test_governments[GOV_DESPOTISM].max_single_rate = c.limit;
    // The player's record has science before luxury, the case has luxury before science, hence the
    // swapped order.
    game.own_player->economic = {100, c.tax, c.sci, c.lux};
    rates_dialog_open();
    ASSERT_NE(widget("ratesokcommand"), nullptr);
    if (c.locked >= 0) {
      XtVaSetValues(widget(toggle_names[c.locked]), XtNstate, True, nullptr);
    }
    if (c.moved >= 0) {
      Widget scroll = widget(scroll_names[c.moved]);
      if (c.jump >= 0) {
        // The two callbacks take their data differently: the jump gets a pointer to a float, the
        // scroll gets a signed number held in the pointer itself. Of that number only the sign
        // counts, so 5 moves a rate by 10 just as 3 or 1 does in the next test.
        float fraction = c.jump;
        XtCallCallbacks(scroll, XtNjumpProc, &fraction);
      } else {
        XtCallCallbacks(scroll, XtNscrollProc,
                        reinterpret_cast<XtPointer>(static_cast<intptr_t>(c.step * 5)));
      }
    }
    EXPECT_TRUE(shown(c.want_tax, c.want_lux, c.want_sci))
        << rates_dialog_shown().tax << " " << rates_dialog_shown().lux << " "
        << rates_dialog_shown().sci;
    // Every bar but a dragged one shows its value as a band of 1/11.
    const int want[3] = {c.want_tax, c.want_lux, c.want_sci};
    for (int k = 0; k < 3; k++) {
      // A rate of 40 puts the thumb at 4/11, about 0.364. A dragged bar is left out because its
      // thumb need not stand at the start of a band.
      if (k != c.moved || c.jump < 0) {
        EXPECT_NEAR(thumb_top(widget(scroll_names[k])), (want[k] / 10) / 11.0f, 1e-4) << k;
      }
    }
    // Closing the dialog lets the next case open it afresh with its own rates and no lock.
    simulate_button_click(widget("ratescancelcommand"));
    x_events_run(10);
  }
  expect_nothing_sent();
}

TEST_F(RatesDialog, OkSendsTheShownRatesAndCancelNothingWhileTheMainWindowWaits)
{
  menu_entry_run(MENU_KINGDOM, MENU_KINGDOM_TAX_RATE);
  Widget shell = XtNameToWidget(toplevel, "ratespopup");
  ASSERT_NE(shell, nullptr);
  x_events_run(200);
  EXPECT_TRUE(is_popped_up(shell));
  EXPECT_FALSE(is_sensitive(main_form));
  EXPECT_EQ(label_of(widget("ratesgovlabel")), "Despotism max rate: 60%");
  EXPECT_EQ(label_of(widget("ratestaxlabel")), "Tax: 30%");
  EXPECT_EQ(label_of(widget("ratesluxlabel")), "Luxury: 30%");
  EXPECT_EQ(label_of(widget("ratesscilabel")), "Science: 40%");

  // The locks are one radio group: the second click frees the first.
  pointer_click(widget("ratestaxtoggle"));
  pointer_click(widget("ratesluxtoggle"));
  x_events_run(100);
  Boolean tax_locked = True;
  Boolean lux_locked = False;
  XtVaGetValues(widget("ratestaxtoggle"), XtNstate, &tax_locked, nullptr);
  XtVaGetValues(widget("ratesluxtoggle"), XtNstate, &lux_locked, nullptr);
  EXPECT_FALSE(tax_locked);
  EXPECT_TRUE(lux_locked);
  // Luxury is locked at 30, so when tax goes from 30 to 40 the 10 can only come from science,
  // which falls from 40 to 30.
  XtCallCallbacks(widget("ratestaxscroll"), XtNscrollProc,
                  reinterpret_cast<XtPointer>(static_cast<intptr_t>(3)));
  EXPECT_EQ(label_of(widget("ratestaxlabel")), "Tax: 40%");
  EXPECT_EQ(label_of(widget("ratesscilabel")), "Science: 30%");

  x_events_run(100);
  window_screenshot(test_display(), XtWindow(shell), test_output_file("qelclient-rates.png"), 4);
  pointer_click(widget("ratesokcommand"));
  x_events_run(100);
  EXPECT_EQ(XtNameToWidget(toplevel, "ratespopup"), nullptr);
  EXPECT_TRUE(is_sensitive(main_form));
  std::vector<unsigned char> head = sent(8);
  ASSERT_EQ(head.size(), 8u);
  // Type 24: tax, luxury, science, then fields of no meaning.
  EXPECT_EQ(head[2], 24);
  EXPECT_EQ(std::vector<unsigned char>(head.begin() + 3, head.end()),
            (std::vector<unsigned char>{40, 30, 30, 0, 0}));
  // The first two bytes hold the length of the whole packet, these eight included. Reading the
  // remainder empties the stream, so that the later checks for nothing sent are not upset by it.
  size_t rest = static_cast<size_t>(head[0] << 8 | head[1]) - head.size();
  EXPECT_EQ(sent(rest).size(), rest);

  rates_dialog_open();
  XtCallCallbacks(widget("ratessciscroll"), XtNscrollProc,
                  reinterpret_cast<XtPointer>(static_cast<intptr_t>(1)));
  simulate_button_click(widget("ratescancelcommand"));
  x_events_run(50);
  EXPECT_EQ(XtNameToWidget(toplevel, "ratespopup"), nullptr);
  EXPECT_TRUE(is_sensitive(main_form));
  expect_nothing_sent();
  // Still the rate from before Ok, which asked for 40: the dialog sends its request and leaves the
  // player's record alone.
  EXPECT_EQ(game.own_player->economic.tax, 30);

  // Under a maximum that balances nothing, Ok sends the player's own
  // rates as they are, and never rates that do not add up to 100.
  game.own_player->government = GOV_TRIBE;
  // Three rates of at most 30 reach only 90, so the dialog cannot balance them. The first set adds
  // up to 100 and is sent although 40 is over the maximum; the second adds up to 110 and is held
  // back.
  const struct {
    int tax, lux, sci;
    bool sent;
  } unbalanced[] = {{40, 30, 30, true}, {50, 30, 30, false}};
  for (const auto &c : unbalanced) {
    game.own_player->economic = {100, c.tax, c.sci, c.lux};
    rates_dialog_open();
    EXPECT_EQ(label_of(widget("ratesgovlabel")), "Tribe max rate: 30%");
    simulate_button_click(widget("ratesokcommand"));
    x_events_run(20);
    if (c.sent) {
      std::vector<unsigned char> sent_head = sent(6);
      ASSERT_EQ(sent_head.size(), 6u);
      EXPECT_EQ(std::vector<unsigned char>(sent_head.begin() + 3, sent_head.end()),
                (std::vector<unsigned char>{40, 30, 30}));
      // Only six bytes were read this time, so the remainder is the packet's length less 6.
      size_t remainder = static_cast<size_t>(sent_head[0] << 8 | sent_head[1]) - 6;
      EXPECT_EQ(sent(remainder).size(), remainder);
    } else {
      expect_nothing_sent();
    }
  }
}

}  // namespace
