// A player's spaceship. This holds the record and its constructor; the part
// layout and the counts come with the space race.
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

void spaceship_clear(spaceship *ship);
