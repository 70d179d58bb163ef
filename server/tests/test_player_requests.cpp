// The player's requests of real clients to the real qelserver over
// loopback, in games loaded from hand-made files and in new games on the
// shipped rules: rates, research and the goal, revolution and government,
// what learning at the turn's end says, the starting advances, and
// requests that name nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "events.h"
#include "improvement.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_player.h"
#include "packets_request.h"
#include "player.h"
#include "request_fixture.h"
#include "support.h"
#include "worklist.h"

namespace {

// Advances and governments of the shipped rules.
enum { FORAGING = 1, STONE_TOOLS = 2, ORAL_LORE = 3, HERDING = 4, FIRED_CLAY = 5,
       // The numbers index the inventions string and fill a request's tech field. The rules'
       // advances run from 0, which is "None", to 99, so ADVANCE_COUNT is the first number that
       // names nothing and serves as the edge case.
       STAR_LORE = 24, SCROLLCRAFT = 27, DIALECTICS = 33, ADVANCE_COUNT = 100 };
// INTERREGNUM is the anarchy a revolution leads into. COMMONWEALTH is here for its senate, which
// has a say when a pact is cancelled.
enum { INTERREGNUM = 0, CHIEFDOM = 1, KINGDOM = 2, COMMONWEALTH = 5 };

// A request with nothing in it but the rates. Tests then set the fields their request is about, so
// whatever a request changes comes from those fields alone.
player_request_packet player_request(int tax = 0, int luxury = 0, int science = 0)
{
  player_request_packet request = {};
  request.tax = tax;
  request.luxury = luxury;
  request.science = science;
  worklist_set_empty(&request.worklist);
  return request;
}

// One packet layout serves all the player's requests, and the type decides which of its fields the
// server heeds.
void request_send(test_client &client, int type, player_request_packet request)
{
  write_packet_player_request(client.pc, &request, type);
}

// Serves both the current research and the goal, since both travel in the tech field.
void research_send(test_client &client, int type, int tech)
{
  player_request_packet request = player_request();
  request.tech = tech;
  request_send(client, type, request);
}

// Counts the '1' marks up to the string's end. Entry 0, "None", is marked as known too, so the
// result is one more than the advances really learned.
int known_count(const player_info_packet &info)
{
  return static_cast<int>(std::count(info.inventions, info.inventions + strlen(info.inventions), '1'));
}

class PlayerRequests : public RequestGameTest {};

TEST_F(PlayerRequests, RatesAndRevolutionsWaitForTheGameToStart)
{
  // The server is started by hand, because the test needs the time before the start, which a
  // loaded or new game has already left behind.
  server = server_start({});
  running = true;
  join("Ann");
  // Reads away what joining brought, so that the next log holds the answer to the request alone.
  answers(ann());
  request_send(ann(), PKT_PLAYER_RATES, player_request(30, 30, 40));
  client_log log = answers(ann());
  EXPECT_EQ(log.notices, texts{"Game: Cannot change rates before game start."});
  EXPECT_EQ(log.events, std::vector<int>{E_NOEVENT});
  EXPECT_TRUE(log.players.empty());
  // The refusal is logged by the server as well as told to the client.
  EXPECT_TRUE(wait_line(server, "1: received player_rates packet from Ann before start"));
  // Nor is there a government to overthrow yet.
  request_send(ann(), PKT_PLAYER_REVOLUTION, player_request());
  // Unlike the rates, an early revolution gets no notice at all.
  EXPECT_TRUE(answers(ann()).silent());
  process_send(server.child, "start\n");
  alloc_nation_packet choice = {0, "Edrith Vael", 1, 0};
  // Nation 0 with a leader, male, in city style 0. The game can't begin until Ann has chosen.
  write_packet_alloc_nation(ann().pc, &choice);
  client_log started = read_until(ann(), "", PKT_GAME_STATE);
  EXPECT_EQ(started.player(0).government, CHIEFDOM);
  // The revolution asked for too early has left no trace: no turns of anarchy are waiting.
  EXPECT_EQ(started.player(0).revolution, 0);
}

// Two rules with different answers: rates that don't add up to 100 are ignored without a word,
// while a rate above the government's limit is refused with a notice. For Chiefdom 60 passes and
// 70 does not. The row 200/100/56 breaks both rules and stays silent, so the sum is judged first.
TEST_F(PlayerRequests, RatesStayWithinTheGovernmentsLimit)
{
  load(ann_file(), {"Ann"});
  const struct {
    int tax, luxury, science;
    const char *refusal;  // none: accepted, or ignored when silent
    bool silent;
  } cases[] = {
    {60, 40, 0, nullptr, false},
    {70, 30, 0, "Game: Tax rate exceeds the max rate for Chiefdom.", false},
    {30, 70, 0, "Game: Luxury rate exceeds the max rate for Chiefdom.", false},
    {0, 30, 70, "Game: Science rate exceeds the max rate for Chiefdom.", false},
    {100, 0, 0, "Game: Tax rate exceeds the max rate for Chiefdom.", false},
    {50, 40, 20, nullptr, true},  // 110
    {30, 30, 30, nullptr, true},  // 90
    {200, 100, 56, nullptr, true},  // 356, but 100 modulo 256
    {40, 0, 60, nullptr, false},
  };
  // All rows run in one game, so the last one also shows that rates can still be changed after the
  // refusals and the ignored requests.
  for (const auto &c : cases) {
    std::string name = std::to_string(c.tax) + "/" + std::to_string(c.luxury) + "/"
                       + std::to_string(c.science);
    request_send(ann(), PKT_PLAYER_RATES, player_request(c.tax, c.luxury, c.science));
    client_log log = answers(ann());
    if (c.silent) {
      EXPECT_TRUE(log.silent()) << name;
    } else if (c.refusal) {
      EXPECT_EQ(log.notices, texts{c.refusal}) << name;
      // A refusal sends no player record, since nothing has changed.
      EXPECT_TRUE(log.players.empty()) << name;
    } else {
      EXPECT_TRUE(log.notices.empty()) << name;
      // Stops the test here if no record came, as the lines below read from it.
      ASSERT_EQ(log.players.size(), 1u) << name;
      EXPECT_EQ(log.player(0).tax, c.tax) << name;
      EXPECT_EQ(log.player(0).luxury, c.luxury) << name;
      EXPECT_EQ(log.player(0).science, c.science) << name;
      EXPECT_EQ(log.cities, 2) << name;  // both cities refreshed and sent
    }
  }
}

// The steps of one penalty all fall within the same turn and build on each other: leaving the
// first research costs bulbs once, moving on costs nothing more, and returning to it gives back
// the full 7.
TEST_F(PlayerRequests, ChangingResearchCostsTheTurnsBulbsOnceAndChangingBackRestoresThem)
{
  for (int penalty : {100, 50}) {
    load(ann_file().set("player0.researched", 5).set("game.techpenalty", penalty), {"Ann"});
    // The file's 5 bulbs and one from each of the two cities make 7.
    ASSERT_EQ(turn_end()[0].player(0).researched, 7);
    // A penalty of 100 takes all 7 bulbs. At 50 the loss is 7 / 2 = 3 in whole bulbs, which leaves
    // 4.
    int changed = penalty == 100 ? 0 : 4;  // 7 - 7 / 2: the loss truncates
    // The researching column is what the record must show afterwards. It differs from the request
    // only for Fired Clay, which can't be researched yet and leaves Foraging in place.
    const struct {
      int tech;
      int researching;
      int researched;
    } steps[] = {
      {STONE_TOOLS, STONE_TOOLS, changed},
      {ORAL_LORE, ORAL_LORE, changed},  // nothing more
      {FORAGING, FORAGING, 7},          // back
      {FORAGING, FORAGING, 7},          // the same
      {FIRED_CLAY, FORAGING, 7},        // not reachable
      {HERDING, HERDING, changed},      // the change is paid again
    };
    for (const auto &step : steps) {
      research_send(ann(), PKT_PLAYER_RESEARCH, step.tech);
      client_log log = answers(ann());
      // Each of these requests is answered with one record, even when it changes nothing.
      ASSERT_EQ(log.players.size(), 1u) << penalty << ": " << step.tech;
      EXPECT_EQ(log.player(0).researching, step.researching) << penalty << ": " << step.tech;
      EXPECT_EQ(log.player(0).researched, step.researched) << penalty << ": " << step.tech;
    }
  }
}

TEST_F(PlayerRequests, AfterAnAdvanceTheSurplusIsLostAndChangesAreFree)
{
  // Home's bulb completes Foraging (cost 10) with 6 to spare; Ford's comes
  // after it.
  load(ann_file().set("player0.researched", 15), {"Ann"});
  const player_info_packet &after = turn_end()[0].player(0);
  // 15 + 1 = 16 pays the price of 10, and the 6 left over are dropped. Ford's bulb then counts
  // toward the next research, which makes 1.
  EXPECT_EQ(after.researched, 1);
  // The count goes up by one with each advance learned: 2 after one here, 3 after two in the test
  // of the bonus advance.
  EXPECT_EQ(after.researchpoints, 2);
  EXPECT_EQ(after.inventions[FORAGING], '1');
  // The next research is drawn at random, so the test asks for whichever of the two was not drawn;
  // asking for the same one would prove nothing.
  int other = after.researching == STONE_TOOLS ? ORAL_LORE : STONE_TOOLS;
  research_send(ann(), PKT_PLAYER_RESEARCH, other);
  // The bulb survives the change: no penalty applies to research that has only just been drawn.
  EXPECT_EQ(answers(ann()).player(0).researched, 1);
}

// Looks the name up among the rules the client was sent, so that expected texts follow the rules
// in use. An unknown number gives a text that contains it, which then shows up in the failed
// comparison.
std::string tech_name(const test_client &client, int tech)
{
  for (const rules_entry &entry : client.rules) {
    // The type is checked as well as the number, since entries of several kinds share one list.
    if (entry.type == PKT_RULESET_TECH && entry.id == tech) {
      return entry.name;
    }
  }
  return "<no advance " + std::to_string(tech) + ">";
}

// The texts of learning at the turn's end; Boris holds an embassy with
// Ann. "%s" in a text stands for the name of the research drawn next.
TEST_F(PlayerRequests, LearningSaysWhatTheScientistsDoNext)
{
  // Longer than the rules' 100 advances, so no advance is left unmarked.
  std::string all_known(200, '1');
  std::string but_foraging = all_known;
  but_foraging[FORAGING] = '0';
  // Four ways on from an advance: the goal picks the next research, it is drawn, nothing but
  // future advances is left, or a future advance was itself just learned. Research number 0 stands
  // for the future advances.
  const struct {
    const char *name;
    savegame_fixture file;
    std::string ann_told;
    std::string boris_told;
    int researching;  // -1: drawn
  } cases[] = {
    {"toward the goal", ann_and_boris_file().set("player0.ai.tech_goal", FIRED_CLAY),
     "Game: Learned Foraging.  Our scientists focus on Fired Clay, goal is Fired Clay.",
     "Game: The Arvessians have researched Foraging.", FIRED_CLAY},
    {"drawn", ann_and_boris_file(),
     "Game: Learned Foraging.  Scientists choose to research %s.",
     "Game: The Arvessians have researched Foraging.", -1},
    {"the last", ann_and_boris_file().text("player0.invs", but_foraging),
     "Game: Learned Foraging.  Scientists choose to research Future Tech. 1.",
     "Game: The Arvessians have researched Foraging.", 0},
    {"a future advance", ann_and_boris_file().set("player0.researching", 0).text("player0.invs", all_known),
     "Game: Learned Future Tech. 1.  Researching Future Tech. 2.",
     "Game: The Arvessians have researched Future Tech. 1.", 0},
  };
  // A copy, because the loop completes both the file and the expected text.
  for (auto c : cases) {
    // 9 bulbs, so that the first city's bulb reaches the price of 10 and the advance comes at this
    // turn's end.
    load(c.file.set("player0.researched", 9), {"Ann", "Boris"});
    std::vector<client_log> told = turn_end();
    const player_info_packet &record = told[0].player(0);
    if (c.researching >= 0) {
      EXPECT_EQ(record.researching, c.researching) << c.name;
    } else {
      // A drawn research can't be predicted, but it must be one that Ann does not know yet.
      EXPECT_EQ(record.inventions[record.researching], '0') << c.name;
      // Now that the record shows what was drawn, its name takes the place of "%s" in the expected
      // text.
      c.ann_told.replace(c.ann_told.find("%s"), 2, tech_name(ann(), record.researching));
    }
    EXPECT_EQ(told[0].notices, texts{c.ann_told}) << c.name;
    EXPECT_EQ(told[1].notices, texts{c.boris_told}) << c.name;
    EXPECT_EQ(record.researchpoints, 2) << c.name;
    EXPECT_EQ(record.researched, 1) << c.name;  // Ford's bulb after Home's completed it
    // The count is 1 only in the last row. The row before it also ends with research 0, but there
    // the future advance has merely been chosen, so the text has to tell the two apart.
    EXPECT_EQ(record.future_tech, c.researching == 0 && c.ann_told.find("Future Tech. 2") != std::string::npos)
        << c.name;
  }
}

TEST_F(PlayerRequests, TheFirstToLearnTheBonusAdvanceLearnsItsNextResearchAtOnce)
{
  std::string invs(200, '0');
  // "None" and two advances are known, which lets Dialectics be researched.
  invs[0] = invs[STAR_LORE] = invs[SCROLLCRAFT] = '1';
  load(ann_file().set("player0.researched", 9).set("player0.researching", DIALECTICS)
           .text("player0.invs", invs),
       {"Ann"});
  client_log told = turn_end()[0];
  const player_info_packet &record = told.player(0);
  // The notices are read by position below, so their number has to be right first.
  ASSERT_EQ(told.notices.size(), 3u);
  const std::string first = "Game: Learned Dialectics.  Scientists choose to research ";
  // Looks for the beginning at position 0 only. The name cut out below is right only if this
  // holds, hence the hard stop.
  ASSERT_EQ(told.notices[0].rfind(first, 0), 0u) << told.notices[0];
  std::string immediate = told.notices[0].substr(first.size());
  immediate.pop_back();  // the full stop
  EXPECT_EQ(told.notices[1], "Game: Great philosophers from all the world join your "
                             "civilization; you get an immediate advance.");
  // The free advance is the very one the first notice announced as the next research, and a
  // further research is chosen after it.
  EXPECT_EQ(told.notices[2], "Game: Learned " + immediate + ".  Scientists choose to research "
                                 + tech_name(ann(), record.researching) + ".");
  EXPECT_EQ(record.inventions[DIALECTICS], '1');
  // The three marked in the file, Dialectics and the free advance: 3 + 1 + 1 = 5.
  EXPECT_EQ(known_count(record), 5);
  EXPECT_EQ(record.researchpoints, 3);
}

// A goal may lie further off than research can reach at once: Fired Clay is accepted here, though
// as research it is ignored until Foraging is known.
TEST_F(PlayerRequests, TheGoalIsAnyAdvanceOfTheRules)
{
  load(ann_file(), {"Ann"});
  research_send(ann(), PKT_PLAYER_TECH_GOAL, FIRED_CLAY);
  client_log log = answers(ann());
  EXPECT_EQ(log.notices, texts{"Game: Technology goal is Fired Clay."});
  EXPECT_EQ(log.player(0).tech_goal, FIRED_CLAY);
  // The braces around ADVANCE_COUNT turn it into an int; a list that mixes an int with an
  // enumerator would not compile here.
  for (int goal : {250, int{ADVANCE_COUNT}}) {
    research_send(ann(), PKT_PLAYER_TECH_GOAL, goal);
    EXPECT_TRUE(answers(ann()).silent()) << goal;
  }
  // The goal leads the research once Foraging is learned.
  load(ann_file().set("player0.researched", 9), {"Ann"});
  research_send(ann(), PKT_PLAYER_TECH_GOAL, FIRED_CLAY);
  answers(ann());
  client_log told = turn_end()[0];
  EXPECT_EQ(told.player(0).researching, FIRED_CLAY);
  // The goal stays set while its advance is being researched.
  EXPECT_EQ(told.player(0).tech_goal, FIRED_CLAY);
}

// Follows one revolution from the revolt to the new government. The rates set during the anarchy
// matter at the end, when the new government's limit cuts them.
TEST_F(PlayerRequests, ARevolutionLeadsThroughAnarchyToTheChosenGovernment)
{
  new_game({"Ann"});
  request_send(ann(), PKT_PLAYER_REVOLUTION, player_request());
  client_log revolt = answers(ann());
  EXPECT_EQ(revolt.notices, texts{"Game: The Arvessians have incited a revolt!"});
  const player_info_packet &anarchy = revolt.player(0);
  EXPECT_EQ(anarchy.government, INTERREGNUM);
  EXPECT_GE(anarchy.revolution, 1);
  EXPECT_LE(anarchy.revolution, 5);
  // The length of the anarchy is random, from 1 to 5 turns, so the test reads it from the record
  // and plays exactly that many.
  int turns = anarchy.revolution;

  // Under way: neither a second revolution nor a government yet.
  request_send(ann(), PKT_PLAYER_REVOLUTION, player_request());
  player_request_packet chiefdom = player_request();
  chiefdom.government = CHIEFDOM;
  request_send(ann(), PKT_PLAYER_GOVERNMENT, chiefdom);
  EXPECT_TRUE(answers(ann()).silent());
  // Anarchy allows any rates.
  request_send(ann(), PKT_PLAYER_RATES, player_request(0, 30, 70));
  EXPECT_EQ(answers(ann()).player(0).science, 70);

  for (int turn = 0; turn < turns; turn++) {
    // The count drops by one each turn and reaches 0 at the last: with 3 turns it reads 2, 1, 0.
    EXPECT_EQ(turn_end()[0].player(0).revolution, turns - turn - 1);
  }
  player_request_packet kingdom = player_request();
  kingdom.government = KINGDOM;  // its advance is not known
  request_send(ann(), PKT_PLAYER_GOVERNMENT, kingdom);
  // Even with the anarchy over, a government whose advance is missing is ignored, and the choice
  // stays open.
  EXPECT_TRUE(answers(ann()).silent());
  request_send(ann(), PKT_PLAYER_GOVERNMENT, chiefdom);
  client_log chosen = answers(ann());
  EXPECT_EQ(chosen.notices, texts{"Game: Edrith Vael now governs the Arvessians as a Chiefdom."});
  const player_info_packet &record = chosen.player(0);
  EXPECT_EQ(record.government, CHIEFDOM);
  // Science as high as the new limit allows beside the luxury.
  EXPECT_EQ(record.science, 60);
  EXPECT_EQ(record.luxury, 30);
  EXPECT_EQ(record.tax, 10);
  // The choice has been made: without another revolution a government request is ignored.
  request_send(ann(), PKT_PLAYER_GOVERNMENT, chiefdom);
  EXPECT_TRUE(answers(ann()).silent());
}

TEST_F(PlayerRequests, ANewGameStartsWithItsAdvancesAtTheFirstPrice)
{
  new_game({"Ann", "Boris"}, "set techlevel 3\n");
  for (int me : {0, 1}) {
    // Each player's own record, as that player's client received it.
    const player_info_packet &record = start_logs[me].player(me);
    EXPECT_EQ(known_count(record), 4);  // "None" and three
    // The advances given at the start don't count toward the price: the count stands at 1, as if
    // none had been learned.
    EXPECT_EQ(record.researchpoints, 1);
    EXPECT_EQ(record.researched, 0);
    // 0 would mean future advances, which can't be next while ordinary ones are unknown.
    EXPECT_NE(record.researching, 0);
    EXPECT_EQ(record.inventions[record.researching], '0');
  }
}

// Requests that name nothing change nothing, get no answer, and the
// server goes on serving.
TEST_F(PlayerRequests, RequestsThatNameNothingAreIgnored)
{
  load(ann_and_boris_file(), {"Ann", "Boris"});
  // Starts from an empty request and applies a row's change to it, so that each row spells out
  // just the fields that matter.
  auto with = [](auto change) {
    player_request_packet request = player_request();
    change(request);
    return request;
  };
  // Numbers past the end of their kind: advances, governments, worklists and worklist entries. In
  // the last row entry 3 is good, and WORKLIST_UNIT_BASE + 50 is one past the last of 50 unit
  // types, numbered 0 to 49. One bad entry makes the server drop the whole list.
  const struct {
    const char *name;
    int type;
    player_request_packet request;
  } cases[] = {
    {"research 255", PKT_PLAYER_RESEARCH, with([](auto &r) { r.tech = 255; })},
    {"research beyond the rules", PKT_PLAYER_RESEARCH, with([](auto &r) { r.tech = ADVANCE_COUNT; })},
    {"government 200", PKT_PLAYER_GOVERNMENT, with([](auto &r) { r.government = 200; })},
    {"goal 250", PKT_PLAYER_TECH_GOAL, with([](auto &r) { r.tech = 250; })},
    {"worklist 40", PKT_PLAYER_WORKLIST, with([](auto &r) { r.wl_idx = 40; })},
    {"worklist entries 60000", PKT_PLAYER_WORKLIST, with([](auto &r) {
       r.wl_idx = 2;
       r.worklist.ids[0] = 60000;
       r.worklist.ids[1] = WORKLIST_END;
     })},
    {"an entry between the kinds", PKT_PLAYER_WORKLIST, with([](auto &r) {
       r.wl_idx = 2;
       r.worklist.ids[0] = 3;
       r.worklist.ids[1] = WORKLIST_UNIT_BASE + 50;  // 50 unit types
       r.worklist.ids[2] = WORKLIST_END;
     })},
  };
  for (const auto &c : cases) {
    request_send(ann(), c.type, c.request);
    EXPECT_TRUE(answers(ann()).silent()) << c.name;
  }
  // Nobody has the number 1000 or -1, 0 is Ann herself, and 2 is the first number after the two
  // players.
  for (int other : {1000, 0, -1, 2}) {
    write_packet_generic_integer(ann().pc, PKT_PLAYER_CANCEL_PACT, &other);
    EXPECT_TRUE(answers(ann()).silent()) << "cancel pact " << other;
    EXPECT_TRUE(answers(boris()).silent()) << "cancel pact " << other;
  }
  // A sound worklist is stored, whatever follows its end mark.
  player_request_packet stored = with([](auto &r) {
    r.wl_idx = 15;
    safe_strcpy_array(r.worklist.name, "Walls first");
    r.worklist.ids[0] = 7;
    r.worklist.ids[1] = WORKLIST_UNIT_BASE + 2;
    r.worklist.ids[2] = WORKLIST_END;
    r.worklist.ids[3] = 60000;
  });
  request_send(ann(), PKT_PLAYER_WORKLIST, stored);
  // One record shows the stored list and also what the ignored requests above left alone: worklist
  // 2 is still empty, and research, government and goal are as they were.
  const player_info_packet &record = answers(ann()).player(0);
  EXPECT_STREQ(record.worklists[15].name, "Walls first");
  EXPECT_EQ(record.worklists[15].ids[1], WORKLIST_UNIT_BASE + 2);
  EXPECT_EQ(record.worklists[15].ids[2], WORKLIST_END);
  EXPECT_EQ(record.worklists[2].ids[0], WORKLIST_END);
  EXPECT_EQ(record.researching, FORAGING);
  EXPECT_EQ(record.government, CHIEFDOM);
  EXPECT_EQ(record.tech_goal, 0);
}

// Ann cancels her pact with Boris, each case in a game of its own.
TEST_F(PlayerRequests, CancellingAPactCostsReputationOrAReasonAndMayBringDownASenate)
{
  // The same change is told to each side with its own people named first; the new state's name and
  // a full stop are added for each case.
  const std::string now = "Game: The diplomatic state between the Arvessians and the Brennfolk is now ";
  const std::string boris_now = "Game: The diplomatic state between the Brennfolk and the Arvessians is now ";
  const std::string senate_passes =
      "The senate passes your bill because of the constant provocations of the Brennfolk.";
  // The state, reputation, reason and government go into the file, and the rest is expected.
  // Without a reason, a cease-fire costs 1000 - 834 = 166, peace 200 and an alliance 250, while
  // leaving neutrality for war is free. The loss stops at 0, as with 100 - 250. A reason saves the
  // reputation and its notice, and also satisfies a senate.
  const struct {
    const char *name;
    int state;
    int reputation;
    int reason;
    int government;
    int next;
    int reputation_after;
    texts ann_told;  // before the state's text
  } cases[] = {
    {"neutral", DS_NEUTRAL, 1000, 0, CHIEFDOM, DS_WAR, 1000, {"Game: Your reputation is now Spotless."}},
    {"cease-fire", DS_CEASEFIRE, 1000, 0, CHIEFDOM, DS_NEUTRAL, 834,
     {"Game: Your reputation is now Honorable."}},
    {"peace", DS_PEACE, 1000, 0, CHIEFDOM, DS_NEUTRAL, 800, {"Game: Your reputation is now Honorable."}},
    {"alliance", DS_ALLIANCE, 1000, 0, CHIEFDOM, DS_PEACE, 750,
     {"Game: Your reputation is now Questionable."}},
    {"never below 0", DS_ALLIANCE, 100, 0, CHIEFDOM, DS_PEACE, 0,
     {"Game: Your reputation is now Atrocious."}},
    {"a reason", DS_PEACE, 1000, 2, CHIEFDOM, DS_NEUTRAL, 1000, {}},
    {"a reason under a senate", DS_PEACE, 1000, 2, COMMONWEALTH, DS_NEUTRAL, 1000, {senate_passes}},
    {"a senate that dissolves", DS_PEACE, 100, 0, COMMONWEALTH, DS_NEUTRAL, 0,
     {"Game: Your reputation is now Atrocious.",
      "Game: The senate decides to dissolve rather than support your actions any longer.",
      "Game: The Arvessians have incited a revolt!"}},
  };
  for (const auto &c : cases) {
    savegame_fixture file = pact_set(ann_and_boris_file(), c.state);
    file.set("player0.reputation", c.reputation).set("player0.government", c.government)
        .set("player0.diplstate1.has_reason_to_cancel", c.reason);
    load(file, {"Ann", "Boris"});
    int other = 1;
    write_packet_generic_integer(ann().pc, PKT_PLAYER_CANCEL_PACT, &other);
    client_log ann_log = answers(ann());
    texts ann_told = c.ann_told;
    // The new state is told last, after the reputation and whatever the senate has to say.
    ann_told.push_back(now + diplstate_text(c.next) + ".");
    EXPECT_EQ(ann_log.notices, ann_told) << c.name;
    const player_info_packet &record = ann_log.player(0);
    EXPECT_EQ(record.reputation, c.reputation_after) << c.name;
    EXPECT_EQ(record.diplstates[1].type, c.next) << c.name;
    // Whatever the new state is, its count of turns starts at 16.
    EXPECT_EQ(record.diplstates[1].turns_left, 16) << c.name;
    // Cancelling uses up the reason, so it can't excuse a second one.
    EXPECT_EQ(record.diplstates[1].has_reason_to_cancel, 0) << c.name;
    // Only the dissolving senate brings three texts before the state's. A new case with three
    // texts of another kind would need a different mark.
    bool dissolved = c.ann_told.size() == 3;
    // A dissolved senate leaves Ann in anarchy as though she had started a revolution; otherwise
    // her government stays.
    EXPECT_EQ(record.government, dissolved ? INTERREGNUM : c.government) << c.name;

    client_log boris_log = answers(boris());
    // Boris hears of the cancellation and the new state, but nothing of Ann's reputation or her
    // senate.
    EXPECT_EQ(boris_log.notices, (texts{"Game: Ann cancelled the diplomatic agreement!",
                                        boris_now + diplstate_text(c.next) + "."}))
        << c.name;
    EXPECT_EQ(boris_log.events, (std::vector<int>{E_NOEVENT, E_CANCEL_PACT})) << c.name;
    // Both records go to everybody.
    EXPECT_EQ(boris_log.player(0).diplstates[1].type, c.next) << c.name;
    EXPECT_EQ(boris_log.player(1).diplstates[0].type, c.next) << c.name;
  }

  // War is no pact: nothing happens.
  load(pact_set(ann_and_boris_file(), DS_WAR), {"Ann", "Boris"});
  int other = 1;
  write_packet_generic_integer(ann().pc, PKT_PLAYER_CANCEL_PACT, &other);
  EXPECT_TRUE(answers(ann()).silent());
  EXPECT_TRUE(answers(boris()).silent());
}

}  // namespace
