#include "chatline.h"

#include <X11/StringDefs.h>
#include <X11/Xaw/AsciiText.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "clinet.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "packets.h"
#include "packets_generic.h"
#include "shared.h"
#include "support.h"

namespace {

constexpr int CHAR_WIDTH_WITHOUT_FONT = 10;
constexpr int LINE_LENGTH_MIN = 32;

// Measured at the first line and kept: the font does not change. A new
// output window (the tests build one after another) is measured anew.
int char_width = 0;
Widget char_width_widget = nullptr;

int output_char_width()
{
  if (char_width_widget != output_window_text) {
    char_width_widget = output_window_text;
    XFontStruct *font = nullptr;
    XtVaGetValues(output_window_text, XtNfont, &font, nullptr);
    int width = font ? XTextWidth(font, "M", 1) : 0;
    char_width = width > 0 ? width : CHAR_WIDTH_WITHOUT_FONT;
  }
  return char_width;
}

// The characters that fit on one line of the window, less one.
size_t output_line_length()
{
  Dimension width = 0;
  XtVaGetValues(output_window_text, XtNwidth, &width, nullptr);
  int length = width / output_char_width() - 1;
  return static_cast<size_t>(length > LINE_LENGTH_MIN - 1 ? length : LINE_LENGTH_MIN);
}

// The text goes in at the end of the source, which stays read-only for
// the player. Replacing the whole string would cost a copy of everything
// shown so far for each line.
void output_text_insert(XawTextPosition at, const std::string &text)
{
  Widget source = XawTextGetSource(output_window_text);
  XawTextBlock block = {0, static_cast<int>(text.size()), const_cast<char *>(text.data()),
                        XawFmt8Bit};
  XtVaSetValues(source, XtNeditType, XawtextEdit, nullptr);
  XawTextReplace(output_window_text, at, at, &block);
  XtVaSetValues(source, XtNeditType, XawtextRead, nullptr);
}

void line_appendf(const char *format, const char *argument)
{
  char line[600];
  safe_snprintf(line, sizeof(line), format, argument);
  output_window_append(line);
}

}  // namespace

void output_window_append(const char *text)
{
  if (!output_window_text) {
    return;
  }
  std::string line = "\n";
  line += text;
  size_t length = output_line_length();
  if (line.size() - 1 > length) {
    wordwrap_text(line.data() + 1, static_cast<int>(length));
  }
  XawTextDisableRedisplay(output_window_text);
  XawTextPosition end = XawTextLastPosition(output_window_text);
  output_text_insert(end, line);
  // The caret at the start of the new text's last line scrolls it into
  // view.
  XawTextSetInsertionPoint(output_window_text,
                           end + static_cast<XawTextPosition>(line.rfind('\n')) + 1);
  XawTextEnableRedisplay(output_window_text);
}

void output_window_export()
{
  output_window_append("Exporting output window to " OUTPUT_EXPORT_FILE " ...");
  const char *text = nullptr;
  XtVaGetValues(output_window_text, XtNstring, &text, nullptr);
  FILE *file = fopen(OUTPUT_EXPORT_FILE, "w");
  if (!file) {
    line_appendf("Could not create " OUTPUT_EXPORT_FILE ": %s", error_text(errno));
    return;
  }
  size_t size = text ? strlen(text) : 0;
  bool written = fwrite(text ? text : "", 1, size, file) == size;
  int write_errno = errno;
  if (fclose(file) != 0 && written) {
    written = false;
    write_errno = errno;
  }
  if (!written) {
    line_appendf("Could not write " OUTPUT_EXPORT_FILE ": %s", error_text(write_errno));
    return;
  }
  output_window_append("Export complete.");
}

void output_window_clear()
{
  XtVaSetValues(output_window_text, XtNstring, "Cleared output window.", nullptr);
}

void send_input_line(Widget w)
{
  const char *text = nullptr;
  XtVaGetValues(w, XtNstring, &text, nullptr);
  if (text && text[0] != '\0') {
    generic_message_packet chat = {};
    safe_strlcpy(chat.message, text, CHAT_LINE_MAX + 1);
    write_packet_generic_message(server_connection_if_open(), PKT_CHAT_MSG, &chat);
  }
  XtVaSetValues(w, XtNstring, "", nullptr);
}
