// Players with held connections whose pages the tests read back: the
// city rules fixture with the score log's state fresh for each test.
#pragma once

#include <string>
#include <vector>

#include "city_turn_fixture.h"
#include "held_output.h"
#include "scorelog.h"

struct page_seen {
  std::string text;
  int event;
};

// Pages as each player receives them.
class Pages : public CityTurnTest {
protected:
  void SetUp() override
  {
    CityTurnTest::SetUp();
    scorelog_state_reset();
    peers.open();
  }

  void TearDown() override
  {
    peers.close();
    scorelog_state_reset();
    CityTurnTest::TearDown();
  }

  std::vector<page_seen> pages_to(int player_no)
  {
    held_output::sent_log log = peers.take(player_no);
    std::vector<page_seen> pages;
    for (size_t i = 0; i < log.pages.size(); i++) {
      pages.push_back({log.pages[i], log.page_events[i]});
    }
    return pages;
  }

  // The one page the player was sent since the last look.
  std::string page_to(int player_no)
  {
    std::vector<page_seen> pages = pages_to(player_no);
    EXPECT_EQ(pages.size(), 1u);
    return pages.empty() ? "" : pages[0].text;
  }

  // n players, each with its held connection.
  void players_set(int n)
  {
    peers.close();
    game.nplayers = n;
    peers.open();
  }

  held_peers peers;
};

