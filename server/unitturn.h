// What the end of a turn does to a player's units: free upgrades by a
// wonder, hit points won and lost, triremes lost on the high seas, the fuel
// of aircraft with their return to a refuelling point (the turn end), then
// moves refilled, terrain work done, pillage, fortifying, exploring,
// connect and goto orders carried on, and the units that a square changed
// between land and ocean pushes off it (the activities).
#pragma once

struct player;
struct unit;

void player_units_turn_end(player *pplayer);
void player_units_activity_step(player *pplayer);

// Healing and the losses of a turn, with the unit's moved and paradropped
// marks cleared.
void unit_heal_step(player *pplayer, unit *punit);
// The hit points a turn gives the unit where it stands.
int unit_hp_regain(const unit *punit);
void unit_moves_refill(player *pplayer, unit *punit);

// The work done on (x, y) so far: the activity counts of the units there
// doing the activity (on the target).
int tile_activity_total(int x, int y, int activity);
int tile_activity_total_targeted(int x, int y, int activity, int target);

enum land_sea_change {
  LAND_SEA_UNCHANGED = 0,
  LAND_FROM_OCEAN = 1,
  OCEAN_FROM_LAND = 2,
};
// After (x, y) changed from old_terrain: the river, the coastal buildings
// of cities left landlocked and the continents follow a change between
// land and ocean. A land_sea_change.
int terrain_land_sea_fixup(int x, int y, int old_terrain);
// A square made from ocean keeps a river only where it joins one.
void terrain_change_cleanup(int x, int y);
// The harbours and the like of cities around (x, y) with no ocean beside
// them any more are sold.
void city_sell_coastal_buildings(int x, int y);
// The idle land units of the transporter's owner on its square go to
// sleep, so that they travel with it.
void transporter_sentry_passengers(unit *ptrans);

// Whether an aircraft of the type refuels on (x, y): an allied city or an
// airbase the player knows of, without units of others there, or a free
// place on a carrier; counted when the aircraft itself already stands
// there and takes up a place.
bool air_refuel_point_ok(int x, int y, player *pplayer, int type, bool counted);
