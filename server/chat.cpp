#include "chat.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "game.h"
#include "packets_generic.h"
#include "player.h"
#include "plrhand.h"
#include "shared.h"
#include "stdinhand.h"
#include "support.h"

namespace {

// Nothing behind a control character reaches anyone.
void chat_cut_at_control(char *message)
{
  for (char *c = message; *c; c++) {
    if (!isprint(static_cast<unsigned char>(*c) & 0x7f)) {
      *c = '\0';
      return;
    }
  }
}

void chat_broadcast(const player *sender, const char *message)
{
  player_notify(nullptr, "<%s> %s", sender->name, message);
}

// A line "name: text". True when it was handled as an address (delivered,
// or answered with why not); false when it is an ordinary line after all.
bool chat_private(player *sender, const char *message, const char *colon)
{
  char name[MAX_LEN_NAME];
  size_t length = static_cast<size_t>(colon - message);
  safe_strlcpy(name, message, std::min(length + 1, sizeof(name)));
  int result;
  player *receiver = player_by_name_prefix(name, &result);
  if (receiver) {
    const char *text = colon + 1;
    if (*text == ' ') {
      text++;
    }
    player_notify(sender, "->*%s* %s", receiver->name, text);
    player_notify(receiver, "*%s* %s", sender->name, text);
    return true;
  }
  if (result == PREFIX_AMBIGUOUS) {
    player_notify(sender, "Game: %s is an ambiguous name-prefix.", name);
    return true;
  }
  // Words before a colon are a sentence, not a name.
  if (memchr(message, ' ', length)) {
    return false;
  }
  player_notify(sender, "Game: There's no player by the name %s.", name);
  return true;
}

}  // namespace

void handle_chat_message(player *sender, generic_message_packet *packet)
{
  char *message = packet->message;
  chat_cut_at_control(message);
  if (message[0] == '/') {
    command_line_execute(sender, message);
    return;
  }
  const char *colon = strchr(message, ':');
  if (colon && colon != message && chat_private(sender, message, colon)) {
    return;
  }
  chat_broadcast(sender, message);
}
