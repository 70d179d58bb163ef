/*
 * Defines a widget class, derived from the Athena Simple widget, that leaves drawing to its owner.
 * The toolkit calls the functions here through the class record at the end: realize makes the
 * window and the back pixmap, resize replaces the pixmap, expose calls the owner's procedure or
 * fills the background, and destroy frees the pixmap. The procedures and their data come in as
 * resources, which the toolkit stores straight into the instance record.
 */
#include "canvas.h"

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/SimpleP.h>
#include <X11/Xaw/XawInit.h>

#include <cstring>

#include "graphics.h"
#include "gui_main.h"

namespace {

// The widget owns back_pixmap and frees it on each resize, so an owner must fetch the resource
// again afterwards and not keep the old id.
struct canvas_part {
  canvas_expose_proc expose_proc;
  XtPointer expose_proc_data;
  canvas_resize_proc resize_proc;
  XtPointer resize_proc_data;
  Pixmap back_pixmap;
  Visual *visual;
};

// The parts must stand in the order of the class chain, Core, Simple, then Canvas. The toolkit and
// Simple treat the same memory as their own shorter records, and the cast in canvas_of relies on
// it.
struct canvas_record {
  CorePart core;
  SimplePart simple;
  canvas_part canvas;
};

struct canvas_class_part {
  XtPointer extension;
};

// Follows the same order rule as canvas_record, here for the class.
struct canvas_class_record {
  CoreClassPart core_class;
  SimpleClassPart simple_class;
  canvas_class_part canvas_class;
};

canvas_record *canvas_of(Widget w)
{
  return reinterpret_cast<canvas_record *>(w);
}

#define CANVAS_OFFSET(field) XtOffsetOf(canvas_record, canvas.field)
// The null defaults matter: the code below takes a null procedure as "none given" and a zero
// pixmap as "nothing to free yet".
XtResource canvas_resources[] = {
    {XtNexposeProc, XtCExposeProc, XtRFunction, sizeof(canvas_expose_proc),
     CANVAS_OFFSET(expose_proc), XtRImmediate, nullptr},
    {XtNexposeProcData, XtCExposeProcData, XtRPointer, sizeof(XtPointer),
     CANVAS_OFFSET(expose_proc_data), XtRImmediate, nullptr},
    {XtNresizeProc, XtCResizeProc, XtRFunction, sizeof(canvas_resize_proc),
     CANVAS_OFFSET(resize_proc), XtRImmediate, nullptr},
    {XtNresizeProcData, XtCResizeProcData, XtRPointer, sizeof(XtPointer),
     CANVAS_OFFSET(resize_proc_data), XtRImmediate, nullptr},
    {XtNbackPixmap, XtCBackPixmap, XtRBitmap, sizeof(Pixmap), CANVAS_OFFSET(back_pixmap),
     XtRImmediate, nullptr},
    {XtNvisual, XtCVisual, XtRVisual, sizeof(Visual *), CANVAS_OFFSET(visual), XtRImmediate,
     nullptr},
};
#undef CANVAS_OFFSET

void canvas_back_pixmap_renew(Widget w)
{
  canvas_record *cw = canvas_of(w);
  if (cw->canvas.back_pixmap) {
    XFreePixmap(XtDisplay(w), cw->canvas.back_pixmap);
  }
  // Made for the root window, so the widget needs no window of its own yet. The old pixmap is gone
  // by now; its picture is not carried over and has to be drawn again.
  cw->canvas.back_pixmap =
      pixmap_create(RootWindowOfScreen(XtScreen(w)), w->core.width, w->core.height);
}

void canvas_class_initialize()
{
  XawInitializeWidgetSet();
}

void canvas_realize(Widget w, XtValueMask *mask, XSetWindowAttributes *attributes)
{
  // A null visual equals CopyFromParent, so a canvas without that resource takes its parent's.
  XtCreateWindow(w, InputOutput, canvas_of(w)->canvas.visual, *mask, attributes);
  canvas_back_pixmap_renew(w);
}

void canvas_expose(Widget w, XEvent *event, Region region)
{
  if (!XtIsRealized(w)) {
    return;
  }
  canvas_record *cw = canvas_of(w);
  // An owner's procedure replaces the fill below completely, so it must paint the background too.
  if (cw->canvas.expose_proc) {
    cw->canvas.expose_proc(w, event, region, cw->canvas.expose_proc_data);
    return;
  }
  // The GC is not the widget's own, so the colour is set before each fill, and it stays changed
  // afterwards.
  XSetForeground(XtDisplay(w), fill_bg_gc, w->core.background_pixel);
  XFillRectangle(XtDisplay(w), XtWindow(w), fill_bg_gc, 0, 0, w->core.width, w->core.height);
}

void canvas_resize(Widget w)
{
  canvas_record *cw = canvas_of(w);
  if (cw->canvas.resize_proc) {
    // Runs before the pixmap is replaced: back_pixmap still has the old size during this call.
    cw->canvas.resize_proc(w, cw->canvas.resize_proc_data);
  }
  canvas_back_pixmap_renew(w);
}

void canvas_destroy(Widget w)
{
  canvas_record *cw = canvas_of(w);
  if (cw->canvas.back_pixmap) {
    XFreePixmap(XtDisplay(w), cw->canvas.back_pixmap);
    cw->canvas.back_pixmap = 0;
  }
}

// A new expose procedure or its data asks for a redraw; size changes come
// through resize.
Boolean canvas_set_values(Widget, Widget, Widget, ArgList args, Cardinal *num_args)
{
  // Looks at the names given, not at the values, so setting the same procedure again also brings a
  // redraw. True makes the toolkit clear the window and send an expose event.
  for (Cardinal i = 0; i < *num_args; i++) {
    if (strcmp(args[i].name, XtNexposeProc) == 0 ||
        strcmp(args[i].name, XtNexposeProcData) == 0) {
      return True;
    }
  }
  return False;
}

// The fields are positional and must keep the order of the toolkit's headers. The XtInherit values
// are replaced by Simple's own methods when the class is initialized.
canvas_class_record canvas_class = {
    {
        reinterpret_cast<WidgetClass>(&simpleClassRec),  // superclass
        "Canvas",                    // class_name
        sizeof(canvas_record),                           // widget_size
        canvas_class_initialize,                         // class_initialize
        nullptr,                                         // class_part_initialize
        False,                                           // class_inited
        nullptr,                                         // initialize
        nullptr,                                         // initialize_hook
        canvas_realize,                                  // realize
        nullptr,                                         // actions
        0,                                               // num_actions
        canvas_resources,                                // resources
        XtNumber(canvas_resources),                      // num_resources
        NULLQUARK,                                       // xrm_class
        True,                                            // compress_motion
        XtExposeCompressMultiple,                        // compress_exposure
        True,                                            // compress_enterleave
        True,                                            // visible_interest
        canvas_destroy,                                  // destroy
        canvas_resize,                                   // resize
        canvas_expose,                                   // expose
        canvas_set_values,                               // set_values
        nullptr,                                         // set_values_hook
        XtInheritSetValuesAlmost,                        // set_values_almost
        nullptr,                                         // get_values_hook
        nullptr,                                         // accept_focus
        XtVersion,                                       // version
        nullptr,                                         // callback_private
        nullptr,                                         // tm_table
        XtInheritQueryGeometry,                          // query_geometry
        XtInheritDisplayAccelerator,                     // display_accelerator
        nullptr,                                         // extension
    },
    {
        XtInheritChangeSensitive,  // change_sensitive
        nullptr,                   // extension
    },
    {
        nullptr,  // extension
    },
};

}  // namespace

// The cast works because the core class part comes first in the record.
WidgetClass canvasWidgetClass = reinterpret_cast<WidgetClass>(&canvas_class);
