// The program's own widget classes: what a Canvas draws with and without
// an expose procedure, when it asks for a redraw, its resize procedure and
// pixmap; a Pixcomm's own picture through realisation and resizing, and
// its click.
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <string>
#include <vector>

#include "canvas.h"
#include "colors.h"
#include "graphics.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "gui_test_support.h"
#include "pixcomm.h"

namespace {

using CanvasWidget = XSessionTest;
using PixcommWidget = XSessionTest;

// The expose and resize procedures are plain functions without a test object, so what they saw is
// kept at file scope. The tests compare the data pointer by address to prove that the widget
// passed on the one it was given.
struct expose_record {
  int calls = 0;
  XtPointer data = nullptr;
};
expose_record exposes;
expose_record resizes;

void expose_note(Widget, XEvent *, Region, XtPointer data)
{
  exposes.calls++;
  exposes.data = data;
}

void resize_note(Widget, XtPointer data)
{
  resizes.calls++;
  resizes.data = data;
}

// Clears both records before the widget exists, so that counts start from zero in each test. No
// expose data is set here, so the first exposures must report null, while the resize data is the
// address of the resize record. A null argument gives a canvas without an expose procedure.
Widget canvas_make(canvas_expose_proc expose)
{
  exposes = {};
  resizes = {};
  Widget w = XtVaCreateManagedWidget("canvas", canvasWidgetClass, toplevel, XtNwidth, 40,
                                     XtNheight, 30, XtNbackground,
                                     standard_pixels[COLOR_STD_RED], XtNexposeProc,
                                     reinterpret_cast<XtArgVal>(expose), XtNresizeProc,
                                     reinterpret_cast<XtArgVal>(resize_note),
                                     XtNresizeProcData, &resizes, nullptr);
  XtRealizeWidget(toplevel);
  return w;
}

// The pixmap belongs to the widget and is replaced on a resize, so callers read it again instead
// of keeping the id.
Pixmap back_pixmap_of(Widget w)
{
  Pixmap pixmap = 0;
  XtVaGetValues(w, XtNbackPixmap, &pixmap, nullptr);
  return pixmap;
}

void pixmap_size(Pixmap pixmap, unsigned *width, unsigned *height)
{
  Window root;
  int x;
  int y;
  unsigned border;
  unsigned depth;
  XGetGeometry(display, pixmap, &root, &x, &y, width, height, &border, &depth);
}

// Calls the canvas class's own set_values method with the same widget as current, requested and
// new. No field differs between the three, so the answer can depend only on the resource name in
// the argument list. The superclass methods that XtSetValues would also run are left out.
bool set_values_redraws(Widget w, const char *name)
{
  Arg arg = {name, 0};
  Cardinal count = 1;
  return XtClass(w)->core_class.set_values(w, w, w, &arg, &count);
}

struct click_record {
  int calls = 0;
  int event_type = 0;
  int x = 0;
};
click_record clicks;

void click_note(Widget, XtPointer, XtPointer call_data)
{
  const XEvent *event = static_cast<const XEvent *>(call_data);
  clicks.calls++;
  clicks.event_type = event->type;
  clicks.x = event->xbutton.x;
}

}  // namespace

TEST_F(CanvasWidget, WithoutAnExposeProcedureItShowsItsBackground)
{
  Widget w = canvas_make(nullptr);
  // Black is painted over the window first, so the red read afterwards must come from the forced
  // expose and not from the window's initial state.
  XSetForeground(display, fill_bg_gc, standard_pixels[COLOR_STD_BLACK]);
  XFillRectangle(display, XtWindow(w), fill_bg_gc, 0, 0, 40, 30);
  ASSERT_EQ(drawable_pixel(XtWindow(w), 20, 15), standard_pixels[COLOR_STD_BLACK]);
  force_widget_expose(w);
  EXPECT_EQ(drawable_pixel(XtWindow(w), 20, 15), standard_pixels[COLOR_STD_RED]);
  EXPECT_EQ(drawable_pixel(XtWindow(w), 39, 29), standard_pixels[COLOR_STD_RED]);
}

TEST_F(CanvasWidget, TheExposeProcedureAndItsDataAskForARedraw)
{
  Widget w = canvas_make(expose_note);
  x_events_run_until([] { return exposes.calls > 0; }, 5000);
  force_widget_expose(w);
  int before = exposes.calls;
  ASSERT_GT(before, 0);
  EXPECT_EQ(exposes.data, nullptr);

  // Static, because the widget keeps this address after the block ends and the lambda below can
  // name it without a capture.
  static int data;
  XtVaSetValues(w, XtNexposeProcData, &data, nullptr);
  ASSERT_TRUE(x_events_run_until([] { return exposes.data == &data; }, 5000));

  // The last two names differ from the expose data resource in case and by a missing final letter.
  // Both must be refused, so only a full, exact match asks for a redraw.
  struct {
    const char *name;
    bool redraws;
  } cases[] = {{XtNexposeProc, true},    {XtNexposeProcData, true}, {XtNwidth, false},
               {XtNresizeProc, false},   {"exposeprocdata", false}, {"exposeProcDat", false}};
  for (const auto &c : cases) {
    EXPECT_EQ(set_values_redraws(w, c.name), c.redraws) << c.name;
  }
}

