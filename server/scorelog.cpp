/*
 * Fills the score records at each turn's end, appends them to a text log and ranks the players.
 * The log is opened by the first turn that writes it: a file already there is parsed and continued
 * if its header and last year fit the game, otherwise it is replaced or logging stops. One state
 * record holds the open file, the tag count and the historian's countdown, and outlives the turns.
 * The score records must be filled before a turn is appended, since the log mostly copies from
 * them. A failing step disables the log itself, so callers just return on false.
 */
#include "scorelog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game.h"
#include "log.h"
#include "maphand.h"
#include "nation.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "report.h"
#include "score.h"
#include "shared.h"
#include "support.h"
#include "unit.h"
#include "unittype.h"

const char *const scorelog_file_name = "qelscore.log";

namespace {

// In this year the log is started anew without a look at an existing file.
constexpr int GAME_START_YEAR = -4000;
// Lines hold at most this many characters before their newline.
constexpr int SCORELOG_LINE_MAX = 63;
constexpr int HISTORIAN_FIRST_COUNTDOWN = 20;

// The index is the tag number written to the file. It must agree with the cases of
// scorelog_tag_value, and a continued file must list these words in this order, so a new tag
// belongs at the end.
const char *const scorelog_tags[SCORELOG_TAG_COUNT] = {
    "pop",     "bnp",      "mfg",         "cities",    "techs",    "munits",   "settlers",
    "wonders", "techout",  "landarea",    "settledarea", "pollution", "literacy", "spaceship",
};

struct scorelog_state {
  FILE *file = nullptr; // open between turns once writing started
  bool disabled = false;
  int tag_count = SCORELOG_TAG_COUNT; // an older file keeps its tags
  int historian_countdown = HISTORIAN_FIRST_COUNTDOWN;
  int historian_kind = 0;
};

scorelog_state scorelog;

// A line without its newline is too_long if the buffer filled up first, and unterminated if the
// file ended first.
enum class line_read { ok, end_of_file, failed, too_long, unterminated };

// One line without its newline.
line_read scorelog_line_read(FILE *file, char (&line)[SCORELOG_LINE_MAX + 2])
{
  // The buffer has 65 bytes: 63 characters, the newline and the terminating zero. With 64
  // characters and no newline in it, the line is over the limit; with 63 or fewer, the file broke
  // off.
  if (!fgets(line, sizeof(line), file)) {
    return ferror(file) ? line_read::failed : line_read::end_of_file;
  }
  size_t length = strlen(line);
  if (length == 0 || line[length - 1] != '\n') {
    return length > SCORELOG_LINE_MAX ? line_read::too_long : line_read::unterminated;
  }
  line[length - 1] = '\0';
  return line_read::ok;
}

// "%d %s": a number, blanks, and the rest of the line as the word, so that
// a player's name with blanks reads back whole.
bool scorelog_entry_parse(const char *line, int *number, const char **word)
{
  char *after = nullptr;
  long value = strtol(line, &after, 10);
  // A blank must follow the number: "3 Ann Lee" gives 3 and "Ann Lee", while "3Ann" and "Ann" are
  // refused.
  if (after == line || (*after != ' ' && *after != '\t')) {
    return false;
  }
  while (*after == ' ' || *after == '\t') {
    after++;
  }
  if (*after == '\0') {
    return false;
  }
  *number = static_cast<int>(value);
  *word = after;
  return true;
}

std::vector<player *> scorelog_players()
{
  std::vector<player *> listed;
  for (int i = 0; i < game.nplayers; i++) {
    if (!player_is_barbarian(&game.players[i])) {
      listed.push_back(&game.players[i]);
    }
  }
  return listed;
}

// Citizens and settlers are counted at the time of the call; the other values come from the score
// record and are as old as its last filling.
int scorelog_tag_value(player *pplayer, int tag)
{
  const player_score &s = pplayer->score;
  switch (tag) {
  case 0:
    return player_citizen_sum(pplayer);
  case 1:
    return s.bnp;
  case 2:
    return s.mfg;
  case 3:
    return s.cities;
  case 4:
    return s.techs;
  case 5:
    return s.units;
  case 6: {
    int settlers = 0;
    for (const unit *punit : genlist_items<unit>(&pplayer->units)) {
      settlers += unit_type_has_flag(punit->type, F_CITIES) ? 1 : 0;
    }
    return settlers;
  }
  case 7:
    return s.wonders;
  case 8:
    return s.techout;
  case 9:
    return s.landarea;
  case 10:
    return s.settledarea;
  case 11:
    return s.pollution;
  case 12:
    return s.literacy;
  // Tag 13, and any number without a case of its own.
  default:
    return s.spaceship;
  }
}

// Every problem ends the log for the run: it is said once, here.
void scorelog_disable(const char *message)
{
  log_message(LOG_NORMAL, "%s", message);
  if (scorelog.file) {
    fclose(scorelog.file);
    scorelog.file = nullptr;
  }
  scorelog.disabled = true;
}

// The format must take exactly one int, the line number.
void scorelog_disable_at_line(const char *format, int line_number)
{
  char message[128];
  safe_snprintf(message, sizeof(message), format, line_number);
  scorelog_disable(message);
}

// After failed the log is already disabled; other_players leaves it enabled, so that a new file
// can be started.
enum class header_check { matches, other_players, failed };

// A header line: end of file and read errors are the header's own faults.
bool scorelog_header_line(FILE *file, char (&line)[SCORELOG_LINE_MAX + 2], int line_number)
{
  switch (scorelog_line_read(file, line)) {
  case line_read::ok:
    return true;
  case line_read::failed:
    scorelog_disable("Can't read scorelog file header!");
    return false;
  case line_read::too_long:
    scorelog_disable_at_line("Scorelog file line %d is too long!", line_number);
    return false;
  case line_read::end_of_file:
  case line_read::unterminated:
    break;
  }
  scorelog_disable("Unterminated scorelog file header!");
  return false;
}

// The version line, the tags in their order and the players; sets the tag
// count to the tags the file lists.
header_check scorelog_header_read(FILE *file, int *tags_listed)
{
  char line[SCORELOG_LINE_MAX + 2];
  int line_number = 1;
  if (!scorelog_header_line(file, line, line_number)) {
    return header_check::failed;
  }
  if (line[0] != '#') {
    scorelog_disable_at_line("Scorelog file line %d is bad!", line_number);
    return header_check::failed;
  }
  int tags = 0;
  for (;;) {
    if (!scorelog_header_line(file, line, ++line_number)) {
      return header_check::failed;
    }
    // The list may stop early: a file with tags 0 to 11 gives a count of 12, and later turns then
    // write just those 12. Tags can be absent only at the end of the list.
    if (strcmp(line, "end") == 0) {
      break;
    }
    // Checked before the comparison below, which uses the count as an index into the tag table.
    if (tags >= SCORELOG_TAG_COUNT) {
      scorelog_disable("Too many entries in scorelog header!");
      return header_check::failed;
    }
    int number;
    const char *word;
    if (!scorelog_entry_parse(line, &number, &word) || number != tags
        || strcmp(word, scorelog_tags[tags]) != 0) {
      scorelog_disable_at_line("Scorelog file line %d is bad!", line_number);
      return header_check::failed;
    }
    tags++;
  }
  std::vector<player *> listed = scorelog_players();
  // A different player does not end the reading. The rest of the list must still be well formed,
  // because a bad line disables the log, whereas other players lead to the file being overwritten.
  bool same_players = true;
  for (int position = 0;; position++) {
    if (!scorelog_header_line(file, line, ++line_number)) {
      return header_check::failed;
    }
    if (strcmp(line, "end") == 0) {
      // A file that names only the first few of the players is a different game too.
      same_players = same_players && position == static_cast<int>(listed.size());
      break;
    }
    int number;
    const char *word;
    if (!scorelog_entry_parse(line, &number, &word) || number != position) {
      scorelog_disable_at_line("Scorelog file line %d is bad!", line_number);
      return header_check::failed;
    }
    // The size test comes first, as the file may list more players than the game has.
    if (position >= static_cast<int>(listed.size()) || listed[position]->player_no != number
        || strcmp(listed[position]->name, word) != 0) {
      same_players = false;
    }
  }
  *tags_listed = tags;
  return same_players ? header_check::matches : header_check::other_players;
}

// The last complete line of the file must be a turn before this one.
bool scorelog_last_year_check(FILE *file)
{
  if (fseek(file, 0, SEEK_END) != 0) {
    scorelog_disable("Can't seek to end of scorelog file!");
    return false;
  }
  long size = ftell(file);
  // Lines are shorter than the window, so that one whole line at least
  // follows the partial one skipped at its start.
  long start = size > 100 ? size - 100 : 0;
  if (size < 0 || fseek(file, start, SEEK_SET) != 0) {
    scorelog_disable("Can't seek to end of scorelog file!");
    return false;
  }
  // The start may fall inside a line, so everything up to the next newline is dropped. A file of
  // 100 bytes or less is read from its beginning and loses nothing.
  if (start > 0) {
    int c;
    while ((c = fgetc(file)) != EOF && c != '\n') {
    }
  }
  char line[SCORELOG_LINE_MAX + 2];
  char last[SCORELOG_LINE_MAX + 2] = "";
  bool any = false;
  for (;;) {
    line_read result = scorelog_line_read(file, line);
    if (result == line_read::end_of_file) {
      break;
    }
    if (result == line_read::failed) {
      scorelog_disable("Can't read scorelog file!");
      return false;
    }
    if (result == line_read::too_long) {
      scorelog_disable("Scorelog file line is too long!");
      return false;
    }
    if (result == line_read::unterminated) {
      scorelog_disable("Unterminated scorelog file!");
      return false;
    }
    // Each good line replaces the one before, so the last line of the file remains.
    safe_strcpy_array(last, line);
    any = true;
  }
  if (!any) {
    scorelog_disable("Unterminated scorelog file!");
    return false;
  }
  int tag, player_no, year, value;
  char extra;
  // The final %c catches text after the fourth number: "0 1 -3950 7" converts 4 items, "0 1 -3950
  // 7 x" converts 5 and is refused. A file that stops after its header has "end" here, converts
  // none and disables the log.
  if (sscanf(last, "%d %d %d %d %c", &tag, &player_no, &year, &value, &extra) != 4) {
    scorelog_disable("Scorelog file line is bad!");
    return false;
  }
  // An equal year is refused as well, or the same turn would stand in the log twice. In year -3900
  // a last line of -3950 passes and one of -3900 does not.
  if (year >= game.year) {
    scorelog_disable("Scorelog years overlap -- logging disabled!");
    return false;
  }
  return true;
}

bool scorelog_create()
{
  // Mode "w" empties a file that is already there.
  scorelog.file = fopen(scorelog_file_name, "w");
  if (!scorelog.file) {
    scorelog_disable("Can't open scorelog file for creation!");
    return false;
  }
  scorelog.tag_count = SCORELOG_TAG_COUNT;
  // The leading '#' is what scorelog_header_read demands of the first line; the rest of the line
  // is not compared.
  fprintf(scorelog.file, "#MAROVAN SCORELOG %s\n", MAROVAN_NAME_VERSION);
  for (int tag = 0; tag < scorelog.tag_count; tag++) {
    fprintf(scorelog.file, "%d %s\n", tag, scorelog_tags[tag]);
  }
  fputs("end\n", scorelog.file);
  for (const player *pplayer : scorelog_players()) {
    fprintf(scorelog.file, "%d %s\n", pplayer->player_no, pplayer->name);
  }
  fputs("end\n", scorelog.file);
  // Write errors are not looked at here: the stream keeps its error mark, and scorelog_append
  // finds it after the turn's lines.
  return true;
}

// An existing file is continued when its header names this game's players
// and its last turn lies before this one; other players start a new file.
bool scorelog_continue_or_create(FILE *existing)
{
  int tags_listed = 0;
  header_check header = scorelog_header_read(existing, &tags_listed);
  if (header == header_check::failed) {
    fclose(existing);
    return false;
  }
  if (header == header_check::other_players) {
    fclose(existing);
    return scorelog_create();
  }
  bool later = scorelog_last_year_check(existing);
  fclose(existing);
  if (!later) {
    return false;
  }
  // A shorter tag list in the file limits the turns appended to it, so that they match its header.
  scorelog.tag_count = std::min(scorelog.tag_count, tags_listed);
  scorelog.file = fopen(scorelog_file_name, "a");
  if (!scorelog.file) {
    scorelog_disable("Can't open scorelog file for appending!");
    return false;
  }
  return true;
}

// Lines are grouped by tag, then by player: 14 tags and 3 players make 42 lines a turn.
void scorelog_append()
{
  std::vector<player *> listed = scorelog_players();
  for (int tag = 0; tag < scorelog.tag_count; tag++) {
    for (player *pplayer : listed) {
      fprintf(scorelog.file, "%d %d %d %d\n", tag, pplayer->player_no, game.year,
              scorelog_tag_value(pplayer, tag));
    }
  }
  // Flushing every turn brings a write error to light in that turn, and ferror also reports an
  // fprintf that failed earlier.
  if (fflush(scorelog.file) != 0 || ferror(scorelog.file)) {
    scorelog_disable("Can't write scorelog file!");
  }
}

// Sorted by total, highest first; equal totals keep the slot order.
std::vector<int> players_by_score(const int *totals)
{
  std::vector<int> order;
  for (int i = 0; i < game.nplayers; i++) {
    order.push_back(i);
  }
  // Totals of 10, 30 and 30 give the order 1, 2, 0.
  std::stable_sort(order.begin(), order.end(),
                   [totals](int a, int b) { return totals[a] > totals[b]; });
  return order;
}

}  // namespace

