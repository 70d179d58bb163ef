/*
 * Keeps the list of help topics and composes the help pages from the ruleset tables. A boot
 * empties the list and refills it from helpdata.txt: a section with a generate entry becomes a
 * sorted run of topics for one category, any other becomes one text topic. Generated topics have
 * no text of their own; the help_text functions build pages from the record's index, into the
 * caller's buffer. Page text goes through a help_text_writer, which keeps the position and stops
 * for good at the first piece that does not fit. Lookup, indexing and iteration share the one
 * list, so a topic pointer holds only until the next boot.
 */
#include "helpdata.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "game.h"
#include "genlist.h"
#include "government.h"
#include "gui_iface.h"
#include "improvement.h"
#include "map.h"
#include "mem.h"
#include "registry.h"
#include "shared.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"

// Indexed by help_topic_type, so the order must follow the enum. The names from "Units" on are
// also the words that a generate entry in helpdata.txt must match exactly.
const char *const help_type_names[HT_LAST] = {
    "(Any)", "(Text)", "Units", "Improvements", "Wonders", "Techs", "Terrain", "Governments",
};

// Each text section is composed here and copied into its topic, so the content lasts only until
// the next one is read.
char help_text_buffer[HELP_TEXT_BUFFER_SIZE];
// While this is 0, help_file_read passes over the generated sections. The first successful boot
// sets it only at its end, so those topics need a second boot.
int help_texts_booted = 0;

