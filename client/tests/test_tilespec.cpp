// The tile-set reader over the tests' graphics layer: the top-level file,
// the spec files and their cells, the fixed sprites, the sprites of
// ruleset items and the city styles. Tile sets are written into a fresh
// folder that is the current one, the first on the data path; the faults
// that end the program run in the probe, as a child.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "city.h"
#include "game.h"
#include "government.h"
#include "graphics_fake.h"
#include "hash.h"
#include "map.h"
#include "nation.h"
#include "shared.h"
#include "support.h"
#include "test_fatal_capture.h"
#include "test_process.h"
#include "tileset_files.h"
#include "tilespec.h"
#include "unittype.h"

namespace {

// The current folder belongs to the whole process, so each test takes a folder of its own and goes
// back afterwards. The relative names in the tests, such as "./mini/a.xpm", hold only while this
// folder is the current one.
class TilesetTest : public FatalCaptureTest {
protected:
  void SetUp() override
  {
    FatalCaptureTest::SetUp();
    // Taken before the chdir, since TearDown needs the old folder to go back to. PATH_MAX bounds
    // the buffer, and a null result stops the set-up here.
    ASSERT_NE(getcwd(saved_cwd, sizeof(saved_cwd)), nullptr);
    dir = temp_dir_make();
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override
  {
    // Frees the set before the count below is read; sprites still held by a loaded set would
    // otherwise show up as leaks.
    tileset_free_all();
    // A leak check on each test of this fixture and of those derived from it: once the set is
    // freed, no sprite of the fake graphics layer may be left.
    EXPECT_EQ(fake_sprites_alive, 0);
    // The process leaves the folder before it is deleted, so that the next test does not start in
    // a folder that is gone.
    EXPECT_EQ(chdir(saved_cwd), 0);
    std::filesystem::remove_all(dir);
    FatalCaptureTest::TearDown();
  }
  // Reads and loads a set written into the current folder.
  void load(const std::string &name, const tileset_files &files)
  {
    // The order matters: the files must exist before they are read, and reading the main file
    // fills in the list of spec files whose images the load then cuts. sprite_hash is still null
    // after the read alone, so tagged() is of use only after the load.
    tileset_files_write(".", files);
    tileset_read_main_file(name.c_str());
    tileset_load_all();
  }

  std::string dir;
  char saved_cwd[PATH_MAX];
};

// The pointer still belongs to the loaded set. It dangles once tileset_free_all has run, so
// whatever a test stores it in must be cleared as well.
sprite *tagged(const char *tag)
{
  return static_cast<sprite *>(hash_map_get(sprite_hash, tag));
}

// Turns a sprite into one line, "file x,y widthxheight", so that a single comparison checks both
// the source image and the rectangle cut from it. A null sprite gives "none", and a missing tag
// then fails as a readable difference instead of a crash.
std::string cell_of(const sprite *picture)
{
  if (!picture) {
    return "none";
  }
  return picture->file + " " + std::to_string(picture->x) + "," + std::to_string(picture->y)
         + " " + std::to_string(picture->width) + "x" + std::to_string(picture->height);
}

}  // namespace

TEST_F(TilesetTest, ReadsTheTopLevelFileAlongTheDataPath)
{
  // One edit covers three things: a height given twice (5, then 20), a font added to the set, and
  // an entry, spare, that the reader has no use for.
  tileset_files files = tileset_patched(tileset_mini(), "mini.tilespec", "normal_tile_height = 20",
                                        "normal_tile_height = 5\nnormal_tile_height = 20\n"
                                        "city_productions_font = \"6x13\"\nspare = 1");
  tileset_files_write(".", files);
  find_data_file(nullptr);  // the path's own lines come first
  // The lines marked "2:" are captured only from here on. The tests that keep the usual threshold
  // see levels 0 and 1 alone, which is why a clean load there leaves the capture empty.
  log_set_threshold(LOG_VERBOSE);
  tileset_read_main_file("mini");

  EXPECT_EQ(normal_tile_width, 30);
  EXPECT_EQ(normal_tile_height, 20) << "a later duplicate wins";
  EXPECT_EQ(small_tile_width, 15);
  EXPECT_EQ(small_tile_height, 10);
  EXPECT_STREQ(city_names_font, "10x20");
  EXPECT_STREQ(city_productions_font, "6x13");
  EXPECT_EQ(flags_are_transparent, 1);
  // The set names its pictures without an extension, as in mini/intro; the reader looks for a file
  // with a supported one and stores the full name. The leading "./" comes from the first entry of
  // the data path.
  EXPECT_STREQ(main_intro_filename, "./mini/intro.xpm");
  EXPECT_STREQ(minimap_intro_filename, "./mini/radar.xpm");
  ASSERT_EQ(num_spec_files, 2);
  EXPECT_STREQ(spec_filenames[0], "./mini/a.spec");
  EXPECT_STREQ(spec_filenames[1], "./mini/b.spec");
  EXPECT_EQ(sprite_hash, nullptr) << "no image is touched before the display exists";
  // The whole log is compared, order included. Of the added lines only spare is reported as
  // unused: the overridden height of 5 gives no message, and the font counts as used.
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "2: tilespec file is ./mini.tilespec",
                          "2: Reading file \"./mini.tilespec\"",
                          "2: tile sizes 30x20, 15x10 small",
                          "1: Unused entries in file ./mini.tilespec:",
                          "1:   unused entry: tilespec.spare",
                          "2: finished reading ./mini.tilespec",
                      }));
}