const char *scorelog_tag_name(int tag)
{
  return tag >= 0 && tag < SCORELOG_TAG_COUNT ? scorelog_tags[tag] : "";
}

void scorelog_state_reset()
{
  // Closed first, since the assignment below overwrites the only pointer to the file.
  if (scorelog.file) {
    fclose(scorelog.file);
  }
  scorelog = scorelog_state{};
}

void log_qel_score()
{
  if (scorelog.disabled) {
    return;
  }
  if (!scorelog.file) {
    // A file that can't be opened for reading counts as absent, and a new one is created.
    FILE *existing = game.year == GAME_START_YEAR ? nullptr : fopen(scorelog_file_name, "r");
    bool ready = existing ? scorelog_continue_or_create(existing) : scorelog_create();
    // The step that failed has already logged its message and disabled the log.
    if (!ready) {
      return;
    }
  }
  scorelog_append();
}

void scorelog_turn_write()
{
  // Comes first because scorelog_append reads these records.
  players_score_fill_all();
  if (game.scorelog) {
    log_qel_score();
  }
  // With a single player the countdown stands still.
  if (game.nplayers <= 1) {
    return;
  }
  // Starting from 20, the first report comes on the 20th turn counted here. The kinds then take
  // turns, returning to 0 after the last.
  if (--scorelog.historian_countdown <= 0) {
    scorelog.historian_countdown = static_cast<int>(rand_next(20)) + 20;
    historian_report(scorelog.historian_kind);
    scorelog.historian_kind = (scorelog.historian_kind + 1) % HISTORIAN_KINDS;
  }
}

void final_scores_report()
{
  // Indexed by player slot, like the order that players_by_score returns.
  int totals[MAX_NUM_PLAYERS] = {};
  players_score_fill_all(totals);
  char body[4096] = "";
  int position = 0;
  for (int i : players_by_score(totals)) {
    const player *pplayer = &game.players[i];
    // Skipped without advancing the position, so the ranks stay without gaps: if the second
    // highest total is a barbarian's, the third player is listed as 2. rank_word gets the position
    // counted from 0.
    if (player_is_barbarian(pplayer)) {
      continue;
    }
    append_snprintf(body, sizeof(body), "%2d: The %s %s scored %d points\n", position + 1,
                    rank_word(position), get_nation_name_plural(pplayer->race), totals[i]);
    position++;
  }
  page_player(nullptr, "Final Report:", "The Greatest Civilizations in the world.", body);
}

// Goes through every slot, barbarians included, unlike the ranking above.
void map_show_everyone()
{
  for (int i = 0; i < game.nplayers; i++) {
    vision_grant_all(&game.players[i]);
  }
}
