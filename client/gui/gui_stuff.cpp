/*
 * Helpers that the windows of the client use on Xt and Xaw widgets: they unwrap marked resource
 * texts, read and set values, imitate events, place popups and scale pixmaps. The unwrap functions
 * go through resource_unwrap to text_unwrap, which leaves its result in one shared buffer that the
 * next call overwrites. The label setters redraw through force_widget_expose, which does nothing
 * before a widget is realized. scale_pixmap takes its rows and columns from scale_index_table and
 * relies on the display globals that toolkit_open sets.
 */
#include "gui_stuff.h"

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/List.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

#include "astring.h"
#include "graphics.h"
#include "gui_main.h"

namespace {

// The toolkit copies label and title values, so one buffer serves every
// unwrap.
astring unwrap_buffer;

// A resource of the widget unwrapped in place; for labels and texts the
// widget may grow for the change, and with keep_width it gets its width
// back afterwards.
void resource_unwrap(Widget w, const char *resource, bool resizable, bool keep_width)
{
  const char *text = nullptr;
  // Yields a pointer to the widget's text, not a copy for the caller to free. A text without the
  // wrapping leaves the widget untouched.
  XtVaGetValues(w, resource, &text, nullptr);
  const char *unwrapped = text ? text_unwrap(text) : nullptr;
  if (!unwrapped) {
    return;
  }
  Boolean was_resizable = False;
  Dimension width = 0;
  // XtNresizable is a constraint of the Form parent, which refuses a child's new size without it.
  // The width is read here alone, so keep_width may be set just together with resizable; otherwise
  // a width of 0 would be written back.
  if (resizable) {
    XtVaGetValues(w, XtNresizable, &was_resizable, XtNwidth, &width, nullptr);
    XtVaSetValues(w, XtNresizable, True, nullptr);
  }
  XtVaSetValues(w, resource, unwrapped, nullptr);
  if (keep_width) {
    XtVaSetValues(w, XtNwidth, width, nullptr);
  }
  if (resizable) {
    XtVaSetValues(w, XtNresizable, was_resizable, nullptr);
  }
}

// Steps from 0 in whole steps of size / new_size plus one more each time
// the remainders add up to new_size: i * size / new_size rounded to the
// nearest, kept inside the source.
void scale_index_fill(int *table, int size, int new_size)
{
  int step = size / new_size;
  int remainder = size % new_size;
  // Starting at half of new_size makes the result round to the nearest instead of down. For size 5
  // and new_size 3 the step is 1 and the remainder 2, and the table becomes 0, 2, 3.
  int error = new_size / 2;
  int position = 0;
  for (int i = 0; i < new_size; i++) {
    // Rounding can reach one past the end when enlarging: size 2 to new_size 4 computes 0, 1, 1,
    // 2, and the last entry is held at 1.
    table[i] = position < size ? position : size - 1;
    position += step;
    error += remainder;
    if (error >= new_size) {
      error -= new_size;
      position++;
    }
  }
}

void scale_row_copy(const char *source, char *target, const std::vector<int> &columns,
                    int bytes_per_pixel)
{
  for (size_t i = 0; i < columns.size(); i++) {
    memcpy(target + i * static_cast<size_t>(bytes_per_pixel),
           source + static_cast<size_t>(columns[i]) * static_cast<size_t>(bytes_per_pixel),
           static_cast<size_t>(bytes_per_pixel));
  }
}

void shell_forget_callback(Widget w, XtPointer client_data, XtPointer)
{
  auto *global = static_cast<Widget *>(client_data);
  // A new shell may already have been stored in the variable, and its pointer must survive the end
  // of the old one.
  if (*global == w) {
    *global = nullptr;
  }
}

}  // namespace

const char *text_unwrap(const char *text)
{
  size_t length = strlen(text);
  // Five characters are the shortest wrapping, with nothing inside; the length test also keeps the
  // look at the last two characters within the string. _("Turn Done") has 14 characters, of which
  // 14 - 5 = 9 are copied, and the buffer gets 10 for the closing zero.
  if (length < 5 || strncmp(text, "_(\"", 3) != 0 || strcmp(text + length - 2, "\")") != 0) {
    return nullptr;
  }
  astring_reserve(&unwrap_buffer, length - 4);
  memcpy(unwrap_buffer.str, text + 3, length - 5);
  unwrap_buffer.str[length - 5] = '\0';
  return unwrap_buffer.str;
}