namespace {

// The terrain table has to stay under this width: its ruled line is 63 dashes, and a row whose
// names have at most ten characters and whose numbers have at most three digits takes 62 columns.
constexpr int HELP_WRAP_WIDTH = 68;
constexpr size_t GENERATED_NAME_SIZE = 34;  // " " and the name: 33 characters
constexpr size_t SUBSTITUTE_NAME_SIZE = 128;
constexpr size_t SUBSTITUTE_TEXT_SIZE = 256;
constexpr size_t UPKEEP_TEXT_SIZE = 128;

// Made on first use and kept for the life of the process, with the topics
// it holds.
genlist *topic_list()
{
  // QEL_MALLOC gives raw memory, so the list has to be constructed in place before genlist calls
  // may use it.
  static genlist *topics = new (QEL_MALLOC(sizeof(genlist))) genlist();
  return topics;
}

// The one cursor behind help_topics_iter_next: two walks at the same time would take items from
// each other.
genlist_cursor topics_iter;

// Copies both strings, so callers may pass a local array or help_text_buffer. Whoever holds the
// topic owns all three allocations, which topics_free gives back.
help_topic *topic_new(const char *name, const char *text, help_topic_type type)
{
  auto *topic = static_cast<help_topic *>(QEL_MALLOC(sizeof(help_topic)));
  topic->name = QEL_STRDUP(name);
  topic->text = QEL_STRDUP(text);
  topic->type = type;
  return topic;
}

void topics_free(genlist *list)
{
  for (help_topic *topic : genlist_items<help_topic>(list)) {
    free(topic->name);
    free(topic->text);
    free(topic);
  }
  // Until this call the list still holds pointers to the freed topics, so nothing may come between
  // the loop and it.
  genlist_clear(list);
}

// The length of the text's first len bytes without a last character that
// they hold only in part.
size_t utf8_whole_length(const char *text, size_t len)
{
  // Take "abé", whose bytes are a, b, C3, A9. With len 3 the last byte is the lead C3, which needs
  // 2 bytes but has 1, so the result is 2. With len 4 one continuation is stepped over, C3 has its
  // 2 bytes and the result is 4.
  size_t start = len;
  int continuations = 0;
  // A UTF-8 character has at most three continuation bytes, so looking further back cannot find
  // its lead.
  while (start > 0 && continuations < 3
         && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
    start--;
    continuations++;
  }
  // Empty text, or nothing but continuation bytes: there is no lead to judge by, so the length
  // stays as it is.
  if (start == 0) {
    return len;
  }
  auto lead = static_cast<unsigned char>(text[start - 1]);
  int needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return needed > continuations + 1 ? start - 1 : len;
}

// Names of the model's records by an index the server sent: an index that
// names no record gives an empty name rather than a read past the table.
const char *advance_name_at(int tech)
{
  return tech >= 0 && tech < A_LAST ? advances[tech].name : "";
}

const char *terrain_name_at(int terrain)
{
  return terrain >= 0 && terrain < T_LAST ? tile_types[terrain].terrain_name : "";
}

// Advance 0 as the one that obsoletes an improvement means that nothing
// does, so no sentence names it.
bool obsoleting_advance(int tech)
{
  return tech != A_NONE && tech_is_valid(tech);
}

// "This" in both sentences means the effect told by the improvement's help text, so callers add
// that text first.
void cathedral_sentences(help_text_writer *w)
{
  if (tech_is_valid(game.cathedral_minus)) {
    help_writer_add(w, "The discovery of %s will reduce this by 1.  ",
                    advance_name_at(game.cathedral_minus));
  }
  if (tech_is_valid(game.cathedral_plus)) {
    help_writer_add(w, "The discovery of %s will increase this by 1.  ",
                    advance_name_at(game.cathedral_plus));
  }
}

// An id outside the table or a record without help text adds nothing. The two spaces at the end
// part the text from a sentence that may follow.
void improvement_help_add(help_text_writer *w, int id)
{
  if (id >= 0 && id < B_LAST && impr_types[id].helptext) {
    help_writer_add(w, "%s  ", impr_types[id].helptext);
  }
}

// Generated topics have an empty text; leaving it out here keeps blank lines off the end of their
// pages.
void user_text_add(help_text_writer *w, const char *user_text)
{
  if (user_text[0] != '\0') {
    help_writer_add(w, "\n\n%s", user_text);
  }
}

void aqueduct_sentences(help_text_writer *w)
{
  help_writer_add(w, "Allows a city to grow larger than size %d.  ", game.aqueduct_size);
  if (impr_is_available(B_SEWER)) {
    const char *sewer = impr_types[B_SEWER].name;
    // The suffix turns "A" into "An" where the sewer's name calls for it, since the name comes
    // from the rules.
    help_writer_add(w, "(A%s %s is also required for a city to grow larger than size %d.)  ",
                    article_suffix(sewer[0]), sewer, game.sewer_size);
  }
  help_writer_add(w, "\n");
}

void nuclear_wonder_sentence(help_text_writer *w)
{
  // Index 0 may be asked for only when some unit type has the flag. If several have it, the
  // sentence names the first alone.
  if (role_unit_count(F_NUCLEAR) == 0) {
    return;
  }
  int type = role_unit_at(F_NUCLEAR, 0);
  // The rules come from the server: a type or advance outside the tables
  // leaves the sentence out.
  if (type < 0 || type >= game.num_unit_types || type >= U_LAST) {
    return;
  }
  int tech = unit_types[type].tech_req;
  if (tech < 0 || tech >= game.num_tech_types || tech >= A_LAST) {
    return;
  }
  help_writer_add(w, "Allows all players with knowledge of %s to build %s units.  ",
                  advances[tech].name, unit_types[type].name);
}

// One property line of a unit type.
struct unit_property_line {
  // The flag is one that unit_type_has_flag takes; the text is a whole line without its newline,
  // which unit_flag_lines_add supplies.
  int flag;
  const char *text;
};

// The lines that depend on one flag alone, in page order after the
// transport, caravan, city, settler and diplomat lines.
const unit_property_line unit_flag_lines[] = {
    {F_FIGHTER, "* Can attack enemy air units."},
    {F_PARTIAL_INVIS, "* Is invisible except when next to an enemy unit or city."},
    {F_NO_LAND_ATTACK, "* Can only attack units on ocean squares (no land attacks)."},
    {F_MARINES,
     "* Can attack from aboard sea units: against enemy cities and onto land squares."},
};

// Kept apart from the first table because the paratrooper line, which needs the unit's range,
// stands between them.
const unit_property_line unit_flag_lines_late[] = {
    {F_PIKEMEN, "* Gets double defense against units specified as 'mounted'."},
    {F_HORSE, "* Counts as 'mounted' against certain defenders."},
    {F_MISSILE, "* A missile unit: gets used up in making an attack."},
};

// These follow the line for units whose turn ends with an attack, which depends on two flags and
// so fits no table.
const unit_property_line unit_flag_lines_last[] = {
    {F_NUCLEAR, "* This unit's attack causes a nuclear explosion!"},
    {F_IGWALL, "* Ignores the effects of city walls."},
    {F_AEGIS, "* Gets quintuple defence against missiles and aircraft."},
    {F_IGTER, "* Ignores terrain effects (treats all squares as roads)."},
    {F_IGTIRED, "* Attacks with full strength even if less than one movement left."},
    {F_IGZOC, "* Ignores zones of control."},
    {F_NONMIL, "* A non-military unit (cannot attack; no martial law)."},
    {F_FIELDUNIT, "* A field unit: one unhappiness applies even when non-aggressive."},
    {F_TRIREME,
     "* Must end turn in a city or next to land, or has a 50% risk of being lost at sea."},
};

// The array's size is deduced, so a table can grow without a count or an end mark. The texts must
// go through "%s": the trireme line has a percent sign that would otherwise be read as a format.
template <size_t N>
void unit_flag_lines_add(help_text_writer *w, int type, const unit_property_line (&lines)[N])
{
  for (const unit_property_line &line : lines) {
    if (unit_type_has_flag(type, line.flag)) {
      help_writer_add(w, "%s\n", line.text);
    }
  }
}

void unit_transport_line(help_text_writer *w, int type)
{
  // Without capacity no line is written, whatever the flags say. A type with both carrier flags
  // gets the air unit line.
  int capacity = unit_types[type].transport_cap;
  if (capacity <= 0) {
    return;
  }
  if (unit_type_has_flag(type, F_CARRIER)) {
    help_writer_add(w, "* Can carry and refuel %d air units.\n", capacity);
  } else if (unit_type_has_flag(type, F_MISSILE_CARRIER)) {
    help_writer_add(w, "* Can carry and refuel %d missile units.\n", capacity);
  } else {
    help_writer_add(w, "* Can carry %d ground units across water.\n", capacity);
  }
}

// Puts one sentence together from pieces. Fuel 1 gives "Must end turn in a city", fuel 2 "Must end
// second turn in a city", fuel 5 "Must end 5th turn in a city"; with fuel 0 or less there is no
// such line.
void unit_fuel_line(help_text_writer *w, int type)
{
  int fuel = unit_types[type].fuel;
  if (fuel <= 0) {
    return;
  }
  help_writer_add(w, "* Must end ");
  if (fuel == 2) {
    help_writer_add(w, "second ");
  } else if (fuel == 3) {
    help_writer_add(w, "third ");
  } else if (fuel >= 4) {
    help_writer_add(w, "%dth ", fuel);
  }
  help_writer_add(w, "turn in a city, or on a Carrier");
  // The extra place to land is offered to missiles alone, and only if the first missile carrier of
  // the rules can hold something. The count is tested first because role_unit_at is asked for
  // index 0.
  if (unit_type_has_flag(type, F_MISSILE) && role_unit_count(F_MISSILE_CARRIER) > 0) {
    int carrier = role_unit_at(F_MISSILE_CARRIER, 0);
    if (carrier >= 0 && carrier < U_LAST && unit_types[carrier].transport_cap > 0) {
      help_writer_add(w, " or Submarine");
    }
  }
  help_writer_add(w, ", or will run out of fuel and be lost.\n");
}

// The order of the calls is the order on the page. A type with none of these properties leaves the
// writer at length 0, which help_text_unit relies on.
void unit_property_lines(help_text_writer *w, int type)
{
  unit_transport_line(w, type);
  if (unit_type_has_flag(type, F_CARAVAN)) {
    help_writer_add(w, "* Can establish trade routes and help build wonders.\n");
  }
  if (unit_type_has_flag(type, F_CITIES)) {
    help_writer_add(w, "* Can build new cities.\n");
  }
  if (unit_type_has_flag(type, F_SETTLERS)) {
    help_writer_add(w, "* Can perform settler actions.\n");
  }
  if (unit_type_has_flag(type, F_DIPLOMAT)) {
    help_writer_add(w, "%s\n",
                    unit_type_has_flag(type, F_SPY)
                        ? "* Can perform diplomatic actions, plus special spy abilities."
                        : "* Can perform diplomatic actions.");
  }
  unit_flag_lines_add(w, type, unit_flag_lines);
  if (unit_type_has_flag(type, F_PARATROOPERS)) {
    help_writer_add(w, "* Can be paradropped from a friendly city (Range: %d).\n",
                    unit_types[type].paratroopers_range);
  }
  unit_flag_lines_add(w, type, unit_flag_lines_late);
  // A missile already has the line saying that its attack uses it up, so the end of its turn is
  // not mentioned.
  if (unit_type_has_flag(type, F_ONEATTACK) && !unit_type_has_flag(type, F_MISSILE)) {
    help_writer_add(w, "* Making an attack ends this unit's turn.\n");
  }
  unit_flag_lines_add(w, type, unit_flag_lines_last);
  unit_fuel_line(w, type);
}

// The unit types that may do terrain work of the advance's kind.
void tech_work_line(help_text_writer *w, const char *format, int role)
{
  // The names come as allocated text that is freed here; null means that the line is left out.
  char *names = role_unit_names_text(role);
  if (names) {
    help_writer_add(w, format, names);
    free(names);
  }
}

// The format must hold exactly one "%s", which receives the names of the unit types with
// unit_role.
struct tech_flag_work_line {
  int tech_flag;
  int unit_role;
  const char *format;
};

const tech_flag_work_line tech_work_lines[] = {
    {TF_BRIDGE, F_SETTLERS, "Allows %s to build roads on river squares.\n"},
    {TF_FORTRESS, F_SETTLERS, "Allows %s to build fortresses.\n"},
    {TF_AIRBASE, F_AIRBASE, "Allows %s to build airbases.\n"},
    {TF_RAILROAD, F_SETTLERS, "Allows %s to upgrade roads to railroads.\n"},
    {TF_FARMLAND, F_SETTLERS, "Allows %s to upgrade irrigation to farmland.\n"},
};

// A ruleset text after the rules' lines, then the topic's text, wrapped:
// the terrain and government pages.
void ruled_text_compose(char *buf, size_t size, const char *helptext, const char *user_text)
{
  // Without a ruleset text the page starts directly with the topic's text, with no blank lines
  // above it.
  help_text_writer w = help_writer_begin(buf, size);
  if (helptext) {
    help_writer_add(&w, "%s\n\n", helptext);
  }
  help_writer_add(&w, "%s", user_text);
  help_text_wrap(buf);
}

// Only "TerrainAlterations" names a table; any other name adds nothing.
void generated_table_add(help_text_writer *w, const char *name)
{
  if (strcmp(name, "TerrainAlterations") != 0) {
    return;
  }
  help_writer_add(w, "Terrain     Road   Irrigation     Mining         Transform\n");
  help_writer_add(w, "%.63s\n",
                  "---------------------------------------------------------------");
  for (int t = 0; t < T_LAST; t++) {
    const tile_type &tt = tile_types[t];
    // Terrain slots without a name are not in use and get no row.
    if (tt.terrain_name[0] == '\0') {
      continue;
    }
    // A result that changes nothing shows no name.
    auto result_name = [t](int result) { return result == t ? "" : terrain_name_at(result); };
    // The widths belong to the header line above and should change with it. They pad but do not
    // cut, so a name of more than ten characters pushes the rest of its row to the right.
    help_writer_add(w, "%-10s %3d    %3d %-10s %3d %-10s %3d %-10s\n", tt.terrain_name,
                    tt.road_time, tt.irrigation_time, result_name(tt.irrigation_result),
                    tt.mining_time, result_name(tt.mining_result), tt.transform_time,
                    result_name(tt.transform_result));
  }
  help_writer_add(w, "\n");
  help_writer_add(w, "(Railroads and fortresses require 3 turns, regardless of terrain.)");
}

// Leading spaces give a topic's depth. Spaces that both names share are skipped, then the name
// with more left sorts later: " Ocean" comes before "  Rivers" although one space is common to
// both. At equal depth the order is by bytes, so capitals precede small letters.
int help_topic_compare(const help_topic *a, const help_topic *b)
{
  const char *p = a->name;
  const char *q = b->name;
  while (*p == ' ' && *q == ' ') {
    p++;
    q++;
  }
  if (*p == ' ') {
    return 1;
  }
  if (*q == ' ') {
    return -1;
  }
  return strcmp(p, q);
}

// The sort hands over the addresses of the list's item pointers, hence one more level of
// indirection than help_topic_compare takes.
int help_topic_sort_compare(const void *first, const void *second)
{
  return help_topic_compare(*static_cast<const help_topic *const *>(first),
                            *static_cast<const help_topic *const *>(second));
}

// The leading space puts the topic one level below its heading; help_topic_find skips it when
// comparing names.
void generated_topic_add(genlist *list, const char *record_name, help_topic_type type)
{
  char name[GENERATED_NAME_SIZE];
  safe_snprintf(name, sizeof(name), " %s", record_name);
  genlist_put_at(list, topic_new(name, "", type), -1);
}

void rivers_topic_add(genlist *list)
{
  if (!terrain_rules.river_help_text) {
    return;
  }
  // Two spaces sort this topic behind the terrains, which have one. Its type is HT_TEXT because no
  // terrain record stands behind it, so a search for HT_TERRAIN does not find it.
  help_topic *rivers = topic_new("  Rivers", terrain_rules.river_help_text, HT_TEXT);
  // Wraps the topic's own copy; the text in terrain_rules stays as it came.
  help_text_wrap(rivers->text);
  genlist_put_at(list, rivers, -1);
}

// The category's topics in record order.
void category_topics_make(genlist *list, help_topic_type type)
{
  switch (type) {
  case HT_UNITS:
    // Bounded by the game's count and by the table's size, so a count larger than the table cannot
    // lead past its end.
    for (int i = 0; i < game.num_unit_types && i < U_LAST; i++) {
      if (unit_type_is_valid(i)) {
        generated_topic_add(list, unit_types[i].name, type);
      }
    }
    break;
  case HT_IMPROVEMENTS:
  case HT_WONDERS:
    for (int i = 0; i < B_LAST; i++) {
      // One loop serves both categories: the comparison keeps wonders when wonders are asked for
      // and ordinary improvements otherwise.
      if (impr_is_available(i) && impr_is_wonder(i) == (type == HT_WONDERS)) {
        generated_topic_add(list, impr_types[i].name, type);
      }
    }
    break;
  case HT_TECHS:
    // Starts at 1 because advance 0 stands for no advance.
    for (int i = 1; i < game.num_tech_types && i < A_LAST; i++) {
      if (tech_is_valid(i)) {
        generated_topic_add(list, advances[i].name, type);
      }
    }
    break;
  case HT_TERRAIN:
    for (int i = 0; i < T_LAST; i++) {
      if (tile_types[i].terrain_name[0] != '\0') {
        generated_topic_add(list, tile_types[i].terrain_name, type);
      }
    }
    rivers_topic_add(list);
    break;
  case HT_GOVERNMENTS:
    // The table may still be null, in which case the category stays empty.
    for (int i = 0; governments && i < game.government_count; i++) {
      generated_topic_add(list, governments[i].name, type);
    }
    break;
  default:
    break;
  }
}

// HT_LAST is the answer for an unknown word. "(Any)" and "(Text)" come before HT_UNITS and so
// cannot be generated.
help_topic_type category_by_word(const char *word)
{
  for (int type = HT_UNITS; type < HT_LAST; type++) {
    if (strcmp(word, help_type_names[type]) == 0) {
      return static_cast<help_topic_type>(type);
    }
  }
  return HT_LAST;
}

void generated_section_read(const char *word)
{
  help_topic_type type = category_by_word(word);
  if (type == HT_LAST) {
    log_message(LOG_NORMAL, "bad help-generate category \"%s\"", word);
    return;
  }
  // Sorting a separate list orders this category alone and leaves the topics already read in the
  // order of the file.
  genlist category;
  category_topics_make(&category, type);
  genlist_order_by(&category, help_topic_sort_compare);
  for (help_topic *topic : genlist_items<help_topic>(&category)) {
    // Ownership moves to the main list with the pointer, so the topics must not be freed through
    // the local list.
    genlist_put_at(topic_list(), topic, -1);
  }
}

void plain_section_read(sectionfile *sf, const char *section)
{
  const char *name = sectionfile_get_str(sf, "%s.name", section);
  int count = 0;
  const char **paragraphs = sectionfile_get_str_vector(sf, &count, "%s.text", section);
  help_text_writer w = help_writer_begin(help_text_buffer, sizeof(help_text_buffer));
  for (int i = 0; i < count; i++) {
    if (i > 0) {
      help_writer_add(&w, "\n\n");
    }
    // A paragraph that begins with a dollar sign stands for a table: "$TerrainAlterations" is
    // replaced by the terrain table.
    if (paragraphs[i][0] == '$') {
      generated_table_add(&w, paragraphs[i] + 1);
    } else {
      help_writer_add(&w, "%s", paragraphs[i]);
    }
  }
  // Only the array is freed, not the strings it points to.
  free(paragraphs);
  help_text_wrap(help_text_buffer);
  genlist_put_at(topic_list(), topic_new(name, help_text_buffer, HT_TEXT), -1);
}

void help_file_read(sectionfile *sf, const char *filename)
{
  int count = 0;
  const char **sections = sectionfile_sections_with_prefix(sf, "help_", &count);
  for (int i = 0; i < count; i++) {
    const char *word = sectionfile_get_str_or(sf, nullptr, "%s.generate", sections[i]);
    if (!word) {
      plain_section_read(sf, sections[i]);
    } else if (help_texts_booted) {
      generated_section_read(word);
    }
  }
  free(sections);
  // Has to come after all lookups, since an entry not yet read would count as unused.
  sectionfile_report_unused(sf, filename);
}

}  // namespace

