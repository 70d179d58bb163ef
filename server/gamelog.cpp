#include "gamelog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "game.h"
#include "map.h"
#include "nation.h"
#include "player.h"
#include "score.h"
#include "support.h"

namespace {

constexpr int GAMELOG_DEFAULT_THRESHOLD = 20;
constexpr int GAMELOG_MAP_LEVEL = 3;
constexpr int GAMELOG_RANKING_LEVEL = 19;

const char *gamelog_filename = nullptr;
// The first event is written at start-up: a file that fails then ends the
// server before anything is lost. Once the game is under way a failing
// file only turns the game log off, so that the game goes on.
bool gamelog_first_written = false;

// While held, the lines gather here and go out in one write.
bool gamelog_held = false;
std::string gamelog_held_lines;

bool gamelog_wanted(int level)
{
  return gamelog_filename && level <= gamelog_level;
}

// The event's line, in the shape of its level, with its newline. The year
// is the one of the moment of the event, whenever the line is written.
void gamelog_line_format(int level, const char *text, std::string &out)
{
  char line[4096 + 32];
  if (level == GAMELOG_MAP_LEVEL && text[0] != '(') {
    safe_snprintf(line, sizeof(line), "%s\n", text);
  } else if (level == GAMELOG_RANKING_LEVEL) {
    safe_snprintf(line, sizeof(line), "*** %s\n", text);
  } else {
    safe_snprintf(line, sizeof(line), "%i %s\n", game.year, text);
  }
  out += line;
}

// Opened and closed for every write, so that the file is whole at any
// moment and the operator may move it away while the game runs.
bool gamelog_file_append(const std::string &lines)
{
  int fd = open(gamelog_filename, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    return false;
  }
  size_t done = 0;
  while (done < lines.size()) {
    ssize_t written = write(fd, lines.data() + done, lines.size() - done);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      break;
    }
    done += static_cast<size_t>(written);
  }
  return close(fd) == 0 && done == lines.size();
}

void gamelog_failed()
{
  if (!gamelog_first_written) {
    log_message(LOG_FATAL, "Couldn't open gamelogfile \"%s\" for appending.",
                gamelog_filename);
    fatal_exit();
  }
  log_message(LOG_NORMAL, "Couldn't open gamelogfile \"%s\" for appending.",
              gamelog_filename);
  gamelog_filename = nullptr;
}

void gamelog_lines_write(const std::string &lines)
{
  if (!gamelog_file_append(lines)) {
    gamelog_failed();
    return;
  }
  gamelog_first_written = true;
}

void gamelog_line_write(int level, const char *text)
{
  if (gamelog_held) {
    gamelog_line_format(level, text, gamelog_held_lines);
    return;
  }
  std::string line;
  gamelog_line_format(level, text, line);
  gamelog_lines_write(line);
}

}  // namespace

int gamelog_level = GAMELOG_DEFAULT_THRESHOLD;

void gamelog_setup(const char *filename)
{
  gamelog_filename = filename;
  gamelog_level = GAMELOG_DEFAULT_THRESHOLD;
  gamelog_first_written = false;
  gamelog_held = false;
  gamelog_held_lines.clear();
}

void gamelog_hold()
{
  gamelog_held = true;
}

void gamelog_release()
{
  gamelog_held = false;
  if (gamelog_filename && !gamelog_held_lines.empty()) {
    gamelog_lines_write(gamelog_held_lines);
  }
  gamelog_held_lines.clear();
}

void gamelog_set_threshold(int level)
{
  gamelog_level = level;
}

void gamelog_write(int level, const char *format, ...)
{
  if (!gamelog_wanted(level)) {
    return;
  }
  char text[512];
  va_list args;
  va_start(args, format);
  safe_vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  gamelog_line_write(level, text);
}

void gamelog_map()
{
  if (!gamelog_wanted(GAMELOG_MAP_LEVEL)) {
    return;
  }
  std::vector<char> row(map.xsize + 1);
  // A row that fails turns the log off: the rest are not tried.
  for (int y = 0; y < map.ysize && gamelog_filename; y++) {
    for (int x = 0; x < map.xsize; x++) {
      row[x] = map_get_terrain(x, y) == T_OCEAN ? ' ' : '.';
    }
    row[map.xsize] = '\0';
    gamelog_line_write(GAMELOG_MAP_LEVEL, row.data());
  }
}

void gamelog_ranking()
{
  if (!gamelog_wanted(GAMELOG_RANKING_LEVEL)) {
    return;
  }
  struct ranked {
    int player_no;
    int citizens;
  };
  std::vector<ranked> ranking;
  for (int i = 0; i < game.nplayers; i++) {
    const player *pplayer = &game.players[i];
    if (!player_is_barbarian(pplayer)) {
      ranking.push_back({i, player_citizen_sum(pplayer)});
    }
  }
  // Stable, so that equal players keep their order from one save to the next.
  std::stable_sort(ranking.begin(), ranking.end(),
                   [](const ranked &a, const ranked &b) { return a.citizens > b.citizens; });
  // The whole line is written, whatever the number of players: the cut of
  // the other events would drop the last nations of a large game.
  char text[4096] = "";
  int place = 1;
  for (const ranked &entry : ranking) {
    append_snprintf(text, sizeof(text), "%2d: %s(%i)  ", place++,
                    get_nation_name_plural(game.players[entry.player_no].race), entry.citizens);
  }
  gamelog_line_write(GAMELOG_RANKING_LEVEL, text);
}