Widget unwrap_label(Widget w)
{
  resource_unwrap(w, XtNlabel, true, false);
  return w;
}

Widget unwrap_label_keep_width(Widget w)
{
  resource_unwrap(w, XtNlabel, true, true);
  return w;
}

Widget unwrap_shell_title(Widget shell)
{
  // A shell is not the child of a Form, so there is no resize constraint to lift and no width to
  // restore.
  resource_unwrap(shell, XtNtitle, false, false);
  return shell;
}

Widget unwrap_icon_name(Widget shell)
{
  resource_unwrap(shell, XtNiconName, false, false);
  return shell;
}

Widget unwrap_text_keep_width(Widget w)
{
  resource_unwrap(w, XtNstring, true, true);
  return w;
}

Widget labelled_widget_create(const char *name, WidgetClass widget_class, Widget parent)
{
  return unwrap_label(XtVaCreateManagedWidget(name, widget_class, parent, nullptr));
}

const char *text_field_value(Widget w)
{
  // The string belongs to the widget, so callers must not free it and should copy it if they need
  // it after the text changes. They get an empty string instead of null.
  const char *text = nullptr;
  XtVaGetValues(w, XtNstring, &text, nullptr);
  return text ? text : "";
}

void shell_forget_on_destroy(Widget shell, Widget *global)
{
  // The address is kept until the shell is destroyed, so it must point to a variable that lives at
  // least as long.
  XtAddCallback(shell, XtNdestroyCallback, shell_forget_callback, global);
}

Dimension widget_width_get(Widget w)
{
  Dimension width = 0;
  XtVaGetValues(w, XtNwidth, &width, nullptr);
  return width;
}

bool label_text_set(Widget w, const char *text)
{
  const char *current = nullptr;
  XtVaGetValues(w, XtNlabel, &current, nullptr);
  // An unchanged text is not set again, which spares a redraw. The result tells the caller whether
  // the label changed.
  if (current && strcmp(current, text) == 0) {
    return false;
  }
  XtVaSetValues(w, XtNlabel, text, nullptr);
  force_widget_expose(w);
  return true;
}

void label_bitmap_set(Widget w, Pixmap pixmap)
{
  // With None as the pixmap the label goes back to showing its text.
  XtVaSetValues(w, XtNbitmap, pixmap, nullptr);
  force_widget_expose(w);
}

void force_widget_expose(Widget w)
{
  if (!XtIsRealized(w)) {
    return;
  }
  // The widget class's expose method is called directly with a made-up event for the full area, so
  // the drawing happens now and not when the server's next Expose event is handled. Without a
  // window there is nothing to draw on, hence the test above.
  XExposeEvent event;
  memset(&event, 0, sizeof(event));
  event.type = Expose;
  event.display = XtDisplay(w);
  event.window = XtWindow(w);
  event.width = w->core.width;
  event.height = w->core.height;
  XtExposeProc expose = XtClass(w)->core_class.expose;
  if (expose) {
    expose(w, reinterpret_cast<XEvent *>(&event), nullptr);
  }
}

void simulate_button_click(Widget w)
{
  if (!XtIsRealized(w)) {
    return;
  }
  XButtonEvent event;
  memset(&event, 0, sizeof(event));
  event.type = ButtonPress;
  event.display = XtDisplay(w);
  event.window = XtWindow(w);
  event.root = RootWindowOfScreen(XtScreen(w));
  event.time = CurrentTime;
  event.x = 10;
  event.y = 10;
  event.button = Button1;
  event.same_screen = True;
  // Press and release are dispatched like real events, so the widget's own translations react to
  // them. The release carries Button1Mask because a real one reports the button as still held.
  XtDispatchEvent(reinterpret_cast<XEvent *>(&event));
  event.type = ButtonRelease;
  event.state = Button1Mask;
  XtDispatchEvent(reinterpret_cast<XEvent *>(&event));
}

void center_widget_horizontally(Widget w)
{
  Dimension parent_width = 0;
  Dimension width = 0;
  XtVaGetValues(XtParent(w), XtNwidth, &parent_width, nullptr);
  XtVaGetValues(w, XtNwidth, &width, nullptr);
  // XtNhorizDistance is a Form constraint, so the parent must be a Form. A child 100 wide in a
  // parent of 300 gets a distance of 100.
  XtVaSetValues(w, XtNhorizDistance, (parent_width - width) / 2, nullptr);
}