help_text_writer help_writer_begin(char *buf, size_t size)
{
  // Even an empty page needs one byte for its end mark.
  assert(buf && size > 0);
  buf[0] = '\0';
  return {buf, size, 0, false};
}

help_text_writer help_writer_resume(char *buf, size_t size)
{
  assert(buf && size > 0);
  // Looks at no more than size - 1 bytes, so text without an end mark is cut to fit. With size 8
  // and 7 characters present, len is 7 and the writer starts out full.
  size_t len = strnlen(buf, size - 1);
  buf[len] = '\0';
  return {buf, size, len, len + 1 >= size};
}

// Between calls buf[len] is the end mark and len is below size, so the buffer can be read as a
// string at any time.
void help_writer_add(help_text_writer *w, const char *format, ...)
{
  // After a cut, a later and shorter piece might still fit and would then follow a broken
  // sentence.
  if (w->full) {
    return;
  }
  size_t room = w->size - w->len;
  va_list args;
  va_start(args, format);
  // The room counts the end mark, and vsnprintf returns the length it wanted. With size 10 and len
  // 6 the room is 4: "abc" wants 3 and fits, "abcd" wants 4 and is cut to 3 characters.
  int wanted = vsnprintf(w->buf + w->len, room, format, args);
  va_end(args);
  // When formatting fails, the old end is restored: this piece is lost, but the page stays open
  // for the next.
  if (wanted < 0) {
    w->buf[w->len] = '\0';
    return;
  }
  if (static_cast<size_t>(wanted) < room) {
    w->len += static_cast<size_t>(wanted);
    return;
  }
  // Cut: the page ends here, on a whole character.
  size_t written = room - 1;
  // Dropping a split character can leave a few bytes unused, which is why the full mark is set
  // rather than worked out from len.
  w->len += utf8_whole_length(w->buf + w->len, written);
  w->buf[w->len] = '\0';
  w->full = true;
}

