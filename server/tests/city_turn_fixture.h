// The city rules fixture for the server's city refresh and city turn: ids
// come from the server's allocation, the random sequence is seeded, and
// every notice handed to the notice layer is kept for the test to read.
#pragma once

#include <string>
#include <vector>

#include "city_rules_fixture.h"
#include "plrhand.h"
#include "rand.h"
#include "srv_ids.h"

struct kept_notice {
  int player_no;
  int x;
  int y;
  int event;
  std::string text;

  bool operator==(const kept_notice &) const = default;
};

inline std::vector<kept_notice> kept_notices;

inline void notice_keep(const notice_record *notice)
{
  kept_notices.push_back(
      {notice->player_no, notice->x, notice->y, notice->event, notice->text});
}

// Every player knows every square, as the owners of established cities
// know their work areas: workers go only where their owner knows the land.
inline void map_known_to_everybody()
{
  for (int i = 0; i < map.xsize * map.ysize; i++) {
    map.tiles[i].known = ~0u;
  }
}

class CityTurnTest : public CityRulesTest {
public:
  void SetUp() override
  {
    CityRulesTest::SetUp();
    map_known_to_everybody();
    ids_reset();
    // The fixture's own ids stay clear of those the server issues.
    next_id = 30000;
    rand_seed(1);
    // Research at the price of a first advance, so that a few turns of
    // science learn nothing.
    for (player &slot : game.players) {
      slot.research = player_research{0, 1, T_NONE, -1, 0};
    }
    kept_notices.clear();
    notice_recorder_set(notice_keep);
  }

  void TearDown() override
  {
    notice_recorder_set(nullptr);
    CityRulesTest::TearDown();
  }

  // A fresh table for the next case of a table of cases.
  void case_reset()
  {
    rules_reset();
    city_rules_reset();
    map_known_to_everybody();
    kept_notices.clear();
  }

  // The texts one player was told, in order.
  static std::vector<std::string> notices_to(int player_no)
  {
    std::vector<std::string> texts;
    for (const kept_notice &notice : kept_notices) {
      if (notice.player_no == player_no) {
        texts.push_back(notice.text);
      }
    }
    return texts;
  }

  // The event of the first notice with the text, or -100 when there is none.
  static int event_of(const std::string &text)
  {
    for (const kept_notice &notice : kept_notices) {
      if (notice.text == text) {
        return notice.event;
      }
    }
    return -100;
  }

  unit *add_supported(city *home, int type, int x, int y)
  {
    unit *punit = add_unit(home->owner, type, x, y);
    punit->homecity = home->id;
    unit_list_put_back(&home->supported_units, punit);
    return punit;
  }
};
