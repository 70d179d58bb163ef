/*
 * Makes city and unit packets with plain default values, which a test can alter before passing
 * them to client_receives_packet. That runs the ordinary packet writer on the connection supplied
 * by client_receives.
 */
#include "world_packets.h"

#include <cstring>

#include "client_feed.h"
#include "support.h"
#include "test_world.h"
#include "worklist.h"

city_info_packet city_packet_make(int id, int owner, int x, int y, const char *name)
{
  city_info_packet c = {};
  c.id = id;
  c.owner = owner;
  c.x = x;
  c.y = y;
  safe_strcpy_array(c.name, name);
  c.size = 1;
  // Five groups of five characters: 2 at the corners, 1 in the centre, 0 elsewhere.
  strcpy(c.city_map, "2000200000001000000020002");
  // The flags are the character '0', not zero bytes, and end with a terminator.
  memset(c.improvements, '0', B_LAST);
  c.improvements[B_LAST] = '\0';
  worklist_set_empty(&c.worklist);
  return c;
}

unit_info_packet unit_packet_make(int id, int owner, int x, int y, int homecity)
{
  unit_info_packet u = {};
  u.id = id;
  u.owner = owner;
  u.x = x;
  u.y = y;
  u.homecity = homecity;
  u.type = TEST_LAND_UNIT;
  u.movesleft = 3;
  u.hp = 10;
  return u;
}

void client_receives_packet(const city_info_packet &c)
{
  client_receives([&](connection *pc) { write_packet_city_info(pc, &c); });
}

void client_receives_packet(const unit_info_packet &u)
{
  client_receives([&](connection *pc) { write_packet_unit_info(pc, &u); });
}
