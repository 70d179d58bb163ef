#include "meta.h"

#include <cstdlib>
#include <cstring>

#include "game.h"
#include "support.h"

void metaserver_address_split()
{
  char *colon = strchr(game.metaserver, ':');
  if (!colon) {
    return;
  }
  int port = atoi(colon + 1);
  if (port != 0) {
    game.metaserver_port = static_cast<uint16_t>(port);
  }
  *colon = '\0';
}

const char *metaserver_address_text()
{
  static char text[300];
  if (game.metaserver_port == DEFAULT_META_SERVER_PORT) {
    safe_strlcpy(text, game.metaserver, sizeof(text));
  } else {
    safe_snprintf(text, sizeof(text), "%s:%d", game.metaserver,
                  game.metaserver_port);
  }
  return text;
}

// Placeholder until the directory socket is built.
void metaserver_open()
{
}

// Placeholder until the report datagram is built.
int metaserver_report_send(int, int)
{
  return 0;
}
