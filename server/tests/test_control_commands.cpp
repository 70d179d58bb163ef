// The game-control and computer-player commands, command scripts and chat,
// through the real network loop in the test's own process: the console's
// lines run as the operator's, clients on loopback TCP type theirs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "connecthand.h"
#include "console.h"
#include "game.h"
#include "government.h"
#include "loop_fixture.h"
#include "map.h"
#include "meta.h"
#include "packets.h"
#include "packets_generic.h"
#include "player.h"
#include "plrhand.h"
#include "rulehooks.h"
#include "sernet.h"
#include "shared.h"
#include "settings.h"
#include "srv_main.h"
#include "stdinhand.h"
#include "support.h"
#include "test_process.h"

namespace {

using texts = std::vector<std::string>;

// 78 dashes, which the list command prints below its title and again at the end.
const std::string rule(78, '-');

// The server's state is global and shared by the tests in this process. What a test changes beyond
// the base fixture's care has to be put back in TearDown, or the next test starts with it.
class Control : public Peers {
protected:
  void TearDown() override
  {
    // Hooks set by a test stay in place until this call. The base class's teardown comes last,
    // after the metaserver fields hold their defaults again.
    rule_hooks_reset();
    safe_strcpy_array(game.metastring, "(default)");
    safe_strcpy_array(game.metaserver, DEFAULT_META_SERVER_ADDR);
    game.metaserver_port = DEFAULT_META_SERVER_PORT;
    Peers::TearDown();
  }

  static texts console(const std::string &line) { return console_run(line); }

  // The player's line, handled by the server as its chat packet.
  void say(test_client &peer, const std::string &line)
  {
    // The line is sent first and then handled by one turn of the input loop, so one call covers
    // one chat line. What the server prints meanwhile is captured and thrown away. Only one stdout
    // capture can be open at a time, so this must not be called inside another one.
    client_chat(peer, line);
    testing::internal::CaptureStdout();
    wait_for_input();
    testing::internal::GetCapturedStdout();
  }

  // A computer player added as create adds it.
  static player *computer(const char *name)
  {
    // The reply of create is dropped. A caller that needs the player has to rely on the lookup by
    // name that follows, since a refusal is not reported here.
    console(std::string("create ") + name);
    return player_by_name(name);
  }

