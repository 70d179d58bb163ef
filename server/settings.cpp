/*
 * Keeps the table of server options and carries out the commands that set, show and explain them.
 * A table row does not hold the setting itself but points at the live variable in the game, map or
 * log data, so a change is written straight through that pointer. The command functions take words
 * from the line, turn an option name into a table index by prefix and then weigh two separate
 * questions: what the caller's access level permits, and whether the game's state still lets the
 * option change. Whether a row is a number or a text is told throughout by its int pointer, which
 * is null for texts.
 */
#include "settings.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "commands.h"
#include "console.h"
#include "game.h"
#include "gamehand.h"
#include "gamelog.h"
#include "log.h"
#include "map.h"
#include "mapgen.h"
#include "player.h"
#include "plrhand.h"
#include "shared.h"
#include "stdinhand.h"
#include "support.h"

namespace {

// Both constants are passed as the server_only argument of the builders below, which is why
// VISIBLE has to be false: it stands for the absence of that restriction. Rows built with it can
// be seen by every caller and appear on the options page.
constexpr bool VISIBLE = false;
// Rows built with this are left off the options page, and their changes are reported to the caller
// alone. Seeing or setting one takes a null caller or an access level of at least ALLOW_HACK.
constexpr bool SERVER_ONLY = true;

// Builds a number row. The text pointers stay null and the text size 0, so code must test value
// before it touches either group of fields. Both limits are inclusive, and the default is only
// compared against and printed, not stored into the variable.
constexpr server_option option_int(const char *name, int *value, int category, bool server_only,
                                   int min_value, int max_value, int default_value,
                                   const char *short_help, const char *long_help = "")
{
  // The initializer is positional, here and in option_text: the order must follow the member order
  // of server_option. Several neighbours are plain ints, so swapping two of them would still
  // compile and quietly mix up limits and default.
  return {name,      value,         category,   server_only, min_value, max_value,
          default_value, short_help, long_help, nullptr,     nullptr,   0};
}

// Takes the buffer by reference to an array so that N is deduced from its declaration. The length
// limit used by option_text_set therefore follows the real buffer size when that changes, and a
// bare pointer, whose size is unknown, does not compile.
template <size_t N>
constexpr server_option option_text(const char *name, char (&buffer)[N], int category,
                                    bool server_only, const char *text_default,
                                    const char *short_help, const char *long_help = "")
{
  // The null in second place is what marks the row as a text. The three zeros fill the limits and
  // the default, which have no meaning for a text and are not read for one.
  return {name, nullptr, category, server_only, 0,    0,
          0,    short_help, long_help, buffer,   text_default, N};
}

}  // namespace

