/*
 * Turns the global game and map state into entries of a section file and back again. Tables pair a
 * key with the address of an int or text field, so saving and loading walk the same lists, and a
 * rule on each int key says how an older file is treated. Loading fills the globals step by step,
 * and later steps lean on earlier ones: the file version gates the settings, the settings choose a
 * ruleset name, and the start options decide whether a pregame file brings its own map. The stored
 * server state then picks between the pregame path and the running-game path.
 */
#include "savegame.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "city.h"
#include "cityrefresh.h"
#include "game.h"
#include "gamehand.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "meta.h"
#include "player.h"
#include "plrhand.h"
#include "rand.h"
#include "registry.h"
#include "ruleset.h"
#include "savegame_check.h"
#include "savegame_map.h"
#include "savegame_player.h"
#include "srv_ids.h"
#include "srv_main.h"
#include "support.h"
#include "tech.h"

void (*savegame_rulesets_load)() = rulesets_read_all;

namespace {

// How a game key is read; "unchanged" keeps the value in force (a setting
// or its default) when the key is absent or gated out by the version.
enum key_rule {
  KEY_REQUIRED,
  KEY_DEFAULT,
  KEY_UNCHANGED,
  // The AFTER rules compare strictly: a file of version 10099 itself still keeps the value in
  // force, and 10100 is the first number for which the key is read.
  KEY_REQUIRED_AFTER_10099,
  KEY_DEFAULT_AFTER_10099,
  KEY_REQUIRED_AFTER_10299,
  KEY_DEFAULT_AFTER_10299,
  KEY_OWN_RULE,  // read by a rule of its own below
};

// The field is an address inside game or map, so one row serves both game_keys_write and
// game_keys_read. A setting added to a table is therefore saved and loaded without further code,
// but files already written lack it, which rules out a required rule that has no version gate.
struct game_key {
  const char *key;
  int *field;
  key_rule rule;
  // Only the two kinds of DEFAULT rule use this. The 0 in other rows is never stored, so it does
  // not mean that a missing key becomes 0.
  int def;
};

// The settings between the options words and the ruleset names, in the
// order they are written.
const game_key settings_keys[] = {
  {"game.gold", &game.gold, KEY_REQUIRED, 0},
  {"game.tech", &game.tech, KEY_REQUIRED, 0},
  {"game.skill_level", &game.skill_level, KEY_OWN_RULE, 0},
  {"game.timeout", &game.timeout, KEY_REQUIRED, 0},
  {"game.end_year", &game.end_year, KEY_REQUIRED, 0},
  {"game.year", &game.year, KEY_REQUIRED, 0},
  {"game.techlevel", &game.techlevel, KEY_REQUIRED, 0},
  {"game.min_players", &game.min_players, KEY_REQUIRED, 0},
  {"game.max_players", &game.max_players, KEY_REQUIRED, 0},
  {"game.nplayers", &game.nplayers, KEY_OWN_RULE, 0},
  {"game.globalwarming", &game.globalwarming, KEY_REQUIRED, 0},
  {"game.warminglevel", &game.warminglevel, KEY_REQUIRED, 0},
  {"game.nuclearwinter", &game.nuclearwinter, KEY_DEFAULT, 0},
  {"game.coolinglevel", &game.coolinglevel, KEY_DEFAULT, 8},
  {"game.unhappysize", &game.unhappysize, KEY_REQUIRED, 0},
  {"game.cityfactor", &game.cityfactor, KEY_REQUIRED_AFTER_10099, 0},
  {"game.civilwarsize", &game.civilwarsize, KEY_DEFAULT_AFTER_10099, 10},
  {"game.diplcost", &game.diplcost, KEY_REQUIRED_AFTER_10099, 0},
  {"game.fogofwar", &game.fogofwar, KEY_DEFAULT, 0},
  {"game.freecost", &game.freecost, KEY_REQUIRED_AFTER_10099, 0},
  {"game.conquercost", &game.conquercost, KEY_REQUIRED_AFTER_10099, 0},
  {"game.foodbox", &game.foodbox, KEY_REQUIRED_AFTER_10099, 0},
  {"game.techpenalty", &game.techpenalty, KEY_REQUIRED_AFTER_10099, 0},
  {"game.razechance", &game.razechance, KEY_REQUIRED_AFTER_10099, 0},
  {"game.qelstyle", &game.qelstyle, KEY_DEFAULT_AFTER_10299, 0},
  {"game.save_nturns", &game.save_nturns, KEY_REQUIRED_AFTER_10299, 0},
  {"game.aifill", &game.aifill, KEY_DEFAULT, 0},
  {"game.scorelog", &game.scorelog, KEY_DEFAULT, 0},
  {"game.spacerace", &game.spacerace, KEY_UNCHANGED, 0},
  {"game.auto_ai_toggle", &game.auto_ai_toggle, KEY_UNCHANGED, 0},
  {"game.diplchance", &game.diplchance, KEY_OWN_RULE, 0},
  {"game.aqueductloss", &game.aqueductloss, KEY_UNCHANGED, 0},
  {"game.killcitizen", &game.killcitizen, KEY_UNCHANGED, 0},
  {"game.turnblock", &game.turnblock, KEY_UNCHANGED, 0},
  {"game.fixedlength", &game.fixedlength, KEY_UNCHANGED, 0},
  {"game.barbarians", &game.barbarians, KEY_UNCHANGED, 0},
  {"game.onsetbarbs", &game.onsetbarbs, KEY_UNCHANGED, 0},
  {"game.occupychance", &game.occupychance, KEY_UNCHANGED, 0},
};

// The start options after the map size, in write order.
const game_key start_keys[] = {
  {"game.settlers", &game.settlers, KEY_REQUIRED, 0},
  {"game.explorer", &game.explorer, KEY_REQUIRED, 0},
  {"game.dispersion", &game.dispersion, KEY_DEFAULT, 0},
  {"map.seed", &map.seed, KEY_REQUIRED, 0},
  {"map.landpercent", &map.landpercent, KEY_REQUIRED, 0},
  {"map.grasssize", &map.grasssize, KEY_DEFAULT, 35},
  {"map.riches", &map.riches, KEY_REQUIRED, 0},
  {"map.swampsize", &map.swampsize, KEY_REQUIRED, 0},
  {"map.deserts", &map.deserts, KEY_REQUIRED, 0},
  {"map.riverlength", &map.riverlength, KEY_REQUIRED, 0},
  {"map.mountains", &map.mountains, KEY_REQUIRED, 0},
  {"map.forestsize", &map.forestsize, KEY_REQUIRED, 0},
  {"map.huts", &map.huts, KEY_REQUIRED, 0},
  {"map.generator", &map.generator, KEY_REQUIRED, 0},
};

// Each field must be a char array at least as large as game.ruleset.techs, because
// ruleset_names_read passes that one size for every row.
struct ruleset_key {
  const char *key;
  char *field;
  const char *def;  // none: the game ruleset's rule
};

const ruleset_key ruleset_keys[] = {
  {"game.ruleset.techs", game.ruleset.techs, "default"},
  {"game.ruleset.units", game.ruleset.units, "default"},
  {"game.ruleset.buildings", game.ruleset.buildings, "default"},
  {"game.ruleset.terrain", game.ruleset.terrain, "classic"},
  {"game.ruleset.governments", game.ruleset.governments, "default"},
  {"game.ruleset.nations", game.ruleset.nations, "default"},
  {"game.ruleset.cities", game.ruleset.cities, "default"},
  {"game.ruleset.game", game.ruleset.game, nullptr},
};

// savegame_read_game asks whether these keys are present and drops the answer; no field receives
// their values.
const char *const obsolete_keys[] = {
  "game.rail_food", "game.rail_prod", "game.rail_trade", "game.farmfood",
};

// The generator's table is saved as 8 rows of 7 words, 56 in all. Word i of a row sits at index 7
// * row + i, so row 2 covers words 14 to 20. Changing either number changes the file format.
constexpr int RANDOM_ROWS = 8;
constexpr int RANDOM_ROW_WORDS = 7;

// Rules are ignored on writing: KEY_OWN_RULE fields such as game.skill_level go out here as plain
// integers, even though other code reads them back.
void game_keys_write(sectionfile *sf, const game_key *keys, int count)
{
  for (int i = 0; i < count; i++) {
    sectionfile_put_int(sf, *keys[i].field, "%s", keys[i].key);
  }
}

// The version is the one stored in the file, not that of the program. Each row is independent of
// the others, so a table's order matters to the written file but not to this loop.
void game_keys_read(sectionfile *sf, const game_key *keys, int count, int version)
{
  for (int i = 0; i < count; i++) {
    const game_key &k = keys[i];
    int *field = k.field;
    switch (k.rule) {
    case KEY_REQUIRED:
      *field = sectionfile_get_int(sf, "%s", k.key);
      break;
    case KEY_DEFAULT:
      *field = sectionfile_get_int_or(sf, k.def, "%s", k.key);
      break;
    case KEY_UNCHANGED:
      *field = sectionfile_get_int_or(sf, *field, "%s", k.key);
      break;
    case KEY_REQUIRED_AFTER_10099:
    case KEY_REQUIRED_AFTER_10299:
      // One case serves both limits, so the threshold is picked from the rule itself. For a 10299
      // file, game.foodbox is read (10299 > 10099) while game.save_nturns keeps its present value.
      if (version > (k.rule == KEY_REQUIRED_AFTER_10099 ? 10099 : 10299)) {
        *field = sectionfile_get_int(sf, "%s", k.key);
      }
      break;
    case KEY_DEFAULT_AFTER_10099:
    case KEY_DEFAULT_AFTER_10299:
      if (version > (k.rule == KEY_DEFAULT_AFTER_10099 ? 10099 : 10299)) {
        *field = sectionfile_get_int_or(sf, k.def, "%s", k.key);
      }
      break;
    // These fields are left untouched here. savegame_read_game reads them afterwards, with a range
    // check for skill_level and nplayers and a scale conversion for diplchance.
    case KEY_OWN_RULE:
      break;
    }
  }
}

// The running game's words, without "unirandom" while there is no random
// state to save (a loaded game saved before it restarted, from a file
// without one); a new game's pregame adds what its map holds.
void options_write(sectionfile *sf, bool running_form)
{
  char words[128];
  if (running_form) {
    // random_read runs only when the file has "unirandom", so the word has to be there whenever a
    // random state is to be restored.
    safe_snprintf(words, sizeof(words), "1.7 startoptions%s spacerace2 rulesets diplchance_percent",
                  rand_is_seeded() ? " unirandom" : "");
  } else {
    // "startpos" and "specials" choose the branch in pregame_read, so they must agree with what
    // savegame_write_map puts in the file. The longest form has 73 characters, well within the
    // buffer.
    safe_snprintf(words, sizeof(words), "1.7 startoptions spacerace2 rulesets diplchance_percent%s%s",
                  map.num_start_positions > 0 ? " startpos" : "",
                  map.specials_placed ? " specials" : "");
  }
  sectionfile_put_str(sf, words, "savefile.options");
}

void random_write(sectionfile *sf)
{
  rand_state_record rstate = rand_get_state();
  // is_init is not stored in the file, and random_read sets it to 1 unconditionally, so an
  // uninitialised state written here would come back looking valid.
  assert(rstate.is_init);
  sectionfile_put_int(sf, game.randseed, "game.randseed");
  sectionfile_put_int(sf, rstate.j, "random.index_J");
  sectionfile_put_int(sf, rstate.k, "random.index_K");
  sectionfile_put_int(sf, rstate.x, "random.index_X");
  for (int row = 0; row < RANDOM_ROWS; row++) {
    const uint32_t *w = &rstate.v[RANDOM_ROW_WORDS * row];
    // Each word takes at most 8 digits and a separator, so 7 * 9 + 1 = 64 bytes hold the row and
    // its terminator.
    char text[RANDOM_ROW_WORDS * 9 + 1];
    safe_snprintf(text, sizeof(text), "%8X %8X %8X %8X %8X %8X %8X", w[0], w[1], w[2], w[3],
                  w[4], w[5], w[6]);
    sectionfile_put_str(sf, text, "random.table%d", row);
  }
}

void random_read(sectionfile *sf)
{
  rand_state_record rstate = {};
  game.randseed = sectionfile_get_int(sf, "game.randseed");
  rstate.j = sectionfile_get_int(sf, "random.index_J");
  rstate.k = sectionfile_get_int(sf, "random.index_K");
  rstate.x = sectionfile_get_int(sf, "random.index_X");
  for (int row = 0; row < RANDOM_ROWS; row++) {
    const char *text = sectionfile_get_str(sf, "random.table%d", row);
    unsigned int w[RANDOM_ROW_WORDS];
    // The blanks that pad short words on writing are skipped by sscanf, so the fixed-width rows
    // read back word by word.
    int count = sscanf(text, "%8X %8X %8X %8X %8X %8X %8X", &w[0], &w[1], &w[2], &w[3], &w[4],
                       &w[5], &w[6]);
    // sscanf returns how many words it converted, or EOF for text that ends at once, so a short or
    // malformed row ends the load before the unset part of w is used.
    if (count != RANDOM_ROW_WORDS) {
      log_message(LOG_FATAL,
                  "Bad value \"%s\" for random.table%d: it must hold %d hexadecimal words (%s)",
                  text, row, RANDOM_ROW_WORDS, sf->filename ? sf->filename : "(anonymous)");
      fatal_exit();
    }
    for (int i = 0; i < RANDOM_ROW_WORDS; i++) {
      rstate.v[RANDOM_ROW_WORDS * row + i] = w[i];
    }
  }
  rstate.is_init = 1;
  // The generator is replaced only after all eight rows have parsed, so it never holds a half-read
  // table.
  rand_set_state(rstate);
}

// A wonder once built whose city no longer stands.
void destroyed_wonders_write(sectionfile *sf)
{
  char text[B_LAST + 1];
  for (int id = 0; id < B_LAST; id++) {
    int city_id = game.wonder_city_ids[id];
    // An id of 0 gives '0' without a lookup. A wonder with a recorded city gives '1' only if that
    // id finds no city now.
    text[id] = impr_is_wonder(id) && city_id != 0 && !city_lookup_id(city_id) ? '1' : '0';
  }
  text[B_LAST] = '\0';
  sectionfile_put_str(sf, text, "game.destroyed_wonders");
}

void destroyed_wonders_read(sectionfile *sf)
{
  const char *text = sectionfile_get_str_or(sf, "", "game.destroyed_wonders");
  // The loop ends at the shorter of the text and B_LAST, so a file written with another number of
  // buildings still loads; the ids it does not reach keep their value.
  for (int id = 0; id < B_LAST && text[id] != '\0'; id++) {
    if (text[id] == '1') {
      game.wonder_city_ids[id] = -1;
    }
  }
}

// The old scale ran from 1 (best) to 10; files since keep a percentage.
void diplchance_read(sectionfile *sf)
{
  // With the option word the number is already a percentage and is taken as it stands; without it,
  // the same key holds the old scale.
  if (savegame_has_option(sf, "diplchance_percent")) {
    game.diplchance = sectionfile_get_int_or(sf, game.diplchance, "game.diplchance");
    return;
  }
  int old = sectionfile_get_int_or(sf, 3, "game.diplchance");
  // The old steps 2 to 10 map to 90 down to 10 percent, the ends are clamped to 99 and 1. A
  // missing key counts as 3 and gives 110 - 30 = 80.
  game.diplchance = old <= 1 ? 99 : old > 10 ? 1 : 110 - 10 * old;
}

void text_read(sectionfile *sf, const char *key, const char *def, char *field, size_t size)
{
  safe_strlcpy(field, sectionfile_get_str_or(sf, def, "%s", key), size);
}

// Ruleset names become paths.
void ruleset_names_read(sectionfile *sf)
{
  for (const ruleset_key &k : ruleset_keys) {
    // Only game.ruleset.game has no default of its own. Its fallback depends on game.qelstyle, so
    // the settings have to be read before this function runs.
    const char *def = k.def ? k.def : game.qelstyle == 1 ? "qel1" : "default";
    text_read(sf, k.key, def, k.field, sizeof(game.ruleset.techs));
    // The check comes before anything opens a path built from the name; the rulesets are loaded
    // later, in running_game_read.
    if (!ruleset_set_name_allowed(k.field)) {
      log_message(LOG_FATAL,
                  "Bad ruleset name \"%s\" for %s: only a plain name without \"/\" or \"..\" "
                  "is searched in the data path (%s)",
                  k.field, k.key, sf->filename ? sf->filename : "(anonymous)");
      fatal_exit();
    }
  }
  // After this the value is 1 or 2: the 0 that a missing key yields, like anything else that is
  // not 1, becomes 2.
  if (game.qelstyle != 1) {
    game.qelstyle = 2;
  }
}

void start_options_read(sectionfile *sf)
{
  // Option words exist from version 10604 on, so a pregame file of version 10300 to 10603 has none
  // and its size is looked up under the old key names.
  bool new_names = savegame_has_option(sf, "startoptions");
  map.xsize = savegame_int_in(sf, MAP_MIN_XSIZE, MAP_MAX_XSIZE,
                              new_names ? "map.width" : "map.xsize");
  map.ysize = savegame_int_in(sf, MAP_MIN_YSIZE, MAP_MAX_YSIZE,
                              new_names ? "map.height" : "map.ysize");
  // No start key has a version-gated rule, so the version passed has no effect here. A gated key
  // added to start_keys would need the file's own version instead.
  game_keys_read(sf, start_keys, static_cast<int>(std::size(start_keys)), SAVEGAME_VERSION);
}

// A pregame file starts a new game later; only a map that came with it
// (generator 0) is read now.
void pregame_read(sectionfile *sf, int version)
{
  // A pregame file has no player sections: the players it counted joined
  // that server and join this one again.
  game.nplayers = 0;
  // Up to version 10299 the start options were not read, so map.generator does not come from the
  // file and cannot say whether a map is there.
  if (version <= 10299 || map.generator != 0) {
    return;
  }
  // savegame_read_map also covers terrain and start positions, hence the return. Without this word
  // the terrain is read alone, and rivers and start positions only if their own words announce
  // them.
  if (savegame_has_option(sf, "specials")) {
    savegame_read_map(sf);
    map.start_positions_fixed = 1;
    return;
  }
  savegame_read_terrain(sf);
  if (savegame_has_option(sf, "riversoverlay")) {
    savegame_read_rivers(sf);
  }
  if (savegame_has_option(sf, "startpos")) {
    savegame_read_start_positions(sf);
    map.start_positions_fixed = 1;
  }
}

// The order matters. The map must exist before the player sections, since savegame_position_check
// compares with the map's size. Pacts are cancelled only once every player has been read, and the
// wonder table, unit order, research and cities are worked out last, from the complete state.
void running_game_read(sectionfile *sf)
{
  // Clearing this marks the game as a loaded one: savegame_write_game then saves it whole even
  // before it restarts, and savegame_load advances the id counter.
  game.fresh_game = 0;
  savegame_rulesets_load();
  savegame_read_map(sf);
  destroyed_wonders_read(sf);
  for (int i = 0; i < game.nplayers; i++) {
    savegame_read_player(&game.players[i], i, sf);
  }
  savegame_read_player_maps(sf);
  for (int i = 0; i < game.nplayers; i++) {
    if (game.players[i].ai.control) {
      cancel_pacts_until_war(&game.players[i]);
    }
  }
  game_rebuild_wonder_table();
  // This is the counterpart of unit_lists_number_for_save, which runs before the players are
  // written.
  unit_lists_restore_order();
  for (int i = 0; i < game.nplayers; i++) {
    player *pplayer = &game.players[i];
    research_recompute_states(pplayer);
    for (city *pcity : genlist_items<city>(&pplayer->cities)) {
      city_recompute(pcity);
    }
  }
  game.own_player_index = 0;
  game.own_player = &game.players[0];
}

}  // namespace

