#include "aiops.h"

// Every operation the computer players call now lives in its module; the
// stand-in of one still to be built goes here.
