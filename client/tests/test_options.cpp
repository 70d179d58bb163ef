// Client options: the tables and their defaults, the event routing and its
// sorted index, and the options file: its path, writing, reading back,
// later duplicates, masking, refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cityrepdata.h"
#include "client_fixture.h"
#include "options.h"
#include "test_process.h"
#include "test_socket.h"

namespace {

// The type is 0 for an on/off option and 1 for a number; smooth_move_unit_steps is the one number
// here.
struct option_default {
  const char *name;
  int type;
  int value;
};

// The rows must stand in the order of client_option_table, because options_set_defaults() and the
// tests pair the two by index.
const option_default client_defaults[] = {
  {"solid_color_behind_units", 0, 0}, {"sound_bell_at_new_turn", 0, 0},
  {"smooth_move_units", 0, 1},        {"smooth_move_unit_steps", 1, 3},
  {"do_combat_animation", 0, 1},      {"ai_popup_windows", 0, 0},
  {"ai_manual_turn_done", 0, 1},      {"auto_center_on_unit", 0, 1},
  {"auto_center_on_combat", 0, 0},    {"wakeup_focus", 0, 1},
  {"draw_diagonal_roads", 0, 1},      {"center_when_popup_city", 0, 1},
  {"concise_city_production", 0, 0},  {"auto_turn_done", 0, 0},
};

const int view_defaults[] = {0, 1, 0};
const int column_defaults[NUM_CREPORT_COLS] = {1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1};

// Puts the global option variables back by writing through the tables' value pointers. The first
// two loops end at the null name of the option table, not at the end of the defaults, so each
// table entry needs its default above.
void options_set_defaults()
{
  for (int i = 0; client_option_table[i].name; i++) {
    *client_option_table[i].value = client_defaults[i].value;
  }
  for (int i = 0; view_option_table[i].name; i++) {
    *view_option_table[i].value = view_defaults[i];
  }
  for (int i = 0; i < NUM_CREPORT_COLS; i++) {
    city_report_columns[i].show = column_defaults[i];
  }
  // Event routing has no default array here; the client's own initialiser resets it.
  message_where_init();
}

class ClientOptions : public ClientTest {
protected:
  std::string path;

  void SetUp() override
  {
    ClientTest::SetUp();
    options_set_defaults();
    path = temp_dir_make() + "/options";
    // Sends loading and saving to a file in a fresh temporary folder, so the settings of whoever
    // runs the tests are not touched. No file exists there until a test writes one.
    setenv("MAROVAN_OPT", path.c_str(), 1);
  }
  void TearDown() override
  {
    unsetenv("MAROVAN_OPT");
    // The options are globals that outlive the fixture; without this, values changed by one test
    // would reach the tests that run after it.
    options_set_defaults();
    ClientTest::TearDown();
  }
};

}  // namespace

TEST_F(ClientOptions, TablesHoldTheOptionsInOrderWithTheirDefaults)
{
  int rows = 0;
  for (const client_option *o = client_option_table; o->name; o++, rows++) {
    // Must be an ASSERT: it leaves the test before a fifteenth table row could index past the end
    // of client_defaults.
    ASSERT_LT(rows, 14);
    EXPECT_STREQ(o->name, client_defaults[rows].name);
    EXPECT_EQ(o->type, client_defaults[rows].type) << o->name;
    EXPECT_EQ(*o->value, client_defaults[rows].value) << o->name;
    // Descriptions are padded with blanks to one width: "Sound bell at new turn" has 22 characters
    // and gets 5 blanks to make 27.
    EXPECT_EQ(strlen(o->description), 27u) << o->name;
  }
  EXPECT_EQ(rows, 14);
  EXPECT_STREQ(client_option_table[0].description, "Solid unit background color");
  EXPECT_STREQ(client_option_table[1].description, "Sound bell at new turn     ");

  const char *views[] = {"draw_map_grid", "draw_city_names", "draw_city_productions"};
  for (int i = 0; i < 3; i++) {
    EXPECT_STREQ(view_option_table[i].name, views[i]);
    EXPECT_EQ(*view_option_table[i].value, view_defaults[i]);
  }
  EXPECT_EQ(view_option_table[3].name, nullptr);
}

TEST_F(ClientOptions, RoutingDefaultsAndTheIndexByName)
{
  for (int i = 0; i < E_LAST; i++) {
    // These six events go to the output window alone; the others go to the message window as well,
    // which the settings file shows as 3.
    bool own_action = i == 24 || i == 25 || i == 26 || i == 29 || i == 30 || i == 31;
    EXPECT_EQ(message_where[i], own_action ? MW_OUTPUT : MW_OUTPUT | MW_MESSAGES) << i;
    EXPECT_EQ(strlen(event_names[i]), 25u) << i;
  }
  EXPECT_EQ(event_index_sorted[0], 34);
  EXPECT_EQ(event_index_sorted[E_LAST - 1], 35);
  // Strictly less than zero, so two names that differ only in case would fail too, not just a
  // wrong order.
  for (int i = 1; i < E_LAST; i++) {
    EXPECT_LT(str_casecmp(event_names[event_index_sorted[i - 1]],
                          event_names[event_index_sorted[i]]),
              0);
  }
}

