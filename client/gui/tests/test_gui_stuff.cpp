// The widget helpers: the _("...") wrapper, labels and titles unwrapped on
// real widgets, popup placement, and the nearest-pixel scaling.
#include <gtest/gtest.h>

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>

#include <string>
#include <vector>

#include "colors.h"
#include "graphics.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "gui_test_support.h"

namespace {

using WidgetHelpers = XSessionTest;

// The pointer leads to the widget's own text and not to a copy, so it should be used before the
// text is changed again. The second argument allows the same reading of a shell's title and icon
// name.
const char *label_of(Widget w, const char *resource = XtNlabel)
{
  const char *text = nullptr;
  XtVaGetValues(w, resource, &text, nullptr);
  return text;
}

}  // namespace

TEST(TextUnwrap, OnlyTheWholeWrapperIsTakenOff)
{
  // The opening part has three characters and the closing part two, so five is the shortest
  // wrapper, with an empty text inside. The four characters _(") fail because one quote would have
  // to serve both ends.
  struct {
    const char *text;
    const char *unwrapped;  // null: left alone
  } cases[] = {
      {"_(\"Game\")", "Game"},
      {"_(\"\")", ""},
      {"_(\"Turn Done\")", "Turn Done"},
      {"Game", nullptr},
      {"_(\"Game\"", nullptr},
      {"_(\"Game)", nullptr},
      {"(\"Game\")", nullptr},
      {"_(\")", nullptr},
      {"", nullptr},
  };
  for (const auto &c : cases) {
    const char *result = text_unwrap(c.text);
    if (c.unwrapped) {
      // An empty text is a proper result and differs from null, which says that there was no
      // wrapper to take off.
      ASSERT_NE(result, nullptr) << c.text;
      EXPECT_STREQ(result, c.unwrapped) << c.text;
    } else {
      EXPECT_EQ(result, nullptr) << c.text;
    }
  }
}

TEST(ScaleIndexTable, RoundsToTheNearestSourcePosition)
{
  // Position i takes i * 10 / 20, with halves rounded up: 1 gives 0.5 and so 1. The last one gives
  // 9.5, which would round to 10, and is held at 9, the last source position.
  std::vector<int> up = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 9};
  EXPECT_EQ(scale_index_table(10, 20), up);
  EXPECT_EQ(scale_index_table(20, 10), (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18}));
  // The last position gives 6 * 3 / 7, about 2.57, which rounds to 3 and is held at 2.
  EXPECT_EQ(scale_index_table(3, 7), (std::vector<int>{0, 0, 1, 1, 2, 2, 2}));
  EXPECT_EQ(scale_index_table(1, 3), (std::vector<int>{0, 0, 0}));
  // No limit on the width of the result.
  std::vector<int> wide = scale_index_table(2, 5000);
  EXPECT_EQ(wide.size(), 5000u);
  EXPECT_EQ(wide.back(), 1);
}

TEST_F(WidgetHelpers, ScalingCopiesNearestPixels)
{
  // The source is a single row with one red pixel and one blue one, so each pixel of the result
  // shows which column it came from.
  Pixmap source = pixmap_create(root_window, 2, 1);
  XSetForeground(display, fill_bg_gc, standard_pixels[COLOR_STD_RED]);
  XFillRectangle(display, source, fill_bg_gc, 0, 0, 1, 1);
  XSetForeground(display, fill_bg_gc, standard_pixels[COLOR_STD_BLUE]);
  XFillRectangle(display, source, fill_bg_gc, 1, 0, 1, 1);

  // The result has two rows although the source has one, so both must repeat that row.
  Pixmap scaled = scale_pixmap(source, 2, 1, 4, 2, root_window);
  unsigned long red = standard_pixels[COLOR_STD_RED];
  unsigned long blue = standard_pixels[COLOR_STD_BLUE];
  // Columns 0, 1, 1, 1 of the source (half-way rounds up).
  for (int y = 0; y < 2; y++) {
    EXPECT_EQ(drawable_pixel(scaled, 0, y), red);
    for (int x = 1; x < 4; x++) {
      EXPECT_EQ(drawable_pixel(scaled, x, y), blue) << x;
    }
  }
  // The test owns both pixmaps, the scaled one included.
  XFreePixmap(display, scaled);
  XFreePixmap(display, source);
}

TEST_F(WidgetHelpers, UnwrappingKeepsWidthsAndLeavesPlainTexts)
{
  Widget form = XtVaCreateManagedWidget("form", formWidgetClass, toplevel, nullptr);
  Widget wide = XtVaCreateManagedWidget("wide", labelWidgetClass, form, XtNlabel,
                                        "_(\"Go\")", XtNwidth, 200, nullptr);
  Widget grown = XtVaCreateManagedWidget("grown", labelWidgetClass, form, XtNlabel,
                                         "_(\"A rather longer label\")", XtNwidth, 20, nullptr);
  // The closing parenthesis is missing, so this text must come through unchanged.
  Widget plain = XtVaCreateManagedWidget("plain", labelWidgetClass, form, XtNlabel, "_(\"x\"",
                                         nullptr);
  XtVaSetValues(toplevel, XtNtitle, "_(\"Players\")", XtNiconName, "_(\"Icon\")", nullptr);
  // The widgets are realized first, so the widths below are those of laid-out widgets that change
  // afterwards.
  XtRealizeWidget(toplevel);

  // Replacing the text would let the label shrink to fit "Go"; this call must hold it at 200 and
  // hand back the same widget.
  EXPECT_EQ(unwrap_label_keep_width(wide), wide);
  EXPECT_STREQ(label_of(wide), "Go");
  EXPECT_EQ(widget_width(wide), 200);
  unwrap_label(grown);
  EXPECT_STREQ(label_of(grown), "A rather longer label");
  // The plain form of the call lets the label take the width its text needs, so it outgrows the 20
  // pixels it was given.
  EXPECT_GT(widget_width(grown), 20);
  unwrap_label(plain);
  EXPECT_STREQ(label_of(plain), "_(\"x\"");
  unwrap_shell_title(toplevel);
  unwrap_icon_name(toplevel);
  EXPECT_STREQ(label_of(toplevel, XtNtitle), "Players");
  EXPECT_STREQ(label_of(toplevel, XtNiconName), "Icon");
}