void help_text_wrap(char *text)
{
  wordwrap_text(text, HELP_WRAP_WIDTH);
}

void boot_help_texts()
{
  // Comes before the topics are freed, because the help browser shows the list it was opened with.
  help_dialog_close();
  log_message(LOG_VERBOSE, help_texts_booted ? "Rebooting help texts" : "Booting help texts");
  // A reading always starts from an empty list, whatever came before.
  topics_free(topic_list());
  // The cursor may still stand on an item that was just removed, so it is set back to the start.
  help_topics_iter_start();

  const char *found = find_data_file("helpdata.txt");
  // On this and the next failure the list stays empty, even if an earlier boot had filled it, and
  // help_texts_booted keeps its value.
  if (!found) {
    log_message(LOG_NORMAL, "Could not find readable helpdata.txt in data path");
    log_message(LOG_NORMAL, "The data path may be set via the environment variable MAROVAN_PATH");
    log_message(LOG_NORMAL, "Current data path is: \"%s\"", find_data_file(nullptr));
    log_message(LOG_NORMAL, "Did not read help texts");
    return;
  }
  // The next lookup of the data path reuses the text.
  char *filename = QEL_STRDUP(found);
  sectionfile sf;
  if (!sectionfile_read_lenient(&sf, filename)) {
    log_message(LOG_NORMAL, "failed reading help-texts");
    free(filename);
    return;
  }
  help_file_read(&sf, filename);
  // The topics hold copies of their names and texts, so the file's contents can go.
  sectionfile_release(&sf);
  free(filename);
  help_texts_booted = 1;
  log_message(LOG_VERBOSE, "Booted help texts ok");
}

