// A player's spaceship: the record, its constructor, the count of placed
// structurals, the fixed layout of the part positions and the order in
// which parts are placed automatically (by computer players and by a
// client that places its own). The figures derived from the placed parts
// come with the space race (server).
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

// Automatic placement, one part at a time. Each answers a spaceship
// action (SSHIP_ACT_PLACE_*) or its argument.
// The kind of module to place next: habitation, life support and solar
// panels kept in balance, a peaceful government favouring life support
// over more crew.
int spaceship_module_action_next(const spaceship *ship, bool nice);
// The modules of the kind that action places.
int spaceship_modules_of_action(const spaceship *ship, int action);
// Fuel and propulsion alternate, fuel first.
int spaceship_component_action_next(const spaceship *ship);
// The structural to place next: structural 0 first, then the first free
// one down the chain under the structural the placed parts need most (the
// one under the first module of each kind, then under any placed
// component, then under any placed module, else the lowest free one); -1
// when every structural is placed.
int spaceship_structural_next(const spaceship *ship);