TEST_F(WidgetHelpers, PopupsArePlacedAtFractionsOfTheReference)
{
  Widget reference = XtVaCreateManagedWidget("reference", labelWidgetClass, toplevel, XtNwidth,
                                             400, XtNheight, 300, nullptr);
  XtRealizeWidget(toplevel);
  Widget shell = XtCreatePopupShell("popup", transientShellWidgetClass, toplevel, nullptr, 0);
  XtVaCreateManagedWidget("inside", labelWidgetClass, shell, nullptr);

  Position origin_x = 0;
  Position origin_y = 0;
  // The shell's position is in root coordinates, so the reference's own origin is found first and
  // taken off in the checks.
  XtTranslateCoords(reference, 0, 0, &origin_x, &origin_y);
  // The last two arguments are percentages of the width and the height: 25 of 400 is 100 and 25 of
  // 300 is 75.
  place_popup_relative(reference, shell, 25, 25);
  Position x = 0;
  Position y = 0;
  XtVaGetValues(shell, XtNx, &x, XtNy, &y, nullptr);
  EXPECT_EQ(x - origin_x, 100);
  EXPECT_EQ(y - origin_y, 75);
  place_popup_relative(reference, shell, 33, 50);
  XtVaGetValues(shell, XtNx, &x, XtNy, &y, nullptr);
  // 33 percent of 400 is 132, and 50 percent of 300 is 150.
  EXPECT_EQ(x - origin_x, 132);
  EXPECT_EQ(y - origin_y, 150);
}

namespace {

// Pixels of the colour in the widget's window.
int window_pixels_of(Widget w, unsigned long pixel)
{
  int count = 0;
  for (int y = 0; y < widget_height(w); y++) {
    for (int x = 0; x < widget_width(w); x++) {
      // Reads the window as the server holds it, so it shows what was really drawn and not what
      // the widget's resources say.
      count += drawable_pixel(XtWindow(w), x, y) == pixel ? 1 : 0;
    }
  }
  return count;
}

}  // namespace

TEST_F(WidgetHelpers, ALabelIsRedrawnAtOnceOnlyWhenItsTextChanges)
{
  unsigned long white = standard_pixels[COLOR_STD_WHITE];
  unsigned long red = standard_pixels[COLOR_STD_RED];
  // White text on black makes a white pixel the sign of drawn text. With XtNresize off, the label
  // keeps its 80 by 24 pixels when the text changes.
  Widget label = XtVaCreateManagedWidget(
      "label", labelWidgetClass, toplevel, XtNlabel, "Turn 1", XtNwidth, 80, XtNheight, 24,
      XtNforeground, white, XtNbackground, standard_pixels[COLOR_STD_BLACK], XtNresize, False,
      nullptr);
  XtRealizeWidget(toplevel);
  // The first drawing must be over before the window is painted red, or a late exposure would put
  // the text back.
  x_events_run(100);

  XSetForeground(display, fill_bg_gc, red);
  // Painting over the window causes no expose event, so white pixels can come back only if the
  // label draws itself again.
  XFillRectangle(display, XtWindow(label), fill_bg_gc, 0, 0, 80, 24);
  label_text_set(label, "Turn 1");
  EXPECT_EQ(window_pixels_of(label, white), 0);
  EXPECT_STREQ(label_of(label), "Turn 1");

  label_text_set(label, "Turn 2");
  // No events are run since the new text was set, so the drawing must have happened within the
  // call.
  EXPECT_GT(window_pixels_of(label, white), 0);
  EXPECT_STREQ(label_of(label), "Turn 2");
}

TEST_F(WidgetHelpers, CentringLeavesHalfTheParentsSpareWidthOnTheLeft)
{
  // The distance is half of the parent's width less the widget's, rounded down: 301 less 100 is
  // 201, which gives 100. Equal widths give 0.
  struct {
    int parent_width;
    int width;
    int distance;
  } cases[] = {{300, 100, 100}, {301, 100, 100}, {100, 100, 0}};
  for (const auto &c : cases) {
    Widget form = XtVaCreateManagedWidget("form", formWidgetClass, toplevel, XtNwidth,
                                          c.parent_width, XtNheight, 40, nullptr);
    Widget inside = XtVaCreateManagedWidget("inside", labelWidgetClass, form, XtNwidth,
                                            c.width, XtNresizable, False, nullptr);
    center_widget_horizontally(inside);
    // Starts at a value that no case expects, so a distance that was never read cannot pass for 0.
    int distance = -1;
    XtVaGetValues(inside, XtNhorizDistance, &distance, nullptr);
    EXPECT_EQ(distance, c.distance) << c.parent_width << " " << c.width;
    // The form goes before the next case makes another of the same name under the same shell.
    XtDestroyWidget(form);
  }
}