// The values start from the game and map defaults, which are the same as
// the defaults here; these are what show, explain and the pages compare
// against.
const server_option server_options[SETTINGS_NUM] = {
    option_int("xsize", &map.xsize, OCAT_MAP_SIZE, VISIBLE, MAP_MIN_XSIZE, MAP_MAX_XSIZE, 80,
               "Map width in squares"),
    option_int("ysize", &map.ysize, OCAT_MAP_SIZE, VISIBLE, MAP_MIN_YSIZE, MAP_MAX_YSIZE, 50,
               "Map height in squares"),
    option_int("generator", &map.generator, OCAT_MAP_GENERATOR, VISIBLE, 1, 4, 1,
               "Method used to generate map",
               "1 = standard, with random continents;\n"
               "2 = equally sized large islands with one player each, and twice that many\n"
               "    smaller islands;\n"
               "3 = equally sized large islands with one player each, and a number of "
               "other\n"
               "    islands of similar size;\n"
               "4 = equally sized large islands with two players on every island (or one\n"
               "    with three players for an odd number of players), and additional\n"
               "    smaller islands.\n"
               "Note: values 2,3 and 4 generate \"fairer\" (but more boring) maps.\n"
               "(Zero indicates a scenario map.)"),
    option_int("landmass", &map.landpercent, OCAT_MAP_GENERATOR, VISIBLE, 15, 85, 30,
               "Amount of land vs ocean"),
    option_int("mountains", &map.mountains, OCAT_MAP_GENERATOR, VISIBLE, 10, 100, 30,
               "Amount of hills/mountains",
               "Small values give flat maps, higher values give more hills and mountains."),
    option_int("rivers", &map.riverlength, OCAT_MAP_GENERATOR, VISIBLE, 0, 1000, 50,
               "Amount of river squares"),
    option_int("grass", &map.grasssize, OCAT_MAP_GENERATOR, VISIBLE, 20, 100, 35,
               "Amount of grass squares"),
    option_int("forests", &map.forestsize, OCAT_MAP_GENERATOR, VISIBLE, 0, 100, 20,
               "Amount of forest squares"),
    option_int("swamps", &map.swampsize, OCAT_MAP_GENERATOR, VISIBLE, 0, 100, 5,
               "Amount of swamp squares"),
    option_int("deserts", &map.deserts, OCAT_MAP_GENERATOR, VISIBLE, 0, 100, 5,
               "Amount of desert squares"),
    option_int("seed", &map.seed, OCAT_MAP_GENERATOR, SERVER_ONLY, 0, 2147483647, 0,
               "Map generation random seed",
               "The same seed will always produce the same map; for zero (the default) a "
               "seed will be chosen based on the time, to give a random map."),
    option_int("randseed", &game.randseed, OCAT_MAP_EXTRAS, SERVER_ONLY, 0, 2147483647, 0,
               "General random seed",
               "For zero (the default) a seed will be chosen based on the time."),
    option_int("specials", &map.riches, OCAT_MAP_EXTRAS, VISIBLE, 0, 1000, 250,
               "Amount of \"special\" resource squares",
               "Special resources improve the basic terrain type they are on.  The "
               "server variable's scale is parts per thousand."),
    option_int("huts", &map.huts, OCAT_MAP_EXTRAS, VISIBLE, 0, 500, 50,
               "Amount of huts (minor tribe villages)"),
    option_int("minplayers", &game.min_players, OCAT_PLAYERS, VISIBLE, 1, 30, 1,
               "Minimum number of players",
               "There must be at least this many players (connected players or AI's) "
               "before the game can start."),
    option_int("maxplayers", &game.max_players, OCAT_PLAYERS, VISIBLE, 1, 30, 30,
               "Maximum number of players",
               "For new games, the game will start automatically if/when this number of "
               "players are connected or (for AI's) created."),
    option_int("aifill", &game.aifill, OCAT_PLAYERS, VISIBLE, 0, 30, 0,
               "Number of players to fill to with AI's",
               "If there are fewer than this many players when the game starts, extra AI "
               "players will be created to increase the total number of players to the "
               "value of this option."),
    option_int("settlers", &game.settlers, OCAT_START, VISIBLE, 1, 10, 2,
               "Number of initial settlers per player"),
    option_int("explorer", &game.explorer, OCAT_START, VISIBLE, 0, 10, 1,
               "Number of initial explorers per player"),
    option_int("dispersion", &game.dispersion, OCAT_START, VISIBLE, 0, 10, 0,
               "Area where initial units are located",
               "This is half the length of a side of the square within which the initial "
               "units are dispersed."),
    option_int("gold", &game.gold, OCAT_START, VISIBLE, 0, 5000, 50,
               "Starting gold per player"),
    option_int("techlevel", &game.tech, OCAT_START, VISIBLE, 0, 50, 3,
               "Number of initial advances per player"),
    option_text("techs", game.ruleset.techs, OCAT_RULES, VISIBLE, "default",
                "Data subdir containing techs.ruleset",
                "This should specify a subdirectory of the data directory, containing a "
                "file called \"techs.ruleset\".  The advances (technologies) present in "
                "the game will be initialized from this file.  See also README.rulesets."),
    option_text("governments", game.ruleset.governments, OCAT_RULES, VISIBLE, "default",
                "Data subdir containing governments.ruleset",
                "This should specify a subdirectory of the data directory, containing a "
                "file called \"governments.ruleset\".  The government types available in "
                "the game will be initialized from this file.  See also README.rulesets."),
    option_text("units", game.ruleset.units, OCAT_RULES, VISIBLE, "default",
                "Data subdir containing units.ruleset",
                "This should specify a subdirectory of the data directory, containing a "
                "file called \"units.ruleset\".  The unit types present in the game will "
                "be initialized from this file.  See also README.rulesets."),
    option_text("buildings", game.ruleset.buildings, OCAT_RULES, VISIBLE, "default",
                "Data subdir containing buildings.ruleset",
                "This should specify a subdirectory of the data directory, containing a "
                "file called \"buildings.ruleset\".  The building types (City "
                "Improvements and Wonders) in the game will be initialized from this "
                "file.  See also README.rulesets."),
    option_text("terrain", game.ruleset.terrain, OCAT_RULES, VISIBLE, "default",
                "Data subdir containing terrain.ruleset",
                "This should specify a subdirectory of the data directory, containing a "
                "file called \"terrain.ruleset\".  The terrain types present in the game "
                "will be initialized from this file.  See also README.rulesets."),
    option_text("nations", game.ruleset.nations, OCAT_RULES, VISIBLE, "default",
                "Data subdir containing nations.ruleset",
                "This should specify a subdirectory of the data directory, containing a "
                "file called \"nations.ruleset\".  The nations present in the game will "
                "be initialized from this file.  See also README.rulesets."),
    option_text("cities", game.ruleset.cities, OCAT_RULES, VISIBLE, "default",
                "Data subdir containing cities.ruleset",
                "This should specify a subdirectory of the data directory, containing a "
                "file called \"cities.ruleset\".  The file is used to initialize city "
                "data (such as city style).  See also README.rulesets."),
    option_text("game", game.ruleset.game, OCAT_RULES, VISIBLE, "default",
                "Data subdir containing game.ruleset",
                "This should specify a subdirectory of the data directory, containing a "
                "file called \"game.ruleset\".  The file is used to initialize some "
                "miscellanous game rules.  See also README.rulesets."),
    option_int("researchspeed", &game.techlevel, OCAT_RULES, VISIBLE, 4, 100, 10,
               "Points required to gain a new advance",
               "This affects how quickly players can research new technology."),
    option_int("techpenalty", &game.techpenalty, OCAT_RULES, VISIBLE, 0, 100, 100,
               "Percentage penalty when changing tech",
               "If you change your current research technology, and you have positive "
               "research points, you lose this percentage of those research points.  "
               "This does not apply if you have just gained tech this turn."),
    option_int("diplcost", &game.diplcost, OCAT_RULES, VISIBLE, 0, 100, 0,
               "Penalty when getting tech from treaty",
               "For each advance you gain from a diplomatic treaty, you lose research "
               "points equal to this percentage of the cost to research an new advance.  "
               "You can end up with negative research points if this is non-zero."),
    option_int("conquercost", &game.conquercost, OCAT_RULES, VISIBLE, 0, 100, 0,
               "Penalty when getting tech from conquering",
               "For each advance you gain by conquering an enemy city, you lose research "
               "points equal to this percentage of the cost to research an new advance.  "
               "You can end up with negative research points if this is non-zero."),
    option_int("freecost", &game.freecost, OCAT_RULES, VISIBLE, 0, 100, 0,
               "Penalty when getting a free tech",
               "For each advance you gain \"for free\" (other than covered by diplcost "
               "or conquercost: specifically, from huts or from the Great Library), you "
               "lose research points equal to this percentage of the cost to research a "
               "new advance.  You can end up with negative research points if this is "
               "non-zero."),
    option_int("foodbox", &game.foodbox, OCAT_RULES, VISIBLE, 5, 30, 10,
               "Food required for a city to grow"),
    option_int("aqueductloss", &game.aqueductloss, OCAT_RULES, VISIBLE, 0, 100, 0,
               "Percentage food lost when need aqueduct",
               "If a city would expand, but it can't because it needs an Aqueduct (or "
               "Sewer System), it loses this percentage of its foodbox (or half that "
               "amount if it has a Granary)."),
    option_int("unhappysize", &game.unhappysize, OCAT_RULES, VISIBLE, 1, 6, 4,
               "City size before people become unhappy",
               "Before other adjustments, the first unhappysize citizens in a city are "
               "happy, and subsequent citizens are unhappy.  See also cityfactor."),
    option_int("cityfactor", &game.cityfactor, OCAT_RULES, VISIBLE, 6, 100, 14,
               "Number of cities for higher unhappiness",
               "When the number of cities a player owns is greater than cityfactor, one "
               "extra citizen is unhappy before other adjustments; see also unhappysize. "
               " This assumes a Democracy; for other governments the effect occurs at "
               "smaller numbers of cities."),
    option_int("razechance", &game.razechance, OCAT_RULES, VISIBLE, 0, 100, 20,
               "Chance for conquered building destruction",
               "When a player conquers a city, each City Improvement has this percentage "
               "chance to be destroyed."),
    option_int("qelstyle", &game.qelstyle, OCAT_RULES, VISIBLE, 1, 2, 2,
               "Style of Qel rules",
               "Sets some basic rules; 1 means style of Qel1, 2 means Qel2.\n"
               "Currently this option affects the following rules:\n"
               "  - Apollo shows whole map in Qel2, only cities in Qel1.\n"
               "See also README.rulesets."),
    option_int("occupychance", &game.occupychance, OCAT_RULES, VISIBLE, 0, 100, 0,
               "Chance of moving into tile after attack",
               "If set to 0, combat is Qel1/2-style (when you attack, you remain in "
               "place).  If set to 100, attacking units will always move into the tile "
               "they attacked if they win the combat (and no enemy units remain in the "
               "tile).  If set to a value between 0 and 100, this will be used as the "
               "percent chance of \"occupying\" territory."),
    option_int("killcitizen", &game.killcitizen, OCAT_RULES, VISIBLE, 0, 15, 1,
               "Reduce city population after attack",
               "This flag indicates if city population is reduced after successful "
               "attack of enemy unit, depending on its movement type (OR-ed):\n"
               "  1 = land\n"
               "  2 = sea\n"
               "  4 = heli\n"
               "  8 = air"),
    option_int("barbarians", &game.barbarians, OCAT_GAME, VISIBLE, 0, 4, 2,
               "Barbarian appearance frequency",
               "0 - no barbarians \n"
               "1 - barbarians only in huts \n"
               "2 - normal rate of barbarian appearance \n"
               "3 - frequent barbarian uprising \n"
               "4 - raging hordes, lots of barbarians"),
    option_int("onsetbarbs", &game.onsetbarbs, OCAT_GAME, VISIBLE, -4000, 5000, -2000,
               "Barbarian onset year",
               "Barbarians will not appear before this year."),
    option_int("fogofwar", &game.fogofwar, OCAT_GAME, VISIBLE, 0, 1, 1,
               "Whether to enable fog of war",
               "If this is set to 1, only those units and cities within the sightrange "
               "of your own units and cities will be revealed to you. You will not see "
               "new cities or terrain changes in squares not observed."),
    option_int("diplchance", &game.diplchance, OCAT_GAME, VISIBLE, 1, 99, 80,
               "Chance in diplomat/spy contests",
               "A Diplomat or Spy acting against a city which has one or more defending "
               "Diplomats or Spies has a diplchance (percent) chance to defeat each such "
               "defender.  Also, the chance of a Spy returning from a successful mission "
               "is diplchance percent.  (Diplomats never return.)  Also, a basic chance "
               "of success for Diplomats and Spies.  Defending Spys are generally twice "
               "as capable as Diplomats, veteran units 50% more capable than non-veteran "
               "ones."),
    option_int("spacerace", &game.spacerace, OCAT_GAME, VISIBLE, 0, 1, 1,
               "Whether to allow space race",
               "If this option is 1, players can build spaceships."),
    option_int("civilwarsize", &game.civilwarsize, OCAT_GAME, VISIBLE, 6, 1000, 10,
               "Minimum number of cities for civil war",
               "A civil war is triggered if a player has at least this many cities and "
               "the player's capital is captured.  If this option is set to the maximum "
               "value, civil wars are turned off altogether."),
    option_int("autotoggle", &game.auto_ai_toggle, OCAT_SERVER, VISIBLE, 0, 1, 0,
               "Whether AI-status toggles with connection",
               "If this is set to 1, AI status is turned off when a player connects, and "
               "on when a player disconnects."),
    option_int("endyear", &game.end_year, OCAT_SERVER, VISIBLE, -4000, 5000, 2000,
               "Year the game ends"),
    option_int("timeout", &game.timeout, OCAT_SERVER, VISIBLE, 0, 8639999, 0,
               "Maximum seconds per turn",
               "If all players have not hit \"Turn Done\" before this time is up, then "
               "the turn ends automatically.  Zero means there is no timeout."),
    option_int("turnblock", &game.turnblock, OCAT_SERVER, VISIBLE, 0, 1, 0,
               "Turn-blocking game play mode",
               "If this is set to 1 the game turn is not advanced until all players have "
               "finished their turn, including disconnected players."),
    option_int("fixedlength", &game.fixedlength, OCAT_SERVER, VISIBLE, 0, 1, 0,
               "Fixed-length turns play mode",
               "If this is set to 1 the game turn will not advance until the timeout has "
               "expired, irrespective of players clicking on \"Turn Done\"."),
    option_text("demography", game.demography, OCAT_SERVER, VISIBLE, "NASRLPEMOqrb",
                "What is in the Demographics report",
                "This should be a string of characters, each of which specifies the the "
                "inclusion of a line of information in the Demographics report.\n"
                "The characters and their meanings are:\n"
                "    N = include Population           P = include Production\n"
                "    A = include Land Area            E = include Economics\n"
                "    S = include Settled Area         M = include Military Service\n"
                "    R = include Research Speed       O = include Pollution\n"
                "    L = include Literacy\n"
                "Additionally, the following characters control whether or not certain "
                "columns are displayed in the report:\n"
                "    q = display \"quantity\" column    r = display \"rank\" column\n"
                "    b = display \"best nation\" column\n"
                "(The order of these characters is not significant, but their case is.)"),
    option_int("saveturns", &game.save_nturns, OCAT_SERVER, SERVER_ONLY, 0, 200, 10,
               "Turns per auto-save",
               "The game will be automatically saved per this number of turns.\n"
               "Zero means never auto-save."),
    option_int("compress", &game.compress, OCAT_SERVER, SERVER_ONLY, 0, 9, 6,
               "Savegame compression level",
               "If non-zero, saved games will be compressed using zlib (gzip format).  "
               "Larger values will give better compression but take longer.  If the "
               "maximum is zero this server was not compiled to use zlib."),
    option_int("scorelog", &game.scorelog, OCAT_SERVER, SERVER_ONLY, 0, 1, 0,
               "Whether to log player statistics",
               "If this is set to 1, player statistics are appended to the file "
               "\"qelscore.log\" every turn.  These statistics can be used to create "
               "power graphs after the game."),
    option_int("gamelog", &gamelog_level, OCAT_SERVER, SERVER_ONLY, 0, 40, 20,
               "Detail level for logging game events",
               "Only applies if the game log feature is enabled (with the -g command "
               "line option).  Levels: 0=no logging, 20=standard logging, 30=detailed "
               "logging, 40=debuging logging."),
};