TEST_F(TilesetTest, AcceptsTheCapabilityListsThatFit)
{
  // Only a word with a plus sign is a demand. "extra" is unknown to the reader but has no plus, so
  // it is let through, whereas "+layers" in the fault table below ends the program. The order of
  // the words does not matter either, as the last list shows.
  for (const char *options : {"+tilespec2", "+tilespec2 duplicates_ok",
                              "+tilespec2 +duplicates_ok", "extra, +tilespec2"}) {
    tileset_files_write(".", tileset_patched(tileset_mini(), "mini.tilespec", "\"+tilespec2\"",
                                             std::string("\"") + options + "\""));
    // Only the main file is read in these rounds, so no image is loaded and no sprite made. The
    // width shows that reading went on past the option check.
    tileset_read_main_file("mini");
    EXPECT_EQ(normal_tile_width, 30) << options;
  }
  EXPECT_EQ(captured, std::vector<std::string>{});
}

TEST_F(TilesetTest, MissingSetFallsBackToTheDefault)
{
  // The set is neither in the test's folder nor in QEL_DATA_DIR, the two entries of the path. The
  // fallback does find "vizodur" in the second, so this test needs the program's real data files,
  // and the width of 45 below is a value of that set. The lines are level 1, as the program goes
  // on.
  tileset_read_main_file("nosuch");
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "1: Could not find readable file \"nosuch.tilespec\" in data path.",
                          "1: The data path may be set via the environment variable "
                          "MAROVAN_PATH.",
                          std::string("1: Current data path is: \".:") + QEL_DATA_DIR + "\"",
                          "1: Trying \"vizodur\" tileset.",
                      }));
  EXPECT_EQ(std::string(spec_filenames[0]), std::string(QEL_DATA_DIR) + "/vizodur/terrain.spec");
  EXPECT_EQ(normal_tile_width, 45);
}

