// Canvas: a plain drawing surface of the program's own. Its owner draws
// everything through the expose procedure it hands in as a resource; the
// widget keeps a pixmap of its own size for the owner's use.
#pragma once

#include <X11/Intrinsic.h>

#define XtNexposeProc "exposeProc"
#define XtCExposeProc "ExposeProc"
#define XtNexposeProcData "exposeProcData"
#define XtCExposeProcData "ExposeProcData"
#define XtNresizeProc "resizeProc"
#define XtCResizeProc "ResizeProc"
#define XtNresizeProcData "resizeProcData"
#define XtCResizeProcData "ResizeProcData"
#define XtNbackPixmap "backPixmap"
#define XtCBackPixmap "BackPixmap"

using canvas_expose_proc = void (*)(Widget w, XEvent *event, Region region, XtPointer data);
using canvas_resize_proc = void (*)(Widget w, XtPointer data);

extern WidgetClass canvasWidgetClass;
