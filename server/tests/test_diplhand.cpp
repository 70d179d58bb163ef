// Diplomacy meetings over loopback: three joined clients of a running game
// in this process (Ann, Bo and Cy, players 0 to 2), a small world with a
// city each, and the meeting packets as the real encoders write them. The
// clients see only what the server sends; the model shows the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "city.h"
#include "city_world.h"
#include "diplhand.h"
#include "diptreaty.h"
#include "game.h"
#include "gamelog.h"
#include "government.h"
#include "join_client.h"
#include "loop_fixture.h"
#include "map.h"
#include "maphand.h"
#include "nation_fixture.h"
#include "packets.h"
#include "packets_request.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "sernet.h"
#include "srv_main.h"
#include "tech.h"
#include "test_process.h"
#include "unittools.h"
#include "unittype.h"
#include "test_world.h"

namespace {

using texts = std::vector<std::string>;

// The values follow the order in which SetUp joins the leaders, so one name serves as player
// number, as index into peer and as bit position in an embassy mask.
enum { ANN, BO, CY };
// Indexes into the four advances that SetUp names. Entry 0 is the "None" advance and
// game.num_tech_types is 4, so 4 is the first number past the rules.
enum { T_BRONZE = 1, T_ALPHABET = 2, T_WRITING = 3 };

// A test writes requests with send and checks the outcome twice: through got or meeting_view for
// what a client was told, and through meeting, table and game.players for what the server holds.
// Both reading calls consume the packets, so an expectation covers what arrived since the last
// read, and leftovers must be drained before the step under test.
class Meetings : public Peers {
protected:
  // The global governments pointer refers to this member between SetUp and TearDown, so it has to
  // live as long as the test does.
  government rules_government = {};
  test_client *peer[3] = {};
  city *ann_city = nullptr;
  city *bo_city = nullptr;

  void SetUp() override
  {
    Peers::SetUp();
    world_reset(12, 8, T_GRASSLAND);
    for (int x = 0; x < 12; x++) {
      // Row 7 is the only ocean. It lets the sea map clause be told from the world map clause: a
      // tile in this row can pass with the former.
      tile_set_terrain(x, 7, T_OCEAN);
    }
    nations_fixture_set(nations_default());
    government_setup(&rules_government, 0, "Despotism");
    governments = &rules_government;
    game.government_count = 1;
    city_game_rules_set();
    const char *names[] = {"None", "Bronze Working", "Alphabet", "Writing"};
    for (int tech = 0; tech < 4; tech++) {
      // The advances table is global, so each entry is cleared first and nothing set by an earlier
      // test remains beside the name.
      advances[tech] = advance{};
      safe_strcpy_array(advances[tech].name, names[tech]);
    }
    game.num_tech_types = 4;

    const char *leaders[] = {"Ann", "Bo", "Cy"};
    for (int i = 0; i < 3; i++) {
      // The address of the client is kept, not a copy, because later reads and writes go through
      // this same connection.
      peer[i] = &joined(leaders[i]);
    }
    for (int i = 0; i < 3; i++) {
      player *pplayer = &game.players[i];
      pplayer->race = i;
      pplayer->government = 0;
      pplayer->economic.gold = 100;
      pplayer->invs[A_NONE] = TECH_KNOWN;
      // The map made here is released by the loop in TearDown.
      player_map_create(pplayer);
      // Drops what the client was sent while joining, so that the first look in a test shows only
      // that test's packets.
      client_packets(*peer[i], 50);
    }
    game.fresh_game = 0;
    server_state = RUN_GAME_STATE;
    // Ann and Cy have embassies with Bo; Bo has none.
    game.players[ANN].embassy = 1u << BO;
    // An embassy is a bit per player known: 1u << BO is 2. The missing embassy on Bo's side is
    // what lets the tests show a request refused for that reason alone.
    game.players[CY].embassy = 1u << BO;
    ann_city = city_make(ANN, 2, 3, "Ankh");
    bo_city = city_make(BO, 9, 3, "Bel");
  }

  void TearDown() override
  {
    // Treaties go first, while the players their clauses point to are still in place. The base
    // class tears down last, since the fixture's own world rests on it.
    treaties_free_all();
    for (player &slot : game.players) {
      player_map_free(&slot);
    }
    free(rules_government.ruler_titles);
    // The pointer would otherwise outlive the member it refers to.
    governments = nullptr;
    nations_fixture_clear();
    Peers::TearDown();
  }