TEST_F(CanvasWidget, AResizeCallsTheResizeProcedureAndRenewsThePixmap)
{
  Widget w = canvas_make(expose_note);
  unsigned width = 0;
  unsigned height = 0;
  ASSERT_NE(back_pixmap_of(w), 0u);
  pixmap_size(back_pixmap_of(w), &width, &height);
  EXPECT_EQ(width, 40u);
  EXPECT_EQ(height, 30u);

  // XtResizeWidget runs the class's resize method before it returns, so the count can be checked
  // without running events. Exactly one call also shows that creation and realisation made none.
  XtResizeWidget(w, 64, 48, 0);
  EXPECT_EQ(resizes.calls, 1);
  EXPECT_EQ(resizes.data, &resizes);
  pixmap_size(back_pixmap_of(w), &width, &height);
  EXPECT_EQ(width, 64u);
  EXPECT_EQ(height, 48u);
  XtDestroyWidget(w);
}

TEST_F(PixcommWidget, ItsPictureComesWithRealisationAndIsRenewedOnResize)
{
  Widget w = XtVaCreateManagedWidget("pixcomm", pixcommWidgetClass, toplevel, XtNwidth, 30,
                                     XtNheight, 20, XtNinternalWidth, 0, XtNinternalHeight, 0,
                                     XtNbackground, standard_pixels[COLOR_STD_YELLOW], nullptr);
  // Before realisation the widget has no window and no picture, and 0 stands for none.
  EXPECT_EQ(pixcomm_get_pixmap(w), 0u);
  XtRealizeWidget(toplevel);
  Pixmap picture = pixcomm_get_pixmap(w);
  ASSERT_NE(picture, 0u);
  unsigned width = 0;
  unsigned height = 0;
  pixmap_size(picture, &width, &height);
  EXPECT_EQ(width, 30u);
  EXPECT_EQ(height, 20u);
  EXPECT_EQ(drawable_pixel(picture, 5, 5), standard_pixels[COLOR_STD_YELLOW]);
  Pixmap shown = 0;
  XtVaGetValues(w, XtNbitmap, &shown, nullptr);
  EXPECT_EQ(shown, picture);

  // The owner's drawing reaches the window at once.
  Pixmap red = pixmap_create(root_window, 30, 20);
  XSetForeground(display, fill_bg_gc, standard_pixels[COLOR_STD_RED]);
  XFillRectangle(display, red, fill_bg_gc, 0, 0, 30, 20);
  pixcomm_copy_from(w, red);
  XFreePixmap(display, red);
  EXPECT_EQ(drawable_pixel(pixcomm_get_pixmap(w), 29, 19), standard_pixels[COLOR_STD_RED]);
  EXPECT_EQ(drawable_pixel(XtWindow(w), 15, 10), standard_pixels[COLOR_STD_RED]);
  pixcomm_clear(w);
  EXPECT_EQ(drawable_pixel(XtWindow(w), 15, 10), standard_pixels[COLOR_STD_YELLOW]);

  // The widget's own picture as the source must be accepted too. The drawing after it goes
  // straight into the picture, which the resize then replaces with one of 45 by 25 in the
  // background colour.
  pixcomm_copy_from(w, pixcomm_get_pixmap(w));
  XFillRectangle(display, pixcomm_get_pixmap(w), fill_bg_gc, 0, 0, 30, 20);
  XtResizeWidget(w, 45, 25, 0);
  pixmap_size(pixcomm_get_pixmap(w), &width, &height);
  EXPECT_EQ(width, 45u);
  EXPECT_EQ(height, 25u);
  EXPECT_EQ(drawable_pixel(pixcomm_get_pixmap(w), 0, 0), standard_pixels[COLOR_STD_YELLOW]);
}

TEST_F(PixcommWidget, AClickRunsTheCallbacksWithTheEvent)
{
  Widget w = XtVaCreateManagedWidget("pixcomm", pixcommWidgetClass, toplevel, XtNwidth, 30,
                                     XtNheight, 30, nullptr);
  XtAddCallback(w, XtNcallback, click_note, nullptr);
  XtRealizeWidget(toplevel);
  // With the label's own margins the picture still takes the button's size.
  EXPECT_EQ(widget_width(w), 30);
  clicks = {};
  simulate_button_click(w);
  EXPECT_EQ(clicks.calls, 1);
  // The callbacks run at the release of the button, and the event they get is that release, not
  // the press before it.
  EXPECT_EQ(clicks.event_type, ButtonRelease);
  EXPECT_EQ(clicks.x, 10);

  // An insensitive button takes no click.
  XtSetSensitive(w, False);
  simulate_button_click(w);
  // The record was not cleared after the first click, so a count still at 1 means that the second
  // one ran nothing.
  EXPECT_EQ(clicks.calls, 1);
}