// The name is given without leading spaces, and the first match in list order wins. The position
// is an index for get_help_item, or -1 for the substitute page.
help_topic *help_topic_find(const char *name, help_topic_type type, int *position)
{
  int index = 0;
  for (help_topic *topic : genlist_items<help_topic>(topic_list())) {
    const char *listed = topic->name;
    while (*listed == ' ') {
      listed++;
    }
    if (strcmp(listed, name) == 0 && (type == HT_ANY || topic->type == type)) {
      *position = index;
      return topic;
    }
    index++;
  }

  static char substitute_name[SUBSTITUTE_NAME_SIZE];
  static char substitute_text[SUBSTITUTE_TEXT_SIZE];
  // Shared by all failed lookups: the next one overwrites it, and the caller must not free it.
  static help_topic substitute = {substitute_name, substitute_text, HT_TEXT};
  safe_strcpy_array(substitute_name, name);
  bool plain = type == HT_ANY || type == HT_TEXT;
  substitute.type = plain ? HT_TEXT : type;
  safe_snprintf(substitute_text, sizeof(substitute_text),
                plain ? "Sorry, no help topic for %s.\n"
                      : "Sorry, no help topic for %s.\nThis page was auto-generated.\n\n",
                name);
  *position = -1;
  return &substitute;
}

