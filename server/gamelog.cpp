#include "gamelog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

bool gamelog_wanted(int level)
{
  return gamelog_filename && level <= gamelog_level;
}

// Opened and closed for every event, so that the file is whole at any
// moment, whatever becomes of the server.
bool gamelog_append(int level, const char *text)
{
  FILE *file = fopen(gamelog_filename, "a");
  if (!file) {
    return false;
  }
  if (level == GAMELOG_MAP_LEVEL && text[0] != '(') {
    fprintf(file, "%s\n", text);
  } else if (level == GAMELOG_RANKING_LEVEL) {
    fprintf(file, "*** %s\n", text);
  } else {
    fprintf(file, "%i %s\n", game.year, text);
  }
  bool written = fflush(file) == 0 && !ferror(file);
  return fclose(file) == 0 && written;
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

void gamelog_line_write(int level, const char *text)
{
  if (!gamelog_append(level, text)) {
    gamelog_failed();
    return;
  }
  gamelog_first_written = true;
}

}  // namespace

int gamelog_level = GAMELOG_DEFAULT_THRESHOLD;

void gamelog_setup(const char *filename)
{
  gamelog_filename = filename;
  gamelog_level = GAMELOG_DEFAULT_THRESHOLD;
  gamelog_first_written = false;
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