namespace {

// Gives prefix_match and command_reply_names their access to the table by index. The index is not
// checked, so both must be handed SETTINGS_NUM as the count.
const char *option_name_at(int index)
{
  return server_options[index].name;
}

// Adapts caller_may_see_option to the index-based filter that command_reply_names takes, so that a
// listing leaves out names the caller has no access to.
bool option_visible_at(const player *caller, int index)
{
  return caller_may_see_option(caller, &server_options[index]);
}

bool is_option_char(char c)
{
  // The cast matters: isalnum is undefined for negative values other than EOF, and a plain char
  // above 127 is negative where char is signed.
  return isalnum(static_cast<unsigned char>(c));
}

// Values hold no blanks or other signs: a ruleset name never becomes a
// path outside the data folders.
bool is_value_char(char c)
{
  // The '-' is needed for numbers as well as for names: "set onsetbarbs -2000" would lose its sign
  // without it. Where the sign may stand is not decided here but by the number parser in
  // option_int_set.
  return isalnum(static_cast<unsigned char>(c)) || c == '-';
}

// Tells whether the current value equals the table's default, for the marks in the show listing
// and on the options page.
bool option_on_default(const server_option *op)
{
  // Texts are compared byte for byte. A demography string with the same letters in another order,
  // such as "qrbNASRLPEMO", gives the same report columns and lines but does not count as the
  // default.
  return op->value ? *op->value == op->default_value
                   : strcmp(op->text_value, op->text_default) == 0;
}

// A value that is not an int in decimal digits with an optional '-' is no
// value at all: "abc", "5x" and an empty word are refused, not read as 0
// or 5.
void option_int_set(player *caller, const server_option *op, const std::string &word)
{
  int value = 0;
  const char *end = word.data() + word.size();
  // from_chars skips no blanks, accepts a leading '-' but no '+', and reports where it stopped.
  // For "5x" it reads 5 without an error and stops at the x, so the error code alone is not enough
  // to refuse the word.
  auto [stop, error] = std::from_chars(word.data(), end, value);
  // Only a wrongly formed word is refused here. For a number too big for an int, such as
  // "99999999999", from_chars still moves past all the digits, so stop equals end and the word
  // goes on to the range test, where the caller gets the limits instead of a syntax message.
  if (word.empty() || error == std::errc::invalid_argument || stop != end) {
    command_reply(CMD_SET, caller, C_SYNTAX, "Undefined argument.  Usage: set <option> <value>.");
    return;
  }
  // The overflow test must come first, because value is left unchanged at 0 on overflow and 0 lies
  // within the limits of many options. Both limits are allowed values: for timeout, 8639999 is
  // accepted and 8640000 is refused.
  if (error == std::errc::result_out_of_range || value < op->min_value
      || value > op->max_value) {
    command_reply(CMD_SET, caller, C_SYNTAX, "Value out of range (minimum: %d, maximum: %d).",
                  op->min_value, op->max_value);
    return;
  }
  *op->value = value;
  command_reply(CMD_SET, caller, C_OK, "Option: %s has been set to %d.", op->name, value);
  // These steps come after the store because they work from the new state. A server-only option
  // such as seed skips them all, so the reply above is the only word about its change.
  if (!op->server_only) {
    player_notify(nullptr, "Option: %s has been set to %d.", op->name, value);
    terrain_params_adjust();
    game_info_send(nullptr);
  }
}

// Stores a text value for set_command. The characters were already limited by is_value_char when
// the word was read, so the length is the one thing left to test. Whether a ruleset folder of that
// name exists is not looked up here.
void option_text_set(player *caller, const server_option *op, const std::string &word)
{
  // Equal length is refused too, since the closing zero needs a byte: a buffer of N bytes takes at
  // most N - 1 characters. Testing up front means an overlong name is turned down whole and not
  // cut to a different name.
  if (word.size() >= op->text_size) {
    command_reply(CMD_SET, caller, C_SYNTAX,
                  "String value too long.  Usage: set <option> <value>.");
    return;
  }
  safe_strlcpy(op->text_value, word.c_str(), op->text_size);
  command_reply(CMD_SET, caller, C_OK, "Option: %s has been set to \"%s\".", op->name,
                op->text_value);
  // Unlike a number, a changed text is only announced: there is no call to terrain_params_adjust
  // or game_info_send on this path.
  if (!op->server_only) {
    player_notify(nullptr, "Option: %s has been set to \"%s\".", op->name, op->text_value);
  }
}

// Prints one row of the show table. width is the length of the header that show_command built, and
// the line is padded to it so that the descriptions start in one column.
void option_show_line(player *caller, const server_option *op, size_t width)
{
  char line[256];
  // The '+' combines rights and timing. The same caller can see it vanish from the map options
  // once the map has tiles, while the server options keep it.
  char may_change = caller_may_change_option_now(caller, op) ? '+' : ' ';
  char on_default = option_on_default(op) ? '=' : ' ';
  if (op->value) {
    // The name column of 13 matches the header in show_command and just fits the longest name,
    // "researchspeed". A longer option name would push its own row out of line unless both places
    // are widened.
    safe_snprintf(line, sizeof(line), "%-*s %c%c%-5d (%d,%d)", 13, op->name, may_change,
                  on_default, *op->value, op->min_value, op->max_value);
  } else {
    safe_snprintf(line, sizeof(line), "%-*s %c%c\"%s\"", 13, op->name, may_change,
                  on_default, op->text_value);
  }
  size_t length = strlen(line);
  // The body runs before the test, so at least one blank parts the values from the description
  // even when the row is already too wide. For gold at 50 the row has 30 characters and gets 7
  // blanks to reach 37. For seed at 1234567890 it has 41 and gets just one.
  do {
    line[length++] = ' ';
  } while (length < width && length < sizeof(line) - 1);
  line[length] = '\0';
  command_reply(CMD_SHOW, caller, C_PLAIN, "%s%s", line, op->short_help);
}

}  // namespace