TEST_F(TilesetTest, CutsEveryCellAndFilesItUnderEachTag)
{
  load("mini", tileset_mini());
  EXPECT_EQ(hash_map_entry_count(sprite_hash), 12u);
  // Cell (row, column) lies at the top left plus column * dx, row * dy.
  EXPECT_EQ(cell_of(tagged("unit.stack")), "./mini/a.xpm 1,2 30x20");
  // Two columns and one row on from unit.stack in cells of 30x20: x = 1 + 2 * 30 = 61 and y = 2 +
  // 1 * 20 = 22.
  EXPECT_EQ(cell_of(tagged("s.right_arrow")), "./mini/a.xpm 61,22 30x20");
  // This one comes from the grid of 15x10 cells: one spec file can hold several grids, each with
  // its own cell size.
  EXPECT_EQ(cell_of(tagged("citizen.entertainer")), "./mini/a.xpm 45,42 15x10");
  // The later spec file's cell wins; the earlier one keeps its other tag.
  EXPECT_EQ(cell_of(tagged("tx.fog")), "./mini/b.xpm 0,0 30x20");
  // One sprite per cell, shared by its tags; the whole images are freed.
  EXPECT_EQ(fake_sprites_alive, 12);

  // The slots of sprite_table are compared by address: they hold the very sprites of the hash
  // table and make no copies, so the count of living sprites stays at 12.
  EXPECT_EQ(sprite_table.unit.stack, tagged("unit.stack"));
  EXPECT_EQ(sprite_table.right_arrow, tagged("s.right_arrow"));
  EXPECT_EQ(sprite_table.tx.fog, tagged("tx.fog"));
  EXPECT_EQ(sprite_table.citizen[CITIZEN_ENTERTAINER], tagged("citizen.entertainer"));
  EXPECT_EQ(sprite_table.citizen[CITIZEN_SCIENTIST], nullptr) << "missing tags leave slots empty";
  EXPECT_EQ(sprite_table.city.size[0], tagged("city.size_0"));
  // The index is the tens digit, so slot 1 goes with the tag city.size_10. Slot 0 stays empty,
  // because city.size_0 belongs to the size table above.
  EXPECT_EQ(sprite_table.city.size_tens[1], tagged("city.size_10"));
  EXPECT_EQ(sprite_table.city.size_tens[0], nullptr);
  // Frames 0 to 4 and 6: the gap at 5 ends the count.
  ASSERT_EQ(sprite_table.num_explode_unit, 5);
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(sprite_table.explode_unit[i], tagged(("explode.unit_" + std::to_string(i)).c_str()));
  }
  // Loading a set does not create the city style table; it appears only with
  // tileset_city_styles_alloc, once the number of styles is known.
  EXPECT_EQ(sprite_table.city_style_tiles, nullptr);
  EXPECT_EQ(captured, std::vector<std::string>{}) << "missing fixed tags are silent";
}

TEST_F(TilesetTest, DirectionCodesWriteTheFourBits)
{
  // Bit 0 is north, bit 1 south, bit 2 east and bit 3 west. So 5 = 1 + 4 gives n1 and e1, and 10 =
  // 2 + 8 gives s1 and w1. The code is the ending of the terrain tags, such as t.one_n1s0e1w0.
  EXPECT_STREQ(tileset_dir_code(0), "n0s0e0w0");
  EXPECT_STREQ(tileset_dir_code(5), "n1s0e1w0");
  EXPECT_STREQ(tileset_dir_code(10), "n0s1e0w1");
  EXPECT_STREQ(tileset_dir_code(15), "n1s1e1w1");
}