help_topic *get_help_item(int position)
{
  int size = genlist_count(topic_list());
  if (position < 0 || position > size) {
    log_message(LOG_NORMAL, "Bad index %d to get_help_item (size %d)", position, size);
    return nullptr;
  }
  // One past the end gives null without a log line, so a caller can step through the positions
  // until null.
  if (position == size) {
    return nullptr;
  }
  return static_cast<help_topic *>(genlist_item_at(topic_list(), position));
}

int help_topics_count()
{
  return genlist_count(topic_list());
}

void help_topics_iter_start()
{
  genlist_cursor_at(&topics_iter, topic_list(), 0);
}

help_topic *help_topics_iter_next()
{
  // The cursor has no list until it is first started, so a walk may begin without
  // help_topics_iter_start.
  if (!topics_iter.list) {
    help_topics_iter_start();
  }
  return static_cast<help_topic *>(genlist_cursor_next(&topics_iter));
}

// Sentences about size limits come before the improvement's own text, those about advances after
// it, and the topic's text ends the page.
void help_text_improvement(char *buf, size_t size, int id, const char *user_text)
{
  assert(buf && user_text);
  help_text_writer w = help_writer_begin(buf, size);
  if (id == B_AQUEDUCT) {
    aqueduct_sentences(&w);
  }
  if (id == B_SEWER) {
    help_writer_add(&w, "Allows a city to grow larger than size %d.  ", game.sewer_size);
  }
  improvement_help_add(&w, id);
  if (id == B_CATHEDRAL) {
    cathedral_sentences(&w);
  }
  if (id == B_COLOSSEUM && tech_is_valid(game.colosseum_plus)) {
    if (w.len > 0 && buf[w.len - 1] == '\n') {
      buf[w.len - 1] = ' ';
    }
    help_writer_add(&w, "The discovery of %s will increase this by 1.  ",
                    advance_name_at(game.colosseum_plus));
  }
  if (id == B_VETERAN_LAND) {
    int first = impr_types[B_VETERAN_LAND].obsolete_by;
    int second = impr_types[B_VETERAN_LAND_2].obsolete_by;
    // The note names both advances, so it is left out unless each of the two improvements has one.
    // The check also keeps the indexes inside the advances table.
    if (obsoleting_advance(first) && obsoleting_advance(second)) {
      help_writer_add(&w, "\n\nNote that discovering %s or %s will obsolete any existing %s.  ",
                      advances[first].name, advances[second].name,
                      impr_types[B_VETERAN_LAND].name);
    }
  }
  if (id == B_VETERAN_LAND_2) {
    int tech = impr_types[B_VETERAN_LAND_2].obsolete_by;
    if (obsoleting_advance(tech)) {
      help_writer_add(&w, "\n\nThe discovery of %s will make %s obsolete.  ", advances[tech].name,
                      impr_types[B_VETERAN_LAND_2].name);
    }
  }
  user_text_add(&w, user_text);
  help_text_wrap(buf);
}