// Finds the table index for a full or shortened option name. The two failures are kept apart, -1
// for no match and -2 for several, because show_command treats an ambiguous word as a filter while
// the other commands refuse it. Callers must rule out negative results before they index the
// table.
int option_by_prefix(const char *word)
{
  int index = 0;
  // Rights play no part in the match: server-only names count as candidates for every caller, so a
  // short word can be ambiguous because of an option the caller cannot see. As an example, "tech"
  // begins techlevel, techs and techpenalty and gives -2.
  switch (prefix_match(option_name_at, SETTINGS_NUM, 0, str_ncasecmp, word, &index)) {
  case PREFIX_EXACT:
  case PREFIX_ONLY:
    return index;
  case PREFIX_AMBIGUOUS:
    return -2;
  default:
    return -1;
  }
}

// Decides by category and game state alone, whoever asks. Callers that also need the rights use
// caller_may_change_option_now.
bool option_may_change_now(const server_option *op)
{
  switch (op->category) {
  case OCAT_MAP_SIZE:
  case OCAT_MAP_GENERATOR:
    // Size and generator settings are the input for making the map, so they are fixed as soon as
    // tiles exist. A fresh game does not reopen them, unlike the group below.
    return map_has_no_tiles();
  case OCAT_MAP_EXTRAS:
  case OCAT_PLAYERS:
  case OCAT_START:
  case OCAT_RULES:
    // This group stays open longer: even with tiles present it can change while game.fresh_game is
    // set.
    return map_has_no_tiles() || game.fresh_game;
  case OCAT_GAME:
  case OCAT_SERVER:
    // These options can be changed at any time, also in a running game, so code that uses them
    // must cope with a value that differs from one turn to the next.
    return true;
  default:
    // A category added without a case here ends up in this branch: its options are logged and
    // reported as fixed, so they cannot be changed by accident.
    log_message(LOG_NORMAL, "Unexpected case %d in %s line %d", op->category, "stdinhand",
                __LINE__);
    return false;
  }
}

