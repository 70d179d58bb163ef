// Placeholder until the city rules' build permissions are built in the
// common code: the two tests the client's change of production asks, under
// the names they will have there.
#pragma once

struct city;

// The improvement exists, the city lacks it and its owner knows the
// improvement's advance.
bool city_impr_buildable(const city *pcity, int id);
// The city's owner may build the unit type now.
bool city_unit_buildable_now(const city *pcity, int type);