void help_text_wonder(char *buf, size_t size, int id, const char *user_text)
{
  assert(buf && user_text);
  help_text_writer w = help_writer_begin(buf, size);
  if (id == B_WONDER_NUCLEAR) {
    nuclear_wonder_sentence(&w);
  }
  improvement_help_add(&w, id);
  // Only variant 0 of this wonder gets the sentences about the Cathedral's advances.
  if (id == B_WONDER_CATHEDRAL && impr_variant_of(id) == 0) {
    cathedral_sentences(&w);
  }
  user_text_add(&w, user_text);
  help_text_wrap(buf);
}

void help_text_unit(char *buf, size_t size, int type, const char *user_text)
{
  assert(buf && user_text);
  // Without a valid type there is no record to describe, so the page is the topic's text as given,
  // without wrapping.
  if (!unit_type_is_valid(type)) {
    safe_strlcpy(buf, user_text, size);
    return;
  }
  help_text_writer w = help_writer_begin(buf, size);
  unit_property_lines(&w, type);
  // The blank line parts the property lines from what follows; without such lines the page would
  // otherwise begin with it.
  if (w.len > 0) {
    help_writer_add(&w, "\n");
  }
  if (unit_types[type].helptext) {
    help_writer_add(&w, "%s\n\n", unit_types[type].helptext);
  }
  help_writer_add(&w, "%s", user_text);
  help_text_wrap(buf);
}

