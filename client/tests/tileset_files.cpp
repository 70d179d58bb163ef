/*
 * Builds small tile sets as text in memory and puts them on disk for tests. A tileset_files map
 * gathers the pieces: tilespec_add makes the top-level file with its two intro pictures,
 * spec_strip_add a spec file with its matching picture, and tileset_mini a complete hand-written
 * set. A test can pass that set through tileset_patched to break one place. Nothing reaches the
 * disk until tileset_files_write.
 */
#include "tileset_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_process.h"

std::string xpm_text(int width, int height)
{
  std::string text = "/* XPM */\nstatic char *picture[] = {\n\"" + std::to_string(width) + " "
                     + std::to_string(height) + " 1 1\",\n\". c None\",\n";
  // One character stands for one pixel, so a width of 3 gives the row "...".
  std::string row = "\"" + std::string(width, '.') + "\"";
  for (int y = 0; y < height; y++) {
    text += row + (y + 1 < height ? ",\n" : "\n");
  }
  return text + "};\n";
}

void spec_strip_add(tileset_files &files, const std::string &spec, const std::string &gfx,
                    const std::vector<std::vector<std::string>> &cells)
{
  std::string text = "[spec]\noptions = \"+spec2\"\n\n[file]\ngfx = \"" + gfx + "\"\n\n"
                     "[grid_strip]\nx_top_left = 0\ny_top_left = 0\ndx = 10\ndy = 10\n"
                     "tiles = { \"row\", \"column\", \"tag\"\n";
  for (size_t k = 0; k < cells.size(); k++) {
    // Each cell sits in row 0 at column k, and all its tags follow on the same line.
    text += "  0, " + std::to_string(k);
    for (const std::string &tag : cells[k]) {
      text += ", \"" + tag + "\"";
    }
    text += "\n";
  }
  files[spec] = text + "}\n";
  // An empty strip still gets a picture one cell wide; three cells give 30x10.
  int columns = cells.empty() ? 1 : static_cast<int>(cells.size());
  files[gfx + ".xpm"] = xpm_text(10 * columns, 10);
}

void tilespec_add(tileset_files &files, const std::string &name,
                  const std::vector<std::string> &specs)
{
  std::string list;
  for (const std::string &spec : specs) {
    // The inner parentheses make a std::string first; without them two plain character pointers
    // would be added, which does not compile.
    list += (list.empty() ? "" : ", ") + ("\"" + spec + "\"");
  }
  files[name + ".tilespec"] =
      "[tilespec]\n"
      "options = \"+tilespec2\"\n"
      "name = \"" + name + "\"\n"
      "normal_tile_width = 30\n"
      "normal_tile_height = 20\n"
      "small_tile_width = 15\n"
      "small_tile_height = 10\n"
      "flags_are_transparent = 1\n"
      "main_intro_file = \"" + name + "/intro\"\n"
      "minimap_intro_file = \"" + name + "/radar\"\n"
      "files = " + list + "\n";
  // The settings name these pictures without an extension, because the reader appends ".xpm"
  // itself.
  files[name + "/intro.xpm"] = xpm_text(8, 4);
  files[name + "/radar.xpm"] = xpm_text(4, 2);
}

tileset_files tileset_mini()
{
  tileset_files files;
  tilespec_add(files, "mini", {"mini/a.spec", "mini/b.spec"});
  files["mini/a.spec"] =
      "[spec]\n"
      "options = \"+spec2\"\n"
      "\n"
      "[file]\n"
      "gfx = \"mini/a\"\n"
      "\n"
      "[grid_main]\n"
      "x_top_left = 1\n"
      "y_top_left = 2\n"
      "dx = 30\n"
      "dy = 20\n"
      "tiles = { \"row\", \"column\", \"tag\"\n"
      "  0, 0, \"unit.stack\"\n"
      "  1, 2, \"s.right_arrow\", \"tx.fog\"\n"
      "  0, 1, \"explode.unit_0\"\n"
      "  0, 2, \"explode.unit_1\"\n"
      "  0, 3, \"explode.unit_2\"\n"
      "  0, 4, \"explode.unit_3\"\n"
      "  0, 5, \"explode.unit_4\"\n"
      "  0, 6, \"explode.unit_6\"\n"
      "  0, 7, \"city.size_0\"\n"
      "  0, 8, \"city.size_10\"\n"
      "}\n"
      "\n"
      "[grid_small]\n"
      "x_top_left = 0\n"
      "y_top_left = 42\n"
      "dx = 15\n"
      "dy = 10\n"
      "tiles = { \"row\", \"column\", \"tag\"\n"
      "  0, 3, \"citizen.entertainer\"\n"
      "}\n";
  // 301 is the left edge of 1 plus ten columns of 30; 52 is the small grid's top at 42 plus its
  // one row of 10.
  files["mini/a.xpm"] = xpm_text(301, 52);
  files["mini/b.spec"] =
      "[spec]\n"
      "options = \"+spec2\"\n"
      "\n"
      "[info]\n"
      "artists = \"the tests\"\n"
      "\n"
      "[file]\n"
      "gfx = \"mini/b\"\n"
      "\n"
      "[grid_b]\n"
      "x_top_left = 0\n"
      "y_top_left = 0\n"
      "dx = 30\n"
      "dy = 20\n"
      "tiles = { \"row\", \"column\", \"tag\"\n"
      "  0, 0, \"tx.fog\"\n"
      "}\n";
  files["mini/b.xpm"] = xpm_text(30, 20);
  return files;
}

tileset_files tileset_patched(tileset_files files, const std::string &name,
                              const std::string &old_text, const std::string &new_text)
{
  // files is a by-value copy, so the caller's set stays whole. An unknown name creates an empty
  // entry here, and the search then misses.
  std::string &text = files[name];
  size_t at = text.find(old_text);
  // EXPECT_NE records the failure but lets the function run on, hence the second test before
  // replacing.
  EXPECT_NE(at, std::string::npos) << name << " lacks: " << old_text;
  if (at != std::string::npos) {
    text.replace(at, old_text.size(), new_text);
  }
  return files;
}

void tileset_files_write(const std::string &dir, const tileset_files &files)
{
  for (const auto &[name, text] : files) {
    std::filesystem::path path = std::filesystem::path(dir) / name;
    // Names such as "mini/a.spec" contain a folder, which must exist before the file is written.
    std::filesystem::create_directories(path.parent_path());
    file_write_all(path.string(), text);
  }
}
