// The built-in resources of class Marovan.
#pragma once

#include <X11/Intrinsic.h>

// Null-terminated; the first line ("gotAppDefFile") is not handed to the
// toolkit.
extern String fallback_resources[];