namespace {

// Tags and the messages that items of each kind give when their tags are
// found, found only as the alternate, or not found.
class RulesetSpritesTest : public TilesetTest {
protected:
  void SetUp() override
  {
    TilesetTest::SetUp();
    // Each inner list holds the tags of one cell of a strip. Tags the tests ask for but that are
    // left out here, such as u.two, g.council or f.sea_folk, are the ones that must lead to an
    // alternate or to nothing.
    std::vector<std::vector<std::string>> cells = {
      {"u.one"}, {"u.generic_land"}, {"ts.gem"}, {"g.generic"}, {"f.generic"},
      {"t.generic_land_n1s0e1w0"},
    };
    // Number 5 is left out, and its code n1s0e1w0 is the only one that t.generic_land has. One
    // terrain lookup therefore mixes fifteen direct hits with a single alternate.
    for (int i = 0; i < 16; i++) {
      if (i != 5) {
        cells.push_back({std::string("t.one_") + tileset_dir_code(i)});
      }
    }
    tileset_files files;
    spec_strip_add(files, "set/items.spec", "set/items", cells);
    tilespec_add(files, "set", {"set/items.spec"});
    load("set", files);
    // The tests compare the whole log, so only what their own lookups write may be in it.
    captured.clear();
  }
  // The ruleset tables are global and hold pointers into the loaded set. They are emptied before
  // the base class frees the sprites, so no later test meets a stale pointer or name. A test that
  // uses more than four unit types or two terrains must extend this.
  void TearDown() override
  {
    game_set_defaults();
    for (int i = 0; i < 4; i++) {
      unit_types[i] = unit_type{};
    }
    tile_types[0] = tile_type{};
    tile_types[1] = tile_type{};
    TilesetTest::TearDown();
  }
};

// Stands outside the fixture because the test of a lookup before loading needs it too. The index
// is not checked here and must lie within unit_types.
void unit_type_name(int type, const char *name, const char *graphic, const char *alt)
{
  unit_type &ut = unit_types[type];
  safe_strcpy_array(ut.name, name);
  safe_strcpy_array(ut.graphic, graphic);
  safe_strcpy_array(ut.graphic_alt, alt);
}

}  // namespace

TEST_F(RulesetSpritesTest, UnitTypesTakeTheirTagThenTheAlternateThenNothing)
{
  // Four types, one per outcome: own tag found, only the alternate found, neither found, and
  // neither found for a type that cannot be built.
  game.num_unit_types = 4;
  unit_type_name(0, "One", "u.one", "u.generic_land");
  unit_type_name(1, "Two", "u.two", "u.generic_land");
  unit_type_name(2, "Three", "u.three", "u.none");
  unit_type_name(3, "Never", "u.never", "u.none");
  // Types 2 and 3 both lack pictures; this field alone decides that type 2 gets a warning and type
  // 3 does not.
  unit_types[3].tech_req = A_LAST;
  for (int i = 0; i < 4; i++) {
    // The slot starts with a real but wrong sprite. A null afterwards therefore proves that the
    // lookup cleared it and did not just leave it alone.
    unit_types[i].sprite_ref = tagged("ts.gem");
    tileset_unit_type_sprite(i);
  }
  EXPECT_EQ(unit_types[0].sprite_ref, tagged("u.one"));
  EXPECT_EQ(unit_types[1].sprite_ref, tagged("u.generic_land"));
  EXPECT_EQ(unit_types[2].sprite_ref, nullptr);
  EXPECT_EQ(unit_types[3].sprite_ref, nullptr) << "a type never built is silent";
  EXPECT_EQ(captured,
            (std::vector<std::string>{
                "1: Using alternate graphic u.generic_land (instead of u.two) for unit_type Two",
                "1: Don't have graphics tags u.three or u.none for unit_type Three",
            }));
}

