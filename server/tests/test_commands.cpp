// The command executor: lookups by prefix, the file names players may use,
// and the access levels of players' '/' lines, through the real network
// loop in the test's own process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands.h"
#include "game.h"
#include "loop_fixture.h"
#include "packets.h"
#include "packets_generic.h"
#include "player.h"
#include "sernet.h"
#include "stdinhand.h"
#include "support.h"

namespace {

using texts = std::vector<std::string>;

// Each word is looked up twice. With false a shared prefix is reported as ambiguous; with true the
// first match is returned, so "s" gives CMD_AMBIGUOUS one way and CMD_START the other. An exact
// name wins over longer names that begin with it, case is ignored, and the empty word matches no
// command instead of every one.
TEST(Commands, PrefixesNameOneCommandOrAreAmbiguous)
{
  struct lookup_case {
    const char *word;
    int strict;
    int first;
  } cases[] = {
      {"s", CMD_AMBIGUOUS, CMD_START},
      {"sh", CMD_SHOW, CMD_SHOW},
      {"SET", CMD_SET, CMD_SET},
      {"meta", CMD_META, CMD_META}, // exact, although metainfo begins with it
      {"metai", CMD_METAINFO, CMD_METAINFO},
      {"c", CMD_AMBIGUOUS, CMD_CUT},
      {"crash", CMD_CRASH, CMD_CRASH},
      {"xyz", CMD_UNRECOGNIZED, CMD_UNRECOGNIZED},
      {"", CMD_UNRECOGNIZED, CMD_UNRECOGNIZED},
  };
  for (const lookup_case &c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(command_by_prefix(c.word, false), c.strict);
    EXPECT_EQ(command_by_prefix(c.word, true), c.first);
  }
  // The two lookup results that are not commands have printable names too; the "/(unknown):
  // Unknown command." answer tested further down carries the first of them.
  EXPECT_STREQ(command_name(CMD_UNRECOGNIZED), "(unknown)");
  EXPECT_STREQ(command_name(CMD_AMBIGUOUS), "(ambiguous)");
  EXPECT_STREQ(command_name(CMD_NUM), "(?!?)");
}

TEST(Commands, PlayersNameOnlyPlainFilesInTheServersFolder)
{
  // The rule these rows pin down: a name may not be empty, contain a slash or begin with a dot. A
  // dot further in is fine, as in "x.sav".
  struct name_case {
    const char *name;
    bool plain;
  } cases[] = {
      {"game1", true},  {"x.sav", true},   {"../x", false},
      {"/tmp/x", false}, {".profile", false}, {"", false},
      {"a/b", false},
  };
  for (const name_case &c : cases) {
    EXPECT_EQ(file_name_is_plain(c.name), c.plain) << c.name;
  }
}

// Two joined players, ann (player 0) and bob; ann types the lines.
class CommandAccess : public Peers {
protected:
  // Joining order matters: ann comes first and so becomes player 0, the number the tests pass to
  // level_set. Her packets are then read up to the notice of bob's arrival, so that the first
  // packet a test reads is the answer to its own line.
  void SetUp() override
  {
    Peers::SetUp();
    ann = &joined("ann");
    bob = &joined("bob");
    client_packets_until(*ann, "Game: Player <bob@127.0.0.1> has connected.");
  }

  // Writes the level straight into the player's connection, so the player must be connected. It
  // holds from the next line on.
  static void level_set(int player_no, int level)
  {
    game.players[player_no].conn->access_level = level;
  }

  // The line as ann's chat, handled by the server; the count packets that
  // ann got back (the server's small writes may wait for the peer's
  // acknowledgement, so each is waited for).
  texts say(const std::string &line, size_t count = 1)
  {
    // The order is fixed: the line is sent, the server gets its turn to handle it, and only then
    // are the answers read. A count set too low would leave packets behind to be mistaken for the
    // answer to the next line.
    client_chat(*ann, line);
    wait_for_input();
    return client_packets_count(*ann, count);
  }

  // Nothing more came within a while: a check that can miss a stray packet
  // but never fails for a slow one.
  static bool quiet(test_client &peer) { return client_packets(peer, 100).empty(); }