void place_popup_relative(Widget reference, Widget shell, int px, int py)
{
  Dimension width = 0;
  Dimension height = 0;
  XtVaGetValues(reference, XtNwidth, &width, XtNheight, &height, nullptr);
  Position x = 0;
  Position y = 0;
  // px and py are percentages of the reference widget: 50 and 50 on one of 400 by 300 give the
  // point 200, 150, where the shell's upper left corner goes. Multiplying before dividing keeps
  // the fraction from being lost.
  XtTranslateCoords(reference, static_cast<Position>(px * width / 100),
                    static_cast<Position>(py * height / 100), &x, &y);
  XtVaSetValues(shell, XtNx, x, XtNy, y, nullptr);
}

void shell_wm_close_set(Widget shell, XtTranslations *parsed, const char *translation)
{
  // The shell must be realized and window_close_bind must have set the atom. The caller's variable
  // keeps the parsed table, so the text is parsed on the first call and ignored later.
  XSetWMProtocols(display, XtWindow(shell), &wm_delete_window, 1);
  if (!*parsed) {
    *parsed = XtParseTranslationTable(translation);
  }
  XtOverrideTranslations(shell, *parsed);
}

int list_current_row(Widget list)
{
  // The toolkit allocates the answer anew for every call.
  XawListReturnStruct *current = XawListShowCurrent(list);
  int row = current && current->list_index != XAW_LIST_NONE ? current->list_index : -1;
  XtFree(reinterpret_cast<char *>(current));
  return row;
}

std::vector<int> scale_index_table(int size, int new_size)
{
  // The table has new_size entries, or none when that is not positive. For an empty source the
  // entries stay 0.
  std::vector<int> table(static_cast<size_t>(new_size > 0 ? new_size : 0));
  if (size > 0 && new_size > 0) {
    scale_index_fill(table.data(), size, new_size);
  }
  return table;
}

Pixmap scale_pixmap(Pixmap source, int width, int height, int new_width, int new_height,
                    Drawable drawable)
{
  // X refuses pixmaps without any extent, so the target is at least 1 by 1. The caller owns the
  // pixmap returned, also when the source could not be read and nothing was drawn into it.
  new_width = new_width > 0 ? new_width : 1;
  new_height = new_height > 0 ? new_height : 1;
  Pixmap result = pixmap_create(drawable, new_width, new_height);
  if (width < 1 || height < 1) {
    return result;
  }
  XImage *from = XGetImage(display, source, 0, 0, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!from) {
    return result;
  }
  XImage *to = XCreateImage(display, DefaultVisual(display, screen_number), from->depth,
                            ZPixmap, 0, nullptr, static_cast<unsigned>(new_width),
                            static_cast<unsigned>(new_height), from->bitmap_pad, 0);
  // A line length of 0 let Xlib work out the padded one, so the buffer can be sized only now. It
  // comes from calloc because XDestroyImage releases it with the image.
  to->data = static_cast<char *>(calloc(static_cast<size_t>(to->bytes_per_line),
                                        static_cast<size_t>(new_height)));
  std::vector<int> columns = scale_index_table(width, new_width);
  std::vector<int> rows = scale_index_table(height, new_height);
  int bits = from->bits_per_pixel;
  for (int j = 0; j < new_height; j++) {
    // Rows are found through bytes_per_line, as they may be padded beyond their pixels and the two
    // images have different lengths.
    const char *source_row = from->data + rows[static_cast<size_t>(j)] * from->bytes_per_line;
    char *target_row = to->data + j * to->bytes_per_line;
    if (bits == 8 || bits == 16 || bits == 24 || bits == 32) {
      scale_row_copy(source_row, target_row, columns, bits / 8);
    } else {
      // Pixels of less than a byte are left unscaled, and no row is read
      // or written past its end.
      int length = width < new_width ? width : new_width;
      length = length < from->bytes_per_line ? length : from->bytes_per_line;
      length = length < to->bytes_per_line ? length : to->bytes_per_line;
      memcpy(target_row, source_row, static_cast<size_t>(length));
    }
  }
  XPutImage(display, result, copy_gc, to, 0, 0, 0, 0, static_cast<unsigned>(new_width),
            static_cast<unsigned>(new_height));
  XDestroyImage(to);
  XDestroyImage(from);
  return result;
}