TEST_F(RulesetSpritesTest, TerrainsLookUpSixteenBasesAndTheirSpecials)
{
  tile_type &one = tile_types[0];
  safe_strcpy_array(one.terrain_name, "One");
  safe_strcpy_array(one.graphic, "t.one");
  safe_strcpy_array(one.graphic_alt, "t.generic_land");
  // Only the first special gets a name. The second has a tag that is not in the set, and because
  // its name is empty that lookup must not be reported.
  safe_strcpy_array(one.special_1_name, "Gem");
  safe_strcpy_array(one.special[0].graphic, "ts.gem");
  safe_strcpy_array(one.special[0].graphic_alt, "ts.generic");
  safe_strcpy_array(one.special[1].graphic, "ts.unnamed");
  tileset_terrain_sprites(0);
  for (int i = 0; i < 16; i++) {
    // Index 5 expects the alternate's base name with the same direction code; the others expect
    // the terrain's own.
    std::string tag = std::string(i == 5 ? "t.generic_land_" : "t.one_") + tileset_dir_code(i);
    EXPECT_EQ(one.sprites[i], tagged(tag.c_str())) << i;
  }
  EXPECT_EQ(one.special[0].sprite_ref, tagged("ts.gem"));
  EXPECT_EQ(one.special[1].sprite_ref, nullptr) << "a special without a name is silent";

  // A terrain the ruleset does not use gets no lookups and empty slots.
  tile_types[1].sprites[3] = tagged("ts.gem");
  tile_types[1].special[1].sprite_ref = tagged("ts.gem");
  tileset_terrain_sprites(1);
  EXPECT_EQ(tile_types[1].sprites[3], nullptr);
  EXPECT_EQ(tile_types[1].special[1].sprite_ref, nullptr);
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "1: Using alternate graphic t.generic_land_n1s0e1w0 (instead of "
                          "t.one_n1s0e1w0) for tile_type One",
                      }));
}

TEST_F(RulesetSpritesTest, GovernmentsAndNationsNameTheirKind)
{
  // A local object stands in for the government table, so the global pointer must be cleared again
  // before this function returns.
  government gov = {};
  safe_strcpy_array(gov.name, "Council");
  safe_strcpy_array(gov.graphic, "g.council");
  safe_strcpy_array(gov.graphic_alt, "g.generic");
  governments = &gov;
  game.government_count = 1;
  nations_allocate(1);
  safe_strcpy_array(nations[0].name, "Sea Folk");
  safe_strcpy_array(nations[0].flag_graphic, "f.sea_folk");
  safe_strcpy_array(nations[0].flag_graphic_alt, "f.none");
  game.nations_loaded = 1;

  // The government has its alternate in the set and the nation has neither tag. The two messages
  // thus show both outcomes, each with the word for its kind, "government" or "nation".
  tileset_government_sprite(0);
  tileset_nation_flag_sprite(0);
  EXPECT_EQ(gov.sprite_ref, tagged("g.generic"));
  EXPECT_EQ(nations[0].flag_sprite, nullptr);
  // Cleared by hand, since the object is about to go out of scope; the nations are released with
  // the same count they were allocated with.
  governments = nullptr;
  nations_release(1);
  EXPECT_EQ(captured,
            (std::vector<std::string>{
                "1: Using alternate graphic g.generic (instead of g.council) for government "
                "Council",
                "1: Don't have graphics tags f.sea_folk or f.none for nation Sea Folk",
            }));
}

// Uses the plain fixture, because the derived ones load a set in SetUp and sprite_hash would no
// longer be null. The fatal error arrives as a fatal_stop exception, so the test goes on and can
// read the message.
TEST_F(TilesetTest, RulesetLookupBeforeTheImagesIsFatal)
{
  unit_type_name(0, "Early", "u.early", "u.generic_land");
  EXPECT_THROW(tileset_unit_type_sprite(0), fatal_stop);
  // The plain fixture does not reset the ruleset tables, so the test does it.
  unit_types[0] = unit_type{};
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "0: attempt to lookup for unit_type Early before sprite_hash setup",
                      }));
}

