// What the server tells players and does to them as a whole, on a
// hand-made world with held connections: the squares notices carry, the
// page limit, embassy notices, the player record, first contact, pacts
// cancelled until war, and a removal that the game no longer allows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events.h"
#include "handcheck.h"
#include "packets.h"
#include "packets_generic.h"
#include "nation.h"
#include "plrhand.h"
#include "running_game_fixture.h"
#include "test_log_capture.h"
#include "unittools.h"

namespace {

using held_output::sent_log;
using texts = std::vector<std::string>;

class PlayerNoticesTest : public RunningGameTest {
protected:
  // The texts of the notices in what was sent.
  static texts notice_texts(const sent_log &log)
  {
    texts list;
    for (const generic_message_packet &notice : log.notices) {
      list.push_back(notice.message);
    }
    return list;
  }
};

TEST_F(PlayerNoticesTest, ANoticeCarriesItsSquareOnlyToThoseWhoKnowItWhileTheGameRuns)
{
  tile_mark_known(3, 4, &game.players[0]);
  player_notify_at(nullptr, 3, 4, E_CITY_GROWTH, "Game: Grown.");
  struct seen {
    int x, y, event;
  };
  auto first_notice = [this](int player_no) {
    sent_log log = take(player_no);
    EXPECT_EQ(log.notices.size(), 1u);
    const generic_message_packet &n = log.notices.at(0);
    return seen{n.x, n.y, n.event};
  };
  seen knows = first_notice(0);
  EXPECT_EQ((std::vector<int>{knows.x, knows.y, knows.event}), (std::vector<int>{3, 4, 6}));
  seen unknown = first_notice(1);
  EXPECT_EQ((std::vector<int>{unknown.x, unknown.y, unknown.event}), (std::vector<int>{0, 0, 6}));

  // Before the game runs no square is told.
  server_state = SELECT_RACES_STATE;
  player_notify_at(&game.players[0], 3, 4, E_CITY_GROWTH, "Game: Grown.");
  seen early = first_notice(0);
  EXPECT_EQ((std::vector<int>{early.x, early.y}), (std::vector<int>{0, 0}));

  // Without a square: 255 on the wire, no event.
  player_notify(&game.players[1], "Game: Plain %d.", 7);
  sent_log plain = take(1);
  ASSERT_EQ(plain.notices.size(), 1u);
  EXPECT_STREQ(plain.notices[0].message, "Game: Plain 7.");
  EXPECT_EQ((std::vector<int>{plain.notices[0].x, plain.notices[0].y, plain.notices[0].event}),
            (std::vector<int>{255, 255, -1}));
  EXPECT_TRUE(take(0).notices.empty());
}

TEST_F(PlayerNoticesTest, APageFitsInOnePacketOrIsNotSentAtAll)
{
  log_setup(nullptr, LOG_NORMAL, capture);
  // 10 + 20 + 1503 characters and the two newlines: 1535.
  std::string caption(10, 'c');
  std::string headline(20, 'h');
  std::string body(1503, 'b');
  page_player(&game.players[0], caption.c_str(), headline.c_str(), body.c_str());
  sent_log sent = take(0);
  ASSERT_EQ(sent.pages.size(), 1u);
  EXPECT_EQ(sent.pages[0], caption + "\n" + headline + "\n" + body);
  EXPECT_TRUE(captured.empty());

  body += 'b';
  page_player_generic(nullptr, caption.c_str(), headline.c_str(), body.c_str(), -2);
  EXPECT_EQ(captured, (texts{"1: Message too long in page_player_generic!!"}));
  for (int i = 0; i < game.nplayers; i++) {
    EXPECT_TRUE(take(i).pages.empty()) << i;
  }
}

TEST_F(PlayerNoticesTest, EmbassyHoldersAreToldAndThePlayerRecordGoesOutInFull)
{
  game.players[1].embassy = 1u << 0;  // Bo and Cy have embassies with Ann
  game.players[2].embassy = 1u << 0;
  embassy_holders_notify(&game.players[0], &game.players[2], "Game: Ann %s.", "moves");
  EXPECT_EQ(notice_texts(take(1)), texts{"Game: Ann moves."});
  EXPECT_TRUE(take(2).notices.empty());  // excluded, embassy or not
  EXPECT_TRUE(take(0).notices.empty());

  // Cy is not connected: its record has no capabilities; Bo's has his.
  held_peers::peer_close(&game.players[2]);
  safe_strcpy_array(game.players[1].addr, "10.0.0.2");
  player_info_send(nullptr, &game.players[0]);
  sent_log records = take(0);
  ASSERT_EQ(records.players.size(), 3u);
  EXPECT_STREQ(records.players[1].capability, held_output::PEER_CAPS);
  EXPECT_STREQ(records.players[1].addr, "10.0.0.2");
  EXPECT_STREQ(records.players[2].capability, "");
  EXPECT_STREQ(records.players[2].name, "Cy");
}

TEST_F(PlayerNoticesTest, PlayersMeetOnceNeutralAmongHumansAtWarWithTheComputer)
{
  game.players[2].ai.control = 1;
  unit_spawn(&game.players[0], 3, 3, U_WARRIORS, false, 0, -1);
  take(0);
  unit_spawn(&game.players[1], 4, 3, U_WARRIORS, false, 0, -1);
  EXPECT_EQ(game.players[0].diplstates[1].type, DS_NEUTRAL);
  EXPECT_EQ(game.players[1].diplstates[0].type, DS_NEUTRAL);
  EXPECT_EQ(event_of("Game: You have made contact with the Belori, ruled by Bo."), E_FIRST_CONTACT);
  EXPECT_EQ(notices_to(0), texts{"Game: You have made contact with the Belori, ruled by Bo."});
  EXPECT_EQ(notices_to(1), texts{"Game: You have made contact with the Ardani, ruled by Ann."});
  sent_log ann = take(0);
  EXPECT_EQ(ann.count("player 0"), 1);  // each record to itself and to the other
  EXPECT_EQ(ann.count("player 1"), 1);

  // A second meeting changes nothing.
  kept_notices.clear();
  unit_spawn(&game.players[1], 4, 4, U_WARRIORS, false, 0, -1);
  EXPECT_TRUE(kept_notices.empty());

  // The computer is met at war; barbarians and the dead are never met.
  unit_spawn(&game.players[2], 2, 3, U_WARRIORS, false, 0, -1);
  EXPECT_EQ(game.players[0].diplstates[2].type, DS_WAR);
  EXPECT_EQ(game.players[2].diplstates[0].type, DS_WAR);
  for (int i : {0, 1}) {
    game.players[i].diplstates[2].type = DS_NO_CONTACT;
    game.players[2].diplstates[i].type = DS_NO_CONTACT;
  }
  game.players[2].ai.is_barbarian = 1;
  player_first_contact(&game.players[0], &game.players[2], 2, 3);
  EXPECT_EQ(game.players[0].diplstates[2].type, DS_NO_CONTACT);
  game.players[2].ai.is_barbarian = 0;
  game.players[2].is_alive = 0;
  player_first_contact(&game.players[2], &game.players[0], 2, 3);
  EXPECT_EQ(game.players[0].diplstates[2].type, DS_NO_CONTACT);
}

TEST_F(PlayerNoticesTest, PactsAreCancelledStepByStepUntilWar)
{
  diplstate_both(0, 1, DS_ALLIANCE);
  diplstate_both(0, 2, DS_CEASEFIRE);
  game.players[2].is_alive = 0;  // the dead keep their pacts
  cancel_pacts_until_war(&game.players[0]);
  EXPECT_EQ(game.players[0].diplstates[1].type, DS_WAR);
  EXPECT_EQ(game.players[1].diplstates[0].type, DS_WAR);
  EXPECT_EQ(game.players[1].diplstates[0].turns_left, 16);
  EXPECT_EQ(game.players[0].diplstates[2].type, DS_CEASEFIRE);
  // Alliance to peace costs 250, peace to neutral 200, neutral to war 0.
  EXPECT_EQ(game.players[0].reputation, 550);
  const char *own = "Game: The diplomatic state between the Ardani and the Belori is now %s.";
  const char *other = "Game: The diplomatic state between the Belori and the Ardani is now %s.";
  auto text = [](const char *format, const char *value) {
    char line[200];
    safe_snprintf(line, sizeof(line), format, value);
    return std::string(line);
  };
  texts to_ann, to_bo;
  for (auto [reputation, state] : {std::pair{750, "Peace"}, std::pair{550, "Neutral"},
                                   std::pair{550, "War"}}) {
    to_ann.push_back(text("Game: Your reputation is now %s.", reputation_label(reputation)));
    to_ann.push_back(text(own, state));
    to_bo.push_back("Game: Ann cancelled the diplomatic agreement!");
    to_bo.push_back(text(other, state));
  }
  EXPECT_EQ(notices_to(0), to_ann);
  EXPECT_EQ(notices_to(1), to_bo);
  EXPECT_EQ(event_of(text(other, "War")), E_CANCEL_PACT);

  // A request names another player of the game.
  for (int other : {0, -1, 3}) {
    generic_integer_packet request = {other};
    EXPECT_FALSE(request_check(&game.players[0], PKT_PLAYER_CANCEL_PACT, &request)) << other;
  }
  generic_integer_packet bo = {1};
  EXPECT_TRUE(request_check(&game.players[0], PKT_PLAYER_CANCEL_PACT, &bo));

  // A new game that has not started keeps every pact.
  game.fresh_game = 1;
  diplstate_both(0, 1, DS_PEACE);
  cancel_pacts_until_war(&game.players[0]);
  EXPECT_EQ(game.players[0].diplstates[1].type, DS_PEACE);
}

TEST_F(PlayerNoticesTest, AStartedGameKeepsItsPlayers)
{
  log_setup(nullptr, LOG_NORMAL, capture);
  EXPECT_FALSE(player_remove(&game.players[1]));
  EXPECT_EQ(captured, (texts{"0: You can't remove players after the game has started!"}));
  EXPECT_EQ(game.nplayers, 3);
  EXPECT_STREQ(game.players[1].name, "Bo");
  EXPECT_NE(game.players[1].conn, nullptr);
  EXPECT_TRUE(take(0).order.empty());
}

}  // namespace