void savegame_write_game(sectionfile *sf)
{
  // A loaded game saved again before it restarted is still that game.
  bool running_form = server_state != PRE_GAME_STATE || !game.fresh_game;
  sectionfile_put_int(sf, SAVEGAME_VERSION, "game.version");
  // A loaded game that has not restarted is still in the pregame state. Storing that state would
  // send the next load down the pregame path and lose the players, so RUN_GAME_STATE is stored.
  sectionfile_put_int(sf, running_form && server_state == PRE_GAME_STATE ? RUN_GAME_STATE
                                                                         : server_state,
                      "game.server_state");
  sectionfile_put_str(sf, game.metastring, "game.metastring");
  sectionfile_put_str(sf, metaserver_address_text(), "game.metaserver");
  options_write(sf, running_form);
  game_keys_write(sf, settings_keys, static_cast<int>(std::size(settings_keys)));
  for (const ruleset_key &k : ruleset_keys) {
    sectionfile_put_str(sf, k.field, "%s", k.key);
  }
  sectionfile_put_str(sf, game.demography, "game.demography");
  sectionfile_put_int(sf, map.xsize, "map.width");
  sectionfile_put_int(sf, map.ysize, "map.height");
  game_keys_write(sf, start_keys, static_cast<int>(std::size(start_keys)));

  if (!running_form) {
    // A map that came with a loaded file is not generated again: it goes
    // into the file, so that the file loads again.
    if (map.generator == 0 && !map_has_no_tiles()) {
      savegame_write_map(sf);
    }
    return;
  }
  // In the pregame state this is the same test that adds "unirandom" to the options words, so word
  // and table appear together.
  if (server_state != PRE_GAME_STATE || rand_is_seeded()) {
    random_write(sf);
  }
  destroyed_wonders_write(sf);
  // The numbering has to precede the loop, because the player sections carry it into the file.
  unit_lists_number_for_save();
  for (int i = 0; i < game.nplayers; i++) {
    savegame_write_player(&game.players[i], i, sf);
  }
  savegame_write_map(sf);
}

