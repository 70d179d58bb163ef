/*
 * Holds the player's settings as plain integers, with tables that tie them to their names in the
 * settings file, so that loading and saving are loops over those tables. Loading uses the value a
 * setting already has as the fallback for a missing key, which makes the initial values here, and
 * those set by message_where_init, the defaults. For that reason message_where_init has to run
 * before options_load, or it would overwrite what was read. Loading and saving both work out the
 * path into options_file_path first, and a path that cannot be had ends them with a message in the
 * output window.
 */
#include "options.h"

#include <cstdlib>
#include <cstring>

#include "cityrepdata.h"
#include "gui_iface.h"
#include "log.h"
#include "registry.h"
#include "shared.h"
#include "support.h"

int solid_color_behind_units = 0;
int sound_bell_at_new_turn = 0;
int smooth_move_units = 1;
int smooth_move_unit_steps = 3;
int do_combat_animation = 1;
int ai_popup_windows = 0;
int ai_manual_turn_done = 1;
int auto_center_on_unit = 1;
int auto_center_on_combat = 0;
int wakeup_focus = 1;
int draw_diagonal_roads = 1;
int center_when_popup_city = 1;
int concise_city_production = 0;
int auto_turn_done = 0;

int draw_map_grid = 0;
int draw_city_names = 1;
int draw_city_productions = 0;

// The loops stop at the row whose name is null, so new rows go above it. The first text is the key
// in the settings file: after a change to it, values saved under the old key are no longer read.
client_option client_option_table[] = {
  {"solid_color_behind_units", "Solid unit background color", COT_TOGGLE,
   &solid_color_behind_units, nullptr},
  {"sound_bell_at_new_turn", "Sound bell at new turn     ", COT_TOGGLE,
   &sound_bell_at_new_turn, nullptr},
  {"smooth_move_units", "Smooth unit moves          ", COT_TOGGLE,
   &smooth_move_units, nullptr},
  {"smooth_move_unit_steps", "Smooth unit move steps     ", COT_NUMBER,
   &smooth_move_unit_steps, nullptr},
  {"do_combat_animation", "Show combat animation      ", COT_TOGGLE,
   &do_combat_animation, nullptr},
  {"ai_popup_windows", "Popup dialogs in AI Mode   ", COT_TOGGLE,
   &ai_popup_windows, nullptr},
  {"ai_manual_turn_done", "Manual Turn Done in AI Mode", COT_TOGGLE,
   &ai_manual_turn_done, nullptr},
  {"auto_center_on_unit", "Auto Center on Units       ", COT_TOGGLE,
   &auto_center_on_unit, nullptr},
  {"auto_center_on_combat", "Auto Center on Combat      ", COT_TOGGLE,
   &auto_center_on_combat, nullptr},
  {"wakeup_focus", "Focus on Awakened Units    ", COT_TOGGLE, &wakeup_focus,
   nullptr},
  {"draw_diagonal_roads", "Draw Diagonal Roads/Rails  ", COT_TOGGLE,
   &draw_diagonal_roads, nullptr},
  {"center_when_popup_city", "Center map when Popup city ", COT_TOGGLE,
   &center_when_popup_city, nullptr},
  {"concise_city_production", "Concise City Production    ", COT_TOGGLE,
   &concise_city_production, nullptr},
  {"auto_turn_done", "End Turn when done moving  ", COT_TOGGLE,
   &auto_turn_done, nullptr},
  {nullptr, nullptr, 0, nullptr, nullptr},
};

// View options carry no dialog text and no type. Loading and saving treat them like the client
// options, and orders.cpp flips the same variables from keys.
view_option view_option_table[] = {
  {"draw_map_grid", &draw_map_grid},
  {"draw_city_names", &draw_city_names},
  {"draw_city_productions", &draw_city_productions},
  {nullptr, nullptr},
};

// The position is the event number, so the order must follow the event enumeration. With too few
// names the last entries would be null pointers, which the sort and options_save would then use as
// text.
const char *const event_names[E_LAST] = {
  "Low Funds                ", "Pollution                ",
  "Global Eco-Disaster      ", "Civil Disorder           ",
  "City Celebrating         ", "City Normal              ",
  "City Growth              ", "City Needs Aqueduct      ",
  "Famine in City           ", "City Captured/Destroyed  ",
  "Building Unavailable Item", "Wonder Started           ",
  "Wonder Finished          ", "Improvement Built        ",
  "New Improvement Selected ", "Forced Improvement Sale  ",
  "Production Upgraded      ", "Unit Built               ",
  "Unit Defender Destroyed  ", "Unit Defender Survived   ",
  "Collapse to Anarchy      ", "Diplomat Actions - Enemy ",
  "Tech from Great Library  ", "Player Destroyed         ",
  "Improvement Bought       ", "Improvement Sold         ",
  "Unit Bought              ", "Wonder Stopped           ",
  "City Needs Aq Being Built", "Diplomat Actions - Own   ",
  "Unit Attack Failed       ", "Unit Attack Succeeded    ",
  "Suggest Growth Throttling", "Spaceship Events         ",
  "Barbarian Uprising       ", "Worklist Events          ",
  "Pact Cancelled           ", "Diplomatic Incident      ",
  "First Contact            ", "City May Soon Grow       ",
};

int message_where[E_LAST];
int event_index_sorted[E_LAST];
char options_file_path[256];

