// Units in cities that attack enemies next to them on their own.
#pragma once

void auto_attack_all_players();
