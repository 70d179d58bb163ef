// The server's operations that the computer players call. They act only
// through these, exactly as a human client's requests would, so that every
// notice and packet of an action also goes out for theirs. The real ones
// come through their own modules' headers below; the ones whose modules
// are still to be built are stand-ins here that change nothing and answer
// that nothing happened. Whoever builds one moves it to its module and
// deletes the stand-in: the computer players include only this header.
#pragma once

#include "barbarian.h"
#include "cityhand.h"
#include "cityrefresh.h"
#include "citytools.h"
#include "citytransfer.h"
#include "cityturn.h"
#include "cityworkers.h"
#include "combat.h"
#include "gotohand.h"
#include "plrhand.h"
#include "spacerace.h"
#include "techtools.h"
#include "unithand.h"
#include "unitmove.h"
#include "unittools.h"

struct city;
struct player;
struct unit;