namespace {

class CityStyleSpritesTest : public TilesetTest {
protected:
  void SetUp() override
  {
    TilesetTest::SetUp();
    // cs.few has pictures for sizes 1, 8 and 16 with a wall and an occupied one, cs.many has sizes
    // only, and the default cd pictures lack the wall. Between them they cover a full style, a
    // style with warnings and the last resort.
    std::vector<std::vector<std::string>> cells = {
      {"cs.few_1"}, {"cs.few_8"}, {"cs.few_16"}, {"cs.few_wall"}, {"cs.few_occupied"},
      {"cd.city"}, {"cd.occupied"},
    };
    for (int n = 0; n < 32; n++) {
      cells.push_back({"cs.many_" + std::to_string(n)});
    }
    tileset_files files;
    spec_strip_add(files, "set/cities.spec", "set/cities", cells);
    tilespec_add(files, "set", {"set/cities.spec"});
    load("set", files);
    captured.clear();
  }
  void TearDown() override
  {
    // Must run while game.city_style_count still holds the number given to the allocation, so
    // before game_set_defaults.
    tileset_city_styles_free(game.city_style_count);
    free(city_styles);
    city_styles = nullptr;
    game_set_defaults();
    TilesetTest::TearDown();
  }
  // Plays the part of a ruleset: one style per pair of tag and alternate. Meant for one call per
  // test, as a second would overwrite city_styles without freeing the first array.
  void styles(const std::vector<std::pair<std::string, std::string>> &graphics)
  {
    int count = static_cast<int>(graphics.size());
    // Runs while no style table has been allocated, so it also covers freeing with a count of 0.
    tileset_city_styles_free(0);
    tileset_city_styles_alloc(count);
    game.city_style_count = count;
    // Zeroed memory leaves the fields not set here empty. It comes from calloc because TearDown
    // gives it back with free.
    city_styles = static_cast<citystyle *>(calloc(count, sizeof(citystyle)));
    for (int i = 0; i < count; i++) {
      safe_strcpy_array(city_styles[i].graphic, graphics[i].first.c_str());
      safe_strcpy_array(city_styles[i].graphic_alt, graphics[i].second.c_str());
      tileset_all_city_style_sprites(i);
    }
  }
  std::vector<int> thresholds(int style)
  {
    // Only the first num_steps thresholds count, so the list is cut there.
    const city_style_sprites &s = sprite_table.city_style_tiles[style];
    return std::vector<int>(s.thresholds, s.thresholds + s.num_steps);
  }
};

}  // namespace

TEST_F(CityStyleSpritesTest, StepsAreTheSizesThatHavePictures)
{
  styles({{"cs.few", "cs.generic"}, {"cs.many", "cs.generic"}});
  const city_style_sprites &few = sprite_table.city_style_tiles[0];
  EXPECT_EQ(thresholds(0), (std::vector<int>{1, 8, 16}));
  EXPECT_EQ(few.tiles[0], tagged("cs.few_1"));
  EXPECT_EQ(few.tiles[2], tagged("cs.few_16"));
  // The wall and occupied pictures follow directly after the steps, at num_steps and num_steps +
  // 1. With three steps that is 3 and 4; the style with a single step below has them at 1 and 2.
  EXPECT_EQ(few.tiles[3], tagged("cs.few_wall"));
  EXPECT_EQ(few.tiles[4], tagged("cs.few_occupied"));
  // Only the first eight pictures are steps.
  EXPECT_EQ(thresholds(1), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(sprite_table.city_style_tiles[1].tiles[7], tagged("cs.many_7"));
  // The 24 further pictures of cs.many are passed over without a message. Only its missing wall
  // and occupied tiles are reported, and cs.few, which has both, says nothing.
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "1: Warning: no wall tile for graphic cs.many",
                          "1: Warning: no occupied tile for graphic cs.many",
                      }));
}

