#include "spaceship.h"

const spaceship_slot spaceship_structural_slots[NUM_SS_STRUCTURALS] = {
  {19, 13, -1}, {19, 15, 0},  {19, 11, 0},  {19, 17, 1},  {19, 9, 2},   {19, 19, 3},
  {17, 9, 4},   {17, 19, 5},  {21, 11, 2},  {21, 17, 3},  {15, 9, 6},   {15, 19, 7},
  {23, 11, 8},  {23, 17, 9},  {13, 9, 10},  {13, 19, 11}, {11, 9, 14},  {11, 19, 15},
  {9, 9, 16},   {9, 19, 17},  {7, 9, 18},   {7, 19, 19},  {19, 7, 4},   {19, 21, 5},
  {19, 5, 22},  {19, 23, 23}, {21, 5, 24},  {21, 23, 25}, {23, 5, 26},  {23, 23, 28},
  {5, 9, 20},   {5, 19, 21},
};

const spaceship_slot spaceship_component_slots[NUM_SS_COMPONENTS] = {
  {21, 13, 0}, {24, 13, 12}, {21, 15, 1},  {24, 15, 13}, {21, 9, 8},   {24, 9, 12},
  {21, 19, 9}, {24, 19, 13}, {21, 7, 22},  {24, 7, 28},  {21, 21, 23}, {24, 21, 29},
  {21, 3, 26}, {24, 3, 28},  {21, 25, 27}, {24, 25, 29},
};

const spaceship_slot spaceship_module_slots[NUM_SS_MODULES] = {
  {16, 12, 0}, {16, 16, 1}, {14, 6, 10}, {12, 16, 15}, {12, 12, 14}, {14, 22, 11},
  {8, 12, 18}, {8, 16, 19}, {6, 6, 20},  {4, 16, 31},  {4, 12, 30},  {6, 22, 21},
};

void spaceship_clear(spaceship *ship)
{
  *ship = spaceship{};
  ship->state = SSHIP_NONE;
  ship->launch_year = 9999;
}

int spaceship_structurals_count(const spaceship *ship)
{
  int count = 0;
  for (unsigned char placed : ship->structure) {
    count += placed ? 1 : 0;
  }
  return count;
}