namespace {

// The user's own actions and their fights: the output window says enough.
constexpr int OUTPUT_ONLY_EVENTS[] = {E_IMP_BUY,     E_IMP_SOLD,      E_UNIT_BUY,
                                      E_MY_DIPLOMAT, E_UNIT_LOST_ATT, E_UNIT_WIN_ATT};

// Leaves room for the file name: 230 characters of directory, 13 of OPTIONS_FILE_NAME and the
// closing zero make 244, within the 256 bytes of options_file_path.
constexpr int HOME_PATH_LIMIT = 230;
#define OPTIONS_FILE_NAME "/.qelclientrc"

// The path into options_file_path. A path that would not fit is refused,
// not cut: a cut path names some other file.
bool options_path_compute()
{
  const char *from_env = getenv("MAROVAN_OPT");
  // The variable stands for the whole path, not just the directory, and the home directory is not
  // looked at when it is set.
  if (from_env) {
    // A length equal to the array size is refused too, because the closing zero needs a byte: 255
    // characters is the longest name that fits.
    if (strlen(from_env) >= sizeof(options_file_path)) {
      output_window_append("The settings file name in MAROVAN_OPT is too long.");
      return false;
    }
    safe_strcpy_array(options_file_path, from_env);
  } else {
    const char *home = home_directory();
    if (!home) {
      output_window_append("Cannot find your home directory");
      return false;
    }
    if (strlen(home) > HOME_PATH_LIMIT) {
      output_window_append("Your home directory's name is too long for the settings file.");
      return false;
    }
    safe_snprintf(options_file_path, sizeof(options_file_path), "%s%s", home,
                  OPTIONS_FILE_NAME);
  }
  log_message(LOG_VERBOSE, "settings file is %s", options_file_path);
  return true;
}

void option_value_load(sectionfile *sf, const char *name, int *value)
{
  *value = sectionfile_get_int_or(sf, *value, "%s.%s", "client", name);
}

}  // namespace

void message_where_init()
{
  for (int &where : message_where) {
    where = MW_OUTPUT | MW_MESSAGES;
  }
  // Has to follow the loop above, which gave these events the messages window as well.
  for (int event : OUTPUT_ONLY_EVENTS) {
    message_where[event] = MW_OUTPUT;
  }
  // The sort moves event numbers and not names, so event_names and message_where keep their
  // indexes.
  for (int i = 0; i < E_LAST; i++) {
    event_index_sorted[i] = i;
  }
  qsort(event_index_sorted, E_LAST, sizeof(event_index_sorted[0]), event_name_compare);
}

int event_name_compare(const void *first, const void *second)
{
  // qsort hands over pointers to elements of event_index_sorted; each is read as an event number,
  // which then finds the name. Case makes no difference.
  return str_casecmp(event_names[*static_cast<const int *>(first)],
                     event_names[*static_cast<const int *>(second)]);
}

FILE *options_file_name(const char *mode)
{
  if (!options_path_compute()) {
    return nullptr;
  }
  FILE *file = fopen(options_file_path, mode);
  // Writing reports the path on success and on failure; other modes are silent here once the path
  // is known.
  if (mode[0] == 'w') {
    char line[512];
    safe_snprintf(line, sizeof(line),
                  file ? "Settings file is %s" : "Cannot write to file %s",
                  options_file_path);
    output_window_append(line);
  }
  return file;
}

void options_load()
{
  if (!options_path_compute()) {
    return;
  }
  sectionfile sf;
  // A file that cannot be read leaves the settings as they are, without a message. The release
  // below is reached only after a successful read.
  if (!sectionfile_read_lenient(&sf, options_file_path)) {
    return;
  }
  for (client_option *o = client_option_table; o->name; o++) {
    option_value_load(&sf, o->name, o->value);
  }
  for (view_option *o = view_option_table; o->name; o++) {
    option_value_load(&sf, o->name, o->value);
  }
  // The mask drops bits that are no routing: a stored 12 becomes 4, the popup alone. The number in
  // the key has at least two digits, so event 5 is client.message_where_05.
  for (int i = 0; i < E_LAST; i++) {
    message_where[i] = sectionfile_get_int_or(&sf, message_where[i],
                                              "%s.message_where_%2.2d", "client", i)
                       & (MW_OUTPUT | MW_MESSAGES | MW_POPUP);
  }
  // Column 0 is left out here and in options_save, so its show flag does not come from the file.
  for (int i = 1; i < city_report_column_count(); i++) {
    city_report_column *column = city_report_column_get(i);
    column->show = sectionfile_get_int_or(&sf, column->show, "%s.city_report_%s",
                                          "client", column->tag);
  }
  // An obsolete key that old files still carry: not worth a warning.
  sectionfile_has_entry(&sf, "client.flags_are_transparent");
  // Comes after the last lookup, because a key not yet asked for would be reported as unused.
  sectionfile_report_unused(&sf, options_file_path);
  sectionfile_release(&sf);
}

void options_save()
{
  // Opening for writing empties the old file at once, so the full set has to be written from here
  // on.
  FILE *file = options_file_name("w");
  if (!file) {
    output_window_append("Cannot save settings.");
    return;
  }
  fprintf(file, "# settings file for marovan client version %s\n#\n", VERSION_STRING);
  // The section gives the keys their prefix: draw_city_names = 1 below it is read back as
  // client.draw_city_names.
  fputs("[client]\n", file);
  for (const client_option *o = client_option_table; o->name; o++) {
    fprintf(file, "%s = %d\n", o->name, *o->value);
  }
  for (const view_option *o = view_option_table; o->name; o++) {
    fprintf(file, "%s = %d\n", o->name, *o->value);
  }
  // The key has to be formatted as in options_load, or the line would not be found again.
  for (int i = 0; i < E_LAST; i++) {
    fprintf(file, "message_where_%2.2d = %d  # %s\n", i, message_where[i],
            event_names[i]);
  }
  for (int i = 1; i < city_report_column_count(); i++) {
    fprintf(file, "city_report_%s = %d\n", city_report_column_tag(i),
            city_report_column_get(i)->show);
  }
  fclose(file);
  output_window_append("Saved settings.");
}
