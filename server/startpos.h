// Continents and start positions.
#pragma once

void continents_number();
void start_positions_create();