// Answers the question of rights only, without regard to the state of the game. The other two
// caller checks below are built on it, so a change here alters what is shown as well as what can
// be set.
bool caller_may_set_option(const player *caller, const server_option *op)
{
  // A null caller is no player and has no access level to look up. It may set everything, and the
  // return must come before player_access_level is asked.
  if (!caller) {
    return true;
  }
  int level = player_access_level(caller);
  // The levels are compared by order, so a higher one includes the lower. A player at ALLOW_CTRL
  // may set gold but not saveturns, which is server-only and needs ALLOW_HACK.
  return level >= ALLOW_HACK || (level >= ALLOW_CTRL && !op->server_only);
}

bool caller_may_see_option(const player *caller, const server_option *op)
{
  // Reading is freer than setting: a player below ALLOW_CTRL still sees every option that is not
  // server-only. For server-only options the two rights are the same.
  return !op->server_only || caller_may_set_option(caller, op);
}

bool caller_may_change_option_now(const player *caller, const server_option *op)
{
  return caller_may_set_option(caller, op) && option_may_change_now(op);
}

// Runs the checks from the name to the value: does the option exist, may this caller set it, can
// it still change, does the value fit. Each failure replies and returns at once, so nothing is
// stored unless all of them pass.
void set_command(player *caller, const char *arg)
{
  // The name is read with the narrow filter and the value with the one that also lets '-' through.
  // Option names contain only letters, so the narrow filter loses nothing.
  std::string name = command_word_next(arg, is_option_char);
  std::string value = command_word_next(arg, is_value_char);
  int index = option_by_prefix(name.c_str());
  // Both negative results must return before the lookup below, which uses the index without a test
  // of its own.
  if (index == -1) {
    command_reply(CMD_SET, caller, C_SYNTAX, "Undefined argument.  Usage: set <option> <value>.");
    return;
  }
  if (index == -2) {
    command_reply(CMD_SET, caller, C_SYNTAX, "Ambiguous option name.");
    return;
  }
  const server_option *op = &server_options[index];
  // Rights come before timing, so a caller who may not set the option hears that reason even when
  // the option is fixed as well.
  if (!caller_may_set_option(caller, op)) {
    command_reply(CMD_SET, caller, C_FAIL, "You are not allowed to set this option.");
    return;
  }
  if (!option_may_change_now(op)) {
    command_reply(CMD_SET, caller, C_BOUNCE,
                  "This setting can't be modified after the game has started.");
    return;
  }
  // Exactly one of the two pointers in a row is set, so this test picks the matching setter.
  // Calling the wrong one would write through a null pointer.
  if (op->value) {
    option_int_set(caller, op, value);
  } else {
    option_text_set(caller, op, value);
  }
}

