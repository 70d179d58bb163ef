/*
 * An Athena widget derived from Command whose label bitmap is a pixmap the widget owns. The pixmap
 * is made when the widget is realised, replaced on each resize and freed on destruction, so a
 * resize loses what the owner drew. pixcomm_copy_from and pixcomm_clear change the pixmap and then
 * force an expose, on which the inherited Label code brings it to the window. The widget's own
 * "notify" action stands in for Command's in order to hand the event to the callbacks.
 */
#include "pixcomm.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/CommandP.h>
#include <X11/Xaw/XawInit.h>

#include "graphics.h"
#include "gui_main.h"
#include "gui_stuff.h"

namespace {

struct pixcomm_part {
  Pixmap pixmap;
};

// Xt reads a widget through its superclasses' records, so their parts must come first and in this
// order; the cast in pixcomm_of rests on it.
struct pixcomm_record {
  CorePart core;
  SimplePart simple;
  LabelPart label;
  CommandPart command;
  pixcomm_part pixcomm;
};

struct pixcomm_class_part {
  XtPointer extension;
};

// The class record follows the same rule: the superclass parts in order, then the widget's own.
struct pixcomm_class_record {
  CoreClassPart core_class;
  SimpleClassPart simple_class;
  LabelClassPart label_class;
  CommandClassPart command_class;
  pixcomm_class_part pixcomm_class;
};

pixcomm_record *pixcomm_of(Widget w)
{
  return reinterpret_cast<pixcomm_record *>(w);
}

// Xt chains initialize and destroy through the superclasses by itself, but not realize and resize,
// so the methods here call Command's through this.
CoreClassPart &pixcomm_superclass()
{
  return commandClassRec.core_class;
}

void pixcomm_fill_background(Widget w)
{
  XSetForeground(XtDisplay(w), fill_bg_gc, w->core.background_pixel);
  XFillRectangle(XtDisplay(w), pixcomm_of(w)->pixcomm.pixmap, fill_bg_gc, 0, 0,
                 w->core.width, w->core.height);
}

// A fresh picture of the widget's size in the background colour, shown as
// the label's bitmap.
void pixcomm_pixmap_renew(Widget w)
{
  pixcomm_record *pw = pixcomm_of(w);
  if (pw->pixcomm.pixmap) {
    XFreePixmap(XtDisplay(w), pw->pixcomm.pixmap);
  }
  // The pixmap is created from the widget's window, so the widget must be realised by now; both
  // callers see to that.
  pw->pixcomm.pixmap = pixmap_create(XtWindow(w), w->core.width, w->core.height);
  pixcomm_fill_background(w);
  // The label would ask for room around the new bitmap, and the resize
  // that answers comes back here with a larger size, for ever.
  Boolean resize = pw->label.resize;
  XtVaSetValues(w, XtNresize, False, XtNbitmap, pw->pixcomm.pixmap, nullptr);
  // Puts the owner's own setting back, as the resource was turned off only for the change of
  // bitmap.
  XtVaSetValues(w, XtNresize, resize, nullptr);
}

void pixcomm_class_initialize()
{
  XawInitializeWidgetSet();
}

void pixcomm_initialize(Widget, Widget created, ArgList, Cardinal *)
{
  // Zero means no pixmap yet; pixcomm_pixmap_renew and pixcomm_destroy test it before they free.
  pixcomm_of(created)->pixcomm.pixmap = 0;
}

void pixcomm_realize(Widget w, XtValueMask *mask, XSetWindowAttributes *attributes)
{
  // The superclass creates the window, which the pixmap needs, so it goes first.
  pixcomm_superclass().realize(w, mask, attributes);
  pixcomm_pixmap_renew(w);
}

void pixcomm_resize(Widget w)
{
  // Before realisation there is no window to make a pixmap from; pixcomm_realize makes it later at
  // the size reached by then.
  if (XtIsRealized(w)) {
    pixcomm_pixmap_renew(w);
  }
  // Called after the renewal, so that the label is placed with the new bitmap.
  pixcomm_superclass().resize(w);
}

void pixcomm_destroy(Widget w)
{
  pixcomm_record *pw = pixcomm_of(w);
  if (pw->pixcomm.pixmap) {
    XFreePixmap(XtDisplay(w), pw->pixcomm.pixmap);
    pw->pixcomm.pixmap = 0;
  }
}

// Command's own notify passes no call data; the owners want the event.
void pixcomm_notify(Widget w, XEvent *event, String *, Cardinal *)
{
  // Command's set flag is on while the button is pressed in; with the default translations,
  // leaving the window clears it, and a release outside runs nothing.
  if (pixcomm_of(w)->command.set) {
    XtCallCallbacks(w, XtNcallback, event);
  }
}

// Xt looks an action up in the widget's own class before its superclasses, so the translations
// inherited from Command reach this notify.
XtActionsRec pixcomm_actions[] = {
    {"notify", pixcomm_notify},
};

// The XtInherit entries take Command's method. A null in a chained slot, such as set_values, adds
// nothing to what the superclasses do.
pixcomm_class_record pixcomm_class = {
    {
        reinterpret_cast<WidgetClass>(&commandClassRec),  // superclass
        "Pixcomm",                    // class_name
        sizeof(pixcomm_record),       // widget_size
        pixcomm_class_initialize,     // class_initialize
        nullptr,                      // class_part_initialize
        False,                        // class_inited
        pixcomm_initialize,           // initialize
        nullptr,                      // initialize_hook
        pixcomm_realize,              // realize
        pixcomm_actions,              // actions
        XtNumber(pixcomm_actions),    // num_actions
        nullptr,                      // resources
        0,                            // num_resources
        NULLQUARK,                    // xrm_class
        True,                         // compress_motion
        XtExposeCompressSeries,       // compress_exposure
        True,                         // compress_enterleave
        False,                        // visible_interest
        pixcomm_destroy,              // destroy
        pixcomm_resize,               // resize
        XtInheritExpose,              // expose
        nullptr,                      // set_values
        nullptr,                      // set_values_hook
        XtInheritSetValuesAlmost,     // set_values_almost
        nullptr,                      // get_values_hook
        nullptr,                      // accept_focus
        XtVersion,                    // version
        nullptr,                      // callback_private
        XtInheritTranslations,        // tm_table
        XtInheritQueryGeometry,       // query_geometry
        XtInheritDisplayAccelerator,  // display_accelerator
        nullptr,                      // extension
    },
    {
        XtInheritChangeSensitive,  // change_sensitive
        nullptr,                   // extension
    },
    {
        nullptr,  // extension
    },
    {
        nullptr,  // extension
    },
    {
        nullptr,  // extension
    },
};

}  // namespace

WidgetClass pixcommWidgetClass = reinterpret_cast<WidgetClass>(&pixcomm_class);

Pixmap pixcomm_get_pixmap(Widget w)
{
  return XtIsRealized(w) ? pixcomm_of(w)->pixcomm.pixmap : 0;
}

void pixcomm_copy_from(Widget w, Pixmap source)
{
  // XCopyArea needs both pixmaps to be of one depth. The copy starts at the source's top left
  // corner and takes the widget's size, so a smaller source can't fill it.
  Pixmap pixmap = pixcomm_get_pixmap(w);
  if (!pixmap) {
    return;
  }
  XCopyArea(XtDisplay(w), source, pixmap, copy_gc, 0, 0, w->core.width, w->core.height, 0, 0);
  force_widget_expose(w);
}

void pixcomm_clear(Widget w)
{
  if (!pixcomm_get_pixmap(w)) {
    return;
  }
  pixcomm_fill_background(w);
  force_widget_expose(w);
}
