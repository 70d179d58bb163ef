// Helpers of the tests that play games on the real qelserver: settings
// and the end of the process over its console, and a client's wait for a
// packet; a step that goes wrong adds a test failure.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "join_client.h"
#include "packets_catalogue.h"
#include "server_process.h"

inline void quit(running_server &s)
{
  process_send(s.child, "quit\n");
  process_result result = process_finish(s.child, 60.0);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.signal, 0);
}

inline void settings_send(running_server &s, const std::vector<std::string> &settings)
{
  for (const std::string &setting : settings) {
    process_send(s.child, "set " + setting + "\n");
  }
}

// Packets until the one the test asks for; false when none came in time.
template <typename Test>
bool packet_wait(test_client &client, int wanted, Test test)
{
  for (;;) {
    int type = -1;
    void *record = client_next_packet(client, &type, 10000);
    if (!record) {
      return false;
    }
    bool found = type == wanted && test(record);
    packet_record_free(type, record);
    if (found) {
      return true;
    }
  }
}