  // The id is 500 plus the owner, so Ankh is 500 and Bel is 501. Expected packets and the hostile
  // requests use these numbers literally. Vision is added after the setup, and the owner then sees
  // the surroundings.
  city *city_make(int owner, int x, int y, const char *name)
  {
    city *pcity = world_add_city(owner, 500 + owner, x, y, name);
    city_setup(pcity, 1);
    city_vision_add(pcity);
    return pcity;
  }

  // One request written by the client, then one pass of the server.
  void send(int from, int type, int plrno0, int plrno1, int giver = 0, int clause = 0,
            int value = 0)
  {
    // The five values go out exactly as given, so a test may name a pair or giver that does not
    // fit the sender. The same five come back in the shown packets: "<type 44: 0 1 0 0 2>" is the
    // pair 0 and 1, giver 0, clause type 0, value 2.
    diplomacy_info_packet packet = {plrno0, plrno1, giver, clause, value};
    write_packet_diplomacy_info(peer[from]->pc, type, &packet);
    wait_for_input();
  }

  // Everything the client was sent since the last look.
  texts got(int who) { return client_packets(*peer[who], 50); }

  // The meeting's packets and the notices, without the tiles and cities
  // that come with the clauses.
  texts meeting_view(int who)
  {
    // Reading goes through got, so the packets filtered out here are consumed too and cannot be
    // looked at afterwards. The comparison with position 0 matches the prefix only at the start of
    // the text.
    texts view;
    for (const std::string &shown : got(who)) {
      if (shown.rfind("<type 7>", 0) != 0 && shown.rfind("<type 15>", 0) != 0) {
        view.push_back(shown);
      }
    }
    return view;
  }

  // Ann has to be the one who asks, as Bo has no embassy. Both opening packets are read and
  // dropped, which leaves empty queues; it also makes her the first player of the treaty, the one
  // accept0 belongs to.
  void meeting_open()
  {
    send(ANN, PKT_DIPLOMACY_INIT_MEETING, ANN, BO);
    got(ANN);
    got(BO);
  }

  // Both have accepted: Ann first, then Bo.
  void both_accept()
  {
    // The second acceptance carries the treaty out and closes it within the same call, so
    // meeting() has nothing to return afterwards. The fixed order also decides the order of the
    // two echoes that tests expect.
    send(ANN, PKT_DIPLOMACY_ACCEPT_TREATY, ANN, BO, ANN);
    send(BO, PKT_DIPLOMACY_ACCEPT_TREATY, BO, ANN, BO);
  }

  // Looked up afresh on each call, because the treaty disappears when it is cancelled or carried
  // out. Tests that read accept0 or accept1 through it need an open meeting.
  static treaty *meeting() { return treaty_between(&game.players[ANN], &game.players[BO]); }

  // "type giver value" of each clause on the table.
  static texts table()
  {
    // Rows keep the order of the clause list. Without a meeting a null list is passed on and the
    // table comes out empty instead of the call failing.
    texts rows;
    treaty *ptreaty = meeting();
    for (const clause *c : genlist_items<clause>(ptreaty ? &ptreaty->clauses : nullptr)) {
      rows.push_back(std::to_string(c->type) + " " + std::to_string(c->from->player_no) + " "
                     + std::to_string(c->value));
    }
    return rows;
  }