void savegame_read_game(sectionfile *sf)
{
  int version = savegame_version(sf);
  game.version = version;
  // A file without the key is taken to be a running game.
  int stored_state = sectionfile_get_int_or(sf, RUN_GAME_STATE, "game.server_state");
  text_read(sf, "game.metastring", "(default)", game.metastring, sizeof(game.metastring));
  text_read(sf, "game.metaserver", DEFAULT_META_SERVER_ADDR, game.metaserver,
            sizeof(game.metaserver));
  metaserver_address_split();

  game_keys_read(sf, settings_keys, static_cast<int>(std::size(settings_keys)), version);
  game.skill_level = savegame_int_in(sf, 0, 10, "game.skill_level");
  // 0 passes the range check but is not kept: it is replaced by 5, so the level ends up between 1
  // and 10.
  if (game.skill_level == 0) {
    game.skill_level = 5;
  }
  // The count is bounded here because later loops use it to index game.players.
  game.nplayers = savegame_int_in(sf, 0, MAX_NUM_PLAYERS, "game.nplayers");
  game.fogofwar_previous = game.fogofwar;
  diplchance_read(sf);
  if (savegame_has_option(sf, "unirandom")) {
    random_read(sf);
  }
  // These counters restart at zero before any player section is read, so nothing carries over from
  // a game already in memory.
  game.barbarian_count = 0;
  game.heating = 0;
  game.cooling = 0;
  ruleset_names_read(sf);
  text_read(sf, "game.demography", "NASRLPEMOqrb", game.demography, sizeof(game.demography));
  if (version > 10099) {
    for (const char *key : obsolete_keys) {
      sectionfile_has_entry(sf, "%s", key);
    }
  }
  // A running game's file without "startoptions" skips this step. Its map size then comes from
  // savegame_read_terrain, and the other start settings keep their values.
  if ((stored_state == PRE_GAME_STATE || savegame_has_option(sf, "startoptions"))
      && version > 10299) {
    start_options_read(sf);
  }
  if (stored_state == PRE_GAME_STATE) {
    pregame_read(sf, version);
  } else {
    running_game_read(sf);
  }
}

bool savegame_load(const char *filename)
{
  sectionfile file;
  // On failure the function returns before the releasing guard exists, so sectionfile_release is
  // not called for a file that did not load.
  if (!sectionfile_read_strict(&file, filename)) {
    return false;
  }
  // A fatal end that comes back to a test or a fuzz driver releases the
  // file on the way out.
  struct file_release {
    sectionfile *sf;
    ~file_release() { sectionfile_release(sf); }
  } release{&file};
  savegame_read_game(&file);
  // The report has to follow the whole read, since an entry counts as unused only if no step asked
  // for it, and it must come before the guard releases the file at return.
  sectionfile_report_unused(&file, filename);
  if (!game.fresh_game) {
    id_counter_pass_taken();
  }
  return true;
}
