// A game built in the client's model for the diplomacy, players, spaceship
// and rates dialogs: four players (the own one, two rivals and a barbarian
// between them), nations, two governments and three advances, with the
// client connected to a scripted server that reads what it sends.
#pragma once

#include "gui_test_support.h"

#include <string>
#include <vector>

#include "fake_server.h"
#include "government.h"
#include "widget_probe.h"

// Players: 0 own ("Ada"), 1 "Bram", 2 a barbarian, 3 "Cyrus".
constexpr int OWN = 0;
constexpr int BRAM = 1;
constexpr int BARBARIAN = 2;
constexpr int CYRUS = 3;
// Governments: 0 "Despotism" (maximum rate 60), 1 "Tribe" (30).
constexpr int GOV_DESPOTISM = 0;
constexpr int GOV_TRIBE = 1;
// Advances 1 "Alphabet", 2 "Bronze", 3 "Ceramics".

class DialogWorldTest : public MainWindowTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // The next count bytes the client sent; empty when nothing came.
  std::vector<unsigned char> sent(size_t count, int millis = 1000);
  void expect_nothing_sent();
  // The packet as the server writes it, fed to the client through its
  // socket and handled.
  void server_sends_diplomacy(int type, int plrno0, int plrno1, int giver = 0,
                              int clause_type = 0, int value = 0);

  fake_server server;
  government test_governments[2];
};

// A packet of the wire: the 16-bit length, the type, then the fields.
std::vector<unsigned char> packet_bytes(int type, const std::vector<unsigned char> &fields);
// Five 32-bit values, as packets 43 to 47 and 59 carry them.
std::vector<unsigned char> uint32_fields(const std::vector<int> &values);

// The shell's window is mapped on the screen.
bool is_popped_up(Widget shell);
