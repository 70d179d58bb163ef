#include "chat.h"

#include <cctype>

#include "packets_generic.h"
#include "stdinhand.h"

void handle_chat_message(player *sender, generic_message_packet *packet)
{
  // Nothing behind a control character reaches anyone.
  for (char *c = packet->message; *c; c++) {
    if (!isprint(static_cast<unsigned char>(*c) & 0x7f)) {
      *c = '\0';
      break;
    }
  }
  if (packet->message[0] == '/') {
    command_line_execute(sender, packet->message);
    return;
  }
  // Placeholder until chat is built: other lines reach nobody yet.
}
