// The choice dialogs in a real game against the real qelserver: what the
// server makes of each answer.
#include <gtest/gtest.h>

#include "real_game.h"

namespace {

class ChoiceDialogsGame : public RealGameTest {};

}  // namespace
