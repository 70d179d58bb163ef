// The output window at the bottom of the main window, which shows every
// line the client has for the player, and the chat line under it.
#pragma once

#include <X11/Intrinsic.h>

// The file the export writes, in the working folder.
#define OUTPUT_EXPORT_FILE "qelgame.log"
// The longest chat message sent; the rest of a longer line is left out.
constexpr int CHAT_LINE_MAX = 1526;

// The whole text of the window into OUTPUT_EXPORT_FILE, created or
// truncated, between two lines that say so.
void output_window_export();
void output_window_clear();
// Sends the chat line's text, if any, and empties it.
void send_input_line(Widget w);
