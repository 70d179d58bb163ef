// The output window and the chat line in the X start-up of this process:
// lines wrapped at the window's width with the caret at the start of the
// last one, Clear, the bytes of two exports in a row and a failing one,
// and the chat line's Return against a scripted server.
#include <gtest/gtest.h>

#include <X11/StringDefs.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/AsciiText.h>
#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "chatline.h"
#include "fake_server.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_test_support.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "test_process.h"

namespace {

using OutputWindow = MainWindowTest;
using ChatLine = MainWindowTest;

// Words of nine letters: a line of L >= 99 characters breaks after ten.
std::string words(int count)
{
  std::string text;
  for (int i = 0; i < count; i++) {
    text += (i > 0 ? " " : "") + std::string(9, static_cast<char>('a' + i % 26));
  }
  return text;
}

// Runs in a fresh folder and comes back.
class InFolder {
public:
  explicit InFolder(const std::string &dir)
  {
    char here[4096];
    saved = getcwd(here, sizeof(here)) ? here : ".";
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  ~InFolder() { EXPECT_EQ(chdir(saved.c_str()), 0); }

private:
  std::string saved;
};

}  // namespace

TEST_F(OutputWindow, LinesWrapAtTheComputedWidthAndTheCaretStartsTheLastLine)
{
  XFontStruct *font = XLoadQueryFont(display, "7x13");
  ASSERT_NE(font, nullptr);
  XtVaSetValues(output_window_text, XtNfont, font, nullptr);
  // The main window stretches the bottom form to the width of the forms
  // above it; the wrap is computed from the width the window has.
  XtVaSetValues(output_window_text, XtNresizable, True, nullptr);
  XtVaSetValues(output_window_text, XtNwidth, 710, nullptr);
  ASSERT_EQ(widget_width(output_window_text), 710);
  const std::string before = text_of(output_window_text);

  // 710 / 7 - 1 = 100 characters.
  output_window_append(words(30).c_str());
  // The blanks after the tenth and the twentieth word break the lines.
  std::string expected = before + "\n" + words(30);
  expected[before.size() + 1 + 99] = '\n';
  expected[before.size() + 1 + 199] = '\n';
  EXPECT_EQ(text_of(output_window_text), expected);
  EXPECT_EQ(XawTextGetInsertionPoint(output_window_text),
            static_cast<XawTextPosition>(before.size() + 1 + 200));

  // A text with its own breaks keeps them; a short one is not wrapped.
  output_window_append("first\nsecond\nthird");
  std::string text = text_of(output_window_text);
  EXPECT_EQ(text.substr(text.size() - 19), "\nfirst\nsecond\nthird");
  EXPECT_EQ(XawTextGetInsertionPoint(output_window_text),
            static_cast<XawTextPosition>(text.size() - 5));

  // A window narrower than 33 characters wraps at 32.
  XtVaSetValues(output_window_text, XtNresizable, True, nullptr);
  XtVaSetValues(output_window_text, XtNwidth, 150, nullptr);
  ASSERT_EQ(widget_width(output_window_text), 150);
  output_window_clear();
  EXPECT_EQ(text_of(output_window_text), "Cleared output window.");
  output_window_append(words(4).c_str());
  EXPECT_EQ(text_of(output_window_text),
            "Cleared output window.\n" + words(3) + "\n" + std::string(9, 'd'));
  XFreeFont(display, font);
}

TEST_F(OutputWindow, TwoExportsInARowAndOneThatCannotWrite)
{
  const std::string licence = text_of(output_window_text);
  ASSERT_EQ(licence.substr(0, 20), "Marovan 1.11.4 comes");
  std::string dir = temp_dir_make();
  {
    InFolder in(dir);
    output_window_export();
    output_window_export();
  }
  EXPECT_EQ(file_read_all(dir + "/qelgame.log"),
            licence + "\nExporting output window to qelgame.log ..." + "\nExport complete." +
                "\nExporting output window to qelgame.log ...");
  EXPECT_EQ(last_line_of(output_window_text), "Export complete.");

  std::string blocked = temp_dir_make();
  ASSERT_EQ(mkdir((blocked + "/qelgame.log").c_str(), 0700), 0);
  {
    InFolder in(blocked);
    output_window_export();
  }
  EXPECT_EQ(last_line_of(output_window_text), "Could not create qelgame.log: Is a directory");
}

TEST_F(ChatLine, ReturnSendsAtMostTheLongestMessageAndEmptiesTheLine)
{
  fake_server server = fake_server_start();
  fake_server_connect_client(server);
  // As a successful Connect leaves it.
  XtSetSensitive(toplevel, True);
  int type = 0;
  void *join = fake_server_next_packet(server, &type);
  ASSERT_NE(join, nullptr);
  packet_record_free(type, join);

  std::string long_line(2000, 'x');
  long_line[0] = 'H';
  XtVaSetValues(input_line_text, XtNstring, long_line.c_str(), nullptr);
  key_press(input_line_text, XK_Return);
  auto *chat = static_cast<generic_message_packet *>(fake_server_next_packet(server, &type));
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(type, PKT_CHAT_MSG);
  EXPECT_EQ(std::string(chat->message), long_line.substr(0, CHAT_LINE_MAX));
  packet_record_free(type, chat);
  EXPECT_EQ(text_of(input_line_text), "");

  // An empty line sends nothing.
  key_press(input_line_text, XK_Return);
  EXPECT_EQ(fake_server_next_packet(server, &type, 300), nullptr);
  fake_server_stop(server);
}