TEST_F(ClientOptions, TheFileWrittenWithDefaults)
{
  options_save();
  EXPECT_EQ(gui_output_lines(),
            (std::vector<std::string>{"Settings file is " + path, "Saved settings."}));
  std::string text = file_read_all(path);
  // A search backwards from position 0 can match only at the start, so this checks that the file
  // begins with the text.
  EXPECT_EQ(text.rfind("# settings file for marovan client version 1.11.4\n#\n[client]\n"
                       "solid_color_behind_units = 0\nsound_bell_at_new_turn = 0\n",
                       0),
            0u);
  // The event's name follows as a comment with its padding: "Low Funds" has 9 characters and 16
  // blanks, 25 in all.
  EXPECT_NE(text.find("\nauto_turn_done = 0\ndraw_map_grid = 0\ndraw_city_names = 1\n"
                      "draw_city_productions = 0\nmessage_where_00 = 3  # Low Funds"
                      "                \n"),
            std::string::npos);
  EXPECT_NE(text.find("\nmessage_where_39 = 3  # City May Soon Grow       \n"
                      "city_report_size = 0\ncity_report_hstate_verbose = 1\n"),
            std::string::npos);
  // The distance from the last match to the end equals the length of the text, so these two lines
  // must close the file.
  EXPECT_EQ(text.size() - text.rfind("city_report_corruption = 0\ncity_report_building = 1\n"),
            strlen("city_report_corruption = 0\ncity_report_building = 1\n"));
  EXPECT_EQ(text.find("cityname"), std::string::npos);
}

TEST_F(ClientOptions, WhatIsWrittenIsReadBack)
{
  // Each value is moved off its default, as a value left at its default could not show whether it
  // was read: the number goes from 3 to 9 and the switches are inverted.
  for (const client_option *o = client_option_table; o->name; o++) {
    *o->value = o->type == COT_NUMBER ? 9 : !*o->value;
  }
  for (const view_option *o = view_option_table; o->name; o++) {
    *o->value = !*o->value;
  }
  for (int i = 0; i < E_LAST; i++) {
    // Runs through all the combinations of three routing bits, 0 to 7; event 13, for example, gets
    // 5.
    message_where[i] = i % 8;
  }
  for (int i = 1; i < NUM_CREPORT_COLS; i++) {
    city_report_columns[i].show = !city_report_columns[i].show;
  }
  options_save();
  // Wipes the changed values between saving and loading, so that they can come back only from the
  // file.
  options_set_defaults();
  // The first column is not kept in the file. It was 1 when saving and is set to 0 here, so the 0
  // found at the end shows that loading left it alone.
  city_report_columns[0].show = 0;
  captured.clear();

  options_load();
  for (const client_option *o = client_option_table; o->name; o++) {
    int i = static_cast<int>(o - client_option_table);
    int expected = o->type == COT_NUMBER ? 9 : !client_defaults[i].value;
    EXPECT_EQ(*o->value, expected) << o->name;
  }
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(*view_option_table[i].value, !view_defaults[i]);
  }
  for (int i = 0; i < E_LAST; i++) {
    EXPECT_EQ(message_where[i], i % 8) << i;
  }
  for (int i = 1; i < NUM_CREPORT_COLS; i++) {
    EXPECT_EQ(city_report_columns[i].show, !column_defaults[i]) << i;
  }
  EXPECT_EQ(city_report_columns[0].show, 0);
  EXPECT_TRUE(captured.empty());
}

TEST_F(ClientOptions, ReadingTakesTheLaterDuplicateMasksRoutingAndListsUnknownKeys)
{
  file_write_all(path, "[client]\n"
                       "message_where_05 = 7\n"
                       "wakeup_focus = 0\nwakeup_focus = 1\nauto_turn_done = 1\n"
                       "message_where_06 = 13\nmessage_where_07 = -1\n"
                       "flags_are_transparent = 1\n"
                       "bogus = 4\n"
                       "[other]\nsize = 2\n");
  // Set against its default of 1, so that the 1 expected below has to come from the second of the
  // two lines in the file.
  wakeup_focus = 0;
  options_load();
  EXPECT_EQ(message_where[5], 7);
  EXPECT_EQ(wakeup_focus, 1);
  EXPECT_EQ(auto_turn_done, 1);
  // Loading keeps the low three bits: 13 is binary 1101 and becomes 101, which is 5. In the same
  // way -1, with all its bits set, becomes 7.
  EXPECT_EQ(message_where[6], 5);
  EXPECT_EQ(message_where[7], 7);
  // Keys that the file lacks keep their defaults, here and for smooth_move_unit_steps.
  EXPECT_EQ(message_where[8], 3);
  EXPECT_EQ(smooth_move_unit_steps, 3);
  // Unknown keys are listed with their section. flags_are_transparent is in neither option table,
  // yet it is not listed, so loading accepts that key.
  EXPECT_EQ(captured, (std::vector<std::string>{"1: Unused entries in file " + path + ":",
                                                "1:   unused entry: client.bogus",
                                                "1:   unused entry: other.size"}));
}

