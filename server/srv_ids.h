// Ids of cities and units: one space of 16-bit ids, issued from 101 upward
// and never issued again while a city or unit holds it.
#pragma once

#include <cstdint>

// The last id issued; 100 at start, not saved with the game.
extern uint16_t id_counter;

void id_mark_taken(int id);
void id_mark_free(int id);
int id_is_taken(int id);
int id_next_free();
// After a load: the counter moves on until the id it stood at was free.
void id_counter_pass_taken();

// Back to the state of a fresh process (counter 100, nothing taken). For
// tests.
void ids_reset();