  test_client *ann = nullptr;
  test_client *bob = nullptr;
};

// The unknown word gets the same refusal as the real commands, and it is labelled /help whatever
// was typed: the level is checked before the answer depends on the word.
TEST_F(CommandAccess, LevelNoneMayNotEvenAskForHelp)
{
  level_set(0, ALLOW_NONE);
  for (const char *line : {"/help", "/show", "/xyz"}) {
    EXPECT_EQ(say(line), texts{"/help: Sorry, you are not allowed to use server commands."})
        << line;
  }
}

// No level_set here: the lines run at the level a player has on joining.
TEST_F(CommandAccess, InfoSeesOnlyWhatIsNotServerOnlyAndMayChangeNothing)
{
  // The server runs in this process, so its console log can be captured here and searched for the
  // lines it noted.
  testing::internal::CaptureStdout();
  // Two packets: the ambiguous 's' is first resolved to start, with a warning, and the level is
  // then checked against the command it was resolved to.
  texts warned = say("/s", 2);
  EXPECT_EQ(say("/set timeout 5"), texts{"/set: You are not allowed to use this command."});
  EXPECT_EQ(say("/xyz"), texts{"/(unknown): Unknown command.  Try '/help'."});
  // The line is cut at the control character, so this acts as "/sh" and is logged that way.
  texts shown = say("/sh\x01 whatever follows the control character", 60);
  texts commands = say("/help commands", 5);
  texts explained = say("/explain saveturns", 5);
  std::string console = testing::internal::GetCapturedStdout();

  EXPECT_EQ(warned, (texts{"/start: Warning: 's' interpreted as 'start', but it is ambiguous.  "
                           "Try '/help'.",
                           "/start: You are not allowed to use this command."}));
  EXPECT_NE(console.find("ann: '/s'\n"), std::string::npos) << console;
  EXPECT_NE(console.find("ann: '/sh'\n"), std::string::npos) << console;

  // Six header lines, every option but the six server-only ones, the rule.
  ASSERT_EQ(shown.size(), 6u + 53u + 1u);
  for (const std::string &line : shown) {
    EXPECT_EQ(line.rfind("/show: ", 0), 0u) << line;
    // The blank after "seed" makes it match the whole option name only, not a longer name that
    // begins with it.
    for (const char *hidden : {"saveturns", "compress", "scorelog", "gamelog", "seed ",
                               "randseed"}) {
      EXPECT_EQ(line.find(std::string("/show: ") + hidden), std::string::npos) << line;
    }
  }
  // Nothing here is the caller's to change.
  EXPECT_EQ(shown[6], "/show: xsize          =80    (40,200)       Map width in squares");
  // The list holds just the four commands open to this level; start and set, refused above, are
  // not in it.
  EXPECT_EQ(commands,
            (texts{"/help: " + std::string(78, '-'),
                   "/help: The following server commands are available:",
                   "/help: " + std::string(78, '-'),
                   "/help: help               list               explain            show"
                   "               ",
                   "/help: " + std::string(78, '-')}));
  // explain still describes saveturns, although show leaves it out for the same caller.
  EXPECT_EQ(explained, (texts{"/explain: Option: saveturns  -  Turns per auto-save",
                              "/explain: Description:",
                              "/explain:   The game will be automatically saved per this "
                              "number of turns.",
                              "/explain:   Zero means never auto-save.",
                              "/explain: Status: changeable"}));
  // Every answer has been counted by now, so anything further would be a stray packet; bob must
  // have heard nothing of ann's lines.
  EXPECT_TRUE(quiet(*ann));
  EXPECT_TRUE(quiet(*bob));
}

TEST_F(CommandAccess, CtrlSetsWhatEveryoneSeesAndIsToldOfIt)
{
  level_set(0, ALLOW_CTRL);
  EXPECT_EQ(say("/set saveturns 5"), texts{"/set: You are not allowed to set this option."});
  EXPECT_EQ(game.save_nturns, 10);
  // Ann gets three packets: her own labelled answer, then the announcement and the type 12 packet
  // that go to everyone. Bob gets the last two.
  EXPECT_EQ(say("/set timeout 60", 3),
            (texts{"/set: Option: timeout has been set to 60.",
                   "Option: timeout has been set to 60.", "<type 12>"}));
  EXPECT_EQ(client_packets_until(*bob, "<type 12>"),
            (texts{"Option: timeout has been set to 60.", "<type 12>"}));
  EXPECT_EQ(game.timeout, 60);
  // Eight packets: six header lines, the one option and the closing rule, which puts the option at
  // index 6. The '+' marks an option the caller may change.
  texts shown = say("/show timeout", 8);
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown[6], "/show: timeout       + 60    (0,8639999)    Maximum seconds per turn");
  // Asked for by name, a hidden option is refused openly, whereas the full list just leaves it
  // out.
  EXPECT_EQ(say("/show seed"),
            texts{"/show: Sorry, you do not have access to view option 'seed'."});
}

TEST_F(CommandAccess, HackSetsServerOnlySettingsQuietlyAndKeepsToPlainFileNames)
{
  level_set(0, ALLOW_HACK);
  EXPECT_EQ(say("/set saveturns 5"), texts{"/set: Option: saveturns has been set to 5."});
  EXPECT_EQ(game.save_nturns, 5);
  // Bob hears nothing, because the option is one that other players cannot see; the timeout change
  // above was announced to him.
  EXPECT_TRUE(quiet(*bob));
  // Even this level is held to the plain-name rule, and a /save without a name is refused like an
  // empty one.
  for (const char *line : {"/save ../x", "/save /tmp/x", "/save .profile", "/save"}) {
    EXPECT_EQ(say(line),
              texts{"/save: File names from players must be plain names in the server's "
                    "folder."})
        << line;
  }
}

}  // namespace