// Here the topic's text comes first, and the generated lines follow it, each ending in its own
// newline.
void help_text_tech(char *buf, size_t size, int tech, const char *user_text)
{
  assert(buf && user_text);
  help_text_writer w = help_writer_begin(buf, size);
  help_writer_add(&w, "%s", user_text);
  // Several governments may need the same advance, and each gets a line.
  for (int gov = 0; governments && gov < game.government_count; gov++) {
    if (governments[gov].tech_req == tech) {
      help_writer_add(&w, "Allows changing government to %s.\n", governments[gov].name);
    }
  }
  if (tech_has_flag(tech, TF_BONUS_TECH)) {
    help_writer_add(&w, "The first player to research %s gets an immediate advance.\n",
                    advance_name_at(tech));
  }
  if (tech_has_flag(tech, TF_BOAT_FAST)) {
    help_writer_add(&w, "Gives sea units one extra move.\n");
  }
  if (tech_has_flag(tech, TF_POPULATION_POLLUTION_INC)) {
    help_writer_add(&w, "Increases the pollution generated by the population.\n");
  }
  if (tech == game.cathedral_plus) {
    help_writer_add(&w, "Improves the effect of Cathedrals.\n");
  }
  if (tech == game.cathedral_minus) {
    help_writer_add(&w, "Reduces the effect of Cathedrals.\n");
  }
  if (tech == game.colosseum_plus) {
    help_writer_add(&w, "Improves the effect of Colosseums.\n");
  }
  if (tech == game.temple_plus) {
    help_writer_add(&w, "Improves the effect of Temples.\n");
  }
  for (const tech_flag_work_line &line : tech_work_lines) {
    if (tech_has_flag(tech, line.tech_flag)) {
      tech_work_line(&w, line.format, line.unit_role);
    }
  }
}

void help_text_terrain(char *buf, size_t size, int terrain, const char *user_text)
{
  assert(buf && user_text);
  // An index outside the table gives an empty page, without the topic's text.
  if (terrain < 0 || terrain >= T_LAST) {
    buf[0] = '\0';
    return;
  }
  ruled_text_compose(buf, size, tile_types[terrain].helptext, user_text);
}

void help_text_government(char *buf, size_t size, int gov, const char *user_text)
{
  assert(buf && user_text);
  // The record is used at once, so gov must name an existing government.
  ruled_text_compose(buf, size, government_at(gov)->helptext, user_text);
}

// The type is not checked and must be valid. The result is either a constant or a static buffer
// that the next call overwrites, so callers must neither free nor keep it.
const char *help_unit_upkeep_text(int type)
{
  static char text[UPKEEP_TEXT_SIZE];
  const unit_type &ut = unit_types[type];
  if (ut.uk_shield == 0 && ut.uk_food == 0 && ut.uk_gold == 0 && ut.uk_happy == 0) {
    return "0";
  }
  const struct {
    int amount;
    const char *what;
  } parts[] = {{ut.uk_shield, "shield"}, {ut.uk_food, "food"}, {ut.uk_happy, "unhappy"},
               {ut.uk_gold, "gold"}};
  help_text_writer w = help_writer_begin(text, sizeof(text));
  for (const auto &part : parts) {
    if (part.amount != 0) {
      // The comma depends on what is already written, not on the position in the table: 1 shield,
      // no food and 2 unhappy give "1 shield, 2 unhappy".
      help_writer_add(&w, "%s%d %s", w.len > 0 ? ", " : "", part.amount, part.what);
    }
  }
  return text;
}

void help_terrain_alterations_table(const char *name, char *buf, size_t size)
{
  // Appends to what the buffer already holds, so it must contain a string beforehand, if only an
  // empty one.
  help_text_writer w = help_writer_resume(buf, size);
  generated_table_add(&w, name);
}
