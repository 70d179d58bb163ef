#include "autoattack.h"

// Placeholder until automatic attacks are built.
void auto_attack_all_players()
{
}