// Works in three ways: without a word it lists all options the caller may see, with a word that
// fits one option it shows that option, and with an ambiguous word it lists every visible option
// that begins with it. So "show tech" prints the rows for techlevel, techs and techpenalty.
void show_command(player *caller, const char *arg)
{
  std::string word = command_word_next(arg, is_option_char);
  int single = -1;
  if (!word.empty()) {
    int index = option_by_prefix(word.c_str());
    // The test for index >= 0 guards the table access, as -1 and -2 are still possible here. A
    // hidden option is refused by name, while in a listing it is just left out.
    if (index >= 0 && !caller_may_see_option(caller, &server_options[index])) {
      command_reply(CMD_SHOW, caller, C_FAIL, "Sorry, you do not have access to view option '%s'.",
                    word.c_str());
      return;
    }
    if (index == -1) {
      command_reply(CMD_SHOW, caller, C_FAIL, "Unknown option '%s'.", word.c_str());
      return;
    }
    // Here index is a real row or -2. The -2 is kept on purpose: like the initial -1 it is
    // negative, which sends the loop below to its prefix filter.
    single = index;
  }
  char header[64];
  // The header is built once and serves twice, as the printed heading and as the measure for the
  // rows. It comes to 37 characters, 13 for the name column and 24 for the rest, and changing its
  // text moves the description column with it.
  safe_snprintf(header, sizeof(header), "%-*s value   (min,max)      ", 13, "Option");
  command_reply_separator(CMD_SHOW, caller);
  command_reply(CMD_SHOW, caller, C_PLAIN, "+ means you may change the option");
  command_reply(CMD_SHOW, caller, C_PLAIN, "= means the option is on its default value");
  command_reply_separator(CMD_SHOW, caller);
  command_reply(CMD_SHOW, caller, C_PLAIN, "%sdescription", header);
  command_reply_separator(CMD_SHOW, caller);
  for (int i = 0; i < SETTINGS_NUM; i++) {
    const server_option *op = &server_options[i];
    // A single option needs no second check of rights, since that was done above. Without a word,
    // word.size() is 0, so no characters are compared and every name matches, which leaves the
    // visibility test as the only filter.
    bool shown = single >= 0 ? i == single
                             : caller_may_see_option(caller, op)
                                   && str_ncasecmp(op->name, word.c_str(), word.size()) == 0;
    if (shown) {
      option_show_line(caller, op, strlen(header));
    }
  }
  command_reply_separator(CMD_SHOW, caller);
}