  // Waits a short while and takes in whatever arrives, so packets that make this false are gone
  // for the next read.
  static bool quiet(test_client &peer) { return client_packets(peer, 100).empty(); }
};

TEST_F(Control, CmdlevelReportsAndSetsTheLevelsOfPlayersAndNewConnections)
{
  test_client &ann = joined("ann");
  joined("bob");
  computer("Hal");
  // Reads off what ann received while the others were added, so that told[0] below is the first
  // notice of the cases.
  client_packets(ann, 100);
  // Hal has no connection and so no level of his own to report: he is listed with none and marked
  // as not connected.
  EXPECT_EQ(console("cmdlevel"),
            (texts{"Command levels in effect:", "cmdlevel info ann", "cmdlevel info bob",
                   "cmdlevel none Hal (not connected)",
                   "Command level for new connections: info",
                   "Command level for first connections: info"}));
  // The cases run in order, each from the levels the one before left. The level for new
  // connections may not exceed the one for the first: "hack new" raises first from ctrl to hack,
  // and "ctrl first" pulls new down from hack to ctrl. "info new" keeps within the rule, so first
  // stays at ctrl.
  struct level_case {
    const char *line;
    texts replies;
    int ann_level;
    int new_level;
    int first_level;
  } cases[] = {
      {"cmdlevel hack",
       {"Command access level set to 'hack' for player ann.",
        "Command access level set to 'hack' for player bob.",
        "default command access level set to 'hack'",
        "first connection command access level also raised to 'hack'"},
       ALLOW_HACK, ALLOW_HACK, ALLOW_HACK},
      {"cmdlevel ctrl first",
       {"first connection command access level set to 'ctrl'",
        "default command access level also lowered to 'ctrl'"},
       ALLOW_HACK, ALLOW_CTRL, ALLOW_CTRL},
      {"cmdlevel info new", {"default command access level set to 'info'"},
       ALLOW_HACK, ALLOW_INFO, ALLOW_CTRL},
      {"cmdlevel hack new",
       {"default command access level set to 'hack'",
        "first connection command access level also raised to 'hack'"},
       ALLOW_HACK, ALLOW_HACK, ALLOW_HACK},
      {"cmdlevel ctrl AN", {"Command access level set to 'ctrl' for player ann."},
       ALLOW_CTRL, ALLOW_HACK, ALLOW_HACK},
      {"cmdlevel ctrl hal", {"Cannot change command access for unconnected player 'Hal'."},
       ALLOW_CTRL, ALLOW_HACK, ALLOW_HACK},
      {"cmdlevel ctrl zed", {"No player by the name of 'zed'."},
       ALLOW_CTRL, ALLOW_HACK, ALLOW_HACK},
      {"cmdlevel boss",
       {"Error: command level must be one of 'none', 'info', 'ctrl', or 'hack'."},
       ALLOW_CTRL, ALLOW_HACK, ALLOW_HACK},
      // Lowering every level leaves the first connection's where it was.
      {"cmdlevel i",
       {"Command access level set to 'info' for player ann.",
        "Command access level set to 'info' for player bob.",
        "default command access level set to 'info'"},
       ALLOW_INFO, ALLOW_INFO, ALLOW_HACK},
  };
  for (const level_case &c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(console(c.line), c.replies);
    // The level belongs to the connection, not to the player, which is why an unconnected player
    // such as Hal cannot be given one.
    EXPECT_EQ(game.players[0].conn->access_level, c.ann_level);
    EXPECT_EQ(new_connection_level, c.new_level);
    EXPECT_EQ(first_connection_level, c.first_level);
  }
  texts told = client_packets(ann, 200);
  ASSERT_GE(told.size(), 3u);
  // Ann is told of her own change first and then of the change for all. Only the first two notices
  // and the last are compared, since the cases between add notices of their own.
  EXPECT_EQ(told[0], "Game: You now have access level 'hack'.");
  EXPECT_EQ(told[1], "Game: All players now have access level 'hack'.");
  EXPECT_EQ(told.back(), "Game: All players now have access level 'info'.");
}

// The executor lets only hack callers reach cmdlevel; the handler still
// keeps any player caller within its own level.
TEST_F(Control, CmdlevelKeepsAPlayerCallerWithinItsOwnLevel)
{
  test_client &ann = joined("ann");
  test_client &bob = joined("bob");
  client_packets(ann, 100);
  player *caller = &game.players[0];
  // Ann stands between the levels in question: below the hack she asks for and below the hack that
  // bob holds.
  caller->conn->access_level = ALLOW_CTRL;
  game.players[1].conn->access_level = ALLOW_HACK;

  // Called directly, past the executor's own check. The first call fails as a raise above ctrl and
  // stops with a single message; the second fails because bob's level is higher than the caller's,
  // and gets two.
  cmdlevel_command(caller, "hack");
  cmdlevel_command(caller, "info bob");
  EXPECT_EQ(client_packets(ann, 200),
            (texts{"/cmdlevel: Cannot increase command level to 'hack'; you only have 'ctrl' "
                   "yourself.",
                   "/cmdlevel: Cannot decrease command level 'hack' for player 'bob'; you only "
                   "have 'ctrl'.",
                   "/cmdlevel: Command access level could not be set to 'info' for player bob."}));
  EXPECT_EQ(game.players[1].conn->access_level, ALLOW_HACK);
  EXPECT_TRUE(quiet(bob));
  // The same command typed as chat stops earlier, in the executor, because ctrl is not enough for
  // cmdlevel; hence the different reply.
  say(ann, "/cmdlevel hack");
  EXPECT_EQ(client_packets(ann, 200), texts{"/cmdlevel: You are not allowed to use this command."});
}

TEST_F(Control, ChatGoesToTheNamedPlayerOrToEveryone)
{
  test_client &ann = joined("ann");
  test_client &bob = joined("bob");
  test_client &bea = joined("bea");
  client_packets(ann, 100);
  client_packets(bob, 100);
  const std::string long_name(40, 'q');
  // Text before a colon names the receiver by prefix, ignoring case: "bo" finds bob, while "b"
  // fits bob and bea and is refused. A blank in that text, or nothing before the colon, makes the
  // line public. A control character ends the message, so "cut\x01here: bob" loses its colon and
  // goes to everyone as "cut". In the reply, the 40 letters of long_name shrink to 31.
  struct chat_case {
    std::string line;
    texts to_ann;
    texts to_bob;
    texts to_bea;
  } cases[] = {
      {"bo: hi there", {"->*bob* hi there"}, {"*ann* hi there"}, {}},
      {"BEA:no blank", {"->*bea* no blank"}, {}, {"*ann* no blank"}},
      {"xyz: test", {"Game: There's no player by the name xyz."}, {}, {}},
      {"b: hi", {"Game: b is an ambiguous name-prefix."}, {}, {}},
      {"a b: c", {"<ann> a b: c"}, {"<ann> a b: c"}, {"<ann> a b: c"}},
      {": x", {"<ann> : x"}, {"<ann> : x"}, {"<ann> : x"}},
      {"plain words", {"<ann> plain words"}, {"<ann> plain words"}, {"<ann> plain words"}},
      {"cut\x01here: bob", {"<ann> cut"}, {"<ann> cut"}, {"<ann> cut"}},
      {"bob: tab\there", {"->*bob* tab"}, {"*ann* tab"}, {}},
      {long_name + ": x",
       {"Game: There's no player by the name " + long_name.substr(0, 31) + "."}, {}, {}},
  };
  for (const chat_case &c : cases) {
    SCOPED_TRACE(c.line);
    say(ann, c.line);
    // The sender sees a private line too, marked "->*bob*", whereas the receiver sees "*ann*". An
    // error goes to the sender alone.
    EXPECT_EQ(client_packets(ann, 150), c.to_ann);
    EXPECT_EQ(client_packets(bob, 50), c.to_bob);
    EXPECT_EQ(client_packets(bea, 50), c.to_bea);
  }
  // The dead still talk.
  game.players[0].is_alive = 0;
  say(ann, "bob: from beyond");
  EXPECT_EQ(client_packets(bob, 150), texts{"*ann* from beyond"});
}

TEST_F(Control, CreateAddsAComputerPlayerOrSaysWhyNot)
{
  joined("ann");
  // 31 characters is the longest name allowed. One more is refused below, and exactly 31 is
  // accepted.
  const std::string longest(31, 'c');
  struct create_case {
    std::string line;
    std::string reply;
  } cases[] = {
      {"create", "Can't use an empty name."},
      {"create " + longest + "c", "That name exceeds the maximum of 31 chars."},
      {"create ANN", "A player already exists by that name."},
      {"create " + longest, "Created new AI player: " + longest + "."},
      {"create Hal", "Created new AI player: Hal."},
  };
  for (const create_case &c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(console(c.line), texts{c.reply});
  }
  // Ann and the two accepted computer players. The three refused lines added nobody, so Hal sits
  // at index 2.
  ASSERT_EQ(game.nplayers, 3);
  const player *hal = &game.players[2];
  // The new player takes the game's default skill level, 3, and with it the handicap that belongs
  // to easy.
  EXPECT_EQ(hal->ai.control, 1);
  EXPECT_EQ(hal->ai.skill_level, 3);
  EXPECT_EQ(hal->ai.handicap, 0x700);
  EXPECT_TRUE(has_log("1: Hal has been added as an AI-controlled player."));

  // With three players present a maximum of 3 means full. It goes back to 30 before the next
  // attempt, so that the second refusal can only come from the state.
  game.max_players = 3;
  EXPECT_EQ(console("create Ida"), texts{"Can't add more players, server is full."});
  game.max_players = 30;
  server_state = SELECT_RACES_STATE;
  EXPECT_EQ(console("create Ida"), texts{"Can't add AI players once the game has begun."});
  EXPECT_EQ(game.nplayers, 3);
}

// The last seat filled by create ends the pregame, as a join does.
TEST_F(Control, CreatingTheLastSeatStartsTheGame)
{
  // With two seats, Hal leaves the pregame running and Ida takes the last seat, which moves the
  // state on to the choice of races.
  game.max_players = 2;
  computer("Hal");
  EXPECT_EQ(server_state, PRE_GAME_STATE);
  computer("Ida");
  EXPECT_EQ(server_state, SELECT_RACES_STATE);
}

TEST_F(Control, SkillLevelsSetOneOrEveryComputerPlayerAndTheDefault)
{
  // Three levels have names here. 1 and 10 read as UNKNOWN but can still be set, and give the same
  // handicap, fuzzy and expand as 7. Easy and normal share a handicap and differ in fuzzy and
  // expand.
  struct skill_case {
    int level;
    const char *text;
    int handicap;
    int fuzzy;
    int expand;
  } skills[] = {
      {1, "UNKNOWN", 0, 0, 100}, {3, "easy", 0x700, 300, 30}, {5, "normal", 0x700, 0, 100},
      {7, "hard", 0, 0, 100},    {10, "UNKNOWN", 0, 0, 100},
  };
  // One probe goes through all the rows, so each call has to overwrite what the former left: the
  // handicap 0x700 of level 5 must be back at 0 for level 7.
  player probe = {};
  for (const skill_case &c : skills) {
    SCOPED_TRACE(c.level);
    EXPECT_STREQ(ai_skill_text(c.level), c.text);
    ai_skill_set(&probe, c.level);
    EXPECT_EQ(probe.ai.handicap, c.handicap);
    EXPECT_EQ(probe.ai.fuzzy, c.fuzzy);
    EXPECT_EQ(probe.ai.expand, c.expand);
    EXPECT_EQ(probe.ai.skill_level, c.level);
  }

  joined("ann");
  player *hal = computer("Hal");
  player *ida = computer("Ida");
  // Without a name the command covers the computer players and the game's default; ann is human
  // and is left out. With a name, as in "easy ha", it changes that one player and the default
  // stays at 7.
  EXPECT_EQ(console("hard"),
            (texts{"Hal is now hard.", "Ida is now hard.", "Setting game.skill_level to 7."}));
  EXPECT_EQ(game.skill_level, 7);
  EXPECT_EQ(console("easy ha"), texts{"Hal is now easy."});
  EXPECT_EQ(hal->ai.fuzzy, 300);
  EXPECT_EQ(ida->ai.fuzzy, 0);
  EXPECT_EQ(console("normal ann"), texts{"ann is not controlled by the AI."});
  // The refusal leaves ann's own level untouched at 0.
  EXPECT_EQ(game.players[0].ai.skill_level, 0);
  EXPECT_EQ(console("normal zed"), texts{"No player by the name of 'zed'."});
  EXPECT_EQ(game.skill_level, 7);
  // Joe is created after the default became 7, so he starts as hard and not with the usual 3.
  player *joe = computer("Joe");
  EXPECT_EQ(joe->ai.skill_level, 7);
  EXPECT_EQ(console("easy"), (texts{"Hal is now easy.", "Ida is now easy.", "Joe is now easy.",
                                    "Setting game.skill_level to 3."}));
  for (const player *pplayer : {hal, ida, joe}) {
    EXPECT_EQ(pplayer->ai.handicap, 0x700) << pplayer->name;
    EXPECT_EQ(pplayer->ai.fuzzy, 300) << pplayer->name;
    EXPECT_EQ(pplayer->ai.expand, 30) << pplayer->name;
  }
  EXPECT_EQ(game.skill_level, 3);
}

// A government of the test's own: the rates' limit and its name.
struct limited_government {
  government gov = {};
  limited_government()
  {
    safe_strcpy_array(gov.name, "Despotism");
    gov.max_single_rate = 60;
    // The global points into this object, so it must outlive all use of governments. As a local of
    // the test it is destroyed before TearDown runs, and the destructor clears the pointer and the
    // count first. The limit is 60 and the government's index is 0.
    governments = &gov;
    game.government_count = 1;
  }
  ~limited_government()
  {
    governments = nullptr;
    game.government_count = 0;
  }
};

TEST_F(Control, AitoggleHandsAHumanToTheComputerAndBack)
{
  limited_government despotism;
  test_client &ann = joined("ann");
  test_client &bob = joined("bob");
  // Takes out what ann received while bob joined; the comparison of her packets below is exact
  // from the first one on.
  client_packets(ann, 100);
  player *pann = &game.players[0];
  player *pbob = &game.players[1];
  // A running game, where ann and bob are allies.
  game.fresh_game = 0;
  // Both fresh_game at 0 and a running state are set here, since pacts are left alone while the
  // game is still new, as the next test shows.
  server_state = RUN_GAME_STATE;
  pann->government = 0;
  player_diplstate_toward(pann, pbob)->type = DS_ALLIANCE;
  player_diplstate_toward(pbob, pann)->type = DS_ALLIANCE;

  // Ann comes out as easy with handicap 0x700, the same as a newly created computer player, since
  // she has had no level of her own so far.
  EXPECT_EQ(console("aitoggle an"), (texts{"ann is now under AI control.", "ann is now easy."}));
  EXPECT_EQ(pann->ai.control, 1);
  EXPECT_EQ(pann->ai.handicap, 0x700);
  // Alliance, peace, neutrality, war: a step each, with its notices and
  // both records to everybody.
  EXPECT_EQ(player_diplstate_toward(pann, pbob)->type, DS_WAR);
  EXPECT_EQ(player_diplstate_toward(pbob, pann)->type, DS_WAR);
  texts to_ann = {"Game: ann is now AI-controlled."};
  texts to_bob = {"Game: ann is now AI-controlled."};
  const char *reputations[] = {"Questionable", "Dishonorable", "Dishonorable"};
  const char *states[] = {"Peace", "Neutral", "War"};
  // Three steps lead from alliance to war, with four packets a step for each side: ann hears of
  // her reputation, bob of the cancelled agreement, and both get two records and the new state.
  // With the notice at the start and the record at the end that makes 14 each. The gaps in the
  // state line are the nations' names, which are empty here.
  for (int step = 0; step < 3; step++) {
    std::string state_line =
        std::string("Game: The diplomatic state between the  and the  is now ") + states[step] + ".";
    to_ann.insert(to_ann.end(), {std::string("Game: Your reputation is now ") + reputations[step] + ".",
                                 "<type 11>", "<type 11>", state_line});
    to_bob.insert(to_bob.end(), {"<type 11>", "<type 11>",
                                 "Game: ann cancelled the diplomatic agreement!", state_line});
  }
  to_ann.push_back("<type 11>");
  to_bob.push_back("<type 11>");
  EXPECT_EQ(client_packets(bob, 200), to_bob);

  // The computer set the rates beyond what the government allows a human.
  pann->economic = {0, 30, 70, 0};
  // Set directly, so that the last toggle can show the level surviving a spell under human
  // control: it comes back as hard, not easy.
  pann->ai.skill_level = 7;
  EXPECT_EQ(console("aitoggle ann"), texts{"ann is now under human control."});
  EXPECT_EQ(pann->ai.control, 0);
  // Science is cut from 70 to the limit of 60, and the 10 points go to tax, which rises from 30 to
  // 40. Both changed rates get a notice.
  EXPECT_EQ(pann->economic.science, 60);
  EXPECT_EQ(pann->economic.tax, 40);
  // Ann's packets have not been read since before the first toggle, so her list holds both toggles
  // in order, while bob's was already compared above.
  to_ann.insert(to_ann.end(), {"Game: ann is now human.",
                               "Game: Tax rate exceeded the max rate for Despotism; adjusted.",
                               "Game: Science rate exceeded the max rate for Despotism; adjusted.",
                               "<type 11>"});
  EXPECT_EQ(client_packets(ann, 200), to_ann);
  // Its level of before comes back with it.
  EXPECT_EQ(console("aitoggle ann"), (texts{"ann is now under AI control.", "ann is now hard."}));

  // The flag alone makes the toggle refuse; bob stays under human control.
  pbob->ai.is_barbarian = 1;
  EXPECT_EQ(console("aitoggle bob"), texts{"Cannot toggle a barbarian player."});
  EXPECT_EQ(pbob->ai.control, 0);
  EXPECT_EQ(console("aitoggle zed"), texts{"No player by the name of 'zed'."});
}

// Before a new game starts nobody has pacts to lose.
TEST_F(Control, AitoggleInANewGameKeepsTheDiplomaticStates)
{
  joined("ann");
  joined("bob");
  player_diplstate_toward(&game.players[0], &game.players[1])->type = DS_PEACE;
  // In a running game peace would be given up on the way to war. Here fresh_game is left set, so
  // the toggle skips that and the peace set by hand remains.
  console("aitoggle ann");
  EXPECT_EQ(player_diplstate_toward(&game.players[0], &game.players[1])->type, DS_PEACE);
}

TEST_F(Control, RemoveTakesPlayersOnlyBeforeTheGameStarts)
{
  test_client &ann = joined("ann");
  test_client &bob = joined("bob");
  joined("cid");
  computer("Hal");
  EXPECT_EQ(console("remove bo"), texts{"Removed player bob from the game."});
  EXPECT_TRUE(client_sees_close(bob, 1000));
  // Removal closes the gap in game.players: cid moves from index 2 to 1 and Hal follows. An index
  // or pointer kept from before the removal may then stand for another player.
  EXPECT_EQ(game.nplayers, 3);
  EXPECT_STREQ(game.players[1].name, "cid");
  EXPECT_EQ(console("remove zed"), texts{"No player by the name of 'zed'."});

  // A caller that removes itself hears nothing, and nobody hears it for it.
  client_packets(ann, 100);
  // The test's list of clients keeps the order of joining, so cid is still peers[2] although he is
  // now game.players[1].
  test_client &cid = peers[2];
  client_packets(cid, 100);
  // The default level is info; cid gets ctrl before he types the command.
  game.players[1].conn->access_level = ALLOW_CTRL;
  say(cid, "/remove cid");
  EXPECT_TRUE(client_sees_close(cid, 1000));
  EXPECT_EQ(game.nplayers, 2);
  EXPECT_STREQ(game.players[1].name, "Hal");
  // The others hear of the removal itself.
  EXPECT_EQ(client_packets(ann, 200),
            (texts{"Game: cid has been removed from the game.", "<type 51: 1>"}));

  // Either condition is enough for a refusal: first a game that is no longer new but still in the
  // pregame, then a new one that is already running. Hal stays both times.
  game.fresh_game = 0;
  EXPECT_EQ(console("remove Hal"),
            texts{"Players cannot be removed once the game has started"});
  game.fresh_game = 1;
  server_state = RUN_GAME_STATE;
  EXPECT_EQ(console("remove Hal"),
            texts{"Players cannot be removed once the game has started"});
  EXPECT_EQ(game.nplayers, 2);
}

TEST_F(Control, ListShowsEveryKindOfPlayerToWhoMaySeeIt)
{
  EXPECT_EQ(console("list"), (texts{"List of players:", rule, "<no players>", rule}));
  // In the numbered style the line for an empty list carries the code 500. The style is put back
  // at once, since the lists below are compared without codes.
  console_set_style(1);
  EXPECT_EQ(console("list")[2], "500 <no players>");
  console_set_style(0);

  test_client &ann = joined("ann");
  joined("bob");
  player *hal = computer("Hal");
  player *barb = computer("Barb");
  barb->ai.is_barbarian = 1;
  // Bob is connected but played by the computer, which makes the list call him observed. This has
  // to come before "hard bob", because skill commands refuse a player that is not under AI
  // control.
  game.players[1].ai.control = 1;
  console("hard bob");
  // Added without a connection and not played by the computer, which gives the plain "is not
  // connected" line.
  player_admit("Zoe", nullptr);
  // Level 4 has no name, so the list shows UNKNOWN for Hal.
  hal->ai.skill_level = 4;
  const std::string from = game.players[0].addr;
  texts expected = {"List of players:",
                    rule,
                    "ann (human ann, command level info) is connected from " + from,
                    "bob (AI, difficulty level hard) is being observed from " + from,
                    "Hal (AI, difficulty level UNKNOWN) is not being observed",
                    "Barb (Barbarian, easy)",
                    "Zoe is not connected",
                    rule};
  EXPECT_EQ(console("list"), expected);

  // Barbarians are for callers above info only.
  client_packets(ann, 100);
  say(ann, "/list");
  texts from_ann;
  // Ann's view is the operator's list with the prefix in front and the one barbarian line left
  // out. After her level goes up to ctrl only the number of lines is compared.
  for (const std::string &line : expected) {
    if (line != "Barb (Barbarian, easy)") {
      from_ann.push_back("/list: " + line);
    }
  }
  EXPECT_EQ(client_packets(ann, 200), from_ann);
  game.players[0].conn->access_level = ALLOW_CTRL;
  say(ann, "/list");
  EXPECT_EQ(client_packets(ann, 200).size(), expected.size());
}

TEST_F(Control, CutClosesAConnectionAsIfItBroke)
{
  test_client &ann = joined("ann");
  test_client &bob = joined("bob");
  computer("Hal");
  // The command itself only gives the reply. The poll that follows is where the connection goes
  // down and the loss is logged.
  EXPECT_EQ(console("cut bo"), texts{"Cutting connection to bob."});
  input_poll();
  EXPECT_TRUE(client_sees_close(bob, 1000));
  EXPECT_TRUE(has_log("1: Lost connection to bob."));
  // Before a new game starts a player without a connection leaves.
  EXPECT_EQ(game.nplayers, 2);
  EXPECT_EQ(console("cut Hal"), texts{"Sorry, Hal is not connected."});
  // Nobody's name begins with b any more, so this is an unknown name and not an unconnected
  // player.
  EXPECT_EQ(console("cut b"), texts{"No player by the name of 'b'."});
  EXPECT_EQ(console("cut"), texts{"Name is empty, so cannot be a player."});
  EXPECT_FALSE(client_sees_close(ann, 100));
}

TEST_F(Control, StartCutsANewGameToItsStartPositionsButNoLoadedOne)
{
  joined("ann");
  joined("bob");
  computer("Hal");
  // Two start positions for three players: one too many for a new game.
  map.start_positions_fixed = 1;
  map.num_start_positions = 2;

  // A loaded running game keeps everyone.
  game.fresh_game = 0;
  // Run and captured by hand here, so that the raw text is compared, line break included. The null
  // caller stands for the operator's console.
  testing::internal::CaptureStdout();
  command_line_execute(nullptr, "start");
  std::string started = testing::internal::GetCapturedStdout();
  EXPECT_EQ(started, "Starting game.\n");
  EXPECT_EQ(game.nplayers, 3);
  EXPECT_EQ(game.max_players, 30);
  EXPECT_EQ(server_state, SELECT_RACES_STATE);
  EXPECT_EQ(console("start"), texts{"Cannot start the game: it is already running."});

  // The state is set back by hand so that the same three players can be started once more, now as
  // a new game. The maximum drops from 30 to 2 and the last player, Hal, is removed.
  server_state = PRE_GAME_STATE;
  game.fresh_game = 1;
  EXPECT_EQ(console("start"), texts{"Starting game."});
  EXPECT_EQ(game.max_players, 2);
  EXPECT_EQ(game.nplayers, 2);
  EXPECT_STREQ(game.players[1].name, "bob");
  EXPECT_TRUE(has_log("2: Reduced maxplayers from 30 to 2 to fitto the number of start "
                      "positions."));
  EXPECT_TRUE(has_log("2: Had to cut down the number of players to the number of map start "
                      "positions, there must be something wrong with the savegame or you "
                      "adjusted the maxplayers value."));
}

TEST_F(Control, StartWaitsForEnoughPlayers)
{
  joined("ann");
  // Ann alone is one short of the minimum and the state stays put. Hal then fills the gap, so
  // computer players count towards it.
  game.min_players = 2;
  EXPECT_EQ(console("start"), texts{"Not enough players, game will not start."});
  EXPECT_EQ(server_state, PRE_GAME_STATE);
  computer("Hal");
  EXPECT_EQ(console("start"), texts{"Starting game."});
  EXPECT_EQ(server_state, SELECT_RACES_STATE);
}

// Kept outside the test because the hook below is a lambda without captures, which can still reach
// a variable at namespace scope.
int final_reports;

TEST_F(Control, ScoreLogRenameAndRulesout)
{
  rule_hooks.final_scores_report = [] { final_reports++; };
  final_reports = 0;
  EXPECT_EQ(console("score"), texts{"The game must be running before you can see the score."});
  server_state = RUN_GAME_STATE;
  // In a running game score prints nothing itself and calls the hook once; the earlier refused
  // attempt must not have counted.
  EXPECT_EQ(console("score"), texts{});
  EXPECT_EQ(final_reports, 1);

  // The text is logged as it stands. Taken as a format, "%s" and "% t" would ask for arguments
  // that are not there.
  console("log a %s of 100% text");
  EXPECT_TRUE(has_log("1: a %s of 100% text"));
  EXPECT_EQ(console("rename x"), texts{"Sorry, the 'rename' command is not implemented yet."});

  EXPECT_EQ(console("rulesout techs x"),
            texts{"Cannot output rules: ruleset data not loaded (e.g., use 'start')."});
  // The number of tech types is what tells rulesout that rules are loaded. With 5 of them the last
  // section written is [tech_4], which is looked for below.
  game.num_tech_types = 5;
  const char *const usage = "Usage: rulesout <ruletype> <filename>.  Try 'help rulesout'.";
  EXPECT_EQ(console("rulesout"), texts{usage});
  EXPECT_EQ(console("rulesout techs"), texts{usage});
  EXPECT_EQ(console("rulesout units x"),
            texts{"Bad rulesout type: 'units' (" + std::string(match_result_text(PREFIX_NO_MATCH))
                  + ").  Try 'help rulesout'."});
  const std::string dir = temp_dir_make();
  // The type may be shortened and ignores case, so "T" means techs. The extra blanks around the
  // file name are dropped, and the reply shows the full type and the bare path.
  EXPECT_EQ(console("rulesout T  " + dir + "/out.txt "),
            texts{"Saved techs rules data to '" + dir + "/out.txt'."});
  EXPECT_NE(file_read_all(dir + "/out.txt").find("[tech_4]"), std::string::npos);
  EXPECT_EQ(console("rulesout techs " + dir + "/missing/out.txt"),
            texts{"Failed saving techs rules data to '" + dir + "/missing/out.txt'."});
  // The count is global and would make later tests look as if a ruleset were loaded.
  game.num_tech_types = 0;
}

// A hack player names files only in the server's folder; nothing is opened
// for a refused name.
TEST_F(Control, PlayersFileNamesStayInTheServersFolder)
{
  test_client &ann = joined("ann");
  client_packets(ann, 100);
  // At hack level the commands themselves are allowed, so a refusal here comes from the file name
  // alone.
  game.players[0].conn->access_level = ALLOW_HACK;
  const std::string dir = temp_dir_make();
  const std::string outside = dir + "/outside";
  // The names refused hold a slash, begin with a dot, or both. The rulesout lines get this answer
  // although the test loads no ruleset, so the name is looked at before the rules are.
  struct refused_case {
    std::string line;
    const char *command;
  } cases[] = {
      {"/save " + outside, "save"},
      {"/write .profile", "write"},
      {"/write " + outside, "write"},
      {"/read /etc/passwd", "read"},
      {"/rulesout techs " + outside, "rulesout"},
      {"/rulesout techs ../x", "rulesout"},
  };
  for (const refused_case &c : cases) {
    SCOPED_TRACE(c.line);
    say(ann, c.line);
    EXPECT_EQ(client_packets(ann, 150),
              texts{std::string("/") + c.command
                    + ": File names from players must be plain names in the server's folder."});
  }
  struct stat st;
  // stat fails for a file that does not exist. The absolute path lies in a new folder, so a file
  // found there could only come from the refused commands.
  EXPECT_NE(stat(outside.c_str(), &st), 0);
  EXPECT_NE(stat(".profile", &st), 0);
}

// The setting values, the levels, the skill and the directory lines as a
// script holds them: reading one back gives the same script.
std::string settings_snapshot()
{
  // Two snapshots are equal only if each option, both default levels, the skill level and the
  // metaserver's address, port and text agree. One string lets a single comparison cover them all.
  std::string text;
  for (const server_option &op : server_options) {
    // A number option points to its value; for a text option that pointer is null and the text is
    // used instead.
    text += std::string(op.name) + "=" + (op.value ? std::to_string(*op.value) : op.text_value)
            + "\n";
  }
  text += std::to_string(new_connection_level) + std::to_string(first_connection_level) + " "
          + std::to_string(game.skill_level) + " " + game.metaserver + ":"
          + std::to_string(game.metaserver_port) + " " + game.metastring;
  return text;
}

TEST_F(Control, ScriptsWriteTheSettingsAndReadThemBack)
{
  const std::string dir = temp_dir_make();
  const std::string script = dir + "/settings.serv";
  for (const char *line : {"set xsize 100", "set seed 42", "set demography NASR", "hard",
                           "cmdlevel ctrl new", "cmdlevel hack first",
                           "metaserver dir.example:4000", "metainfo Friday game"}) {
    console(line);
  }
  const std::string before = settings_snapshot();
  EXPECT_EQ(console("write " + script), texts{});
  std::string written = file_read_all(script);
  // The order is fixed: two comment lines, the levels, the skill, the metaserver lines, then the
  // options. Values at their default are written as well, as "set ysize 50" shows.
  EXPECT_TRUE(written.starts_with("#MAROVAN SERVER COMMAND FILE, version 1.11.4\n"
                                  "# These are server options saved from a running qelserver.\n"
                                  "cmdlevel ctrl new\n"
                                  "cmdlevel hack first\n"
                                  "hard\n"
                                  "metaserver dir.example:4000\n"
                                  "metainfo Friday game\n"
                                  "set xsize 100\n"
                                  "set ysize 50\n"))
      << written;
  EXPECT_NE(written.find("\nset seed 42\n"), std::string::npos);
  EXPECT_NE(written.find("\nset demography NASR\n"), std::string::npos);

  // Undoes the commands above. The levels are variables outside game and are set one by one.
  game_set_defaults();
  new_connection_level = first_connection_level = ALLOW_INFO;
  safe_strcpy_array(game.metaserver, DEFAULT_META_SERVER_ADDR);
  game.metaserver_port = DEFAULT_META_SERVER_PORT;
  // Without this the last comparison could pass even if reading the script did nothing at all.
  ASSERT_NE(settings_snapshot(), before);
  console("read " + script);
  EXPECT_EQ(settings_snapshot(), before);
}

// Which lines a script may still apply depends on the game: the 301 reply
// stands for each one that may not.
TEST_F(Control, AScriptAfterTheMapExistsSkipsWhatMayNoLongerChange)
{
  const std::string script = temp_dir_make() + "/settings.serv";
  console("write " + script);
  // Reads the script again on each call and counts the lines with the refusal; the comparison adds
  // 1 for a match and 0 otherwise.
  auto refused = [&] {
    int count = 0;
    for (const std::string &line : console("read " + script)) {
      count += line == "This setting can't be modified after the game has started.";
    }
    return count;
  };
  // Counts the options whose category is not beyond the given one. This depends on the numeric
  // order of the categories, so renumbering them would change what the test expects.
  auto settings_up_to = [](int last_category) {
    int count = 0;
    for (const server_option &op : server_options) {
      count += op.category <= last_category;
    }
    return count;
  };
  // The same script is read three times while only the state of the game changes: no refusals at
  // first, then the options up to the map generator's once a map exists, then those up to the
  // rules once the game is no longer new.
  EXPECT_EQ(refused(), 0);
  map_allocate();  // a scenario's map in a new game
  EXPECT_EQ(refused(), settings_up_to(OCAT_MAP_GENERATOR));
  game.fresh_game = 0;  // a loaded running game
  EXPECT_EQ(refused(), settings_up_to(OCAT_RULES));
}

TEST_F(Control, ScriptLinesRunInPiecesAndAMissingScriptIsLogged)
{
  const std::string dir = temp_dir_make();
  const std::string script = dir + "/long.serv";
  // 4 + 507 characters make the first piece; the rest is a line of its own.
  file_write_all(script, "# a comment\n\nlog " + std::string(507, 'a') + "zzz\nset timeout 9\n");
  texts printed = console("read " + script);
  EXPECT_TRUE(has_log("1: " + std::string(507, 'a')));
  EXPECT_EQ(printed, (texts{"Unknown command.  Try 'help'.", "Option: timeout has been set to 9."}));

  // A missing file is reported in the log rather than as a reply.
  console("read " + dir + "/missing.serv");
  EXPECT_TRUE(has_log("1: Could not read script file '" + dir + "/missing.serv'."));

  // A script that reads itself stops instead of the server.
  const std::string loop = dir + "/loop.serv";
  // Each read opens the file again and meets the same line, so only the limit on nesting ends it,
  // and the log names the script that was refused.
  file_write_all(loop, "read " + loop + "\n");
  console("read " + loop);
  EXPECT_TRUE(has_log("1: Could not read script file '" + loop + "': scripts nest too deeply."));
}

}  // namespace
