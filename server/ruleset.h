// Loading the eight ruleset files: finding and reading each file, the check
// of its declared options, the lookups through which one entry names
// another, and the loaders of the eight kinds. Every fault that stops a
// load ends the program with status 1 after its message; the tables stay
// filled for the rest of the run. Also the sending of their contents to
// clients.
#pragma once

#include "registry.h"

struct player;

// The largest fuel of a unit type that the air-route search can plan with.
constexpr int MAXFUEL = 100;

constexpr int MAX_NUM_TECH_HINTS = 10;
constexpr int MAX_NUM_TECH_LIST = 10;

// Advances the computer players favour, from the governments ruleset. With
// fewer than MAX_NUM_TECH_HINTS the record after the last has tech A_LAST.
struct ai_tech_hint {
  int tech;
  int turns_factor;
  int const_factor;
  int get_first;
  int done;
};
extern ai_tech_hint ai_tech_hints[MAX_NUM_TECH_HINTS];

// City names for any nation, ended by none; null before the nations load.
extern char **misc_city_names;

// All eight kinds in their fixed order, then the untranslated names.
void rulesets_read_all();
// The whole ruleset to dest's connection, or to every player's when null,
// under held output: the nine senders below in their order.
void rulesets_send_all(player *dest);
void ruleset_send_control(player *dest);
void ruleset_send_game(player *dest);
void ruleset_send_techs(player *dest);
// Each government followed by its ruler titles.
void ruleset_send_governments(player *dest);
void ruleset_send_units(player *dest);
// The terrain rules, then the terrains.
void ruleset_send_terrain(player *dest);
void ruleset_send_buildings(player *dest);
// The barbarian nation last.
void ruleset_send_nations(player *dest);
void ruleset_send_cities(player *dest);

void ruleset_read_game(const char *set_name);
void ruleset_read_techs(const char *set_name);
void ruleset_read_cities(const char *set_name);
void ruleset_read_governments(const char *set_name);
void ruleset_read_units(const char *set_name);
void ruleset_read_terrain(const char *set_name);
void ruleset_read_buildings(const char *set_name);
void ruleset_read_nations(const char *set_name);

// Set names come from settings and saved games: they only ever name a file
// or folder directly inside a folder of the data path.
bool ruleset_set_name_allowed(const char *set_name);
// The file of a kind in a set, read into sf; returns the path, held in one
// buffer that the next open overwrites.
const char *ruleset_file_open(sectionfile *sf, const char *set_name, const char *kind);
// The file's "datafile.options" must agree both ways with the required list.
const char *ruleset_options_check(sectionfile *sf, const char *required,
                                  const char *path);
// Open, options check and the optional description: the start of every
// loader. The end reports the entries nothing read and releases the file.
const char *ruleset_load_begin(sectionfile *sf, const char *set_name,
                               const char *kind, const char *required);
void ruleset_load_end(sectionfile *sf, const char *path);

// Entry lookups. `required` 1 makes an unmatched name fatal; 0 lets the
// words "Never" (advances) and "None" (unit types, improvements) stand for
// nothing and gives nothing for an unmatched name after a message.
int ruleset_tech_id(sectionfile *sf, const char *section, const char *entry,
                    int required, const char *path, const char *description);
void ruleset_tech_list(sectionfile *sf, const char *section, const char *entry,
                       int techs[MAX_NUM_TECH_LIST], const char *path);
int ruleset_unit_type_id(sectionfile *sf, const char *section, const char *entry,
                         int required, const char *path, const char *description);
int ruleset_impr_id(sectionfile *sf, const char *section, const char *entry,
                    int required, const char *path, const char *description);
int ruleset_government_id(sectionfile *sf, const char *key, const char *path);
// A vector of names as a bit set: the empty text is skipped, each name the
// lookup knows sets bit (number - first), an unknown one is logged with
// `unknown` (owner, name, path) and sets nothing. `special` may take a word
// first and give its bits.
struct ruleset_bit_names {
  int (*lookup)(const char *name);
  int none;
  int first;
  const char *unknown;
  unsigned (*special)(const char *word, const char *path);
};
unsigned ruleset_name_bits(sectionfile *sf, const char *section, const char *entry,
                           const ruleset_bit_names &names, const char *owner,
                           const char *path);
// A number, or the word City_Size (any case) for 127.
int ruleset_city_size_value(sectionfile *sf, const char *section, const char *entry,
                            const char *path);
// An owned copy of "<section>.helptext" from its first non-blank character;
// null when absent or blank.
char *ruleset_helptext(sectionfile *sf, const char *section);
int ruleset_terrain_result(const char *name, int own_terrain);

// Values a formula divides by or a packet field must hold: a value outside
// low..high ends the program naming the file, section and entry.
void ruleset_value_check(int value, int low, int high, const char *section,
                         const char *entry, const char *path);

// Name lookups over the tables loaded so far.
int ruleset_find_government(const char *name); // any case; -1 for none

// The first leader name of nation n that an earlier leader of n or of a
// nation below n already has; null when all are unique.
const char *nation_leader_duplicate(int n);
