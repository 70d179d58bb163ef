#include "handcheck.h"

#include "packets.h"
#include "packets_generic.h"
#include "plrhand.h"

namespace {

using request_check_fn = bool (*)(player *pplayer, const void *packet);

bool report_request_check(player *pplayer, const void *packet)
{
  int report = static_cast<const generic_integer_packet *>(packet)->value;
  switch (report) {
  case 0:
  case 1:
  case 2:
  case 4:
  case 5:
    return true;
  default:
    player_notify(pplayer, "Game: request for unknown report (type %d)", report);
    return false;
  }
}

// The check of each type whose handler uses what the packet carries; each
// handler still to be built brings its check along.
request_check_fn request_check_of(int type)
{
  switch (type) {
  case PKT_REPORT_REQUEST:
    return report_request_check;
  default:
    return nullptr;
  }
}

}  // namespace

bool request_check(player *pplayer, int type, const void *packet)
{
  request_check_fn check = request_check_of(type);
  return !check || check(pplayer, packet);
}
