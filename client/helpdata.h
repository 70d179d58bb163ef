// Help topics: the plain ones of the help file "helpdata.txt", read along
// the data path, and while a game runs the ones made from the rulesets
// (one per unit type, improvement, wonder, advance, terrain and
// government), whose pages are composed from the rules when they are
// shown. The help dialog lists the topics and shows the pages.
#pragma once

#include <cstddef>

#include "log.h"

enum help_topic_type {
  HT_ANY = 0,  // matches every type in a search
  HT_TEXT = 1,
  HT_UNITS = 2,
  HT_IMPROVEMENTS = 3,
  HT_WONDERS = 4,
  HT_TECHS = 5,
  HT_TERRAIN = 6,
  HT_GOVERNMENTS = 7,
  HT_LAST = 8,
};

// "(Any)", "(Text)", then the category words of the help file's
// `generate` entries: "Units" .. "Governments".
extern const char *const help_type_names[HT_LAST];

struct help_topic {
  char *name;  // leading blanks indent it in the list
  char *text;  // empty for a generated topic: its page is composed when shown
  help_topic_type type;
};

// The one buffer in which plain topic texts are assembled and pages are
// composed; shared with the help dialog.
constexpr size_t HELP_TEXT_BUFFER_SIZE = 64000;
extern char help_text_buffer[HELP_TEXT_BUFFER_SIZE];
// 1 once the help file has been read completely.
extern int help_texts_booted;

// (Re)loads the help: at start-up the plain topics only, while the game
// runs with the generated categories in place of their sections. Closes
// the help dialog first, since its list shows the old topics.
void boot_help_texts();

// The first topic whose name, leading blanks skipped, is the name and
// whose type is the type (HT_ANY: any), and its index. None found: index
// -1 and a substitute topic saying so, which the next failed search
// overwrites.
help_topic *help_topic_find(const char *name, help_topic_type type, int *position);
// None at the list's length; none with a message below 0 or beyond it.
help_topic *get_help_item(int position);
int help_topics_count();
// One walk over the list at a time.
void help_topics_iter_start();
help_topic *help_topics_iter_next();

// A text being composed in a buffer: appends stop at the buffer's end,
// cut at a character boundary, and nothing is written past it.
struct help_text_writer {
  char *buf;
  size_t size;
  size_t len;
  bool full;
};
// Empties the buffer; resume carries on after the text already in it.
help_text_writer help_writer_begin(char *buf, size_t size);
help_text_writer help_writer_resume(char *buf, size_t size);
void help_writer_add(help_text_writer *w, const char *format, ...) QEL_PRINTF(2, 3);
// The help's line length.
void help_text_wrap(char *text);

// The composers of the generated pages: each fills the buffer from the
// rules of the client's model, with the topic's own text (the user text)
// after what the rules say.
void help_text_improvement(char *buf, size_t size, int id, const char *user_text);
void help_text_wonder(char *buf, size_t size, int id, const char *user_text);
void help_text_unit(char *buf, size_t size, int type, const char *user_text);
void help_text_tech(char *buf, size_t size, int tech, const char *user_text);
void help_text_terrain(char *buf, size_t size, int terrain, const char *user_text);
void help_text_government(char *buf, size_t size, int gov, const char *user_text);

// "0", or the upkeep parts, e.g. "1 shield, 1 food"; in a static buffer
// the next call reuses.
const char *help_unit_upkeep_text(int type);
// Appends the generated table of that name ("TerrainAlterations" is the
// only one) to the text in the buffer.
void help_terrain_alterations_table(const char *name, char *buf, size_t size);
