// A player's spaceship: the record, its constructor, the count of placed
// structurals and the fixed layout of the part positions. The figures
// derived from the placed parts come with the space race (server).
#pragma once

constexpr int NUM_SS_STRUCTURALS = 32;
constexpr int NUM_SS_COMPONENTS = 16;
constexpr int NUM_SS_MODULES = 12;

enum spaceship_state {
  SSHIP_NONE = 0,
  SSHIP_STARTED = 1,
  SSHIP_LAUNCHED = 2,
  SSHIP_ARRIVED = 3,
};

struct spaceship {
  int structurals;
  int components;
  int modules;
  unsigned char structure[NUM_SS_STRUCTURALS];
  int fuel;
  int propulsion;
  int habitation;
  int life_support;
  int solar_panels;
  int state;
  int launch_year; // 9999: not launched
  int population;
  int mass;
  double support_rate;
  double energy_rate;
  double success_rate;
  double travel_time;
};

// One place on the ship picture: its position (in quarters of a part
// picture, to the picture's centre) and the structural that must be placed
// before a part there counts, -1 for none.
struct spaceship_slot {
  int x;
  int y;
  int required;
};

extern const spaceship_slot spaceship_structural_slots[NUM_SS_STRUCTURALS];
// Fuel component i is slot 2i, propulsion i slot 2i + 1.
extern const spaceship_slot spaceship_component_slots[NUM_SS_COMPONENTS];
// Habitation i is slot 3i, life support 3i + 1, solar panels 3i + 2.
extern const spaceship_slot spaceship_module_slots[NUM_SS_MODULES];

void spaceship_clear(spaceship *ship);
int spaceship_structurals_count(const spaceship *ship);