// Unlike show_command, this refuses an ambiguous word instead of listing the matches. It makes no
// check of rights itself: option_explain_text decides which part of the answer the caller gets.
void explain_command(player *caller, const char *arg)
{
  std::string word = command_word_next(arg, is_option_char);
  if (word.empty()) {
    options_list(caller, CMD_EXPLAIN);
    return;
  }
  int index = option_by_prefix(word.c_str());
  if (index == -1) {
    command_reply(CMD_EXPLAIN, caller, C_FAIL, "No explanation for that yet.");
  } else if (index == -2) {
    command_reply(CMD_EXPLAIN, caller, C_FAIL, "Ambiguous option name.");
  } else {
    option_explain_text(caller, CMD_EXPLAIN, index);
  }
}

// Lists the option names the caller may see. cmd is the command the replies are sent under, which
// lets a command other than explain reuse the list.
void options_list(player *caller, int cmd)
{
  command_reply_separator(cmd, caller);
  command_reply(cmd, caller, C_PLAIN,
                "Explanations are available for the following server options:");
  command_reply_separator(cmd, caller);
  command_reply_names(cmd, caller, SETTINGS_NUM, option_name_at, option_visible_at);
  command_reply_separator(cmd, caller);
}

// option must be a valid table index: the special results of option_by_prefix have to be handled
// before the call, as explain_command does.
void option_explain_text(player *caller, int cmd, int option)
{
  const server_option *op = &server_options[option];
  command_reply(cmd, caller, C_PLAIN, "%s %s  -  %s", "Option:", op->name, op->short_help);
  // long_help defaults to an empty string in both builders and not to null, so its first character
  // can be read without a null test. Options without a long text simply skip this part.
  if (op->long_help[0] != '\0') {
    command_reply_description(cmd, caller, op->long_help);
  }
  // The status reflects the state of the game only. An option can read "changeable" for a caller
  // who has no right to set it.
  command_reply(cmd, caller, C_PLAIN, "Status: %s",
                option_may_change_now(op) ? "changeable" : "fixed");
  // Only the value, limits and default are held back. The name, help texts and status above go to
  // any caller, even for a server-only option.
  if (!caller_may_see_option(caller, op)) {
    return;
  }
  if (op->value) {
    command_reply(cmd, caller, C_PLAIN, "Value: %d, Minimum: %d, Default: %d, Maximum: %d",
                  *op->value, op->min_value, op->default_value, op->max_value);
  } else {
    command_reply(cmd, caller, C_PLAIN, "Value: \"%s\", Default: \"%s\"", op->text_value,
                  op->text_default);
  }
}

