#include "nation.h"

nation *nations;