  // Marks a square of 2 * radius + 1 tiles a side and leaves out rows beyond the map. Columns are
  // not checked; the calls in these tests stay within 0 to 11, for example 7 to 11 for x = 9 and
  // radius 2.
  static void know_area(int player_no, int x, int y, int radius)
  {
    for (int dy = -radius; dy <= radius; dy++) {
      for (int dx = -radius; dx <= radius; dx++) {
        if (map_row_valid(y + dy)) {
          tile_mark_known(x + dx, y + dy, &game.players[player_no]);
        }
      }
    }
  }
};

// The opening packet differs by receiver: Ann reads 0 1 and Bo reads 1 0. Clause echoes are
// different, as both sides get those in the same words, with the sender first.
TEST_F(Meetings, AMeetingOpensForBothSidesEachNamedFirst)
{
  send(ANN, PKT_DIPLOMACY_INIT_MEETING, ANN, BO);
  EXPECT_EQ(got(ANN), texts{"<type 43: 0 1 0 0 0>"});
  EXPECT_EQ(got(BO), texts{"<type 43: 1 0 0 0 0>"});
  EXPECT_EQ(open_treaty_count(), 1);

  // One meeting per pair, whoever asks again and in which order.
  send(ANN, PKT_DIPLOMACY_INIT_MEETING, ANN, BO);
  // With an embassy of his own Bo's request can only fail because the meeting exists already.
  // Without this line the refusal would prove nothing about the pair being matched in either
  // order.
  game.players[BO].embassy = 1u << ANN;
  send(BO, PKT_DIPLOMACY_INIT_MEETING, BO, ANN);
  EXPECT_EQ(got(ANN), texts{});
  EXPECT_EQ(got(BO), texts{});
  EXPECT_EQ(open_treaty_count(), 1);
}

// Each of the three requests lacks exactly one condition and is expected to be dropped without a
// word.
TEST_F(Meetings, AMeetingNeedsAnEmbassyAndBothPlayersConnectedAndAlive)
{
  // Bo has no embassy with Ann.
  send(BO, PKT_DIPLOMACY_INIT_MEETING, BO, ANN);
  game.players[BO].is_alive = 0;
  send(ANN, PKT_DIPLOMACY_INIT_MEETING, ANN, BO);
  // Restored so that the last request fails on the lost connection and not on this flag.
  game.players[BO].is_alive = 1;
  leave(*peer[BO]);
  // Removes whatever Ann was told when Bo left. It also swallows any answer to the first two
  // requests, so for those the count of open treaties is the proof.
  got(ANN);
  send(ANN, PKT_DIPLOMACY_INIT_MEETING, ANN, BO);
  EXPECT_EQ(got(ANN), texts{});
  EXPECT_EQ(open_treaty_count(), 0);
}

// Seven requests give six echoes, as the repeated advance changes nothing. A player has one gold
// clause, so 80 replaces 50 for Ann whoever proposes it, while Bo's 20 is a clause of its own.
TEST_F(Meetings, ClausesAreEchoedToBothWhenTheTableChanges)
{
  meeting_open();
  send(ANN, PKT_DIPLOMACY_CREATE_CLAUSE, ANN, BO, ANN, CLAUSE_ADVANCE, T_ALPHABET);
  send(ANN, PKT_DIPLOMACY_CREATE_CLAUSE, ANN, BO, ANN, CLAUSE_ADVANCE, T_ALPHABET);
  send(ANN, PKT_DIPLOMACY_CREATE_CLAUSE, ANN, BO, ANN, CLAUSE_GOLD, 50);
  send(BO, PKT_DIPLOMACY_CREATE_CLAUSE, BO, ANN, ANN, CLAUSE_GOLD, 80);
  send(BO, PKT_DIPLOMACY_CREATE_CLAUSE, BO, ANN, BO, CLAUSE_GOLD, 20);
  send(ANN, PKT_DIPLOMACY_CREATE_CLAUSE, ANN, BO, ANN, CLAUSE_CEASEFIRE);
  send(BO, PKT_DIPLOMACY_CREATE_CLAUSE, BO, ANN, BO, CLAUSE_PEACE);
  // An echo names the requester first, then the other side, then the giver: Bo changing Ann's gold
  // to 80 reads 1 0 0 1 80.
  texts echoes = {"<type 44: 0 1 0 0 2>", "<type 44: 0 1 0 1 50>", "<type 44: 1 0 0 1 80>",
                  "<type 44: 1 0 1 1 20>", "<type 44: 0 1 0 5 0>", "<type 44: 1 0 1 6 0>"};
  EXPECT_EQ(got(ANN), echoes);
  EXPECT_EQ(got(BO), echoes);
  // Peace takes the place of the cease-fire, as there is one pact at a time. The row still shows
  // giver 0 although Bo's echo named giver 1, so the clause was altered where it stood and kept
  // its first giver.
  EXPECT_EQ(table(), (texts{"0 0 2", "1 0 80", "1 1 20", "6 0 0"}));

  send(BO, PKT_DIPLOMACY_REMOVE_CLAUSE, BO, ANN, BO, CLAUSE_GOLD, 20);
  // The second removal finds no such clause and is not echoed, hence the single packet on each
  // side below.
  send(BO, PKT_DIPLOMACY_REMOVE_CLAUSE, BO, ANN, BO, CLAUSE_GOLD, 20);
  EXPECT_EQ(got(ANN), texts{"<type 45: 1 0 1 1 20>"});
  EXPECT_EQ(got(BO), texts{"<type 45: 1 0 1 1 20>"});
  EXPECT_EQ(table(), (texts{"0 0 2", "1 0 80", "6 0 0"}));
}

// Only one side has accepted at any moment of this test, so the treaty is never carried out and
// stays open to the end.
TEST_F(Meetings, AcceptingTogglesAndAnyChangeWithdrawsBoth)
{
  meeting_open();
  send(ANN, PKT_DIPLOMACY_CREATE_CLAUSE, ANN, BO, ANN, CLAUSE_MAP);
  send(ANN, PKT_DIPLOMACY_ACCEPT_TREATY, ANN, BO, ANN);
  EXPECT_EQ(meeting()->accept0, 1);
  // A duplicate leaves the acceptance; a change withdraws it.
  send(BO, PKT_DIPLOMACY_CREATE_CLAUSE, BO, ANN, ANN, CLAUSE_MAP);
  EXPECT_EQ(meeting()->accept0, 1);
  send(BO, PKT_DIPLOMACY_CREATE_CLAUSE, BO, ANN, BO, CLAUSE_SEAMAP);
  EXPECT_EQ(meeting()->accept0, 0);
  // Accepting twice withdraws; the echo names the one who accepted,
  // whatever the request said.
  send(BO, PKT_DIPLOMACY_ACCEPT_TREATY, BO, ANN, ANN);
  // The request named Ann as the one accepting, yet accept1, Bo's own flag, is what changed. Had
  // the server believed the packet, accept0 would be set and the treaty would count as accepted by
  // the wrong side.
  EXPECT_EQ(meeting()->accept1, 1);
  send(BO, PKT_DIPLOMACY_ACCEPT_TREATY, BO, ANN, BO);
  EXPECT_EQ(meeting()->accept1, 0);
  // The duplicate map clause has no entry here. The two acceptances by Bo look alike in the echo;
  // only the flags tell accepting from withdrawing.
  EXPECT_EQ(got(ANN), (texts{"<type 44: 0 1 0 2 0>", "<type 47: 0 1 0 0 0>",
                             "<type 44: 1 0 1 3 0>", "<type 47: 1 0 1 0 0>",
                             "<type 47: 1 0 1 0 0>"}));
  EXPECT_EQ(open_treaty_count(), 1);
}

// The one who cancels gets no packet back, while the other side gets both the closing packet and a
// notice. Ann's gold stays at 100, since clauses take effect only through agreement.
TEST_F(Meetings, CancellingTellsTheOtherSideAndEndsTheMeeting)
{
  meeting_open();
  send(ANN, PKT_DIPLOMACY_CREATE_CLAUSE, ANN, BO, ANN, CLAUSE_GOLD, 10);
  got(ANN);
  got(BO);
  send(BO, PKT_DIPLOMACY_CANCEL_MEETING, BO, ANN);
  EXPECT_EQ(got(ANN), (texts{"<type 46: 1 0 0 0 0>", "Game: Bo canceled the meeting!"}));
  EXPECT_EQ(got(BO), texts{});
  EXPECT_EQ(open_treaty_count(), 0);
  EXPECT_EQ(game.players[ANN].economic.gold, 100);
  // Without a meeting the requests of one change nothing.
  send(ANN, PKT_DIPLOMACY_CREATE_CLAUSE, ANN, BO, ANN, CLAUSE_GOLD, 10);
  send(ANN, PKT_DIPLOMACY_ACCEPT_TREATY, ANN, BO, ANN);
  send(ANN, PKT_DIPLOMACY_CANCEL_MEETING, ANN, BO);
  EXPECT_EQ(got(ANN), texts{});
  EXPECT_EQ(got(BO), texts{});
}

// The clauses run in the order they were put on the table, and each side hears only of what
// concerns it. Seven clauses are counted in the notice, including the one for a city that does not
// exist, which is skipped when its turn comes.
TEST_F(Meetings, AnAgreedTreatyIsCarriedOutClauseByClause)
{
  game.diplcost = 50;
  game.players[BO].research.researched = 100;
  // Half of the research price at a diplcost of 50, rounded down by integer division. It is worked
  // out before the treaty, so that Bo's new advance cannot influence the expected value.
  int penalty = research_points_needed(&game.players[BO]) * 50 / 100;
  game.players[ANN].invs[T_ALPHABET] = TECH_KNOWN;
  // Columns 4 to 6 and rows 0 to 2, all land. Together with the area given to Bo next, this
  // provides each map clause with tiles the other side lacks.
  know_area(ANN, 5, 1, 1);
  know_area(BO, 4, 6, 1);  // the ocean row and the land above it
  meeting_open();
  send(ANN, PKT_DIPLOMACY_CREATE_CLAUSE, ANN, BO, ANN, CLAUSE_ADVANCE, T_ALPHABET);
  send(BO, PKT_DIPLOMACY_CREATE_CLAUSE, BO, ANN, BO, CLAUSE_GOLD, 30);
  send(ANN, PKT_DIPLOMACY_CREATE_CLAUSE, ANN, BO, ANN, CLAUSE_MAP);
  send(ANN, PKT_DIPLOMACY_CREATE_CLAUSE, ANN, BO, BO, CLAUSE_SEAMAP);
  send(ANN, PKT_DIPLOMACY_CREATE_CLAUSE, ANN, BO, ANN, CLAUSE_CITY, ann_city->id);
  send(BO, PKT_DIPLOMACY_CREATE_CLAUSE, BO, ANN, BO, CLAUSE_CITY, 999);
  send(ANN, PKT_DIPLOMACY_CREATE_CLAUSE, ANN, BO, ANN, CLAUSE_CEASEFIRE);
  got(ANN);
  got(BO);
  got(CY);
  // Kept because the transfer may replace the city, after which ann_city should not be read again.
  int city_id = ann_city->id;
  std::string log_path = temp_dir_make() + "/game.log";
  // The log is open only around the two acceptances, and it is closed again before the file is
  // read, so that its text is complete.
  gamelog_setup(log_path.c_str());

  both_accept();
  gamelog_setup(nullptr);
  std::string log = file_read_all(log_path);
  EXPECT_NE(log.find("-4000 Aurians and Boreans agree to a treaty\n"), std::string::npos) << log;
  EXPECT_NE(log.find("-4000 Boreans acquire Alphabet (Treaty) from Aurians\n"), std::string::npos)
      << log;
  // The closing packet comes before the results of the clauses. Ann is told of gold, sea map, city
  // and cease-fire, but gets no line for the advance and world map she gave.
  EXPECT_EQ(meeting_view(ANN),
            (texts{"<type 47: 0 1 0 0 0>", "<type 47: 1 0 1 0 0>", "<type 46: 1 0 1 0 0>",
                   "Game: A treaty containing 7 clauses was agreed upon.",
                   "Game: You get 30 gold.", "Game: You receive Bo's seamap.",
                   "Game: You give city of Ankh to Bo.",
                   "Game: You agree on a cease-fire with Bo."}));
  EXPECT_EQ(meeting_view(BO),
            (texts{"<type 47: 0 1 0 0 0>", "<type 47: 1 0 1 0 0>", "<type 46: 1 0 1 0 0>",
                   "Game: A treaty containing 7 clauses was agreed upon.",
                   "Game: You are taught the knowledge of Alphabet.",
                   "Game: You receive Ann's worldmap.", "Game: You receive city of Ankh from Ann.",
                   "Game: You agree on a cease-fire with Ann."}));
  // Cy holds an embassy with the receiver of the advance; Ann, who gave
  // it, hears nothing of it.
  EXPECT_EQ(meeting_view(CY), texts{"Game: The Boreans have aquired Alphabet from the Aurians"});
  EXPECT_EQ(open_treaty_count(), 0);

  const player &ann = game.players[ANN];
  const player &bo = game.players[BO];
  EXPECT_EQ(bo.invs[T_ALPHABET], TECH_KNOWN);
  EXPECT_EQ(bo.research.researched, 100 - penalty);
  // Bo's 30 gold moves across: 100 + 30 and 100 - 30.
  EXPECT_EQ(ann.economic.gold, 130);
  EXPECT_EQ(bo.economic.gold, 70);
  EXPECT_TRUE(tile_known_by(5, 1, &bo));  // the world map
  EXPECT_TRUE(tile_known_by(4, 7, &ann));  // the sea map
  EXPECT_TRUE(tile_known_by(5, 7, &ann));
  // A land tile two rows above Bo's city. It was in neither map as far as Ann is concerned,
  // because a sea map brings ocean only.
  EXPECT_FALSE(tile_known_by(9, 1, &ann));
  ASSERT_NE(tile_city_at(2, 3), nullptr);
  EXPECT_EQ(tile_city_at(2, 3)->owner, BO);
  // Either outcome of a transfer is accepted: the old id is gone, or it now names a city of Bo's.
  EXPECT_EQ(city_lookup_id(city_id) == nullptr || city_lookup_id(city_id)->owner == BO, true);
  EXPECT_TRUE(has_log("1: Treaty city id 999 not found - skipping clause."));
  // Each player stores a state towards the other, so a pact has to be written twice and both
  // copies are checked.
  for (int side : {ANN, BO}) {
    const player_diplstate &ds = game.players[side].diplstates[side == ANN ? BO : ANN];
    EXPECT_EQ(ds.type, DS_CEASEFIRE);
    EXPECT_EQ(ds.turns_left, CEASEFIRE_TURNS);
  }
}

TEST_F(Meetings, EachPactSetsBothStatesWithItsText)
{
  struct pact_case {
    int clause;
    int state;
    const char *text;
  } cases[] = {
    {CLAUSE_CEASEFIRE, DS_CEASEFIRE, "Game: You agree on a cease-fire with %s."},
    {CLAUSE_PEACE, DS_PEACE, "Game: You agree on peace with %s."},
    {CLAUSE_ALLIANCE, DS_ALLIANCE, "Game: You agree on an alliance with %s."},
  };
  // All three run in one game. Each treaty closes when it is carried out, so the next meeting can
  // open, and the states move on from cease-fire to peace to alliance. Opening also drops the
  // packets left by the case before.
  for (const pact_case &c : cases) {
    SCOPED_TRACE(c.text);
    meeting_open();
    send(BO, PKT_DIPLOMACY_CREATE_CLAUSE, BO, ANN, BO, c.clause);
    both_accept();
    char to_ann[100];
    char to_bo[100];
    snprintf(to_ann, sizeof(to_ann), c.text, "Bo");
    snprintf(to_bo, sizeof(to_bo), c.text, "Ann");
    // The pact is the only clause, so its notice is the last thing each side is told.
    EXPECT_EQ(meeting_view(ANN).back(), to_ann);
    EXPECT_EQ(meeting_view(BO).back(), to_bo);
    EXPECT_EQ(game.players[ANN].diplstates[BO].type, c.state);
    EXPECT_EQ(game.players[BO].diplstates[ANN].type, c.state);
  }
}

// The gold is checked before anything is carried out. Ann has 40 and promised 41; Bo's 10,
// standing earlier on the table, would have brought her to 50, yet it is not counted and his sea
// map is not handed over either.
TEST_F(Meetings, GoldThatIsNotThereCancelsTheWholeTreaty)
{
  game.players[ANN].economic.gold = 40;
  know_area(BO, 4, 6, 1);
  meeting_open();
  send(BO, PKT_DIPLOMACY_CREATE_CLAUSE, BO, ANN, BO, CLAUSE_SEAMAP);
  send(BO, PKT_DIPLOMACY_CREATE_CLAUSE, BO, ANN, BO, CLAUSE_GOLD, 10);
  send(ANN, PKT_DIPLOMACY_CREATE_CLAUSE, ANN, BO, ANN, CLAUSE_GOLD, 41);
  got(ANN);
  got(BO);
  both_accept();
  texts told = {"<type 47: 0 1 0 0 0>", "<type 47: 1 0 1 0 0>", "<type 46: 1 0 1 0 0>",
                "Game: A treaty containing 3 clauses was agreed upon.",
                "Game: The Aurians don't have the promised amount of gold! Treaty canceled!"};
  EXPECT_EQ(got(ANN), told);
  EXPECT_EQ(got(BO), told);
  EXPECT_EQ(game.players[ANN].economic.gold, 40);
  EXPECT_EQ(game.players[BO].economic.gold, 100);
  EXPECT_FALSE(tile_known_by(4, 7, &game.players[ANN]));
  EXPECT_EQ(open_treaty_count(), 0);
}

TEST_F(Meetings, ACityOnTheTableShowsItsAreaToTheReceiver)
{
  // Ann knows the whole square from (0, 1) to (4, 5), corners included. The corner that Bo does
  // not learn is therefore left out by the shape of the city's area, not by a gap in her
  // knowledge.
  know_area(ANN, 2, 3, 2);
  meeting_open();
  send(ANN, PKT_DIPLOMACY_CREATE_CLAUSE, ANN, BO, ANN, CLAUSE_CITY, ann_city->id);
  texts bo_got = got(BO);
  ASSERT_FALSE(bo_got.empty());
  // The clause comes after the tiles and city it refers to, so the receiving client knows city 500
  // by the time it is mentioned.
  EXPECT_EQ(bo_got.back(), "<type 44: 0 1 0 4 500>");
  EXPECT_GT(bo_got.size(), 1u);
  EXPECT_TRUE(tile_known_by(2, 1, &game.players[BO]));
  EXPECT_TRUE(tile_known_by(4, 3, &game.players[BO]));
  EXPECT_FALSE(tile_known_by(0, 1, &game.players[BO]));  // a corner of the area
}

TEST_F(Meetings, AnEmbassyEstablishedByAClientsSpyOpensTheWayToAMeeting)
{
  // The generic land unit is turned into a spy for this test. Both flags are set, and three moves
  // make it visible that the action costs one.
  unit_type &spy = unit_types[TEST_LAND_UNIT];
  safe_strcpy_array(spy.name, "Agent");
  spy.flags = 1u << F_DIPLOMAT | 1u << F_SPY;
  spy.move_rate = 3;
  spy.hitpoints = 10;
  unit *agent = unit_spawn(&game.players[BO], 3, 3, TEST_LAND_UNIT, false, 0, -1);
  // The agent's arrival makes the two meet: the embassy may now cause an
  // incident, which draws from the generator.
  rand_seed(1);
  texts met = got(ANN);
  // Counted rather than compared as a whole, because the arriving unit brings other packets along.
  EXPECT_EQ(std::count(met.begin(), met.end(),
                       "Game: You have made contact with the Boreans, ruled by Bo."), 1);
  got(BO);
  diplomat_action_packet action = {ACTION_EMBASSY, agent->id, ann_city->id, 0};
  write_packet_diplomat_action(peer[BO]->pc, &action);
  wait_for_input();
  texts bo_got = got(BO);
  EXPECT_EQ(std::count(bo_got.begin(), bo_got.end(), "Game: You have established an embassy in Ankh."), 1);
  EXPECT_EQ(got(ANN), texts{"Game: The Boreans have established an embassy in Ankh."});
  // One of three moves is spent, and the spy remains on the map.
  EXPECT_EQ(agent->moves_left, 2);

  // The request that fails for Bo without an embassy is accepted now, and the pair is reported
  // from his side first.
  send(BO, PKT_DIPLOMACY_INIT_MEETING, BO, ANN);
  EXPECT_EQ(got(BO), texts{"<type 43: 1 0 0 0 0>"});
  EXPECT_EQ(got(ANN), texts{"<type 43: 0 1 0 0 0>"});
}

// Requests that name nothing, speak for others or promise what cannot be
// given: nobody hears of them, nothing changes, and the server goes on.
TEST_F(Meetings, HostileRequestsChangeNothing)
{
  // Bo's view of his city's area is filled in, so a city clause that slipped through would have
  // something to show to the others.
  know_area(BO, 9, 3, 2);
  // The sender is held apart from the packet, which allows a player to write a pair he is not part
  // of. The value for 2^31 is the lowest negative int once it is stored in the packet.
  struct hostile_case {
    const char *what;
    int sender;
    int type;
    diplomacy_info_packet packet;
  } cases[] = {
    {"plrno1 FF FF FF FF", ANN, PKT_DIPLOMACY_INIT_MEETING, {ANN, -1, 0, 0, 0}},
    {"one player twice", ANN, PKT_DIPLOMACY_INIT_MEETING, {ANN, ANN, 0, 0, 0}},
    {"an opening for another", CY, PKT_DIPLOMACY_INIT_MEETING, {ANN, BO, 0, 0, 0}},
    {"a pair without the sender", CY, PKT_DIPLOMACY_CREATE_CLAUSE,
     {ANN, BO, ANN, CLAUSE_GOLD, 10}},
    {"a cancel for others", CY, PKT_DIPLOMACY_CANCEL_MEETING, {ANN, BO, 0, 0, 0}},
    {"an acceptance for others", CY, PKT_DIPLOMACY_ACCEPT_TREATY, {ANN, BO, ANN, 0, 0}},
    {"gold of 2^31", BO, PKT_DIPLOMACY_CREATE_CLAUSE,
     {BO, ANN, ANN, CLAUSE_GOLD, static_cast<int>(0x80000000u)}},
    {"gold below zero", ANN, PKT_DIPLOMACY_CREATE_CLAUSE, {ANN, BO, ANN, CLAUSE_GOLD, -5}},
    {"an advance of 250", ANN, PKT_DIPLOMACY_CREATE_CLAUSE,
     {ANN, BO, ANN, CLAUSE_ADVANCE, 250}},
    {"an advance past the rules", ANN, PKT_DIPLOMACY_CREATE_CLAUSE,
     {ANN, BO, ANN, CLAUSE_ADVANCE, 4}},
    {"clause type 8", ANN, PKT_DIPLOMACY_CREATE_CLAUSE, {ANN, BO, ANN, 8, 0}},
    {"a giver outside the pair", ANN, PKT_DIPLOMACY_CREATE_CLAUSE,
     {ANN, BO, CY, CLAUSE_MAP, 0}},
    {"a removal by a third", CY, PKT_DIPLOMACY_REMOVE_CLAUSE, {ANN, BO, ANN, CLAUSE_MAP, 0}},
    {"a city of Bo's without a meeting", CY, PKT_DIPLOMACY_CREATE_CLAUSE,
     {BO, CY, BO, CLAUSE_CITY, 501}},
  };
  meeting_open();
  send(ANN, PKT_DIPLOMACY_CREATE_CLAUSE, ANN, BO, ANN, CLAUSE_MAP);
  // Ann's acceptance serves as a tripwire. Any change to the clauses would withdraw it, so accept0
  // still being 1 after each request shows more than an equal table does.
  send(ANN, PKT_DIPLOMACY_ACCEPT_TREATY, ANN, BO, ANN);
  for (int who : {ANN, BO, CY}) {
    got(who);
  }
  for (const hostile_case &c : cases) {
    SCOPED_TRACE(c.what);
    diplomacy_info_packet packet = c.packet;
    write_packet_diplomacy_info(peer[c.sender]->pc, c.type, &packet);
    wait_for_input();
    EXPECT_EQ(open_treaty_count(), 1);
    EXPECT_EQ(table(), texts{"2 0 0"});
    EXPECT_EQ(meeting()->accept0, 1);
    EXPECT_EQ(game.players[ANN].economic.gold, 100);
  }
  // Nobody heard of them or learned anything of Bo's city, and the
  // meeting goes on.
  for (int who : {ANN, BO, CY}) {
    // Read once after all the requests, so a packet provoked by any of them would appear here.
    EXPECT_EQ(got(who), texts{});
  }
  EXPECT_FALSE(tile_known_by(9, 3, &game.players[ANN]));
  EXPECT_FALSE(tile_known_by(9, 3, &game.players[CY]));
  send(BO, PKT_DIPLOMACY_ACCEPT_TREATY, BO, ANN, BO);
  // Entry 0 is the echo of Bo's acceptance and entry 1 the closing packet. Ann's acceptance from
  // before the requests still counted, or the treaty would have stayed open.
  EXPECT_EQ(got(ANN).at(1), "<type 46: 1 0 1 0 0>");
}

}  // namespace