// Sends one player a page of options: which equal to 1 gives the options of the initial
// categories, any other value gives the ongoing ones. Server-only options appear on neither page,
// whatever the player's access level.
void report_server_options(player *pplayer, int which)
{
  const char *caption = which == 1 ? "Server Options (initial)" : "Server Options (ongoing)";
  char headline[64];
  safe_snprintf(headline, sizeof(headline), "%-20svalue  (min , max)", "Option");
  // Starts as an empty string because the rows are appended with safe_strlcat, which looks for the
  // end of the existing text. The page must fit in this buffer, so a longer table may call for a
  // bigger one.
  char body[4096] = "";
  for (const server_option &op : server_options) {
    // Compares categories by their numeric value, so their order matters: a new category lands on
    // the initial page if its value is at or below OCAT_START and on the ongoing page otherwise.
    bool initial = op.category <= OCAT_START;
    // Comparing the two truth values keeps a row only when both agree. With which at 2 the right
    // side is false, so initial options are skipped and ongoing ones stay.
    if (op.server_only || initial != (which == 1)) {
      continue;
    }
    char line[128];
    // The page marks a default with '*', where the show command uses '='. The mark sits directly
    // after the 20-column name, the same width the headline uses.
    char on_default = option_on_default(&op) ? '*' : ' ';
    if (op.value) {
      safe_snprintf(line, sizeof(line), "%-20s%c%-6d (%d,%d)\n", op.name, on_default,
                    *op.value, op.min_value, op.max_value);
    } else {
      safe_snprintf(line, sizeof(line), "%-20s%c\"%s\"\n", op.name, on_default,
                    op.text_value);
    }
    safe_strlcat(body, line, sizeof(body));
  }
  page_player(pplayer, caption, headline, body);
}