TEST_F(CityStyleSpritesTest, StylesFallBackToTheAlternateThenTheDefaultPictures)
{
  // Neither cs.gone nor cs.lost has a cell. The first style ends at its alternate, while the
  // second runs through both and takes cd.city as its only step, at threshold 0.
  styles({{"cs.gone", "cs.few"}, {"cs.gone", "cs.lost"}});
  EXPECT_EQ(thresholds(0), (std::vector<int>{1, 8, 16}));
  const city_style_sprites &lost = sprite_table.city_style_tiles[1];
  EXPECT_EQ(thresholds(1), std::vector<int>{0});
  EXPECT_EQ(lost.tiles[0], tagged("cd.city"));
  EXPECT_EQ(lost.tiles[1], nullptr) << "cd.city_wall is missing, silently";
  EXPECT_EQ(lost.tiles[2], tagged("cd.occupied"));
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "1: No tiles for cs.gone style, trying alternate cs.few style",
                          "1: No tiles for cs.gone style, trying alternate cs.lost style",
                          "1: No tiles for alternate cs.lost style, using default tiles",
                      }));
}

namespace {

// The faults of the files, each in a child that reads "mini" from a data
// path of the test's folder alone.
struct tileset_fault {
  const char *what;
  std::string file;
  std::string old_text;
  std::string new_text;
  std::vector<std::string> tail;  // the last lines of the log; "@" is the folder
};

// Each search starts again at the front of the line, so the folder's name must not contain "@"
// itself or the loop would not end. The line is a copy, and the table keeps its marks.
std::string with_dir(std::string line, const std::string &dir)
{
  for (size_t at; (at = line.find('@')) != std::string::npos;) {
    line.replace(at, 1, dir);
  }
  return line;
}

process_result probe_run(const std::string &dir, const std::vector<std::string> &args)
{
  std::vector<std::string> argv = {TILESET_PROBE_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  // The path holds the folder alone, without QEL_DATA_DIR, so the installed default set cannot
  // step in for a broken one.
  return process_run(argv, "", 20.0, {"MAROVAN_PATH=" + dir});
}

// Counts only lines ended by a newline: "a\nb\nc" with a count of 2 gives a and b. A text with
// fewer lines is returned whole, so a log that is too short fails the comparison.
std::vector<std::string> last_lines(const std::string &text, size_t count)
{
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (lines.size() > count) {
    lines.erase(lines.begin(), lines.end() - static_cast<long>(count));
  }
  return lines;
}

}  // namespace

TEST(TilesetFaults, EveryStructuralFaultEndsTheProgram)
{
  // Shared by the two option faults of the main file. Spec files are checked against a list of
  // their own, +spec2.
  const std::string supported = "0: supported options: +tilespec2 duplicates_ok";
  // Each case breaks one thing, so its message can come from nothing else. Unlike a missing set, a
  // missing spec file has no fallback. The grid case only renames a section, which shows that
  // grids are found by the prefix grid_ of their names.
  const std::vector<tileset_fault> faults = {
    {"a required word missing", "mini.tilespec", "\"+tilespec2\"", "\"+tilespec1\"",
     {"0: tilespec file appears incompatible:", "0: file: \"@/mini.tilespec\"",
      "0: file options: +tilespec1", supported}},
    {"a word we lack required", "mini.tilespec", "\"+tilespec2\"", "\"+tilespec2 +layers\"",
     {"0: tilespec file claims required option(s) which we don't support:",
      "0: file: \"@/mini.tilespec\"", "0: file options: +tilespec2 +layers", supported}},
    {"a spec file of another version", "mini/b.spec", "\"+spec2\"", "\"+spec3\"",
     {"0: spec file appears incompatible:", "0: file: \"@/mini/b.spec\"",
      "0: file options: +spec3", "0: supported options: +spec2"}},
    {"a tile of no width", "mini.tilespec", "normal_tile_width = 30", "normal_tile_width = 0",
     {"0: The normal_tile_width of 0 in \"@/mini.tilespec\" is not a size: tile sizes are 1 "
      "or more."}},
    {"no spec files", "mini.tilespec", "files = ", "unused = ",
     {"0: No tile files specified in \"@/mini.tilespec\""}},
    {"no intro picture", "mini.tilespec", "mini/intro\"", "mini/gone\"",
     {"0: Couldn't find a supported gfx file extension for mini/gone"}},
    {"a spec file that is not there", "mini.tilespec", "mini/b.spec", "mini/c.spec",
     {"0: Could not find readable file \"mini/c.spec\" in data path.",
      "0: The data path may be set via the environment variable MAROVAN_PATH.",
      "0: Current data path is: \"@\""}},
    {"a spec file's picture that is not there", "mini/b.spec", "\"mini/b\"", "\"mini/c\"",
     {"0: Couldn't load gfx file for the spec file @/mini/b.spec"}},
    {"a spec file's picture that holds none", "mini/b.xpm", "\"30 20 1 1\"", "\"broken\"",
     {"2: loading the gfx file @/mini/b.xpm failed",
      "0: Couldn't load gfx file for the spec file @/mini/b.spec"}},
    {"no grid", "mini/b.spec", "[grid_b]", "[cells]",
     {"0: spec @/mini/b.spec has no grid_* sections"}},
    {"cells of no height", "mini/a.spec", "dy = 10", "dy = 0",
     {"0: Section grid_small of \"@/mini/a.spec\" has cells of 15x0 pixels: cells are 1x1 or "
      "more."}},
    {"cells of negative width", "mini/a.spec", "dx = 30", "dx = -30",
     {"0: Section grid_main of \"@/mini/a.spec\" has cells of -30x20 pixels: cells are 1x1 or "
      "more."}},
    {"a row without its tag", "mini/a.spec", "  0, 5, \"explode.unit_4\"", "  0, 5",
     {"0: Row 6 of the tiles of section grid_main in \"@/mini/a.spec\" has no tag."}},
    {"a row whose tag is empty", "mini/a.spec", "\"explode.unit_4\"", "\"\"",
     {"0: Row 6 of the tiles of section grid_main in \"@/mini/a.spec\" has no tag."}},
  };
  for (const tileset_fault &fault : faults) {
    // Each case gets a fresh folder, so no edit carries over into the next. The expected lines can
    // be completed only now that its name is known.
    std::string dir = temp_dir_make();
    tileset_files_write(dir, tileset_patched(tileset_mini(), fault.file, fault.old_text,
                                             fault.new_text));
    process_result r = probe_run(dir, {"mini"});
    EXPECT_EQ(r.exit_status, 1) << fault.what << "\n" << r.err;
    std::vector<std::string> expected;
    for (const std::string &line : fault.tail) {
      expected.push_back(with_dir(line, dir));
    }
    // Only the end of the log is compared, since the lines before the fault depend on how far the
    // reading got.
    EXPECT_EQ(last_lines(r.err, expected.size()), expected) << fault.what;
    EXPECT_EQ(r.out, "") << fault.what;
    std::filesystem::remove_all(dir);
  }
}

// The counterpart of the fault table: the same set without an edit loads in the same probe, so the
// failures above come from the edits. The 12 is the number of entries that the hash table has in
// the cell test.
TEST(TilesetFaults, TheMiniSetItselfLoads)
{
  std::string dir = temp_dir_make();
  tileset_files_write(dir, tileset_mini());
  process_result r = probe_run(dir, {"mini"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "12 tags\n");
  std::filesystem::remove_all(dir);
}

TEST(TilesetFaults, WithoutTheDefaultSetNothingCanBeDrawn)
{
  std::string dir = temp_dir_make();
  // The first run names no set and asks for the default straight away. The second names a missing
  // one, which is only a level 1 message, and then fails on the default too. Both therefore end in
  // the same three fatal lines.
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{}, std::vector<std::string>{"nosuch"}}) {
    process_result r = probe_run(dir, args);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(last_lines(r.err, 3),
              (std::vector<std::string>{
                  "0: Could not find readable file \"vizodur.tilespec\" in data path.",
                  "0: The data path may be set via the environment variable MAROVAN_PATH.",
                  "0: Current data path is: \"" + dir + "\"",
              }));
  }
  std::filesystem::remove_all(dir);
}
