// The fixture of the client core's tests: a fresh model and client state,
// the recording front end emptied, the log captured and fatal ends thrown
// as fatal_stop. No connection is open at the start or after the test.
#pragma once

#include "capability.h"
#include "climisc.h"
#include "clinet.h"
#include "client_feed.h"
#include "fake_server.h"
#include "game.h"
#include "gui_recorder.h"
#include "options.h"
#include "qelclient.h"
#include "test_fatal_capture.h"
#include "test_world.h"

// A fresh log, so that a message like the last one is not folded into a
// repeat count.
inline void log_capture_restart()
{
  log_reset();
  log_setup(nullptr, LOG_NORMAL, capture);
  captured.clear();
}

class ClientTest : public FatalCaptureTest {
protected:
  void SetUp() override
  {
    FatalCaptureTest::SetUp();
    client_connection_reset();
    client_state_set(CLIENT_BOOT_STATE);
    client_game_drop_all();
    game_set_defaults();
    capability_setup();
    message_where_init();
    gui_calls_clear();
  }
  void TearDown() override
  {
    client_connection_reset();
    client_game_drop_all();
    FatalCaptureTest::TearDown();
  }
};