// The program ends there: run it.
TEST(ClientOptionsFile, ATextWhereANumberBelongsEndsTheProgram)
{
  std::string path = temp_dir_make() + "/options";
  file_write_all(path, "[client]\nsmooth_move_unit_steps = \"fast\"\n");
  process_result r =
      process_run({QELCLIENT_PATH, "--port", std::to_string(loopback_free_port())}, "", 30.0,
                  {"MAROVAN_OPT=" + path});
  EXPECT_EQ(r.exit_status, 1);
  // Nothing is printed about a refused connection, though no server is expected on the port: the
  // program ends while reading its settings.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "0: sectionfile " + path
                       + " contains a 'client.smooth_move_unit_steps', but string not integer\n");
}

TEST_F(ClientOptions, AMissingFileChangesNothing)
{
  options_load();
  EXPECT_EQ(smooth_move_unit_steps, 3);
  EXPECT_EQ(message_where[0], 3);
  EXPECT_TRUE(gui_calls.empty());
}

TEST_F(ClientOptions, AnUnwritableFileIsSaid)
{
  std::string bad = path + "/inside/a/file";
  // Makes the settings path an ordinary file. The longer path then uses it as a folder, so opening
  // fails whatever rights the user has.
  file_write_all(path, "");
  setenv("MAROVAN_OPT", bad.c_str(), 1);
  options_save();
  EXPECT_EQ(gui_output_lines(), (std::vector<std::string>{"Cannot write to file " + bad,
                                                          "Cannot save settings."}));
}

TEST_F(ClientOptions, APathTooLongIsRefusedNotCut)
{
  // 255 characters fit; one more would name another file.
  std::string dir = temp_dir_make();
  // The 1 is for the slash: with a folder name of 20 characters the file name gets 234, and 20 + 1
  // + 234 is 255.
  std::string fits = dir + "/" + std::string(255 - dir.size() - 1, 'f');
  setenv("MAROVAN_OPT", fits.c_str(), 1);
  options_save();
  EXPECT_EQ(gui_output_lines(),
            (std::vector<std::string>{"Settings file is " + fits, "Saved settings."}));

  gui_calls_clear();
  std::string longer = fits + "g";
  setenv("MAROVAN_OPT", longer.c_str(), 1);
  // Saving reports the long name and then its own failure, while loading reports the name alone,
  // which makes the three lines below.
  options_save();
  options_load();
  EXPECT_EQ(gui_output_lines(),
            (std::vector<std::string>{"The settings file name in MAROVAN_OPT is too long.",
                                      "Cannot save settings.",
                                      "The settings file name in MAROVAN_OPT is too long."}));
  EXPECT_EQ(options_file_name("r"), nullptr);
}

// The home folder is looked up once per process: these run the program.
TEST(ClientOptionsFile, TheHomeFolderNamesTheFileUnlessItIsMissingOrTooLong)
{
  std::string home = temp_dir_make();
  file_write_all(home + "/.qelclientrc", "[client]\nunknown_key = 1\n");
  // Nobody is expected to listen on this port, so a run that gets past its settings prints
  // "Connection refused" and ends by itself.
  int port = loopback_free_port();
  std::vector<std::string> argv = {QELCLIENT_PATH, "--port", std::to_string(port)};

  // A name without a value takes the variable out of the child's
  // environment.
  process_result r = process_run(argv, "", 30.0, {"MAROVAN_OPT", "HOME=" + home});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "Connection refused\n");
  EXPECT_NE(r.err.find("1: Unused entries in file " + home + "/.qelclientrc:\n"),
            std::string::npos)
      << r.err;

  // Exactly 230 characters, the longest home folder accepted. The folder is never created, so the
  // failed open names the full path and shows that nothing was cut off. One more letter, 231, is
  // refused.
  std::string deep = home + "/" + std::string(230 - home.size() - 1, 'd');
  r = process_run(argv, "", 30.0, {"MAROVAN_OPT", "HOME=" + deep});
  EXPECT_NE(r.err.find("Could not open file \"" + deep + "/.qelclientrc\""),
            std::string::npos)
      << r.err;
  r = process_run(argv, "", 30.0, {"MAROVAN_OPT", "HOME=" + deep + "e"});
  EXPECT_EQ(r.out,
            "Your home directory's name is too long for the settings file.\n"
            "Connection refused\n");
  // The empty error stream shows that no shortened name was tried in place of the refused one.
  EXPECT_EQ(r.err, "");

  r = process_run(argv, "", 30.0, {"MAROVAN_OPT", "HOME"});
  EXPECT_EQ(r.out, "Cannot find your home directory\nConnection refused\n");
  EXPECT_EQ(r.err, "1: Could not find home directory (HOME is not set)\n");
}
