// A player's spaceship: the record, its constructor, and the fixed layout
// of the part positions on the ship, each with the structural that must be
// placed before it.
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

// A place on the ship picture's grid and the structural placed before it
// (-1: none).
struct sship_part_info {
  int x;
  int y;
  int required;
};

extern const sship_part_info structurals_info[NUM_SS_STRUCTURALS];
extern const sship_part_info components_info[NUM_SS_COMPONENTS];
extern const sship_part_info modules_info[NUM_SS_MODULES];

void spaceship_clear(spaceship *ship);
// The placed structurals.
int spaceship_structurals_count(const spaceship *ship);
